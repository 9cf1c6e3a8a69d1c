// The product browser: opening, listing a category, the keyword search over every category,
// the product and category actions with their rights, questions, rules and log entries, the
// bulk changes, the move, the export and the pinyin rebuild. Runs on both engines
// (SchemaDbTest).

#include "MasterDataTest.h"

#include "app/frmmain2.h"
#include "base/Pinyin.h"
#include "db/frmgridsetting.h"
#include "masterdata/frmaddguige.h"
#include "masterdata/frmclassdialogs.h"
#include "masterdata/frmproduct.h"
#include "ui/ClassTree.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

// Fixture for the product browser window. It provides a fixed catalogue and helpers to find tree
// nodes, pick grid rows, run searches, find menu actions by object name and read the operation
// log.
class ProductBrowserTest : public MasterDataTest {
protected:
    // 五金 (1) with 螺丝 (10) and a hidden 旧 (11); 电器 (2) with 开关 (20).
    void catalogue()
    {
        productClass(1, 0, QStringLiteral("五金"), 1);
        productClass(2, 0, QStringLiteral("电器"), 2);
        productClass(10, 1, QStringLiteral("螺丝"), 1);
        productClass(11, 1, QStringLiteral("旧"), 2, 1);
        productClass(20, 2, QStringLiteral("开关"), 1);
        // Of the products filed directly under 五金, 钳子 has FIndex 1 and 扳手 has 2, so 钳子 lists
        // first. 停产 is hidden.
        product({1, 1, QStringLiteral("扳手"), QStringLiteral("10寸"), QStringLiteral("工具"),
                 QStringLiteral("BS01"), QString(), 2});
        product({2, 1, QStringLiteral("钳子"), QStringLiteral("8寸"), QStringLiteral("工具"),
                 QStringLiteral("QZ01"), QString(), 1});
        product({3, 1, QStringLiteral("停产"), QString(), QString(), QString(), QString(), 3, 1});
        product({4, 10, QStringLiteral("螺丝"), QStringLiteral("M6*20"), QStringLiteral("内六角"),
                 QStringLiteral("LS-M6"), QStringLiteral("690001")});
        product({5, 10, QStringLiteral("螺丝"), QStringLiteral("M8*30"), QStringLiteral("外六角"),
                 QStringLiteral("LS-M8"), QStringLiteral("690002")});
        // Its size "M6面板" and its barcode "ab12" are what the mixed-case search cases look for.
        product({6, 20, QStringLiteral("开关"), QStringLiteral("M6面板"), QStringLiteral("单开"),
                 QStringLiteral("KG-1"), QStringLiteral("ab12")});
    }

    // Browser mode by default. The fixed size and show() give the grid and tree real geometry
    // before the clicks.
    std::unique_ptr<TfrmProduct> open(TfrmProduct::Mode mode = TfrmProduct::Mode::Browser)
    {
        auto w = std::make_unique<TfrmProduct>(nullptr, mode);
        w->resize(1000, 600);
        w->show();
        return w;
    }

    // Walks the whole tree and returns the first item whose text matches, or nullptr when none
    // does.
    static QTreeWidgetItem *node(TfrmProduct &w, const QString &name)
    {
        QTreeWidgetItemIterator it(w.tree);
        for (; *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }
    // An unknown name passes nullptr and so clears the current item.
    static void select(TfrmProduct &w, const QString &name)
    {
        w.tree->setCurrentItem(node(w, name));
    }
    // Selects column 1 of the given data row. Row 1 is the first product under the header.
    static void selectRow(TfrmProduct &w, int row) { w.advgrid->setCurrentCell(1, row); }
    // Column 1 of the grid holds the product ids (FModelID), one per row.
    static QStringList ids(const TfrmProduct &w) { return column(*w.advgrid, 1); }
    // The search runs on Return, not while typing.
    static void searchFor(TfrmProduct &w, const QString &text)
    {
        w.edsearch->setText(text);
        QTest::keyClick(w.edsearch, Qt::Key_Return);
    }
    // Actions are found by objectName, such as "tomi" or "mniN4".
    static QAction *action(QMenu *menu, const char *name)
    {
        return menu->findChild<QAction *>(QLatin1String(name));
    }
    // Counts log entries of the given action text under the 产品库 module.
    int logs(const char *action)
    {
        return logCount(QStringLiteral("产品库"), QString::fromUtf8(action));
    }
    // The newest log entry is the one with the highest FItemID.
    QString lastLogMemo()
    {
        return db->scalarText(
            QStringLiteral("select FMemo from piOperation order by FItemID desc"));
    }
};

TEST_F(ProductBrowserTest, OpeningListsTheFirstMajorCategory)
{
    catalogue();
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("产品库"));
    EXPECT_EQ(w->lheader->text(), QStringLiteral("  管理产品资料"));
    EXPECT_EQ(w->ptitle->text(), QStringLiteral("   产品资料列表 "));
    EXPECT_EQ(w->tvproduct->objectName(), QStringLiteral("tvproduct"));
    EXPECT_EQ(w->sbAddGuige->objectName(), QStringLiteral("sbAddGuige"));
    EXPECT_EQ(w->sbtvce->text(), QStringLiteral("收起"));
    // Two visible levels, expanded; the first major category chosen.
    ASSERT_EQ(w->tree->topLevelItemCount(), 2);
    EXPECT_EQ(w->tree->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(w->tree->topLevelItem(0)->isExpanded());
    // The first top-level node is current, so its products are listed on opening.
    EXPECT_EQ(w->tree->currentItem(), w->tree->topLevelItem(0));
    // Only the products filed directly under it, visible ones, by FIndex.
    EXPECT_EQ(ids(*w), (QStringList{"2", "1"}));
    // Row 0 is the header, which makes the description the title of column 4. The name sits in
    // column 5.
    EXPECT_EQ(w->advgrid->cells(4, 0), QStringLiteral("产品描述"));
    EXPECT_EQ(w->advgrid->cells(5, 1), QStringLiteral("钳子"));
    // The id column is present but hidden by a zero width.
    EXPECT_EQ(w->advgrid->colWidth(1), 0);
    EXPECT_EQ(w->focusWidget(), w->advgrid);

    select(*w, QStringLiteral("螺丝"));
    EXPECT_EQ(ids(*w), (QStringList{"4", "5"}));
}

// A single class node and no second: nothing is chosen, and product 1 is not listed even though it
// is filed under 五金.
TEST_F(ProductBrowserTest, WithASingleNodeNothingIsListed)
{
    productClass(1, 0, QStringLiteral("五金"));
    product({1, 1, QStringLiteral("扳手"), QString(), QString()});
    auto w = open();
    EXPECT_FALSE(w->tree->currentItem());
    // Guarded by lastDataRow, since the grid may have no data row to read at all.
    EXPECT_EQ(w->advgrid->lastDataRow() >= 1 ? w->advgrid->cells(1, 1) : QString(), QString());
}

TEST_F(ProductBrowserTest, SearchFindsEveryWordInAnyOfFiveColumnsOverAllCategories)
{
    catalogue();
    auto w = open();
    // 开关 is chosen first, so the cases show that a search ignores the chosen node yet leaves it
    // selected.
    select(*w, QStringLiteral("开关"));
    struct Case {
        const char *typed;
        QStringList ids; // in the order shown
    };
    // The two-blank case splits into two words, so the blanks do not make an empty word. Results
    // span every category.
    const Case cases[] = {
        {"螺丝", {"4", "5"}},    // name
        {"内六角", {"4"}},       // description
        {"ls-m8", {"5"}},        // code, letter case aside
        {"AB12", {"6"}},         // barcode
        {"M6", {"6", "4"}},      // guige, all categories, by name then guige
        {"螺丝  m6", {"4"}},     // two words (two blanks): both must occur
        {"工具 寸", {"1", "2"}}, // 扳手 before 钳子 by name
        {"停产", {}},            // hidden products are never found
        {"O'Neil", {}},          // a quote is just a character
        {"%", {}},               // taken literally, never a wildcard
        {"m6*", {"4"}},          // letter case aside
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        searchFor(*w, QString::fromUtf8(c.typed));
        QStringList shown = ids(*w);
        // Empty ids are dropped so that blank grid rows do not count as results.
        shown.removeAll(QString());
        EXPECT_EQ(shown, c.ids);
        EXPECT_EQ(w->tree->currentItem()->text(0), QStringLiteral("开关"));
        EXPECT_EQ(w->focusWidget(), w->advgrid);
    }
    // An empty or blank text changes nothing.
    searchFor(*w, QStringLiteral("螺丝"));
    // A blank search is ignored and the previous results stay.
    searchFor(*w, QStringLiteral("   "));
    EXPECT_EQ(ids(*w), (QStringList{"4", "5"}));
    // Choosing a node empties the search box and lists the node.
    searchFor(*w, QStringLiteral("螺丝"));
    select(*w, QStringLiteral("电器"));
    EXPECT_TRUE(w->edsearch->text().isEmpty());
}

TEST_F(ProductBrowserTest, AddingWhileSearchResultsShowSearchesAgain)
{
    catalogue();
    auto w = open();
    select(*w, QStringLiteral("开关"));
    searchFor(*w, QStringLiteral("螺丝"));
    // Drives the editor when the browser opens it as a modal dialog, then saves with the new
    // product's texts.
    onModal = [&](QDialog &dialog) {
        auto &editor = dynamic_cast<TfrmAddGuige &>(dialog);
        EXPECT_TRUE(editor.l_IFNEW);
        // A new product has model id "0" and belongs to the chosen node 开关 (20), though the
        // results on screen come from 螺丝.
        EXPECT_EQ(editor.l_ModelID, QStringLiteral("0"));
        EXPECT_EQ(editor.l_ClassID, QStringLiteral("20"));
        EXPECT_EQ(editor.l_ClassName, QStringLiteral("开关"));
        editor.show();
        editor.setFieldText(QStringLiteral("FXinghao"), QStringLiteral("螺丝"));
        editor.setFieldText(QStringLiteral("FGuige"), QStringLiteral("M10"));
        editor.setFieldText(QStringLiteral("FUnit"), QStringLiteral("个"));
        QTest::mouseClick(editor.btnYES, Qt::LeftButton);
    };
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    EXPECT_EQ(ids(*w), (QStringList{"7", "4", "5"})); // M10 sorts before M6 as text
    EXPECT_EQ(logs("新增产品"), 1);

    // Without a search the node is listed again; a cancelled editor logs nothing.
    select(*w, QStringLiteral("电器"));
    select(*w, QStringLiteral("开关"));
    // A handler that does nothing, so the editor closes without saving.
    onModal = [](QDialog &) {};
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    // The 开关 listing now holds the old product 6 and the new product 7, which was filed under 20.
    EXPECT_EQ(ids(*w), (QStringList{"6", "7"}));
    EXPECT_EQ(logs("新增产品"), 1);
}

TEST_F(ProductBrowserTest, EditingAProductLogsItsTextsAfterTheSave)
{
    catalogue();
    auto w = open();
    select(*w, QStringLiteral("螺丝"));
    // Row 2 of 螺丝's listing is product 5 (M8*30).
    selectRow(*w, 2);
    onModal = [&](QDialog &dialog) {
        auto &editor = dynamic_cast<TfrmAddGuige &>(dialog);
        EXPECT_FALSE(editor.l_IFNEW);
        EXPECT_EQ(editor.l_ModelID, QStringLiteral("5"));
        editor.show();
        editor.setFieldText(QStringLiteral("FName"), QStringLiteral("法兰"));
        QTest::mouseClick(editor.btnYES, Qt::LeftButton);
    };
    // A double click on a product cell opens the editor for that row.
    emit w->advgrid->dblClickCell(3, 2);
    EXPECT_EQ(logs("编辑产品"), 1);
    // The memo is description, name and size, taken after the save, so it carries the new
    // description 法兰.
    EXPECT_EQ(lastLogMemo(), QStringLiteral("法兰 螺丝 M8*30"));
    EXPECT_EQ(w->advgrid->cells(4, 2), QStringLiteral("法兰"));
}

TEST_F(ProductBrowserTest, DeletingAProductAsksWithItsTexts)
{
    catalogue();
    auto w = open();
    select(*w, QStringLiteral("螺丝"));
    selectRow(*w, 1);
    // Answers are given in order: No to the first question, Yes to the second.
    Msg::Script msg;
    msg.answer(false);
    msg.answer(true);
    QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
    // After No, product 4 is still there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct where FModelID=4")), 1);
    QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
    EXPECT_EQ(msg.texts(),
              (QStringList{QStringLiteral("确实要删除产品【内六角 螺丝 M6*20】吗？"),
                           QStringLiteral("确实要删除产品【内六角 螺丝 M6*20】吗？")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct where FModelID=4")), 0);
    EXPECT_EQ(ids(*w), QStringList{"5"});
    EXPECT_EQ(logs("删除产品"), 1);
    EXPECT_EQ(lastLogMemo(), QStringLiteral("内六角 螺丝 M6*20"));
}

// One category-delete case. Only the confirming question is expected when the delete succeeds.
struct DeleteCase {
    const char *what;
    TfrmProduct::Mode mode;
    const char *node;
    std::vector<QString> texts; // question, then the refusal when there is one
    bool deleted;
};

TEST_F(ProductBrowserTest, CategoryDeleteRulesInTheirOrder)
{
    using M = TfrmProduct::Mode;
    // The rules are checked in this order: child categories, then products (hidden ones too), then
    // whether it is the last major category. Picker mode skips the last rule and words its
    // question differently.
    const DeleteCase cases[] = {
        {"major with categories",
         M::Browser,
         "五金",
         {QStringLiteral("确实要删除大类【五金】吗？"),
          QStringLiteral("产品大类【五金】下存在产品分类，不能删除此产品大类！")},
         false},
        {"category with products",
         M::Browser,
         "螺丝",
         {QStringLiteral("确实要删除分类【螺丝】吗？"),
          QStringLiteral("产品分类【螺丝】下存在产品规格，不能删除此产品分类！")},
         false},
        {"category with hidden products only",
         M::Browser,
         "旧",
         {QStringLiteral("确实要删除分类【旧】吗？"),
          QStringLiteral("产品分类【旧】下存在产品规格，不能删除此产品分类！")},
         false},
        {"the only major category",
         M::Browser,
         "电器",
         {QStringLiteral("确实要删除大类【电器】吗？"),
          QStringLiteral("产品大类必须至少有一个，不能删除最后一个产品大类！")},
         false},
        {"an empty category under it",
         M::Browser,
         "空",
         {QStringLiteral("确实要删除分类【空】吗？")},
         true},
        {"the picker asks its own way",
         M::Picker,
         "空",
         {QStringLiteral("确实要删除产品分类【空】吗？")},
         true},
        {"the picker deletes the last major category",
         M::Picker,
         "电器",
         {QStringLiteral("确实要删除产品大类【电器】吗？")},
         true},
    };
    for (const DeleteCase &c : cases) {
        SCOPED_TRACE(c.what);
        db->exec(QStringLiteral("delete from cqproductclass"));
        db->exec(QStringLiteral("delete from cqproduct"));
        // Each case's catalogue is chosen from the words in its description and node name. The
        // non-major cases share a single 电器 with 螺丝, 旧 and an empty 空.
        if (QByteArray(c.what).contains("major")) {
            // 电器 alone (the only major category) or 五金 with its categories.
            if (QLatin1String(c.node) == QLatin1String("电器") ||
                QByteArray(c.what).contains("picker")) {
                productClass(2, 0, QStringLiteral("电器"));
            } else {
                productClass(1, 0, QStringLiteral("五金"));
                productClass(2, 0, QStringLiteral("电器"), 2);
                productClass(10, 1, QStringLiteral("螺丝"));
                product({9, 1, QStringLiteral("扳手"), QString(), QString()});
            }
        } else {
            productClass(2, 0, QStringLiteral("电器"));
            productClass(10, 2, QStringLiteral("螺丝"));
            productClass(11, 2, QStringLiteral("旧"), 2);
            productClass(12, 2, QStringLiteral("空"), 3);
            product({4, 10, QStringLiteral("螺丝"), QString(), QString()});
            // Product 5 is hidden. It still blocks deleting 旧.
            product({5, 11, QStringLiteral("旧螺丝"), QString(), QString(), QString(), QString(), 1,
                     1});
        }
        const int before = count(QStringLiteral("select count(*) from cqproductclass"));
        auto w = open(c.mode);
        select(*w, QString::fromUtf8(c.node));
        ASSERT_TRUE(w->tree->currentItem());
        Msg::Script msg;
        // Yes to the question. A refusal shows afterwards as a second text.
        msg.answer(true);
        QTest::mouseClick(w->sbdelete, Qt::LeftButton);
        QStringList expected;
        for (const QString &t : c.texts)
            expected << t;
        EXPECT_EQ(msg.texts(), expected);
        EXPECT_EQ(count(QStringLiteral("select count(*) from cqproductclass")),
                  before - (c.deleted ? 1 : 0));
        if (c.deleted) {
            EXPECT_EQ(logCount(QStringLiteral("产品库"), QStringLiteral("删除产品分类")), 1);
            // After a delete the tree is rebuilt expanded, so the toggle reads 收起.
            EXPECT_EQ(w->sbtvce->text(), QStringLiteral("收起"));
            // Cleared so each later deleting case counts exactly one log entry.
            db->exec(QStringLiteral("delete from piOperation"));
        }
    }
}

TEST_F(ProductBrowserTest, NoToTheDeleteQuestionKeepsTheNode)
{
    catalogue();
    // 开关 is emptied, so only the answer No stands in the way of its deletion.
    db->exec(QStringLiteral("delete from cqproduct where FClassID=20"));
    auto w = open();
    select(*w, QStringLiteral("开关"));
    Msg::Script msg;
    msg.answer(false);
    QTest::mouseClick(w->sbdelete, Qt::LeftButton);
    EXPECT_EQ(msg.texts(), QStringList{QStringLiteral("确实要删除分类【开关】吗？")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproductclass where FClassID=20")), 1);
}

TEST_F(ProductBrowserTest, BulkChangesTouchOnlyTheNodesOwnProducts)
{
    catalogue();
    auto w = open();
    select(*w, QStringLiteral("五金"));
    Msg::Script msg;
    msg.answer(true);
    // Sets the unit to 米 for the three products filed directly under 五金, the hidden one included.
    // Product 4 under its child 螺丝 keeps 个.
    action(w->pm, "tomi")->trigger();
    EXPECT_EQ(msg.lastText(),
              QStringLiteral("产品分类【五金】下所有产品的计量单位将被更改为【米】，确认继续吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct where FUnit='米'")), 3);
    EXPECT_EQ(db->scalarText(QStringLiteral("select FUnit from cqproduct where FModelID=4")),
              QStringLiteral("个"));

    // The description: cancelled, then a text, then nothing at all.
    msg.answerInput(std::nullopt);
    action(w->pm, "N2")->trigger();
    // The typed text is trimmed before it is used and quoted back in the question.
    msg.answerInput(QStringLiteral("  五金工具 "));
    msg.answer(true);
    action(w->pm, "N2")->trigger();
    EXPECT_EQ(msg.lastText(),
              QStringLiteral("产品分类【五金】下所有产品的产品名称将被更改为【五金工具】，"
                             "确认继续吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct where FName='五金工具'")), 3);
    // The listing is refreshed to show the new description.
    EXPECT_EQ(w->advgrid->cells(4, 1), QStringLiteral("五金工具"));
    // Empty input is allowed. It asks a different question and then clears the descriptions.
    msg.answerInput(QString());
    msg.answer(true);
    action(w->pm, "N2")->trigger();
    EXPECT_EQ(msg.lastText(),
              QStringLiteral("你没有输入任何文字，产品分类【五金】下所有产品的产品名称将被清空，"
                             "确认继续吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct where FClassID=1 and FName=''")),
              3);
    EXPECT_EQ(db->scalarText(QStringLiteral("select FName from cqproduct where FModelID=4")),
              QStringLiteral("内六角"));
    // Record 0 is the unit question. Record 1 is the input prompt of the first, cancelled,
    // description change.
    EXPECT_EQ(msg.records()[1].kind, Msg::Kind::Input);
    EXPECT_EQ(msg.records()[1].text, QStringLiteral("请输入产品名称     "));
}

TEST_F(ProductBrowserTest, DeletingAllProductsOfANodeIsForAdministrators)
{
    catalogue();
    // 张三 has only these two rights, and the test expects neither to allow deleting a node's
    // products.
    addUser(QStringLiteral("张三"), {100011, 100012});
    loginAs(QStringLiteral("张三"));
    auto w = open();
    select(*w, QStringLiteral("螺丝"));
    {
        Msg::Script msg;
        action(w->pm, "mniN4")->trigger();
        EXPECT_EQ(msg.texts(), QStringList{QString::fromUtf8(kNoPermissionText)});
    }
    // An administrator who loses the right while he reads the question deletes nothing.
    const int products = count(QStringLiteral("select count(*) from cqproduct"));
    db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
                            "values('经理','经理','',1,1)"));
    loginAs(QStringLiteral("经理"));
    {
        Msg::Script msg;
        msg.answer(true);
        // Runs while the question is showing. Deleting 经理 then checks that the right is tested
        // again after Yes.
        msg.onAsked([&](const Msg::Record &) {
            db->exec(QStringLiteral("delete from cq_user where FUserName='经理'"));
        });
        action(w->pm, "mniN4")->trigger();
        // The first text is the question. The refusal follows it.
        EXPECT_EQ(msg.texts().mid(1), QStringList{QString::fromUtf8(kNoPermissionText)});
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), products);
    EXPECT_EQ(logs("删除分类下资料"), 0);

    loginAs(QStringLiteral("系统管理员"));
    Msg::Script msg;
    msg.answer(true);
    action(w->pm, "mniN4")->trigger();
    EXPECT_EQ(msg.lastText(), QStringLiteral("删除该分类【螺丝】下所有资料，确认继续吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct where FClassID=10")), 0);
    // Only 螺丝's two products are gone: six less two leaves four.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), 4);
    EXPECT_EQ(logs("删除分类下资料"), 1);
    EXPECT_EQ(lastLogMemo(), QStringLiteral("分类名称:螺丝")); // the log trims its memo
}

// 李四 has no rights. Each of the nine actions below must be refused with the standard message
// before any dialog opens or any row changes.
TEST_F(ProductBrowserTest, RightsOfTheProductActions)
{
    catalogue();
    addUser(QStringLiteral("李四"), {});
    loginAs(QStringLiteral("李四"));
    auto w = open();
    select(*w, QStringLiteral("螺丝"));
    selectRow(*w, 1);
    Msg::Script msg;
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    emit w->advgrid->dblClickCell(1, 1);
    QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
    QTest::mouseClick(w->sbaddclass, Qt::LeftButton);
    QTest::mouseClick(w->sbaddmodel, Qt::LeftButton);
    QTest::mouseClick(w->sbedit, Qt::LeftButton);
    QTest::mouseClick(w->sbdelete, Qt::LeftButton);
    QTest::mouseClick(w->sbexcel, Qt::LeftButton);
    action(w->pmgrid, "mniN6")->trigger();
    EXPECT_EQ(msg.texts().size(), 9);
    EXPECT_EQ(msg.texts().count(QString::fromUtf8(kNoPermissionText)), 9);
    EXPECT_TRUE(shownModal.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), 6);
}

TEST_F(ProductBrowserTest, MovingAProductListsTheNodeAgainAndLogs)
{
    catalogue();
    auto w = open();
    select(*w, QStringLiteral("螺丝"));
    selectRow(*w, 1);
    onModal = [&](QDialog &dialog) {
        // The move dialog receives the id of the selected product, 4.
        auto &d = dynamic_cast<TfrmChangeProductClass &>(dialog);
        EXPECT_EQ(d.l_ItemID, QStringLiteral("4"));
        d.show();
        // Picks 开关 as the new category, then confirms.
        QTreeWidgetItemIterator it(d.tree);
        for (; *it; ++it)
            if ((*it)->text(0) == QStringLiteral("开关"))
                d.tree->setCurrentItem(*it);
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    };
    action(w->pmgrid, "mniN6")->trigger();
    EXPECT_EQ(db->scalarText(QStringLiteral("select FClassID from cqproduct where FModelID=4")),
              QStringLiteral("20"));
    // 螺丝 is listed again, now without the moved product.
    EXPECT_EQ(ids(*w), QStringList{"5"});
    EXPECT_EQ(logs("更改资料分类"), 1);
    EXPECT_EQ(lastLogMemo(), QStringLiteral("内六角 螺丝 M6*20"));
}

TEST_F(ProductBrowserTest, CategoryDialogsRebuildTheTreeAsTheyLeaveIt)
{
    catalogue();
    auto w = open();
    // Fills in and confirms either category dialog. A new category with no parent chosen gets the
    // second top node, 电器.
    auto typeAndConfirm = [](QDialog &dialog, const QString &name) {
        dialog.show();
        if (auto *major = dynamic_cast<TfrmAddClass *>(&dialog)) {
            typeInto(major->edClass, name);
            QTest::mouseClick(major->btnYES, Qt::LeftButton);
        } else if (auto *category = dynamic_cast<TfrmAddModel *>(&dialog)) {
            typeInto(category->edModel, name);
            if (!category->tvproduct->currentItem())
                category->tvproduct->setCurrentItem(category->tvproduct->topLevelItem(1));
            QTest::mouseClick(category->btnYES, Qt::LeftButton);
        }
    };
    onModal = [&](QDialog &d) { typeAndConfirm(d, QStringLiteral("建材")); };
    QTest::mouseClick(w->sbaddclass, Qt::LeftButton);
    // After a major category is added the tree is rebuilt collapsed, and the toggle offers 展开.
    EXPECT_EQ(w->sbtvce->text(), QStringLiteral("展开"));
    EXPECT_FALSE(w->tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(logs("新增产品大类"), 1);

    onModal = [&](QDialog &d) { typeAndConfirm(d, QStringLiteral("插座")); };
    QTest::mouseClick(w->sbaddmodel, Qt::LeftButton);
    // After a category is added the tree is rebuilt expanded.
    EXPECT_EQ(w->sbtvce->text(), QStringLiteral("收起"));
    EXPECT_TRUE(w->tree->topLevelItem(0)->isExpanded());
    ASSERT_TRUE(node(*w, QStringLiteral("插座")));
    EXPECT_EQ(node(*w, QStringLiteral("插座"))->parent()->text(0), QStringLiteral("电器"));
    EXPECT_EQ(logs("新增产品分类"), 1);

    select(*w, QStringLiteral("五金"));
    onModal = [&](QDialog &d) {
        EXPECT_EQ(dynamic_cast<TfrmAddClass &>(d).l_Name, QStringLiteral("五金"));
        typeAndConfirm(d, QStringLiteral("五金工具"));
    };
    QTest::mouseClick(w->sbedit, Qt::LeftButton);
    EXPECT_EQ(logs("编辑产品大类"), 1);
    // The edit log keeps the name from before the change.
    EXPECT_EQ(lastLogMemo(), QStringLiteral("五金"));
    EXPECT_EQ(w->sbtvce->text(), QStringLiteral("展开"));

    select(*w, QStringLiteral("开关"));
    onModal = [&](QDialog &d) {
        auto &m = dynamic_cast<TfrmAddModel &>(d);
        // The category editor receives the parent id of 开关, which is 电器 (2).
        EXPECT_EQ(m.l_ParentID, QStringLiteral("2"));
        typeAndConfirm(d, QStringLiteral("开关面板"));
    };
    QTest::mouseClick(w->sbedit, Qt::LeftButton);
    EXPECT_EQ(logs("编辑产品分类"), 1);
    EXPECT_EQ(lastLogMemo(), QStringLiteral("开关"));

    // The toggle.
    QTest::mouseClick(w->sbtvce, Qt::LeftButton);
    EXPECT_EQ(w->sbtvce->text(), QStringLiteral("展开"));
    EXPECT_FALSE(w->tree->topLevelItem(1)->isExpanded());
    QTest::mouseClick(w->sbtvce, Qt::LeftButton);
    EXPECT_EQ(w->sbtvce->text(), QStringLiteral("收起"));
    EXPECT_TRUE(w->tree->topLevelItem(1)->isExpanded());
}

TEST_F(ProductBrowserTest, ExportWritesTheListAndLogsEvenWhenCancelled)
{
    catalogue();
    auto w = open();
    select(*w, QStringLiteral("螺丝"));
    FileDialogs::Script files;
    // The first save dialog is cancelled with an empty name. The second gives a path without an
    // extension.
    files.answer(QString());
    files.answer(folder->path() + QStringLiteral("产品"));
    QTest::mouseClick(w->sbexcel, Qt::LeftButton);
    QTest::mouseClick(w->sbexcel, Qt::LeftButton);
    // The .xlsx extension is added to the chosen name.
    EXPECT_TRUE(QFileInfo::exists(folder->path() + QStringLiteral("产品.xlsx")));
    // The save dialog opens in a folder whose path ends in 产品列表.
    EXPECT_TRUE(files.dirs().first().endsWith(QStringLiteral("产品列表")));
    // Logged both times, the cancelled export included.
    EXPECT_EQ(logs("导出产品资料"), 2);
    // The button and grid are enabled again after the export.
    EXPECT_TRUE(w->sbexcel->isEnabled());
    EXPECT_TRUE(w->advgrid->isEnabled());
}

TEST_F(ProductBrowserTest, PinyinRebuildRewritesEveryNamedProductAtOnce)
{
    catalogue();
    db->exec(QStringLiteral("update cqproduct set FXINGHAOPYM='old'"));
    // A name of blanks only is skipped, so product 2 keeps its old code.
    db->exec(QStringLiteral("update cqproduct set FXinghao='  ' where FModelID=2"));
    auto w = open();
    Msg::Script msg;
    action(w->pmgrid, "mniN8")->trigger();
    EXPECT_EQ(msg.texts(), QStringList{QStringLiteral("成功生成所有产品名称的拼音码。")});
    EXPECT_EQ(db->scalarText(QStringLiteral("select FXINGHAOPYM from cqproduct where FModelID=3")),
              GetPYIndexStr(QStringLiteral("停产"))); // hidden ones too
    EXPECT_EQ(db->scalarText(QStringLiteral("select FXINGHAOPYM from cqproduct where FModelID=4")),
              QStringLiteral("LS"));
    EXPECT_EQ(db->scalarText(QStringLiteral("select FXINGHAOPYM from cqproduct where FModelID=2")),
              QStringLiteral("old"));
}

TEST_F(ProductBrowserTest, GridSettingsOfTheListAreForAdministrators)
{
    catalogue();
    auto w = open();
    // Checks that the settings dialog is opened for cqproduct's BASE layout.
    onModal = [](QDialog &dialog) {
        auto &d = dynamic_cast<Tfrmgridsetting &>(dialog);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("表格设置-产品资料"));
        EXPECT_EQ(d.l_tn, QStringLiteral("cqproduct"));
        EXPECT_EQ(d.l_flag, QStringLiteral("BASE"));
    };
    action(w->pmgrid, "mgridsetting")->trigger();
    EXPECT_EQ(shownModal, QStringList{QStringLiteral("frmgridsetting")});

    // Four rights but no administrator flag, so the settings are refused.
    addUser(QStringLiteral("赵六"), {100010, 100011, 100012, 100013});
    loginAs(QStringLiteral("赵六"));
    Msg::Script msg;
    action(w->pmgrid, "mgridsetting")->trigger();
    EXPECT_EQ(msg.texts(), QStringList{QString::fromUtf8(kNoPermissionText)});
    EXPECT_EQ(shownModal.size(), 1);
}

TEST_F(ProductBrowserTest, PresetSearchAndTheMainWindowOpensTheBrowserOnce)
{
    catalogue();
    {
        // A window made without arguments and given l_SQLSTR before show() runs that search on
        // opening. No node is chosen, and the title gains the double-click hint.
        TfrmProduct w;
        w.l_SQLSTR = QStringLiteral("螺丝");
        w.show();
        EXPECT_EQ(w.ptitle->text(), QStringLiteral("   产品资料列表 (操作方法:双击产品)"));
        EXPECT_EQ(w.edsearch->text(), QStringLiteral("螺丝"));
        EXPECT_EQ(ids(w), (QStringList{"4", "5"}));
        EXPECT_FALSE(w.tree->currentItem());
    }
    RegisterMdiWindow<TfrmProduct>("TfrmProduct");
    track(QStringLiteral("TfrmProduct"));
    makeMain();
    main->show();
    // Opening the function twice gives one window, yet each call logs 进入功能 under 产品资料.
    main->OpenFunction(QStringLiteral("btnB1"));
    main->OpenFunction(QStringLiteral("btnB1"));
    ASSERT_EQ(main->mdiArea->subWindowList().size(), 1);
    auto *w = qobject_cast<TfrmProduct *>(main->mdiArea->subWindowList().first()->widget());
    ASSERT_TRUE(w);
    EXPECT_EQ(ids(*w), (QStringList{"2", "1"}));
    EXPECT_EQ(logCount(QStringLiteral("产品资料"), QStringLiteral("进入功能")), 2);
}

} // namespace
