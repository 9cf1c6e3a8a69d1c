#pragma once
// The sales return (销售退货单) as the bill base stores it: its header controls and its save.
//
// A return lives in the sales table beside the delivery notes (FType 2, ids and numbers shared
// with them), its quantities, amounts and weight stored negated. With STHAUTO "1" its save books
// the returned goods in: inside the same transaction it replaces the goods-in bill made from it
// earlier (cqstockbill FType 1, fautoid = the return's id) by one made from the lines as just
// stored, and every return line gets FOutQty = FQty. With STHAUTO "0" an earlier goods-in bill
// stays as it was. Order lines the return's lines quote are counted afresh, as a delivery note's
// save counts them (a return gives back what it took).

#include "bills/BillHeader.h"
#include "bills/BillRepository.h"

namespace vorda {

// The return window's header: customer, phone, fax, address and memo; the system and own
// numbers, the date, the warehouse and the driver; the maker and the salesperson of the bottom
// bar; the barcode box of the tool strip. The new command keeps phone, fax and driver.
const std::vector<HeaderFieldDef> &ReturnHeader();

// The return's goods-in bill (see above), inside the caller's transaction. `billNo` is the
// return's number, named in the goods-in bill's memo.
void MakeInStockBill(Db &db, qint64 returnId, const QString &billNo, bool outQtyWritten = false);

// The return's own steps of the shared save.
BillSaveOptions ReturnSaveOptions();

// SaveBill with ReturnTraits and ReturnSaveOptions.
BillSaveResult SaveReturn(Db &db, const BillDocument &document);

} // namespace vorda
