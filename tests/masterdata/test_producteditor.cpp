// The product editor: the seventeen checks in their order with their messages and focus, the
// stored values (stock limits, packing quantity, numbers, pinyin code), the duplicate policy,
// barcode and code uniqueness by letter case, the labels from the grid settings, the photo
// buttons and the remembered height. Runs on both engines (SchemaDbTest).

#include "MasterDataTest.h"

#include "base/Ini.h"
#include "base/Pinyin.h"
#include "masterdata/ProductRecord.h"
#include "masterdata/frmaddguige.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QToolButton>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

// Every test starts with class 10 under class 1, the two units 个 and 箱, and the duplicate policy
// "1", which refuses. A test that needs another policy overwrites the global SysParas itself.
class ProductEditorTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // Class 10 is the class that newEditor and editEditor open the editor on, and class 1 is
        // its parent.
        productClass(1, 0, QStringLiteral("五金"));
        productClass(10, 1, QStringLiteral("螺丝"));
        // These two rows are the unit list. The edit test expects the unit combo to hold exactly
        // two entries.
        db->exec(QStringLiteral("insert into cqunit(FItemID,FName) values (1,'个'),(2,'箱')"));
        // Policy "1" refuses a duplicate name plus guige outright. DuplicateNameAndGuigeByPolicy
        // shows that "2" asks and "0" saves anyway.
        SysParas.cprepeathint = QStringLiteral("1");
    }

    // Opens the editor in add mode: l_IFNEW is true and l_ModelID is "0". The class fields are set
    // before show(), so the window title can already carry l_ClassName.
    std::unique_ptr<TfrmAddGuige> newEditor(int classId = 10)
    {
        auto d = std::make_unique<TfrmAddGuige>();
        d->l_IFNEW = true;
        d->l_ModelID = QStringLiteral("0");
        d->l_ClassID = QString::number(classId);
        d->l_ClassName = QStringLiteral("螺丝");
        d->show();
        return d;
    }
    // Opens an existing product by FModelID in edit mode. The class is always 10 here, which
    // matches where the tests insert their products.
    std::unique_ptr<TfrmAddGuige> editEditor(int modelId)
    {
        auto d = std::make_unique<TfrmAddGuige>();
        d->l_IFNEW = false;
        d->l_ModelID = QString::number(modelId);
        d->l_ClassID = QStringLiteral("10");
        d->l_ClassName = QStringLiteral("螺丝");
        d->show();
        return d;
    }
    // Types several fields in one call from (column, UTF-8 text) pairs, applied in list order. A
    // later pair for the same column therefore wins over an earlier one.
    static void fill(TfrmAddGuige &d,
                     std::initializer_list<std::pair<const char *, const char *>> v)
    {
        for (const auto &[column, text] : v)
            d.setFieldText(QLatin1String(column), QString::fromUtf8(text));
    }
    // Saves as a user would, by clicking OK, so every check, message and focus change runs. On a
    // refusal the editor stays open, and on success it hides.
    static void save(TfrmAddGuige &d) { QTest::mouseClick(d.btnYES, Qt::LeftButton); }
    // Reads one stored column as text. The column name is spliced into the SQL, so it must be a
    // literal column name; the id is bound as a parameter.
    QString stored(int id, const char *column)
    {
        return db->scalarText(QStringLiteral("select ") + QLatin1String(column) +
                                  QStringLiteral(" from cqproduct where FModelID=?"),
                              {id});
    }
};

// One spoiled field for the ordered-check test: the column, the text typed into it, and the single
// message expected.
struct CheckCase {
    const char *column; // the field given a wrong value (or emptied)
    // The text the check must refuse. An empty text stands for a missing required field.
    const char *typed;
    const char *message;
};

// Each case starts from a valid product and spoils one field; the checks run in this order, so
// a case also proves that every check before it passed.
const CheckCase kChecks[] = {
    {"FUnit", "", "必须输入【单位】！"},
    {"FWeight", "1,5", "【重量】输入错误！"},
    {"FJIANQTY", "x", "【件数】输入错误！"},
    {"FFactoryPrice", "1.2.3", "【厂价】输入错误！"},
    {"FSalePrice1", "abc", "【销售价1】输入错误！"},
    {"FSalePrice2", "1 000", "【销售价2】输入错误！"},
    {"FSalePrice3", "¥5", "【销售价3】输入错误！"},
    {"FSalePrice4", "5元", "【销售价4】输入错误！"},
    {"FSalePrice5", "--1", "【销售价5】输入错误！"},
    {"FCBPrice", "1,000.00", "【成本价】输入错误！"},
    {"FLOWESTPRICE", "e3", "【最低价】输入错误！"},
    {"FMinStock", "inf", "【最小库存】输入错误！"},
    {"FMaxStock", "nan", "【最大库存】输入错误！"},
};

// For each case a fresh editor gets a valid name and unit, and then one field is spoiled. Exactly
// one message must appear. The editor stays open and unsaved, focus lands on the spoiled field or
// on a widget inside it, and the typed text is left as it was.
TEST_F(ProductEditorTest, ChecksRunInOrderWithMessageAndFocus)
{
    for (const CheckCase &c : kChecks) {
        // Labels any failure with its column, so the failing case can be told apart.
        SCOPED_TRACE(c.column);
        auto d = newEditor();
        fill(*d, {{"FXinghao", "螺丝钉"}, {"FUnit", "个"}});
        d->setFieldText(QLatin1String(c.column), QString::fromUtf8(c.typed));
        // The script exists before the click, so it captures every message shown during the save.
        Msg::Script msg;
        save(*d);
        EXPECT_EQ(msg.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(d->l_IFOK);
        EXPECT_TRUE(d->isVisible());
        QWidget *focus = d->field(QLatin1String(c.column));
        // Focus may sit on a child of the field widget, for example the edit part of a compound
        // control, so either the field itself or a descendant of it counts.
        EXPECT_TRUE(d->focusWidget() == focus || focus->isAncestorOf(d->focusWidget()));
        EXPECT_EQ(d->fieldText(QLatin1String(c.column)), QString::fromUtf8(c.typed));
    }
    // None of the thirteen refusals may reach the insert, so the table must still be empty.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), 0);
}

// The name-or-guige check comes before the unit check, and texts made only of blanks count as
// empty.
TEST_F(ProductEditorTest, NameOrGuigeIsEnoughAndBothBlankRefuse)
{
    {
        auto d = newEditor();
        fill(*d, {{"FXinghao", "   "}, {"FGuige", " "}, {"FUnit", ""}});
        Msg::Script msg;
        save(*d);
        // The first failing check speaks, even though the unit is missing too.
        EXPECT_EQ(msg.texts(),
                  QStringList{QStringLiteral("【产品名称】和 【规格】必须录入一个！")});
        EXPECT_EQ(d->focusWidget(), d->field(QStringLiteral("FXinghao")));
    }
    auto d = newEditor();
    // A guige alone is enough. "1e3" passes the weight check as a number and is stored as 1000.
    fill(*d, {{"FGuige", "10mm"}, {"FUnit", "个"}, {"FWeight", "1e3"}});
    save(*d);
    EXPECT_TRUE(d->l_IFOK);
    // The table is empty in this test, so the new product is FModelID 1.
    EXPECT_EQ(stored(1, "FWeight"), QStringLiteral("1000"));
}

TEST_F(ProductEditorTest, StoredValuesOfANewProduct)
{
    // Product 5 already sits in class 10, so the new product's id and index are counted on from
    // it.
    product({5, 10, QStringLiteral("旧"), QString(), QString(), QString(), QString(), 4});
    auto d = newEditor();
    // In add mode the title carries the class name that was handed to the editor.
    EXPECT_EQ(d->windowTitle(), QStringLiteral("新增产品  分类:螺丝"));
    // Blanks around the code and the name are trimmed on save. The stock limits, weight, packing
    // quantity and lowest price are given "0" or empty to show their stored substitutes.
    fill(*d, {{"FBianma", " CP-01 "},
              {"ftiaoma", "690001"},
              {"FXinghao", " 张亍螺丝 "},
              {"FGuige", "M6*20"},
              {"FName", "内六角"},
              {"FUnit", "个"},
              {"FUnit2", "箱"},
              {"FMinStock", "0"},
              {"FMaxStock", ""},
              {"FWeight", ""},
              {"FJIANQTY", ""},
              {"FFactoryPrice", "-1.5"},
              {"FSalePrice3", "2.25"},
              {"FLOWESTPRICE", ""},
              {"FTCL", "5%"},
              {"FLinkProperty2", "红"},
              {"FMemo20", "备注"}});
    save(*d);
    ASSERT_TRUE(d->l_IFOK);
    EXPECT_FALSE(d->isVisible());
    // The empty packing quantity is rewritten to "0" in the form itself, not only in the row.
    EXPECT_EQ(d->fieldText(QStringLiteral("FJIANQTY")), QStringLiteral("0"));
    // The id is the highest existing FModelID plus one, so 5 + 1 gives 6.
    const int id = 6; // max + 1
    EXPECT_EQ(stored(id, "FClassID"), QStringLiteral("10"));
    // The index is counted within class 10, so the existing product's index plus one gives 5.
    EXPECT_EQ(stored(id, "FIndex"), QStringLiteral("5")); // next within the category
    EXPECT_EQ(stored(id, "FHide"), QStringLiteral("0"));
    EXPECT_EQ(stored(id, "FBianma"), QStringLiteral("CP-01"));
    EXPECT_EQ(stored(id, "FXinghao"), QStringLiteral("张亍螺丝"));
    // The pinyin code is built from the trimmed name through GetPYIndexStr.
    EXPECT_EQ(stored(id, "FXINGHAOPYM"), GetPYIndexStr(QStringLiteral("张亍螺丝")));
    // A minimum stock typed as exactly "0" is stored as -1, the same as an empty limit. The edit
    // test shows that "0.0" stays 0.
    EXPECT_EQ(stored(id, "FMinStock"), QStringLiteral("-1"));
    EXPECT_EQ(stored(id, "FMaxStock"), QStringLiteral("-1"));
    EXPECT_EQ(stored(id, "FJIANQTY"), QStringLiteral("0"));
    // An empty packing quantity and an empty lowest price are both stored as 0.
    EXPECT_EQ(stored(id, "FLOWESTPRICE"), QStringLiteral("0"));
    // A negative factory price passes the number check and is stored unchanged.
    EXPECT_EQ(stored(id, "FFactoryPrice"), QStringLiteral("-1.5"));
    EXPECT_EQ(stored(id, "FSalePrice3"), QStringLiteral("2.25"));
    // An empty weight is stored as NULL, unlike the stock limits and the packing quantity, which
    // get -1 or 0.
    EXPECT_TRUE(
        db->scalar(QStringLiteral("select FWeight from cqproduct where FModelID=6")).isNull());
    // FTCL is free text, so "5%" goes in as typed.
    EXPECT_EQ(stored(id, "FTCL"), QStringLiteral("5%"));
    EXPECT_EQ(stored(id, "FLinkProperty2"), QStringLiteral("红"));
    EXPECT_EQ(stored(id, "FMemo20"), QStringLiteral("备注"));
    EXPECT_EQ(stored(id, "FUnit2"), QStringLiteral("箱"));
    // An empty text field is an empty text, so look-ups by name and guige find it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct where FModelID=6 and "
                                   "FMemo1='' and FLinkProperty1=''")),
              1);
}

// Edit mode fills the fields from the stored row. A save rewrites only what the form covers and
// leaves the index and the photo alone.
TEST_F(ProductEditorTest, EditShowsStoredTextsAndKeepsClassOrderAndPhoto)
{
    product({7, 10, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The stored 0.0 and -1 test how limits are shown. The photo holds bytes that are not an
    // image, and the index is set to 9.
    db->exec(QStringLiteral("update cqproduct set FMinStock=0.0, FMaxStock=-1, FPhoto=?, "
                            "FIndex=9, FSalePrice1=12.5 where FModelID=7"),
             {QByteArray("not a picture")});
    auto d = editEditor(7);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("编辑产品  分类:螺丝"));
    EXPECT_EQ(d->fieldText(QStringLiteral("FMinStock")), QStringLiteral("0"));
    // A stored -1 shows as "-1" rather than as an empty field.
    EXPECT_EQ(d->fieldText(QStringLiteral("FMaxStock")), QStringLiteral("-1"));
    EXPECT_EQ(d->fieldText(QStringLiteral("FSalePrice1")), QStringLiteral("12.5"));
    // A NULL weight shows as an empty field.
    EXPECT_EQ(d->fieldText(QStringLiteral("FWeight")), QString());
    EXPECT_EQ(d->edUnit->currentText(), QStringLiteral("个"));
    EXPECT_EQ(d->edUnit->count(), 2); // the unit list, the stored unit kept
    // "0.0" is a limit of 0, not "no limit".
    d->setFieldText(QStringLiteral("FMinStock"), QStringLiteral("0.0"));
    d->setFieldText(QStringLiteral("FXinghao"), QStringLiteral("AA"));
    save(*d);
    ASSERT_TRUE(d->l_IFOK);
    EXPECT_EQ(stored(7, "FMinStock"), QStringLiteral("0"));
    EXPECT_EQ(stored(7, "FXinghao"), QStringLiteral("AA"));
    // An edit keeps the index instead of recounting it as an insert does.
    EXPECT_EQ(stored(7, "FIndex"), QStringLiteral("9"));
    // The photo bytes survive the save untouched, even though they are not a picture.
    EXPECT_EQ(
        db->scalar(QStringLiteral("select FPhoto from cqproduct where FModelID=7")).toByteArray(),
        QByteArray("not a picture"));
    // The save updated the row rather than inserting a second one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), 1);
}

TEST_F(ProductEditorTest, DuplicateNameAndGuigeByPolicy)
{
    // Two products in class 10 to collide with: "Bolt"/"m6" and "AB"/"C".
    product({1, 10, QStringLiteral("Bolt"), QStringLiteral("m6"), QString()});
    product({2, 10, QStringLiteral("AB"), QStringLiteral("C"), QString()});

    // One try: the policy, the typed name and guige, the answers queued for a question, the
    // expected last message (empty for none), and whether the row is saved.
    struct Case {
        const char *policy;
        const char *name;
        const char *guige;
        std::vector<bool> answers;
        const char *message;
        bool saved;
    };
    // Policy "1" refuses whatever the letter case, so "BOLT"/"M6" matches "Bolt"/"m6". Policy "2"
    // asks and saves only on yes. Policy "0" saves even an exact duplicate without a message. A
    // different guige is no duplicate.
    const Case cases[] = {
        {"1",
         "BOLT",
         "M6",
         {},
         "【产品名称+规格】已经使用，系统不允许有重复的产品名称+规格存在，请重新输入！",
         false},
        // Name and size are compared apart: "A"/"BC" is not "AB"/"C".
        {"1", "A", "BC", {}, "", true},
        {"2", "bolt", "M6", {false}, "【产品名称+规格】已经使用，是否继续保存？", false},
        {"2", "bolt", "M6", {true}, "【产品名称+规格】已经使用，是否继续保存？", true},
        {"0", "Bolt", "m6", {}, "", true},
        {"1", "Bolt", "m7", {}, "", true},
    };
    // A running row count: two seeded rows, plus one for each saved case.
    int products = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.policy) + " " + c.name + c.guige);
        SysParas.cprepeathint = QLatin1String(c.policy);
        auto d = newEditor();
        fill(*d, {{"FXinghao", c.name}, {"FGuige", c.guige}, {"FUnit", "个"}});
        Msg::Script msg;
        // Answers queued before the click go to the questions in the order they are asked.
        for (bool a : c.answers)
            msg.answer(a);
        save(*d);
        EXPECT_EQ(msg.lastText(), QString::fromUtf8(c.message));
        // The asking cases must show exactly one message, and it must be a question.
        if (!c.answers.empty()) {
            ASSERT_EQ(msg.records().size(), 1u);
            EXPECT_EQ(msg.records()[0].kind, Msg::Kind::Question);
        }
        EXPECT_EQ(d->l_IFOK, c.saved);
        if (c.saved)
            ++products;
        EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), products);
        // Every unsaved case, refused or declined, puts focus back on the name.
        if (!c.saved) {
            EXPECT_EQ(d->focusWidget(), d->field(QStringLiteral("FXinghao")));
        }
    }

    // Editing a product without changing its name and guige is no duplicate of itself.
    SysParas.cprepeathint = QStringLiteral("1");
    // Product 2 would match itself under policy "1" unless the check leaves the edited row out.
    auto d = editEditor(2);
    d->setFieldText(QStringLiteral("FName"), QStringLiteral("新描述"));
    save(*d);
    EXPECT_TRUE(d->l_IFOK);
}

// Barcodes are compared without regard to letter case, product codes with it.
TEST_F(ProductEditorTest, BarcodeIgnoresCaseCodeDoesNot)
{
    // Product 1 has both its code and its barcode set to "AB12".
    product({1, 10, QStringLiteral("A"), QString(), QString(), QStringLiteral("AB12"),
             QStringLiteral("AB12")});
    // Policy "0" takes the name-plus-guige check out of play, so only the code and barcode checks
    // can refuse.
    SysParas.cprepeathint = QStringLiteral("0");
    struct Case {
        const char *column;
        const char *typed;
        const char *message;
    };
    const Case cases[] = {
        {"ftiaoma", "ab12", "【条形码】已经使用，系统不允许有重复的条形码存在，请重新输入！"},
        {"ftiaoma", "AB12", "【条形码】已经使用，系统不允许有重复的条形码存在，请重新输入！"},
        {"FBianma", "AB12", "【产品编码】已经使用，请重新输入！"},
        {"FBianma", "ab12", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        auto d = newEditor();
        fill(*d, {{"FXinghao", "B"}, {"FUnit", "个"}, {c.column, c.typed}});
        Msg::Script msg;
        save(*d);
        EXPECT_EQ(msg.lastText(), QString::fromUtf8(c.message));
        // An empty expected message marks a save that passes, and focus is checked only for the
        // refusals.
        if (*c.message) {
            EXPECT_EQ(d->focusWidget(), d->field(QLatin1String(c.column)));
        }
    }
    // An edit leaves the product itself out.
    auto d = editEditor(1);
    save(*d);
    EXPECT_TRUE(d->l_IFOK);
}

// The empty packing quantity becomes "0" before the later maximum-stock check fails. So this
// rewrite happens while the checks run, not only when the row is written.
TEST_F(ProductEditorTest, AnEmptyPackingQuantityReadsZeroAlsoWhenALaterCheckFails)
{
    auto d = newEditor();
    fill(*d, {{"FXinghao", "A"}, {"FUnit", "个"}, {"FJIANQTY", ""}, {"FMaxStock", "x"}});
    Msg::Script msg;
    save(*d);
    EXPECT_EQ(msg.lastText(), QStringLiteral("【最大库存】输入错误！"));
    EXPECT_EQ(d->fieldText(QStringLiteral("FJIANQTY")), QStringLiteral("0"));
}

// The memo and linked-field labels are read from picxGridsetting rows for table cqproduct, with
// fallbacks.
TEST_F(ProductEditorTest, LabelsOfMemoAndLinkedFieldsComeFromTheGridSettings)
{
    // A set display name is used exactly as written, with no colon added.
    db->exec(QStringLiteral("update picxGridsetting set fshowname='颜色' where "
                            "ftablename='cqproduct' and ffieldname='FMemo3'"));
    // A name made only of blanks falls back to the built-in label "备注N:".
    db->exec(QStringLiteral("update picxGridsetting set fshowname='  ' where "
                            "ftablename='cqproduct' and ffieldname='FMemo4'"));
    // The field name matches regardless of letter case, and the display name is trimmed.
    db->exec(QStringLiteral("update picxGridsetting set ffieldname='flinkproperty2', "
                            "fshowname=' 材质 ' where ftablename='cqproduct' and "
                            "ffieldname='FLinkProperty2'"));
    // With no setting row at all, the built-in label is used.
    db->exec(QStringLiteral("delete from picxGridsetting where ffieldname='FMemo5'"));
    auto d = newEditor();
    EXPECT_EQ(d->fieldLabel(QStringLiteral("FMemo3"))->text(), QStringLiteral("颜色"));
    EXPECT_EQ(d->fieldLabel(QStringLiteral("FMemo4"))->text(), QStringLiteral("备注4:"));
    EXPECT_EQ(d->fieldLabel(QStringLiteral("FMemo5"))->text(), QStringLiteral("备注5:"));
    // An untouched setting keeps the seeded display name, which has no colon, unlike the built-in
    // fallbacks.
    EXPECT_EQ(d->fieldLabel(QStringLiteral("FMemo1"))->text(), QStringLiteral("备注1"));
    EXPECT_EQ(d->fieldLabel(QStringLiteral("FLinkProperty2"))->text(), QStringLiteral("材质"));
}

// A new product has no row yet, so both photo buttons refuse with a message, and no file dialog
// opens.
TEST_F(ProductEditorTest, PhotoButtonsRefuseForANewProduct)
{
    auto d = newEditor();
    Msg::Script msg;
    FileDialogs::Script files;
    QTest::mouseClick(d->sbaddphoto, Qt::LeftButton);
    QTest::mouseClick(d->sbclearphoto, Qt::LeftButton);
    EXPECT_EQ(msg.texts(),
              (QStringList{QStringLiteral("必须在编辑状态下才能添加图片，请先保存！"),
                           QStringLiteral("必须在编辑状态下才能清除图片，请先保存！")}));
    EXPECT_TRUE(files.titles().isEmpty());
}

TEST_F(ProductEditorTest, PhotoIsStoredAtOnceAndKeptWhenTheEditorIsCancelled)
{
    product({3, 10, QStringLiteral("A"), QString(), QString()});
    // Writes a 40×30 red JPEG and keeps its exact bytes to compare against the stored column.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = folder->path() + QStringLiteral("photo.JPG");
    ASSERT_TRUE(picture.save(file, "JPG"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray contents = f.readAll();

    {
        auto d = editEditor(3);
        EXPECT_TRUE(d->iphoto->pixmap().isNull());
        FileDialogs::Script files;
        files.answer(file);
        // The chosen photo is written to the row at once. Cancelling the editor afterwards does
        // not undo it, as the check after this block shows.
        QTest::mouseClick(d->sbaddphoto, Qt::LeftButton);
        EXPECT_FALSE(d->iphoto->pixmap().isNull());
        QTest::mouseClick(d->btnNO, Qt::LeftButton);
        EXPECT_FALSE(d->l_IFOK);
    }
    // Unchanged file contents.
    EXPECT_EQ(
        db->scalar(QStringLiteral("select FPhoto from cqproduct where FModelID=3")).toByteArray(),
        contents);
    {
        auto d = editEditor(3);
        // Reopened, the editor loads the stored picture at its 40×30 size.
        EXPECT_EQ(d->iphoto->pixmap().size(), QSize(40, 30));
        // A cancelled file dialog changes nothing.
        FileDialogs::Script files;
        // An empty answer is a cancelled file dialog, so the add click changes nothing. The clear
        // click then empties the photo.
        files.answer(QString());
        QTest::mouseClick(d->sbaddphoto, Qt::LeftButton);
        QTest::mouseClick(d->sbclearphoto, Qt::LeftButton);
        EXPECT_TRUE(d->iphoto->pixmap().isNull());
    }
    // Clearing writes NULL to the row at once, without any save.
    EXPECT_TRUE(
        db->scalar(QStringLiteral("select FPhoto from cqproduct where FModelID=3")).isNull());
}

// The window height and the extension group follow a workstation ini value. Expanding writes "2"
// and collapsing writes "1", and the next editor opens in the state last written.
TEST_F(ProductEditorTest, ExpandStateIsRememberedPerWorkstation)
{
    {
        auto d = newEditor();
        EXPECT_EQ(d->height(), TfrmAddGuige::kCollapsedHeight);
        EXPECT_FALSE(d->gbkuozhan->isVisible());
        QTest::mouseClick(d->sbmore2, Qt::LeftButton);
        EXPECT_EQ(d->height(), TfrmAddGuige::kExpandedHeight);
        EXPECT_TRUE(d->gbkuozhan->isVisible());
        EXPECT_TRUE(d->gblink->isVisible());
        // The ini value is written as soon as the button is clicked, not when the editor closes.
        EXPECT_EQ(ReadIniString(IniKeys::FormProductExpand), QStringLiteral("2"));
    }
    {
        auto d = newEditor();
        // An editor that opens already expanded uses its own height constant,
        // kOpenedExpandedHeight, not kExpandedHeight.
        EXPECT_EQ(d->height(), TfrmAddGuige::kOpenedExpandedHeight);
        QTest::mouseClick(d->sbmore2, Qt::LeftButton);
        EXPECT_EQ(d->height(), TfrmAddGuige::kCollapsedHeight);
        EXPECT_EQ(ReadIniString(IniKeys::FormProductExpand), QStringLiteral("1"));
    }
}

// Return moves focus from code to barcode to name and never triggers the save.
TEST_F(ProductEditorTest, EnterMovesToTheNextFieldWithoutSaving)
{
    auto d = newEditor();
    QWidget *code = d->field(QStringLiteral("FBianma"));
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(d->focusWidget(), d->field(QStringLiteral("ftiaoma")));
    QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(d->focusWidget(), d->field(QStringLiteral("FXinghao")));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), 0);
}

TEST_F(ProductEditorTest, ASaveRacingAnotherWorkstationIsRefusedInsideTheTransaction)
{
    // The checks passed, then another workstation saved the same barcode: the save itself
    // refuses, and nothing is written.
    ProductTexts t;
    // The texts go straight into a ProductTexts map keyed by column, without the editor.
    t.insert(QStringLiteral("FXinghao"), QStringLiteral("X"));
    t.insert(QStringLiteral("FUnit"), QStringLiteral("个"));
    t.insert(QStringLiteral("ftiaoma"), QStringLiteral("999"));
    // A false result from CheckProduct means no check refused these texts with id 0 under policy
    // "1".
    ASSERT_FALSE(CheckProduct(*db, t, 0, QStringLiteral("1")));
    // Another product now takes barcode "999" after the check has passed.
    product({1, 10, QStringLiteral("Y"), QString(), QString(), QString(), QStringLiteral("999")});
    // SaveProduct runs the checks again as part of writing. The refusal carries the check's
    // number, here 16, the duplicate barcode.
    const ProductSaveResult r = SaveProduct(*db, t, 0, 10, QStringLiteral("1"), false);
    ASSERT_TRUE(r.refused);
    EXPECT_EQ(r.refused->number, 16);
    // Only the product inserted by the test is there, so the refused save wrote nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), 1);
}

} // namespace
