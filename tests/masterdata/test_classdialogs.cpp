// The class dialogs: names checked as the user types them (blank, exact namesake, letter case,
// the row itself on rename), keys and orders taken when the row is written, categories moved
// with their products, and the change-class dialogs. Runs on both engines (SchemaDbTest).

#include "MasterDataTest.h"

#include "db/Schema.h"
#include "masterdata/ClassRows.h"
#include "masterdata/frmclassdialogs.h"
#include "ui/ClassTree.h"

#include <QPushButton>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

// The fixture adds seeding helpers for the customer and contact class tables; the product-class
// helper comes from the base fixture.
class ClassDialogTest : public MasterDataTest {
protected:
    // Types the name and presses Enter (确定 is the default button).
    static void confirm(TClassNameDialog &d, const QString &name)
    {
        typeInto(d.edClass, name);
        QTest::keyClick(d.edClass, Qt::Key_Return);
    }

    // Rows put in under keys of their own: the database's next key goes on after them, as it
    // does after rows it keyed itself.
    void customerClass(int id, const QString &name, int parent = 0)
    {
        // FIndex is set to the key, so the seeded rows' order follows their keys. The values are
        // bound, not spliced into the SQL.
        db->exec(QStringLiteral("insert into picuslink(FItemID,FParentID,fname,FHide,FIndex) "
                                "values (?,?,?,0,?)"),
                 {id, parent, name, id});
        ResyncIdentity(*db, QStringLiteral("picuslink"), QStringLiteral("FItemID"));
    }
    void linkerClass(int id, const QString &name)
    {
        db->exec(QStringLiteral("insert into piperlink(FItemID,FParentID,fname,FHide,FIndex) "
                                "values (?,0,?,0,?)"),
                 {id, name, id});
        ResyncIdentity(*db, QStringLiteral("piperlink"), QStringLiteral("FItemID"));
    }
};

// In message, %1 takes the family's label. A stored value of nullptr means that no new or renamed
// row is expected.
struct NameCase {
    const char *what;
    bool isNew;
    const char *typed;
    const char *message; // empty: saved
    const char *stored;  // the name in the row afterwards (row 1 when renaming)
};

// The same rules for the three classes that have only a name: 五金 (1) and Tools (2) exist.
const NameCase kNameCases[] = {
    {"blank", true, "   ", "必须输入【%1】！", nullptr},
    {"exact namesake", true, "Tools", "【%1】已经使用，请重新输入！", nullptr},
    {"other case", true, "TOOLS", "", "TOOLS"},
    {"trimmed", true, "  新类  ", "", "新类"},
    {"rename to own name", false, "五金", "", "五金"},
    {"rename to another's", false, "Tools", "【%1】已经使用，请重新输入！", nullptr},
    {"rename", false, "五金工具", "", "五金工具"},
};

// key is the name of the identity column that a rename is checked through.
struct Family {
    const char *table;
    const char *key;
    const char *label; // the field named in the messages
};

// Each name case is run against each of the three tables with its own dialog type. The table is
// emptied and reseeded each time, so every case starts from exactly 五金 (1) and Tools (2).
TEST_F(ClassDialogTest, NamesOfTheThreeSimpleClassesFollowOneRule)
{
    const Family families[] = {{"cqproductclass", "FClassID", "大类名称"},
                               {"picuslink", "FItemID", "分类名称"},
                               {"piperlink", "FItemID", "分类名称"}};
    for (const Family &f : families) {
        for (const NameCase &c : kNameCases) {
            SCOPED_TRACE(std::string(f.table) + ": " + c.what);
            db->exec(QStringLiteral("delete from ") + QLatin1String(f.table));
            const QString table = QLatin1String(f.table);
            if (table == QLatin1String("cqproductclass")) {
                productClass(1, 0, QStringLiteral("五金"));
                productClass(2, 0, QStringLiteral("Tools"), 2);
            } else if (table == QLatin1String("picuslink")) {
                customerClass(1, QStringLiteral("五金"));
                customerClass(2, QStringLiteral("Tools"));
            } else {
                linkerClass(1, QStringLiteral("五金"));
                linkerClass(2, QStringLiteral("Tools"));
            }
            // All three dialogs derive from TClassNameDialog, so the same fields and checks drive
            // them.
            std::unique_ptr<TClassNameDialog> d;
            if (table == QLatin1String("cqproductclass"))
                d = std::make_unique<TfrmAddClass>();
            else if (table == QLatin1String("picuslink"))
                d = std::make_unique<TfrmAddCustomerClass>();
            else
                d = std::make_unique<TfrmAddLinkerClass>();
            // A rename edits row 1 (五金). That is why "rename to own name" passes, while "Tools"
            // collides with row 2. "other case" passes with TOOLS, so the namesake check compares
            // case-sensitively.
            d->l_IFNEW = c.isNew;
            if (!c.isNew) {
                d->l_ClassID = QStringLiteral("1");
                d->l_Name = QStringLiteral("五金");
            }
            Msg::Script msg;
            d->show();
            confirm(*d, QString::fromUtf8(c.typed));
            // An empty message means success is expected. Otherwise %1 is filled in, for example
            // 必须输入【大类名称】！ for cqproductclass, or 【分类名称】已经使用，请重新输入！ for the other two.
            const QString expected =
                QString::fromUtf8(c.message).isEmpty()
                    ? QString()
                    : QString::fromUtf8(c.message).arg(QString::fromUtf8(f.label));
            EXPECT_EQ(msg.lastText(), expected);
            // On success l_IFOK is set and the dialog closes. On a rejected name it stays open
            // with focus back in the name field.
            EXPECT_EQ(d->l_IFOK, expected.isEmpty());
            EXPECT_EQ(d->isVisible(), !expected.isEmpty());
            if (!expected.isEmpty()) {
                EXPECT_EQ(d->focusWidget(), d->edClass);
                // The text is kept untrimmed: "blank" still shows its three spaces. On save,
                // however, "  新类  " is stored as 新类.
                EXPECT_EQ(d->edClass->text(), QString::fromUtf8(c.typed)); // input kept
            }
            const QString key = QLatin1String(f.key);
            // New names are looked for at the top level (FParentID=0), where these dialogs add
            // rows.
            if (c.stored && c.isNew) {
                EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table +
                                    QStringLiteral(" where FParentID=0 and FName=?"),
                                {QString::fromUtf8(c.stored)}),
                          1);
            }
            if (c.stored && !c.isNew) {
                EXPECT_EQ(db->scalarText(QStringLiteral("select FName from ") + table +
                                         QStringLiteral(" where ") + key + QStringLiteral("=1")),
                          QString::fromUtf8(c.stored));
            }
            // Two seeded rows, plus one only when a new name was saved; renames and rejections
            // leave two.
            const int rows = count(QStringLiteral("select count(*) from ") + table);
            EXPECT_EQ(rows, c.stored && c.isNew ? 3 : 2);
        }
    }
}

TEST_F(ClassDialogTest, CaptionsSayAddOrEditAndCancelWritesNothing)
{
    productClass(1, 0, QStringLiteral("五金"));
    TfrmAddClass add;
    add.show();
    EXPECT_EQ(add.windowTitle(), QStringLiteral("产品大类 - 新增"));
    EXPECT_EQ(add.Label1->text(), QStringLiteral("大类名称:"));
    typeInto(add.edClass, QStringLiteral("电器"));
    // Cancelling after typing: l_IFOK stays false, the dialog hides, and the table still holds
    // only 五金.
    QTest::mouseClick(add.btnNO, Qt::LeftButton);
    EXPECT_FALSE(add.l_IFOK);
    EXPECT_FALSE(add.isVisible());
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproductclass")), 1);

    TfrmAddLinkerClass edit;
    // Class 7 is not in the table. Only the caption and the name filled in from l_Name are
    // checked, and nothing is saved.
    edit.l_IFNEW = false;
    edit.l_ClassID = QStringLiteral("7");
    edit.l_Name = QStringLiteral("同事");
    edit.show();
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("联系人分类 - 编辑"));
    EXPECT_EQ(edit.edClass->text(), QStringLiteral("同事"));
    TfrmAddCustomerClass customer;
    customer.show();
    EXPECT_EQ(customer.windowTitle(), QStringLiteral("客户分类 - 新增"));
}

TEST_F(ClassDialogTest, FirstKeysInEmptyTablesAndOrdersCountedPerParent)
{
    // In an empty table the first product class takes key 1, parent 0, order 1 and FHide 0. The
    // columns are joined into one string so that a single comparison covers them.
    TfrmAddClass major;
    major.show();
    confirm(major, QStringLiteral("五金"));
    ASSERT_TRUE(major.l_IFOK);
    EXPECT_EQ(db->scalarText(QStringLiteral("select FClassID||','||FParentID||','||FIndex||','||"
                                            "FHide from cqproductclass")),
              QStringLiteral("1,0,1,0"));

    // The only top-level item is 五金, so the category goes under key 1. It gets the next key in the
    // shared table (2) and order 1, because it is the first child of that parent.
    TfrmAddModel category;
    category.show();
    typeInto(category.edModel, QStringLiteral("螺丝"));
    category.tvproduct->setCurrentItem(category.tvproduct->topLevelItem(0));
    QTest::mouseClick(category.btnYES, Qt::LeftButton);
    ASSERT_TRUE(category.l_IFOK);
    // The next free key of the table, the first place under its major category.
    EXPECT_EQ(db->scalarText(QStringLiteral("select FClassID||','||FParentID||','||FIndex from "
                                            "cqproductclass where FName='螺丝'")),
              QStringLiteral("2,1,1"));

    // Customer and contact classes: the first key is 1, and the database's own keys for the
    // members that follow do not collide with it.
    for (const char *table : {"picuslink", "piperlink"}) {
        SCOPED_TRACE(table);
        const bool customer = QLatin1String(table) == QLatin1String("picuslink");
        // A customer or contact class saved straight through SaveClassRow gets key 1. The member
        // inserted next without a key must get 2 from the database, which shows that the identity
        // advanced past the class.
        const ClassSaveResult r =
            SaveClassRow(*db, customer ? ClassRowKind::CustomerClass : ClassRowKind::LinkerClass,
                         true, 0, QStringLiteral("一类"));
        EXPECT_EQ(r.key, 1);
        db->exec(QStringLiteral("insert into ") + QLatin1String(table) +
                 QStringLiteral("(FParentID,fname) values (1,'成员')"));
        EXPECT_EQ(db->scalarText(QStringLiteral("select FItemID from ") + QLatin1String(table) +
                                 QStringLiteral(" where fname='成员'")),
                  QStringLiteral("2"));
    }
}

// Category names are checked across all categories, whatever their major category. Major names,
// category names, and customer classes versus customers are separate scopes.
TEST_F(ClassDialogTest, CategoryNamesAreUniqueOverTheWholeTree)
{
    productClass(1, 0, QStringLiteral("五金"));
    productClass(2, 0, QStringLiteral("电器"), 2);
    productClass(10, 1, QStringLiteral("螺丝"));

    // A major category may be named like a category.
    EXPECT_EQ(
        SaveClassRow(*db, ClassRowKind::ProductMajor, true, 0, QStringLiteral("螺丝")).outcome,
        ClassSaveResult::Saved);
    // A category may not be named like a category under another major category.
    const ClassSaveResult taken =
        SaveClassRow(*db, ClassRowKind::ProductCategory, true, 0, QStringLiteral("螺丝"), 2);
    EXPECT_EQ(taken.outcome, ClassSaveResult::NameTaken);
    EXPECT_EQ(taken.message, QStringLiteral("【产品分类】已经使用，请重新输入！"));
    // ... but like a major category.
    EXPECT_EQ(SaveClassRow(*db, ClassRowKind::ProductCategory, true, 0, QStringLiteral("电器"), 1)
                  .outcome,
              ClassSaveResult::Saved);
    // A customer class named like a customer.
    db->exec(
        QStringLiteral("insert into picuslink(FItemID,FParentID,fname) values (5,0,'客户类')"));
    // 张三 is a customer under class 5. A new class named 张三 is still saved, because only classes
    // are compared.
    db->exec(QStringLiteral("insert into picuslink(FItemID,FParentID,fname) values (6,5,'张三')"));
    EXPECT_EQ(
        SaveClassRow(*db, ClassRowKind::CustomerClass, true, 0, QStringLiteral("张三")).outcome,
        ClassSaveResult::Saved);
}

// The category is renamed and moved in one save. Its key stays 10 and its order stays 7 (螺钉,2,7),
// so product 100, which refers to key 10, follows it without being touched.
TEST_F(ClassDialogTest, CategoryRenamedUnderAnotherMajorMovesWithItsProducts)
{
    productClass(1, 0, QStringLiteral("五金"));
    productClass(2, 0, QStringLiteral("电器"), 2);
    productClass(10, 1, QStringLiteral("螺丝"), 7);
    productClass(20, 2, QStringLiteral("开关"), 1);
    product({100, 10, QStringLiteral("M6"), QStringLiteral("20mm"), QStringLiteral("螺丝")});

    TfrmAddModel d;
    d.l_IFNEW = false;
    d.l_ClassID = QStringLiteral("10");
    d.l_ParentID = QStringLiteral("1");
    d.l_Name = QStringLiteral("螺丝");
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("产品分类 - 编辑"));
    EXPECT_EQ(d.edModel->text(), QStringLiteral("螺丝"));
    // Only the major categories, the current one chosen.
    ASSERT_EQ(d.tvproduct->topLevelItemCount(), 2);
    EXPECT_EQ(d.tvproduct->topLevelItem(0)->childCount(), 0);
    ASSERT_TRUE(d.tvproduct->currentItem());
    EXPECT_EQ(d.tvproduct->currentItem()->text(0), QStringLiteral("五金"));

    typeInto(d.edModel, QStringLiteral("螺钉"));
    d.tvproduct->setCurrentItem(d.tvproduct->topLevelItem(1));
    QTest::mouseClick(d.btnYES, Qt::LeftButton);
    ASSERT_TRUE(d.l_IFOK);
    EXPECT_EQ(db->scalarText(QStringLiteral("select FName||','||FParentID||','||FIndex from "
                                            "cqproductclass where FClassID=10")),
              QStringLiteral("螺钉,2,7"));
    EXPECT_EQ(db->scalarText(QStringLiteral("select FClassID from cqproduct where FModelID=100")),
              QStringLiteral("10"));
}

// The first click has no name, the second has a name but no major. The two messages show that the
// name is checked before the major choice, and the table still holds only 五金.
TEST_F(ClassDialogTest, NewCategoryNeedsAName)
{
    productClass(1, 0, QStringLiteral("五金"));
    TfrmAddModel d;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("产品分类 - 新增"));
    EXPECT_FALSE(d.tvproduct->currentItem());
    Msg::Script msg;
    QTest::mouseClick(d.btnYES, Qt::LeftButton);
    typeInto(d.edModel, QStringLiteral("螺丝"));
    QTest::mouseClick(d.btnYES, Qt::LeftButton);
    EXPECT_EQ(msg.texts(), (QStringList{QStringLiteral("必须输入【产品分类】！"),
                                        QStringLiteral("必须选择【产品大类】！")}));
    EXPECT_FALSE(d.l_IFOK);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproductclass")), 1);
}

// Product 100 sits in category 10, yet the picker starts with no selection, with both majors
// expanded so that their categories are reachable.
TEST_F(ClassDialogTest, ProductGoesToAnyLevelOfTheWholeExpandedTree)
{
    productClass(1, 0, QStringLiteral("五金"));
    productClass(2, 0, QStringLiteral("电器"), 2);
    productClass(10, 1, QStringLiteral("螺丝"));
    productClass(20, 2, QStringLiteral("开关"));
    product({100, 10, QStringLiteral("M6"), QStringLiteral("20mm"), QStringLiteral("内六角")});

    TfrmChangeProductClass d;
    d.l_ItemID = QStringLiteral("100");
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("更改资料分类"));
    // The label takes product fields in the order fifth, third, fourth: 内六角 M6 20mm.
    EXPECT_EQ(d.lname->text(), QStringLiteral("资料名称：内六角 M6 20mm"));
    EXPECT_EQ(d.tree->objectName(), QStringLiteral("tvproduct"));
    ASSERT_EQ(d.tree->topLevelItemCount(), 2);
    EXPECT_TRUE(d.tree->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(d.tree->topLevelItem(1)->isExpanded());
    EXPECT_EQ(d.tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("开关"));
    EXPECT_FALSE(d.tree->currentItem());

    {
        Msg::Script msg;
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
        EXPECT_EQ(msg.lastText(), QStringLiteral("必须选择【资料类别】！"));
        EXPECT_FALSE(d.l_IFOK);
    }
    // A major category that has categories takes the product beside them.
    d.tree->setCurrentItem(d.tree->topLevelItem(1));
    QTest::mouseClick(d.btnYES, Qt::LeftButton);
    EXPECT_TRUE(d.l_IFOK);
    EXPECT_EQ(db->scalarText(QStringLiteral("select FClassID from cqproduct where FModelID=100")),
              QStringLiteral("2"));
}

// The customer 张三 (3) moves from 批发 (1) to 零售 (2) by its parent key changing; no row is added.
TEST_F(ClassDialogTest, CustomerMovesToAnotherClass)
{
    customerClass(1, QStringLiteral("批发"));
    customerClass(2, QStringLiteral("零售"));
    customerClass(3, QStringLiteral("张三"), 1);
    TfrmChangeCustomerClass d;
    d.l_ItemID = QStringLiteral("3");
    d.show();
    EXPECT_EQ(d.lname->text(), QStringLiteral("资料名称：张三"));
    EXPECT_EQ(d.tree->objectName(), QStringLiteral("tvcustomer"));
    ASSERT_EQ(d.tree->topLevelItemCount(), 2);
    d.tree->setCurrentItem(d.tree->topLevelItem(1));
    QTest::mouseClick(d.btnYES, Qt::LeftButton);
    EXPECT_TRUE(d.l_IFOK);
    EXPECT_EQ(db->scalarText(QStringLiteral("select FParentID from picuslink where FItemID=3")),
              QStringLiteral("2"));
}

// Apostrophes, the SQL string delimiter, come back from the table unchanged.
TEST_F(ClassDialogTest, NamesWithQuotesAreStoredAsTyped)
{
    TfrmAddClass d;
    d.show();
    confirm(d, QStringLiteral("O'Neil's"));
    EXPECT_TRUE(d.l_IFOK);
    EXPECT_EQ(db->scalarText(QStringLiteral("select FName from cqproductclass")),
              QStringLiteral("O'Neil's"));
}

} // namespace
