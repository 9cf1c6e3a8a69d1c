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

} // namespace vorda
