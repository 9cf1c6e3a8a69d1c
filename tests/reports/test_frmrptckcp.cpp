// The stock report windows, offscreen: the receipt, issue and balance summary, goods in and out,
// and the stock level alarm.
#include "ReportWindowDbTest.h"
#include "StockReportFixture.h"

#include "app/frmprogramwindows.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SpreadsheetReader.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "reports/frmrptckcp.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/DateRangeEdit.h"
#include "ui/ModalDialogs.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// Drives the four stock report windows offscreen against a test database and checks their
// registration, captions, export rights, two-row headers, balances, footer totals, sorting, quick
// dates, type filters and alarm marks. Each test seeds stock lines or products through the fixture
// helpers, then opens a window through open(), which pins today to 20 March 2026, sets the period
// to 10 to 20 March and clicks search, so a freshly opened window has been searched twice. Grid
// cells are addressed as (column, row) with row 0 as the header, and row() gathers a slice of one
// row for comparison. d() builds a day of March 2026, the month every seeded line falls in.
QDate d(int day)
{
    return QDate(2026, 3, day);
}

// Action name under which each search is written to the operation log; logCount counts the entries
// by module caption and this action.
const QString kSearch = QStringLiteral("查询");

// Adds the opening, row-slicing and header-clicking helpers to ReportWindowDbTest, whose db,
// messages and loginAsClerk the tests use.
class StockReportWindowsTest : public ReportWindowDbTest {
protected:
    // Shown on 2026-03-20 (its default search runs then), searched over 10 to 20 March.
    template <class W> std::unique_ptr<W> open(std::unique_ptr<W> w)
    {
        // The guard lasts only for this call, so the search run by show() and the clicked one both
        // see 20 March; code after open() returns runs on the real date unless the test sets its
        // own.
        const FixedToday day(d(20));
        w->show();
        // Only windows with a period get the 10 to 20 March range; a window without the start
        // picker searches on its defaults.
        if (w->dtpfrom) {
            w->dtpfrom->setDate(d(10));
            w->dtpto->setDate(d(20));
        }
        w->sbsearch->click();
        return w;
    }

    // Columns from and to are both included: row(g, 1, 5, 12) yields eight texts, quantity and
    // amount of each of the four balance groups.
    static QStringList row(const DataGrid &grid, int r, int from, int to)
    {
        QStringList cells;
        for (int c = from; c <= to; ++c)
            cells << grid.cells(c, r);
        return cells;
    }

    static void clickHeader(DataGrid &grid, int col)
    {
        // The header section is the grid column minus one, so clickHeader(g, 2) emits section 1;
        // emitting the signal skips mouse geometry entirely.
        emit grid.horizontalHeader()->sectionClicked(col - 1);
    }
};

} // namespace

TEST_F(StockReportWindowsTest, EachStockReportIsRegisteredWithItsCaptionAndRights)
{
    RegisterProgramWindows();
    const struct {
        const char *formClass;
        const char *caption;
        int exportRight;
    } cases[] = {
        {"TfrmRptCKCP01", "产品收发存汇总表", 135013},
        {"TfrmRptCKCP02", "产品进仓统计表", 135113},
        {"TfrmRptCKCP03", "产品出仓统计表", 135213},
        {"TfrmRptCKCP04", "产品库存存货警戒", 135313},
    };
    // One receipt of 10 and one issue of 1 on 12 March, plus a product with a limit of 20, give
    // each report a first data row: the alarm lists P with its balance of 9.
    AddStockLine(*db, {1, d(12), "P", "G", 10, 50});
    AddStockLine(*db, {2, d(12), "P", "G", -1, -5});
    AddStockProduct(*db, 1, "P", "G", "个", 20, -1);
    QTemporaryDir dir;
    // Answers the save dialogs from a script: each answer() queues the path the next export
    // receives, so no real dialog opens.
    FileDialogs::Script files;
    for (const auto &c : cases) {
        const MdiWindowFactory *factory = FindMdiWindow(QString::fromLatin1(c.formClass));
        ASSERT_NE(factory, nullptr) << c.formClass;
        // The cast yields nullptr when the factory builds a window that is not a
        // StockReportWindow, which the next assertion reports by form class.
        auto *w = qobject_cast<StockReportWindow *>((*factory)());
        ASSERT_NE(w, nullptr) << c.formClass;
        auto window = open(std::unique_ptr<StockReportWindow>(w));
        const QString caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(c.formClass));
        EXPECT_EQ(w->windowTitle(), caption);
        EXPECT_EQ(w->ptitle->text().trimmed(), caption);
        EXPECT_GE(w->width(), StockReportWindow::kMinWidth);
        EXPECT_EQ(logCount(caption, kSearch), 2) << c.formClass; // at show and the click
        EXPECT_EQ(w->advgrid->cells(1, 1).isEmpty(), false) << c.formClass;

        // Export: refused without its right, written and logged with it.
        loginAsClerk({c.exportRight - 3});
        // Holding only the right three below the export right (135010 for 135013), the click stops
        // at the permission message before any dialog, so no answer is queued yet.
        w->sbexcel->click();
        EXPECT_EQ(messages->lastText(), QString::fromUtf8(kNoPermissionText));
        loginAsClerk({c.exportRight});
        // One file per form class keeps the four exports from overwriting each other inside the
        // temporary directory.
        const QString path = dir.filePath(QString::fromLatin1(c.formClass) + ".xlsx");
        files.answer(path);
        w->sbexcel->click();
        EXPECT_TRUE(QFileInfo::exists(path)) << c.formClass;
        EXPECT_EQ(logCount(caption, QStringLiteral("导出")), 1) << c.formClass;
    }
}

TEST_F(StockReportWindowsTest, SummaryShowsBalancesUnderTwoHeaderRowsWithAFooterThatStaysLast)
{
    // P1 gets 10 in and 4 out inside the period; P2 has 3 before it plus 10 in and 4 out; P3 goes
    // in and out by 5; P4 has only a line before the period; P5 carries a four-digit figure to
    // show the thousands separator.
    const StockLine lines[] = {
        {1, d(10), "P1", "G", 10, 50},         {2, d(20), "P1", "G", -4, -20},
        {1, d(9), "P2", "G", 3, 15},           {1, d(12), "P2", "G", 10, 50},
        {2, d(12), "P2", "G", -4, -20},        {1, d(12), "P3", "G", 5, 25},
        {2, d(12), "P3", "G", -5, -25},        {1, d(1), "P4", "G", 2, 10},
        {1, d(12), "P5", "G", 1234.5, 1234.5},
    };
    for (const StockLine &l : lines)
        AddStockLine(*db, l);
    // With this format quantities show two decimals and a thousands separator, while amounts keep
    // two decimals without one, as P5's row shows.
    SysParas.qtyround = QStringLiteral("#,##0.00");
    auto w = open(std::make_unique<TfrmRptCKCP01>());
    DataGrid &g = *w->advgrid;
    EXPECT_TRUE(w->cb11->isChecked());
    // Four groups (opening, receipts, issues, closing balance), each spanning a quantity and an
    // amount column, from column 5 to column 12.
    ASSERT_EQ(g.headerGroups().size(), 4);
    EXPECT_EQ(g.headerGroups()[0].caption, QStringLiteral("上期结存"));
    EXPECT_EQ(g.headerGroups()[3].caption, QStringLiteral("本期结存"));
    EXPECT_EQ(g.cells(5, 0), QStringLiteral("数量"));
    EXPECT_EQ(g.cells(12, 0), QStringLiteral("金额"));
    EXPECT_EQ(g.colWidth(4), 35);

    // P3 goes back to 0 and is left out; the others are numbered afresh.
    EXPECT_EQ(column(g, 2), (QStringList{"P1", "P2", "P4", "P5"}));
    EXPECT_EQ(column(g, 0), (QStringList{"1", "2", "3", "4"}));
    // P1 has nothing before 10 March, so its opening cells stay empty rather than 0.00; 10 in less
    // 4 out leaves 6 and 30.
    EXPECT_EQ(row(g, 1, 5, 12),
              (QStringList{"", "", "10.00", "50.00", "4.00", "20.00", "6.00", "30.00"}));
    EXPECT_EQ(row(g, 2, 5, 12),
              (QStringList{"3.00", "15.00", "10.00", "50.00", "4.00", "20.00", "9.00", "45.00"}));
    // P4's only line, on 1 March, lies before the period, so it shows as opening and closing
    // balance with empty receipt and issue cells.
    EXPECT_EQ(row(g, 3, 5, 12), (QStringList{"2.00", "10.00", "", "", "", "", "2.00", "10.00"}));
    EXPECT_EQ(row(g, 4, 7, 12),
              (QStringList{"1,234.50", "1234.50", "", "", "1,234.50", "1234.50"}));
    // Header, four data rows, then the footer at row 5.
    const int footer = g.footerRow();
    EXPECT_EQ(footer, 5);
    EXPECT_EQ(g.cells(2, footer), QStringLiteral("合计"));
    // The footer shows the closing quantities with the separator, so StrToNum parses 1,251.50 back
    // to the sum 6 + 9 + 2 + 1234.5.
    EXPECT_EQ(StrToNum(g.cells(11, footer)), 6 + 9 + 2 + 1234.5);

    // Unticked, the row of P3 shows its zero balance.
    w->cb11->setChecked(false);
    w->sbsearch->click();
    EXPECT_EQ(column(g, 2), (QStringList{"P1", "P2", "P3", "P4", "P5"}));
    EXPECT_EQ(row(g, 3, 11, 12), (QStringList{"0.00", "0.00"}));

    // Sorting moves the data rows and keeps the footer last.
    clickHeader(g, 2);
    clickHeader(g, 2);
    EXPECT_EQ(column(g, 2), (QStringList{"P5", "P4", "P3", "P2", "P1"}));
    EXPECT_EQ(g.cells(2, g.footerRow()), QStringLiteral("合计"));

    // Nothing found: the header, an empty row and the footer with zero sums.
    w->edxinghao->setEditText(QStringLiteral("没有这个"));
    w->sbsearch->click();
    // Header, one empty data row and the footer make three rows.
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_TRUE(g.cells(2, 1).isEmpty());
    EXPECT_EQ(g.cells(2, 2), QStringLiteral("合计"));
    EXPECT_EQ(g.cells(5, 2), QStringLiteral("0.000000")); // len("#,##0.00") - 2 decimals
    EXPECT_EQ(g.headerGroups().size(), 4);
}

// Totals of seven and ten digits do not fit the summary's own column widths: each column takes the
// width of its total, which shows whole, its sign and leading digits included.
TEST_F(StockReportWindowsTest, SummaryColumnsTakeTheWidthOfTheirWholeTotals)
{
    // P1 brings in 2,428,361 pieces worth over a billion and P2 issues the same plus one more, so
    // the footer sums of quantity and amount run to seven and ten digits with signs.
    const StockLine lines[] = {
        {1, d(12), "P1", "G", 2428361, 1331054007.07},
        {2, d(14), "P2", "G", -2428361, -1331054007.07},
        {2, d(15), "P2", "G", -1, -1331054007.07},
    };
    for (const StockLine &l : lines)
        AddStockLine(*db, l);
    auto w = open(std::make_unique<TfrmRptCKCP01>());
    const DataGrid &g = *w->advgrid;
    const int footer = g.footerRow();
    ASSERT_GT(footer, 0);
    // Counts footer totals longer than nine characters, proving the data really exceeds the
    // columns' usual width.
    int long_ = 0;
    for (int c = 5; c <= 12; ++c) {
        // Hidden columns and empty footer cells have no total to fit and are skipped.
        if (g.isColumnHidden(c) || g.cells(c, footer).isEmpty())
            continue;
        long_ += g.cells(c, footer).size() > 9 ? 1 : 0;
        // The text drawn in the footer must equal the stored total, so a total that is cut short
        // or elided fails here.
        EXPECT_EQ(g.footerShownText(c), g.cells(c, footer)) << c;
        EXPECT_GE(g.colWidth(c), 70) << c;
    }
    EXPECT_GT(long_, 0) << "no total wider than the columns' own width";
    // Only when the environment variable names a directory is a picture of the window saved; the
    // assertions do not depend on it.
    if (const QString dir = qEnvironmentVariable("VORDA_REPORT_SHOTS"); !dir.isEmpty()) {
        w->resize(1200, 400);
        w->grab().save(QDir(dir).filePath("stock-summary-totals.png"));
    }
}

TEST_F(StockReportWindowsTest, SummaryExportWritesBothHeaderRowsAboveTheFigures)
{
    AddStockLine(*db, {1, d(12), "P", "G", 10, 50});
    // Without a thousands separator, exported quantities read plainly as 10.00.
    SysParas.qtyround = QStringLiteral("#0.00");
    auto w = open(std::make_unique<TfrmRptCKCP01>());
    // The summary's export right, so the click reaches the scripted dialog.
    loginAsClerk({135013});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("summary.xlsx"));
    FileDialogs::Script files;
    files.answer(path);
    w->sbexcel->click();

    SpreadsheetReader reader;
    ASSERT_TRUE(reader.open(path)) << reader.errorText().toStdString();
    SheetRange sheet;
    ASSERT_TRUE(reader.read(0, sheet)) << reader.errorText().toStdString();
    // Rows and columns of the sheet as the grid has them (A1 = column 0, row 0).
    auto cell = [&](int col, int r) {
        // Sheet coordinates are shifted by the used range's top-left corner so (col, r) matches
        // the grid; anything outside the range reads as empty text.
        const int i = r - sheet.top, j = col - sheet.left;
        return i >= 0 && i < int(sheet.rows.size()) && j >= 0 && j < sheet.columns
                   ? sheet.rows[i][j]
                   : QString();
    };
    const struct {
        int col;
        const char *upper;
        const char *lower;
    } headers[] = {
        {5, "上期结存", "数量"}, {6, "", "金额"},          {7, "本期收入", "数量"},
        {9, "本期发出", "数量"}, {11, "本期结存", "数量"}, {12, "", "金额"},
    };
    for (const auto &h : headers) {
        EXPECT_EQ(cell(h.col, 0), QString::fromUtf8(h.upper)) << h.col;
        EXPECT_EQ(cell(h.col, 1), QString::fromUtf8(h.lower)) << h.col;
    }
    // The key columns span both header rows: their caption stands once, the figures follow.
    EXPECT_EQ(QStringList({cell(2, 0), cell(2, 1)}).join(QString()), QStringLiteral("产品名称"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("P"));
    // Data starts at sheet row 2, directly under the two header rows, and the footer follows at
    // row 3.
    EXPECT_EQ(cell(7, 2), QStringLiteral("10.00"));
    EXPECT_EQ(cell(11, 2), QStringLiteral("10.00"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("合计"));
}

TEST_F(StockReportWindowsTest, QuickDatesAndEnterInTheEndDateSearch)
{
    AddStockLine(*db, {1, d(12), "P", "G", 1, 1});
    // Kept for the whole test so each quick date is computed from 20 March.
    const FixedToday day(d(20));
    const struct {
        std::unique_ptr<StockReportWindow> window;
        int items;
    } cases[] = {
        {std::make_unique<TfrmRptCKCP01>(), 7},
        {std::make_unique<TfrmRptCKCP02>(StockDirection::In), 9},
        {std::make_unique<TfrmRptCKCP02>(StockDirection::Out), 9},
    };
    for (const auto &c : cases) {
        StockReportWindow &w = *c.window;
        w.show();
        const QString module = w.ptitle->text().trimmed();
        // Starts from the searches already logged by show(), then expects one more per trigger.
        int searches = logCount(module, kSearch);
        const QList<QAction *> items = w.spkuaijie->popupMenu()->actions();
        ASSERT_EQ(items.size(), c.items) << module.toStdString();
        EXPECT_EQ(w.spkuaijie->objectName(), QStringLiteral("spkuaijie"));
        for (QAction *a : items) {
            a->trigger();
            EXPECT_EQ(logCount(module, kSearch), ++searches) << a->text().toStdString();
        }
        // Enter in the end date searches with the typed date and leaves it at 25 March instead of
        // resetting it.
        w.dtpto->setDate(d(25));
        QTest::keyClick(w.dtpto, Qt::Key_Return);
        EXPECT_EQ(logCount(module, kSearch), ++searches);
        EXPECT_EQ(w.dtpto->date(), d(25));
    }
}

TEST_F(StockReportWindowsTest, GoodsInAndOutCountTheTickedTypesAndHideTheMergedSplits)
{
    // Names types 5 and 3 so they appear as tickable items next to the goods-in type.
    for (int type : {5, 3})
        db->exec(QStringLiteral("insert into cqStockBillType(FTypeID,FName) values(?,?)"),
                 {type, QStringLiteral("类型%1").arg(type)});
    // Two goods-in lines differ in colour and warehouse, types 3 and 5 add 1 and 2 in, and the out
    // side has one valid issue of 4 and a voided one of 9.
    const StockLine lines[] = {
        {1, d(10), "P", "G", 5, 50, "未打印", "描述", "个", "红", "一号库"},
        {1, d(20), "P", "G", 3, 30, "未打印", "描述", "个", "蓝", "二号库"},
        {3, d(12), "P", "G", 1, 10},
        {5, d(12), "P", "G", 2, 20},
        {2, d(12), "P", "G", -4, -40},
        {2, d(12), "P", "G", -9, -90, "已作废"},
    };
    for (const StockLine &l : lines)
        AddStockLine(*db, l);
    auto in = open(std::make_unique<TfrmRptCKCP02>(StockDirection::In));
    EXPECT_EQ(in->cmbStock->text(), QStringLiteral("[所有]"));
    EXPECT_EQ(in->cmbStock->items().size(), 3u);
    EXPECT_EQ(in->findChild<QLabel *>(QStringLiteral("lstocktype"))->text(),
              QStringLiteral("进仓类型:"));
    // Two colours in two warehouses, and types 3 and 5 in the main one.
    QStringList quantities = column(*in->advgrid, 8);
    quantities.sort();
    // The two goods-in lines stay separate (5 and 3), while types 3 and 5, sharing product and
    // warehouse, merge to 1 + 2 = 3.
    EXPECT_EQ(quantities, (QStringList{"3.00", "3.00", "5.00"}));

    // Ticking type 1 and type 5 leaves type 3 out of the search.
    in->cmbStock->setTicked(0, true); // goods in, type 1
    in->cmbStock->setTicked(2, true); // type 5
    EXPECT_EQ(in->cmbStock->text(), QStringLiteral("[产品进仓单,类型5]"));
    in->cb21->setChecked(true);
    in->cb22->setChecked(true);
    // With both merge boxes ticked the split columns 5 to 7 are hidden and the rows merge: 5 + 3 +
    // 2 = 10 pieces worth 50 + 30 + 20 = 100.
    in->sbsearch->click();
    EXPECT_EQ(in->advgrid->lastDataRow(), 1);
    EXPECT_EQ(row(*in->advgrid, 1, 8, 9), (QStringList{"10.00", "100.00"}));
    for (int c : {5, 6, 7})
        EXPECT_TRUE(in->advgrid->isColumnHidden(c)) << c;
    EXPECT_EQ(in->advgrid->cells(2, in->advgrid->footerRow()), QStringLiteral("合计"));

    // Unticking only the second box brings back the warehouse column 6, splitting the rows by
    // warehouse while column 5 stays hidden.
    in->cb22->setChecked(false);
    in->sbsearch->click();
    EXPECT_TRUE(in->advgrid->isColumnHidden(5));
    EXPECT_FALSE(in->advgrid->isColumnHidden(6));
    QStringList stores = column(*in->advgrid, 6);
    stores.sort();
    EXPECT_EQ(stores, (QStringList{"一号库", "主仓", "二号库"}));

    auto out = open(std::make_unique<TfrmRptCKCP02>(StockDirection::Out));
    EXPECT_EQ(out->objectName(), QStringLiteral("TfrmRptCKCP03"));
    // Goods out offers a single type, and the voided issue of 9 is left out, so only 4 and 40
    // remain.
    EXPECT_EQ(out->cmbStock->items().size(), 1u);
    EXPECT_EQ(row(*out->advgrid, 1, 8, 9), (QStringList{"4.00", "40.00"}));
}

TEST_F(StockReportWindowsTest, AlarmMarksTheProductsBeyondTheirLimitInEitherMode)
{
    // LOW has a lower limit of 10 and no upper one, OK the same, HIGH only an upper limit of 100;
    // their balances come to 4, 10 and 120.
    AddStockProduct(*db, 1, "LOW", "G", "个", 10, -1);
    AddStockProduct(*db, 2, "OK", "G", "个", 10, -1);
    AddStockProduct(*db, 3, "HIGH", "G", "个", -1, 100);
    const StockLine lines[] = {
        {1, d(1), "LOW", "G", 10, 0},
        {2, d(2), "LOW", "G", -6, 0},
        {1, d(1), "OK", "G", 10, 0},
        {1, d(1), "HIGH", "G", 120, 0},
    };
    for (const StockLine &l : lines)
        AddStockLine(*db, l);
    auto w = open(std::make_unique<TfrmRptCKCP04>());
    DataGrid &g = *w->advgrid;
    EXPECT_FALSE(w->dtpfrom->isVisibleTo(w.get())); // no period
    EXPECT_EQ(g.footerRow(), -1);
    // In the first mode the lower limit column 4 shows and the upper limit column 5 is hidden.
    EXPECT_TRUE(g.isColumnHidden(5));
    EXPECT_FALSE(g.isColumnHidden(4));
    EXPECT_EQ(column(g, 1), (QStringList{"LOW", "OK"}));
    auto attrs = [&](int col, int r) { return g.gridModel()->cellAttrs(col, r); };
    // LOW shows lower limit 10, upper -1 and balance 4.
    EXPECT_EQ(row(g, 1, 4, 6), (QStringList{"10.00", "-1.00", "4.00"}));
    for (int c : {4, 6}) {
        EXPECT_TRUE(attrs(c, 1).bold && attrs(c, 1).italic) << c;
        EXPECT_EQ(attrs(c, 1).foreground, QColor(0, 0, 255)) << c;
        // OK sits exactly at its limit of 10 and stays unmarked, while LOW below it is bold,
        // italic and blue in the limit and balance cells.
        EXPECT_FALSE(attrs(c, 2).bold) << c;
        EXPECT_EQ(attrs(c, 2).foreground, QColor(Qt::black)) << c;
    }
    EXPECT_FALSE(attrs(5, 1).bold);

    // The second mode checks upper limits: only HIGH, at 120 over 100, is listed, with column 5
    // shown instead of column 4.
    w->edxx->setCurrentIndex(1);
    w->sbsearch->click();
    EXPECT_TRUE(g.isColumnHidden(4));
    EXPECT_FALSE(g.isColumnHidden(5));
    EXPECT_EQ(column(g, 1), (QStringList{"HIGH"}));
    EXPECT_TRUE(attrs(5, 1).bold && attrs(6, 1).italic);

    // Nothing found: one empty row under the header.
    w->edxinghao->setEditText(QStringLiteral("没有这个"));
    w->sbsearch->click();
    // The alarm has no footer, so an empty search leaves the header and one empty row.
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_TRUE(g.cells(1, 1).isEmpty());
}

TEST_F(StockReportWindowsTest, LeavingTheNameNarrowsTheSizesToTheNamesContainingIt)
{
    // Names XA10 and xa10 contain "a1" without regard to case; B2 does not.
    const StockLine lines[] = {
        {1, d(12), "XA10", "S1", 1, 1},
        {1, d(12), "xa10", "S2", 1, 1},
        {1, d(12), "B2", "S3", 1, 1},
    };
    for (const StockLine &l : lines)
        AddStockLine(*db, l);
    auto w = open(std::make_unique<TfrmRptCKCP01>());
    EXPECT_EQ(w->edguige->count(), 3);
    w->edguige->setEditText(QStringLiteral("S3"));
    w->edxinghao->setEditText(QStringLiteral("a1"));
    // Leaving the name box narrows the size list to S1 and S2 and clears the typed S3, which no
    // matching name has.
    w->edxinghaoExit();
    QStringList sizes;
    for (int i = 0; i < w->edguige->count(); ++i)
        sizes << w->edguige->itemText(i);
    EXPECT_EQ(sizes, (QStringList{"S1", "S2"}));
    EXPECT_TRUE(w->edguige->currentText().isEmpty());
}
