#pragma once
// The stock reports' queries and what they work out from their grids, without widgets:
//
// - the receipt, issue and balance summary per product (description, name, size, unit):
//   opening balance before the period, receipts and issues within it, and the closing balance
//   worked out from the figures as shown;
// - goods in or goods out per product, for chosen stock-bill types, optionally split by colour
//   and by warehouse and storage place;
// - the stock level alarm: the products with a limit, their stock on hand, and which of them
//   lie beyond their limit.
//
// Stock lines count as the stock on hand counts them (stock/StockOnHand.h StockLineCounts): every
// line whose bill is not void (a NULL or empty status is not void). Product texts are grouped as
// the product reports group them (ProductTextKeyOf: blanks around, NULL against empty and a–z
// case make no difference, the same on both engines), a group showing the least of its texts.
// Filters keep the names and sizes that contain the typed text, any case, every character as typed;
// an empty filter sets no condition.

#include "lists/ReportRows.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace vorda {

// Stock-bill type codes as the stock reports read them: receipts and issues. The stock bill
// editors write only 1 (goods in) and 2 (goods out, stored negative).
const std::vector<int> &ReceiptStockTypes(); // 1, 3, 5
const std::vector<int> &IssueStockTypes();   // 2, 4, 6

// --- receipt, issue and balance summary ---

// One product of the summary. A figure is empty (nullopt) when no line contributes to it.
struct StockFlowRow {
    QString name, xinghao, guige, unit; // trimmed
    std::optional<double> openingQty, openingAmount;
    std::optional<double> receivedQty, receivedAmount;
    std::optional<double> issuedQty, issuedAmount; // positive: ABS of the net issue
};

// Every product with a counting line at any date (after the filters), by product name and
// size: opening = signed sum of every line before the first day, any type; received = the
// receipt types of the period as stored; issued = ABS of the net sum of the issue types of the
// period.
std::vector<StockFlowRow> StockFlowSummary(Db &db, const DateRange &range,
                                           const QString &nameFilter, const QString &guigeFilter);

// The twelve cells of a summary row as shown (columns 1 to 12): texts, then opening, received,
// issued and closing as quantity and amount. The closing balance is worked out from the three
// figures as displayed (every "," removed; an empty cell is 0), so it agrees with what the user
// reads. With hideZero, rows whose closing quantity and amount both show as 0 are left out.
std::vector<QStringList> StockFlowTexts(const std::vector<StockFlowRow> &rows,
                                        const QString &qtyMask, const QString &amountMask,
                                        bool hideZero);

// opening + received − issued, each read from its cell as displayed.
double StockClosing(const QString &opening, const QString &received, const QString &issued);

// --- goods in and goods out ---

enum class StockDirection { In, Out };

struct StockBillTypeItem {
    int typeId;
    QString name;
};

// The stock-bill types the window offers (cqStockBillType rows of its three types, by id).
std::vector<StockBillTypeItem> StockBillTypeItems(Db &db, StockDirection direction);

// The types a search counts: the ticked ones in list order; none ticked: every listed one; no
// listed type at all: the direction's three types.
std::vector<int> StockTypesToCount(StockDirection direction,
                                   const std::vector<StockBillTypeItem> &items,
                                   const std::vector<bool> &ticked);

// "[a,b]" of the ticked names, "[所有]" when none is ticked.
QString StockTypesText(const std::vector<StockBillTypeItem> &items,
                       const std::vector<bool> &ticked);

struct StockGoodsOptions {
    bool ignoreColour = false;
    bool ignoreStore = false; // warehouse and storage place
};

// One row per product (and colour, warehouse and place unless ignored) with lines of the types
// in the period: fname, fxinghao, fguige, funit, fcolor, fstock, fstockplace (QString; empty when
// ignored), quantity and amount (double). Goods out sums ABS of every line.
std::vector<ReportRow> StockGoodsSummary(Db &db, StockDirection direction,
                                         const std::vector<int> &types, const DateRange &range,
                                         const QString &nameFilter, const QString &guigeFilter,
                                         StockGoodsOptions options);

// --- stock level alarm ---

enum class StockAlarmMode {
    BelowMinimum, // "低于最低库存"
    AboveMaximum, // "高于最高库存"
};

struct StockAlarmRow {
    QString xinghao, guige, unit; // as stored in the product
    double minStock = 0;
    double maxStock = 0;
    double stock = 0;
};

// The products whose compared limit is at least 0 (after the filters), ordered by product name
// and size compared as product texts (blanks around, NULL and a–z case aside), then unit.
// Each gets the stock on hand of its name and size; where several products share a name and
// size, only the first one gets it and the others keep 0.
std::vector<StockAlarmRow> StockAlarm(Db &db, StockAlarmMode mode, const QString &nameFilter,
                                      const QString &guigeFilter);

// Whether the row is beyond its limit, from the cells as displayed: the minimum above the stock,
// or the stock above the maximum. Empty cells are never marked.
bool StockAlarmMarked(StockAlarmMode mode, const QString &limit, const QString &stock);

// A product text as the alarm matches it: trimmed, NULL as empty, a–z upper-cased and no other
// letter changed, on both engines.
QString StockAlarmKey(const QString &text);

} // namespace vorda
