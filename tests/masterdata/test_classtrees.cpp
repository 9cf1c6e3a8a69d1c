// The class trees of the product browser and picker, the customer and the staff browsers read
// again after every class change, a refusal included: the node the user was on stays current and
// the list shows its rows; a class dialog or a move refused because a class changed on another
// workstation leaves the tree showing what is stored (ClassTreeCases.h). Runs on both engines
// (SchemaDbTest).

#include "ClassTreeCases.h"

#include "masterdata/PersonBooks.h"
#include "masterdata/ProductRecord.h"
#include "masterdata/frmpersonbrowsers.h"
#include "masterdata/frmproduct.h"

#include <QAction>
#include <QMenu>

using namespace vorda;
using namespace vorda::test;

namespace {

class ClassTreesTest : public ClassTreeCases {
protected:
    ClassTreeKind products(TfrmProduct::Mode mode = TfrmProduct::Mode::Browser)
    {
        return {mode == TfrmProduct::Mode::Browser ? "product categories"
                                                   : "product categories of the picker",
                ClassRowKind::ProductMajor,
                ClassRowKind::ProductCategory,
                [mode] { return std::make_unique<TfrmProduct>(nullptr, mode); },
                [this](int classId, const QString &name) {
                    const ProductSaveResult r =
                        SaveProduct(*db, {{"FXinghao", name}, {"FUnit", QStringLiteral("个")}}, 0,
                                    classId, QStringLiteral("1"), false);
                    EXPECT_FALSE(r.refused);
                },
                "select FModelID from cqproduct where FClassID=? and fhide=0"};
    }
    ClassTreeKind people(PersonBook book)
    {
        const bool customers = book == PersonBook::Customers;
        return {customers ? "customer classes" : "staff and contact classes",
                customers ? ClassRowKind::CustomerClass : ClassRowKind::LinkerClass,
                std::nullopt,
                [customers]() -> std::unique_ptr<MasterBrowser> {
                    if (customers)
                        return std::make_unique<TfrmCustomer>();
                    return std::make_unique<TfrmLinker>();
                },
                [this, book](int classId, const QString &name) {
                    const PersonSaveResult r = SavePerson(*db, book, {{"fname", name}}, 0, classId);
                    EXPECT_FALSE(r.refused);
                },
                customers ? "select FItemID from picuslink where FParentID=? and fhide=0"
                          : "select FItemID from piperlink where FParentID=? and fhide=0"};
    }
};

TEST_F(ClassTreesTest, TheNodeTheUserWasOnStaysCurrentAfterEveryReadingOfTheTree)
{
    for (const ClassTreeKind &k : {products(), products(TfrmProduct::Mode::Picker),
                                   people(PersonBook::Customers), people(PersonBook::Staff)})
        runCases(k);
}

// "更改选中资料分类": the node stays current when the row moved away, and a move refused because
// the class chosen was deleted elsewhere (while the user's own class was renamed there) leaves
// both trees, the dialog's and the browser's, showing what is stored.
TEST_F(ClassTreesTest, ARowMovedOrRefusedKeepsTheNodeAndShowsTheStoredTree)
{
    struct Move {
        ClassTreeKind kind;
        const char *menuItem;
        const char *dialogTree;
    };
    const Move moves[] = {
        {products(), "mniN6", "tvproduct"},
        {people(PersonBook::Customers), "mniN2", "tvcustomer"},
    };
    for (const Move &m : moves) {
        const ClassTreeKind &k = m.kind;
        SCOPED_TRACE(k.what);
        const Classes c = fill(k);
        std::unique_ptr<MasterBrowser> w = k.open();
        w->resize(1000, 600);
        w->show();
        clickNode(*w->tree, QStringLiteral("饮料"));
        const auto moveFirstRow = [&](const QString &to, const std::function<void()> &meanwhile) {
            w->advgrid->setCurrentCell(1, 1);
            QStringList dialogTree;
            onModal = [&](QDialog &d) {
                d.show();
                auto *tree = d.findChild<ClassTree *>(QLatin1String(m.dialogTree));
                ASSERT_TRUE(tree);
                QTreeWidgetItem *target = nodeNamed(*tree, to);
                ASSERT_TRUE(target);
                tree->scrollToItem(target);
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                  tree->visualItemRect(target).center());
                if (meanwhile)
                    meanwhile();
                press(d, "btnYES");
                if (d.isVisible()) {
                    dialogTree = shown(*tree);
                    press(d, "btnNO");
                }
            };
            QMenu *menu = w->findChild<QMenu *>(QStringLiteral("pmgrid"));
            menu->findChild<QAction *>(QLatin1String(m.menuItem))->trigger();
            onModal = {};
            return dialogTree;
        };

        const QList<qint64> before = members(k, c.drinks);
        moveFirstRow(QStringLiteral("食品"), {});
        EXPECT_EQ(members(k, c.drinks).size(), before.size() - 1);
        expectOn(k, *w, c.drinks);

        Msg::Script messages;
        const QStringList dialogTree = moveFirstRow(QStringLiteral("日用"), [&] {
            deleteElsewhere(k, c.daily);
            renameElsewhere(k, c.drinks, QStringLiteral("饮品"));
        });
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("该分类已在别处被删除，不能保存。")});
        EXPECT_EQ(dialogTree, stored(k));
        EXPECT_EQ(members(k, c.drinks).size(), before.size() - 1);
        expectOn(k, *w, c.drinks);
        EXPECT_EQ(w->tree->currentItem()->text(0), QStringLiteral("饮品"));
    }
}

} // namespace
