// The customer sales report and its detail windows, offscreen, on the small sales history.
#include "ReportWindowDbTest.h"
#include "SaleReportFixture.h"

#include "app/FunctionTable.h"
#include "app/frmmain2.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "reports/frmrptsale01.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// Drives the customer sales summary window and the detail windows it opens, offscreen over the
// sales lines the fixture seeds for March 2026. SetUp seeds the lines and sets the automatic
// search to seven days; openMarch shows the summary on 20 March and searches all of March. Details
// come from advgridButtonClick on a customer's row, found by rowOf, and double-clicks in a detail
// open bills through openers registered per form class, which TearDown clears. Searches, exports
// and entries are checked by counting the operation log by module caption and action.
const QString kSummaryModule = QStringLiteral("客户销售汇总表");
// Caption under which the detail windows log their searches and exports.
const QString kDetailModule = QStringLiteral("客户销售明细表");
// The refusal text expected in messages when the clerk lacks a right.
const QString kNoRight = QString::fromUtf8(kNoPermissionText);

class RptSale01Test : public ReportWindowDbTest {
protected:
    void SetUp() override
    {
        ReportWindowDbTest::SetUp();
        AddSaleLines(*db);
        // The default period starts this many days before today: on 20 March, 7 gives 13 March.
        SysParas.AutoSearchDay = QStringLiteral("7");
    }
    void TearDown() override
    {
        // Empty openers replace those a test registered, whose lambdas capture that test's local
        // vector and must not be called after it.
        RegisterBillOpener(QStringLiteral("TfrmSaleBillTuihuo"), {});
        RegisterBillOpener(QStringLiteral("TfrmSaleBill"), {});
        ReportWindowDbTest::TearDown();
    }

    // The summary, shown on a fixed day in March 2026 with the period set to all of March.
    std::unique_ptr<TfrmRptSale01> openMarch()
    {
        // Scoped to this call, so only the show-time search and the clicked one see 20 March.
        const FixedToday day(QDate(2026, 3, 20));
        auto w = std::make_unique<TfrmRptSale01>();
        w->show();
        w->dtpfrom->setDate(QDate(2026, 3, 1));
        w->dtpend->setDate(QDate(2026, 3, 31));
        w->sbsearch->click();
        return w;
    }

    // Scans the data rows from 1 to lastDataRow for the first exact match in column col; -1 when
    // none matches.
    static int rowOf(const DataGrid &grid, int col, const QString &text)
    {
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            if (grid.cells(col, r) == text)
                return r;
        return -1;
    }

    TfrmReportDetail *openDetail(TfrmRptSale01 &w, const QString &customer)
    {
        // Clicks the button cell of the customer's row and returns the detail window that click
        // opened.
        return w.advgridButtonClick(rowOf(*w.advgrid, 1, customer));
    }
};

} // namespace

TEST_F(RptSale01Test, OpensThroughTheFunctionTableOnceAndLogsIt)
{
    RegisterMdiWindow<TfrmRptSale01>("TfrmRptSale01");
    {
        TfrmMain2 main;
        auto *button = main.findChild<QToolButton *>(QStringLiteral("btnR01"));
        ASSERT_NE(button, nullptr);
        // The second click must reuse the open window, so the MDI area still holds one subwindow.
        button->click();
        button->click();
        const auto subs = main.findChild<QMdiArea *>()->subWindowList();
        ASSERT_EQ(subs.size(), 1);
        auto *w = qobject_cast<TfrmRptSale01 *>(subs.front()->widget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QStringLiteral("TfrmRptSale01"));
        EXPECT_GE(w->width(), TfrmReportSummary::kMinWidth);
        // The caption is indented by two spaces.
        EXPECT_EQ(w->ptitle->text(), QStringLiteral("  客户销售汇总表"));
        for (const char *name : {"ptitle", "Panel22", "Panel21", "Panel7", "lcscaption", "edcs",
                                 "spb", "dtpfrom", "dtpend", "sbsearch", "sbexcel", "advgrid"})
            EXPECT_NE(w->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    }
    UnregisterWindow(QStringLiteral("TfrmRptSale01"));
    // The entry is logged under this combined caption once per click, two in all, though only one
    // window exists.
    EXPECT_EQ(logCount(QStringLiteral("客户销售汇总明细表"), QStringLiteral("进入报表")), 2);
}

TEST_F(RptSale01Test, OpensOnTheDefaultPeriodWithOneSearch)
{
    const FixedToday day(QDate(2026, 3, 20));
    const struct {
        const char *parameter;
        QDate from;
    } cases[] = {{"7", QDate(2026, 3, 13)}, {"19", QDate(2026, 3, 1)}, {"x", QDate(2026, 3, 13)}};
    int searches = 0;
    for (const auto &c : cases) {
        SysParas.AutoSearchDay = QString::fromLatin1(c.parameter);
        TfrmRptSale01 w;
        w.show();
        EXPECT_EQ(w.dtpfrom->date(), c.from) << c.parameter;
        EXPECT_EQ(w.dtpend->date(), QDate(2026, 3, 31)) << c.parameter;
        // Each new window searches once when shown, so the count grows by one per case.
        EXPECT_EQ(logCount(kSummaryModule, QStringLiteral("查询")), ++searches) << c.parameter;
        // The customer list holds five entries with nothing preselected.
        EXPECT_EQ(w.edcs->count(), 5);
        EXPECT_TRUE(w.edcs->currentText().isEmpty());
    }
    EXPECT_TRUE(messages->records().empty());
}

TEST_F(RptSale01Test, SummaryShowsNetFiguresTotalsAndKeepsTheTotalRowWhenSorted)
{
    auto w = openMarch();
    DataGrid &g = *w->advgrid;
    // Five customers plus the header and footer rows.
    ASSERT_EQ(g.rowCount(), 5 + 2);
    const int jia = rowOf(g, 1, QStringLiteral("甲公司"));
    ASSERT_GT(jia, 0);
    // 甲公司's net quantity, amount and third figure, its return already deducted.
    EXPECT_EQ(g.cells(2, jia), QStringLiteral("11.00"));
    EXPECT_EQ(g.cells(3, jia), QStringLiteral("59.00"));
    EXPECT_EQ(g.cells(4, jia), QStringLiteral("24.00"));
    EXPECT_EQ(g.cells(5, jia), QStringLiteral("点击查看"));
    EXPECT_TRUE(g.isButtonColumn(5));
    const int footer = g.footerRow();
    EXPECT_EQ(footer, g.rowCount() - 1);
    EXPECT_EQ(g.cells(1, footer), QStringLiteral("合计"));
    EXPECT_EQ(g.cells(2, footer), QStringLiteral("20.000")); // one decimal more than the cells
    EXPECT_EQ(g.cells(3, footer), QStringLiteral("100.000"));

    // A sort by quantity keeps the total row last and the row numbers in place.
    QHeaderView *header = g.horizontalHeader();
    // Clicks inside section 1, the quantity column, five pixels from its left edge.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(g.footerRow(), footer);
    EXPECT_EQ(g.cells(1, footer), QStringLiteral("合计"));
    // The smallest quantity, 1.00, comes first after the ascending sort.
    EXPECT_EQ(g.cells(2, 1), QStringLiteral("1.00"));
    // Row numbers in column 0 stay 1 to n instead of travelling with their rows.
    for (int r = 1; r < footer; ++r)
        EXPECT_EQ(g.cells(0, r), QString::number(r));

    // Nothing found: header, one empty row and the total row with zeros.
    w->edcs->setEditText(QStringLiteral("没有这个客户"));
    w->sbsearch->click();
    // Header, one empty row and the footer with zero totals.
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cells(1, 1), QString());
    EXPECT_EQ(g.cells(2, 2), QStringLiteral("0.000"));
    EXPECT_EQ(g.cells(1, 2), QStringLiteral("合计"));
}

TEST_F(RptSale01Test, EachQuickDateSetsBothPickersAndSearchesOnce)
{
    auto w = openMarch();
    // Set after openMarch so each trigger and QuickDateRange below share 20 March.
    const FixedToday day(QDate(2026, 3, 20));
    int searches = logCount(kSummaryModule, QStringLiteral("查询"));
    const QList<QAction *> items = w->spb->popupMenu()->actions();
    ASSERT_EQ(items.size(), 9);
    for (const QuickDateItem &item : QuickDateItems()) {
        QAction *a = w->spb->popupMenu()->findChild<QAction *>(QString::fromLatin1(item.name));
        ASSERT_NE(a, nullptr) << item.name;
        for (int twice = 0; twice < 2; ++twice) { // also when the dates do not change
            a->trigger();
            const DateRange r = QuickDateRange(item.kind, QDate(2026, 3, 20));
            EXPECT_EQ(w->dtpfrom->date(), r.from) << item.name;
            EXPECT_EQ(w->dtpend->date(), r.to) << item.name;
            EXPECT_EQ(logCount(kSummaryModule, QStringLiteral("查询")), ++searches) << item.name;
        }
    }
    // 今月 finds March's customers.
    w->spb->popupMenu()->findChild<QAction *>(QStringLiteral("ntomonth"))->trigger();
    // The month range finds the same five customers as the March search.
    EXPECT_EQ(w->advgrid->rowCount(), 5 + 2);
}

TEST_F(RptSale01Test, EveryButtonClickOpensAnotherDetailOnTopWithTheSummaryDates)
{
    auto w = openMarch();
    loginAsClerk({}); // drilling down asks for no right
    // Changed after the search: the detail takes the pickers' current dates, 2 to 31 March.
    w->dtpfrom->setDate(QDate(2026, 3, 2));
    // Counts every log row, so any entry written by the clicks themselves would show up.
    const int logsBefore = db->scalar(QStringLiteral("select count(*) from piOperation")).toInt();
    TfrmReportDetail *first = openDetail(*w, QStringLiteral("甲公司"));
    TfrmReportDetail *second = openDetail(*w, QStringLiteral("甲公司"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each click opens a new detail instead of raising the previous one.
    EXPECT_NE(first, second);
    EXPECT_EQ(TfrmReportDetail::newest(QStringLiteral("TfrmRptSale01_Det")), second);
    for (TfrmReportDetail *d : {first, second}) {
        EXPECT_EQ(d->objectName(), QStringLiteral("TfrmRptSale01_Det"));
        EXPECT_EQ(d->windowTitle(), kDetailModule);
        EXPECT_TRUE(d->isWindow());
        EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(d->dtpfrom->date(), QDate(2026, 3, 2));
        EXPECT_EQ(d->dtpend->date(), QDate(2026, 3, 31));
        EXPECT_EQ(d->edcs->currentText(), QStringLiteral("甲公司"));
        EXPECT_EQ(d->advgrid->rowCount(), 1 + 2); // the return only: the 1st is outside
    }
    // The details' own searches are logged; the clicks themselves are not.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from piOperation")).toInt(),
              logsBefore + 2);
    EXPECT_EQ(logCount(kDetailModule, QStringLiteral("查询")), 2);
    EXPECT_TRUE(messages->records().empty());

    // The empty row of a search without result opens nothing.
    w->edcs->setEditText(QStringLiteral("没有这个客户"));
    w->sbsearch->click();
    // Row 1 of an empty result has no customer, so no detail opens.
    EXPECT_EQ(w->advgridButtonClick(1), nullptr);
    first->close();
    second->close();
}

TEST_F(RptSale01Test, DetailShowsTheLinesOfExactlyTheKeyWithTotals)
{
    auto w = openMarch();
    TfrmReportDetail *d = openDetail(*w, QStringLiteral("甲公司"));
    ASSERT_NE(d, nullptr);
    DataGrid &g = *d->advgrid;
    // Twenty-six columns, three of 甲公司's lines plus header and footer.
    ASSERT_EQ(g.colCount(), 26);
    ASSERT_EQ(g.rowCount(), 3 + 2);
    EXPECT_EQ(g.cells(10, 0), QStringLiteral("数量"));
    EXPECT_EQ(g.cells(25, 0), QStringLiteral("业务员"));
    EXPECT_EQ(g.cells(2, 1), QStringLiteral("2026-03-01"));
    // The return line carries a negative quantity.
    EXPECT_EQ(g.cells(10, 3), QStringLiteral("-1.00"));
    const int footer = g.footerRow();
    EXPECT_EQ(g.cells(5, footer), QStringLiteral("合计"));
    EXPECT_EQ(g.cells(10, footer), QStringLiteral("11.000"));
    EXPECT_EQ(g.cells(13, footer), QString()); // the unit price is not summed
    EXPECT_EQ(g.cells(14, footer), QStringLiteral("59.000"));
    EXPECT_EQ(g.cells(15, footer), QStringLiteral("24.000"));
    // The footer's caption cell spans two columns.
    EXPECT_EQ(g.mergedCells(3, footer), 2);
    for (int c = 1; c <= 25; ++c)
        EXPECT_EQ(g.isColumnHidden(c), c == 1 || c == 8 || c == 9 || c == 11) << c;

    // A part of a name is no key.
    d->edcs->setEditText(QStringLiteral("甲"));
    d->sbsearch->click();
    EXPECT_EQ(g.rowCount(), 3);

    // No key: the message, the focus on the key, no rows, and still a log entry.
    const int logs = logCount(kDetailModule, QStringLiteral("查询"));
    // Blanks only count as no key at all.
    d->edcs->setEditText(QStringLiteral("  "));
    d->sbsearch->click();
    EXPECT_EQ(messages->lastText(), QStringLiteral("必须输入【客户名称】！"));
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(logCount(kDetailModule, QStringLiteral("查询")), logs + 1);
    d->close();
}

TEST_F(RptSale01Test, DoubleClickOpensTheBillOfTheLineByItsKindAfterTheRight)
{
    auto w = openMarch();
    TfrmReportDetail *d = openDetail(*w, QStringLiteral("甲公司"));
    ASSERT_NE(d, nullptr);
    struct Opened {
        QString formClass, id;
        QWidget *parent;
    };
    std::vector<Opened> opened;
    // Each opener records its form class, the id and the parent it got; the lambdas capture opened
    // by reference until TearDown removes them.
    for (const char *form : {"TfrmSaleBill", "TfrmSaleBillTuihuo"})
        RegisterBillOpener(QString::fromLatin1(form),
                           [&opened, form](const QString &id, QWidget *parent) {
                               opened.push_back({QString::fromLatin1(form), id, parent});
                           });
    // Row 1 is a delivery note (bill 1), row 3 the return (bill 2).
    const struct {
        int row;
        std::initializer_list<int> rights;
        const char *opens; // nullptr: refused
    } cases[] = {
        {1, {110210}, "TfrmSaleBill"},
        {1, {110310}, nullptr},
        {3, {110310}, "TfrmSaleBillTuihuo"},
        {3, {110210}, nullptr},
    };
    for (const auto &c : cases) {
        loginAsClerk(c.rights);
        opened.clear();
        messages->clear();
        d->advgridDblClick(c.row);
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1u) << c.row;
            EXPECT_EQ(opened[0].formClass, QString::fromLatin1(c.opens));
            // The id passed to the opener is the row's bill id from hidden column 1.
            EXPECT_EQ(opened[0].id, d->advgrid->cells(1, c.row));
            // Parenting on the detail keeps the bill in front of the stay-on-top detail window.
            EXPECT_EQ(opened[0].parent, d); // in front of the detail window
            EXPECT_TRUE(messages->records().empty());
        } else {
            EXPECT_TRUE(opened.empty()) << c.row;
            EXPECT_EQ(messages->lastText(), kNoRight);
        }
    }
    // Without a return editor in the program, a return line says so.
    RegisterBillOpener(QStringLiteral("TfrmSaleBillTuihuo"), {});
    loginAsClerk({110310});
    messages->clear();
    d->advgridDblClick(3);
    ASSERT_EQ(messages->records().size(), 1u);
    EXPECT_TRUE(messages->lastText().contains(QStringLiteral("销售退货单")))
        << messages->lastText().toStdString();

    // A grid without result rows opens nothing and says nothing.
    d->edcs->setEditText(QStringLiteral("甲"));
    d->sbsearch->click();
    opened.clear();
    messages->clear();
    d->advgridDblClick(1);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(messages->records().empty());
    d->close();
}

TEST_F(RptSale01Test, ExportNeedsTheRightAndIsLoggedEvenWhenCancelled)
{
    auto w = openMarch();
    QTemporaryDir dir;
    FileDialogs::Script files;
    const QString exportAction = QStringLiteral("导出");

    // 115010 is not the export right; the click is refused and nothing is logged.
    loginAsClerk({115010});
    w->sbexcel->click();
    EXPECT_EQ(messages->lastText(), kNoRight);
    EXPECT_EQ(logCount(kSummaryModule, exportAction), 0);

    loginAsClerk({115013});
    // An empty answer cancels the save dialog, yet the export is still logged once after one
    // dialog.
    files.answer(QString()); // cancelled
    w->sbexcel->click();
    EXPECT_EQ(logCount(kSummaryModule, exportAction), 1);
    EXPECT_EQ(files.titles().size(), 1);

    const QString path = dir.filePath(QStringLiteral("客户.xlsx"));
    files.answer(path);
    w->sbexcel->click();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(logCount(kSummaryModule, exportAction), 2);
    // The button is enabled again after the export ends.
    EXPECT_TRUE(w->sbexcel->isEnabled());

    // A file that cannot be written: told, not logged, the button back.
    messages->clear();
    // A path inside a folder that does not exist cannot be written.
    files.answer(dir.filePath(QStringLiteral("没有/这个/文件夹.xlsx")));
    w->sbexcel->click();
    EXPECT_FALSE(messages->records().empty());
    EXPECT_TRUE(w->sbexcel->isEnabled());
    EXPECT_EQ(logCount(kSummaryModule, exportAction), 2);

    // The detail exports under the same right, logged under its caption.
    TfrmReportDetail *d = openDetail(*w, QStringLiteral("甲公司"));
    ASSERT_NE(d, nullptr);
    const QString detailPath = dir.filePath(QStringLiteral("明细.xlsx"));
    files.answer(detailPath);
    d->sbexcel->click();
    EXPECT_TRUE(QFileInfo::exists(detailPath));
    EXPECT_EQ(logCount(kDetailModule, exportAction), 1);
    d->close();
}

TEST_F(RptSale01Test, DatabaseErrorShowsAMessageNoRowsNoLogAndGivesTheButtonBack)
{
    auto w = openMarch();
    const int logs = logCount(kSummaryModule, QStringLiteral("查询"));
    // The profit column gone: the next search fails in the database.
    db->exec(QStringLiteral("alter table cqsalebill rename column fgrcb to fgrcb_gone"));
    messages->clear();
    w->sbsearch->click();
    ASSERT_EQ(messages->records().size(), 1u);
    EXPECT_EQ(messages->records()[0].kind, Msg::Kind::Error);
    // The failed search leaves header, empty row and footer, and logs nothing.
    EXPECT_EQ(w->advgrid->rowCount(), 3);
    EXPECT_TRUE(w->advgrid->cells(1, 1).isEmpty());
    EXPECT_EQ(logCount(kSummaryModule, QStringLiteral("查询")), logs);
    // The button is enabled again and no override cursor is left set.
    EXPECT_TRUE(w->sbsearch->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
