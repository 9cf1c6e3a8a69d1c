#pragma once
// The sales reports by one key of the sales lines, one class over a table of reports: sales by
// customer ("客户销售汇总表"), by salesperson, by driver and by vehicle, each with its detail.

#include "reports/SaleReport.h"
#include "reports/frmreportbase.h"

namespace vorda {

// The 25 columns of every sales detail window, after the row numbers.
const std::vector<ReportGridColumn> &SaleLineColumns();

// What tells the reports of the family apart.
struct SaleKeyReport {
    SaleKey key;
    const char *formClass;     // the summary; its detail adds "_Det"
    const char *title;         // summary caption
    const char *keyCaption;    // header of the key column
    const char *combo;         // objectName of the key combo, summary and detail
    const char *summaryLabel;  // label of the summary's key combo
    const char *detailCaption; // detail caption
    const char *detailLabel;   // label of the detail's key combo
    const char *keyName;       // "必须输入【keyName】！"
    int exportRight;           // summary and detail
    const char *closeName;     // objectName of the detail's "退出"
    bool emptyItem;            // the key lists offer lines without a key as an empty item
};
const std::vector<SaleKeyReport> &SaleKeyReports();
const SaleKeyReport &SaleKeyReportOf(SaleKey key);

// The summary and detail of a report of the family.
ReportSummaryDef SaleSummaryDef(const SaleKeyReport &report);

// A report of the family: TfrmRptSale01 (customer), TfrmRptSale20 (salesperson),
// TfrmRptSale21 (driver), TfrmRptSale22 (vehicle).
class TfrmSaleKeyReport : public TfrmReportSummary {
    Q_OBJECT
public:
    explicit TfrmSaleKeyReport(SaleKey key, QWidget *parent = nullptr);
};

class TfrmRptSale01 : public TfrmSaleKeyReport {
    Q_OBJECT
public:
    explicit TfrmRptSale01(QWidget *parent = nullptr) : TfrmSaleKeyReport(SaleKey::Customer, parent)
    {
    }
};

} // namespace vorda
