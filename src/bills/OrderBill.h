#pragma once
// The sales order (销售订单) as the bill base stores it: its header controls and its save.
//
// A delivery line names the order line it delivers by (FQuoteInterID, FQuoteEntryID), and an
// order line counts what was delivered against it in FOutQty / FNoOutQty. A re-save renumbers
// the order's lines 1..n, so inside the same transaction the delivery lines follow their order
// line to its new number, a line that was delivered against cannot be dropped, and the order's
// delivered and open quantities are counted afresh: a new order is open at once, a re-saved one
// keeps what was delivered.

#include "bills/BillHeader.h"
#include "bills/BillRepository.h"

namespace vorda {

// The order window's header: the customer box, phone, fax, address and memo; the system and own
// numbers, the date and the contract number; the maker and the salesperson of the bottom bar;
// the barcode box of the tool strip.
const std::vector<HeaderFieldDef> &OrderHeader();

// The order's own steps of the shared save (see above).
BillSaveOptions OrderSaveOptions();

// SaveBill with OrderTraits and OrderSaveOptions.
BillSaveResult SaveOrder(Db &db, const BillDocument &document);

// The one rule of an open order line, for every list and report that shows what customers are
// still owed: some of its quantity is still to deliver (FQty - FOutQty > 0), and its order is not
// void (a cancelled order is owed nothing). A line whose FOutQty is NULL is not open: its
// difference is NULL. Orders saved by this program always carry FOutQty, and the upgrade
// recounts once the lines an older program left without it.
//
// The condition's columns are those of cqorderbill, prefixed with `alias` and a dot when an
// alias is given; its text holds placeholders, bound with OpenOrderLineParams() in their place:
//
//     sql += " and " + OpenOrderLineCondition(QStringLiteral("o"));
//     params += OpenOrderLineParams();
QString OpenOrderLineCondition(const QString &alias = QString());
Params OpenOrderLineParams();
// The quantity half of that rule alone (no placeholder), for a statement that already leaves
// every void order out by its own condition: a second test of the status costs the server a
// comparison per line of the period.
QString OrderLineLeftToDeliver(const QString &alias = QString());

} // namespace vorda
