// How a report grid is filled from rows: shape, row numbers, totals of the cells as shown.
#include "base/SysParas.h"
#include "reports/frmreportbase.h"
#include "ui/DataGrid.h"

#include <gtest/gtest.h>

using namespace vorda;

namespace {

using C = ReportGridColumn;

void fill(DataGrid &grid, const std::vector<ReportGridColumn> &columns,
          const std::vector<ReportRow> &rows)
{
    SetReportGridHeader(grid, columns);
    FillReportGrid(grid, columns, 1, [&](const auto &row) {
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
    DataGrid grid;
    // Three quantities that each show as 0.00 add up to the 0.000 shown, not to 0.012; the
    // amounts are read back without their thousands separators.
    fill(grid, columns,
         {{{QStringLiteral("a"), 0.004, 1.0, 1234.5}, 1},
          {{QStringLiteral("b"), 0.004, 2.0, 1000.0}, 2},
          {{QStringLiteral("c"), 0.004, 3.0, 0.5}, 1}});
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
    fill(grid, columns, {});
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cells(1, 1), QString());
    EXPECT_EQ(grid.cells(2, 2), QStringLiteral("0.000"));
}
