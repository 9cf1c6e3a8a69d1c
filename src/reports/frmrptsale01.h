#pragma once
// The sales reports by a key of the sales lines, and the first of them: sales by customer,
// "客户销售汇总表" with its detail "客户销售明细表".

#include "reports/SaleReport.h"
#include "reports/frmreportbase.h"

namespace vorda {

// The 25 columns of every sales detail window, after the row numbers.
const std::vector<ReportGridColumn> &SaleLineColumns();

// A summary of the sales lines grouped by `key`, with its detail window. keyName labels the key
// ("客户名称"); title and detailCaption name the two windows.
ReportSummaryDef SaleSummaryDef(SaleKey key, const QString &formClass, const QString &title,
                                const QString &keyName, const QString &detailCaption,
                                int exportRight);

class TfrmRptSale01 : public TfrmReportSummary {
    Q_OBJECT
public:
    explicit TfrmRptSale01(QWidget *parent = nullptr);
};

} // namespace vorda
