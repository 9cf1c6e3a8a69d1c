#pragma once
// The sales order statistics: order lines (cqorderbill) of a period by customer and by product
// (SaleReportQuery and ProductReportQuery on the order table), the lines behind one customer
// or product, and the order lines not yet fully delivered.
//
// Lines of void orders count nowhere.

#include "reports/SaleReport.h"

namespace vorda {

// The cells of an order line in the order of the detail windows' columns 1 to 19.
enum OrderLineCell {
    kOrderInterId,
    kOrderDate,
    kOrderBillNo,
    kOrderZbBillNo,
    kOrderCustomer,
    kOrderXinghao,
    kOrderGuige,
    kOrderColor,
    kOrderPack,
    kOrderQty,
    kOrderFenduan,
    kOrderUnit,
    kOrderAmount,
    kOrderJhDate,
    kOrderCompany,
    kOrderDescription,
    kOrderContractNo,
    kOrderAddress,
    kOrderMemo,
    kOrderLineCellCount
};

// The cells of an open order line in the order of the open list's columns 1 to 14.
enum OpenOrderCell {
    kOpenInterId,
    kOpenEntryId,
    kOpenBillNo,
    kOpenDate,
    kOpenCustomer,
    kOpenXinghao,
    kOpenGuige,
    kOpenUnit,
    kOpenQty,
    kOpenLeftQty, // ordered less delivered
    kOpenAmount,
    kOpenJhDate,
    kOpenZbBillNo,
    kOpenDescription,
    kOpenOrderCellCount
};

// The order lines in the period that also meet `condition` (" and …" with its values bound),
// by date, order and line.
void OrderLines(Db &db, const DateRange &range, const QString &condition, const Params &params,
                const std::function<void(ReportRow &&row)> &row);
// The same lines as the statement reads them, column i the cell i of OrderLineCell.
void EachOrderLine(Db &db, const DateRange &range, const QString &condition, const Params &params,
                   const std::function<void(const RowView &line)> &line);

// The order lines in the period that are still owed (the rule of OpenOrderLineCondition, shared
// with the order-line pick list) of the
// customers whose name contains `customerFilter` (trimmed; empty: every customer), by order
// and line.
void OpenOrderLines(Db &db, const DateRange &range, const QString &customerFilter,
                    const std::function<void(ReportRow &&row)> &row);
// The same lines as the statement reads them, column i the cell i of OpenOrderCell.
void EachOpenOrderLine(Db &db, const DateRange &range, const QString &customerFilter,
                       const std::function<void(const RowView &line)> &line);

} // namespace vorda
