// The customer-product and product-customer tables read in parts beside their window: the parts
// together are the rows of the one grouped statement, in its order, with the same subtotals; the
// window shows what a read at once shows; a new search or closing the window stops the read.
#include "ReportWindowDbTest.h"
#include "support/GridImage.h"
#include "support/ReadsBeside.h"

#include "base/BackgroundRead.h"
#include "base/Numbers.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "reports/CrossReport.h"
#include "reports/frmrptsale03.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace vorda;
using namespace vorda::test;

namespace {

// Customers whose spellings meet at the borders of the spans (4, then 16, 64 … customers in the
// table's order): NULL and the empty text, blanks, letter case, LIKE's wildcards, non-ASCII.
const char *const kCustomers[] = {
    nullptr,   "",    " ",      "  a", "A",     "a",      "a ",    "Ab",    "aB",   "%",
    "_",       "a%b", "a_b",    "x'y", "Z",     "z",      "ä",     "Ä",     "东方", "东方 ",
    "甲",      "乙",  "丙",     "丁",  "客户1", "客户10", "客户2", "ß",     "SS",   "é",
    "e\u0301", "😀",   "\uFFFD", "zz",  "ZZ",    "Zz",     "北京%", "北京_", "南京", "西安"};
// Product texts in the same spirit: the product table merges blanks and a–z case.
const char *const kProducts[] = {nullptr, "",    " ",   "p1",   "P1",
                                 " p1 ",  "p_1", "p%1", "螺丝", "螺丝 "};

class CrossPartsTest : public ReportWindowDbTest {
protected:
    void SetUp() override
    {
        ReportWindowDbTest::SetUp();
        SysParas.AutoSearchDay = QStringLiteral("30");
        // Lines over two years: every customer buys several products, some in both years, some
        // returned, a few void.
        const int customers = int(std::size(kCustomers));
        const int products = int(std::size(kProducts));
        Db::Transaction t(*db);
        int id = 0;
        for (int c = 0; c < customers; ++c) {
            for (int k = 0; k < 3 + c % 5; ++k) {
                ++id;
                const int p = (c * 7 + k * 3) % products;
                const QDate date = QDate(2025, 1, 1).addDays((c * 37 + k * 101) % 700);
                const auto text = [](const char *t) {
                    return t ? QVariant(QString::fromUtf8(t))
                             : QVariant(QMetaType(QMetaType::QString));
                };
                const double qty = (k % 4 == 3 ? -1 : 1) * (1 + (c + k) % 6);
                const double price = 1.25 + (c + 2 * k) % 9 * 0.335;
                db->exec(QStringLiteral(
                             "insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,"
                             "FBillStatus,fname,fxinghao,fguige,funit,fqty,fprice,famount,FGRCB) "
                             "values(?,1,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                         {id, qty < 0 ? 2 : 1, QStringLiteral("NO%1").arg(id), date,
                          text(kCustomers[c]),
                          id % 17 == 0 ? QStringLiteral("已作废") : QStringLiteral("未打印"),
                          text(kProducts[(p + 1) % products]), text(kProducts[p]),
                          text(kProducts[(p + k) % products]),
                          k % 2 ? QStringLiteral("个") : QStringLiteral("箱"), qty, price,
                          qty * price, price * 0.6});
            }
        }
        t.commit();
    }
};

// A figure as its cell shows it in the widest mask: PostgreSQL's sums of doubles may differ in
// the last bits from plan to plan.
QStringList shownCells(const ReportRow &r)
{
    QStringList cells;
    for (const QVariant &v : r.cells)
        cells << (v.typeId() == QMetaType::Double
                      ? FormatFloat(QStringLiteral("#0.000000"), v.toDouble())
                      : v.toString());
    return cells;
}

std::vector<QStringList> shownRows(const std::vector<ReportRow> &rows)
{
    std::vector<QStringList> shown;
    for (const ReportRow &r : rows) {
        QStringList cells = shownCells(r);
        cells << (r.numbered ? "n" : "") << (r.inTotal ? "t" : "")
              << (r.background ? QStringLiteral("%1").arg(r.background->r) : QString());
        shown.push_back(cells);
    }
    return shown;
}

struct CrossCase {
    CrossGroup group;
    QDate from, to;
    const char *first;
    const char *second;
};

const CrossCase kCases[] = {
    {CrossGroup::Customer, QDate(2025, 1, 1), QDate(2026, 12, 31), "", ""},
    {CrossGroup::Customer, QDate(2025, 3, 1), QDate(2025, 3, 31), "", ""},
    {CrossGroup::Customer, QDate(2026, 1, 1), QDate(2026, 12, 31), "a", ""},
    {CrossGroup::Customer, QDate(2025, 1, 1), QDate(2026, 12, 31), "%", ""},
    {CrossGroup::Customer, QDate(2025, 1, 1), QDate(2026, 12, 31), "_", ""},
    {CrossGroup::Customer, QDate(2025, 1, 1), QDate(2026, 12, 31), "东方", ""},
    {CrossGroup::Customer, QDate(2025, 1, 1), QDate(2026, 12, 31), "nobody", ""},
    {CrossGroup::Customer, QDate(2030, 1, 1), QDate(2030, 12, 31), "", ""},
    {CrossGroup::Product, QDate(2025, 1, 1), QDate(2026, 12, 31), "", ""},
    {CrossGroup::Product, QDate(2025, 6, 1), QDate(2025, 12, 31), "p", "1"},
    {CrossGroup::Product, QDate(2025, 1, 1), QDate(2026, 12, 31), "螺丝", ""},
    {CrossGroup::Product, QDate(2025, 1, 1), QDate(2026, 12, 31), "_", "%"},
};

} // namespace

TEST_F(CrossPartsTest, TablesReadInSpansOfGroupsHoldWhatTheirOneStatementHolds)
{
    for (const CrossCase &c : kCases) {
        SCOPED_TRACE(QStringLiteral("%1 %2-%3 '%4' '%5'")
                         .arg(int(c.group))
                         .arg(c.from.toString(Qt::ISODate), c.to.toString(Qt::ISODate),
                              QString::fromUtf8(c.first), QString::fromUtf8(c.second))
                         .toStdString());
        const DateRange range{c.from, c.to};
        const QString first = QString::fromUtf8(c.first);
        const QString second = QString::fromUtf8(c.second);
        const std::vector<ReportRow> whole =
            CrossRows(*db, c.group, range, first, second, "#0.00", "#0.00");
        std::vector<ReportRow> spans;
        int parts = 0;
        int stops = 0;
        CrossRowsInParts(
            *db, c.group, range, first, second, "#0.00", "#0.00",
            [&](std::vector<ReportRow> &&part) {
                ++parts;
                // A part is whole groups: it ends with the subtotal row of its last group.
                ASSERT_FALSE(part.empty());
                EXPECT_FALSE(part.back().numbered);
                for (ReportRow &r : part)
                    spans.push_back(std::move(r));
            },
            [&] { ++stops; });
        EXPECT_EQ(shownRows(spans), shownRows(whole));
        EXPECT_GT(stops, 0);
        // The whole history comes in several parts: spans of customers, or the least
        // descriptions and then the others.
        if (c.first[0] == 0 && c.from.year() == 2025 && c.to.year() == 2026) {
            EXPECT_GE(parts, c.group == CrossGroup::Customer ? 3 : 2);
        }
    }
}

namespace {

// Everything the grid shows: every cell (captions and total row too), colours, alignments,
// hidden columns.
// The text of the widest row number the grid shows that does not fit its column, or "".
QString CutRowNumber(const DataGrid &g)
{
    const QFontMetrics metrics(g.verticalHeader()->font());
    for (int r = g.footerRow() > 0 ? g.footerRow() - 1 : g.rowCount() - 1; r >= 1; --r) {
        const QString number = g.cells(0, r);
        if (!number.isEmpty())
            return metrics.horizontalAdvance(number) <= g.colWidth(0) ? QString() : number;
    }
    return QString();
}

std::unique_ptr<TfrmReportSummary> OpenCross(CrossGroup group)
{
    const FixedToday day(QDate(2026, 12, 20));
    std::unique_ptr<TfrmReportSummary> w;
    if (group == CrossGroup::Customer)
        w = std::make_unique<TfrmRptSale03>();
    else
        w = std::make_unique<TfrmRptSale04>();
    w->show();
    RunUntil([&] { return !w->reading(); });
    return w;
}

void Search(TfrmReportSummary &w, const CrossCase &c)
{
    w.dtpfrom->setDate(c.from);
    w.dtpend->setDate(c.to);
    w.filterCombos[0]->setEditText(QString::fromUtf8(c.first));
    if (w.filterCombos.size() > 1)
        w.filterCombos[1]->setEditText(QString::fromUtf8(c.second));
    w.sbsearch->click();
}

// What the table showed when it was read at once and filled whole: the window's grid filled
// again from one CrossRows by the whole fill, independent of the parts; `widths` receives its
// columns' widths.
GridImage WholeImage(Db &db, const CrossCase &c, std::vector<int> *widths = nullptr)
{
    auto w = OpenCross(c.group);
    Search(*w, c);
    RunUntil([&] { return !w->reading(); });
    const ReportSummaryDef def = CrossSummaryDef(c.group);
    const ReportView &v = def.views[0];
    DataGrid &g = *w->advgrid;
    SetReportGridHeader(g, v.columns);
    FillReportGridOnDemand(
        g, v.columns, v.labelColumn,
        [&](const auto &row) {
            CrossRows(db, c.group, DateRange{c.from, c.to}, QString::fromUtf8(c.first),
                      QString::fromUtf8(c.second), SysParas.qtyround, SysParas.jineround, row);
        },
        v.totalCaption);
    if (widths)
        *widths = ColumnWidths(g);
    return ImageOf(g);
}

} // namespace

TEST_F(CrossPartsTest, TheWindowReadBesideShowsWhatAReadAtOnceShows)
{
    SysParas.priceround = QStringLiteral("#0.000");
    for (const CrossCase &c : kCases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 '%3'")
                         .arg(int(c.group))
                         .arg(c.from.toString(Qt::ISODate), QString::fromUtf8(c.first))
                         .toStdString());
        std::vector<int> widths;
        const GridImage expected = WholeImage(*db, c, &widths);
        ASSERT_GE(expected.cells.size(), 3u);
        // Read at once through the parts, and beside the window.
        auto atOnce = OpenCross(c.group);
        Search(*atOnce, c);
        const GridImage once = ImageOf(*atOnce->advgrid);
        EXPECT_TRUE(once == expected) << FirstDifference(once, expected).toStdString();
        EXPECT_EQ(ColumnWidths(*atOnce->advgrid), widths);
        const ReadsBeside on;
        std::unique_ptr<TfrmReportSummary> beside;
        // As the program reads, and in slices of a few rows, each taken in a turn of its own:
        // the totals and the widths are those of every row.
        for (const int slice : {0, 3}) {
            SCOPED_TRACE(slice);
            std::optional<ReadInSlices> slices;
            if (slice > 0)
                slices.emplace(slice);
            beside = OpenCross(c.group);
            Search(*beside, c);
            RunUntil([&] { return !Reading(*beside); });
            EXPECT_FALSE(beside->reading());
            const GridImage shown = ImageOf(*beside->advgrid);
            EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected).toStdString();
            EXPECT_EQ(ColumnWidths(*beside->advgrid), widths);
        }
        // The row numbers fit their column, also where a subtotal row ends the grid.
        EXPECT_EQ(CutRowNumber(*atOnce->advgrid), QString());
        EXPECT_EQ(CutRowNumber(*beside->advgrid), QString());
        // What needs every row (an export) reads the rest first: right after the click, the
        // grid's completer leaves the whole table.
        Search(*beside, c);
        beside->advgrid->completeRows();
        EXPECT_FALSE(beside->reading());
        const GridImage completed = ImageOf(*beside->advgrid);
        EXPECT_TRUE(completed == expected) << FirstDifference(completed, expected).toStdString();
    }
    EXPECT_TRUE(messages->records().empty()) << messages->lastText().toStdString();
}

TEST_F(CrossPartsTest, ANewSearchOrClosingTheWindowStopsTheRead)
{
    const CrossCase all = kCases[0];
    const CrossCase month = kCases[1];
    const GridImage expected = WholeImage(*db, month);
    const ReadsBeside on;
    for (const bool firstPartShown : {false, true}) {
        SCOPED_TRACE(firstPartShown);
        auto w = OpenCross(CrossGroup::Customer);
        Search(*w, all);
        if (firstPartShown)
            RunUntil([&] { return w->advgrid->rowCount() > 3 || !w->reading(); });
        // Another period: none of the first read's rows may follow into its table.
        Search(*w, month);
        RunUntil([&] { return !Reading(*w); });
        const GridImage shown = ImageOf(*w->advgrid);
        EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected).toStdString();
    }
    // Closed in the middle of a read: nothing of it runs afterwards, and the next window's read
    // works.
    for (int i = 0; i < 3; ++i) {
        auto w = OpenCross(CrossGroup::Customer);
        Search(*w, all);
        w.reset();
        QCoreApplication::processEvents();
    }
    auto w = OpenCross(CrossGroup::Customer);
    Search(*w, month);
    RunUntil([&] { return !Reading(*w); });
    const GridImage shown = ImageOf(*w->advgrid);
    EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected).toStdString();
    EXPECT_TRUE(messages->records().empty()) << messages->lastText().toStdString();
}

// On PostgreSQL the customer table's spans (a few customers' products of the period, whose lines
// lie on nearly every page of the period's) are summed from an index alone: what the first screen
// reads is the span's own index entries, whatever the server has cached of the table.
TEST_F(CrossPartsTest, TheCustomerSpansAreSummedFromAnIndexAloneOnPostgres)
{
    if (!db->isPg())
        GTEST_SKIP() << "SQLite finds the span's lines in its customer index and reads them";
    // A span that holds the lines without a customer (NULL) finds them beside the others, which
    // no single index condition does: it reads its lines as before.
    QStringList spans;
    db->setStatementObserver([&](const QString &sql) {
        if (sql.contains(QLatin1String("fcs in ("), Qt::CaseInsensitive) &&
            !sql.contains(QLatin1String("is null"), Qt::CaseInsensitive))
            spans << sql;
    });
    const auto forget = qScopeGuard([&] { db->setStatementObserver({}); });
    CrossRowsInParts(*db, CrossGroup::Customer, DateRange{QDate(2025, 1, 1), QDate(2026, 12, 31)},
                     QString(), QString(), SysParas.qtyround, SysParas.jineround,
                     [](std::vector<ReportRow> &&) {});
    db->setStatementObserver({});
    ASSERT_GE(spans.size(), 2);
    // A shop's history as the planner sees it: many customers' lines over the period (a table
    // of a few lines is read along whatever index comes first).
    db->exec(QStringLiteral(
        "insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,FBillStatus,fname,"
        "fxinghao,fguige,funit,fqty,fprice,famount,FGRCB) select 100000+g,1,1,'H'||g,"
        "date '2025-01-01'+g%700,'客户H'||g%400,'未打印','描述'||g%50,'产品'||g%300,'规格',"
        "'个',1,2,2,1 from generate_series(1,20000) g"));
    db->exec(QStringLiteral("analyze cqsalebill"));
    // The plan as prepared for any values, with the table's pages out of the question.
    const auto reset = qScopeGuard([&] {
        db->exec(QStringLiteral("reset enable_seqscan"));
        db->exec(QStringLiteral("reset enable_bitmapscan"));
        db->exec(QStringLiteral("reset plan_cache_mode"));
    });
    db->exec(QStringLiteral("set enable_seqscan = off"));
    db->exec(QStringLiteral("set enable_bitmapscan = off"));
    db->exec(QStringLiteral("set plan_cache_mode = force_generic_plan"));
    for (const QString &sql : spans) {
        QString numbered;
        QStringList nulls;
        for (const QChar c : sql) {
            if (c != QLatin1Char('?')) {
                numbered += c;
                continue;
            }
            nulls << QStringLiteral("null");
            numbered += QStringLiteral("$%1").arg(nulls.size());
        }
        db->exec(QStringLiteral("prepare span as ") + numbered);
        QStringList plan;
        Query q = db->query(QStringLiteral("explain execute span(") + nulls.join(QLatin1Char(',')) +
                            QLatin1Char(')'));
        while (q.next())
            plan << q.text(0);
        db->exec(QStringLiteral("deallocate span"));
        EXPECT_TRUE(plan.join(QLatin1Char('\n')).contains(QLatin1String("Index Only Scan")))
            << sql.toStdString() << "\n"
            << plan.join(QLatin1Char('\n')).toStdString();
    }
}
