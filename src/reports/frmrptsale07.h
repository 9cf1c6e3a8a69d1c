#pragma once
// The sales order statistics, "销售订单统计表": the order lines of a period by customer (the view
// it opens on), by product, and the list of lines not yet fully delivered, with the details
// "销售订单明细表(按客户)" and "销售订单明细表(按产品)". A double-click on a detail line opens
// the order.

#include "reports/frmreportbase.h"

namespace vorda {

// The views, in the order of their radio buttons.
enum OrderReportView { kOpenOrdersView, kOrdersByCustomerView, kOrdersByProductView };

// Sales orders (their lines carry no kind).
const std::vector<ReportBillKind> &OrderBillKinds();

ReportSummaryDef OrderSummaryDef();

class TfrmRptSale07 : public TfrmReportSummary {
    Q_OBJECT
public:
    explicit TfrmRptSale07(QWidget *parent = nullptr);
};

} // namespace vorda
