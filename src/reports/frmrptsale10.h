#pragma once
// "销售利润统计表": per product and unit the net sales of a period against the goods received
// into stock in it, and the difference as profit.

#include "reports/frmreportbase.h"

namespace vorda {

ReportSummaryDef SalesProfitSummaryDef();

class TfrmRptSale10 : public TfrmReportSummary {
    Q_OBJECT
public:
    explicit TfrmRptSale10(QWidget *parent = nullptr);
};

} // namespace vorda
