// The delivery note's line grid on a real X display with a window manager (run by
// tests/support/under_wm.sh), driven with real pointer clicks and key strokes (xdotool) as a user
// does: a line typed, a click into the last column shown, a note, Enter, the next product's code,
// Enter; then a click on a drop-down cell opens its list, and a key typed over a filled cell
// replaces it. After an order line is imported, a click on the white below the rows and a typed
// pinyin code, picked from the product drop-down, make a new line. Every step waits for the state
// it leads to. Screenshots of the whole screen go to VORDA_SCREENSHOT_DIR when set.
#include "../../bills/ImportOrderSupport.h"
#include "../../bills/SaleBillWindowSupport.h"
#include "support/WmHarness.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QToolButton>

#include <set>

using namespace vorda;
using namespace vorda::test;

namespace {

constexpr int kDeadline = 60000; // a last guard on a loaded machine

// Real input through the X server: the program sees it as it sees a user's.
void xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

class BillKeysUnderWindowManager : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        InsertProduct(*db, 1, QStringLiteral("P001"), QStringLiteral("螺丝"), QStringLiteral("M6"));
        InsertProduct(*db, 2, QStringLiteral("P002"), QStringLiteral("螺母"), QStringLiteral("M8"));
        if (db->scalar("select count(*) from cqUnit").toInt() == 0) {
            db->exec("insert into cqUnit(FItemID,FName) values(1,'个')");
            db->exec("insert into cqUnit(FItemID,FName) values(2,'箱')");
        }
        SetKeyboardTypingParameters();
    }

    void clickCell(DataGrid &g, int col, int row)
    {
        const QModelIndex i = g.model()->index(row - 1, col - 1);
        g.scrollTo(i);
        QApplication::processEvents();
        const QPoint at = g.viewport()->mapToGlobal(g.visualRect(i).center());
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
                 "1"});
    }
    static void type(const char *text)
    {
        xdotool({"type", "--delay", "40", QString::fromLatin1(text)});
    }
    static void key(const char *name) { xdotool({"key", QString::fromLatin1(name)}); }
    // Shows the window at a fixed place and waits until the window manager has made it active.
    static void showActive(QWidget &w, int height)
    {
        w.resize(1200, height);
        w.move(40, 40);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kDeadline));
    }
};

TEST_F(BillKeysUnderWindowManager, EnterEndsTheLineAtItsLastShownColumnAndAClickDropsAList)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run by tests/support/under_wm.sh";
    TfrmSaleBill w;
    ASSERT_NO_FATAL_FAILURE(showActive(w, 600));
    w.setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    DataGrid &g = *w.advgrid;
    const auto col = [&](const char *field) { return FindGridCol(g, QString::fromLatin1(field)); };
    const int code = col("FBIANMA");
    const int amount = col("FAMOUNT");
    const int end = g.lastShownCol();
    ASSERT_EQ(end, col("FDESCRIPTION")); // the note, with hidden columns after it
    ASSERT_LT(end, g.colCount() - 1);
    std::set<int> hiddenVisits;
    QObject::connect(&g, &DataGrid::currentCellChanged, &g, [&](int c, int) {
        if (!g.isColumnShown(c))
            hiddenVisits.insert(c);
    });
    const auto waitFor = [](const std::function<bool()> &done) {
        return QTest::qWaitFor(done, kDeadline);
    };

    clickCell(g, code, 1);
    ASSERT_TRUE(waitFor([&] { return g.col() == code && g.row() == 1; }));
    type("P001");
    key("Return");
    ASSERT_TRUE(waitFor([&] { return g.cells(col("FXINGHAO"), 1) == "螺丝" && !g.isEditing(); }));
    clickCell(g, col("FQTY"), 1);
    ASSERT_TRUE(waitFor([&] { return g.col() == col("FQTY"); }));
    type("2.5");
    key("Return");
    ASSERT_TRUE(waitFor([&] { return g.col() == col("FPRICE") && !g.isEditing(); }));
    type("4.5");
    key("Return");
    ASSERT_TRUE(waitFor([&] { return g.cells(amount, 1) == "11.25" && !g.isEditing(); }));

    // The note in the last column shown, Enter: the next line's product code.
    clickCell(g, end, 1);
    ASSERT_TRUE(waitFor([&] { return g.col() == end; }));
    type("urgent");
    key("Return");
    ASSERT_TRUE(waitFor([&] { return g.row() == 2 && !g.isEditing(); }));
    EXPECT_EQ(g.col(), code);
    EXPECT_EQ(g.cells(end, 1), "urgent");
    type("P002");
    key("Return");
    ASSERT_TRUE(waitFor([&] { return g.cells(col("FXINGHAO"), 2) == "螺母" && !g.isEditing(); }));
    EXPECT_EQ(g.cells(code, 2), "P002");
    EXPECT_EQ(g.cells(amount, 1), "11.25");
    EXPECT_TRUE(hiddenVisits.empty()) << *hiddenVisits.begin();
    ScreenShot("billkeys-01-two-lines");

    // A click on the unit drops its list down, on the screen; Escape closes list and edit.
    const int unit = col("FUNIT");
    const QString unitBefore = g.cells(unit, 1);
    clickCell(g, unit, 1);
    QComboBox *combo = nullptr;
    ASSERT_TRUE(waitFor([&] {
        combo =
            g.isEditing() ? qobject_cast<QComboBox *>(g.indexWidget(g.currentIndex())) : nullptr;
        return combo && combo->view()->isVisible() && combo->view()->window()->isVisible();
    }));
    EXPECT_GE(combo->count(), 2);
    const QRect list(combo->view()->mapToGlobal(QPoint(0, 0)), combo->view()->size());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(list.center()));
    ScreenShot("billkeys-02-unit-list");
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return !combo->view()->isVisible(); }));
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return !g.isEditing(); }));
    EXPECT_EQ(g.cells(unit, 1), unitBefore);

    // A key typed over the filled name of the second line replaces it.
    clickCell(g, code, 2);
    ASSERT_TRUE(waitFor([&] { return g.col() == code && g.row() == 2; }));
    key("Right"); // the product name, by the keyboard
    ASSERT_TRUE(waitFor([&] { return g.col() == col("FXINGHAO"); }));
    type("Q");
    ASSERT_TRUE(waitFor([&] { return g.isEditing(); }));
    key("Return");
    ASSERT_TRUE(waitFor([&] { return !g.isEditing(); }));
    EXPECT_EQ(g.cells(col("FXINGHAO"), 2), "Q");
    ScreenShot("billkeys-03-replaced");
    EXPECT_TRUE(hiddenVisits.empty());

    // Saved with F3 (the second line given its required quantity): the first line's amount as
    // typed.
    clickCell(g, col("FQTY"), 2);
    ASSERT_TRUE(waitFor([&] { return g.col() == col("FQTY") && g.row() == 2; }));
    type("1");
    key("Return");
    ASSERT_TRUE(waitFor([&] { return !g.isEditing() && !g.cells(col("FQTY"), 2).isEmpty(); }));
    key("F3");
    ASSERT_TRUE(waitFor([&] { return w.l_InterID != "0"; }))
        << messages->texts().join(QLatin1Char(10)).toStdString();
    EXPECT_EQ(db->scalarText("select fbianma from cqsalebill where FEntryID=1"), "P001");
    EXPECT_DOUBLE_EQ(db->scalar("select famount from cqsalebill where FEntryID=1").toDouble(),
                     11.25);
    EXPECT_EQ(db->scalarText("select fbianma from cqsalebill where FEntryID=2"), "P002");
}

// The white below the imported line is clicked where the pinyin column runs, while the current
// cell is the imported line's price: the typed code opens the product drop-down in a new line, and
// Enter takes its product there; the imported line keeps every cell.
TEST_F(BillKeysUnderWindowManager, AfterAnImportAClickBelowAndATypedCodeStartANewLine)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run by tests/support/under_wm.sh";
    SysParas.DefRowCount = QStringLiteral("6");
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                {{QStringLiteral("螺丝"), 10, 4.0, 2.5}});
    TfrmSaleBill w;
    ASSERT_NO_FATAL_FAILURE(showActive(w, 660));
    DataGrid &g = *w.advgrid;
    const auto col = [&](const char *field) { return FindGridCol(g, QString::fromLatin1(field)); };
    const auto waitFor = [](const std::function<bool()> &done) {
        return QTest::qWaitFor(done, kDeadline);
    };
    const int pinyin = col("FXINGHAOPYM");
    g.setColWidth(pinyin, 60); // the shipped layout keeps it narrow

    messages->answer(true);
    dialogs->setHandler([](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmImportOrder &>(dialog);
        ListPeriod(d, QDate(2024, 3, 1), QDate(2024, 3, 31));
        TickAndImport(d, {"1:1"});
    });
    w.findChild<QToolButton *>(QStringLiteral("spImport"))->click();
    dialogs->setHandler({});
    ASSERT_EQ(g.cells(col("FXINGHAO"), 1), "螺丝");
    ASSERT_EQ(g.lastDataRow(), 6);
    QStringList line;
    for (int c = 0; c < g.colCount(); ++c)
        line << g.cells(c, 1);
    ScreenShot("import-01-empty-lines-below");

    clickCell(g, col("FPRICE"), 1);
    ASSERT_TRUE(waitFor([&] { return g.row() == 1 && g.col() == col("FPRICE"); }));
    const QRect last = g.visualRect(g.model()->index(g.lastDataRow() - 1, pinyin - 1));
    const QPoint below(last.center().x(), last.bottom() + 20);
    ASSERT_LT(below.y(), g.viewport()->height());
    const QPoint at = g.viewport()->mapToGlobal(below);
    xdotool(
        {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    ASSERT_TRUE(waitFor([&] { return g.row() == 2 && g.col() == pinyin; }));
    type("p002");
    ASSERT_TRUE(waitFor([&] { return g.isDropDownOpen(); }));
    auto *drop = g.findChild<QFrame *>(QStringLiteral("dropdown"));
    ASSERT_NE(drop, nullptr);
    ASSERT_TRUE(waitFor([&] { return drop->isVisible(); }));
    ScreenShot("import-02-product-drop-down");
    key("Return");
    ASSERT_TRUE(waitFor([&] { return !g.isEditing() && g.cells(col("FXINGHAO"), 2) == "螺母"; }));
    EXPECT_EQ(g.cells(col("FBIANMA"), 2), "P002");
    QStringList after;
    for (int c = 0; c < g.colCount(); ++c)
        after << g.cells(c, 1);
    EXPECT_EQ(after, line);
    ScreenShot("import-03-new-line");
}

} // namespace
