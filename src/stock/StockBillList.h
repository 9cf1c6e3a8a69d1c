#pragma once
// The stock bill list: goods-in and goods-out bills, each one row per bill line or one row per
// bill (TSysParas.BILLSHOWSTYLE "0" or "1"): four members of the bill lists' search
// (lists/BillList.h), and the delete of a listed bill.

#include "lists/BillList.h"

#include "base/SysParas.h"
#include "bills/BillTraits.h"

namespace vorda {

// In the order of the window's kind selector.
enum class StockListKind { In = 0, Out = 1 };
enum class StockListView { Lines, Bills };

struct StockListKindDef {
    StockListKind kind;
    const char *caption; // the selector's item ("产品进仓单")
    const BillTraits &(*traits)();
    const char *editor;         // form class of its editor, as registered
    const char *deleteQuestion; // the question's text up to the bill number
    const char *settingCaption; // the grid settings dialog's caption of the line view
    // rights module*100 + action: 10 search, 11 new, 12 delete, 13 export, 14 re-open, 15 void
    int right(int action) const { return traits().right(action); }
};
const StockListKindDef &StockListKindOf(StockListKind kind);

// The member of a kind and view. Goods-out quantities and amounts are listed positive; the
// goods-out bill view lists the oldest bill first, every other view the newest.
const ListMember &StockListMember(StockListKind kind, StockListView view);

ListResult SearchStockList(Db &db, StockListKind kind, StockListView view, const DateRange &range,
                           const QString &words);

// The ready-made search words of the list: the product warehouses in stored order, then each
// product of the stock lines as its name, a blank and its size (trimmed, one per text without
// regard to case), walked along the (fxinghao, fguige) index pair by pair.
QStringList StockListSearchItems(Db &db);

// The delete of the `listed` bill, in one write action: under the table's lock, a bill no longer
// stored as listed is refused with ShownBillRefusal's message, and the status is read again (a
// refusal is returned as its message); nothing changes then. Otherwise the bill's lines go, the
// shipped quantities (FOutQty) of every delivery note a goods-out bill shipped are counted
// again, and the log entry is written with the bill number. Returns "" when the bill is gone.
QString DeleteStockListBill(Db &db, StockListKind kind, const ShownBill &listed);

} // namespace vorda
