#pragma once
// Sales by product, "产品销售汇总表": the sales lines of a period per description, product name
// and size, with the detail "产品销售明细表" of one product name and size.
// The key fields every product report uses (name narrowing the sizes) live here too.

#include "reports/ProductReport.h"
#include "reports/frmreportbase.h"

namespace vorda {

// The product name combo edxinghao (narrowing the sizes when left with text) and the
// size combo edguige, over the lines of `table`. nameLabel and guigeLabel name the
// labels.
std::vector<ReportKeyField> ProductKeyFields(ReportTable table, const QString &nameLabel,
                                             const QString &guigeLabel);

ReportSummaryDef ProductSaleSummaryDef();

class TfrmRptSale02 : public TfrmReportSummary {
    Q_OBJECT
public:
    explicit TfrmRptSale02(QWidget *parent = nullptr);
};

} // namespace vorda
