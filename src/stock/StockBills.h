#pragma once
// The stock bills, goods in (产品进仓单) and goods out (产品出仓单), on the shared bill base: its
// kind, its header, the line fields a stored bill shows, its save, and the value lists of its
// header. Stock on hand is the sum of cqstockbill's quantities, so what is stored here is what the
// stock is: the save is one transaction, a bill written by a delivery note or a return (fautoid)
// keeps that link through every re-save, and a goods-out bill is never read or written as a
// goods-in one.

#include "base/Db.h"
#include "bills/BillHeader.h"
#include "bills/BillRepository.h"
#include "bills/BillTraits.h"

#include <QStringList>

#include <vector>

namespace vorda {

// cqstockbill rows with FType 1, numbering kind 1 without a customer code, rights 1300xx, grid
// "cqstockbill".
const BillTraits &InStockTraits();

// The goods-in editor's header: bill number, own number, date, warehouse, partner, department,
// purpose, handler, memo, maker and the barcode box.
const std::vector<HeaderFieldDef> &InStockHeader();

// The goods-in bill's save: a warehouse is required (focus to the department), the partner is
// not; the bill's automatic-source link (fautoid) stays on every line of a re-saved bill. On a
// database without any warehouse the refusal also says where warehouses are made
// (NoWarehouseHint).
BillSaveResult SaveInStockBill(Db &db, const BillDocument &document);

// The goods-out bill (产品出仓单): cqstockbill rows with FType 2, numbering kind 2 without a
// customer code, rights 1301xx, the goods-in header and grid. Quantity, amount and weight are
// stored negated, so that stock on hand is the plain sum of FQty; a line may ship a delivery
// line (FSaleInterID/FSaleEntryID).
const BillTraits &OutStockTraits();

// The goods-out bill's save: the goods-in save with the shipped quantities (FOutQty) of every
// delivery note the bill ships, before or after, counted again in the same transaction.
BillSaveResult SaveOutStockBill(Db &db, const BillDocument &document);

// What a stock editor says while the database has no warehouse: where the user makes one, named
// as the main window shows the way (the 系统管理 group of the function column on the left, its
// 辅助设置, the list 仓库设置) and with the warehouse type the stock bills offer.
QString NoWarehouseHint();

// The value lists of the stock editors' header, as the window opens.
struct StockHeaderLists {
    QStringList departments; // cqdepartment, in stored order
    QStringList stock;       // product warehouses (cqstock FType "产品类型"), in stored order
    QStringList handlers;    // handlers of every past stock bill, goods-in and goods-out
    QStringList purposes;    // purposes of every past stock bill
};
StockHeaderLists LoadStockHeaderLists(Db &db);

} // namespace vorda
