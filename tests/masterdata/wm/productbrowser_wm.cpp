// The product browser on a real X server with a window manager (run by
// tests/support/under_wm.sh), driven with the real pointer and keyboard (xdotool): a click on a
// category, the arrow keys, 编辑, the name typed and Enter, twice in a row. The dialog's window
// takes the activation from the browser and gives it back, so the tree gets the focus again as
// it does for a user, and the category the user was on must still be the one current and
// listed, and the one the second 编辑 renames. Screenshots go to VORDA_SCREENSHOT_DIR when set.

#include "masterdata/MasterDataTest.h"

#include "masterdata/frmclassdialogs.h"
#include "masterdata/frmproduct.h"
#include "support/WmHarness.h"
#include "ui/ClassTree.h"

#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

constexpr int kDeadline = 60000; // a last guard on a loaded machine

void xdotool(const QStringList &args)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0)
        << args.join(' ').toStdString();
}

// A click of the real pointer at a point of a widget.
void clickAt(QWidget *w, const QPoint &local)
{
    const QPoint g = w->mapToGlobal(local);
    xdotool({"mousemove", "--sync", QString::number(g.x()), QString::number(g.y()), "click", "1"});
}

class ProductBrowserUnderWindowManager : public MasterDataTest {};

TEST_F(ProductBrowserUnderWindowManager, EditingTwiceRenamesTheCategoryTheUserIsOn)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run by under_wm.sh";
    productClass(1, 0, QStringLiteral("食品"), 1);
    productClass(2, 0, QStringLiteral("饮料"), 2);
    productClass(3, 0, QStringLiteral("日用"), 3);
    productClass(20, 2, QStringLiteral("果汁"), 1);
    product({1, 1, QStringLiteral("面包"), QStringLiteral("500g"), QStringLiteral("主食")});
    product({2, 2, QStringLiteral("矿泉水"), QStringLiteral("550ml"), QStringLiteral("瓶装")});
    product({3, 2, QStringLiteral("可乐"), QStringLiteral("330ml"), QStringLiteral("罐装")});
    product({4, 20, QStringLiteral("橙汁"), QStringLiteral("1L"), QStringLiteral("盒装")});

    TfrmProduct w;
    w.resize(900, 500);
    w.move(40, 40);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kDeadline));
    const auto listed = [&w] { return column(*w.advgrid, 1); };
    const auto on = [&w](const QString &name) {
        return w.tree->currentItem() && w.tree->currentItem()->text(0) == name;
    };

    // The pointer chooses 饮料, the keys go down to 果汁 and back.
    QTreeWidgetItem *drinks = w.tree->topLevelItem(1);
    clickAt(w.tree->viewport(), w.tree->visualItemRect(drinks).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return on("饮料") && w.tree->hasFocus(); }, kDeadline));
    xdotool({"key", "Down"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return on("果汁"); }, kDeadline));
    EXPECT_EQ(listed(), QStringList{"4"});
    xdotool({"key", "Up"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return on("饮料"); }, kDeadline));
    EXPECT_EQ(listed(), (QStringList{"2", "3"}));

    // 编辑: the dialog opens on the category, the name is typed, Enter confirms.
    const QStringList names{"Snacks", "Drinks"};
    QStringList opened;
    int closed = 0;
    onModal = [&](QDialog &d) {
        auto &dialog = dynamic_cast<TfrmAddClass &>(d);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return dialog.isActiveWindow() && dialog.edClass->hasFocus(); }, kDeadline));
        opened << dialog.edClass->text();
        const QString typed = names.value(closed);
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "30", typed});
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.edClass->text() == typed; }, kDeadline));
        vorda::test::ScreenShot(closed == 0 ? "productbrowser-wm-1-dialog"
                                            : "productbrowser-wm-3-dialog");
        xdotool({"key", "Return"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kDeadline));
        ++closed;
    };
    const auto editAndComeBack = [&] {
        const int before = closed;
        clickAt(w.sbedit, w.sbedit->rect().center());
        // Back in the browser: the window manager activates it again, and the tree has the focus.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return closed == before + 1 && w.isActiveWindow() && w.tree->hasFocus(); },
            kDeadline));
    };
    editAndComeBack();
    EXPECT_TRUE(on("Snacks"));
    EXPECT_TRUE(w.tree->currentItem()->isSelected());
    EXPECT_EQ(listed(), (QStringList{"2", "3"}));
    vorda::test::ScreenShot("productbrowser-wm-2-renamed");

    editAndComeBack();
    EXPECT_EQ(opened, (QStringList{"饮料", "Snacks"}));
    EXPECT_EQ(db->scalarText("select FName from cqproductclass where FClassID=2"), "Drinks");
    EXPECT_EQ(db->scalarText("select FName from cqproductclass where FClassID=1"), "食品");
    EXPECT_TRUE(on("Drinks"));
    EXPECT_EQ(listed(), (QStringList{"2", "3"}));
    vorda::test::ScreenShot("productbrowser-wm-4-renamed-again");
}

} // namespace
