#pragma once
// Taking open order lines into a delivery note: the lines the order-line pick dialog lists, and
// the picked lines as the delivery note's header and grid take them.
//
// Every value is bound: the typed search words are matched literally (a "%" or "_" typed is
// that character, a "'" is a quote), the picked ids are bound one by one, and the dates are
// compared with the order date as stored.

#include "base/DateRange.h"
#include "bills/PickLines.h"

#include <QHash>

namespace vorda {

// The columns the search words are looked for in: the customer first, then 17 more.
const QStringList &OrderSearchColumns();

// The statement that lists the open order lines (OpenOrderLineCondition) dated within the range
// (both days included) that hold every blank-separated word of `searchText` in at least one of
// OrderSearchColumns() (letters in any case), newest order first, its lines in ascending order.
// The selected columns are those OpenOrderLinesListing formats.
struct OrderLinesStatement {
    QString sql;
    Params params;
};
OrderLinesStatement OpenOrderLinesSql(const DateRange &range, const QString &searchText);

// Those lines as the pick grid shows them (fields in upper case: FINTERID, FENTRYID, FBILLNO,
// FBILLSTATUS, FDATE, FCS, FNAME, FXINGHAO, FGUIGE, FCOLOR, FPACK, FUNIT, FDESCRIPTION,
// FDESCRIPTION2..5, FZHIDAN, FYEWUYUAN, FZBBILLNO, FMEMO, FBIANMA, FGUIGE1..5 as text; FQTY,
// FTDQTY1..4 in the quantity mask, FPRICE in the price mask, FAMOUNT in the amount mask, each
// empty when 0; FJIANQTY, FOUTQTY, FNOOUTQTY as plain numbers, empty when 0).
PickListing OpenOrderLinesListing(Db &db, const DateRange &range, const QString &searchText);

// The picked order lines as a delivery note takes them.
struct ImportedOrderLines {
    // Header control -> text, from the first picked line: edcs, edaddress, edmemo, edyewuyuan,
    // and edorderno unless GENERALORDERNO leaves it alone.
    QHash<QString, QString> header;
    // The delivery line's fields (ImportedLineFields()), one entry per picked pair, in pick order.
    std::vector<std::vector<QString>> lines;
    // The orders the lines quote, as the dialog listed them: what the note's save asks again.
    std::vector<ShownBill> quoted;
    // Not empty when an order was stored otherwise since the dialog listed it (ShownBillRefusal
    // of the import): nothing is imported then.
    QString refusal;
};

// The fields of an imported delivery line, in the order of ImportedOrderLines::lines.
const QStringList &ImportedLineFields();

// The picked pairs (sInterID[i], sEntryID[i]) read in one statement. Each line gets its open
// quantity FQty - FOutQty (quantity mask), its price (price mask), amount = price x open quantity
// (amount mask), cost (price mask), the weight of the open quantity (TakenOverWeights, weight
// mask), the quote pair and the texts as stored. A pair whose line is gone gives a line of empty
// texts, every number 0 in its mask, and the quote pair; when it is the first pair, the header
// texts are empty too. `generalOrderNo` is SysParas.GENERALORDERNO: "0" the order's fbillno, "1"
// its fzbbillno, any other value leaves the order number alone. `listed` are the picked orders as
// the dialog listed them (TfrmPickLines::sShown): once the lines are read, an order deleted, saved
// again elsewhere or replaced by another bill under its id since (or not among them) refuses the
// import, so that no line of another order, or of the order as it no longer is, is taken over.
ImportedOrderLines ReadPickedOrderLines(Db &db, const QStringList &interIds,
                                        const QStringList &entryIds,
                                        const std::vector<ShownBill> &listed,
                                        const QString &generalOrderNo);

} // namespace vorda
