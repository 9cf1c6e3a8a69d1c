#pragma once
// The ABC analyses: "客户销售ABC分析" (TfrmRptSale05) and "产品销售ABC分析" (TfrmRptSale06),
// customers or products ranked by net sales and classed by cumulative share, by quantity or by
// amount. The limits are edited in TfrmMODABCCALSS.

#include "reports/AbcReport.h"
#include "reports/frmreportbase.h"

#include <memory>

class QRadioButton;

namespace vorda {

// The choice of the last run, read by the fill and by the columns it hides. Without its radio
// button (a definition used on its own) the mode stays as set.
struct AbcRun {
    QRadioButton *rbqty = nullptr;
    AbcMode mode = AbcMode::Amount;
};

ReportSummaryDef AbcSummaryDef(AbcKey key, std::shared_ptr<AbcRun> run);

class TfrmAbcReport : public TfrmReportSummary {
    Q_OBJECT
public:
    TfrmAbcReport(AbcKey key, QWidget *parent = nullptr);

    QRadioButton *rbqty = nullptr;
    QRadioButton *rbamount = nullptr;
    QPushButton *sbbilv = nullptr;

    // Administrators change the limits; the report on screen stays as it is.
    void sbbilvClick();

private:
    TfrmAbcReport(AbcKey key, std::shared_ptr<AbcRun> run, QWidget *parent);
    std::shared_ptr<AbcRun> run_;
};

class TfrmRptSale05 : public TfrmAbcReport {
    Q_OBJECT
public:
    explicit TfrmRptSale05(QWidget *parent = nullptr) : TfrmAbcReport(AbcKey::Customer, parent) {}
};

class TfrmRptSale06 : public TfrmAbcReport {
    Q_OBJECT
public:
    explicit TfrmRptSale06(QWidget *parent = nullptr) : TfrmAbcReport(AbcKey::Product, parent) {}
};

} // namespace vorda
