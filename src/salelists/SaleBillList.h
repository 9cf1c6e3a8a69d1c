#pragma once
// The sales bill list: delivery notes, sales returns and sales orders, each one row per bill line
// or one row per bill (TSysParas.BILLSHOWSTYLE "0" or "1"): six members of one search
// (lists/BillList.h), and the delete of a listed bill.

#include "lists/BillList.h"

#include "base/SysParas.h"

namespace vorda {

// In the order of the window's kind selector.
enum class SaleListKind { Delivery = 0, Return = 1, Order = 2 };
enum class SaleListView { Lines, Bills };

struct SaleListKindDef {
    SaleListKind kind;
    const char *caption; // the selector's item ("销售送货单")
    const char *table;   // the line table
    int fType;           // FType of the kind's rows; 0: the table has none
    const char *editor;  // form class of its editor, as registered
    int rightsModule;    // rights module*100 + action: 10 search, 11 new, 12 delete, 13 export
    QString TBillParas::*logModule;
    const char *deleteQuestion; // the question's text up to the bill number
    bool refusesPaid;           // "已收款" refuses the delete
    bool deletesStockBill;      // the stock bill made from the bill (fautoid) goes with it
    bool givesBackOrders;       // the quoted orders' open quantities are recomputed
    const char *settingCaption; // the grid settings dialog's caption ("表格设置 - 查询送货单")
    int right(int action) const { return rightsModule * 100 + action; }
};
const SaleListKindDef &SaleListKindOf(SaleListKind kind);

// The member of a kind and view.
const ListMember &SaleListMember(SaleListKind kind, SaleListView view);

// Who may see delivery notes of other makers.
inline constexpr int kSeeOtherMakersRight = 110218;

// The maker restriction of a search: delivery notes only, when `seesAllMakers` is false (the right
// 110218 refused), to `userName`.
std::optional<QString> SaleListMaker(SaleListKind kind, bool seesAllMakers,
                                     const QString &userName);
// The search of the list, with the maker restriction above.
ListResult SearchSaleList(Db &db, SaleListKind kind, SaleListView view, const DateRange &range,
                          const QString &words, bool seesAllMakers, const QString &userName);

// The message that refuses deleting a bill in this status, "" when it may go.
QString SaleListDeleteRefusal(SaleListKind kind, const QString &status);

// The delete of the `listed` bill, in one write action: under the table's lock, a bill no longer
// stored as listed (deleted, saved again elsewhere, another bill under its id) is refused with
// ShownBillRefusal's message, and the status is read again (a refusal is returned as its
// message); nothing changes then. Otherwise the lines go, with the stock bill made from the
// bill and the open quantities of the orders it quoted given back, and the log entry is written
// with the bill number. Returns "" when the bill is gone.
QString DeleteListedBill(Db &db, SaleListKind kind, const ShownBill &listed);

// The columns the search words of a delivery note or a return are looked for in, in order.
const std::vector<const char *> &SaleListKeywordColumns();

} // namespace vorda
