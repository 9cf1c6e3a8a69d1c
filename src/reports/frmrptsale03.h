#pragma once
// The customer-product table "客户-产品销售统计表" (TfrmRptSale03) and the product-customer
// table "产品-客户销售统计表" (TfrmRptSale04): net sales of a period grouped by customer or by
// product, a subtotal row after each group and the total of the data rows.

#include "reports/CrossReport.h"
#include "reports/frmreportbase.h"

namespace vorda {

ReportSummaryDef CrossSummaryDef(CrossGroup group);

class TfrmRptSale03 : public TfrmReportSummary {
    Q_OBJECT
public:
    explicit TfrmRptSale03(QWidget *parent = nullptr);
};

class TfrmRptSale04 : public TfrmReportSummary {
    Q_OBJECT
public:
    explicit TfrmRptSale04(QWidget *parent = nullptr);
};

} // namespace vorda
