#pragma once
// Delivered quantities kept in step with the documents that follow:
//   - a sales-order line (cqorderbill) counts what the delivery-note lines quoting it deliver:
//     FOutQty = sum(FQty) of the cqsalebill lines whose FQuoteInterID/FQuoteEntryID name it
//     (a return quoting it with its stored, negative sign), FNoOutQty = FQty - FOutQty;
//   - a delivery-note line (cqsalebill) counts what has left the warehouse for it:
//     FOutQty = sum(|FQty|) of the goods-out lines (cqstockbill, ftype 2) whose
//     FSaleInterID/FSaleEntryID name it.
// One rule for both: a void document moves nothing (a NULL status is not void). Whatever makes
// a document void, or deletes it, recounts the lines it named: a delivery note's or return's
// void recounts the orders it quotes, a goods-out bill's the notes it ships.
// A line that nothing quotes any more gets 0. Return lines (cqsalebill.ftype 2) are no target of
// goods-out bills: they keep the FOutQty their own goods-in bill set (FQty), whatever goods-out
// line names them.
//
// The whole-table forms cost time in proportion to the history (around a second on three years
// of a busy shop, several on PostgreSQL): a repair, not a step of every save. A save or a delete
// recomputes only the documents it touched, in well under a millisecond on SQLite:
//
//     const auto orders = QuotedOrderIds(db, saleId);  // before the lines change or go
//     ... delete / write the delivery note's lines ...
//     UpdateOrderOutQty(db, orders + QuotedOrderIds(db, saleId));
//
//     const auto notes = LinkedSaleBillIds(db, stockId); // before the lines change or go
//     ... delete / write the goods-out bill's lines ...
//     UpdateSaleBillOutQty(db, notes + LinkedSaleBillIds(db, stockId));
//
// An order save calls UpdateOrderOutQty(db, {orderId}) after writing its lines, so that new
// lines start with FOutQty 0 and FNoOutQty = FQty.
//
// Each writing routine runs inside the caller's transaction, or in its own when there is none:
// all or nothing. Database errors propagate as DbError. Ids of 0 or below are passed over.

#include "base/Db.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace vorda {

// The sales orders (cqorderbill.FInterID) that lines of the bill (cqsalebill.FInterID) quote.
QList<qint64> QuotedOrderIds(Db &db, qint64 saleInterId);
// Recomputes every line of these sales orders.
void UpdateOrderOutQty(Db &db, const QList<qint64> &orderIds);
// Recomputes every sales-order line of the table.
void UpdateOrderOutQty(Db &db);

// The delivery notes (cqsalebill.FInterID) that goods-out lines of the stock bill
// (cqstockbill.FInterID) ship.
QList<qint64> LinkedSaleBillIds(Db &db, qint64 stockInterId);
// Recomputes every line of these delivery notes.
void UpdateSaleBillOutQty(Db &db, const QList<qint64> &saleInterIds);
// Recomputes every delivery-note line of the table.
void UpdateSaleBillOutQty(Db &db);

// Recounts the sales orders that have a line without FOutQty or FNoOutQty (NULL): an older
// program left them so, and no recount of a delivery note reaches an order that nothing quotes.
// The number of orders recounted.
int RecountOrdersWithoutOutQty(Db &db);

// Recounts the sales orders that lines of void sales bills quote: an older program counted those
// lines as delivered. The number of orders recounted.
int RecountOrdersQuotedByVoidBills(Db &db);

// The statements UpdateOrderOutQty runs, in order, each with its values as texts: for one order
// or for the whole table. For measuring them beside the routine.
std::vector<std::pair<QString, QStringList>> UpdateOrderOutQtySql(std::optional<qint64> order);

} // namespace vorda
