#pragma once
// Stock on hand: never stored, always the sum of the signed line quantities (FQty) of the stock
// bill lines (cqstockbill) whose bill is not void. Goods in are positive and goods out negative,
// so the plain sum over every kind is the balance.
//
// Two rules make every figure of stock agree, wherever it is computed (the stock windows, the
// stock reports, the shipped quantities of delivery notes):
//   - a line counts unless its status is exactly "已作废": a NULL or empty status is not void;
//   - product texts are one product whatever their surrounding blanks, NULL or empty, and the
//     letter case (reports/ProductReport.h ProductTextKey): the delivery note's automatic bills
//     store " " where the editors store "", and both are the one product. Rows show the texts
//     trimmed; what is stored stays as it was typed.

#include "base/Db.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace vorda {

// " coalesce(<alias.>FBillStatus,'')<>?": the line counts in stock on hand; binds
// StockLineCountsParams(). `alias` is a program constant ("" or "s").
QString StockLineCounts(const QString &alias = QString());
Params StockLineCountsParams();

// The dimensions a stock row is told apart by, in the order the stock windows show them.
enum class StockDim { Name, Xinghao, Guige, Color, Pack, Unit, BatchNo, Stock, StockPlace };
inline constexpr int kStockDimCount = 9;
// The column of a dimension in cqstockbill.
const char *StockDimColumn(StockDim dim);

// What the stock is grouped by: every dimension, or some left aside (the display options of the
// stock windows, in their order).
enum class StockGrouping {
    All = 0,           // every dimension
    NoBatch = 1,       // "忽略: 盘号"
    NoPackColour = 2,  // "忽略: 包装与颜色"
    NoPlace = 3,       // "忽略: 仓库与仓位"
    WarehouseOnly = 4, // "仅统计仓库存货数量": description, name, size and unit
};
bool GroupsBy(StockGrouping grouping, StockDim dim);

struct StockOnHandRow {
    std::array<QString, kStockDimCount> texts; // by StockDim; "" for a dimension not grouped by
    double qty = 0;
    const QString &text(StockDim dim) const { return texts[static_cast<int>(dim)]; }
};

// The filters of a stock search: the product name and size contain the trimmed texts (letters
// compared without regard to case, every character as typed); an empty filter sets no condition.
struct StockFilter {
    QString xinghao;
    QString guige;
};

// The stock on hand, one row per product as the grouping tells them apart, ordered by product
// name, then size (then the other dimensions), zero rows included.
std::vector<StockOnHandRow> StockOnHand(Db &db, StockGrouping grouping, const StockFilter &filter);

// The statement StockOnHand runs and its values, for the benchmarks.
QString StockOnHandSql(StockGrouping grouping, const StockFilter &filter);
Params StockOnHandParams(const StockFilter &filter);

// The stock of one product: the lines of exactly this name and size as product texts.
double ProductStockOnHand(Db &db, const QString &xinghao, const QString &guige);

// The name and size lists of the stock lines are those of the product reports on
// ReportTable::Stock (reports/ProductReport.h ProductReportQuery).

} // namespace vorda

namespace vorda {

// What the stock windows show of the rows: a row whose quantity, as the quantity mask shows it,
// is empty or reads as 0 is a zero row (a sum the mask rounds to 0 counts as 0).
bool ShownStockIsZero(const QString &shownQty);

// The decimals of the stock windows' footer sum: the longer of the quantity and amount masks in
// characters, minus 2; 2 when that is below 1.
int StockFooterDecimals(const QString &qtyMask, const QString &amountMask);

} // namespace vorda
