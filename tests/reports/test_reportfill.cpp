// How a report grid is filled from rows: shape, row numbers, totals of the cells as shown.
#include "base/SysParas.h"
#include "reports/frmreportbase.h"
#include "ui/DataGrid.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vorda;

namespace {

using C = ReportGridColumn;

using Fill = void (*)(DataGrid &, const std::vector<ReportGridColumn> &, int,
                      const std::function<void(const std::function<void(ReportRow &&)> &)> &);

// The fill that formats every cell at once, and the one that keeps the rows and formats a cell
// when it is asked for: both must show the same grid.
const struct {
    const char *name;
    Fill fill;
} kFills[] = {{"formatted", &FillReportGrid}, {"on demand", &FillReportGridOnDemand}};

void fill(DataGrid &grid, const std::vector<ReportGridColumn> &columns,
          const std::vector<ReportRow> &rows, Fill with = &FillReportGrid)
{
    SetReportGridHeader(grid, columns);
    with(grid, columns, 1, [&](const auto &row) {
        for (ReportRow r : rows)
            row(std::move(r));
    });
}

} // namespace

TEST(ReportFill, TotalsAddUpTheFiguresAsShownWithTheTotalDecimals)
{
    SysParas.qtyround = QStringLiteral("#0.00");
    SysParas.priceround = QStringLiteral("#0.00");
    SysParas.jineround = QStringLiteral("#,##0.00");
    const std::vector<ReportGridColumn> columns = {{QStringLiteral("名称")},
                                                   {QStringLiteral("数量"), C::Qty, true},
                                                   {QStringLiteral("单价"), C::Price},
                                                   {QStringLiteral("金额"), C::Amount, true}};
    for (const auto &with : kFills) {
        SCOPED_TRACE(with.name);
        DataGrid grid;
        // Three quantities that each show as 0.00 add up to the 0.000 shown, not to 0.012; the
        // amounts are read back without their thousands separators.
        fill(grid, columns,
             {{{QStringLiteral("a"), 0.004, 1.0, 1234.5}, 1},
              {{QStringLiteral("b"), 0.004, 2.0, 1000.0}, 2},
              {{QStringLiteral("c"), 0.004, 3.0, 0.5}, 1}},
             with.fill);
        ASSERT_EQ(grid.rowCount(), 3 + 2);
        EXPECT_EQ(grid.cells(0, 3), QStringLiteral("3"));
        EXPECT_EQ(grid.cells(2, 1), QStringLiteral("0.00"));
        EXPECT_EQ(grid.cells(4, 1), QStringLiteral("1,234.50"));
        const int footer = grid.footerRow();
        EXPECT_EQ(footer, 4);
        EXPECT_EQ(grid.cells(1, footer), QStringLiteral("合计"));
        EXPECT_EQ(grid.cells(2, footer), QStringLiteral("0.000"));
        EXPECT_EQ(grid.cells(3, footer), QString()); // not summed
        EXPECT_EQ(grid.cells(4, footer), QStringLiteral("2235.000"));
        EXPECT_EQ(grid.rowKey(2), 2);

        // No rows: header, one empty row, the total row; a later fill starts afresh.
        fill(grid, columns, {}, with.fill);
        EXPECT_EQ(grid.rowCount(), 3);
        EXPECT_EQ(grid.cells(1, 1), QString());
        EXPECT_EQ(grid.cells(2, 2), QStringLiteral("0.000"));
    }
}

TEST(ReportFill, LinesFilledOnDemandShowWhatTheFormattedFillShows)
{
    SysParas.qtyround = QStringLiteral("#0.00");
    SysParas.priceround = QStringLiteral("#,##0.000");
    SysParas.jineround = QStringLiteral("#,##0.00");
    const std::vector<ReportGridColumn> columns = {{QStringLiteral("名称")},
                                                   {QStringLiteral("日期"), C::Centred},
                                                   {QStringLiteral("数量"), C::Qty, true},
                                                   {QStringLiteral("单价"), C::Price, true},
                                                   {QStringLiteral("金额"), C::Amount, true},
                                                   {QStringLiteral("件数"), C::Plain, true},
                                                   {QStringLiteral("明细"), C::Button},
                                                   {QStringLiteral("备注")}};
    // Halves that a binary fraction puts just below or above the half (1.005, 2.675, 1.115),
    // negatives, large figures, zero, a figure with more digits than any mask, texts of wide
    // characters, blanks and a number given as text; a row shorter than the columns.
    std::vector<ReportRow> rows = {
        {{QStringLiteral("甲公司"), QStringLiteral("2026-03-01"), 1.005, 2.6755, 1.115, 2.5,
          QString(), QStringLiteral("备注很长很长的文字")},
         1},
        {{QStringLiteral(" b "), QStringLiteral("2026-03-02"), -1.005, -0.0005, -2.675, 0.0,
          QString(), QString()},
         2},
        {{QStringLiteral("c"), QStringLiteral("2026-03-03"), 123456789.125, 1e-7, 98765432.105, 6.0,
          QString(), QStringLiteral("12")},
         1},
        {{QString(), QString(), 0.0, 0.0, 0.0, 1.0 / 3.0, QString(), QString()}, 0},
        {{QStringLiteral("短行"), 7}, 2},
    };
    for (int i = 0; i < 300; ++i) // more lines than the width fit measures of a column
        rows.push_back(
            {{QStringLiteral("行%1").arg(i), QStringLiteral("2026-03-04"), i * 0.125, i * 1.0005,
              i * 10.005, i % 7 * 0.5, QString(), QString(i % 50, QLatin1Char('x'))},
             i % 3});
    DataGrid formatted, onDemand;
    fill(formatted, columns, rows, &FillReportGrid);
    fill(onDemand, columns, rows, &FillReportGridOnDemand);
    ASSERT_EQ(onDemand.rowCount(), formatted.rowCount());
    ASSERT_EQ(onDemand.colCount(), formatted.colCount());
    for (int r = 0; r < formatted.rowCount(); ++r) {
        for (int c = 0; c < formatted.colCount(); ++c)
            EXPECT_EQ(onDemand.cells(c, r), formatted.cells(c, r)) << c << "," << r;
        if (r >= 1 && r <= formatted.lastDataRow()) {
            EXPECT_EQ(onDemand.rowKey(r), formatted.rowKey(r)) << r;
        }
    }
    for (int c = 0; c < formatted.colCount(); ++c)
        EXPECT_EQ(onDemand.colWidth(c), formatted.colWidth(c)) << c;
}
