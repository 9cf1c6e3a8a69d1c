#pragma once
// The reports by product (sales, orders): lines grouped by description, product name and
// size (as product texts, lists/ProductTexts.h), and the lines of one product name and size.

#include "lists/ProductTexts.h"
#include "reports/SaleReport.h"

namespace vorda {

class ProductReportQuery : public ProductTextLists {
public:
    using ProductTextLists::ProductTextLists;

    // One row per description, product name and size with lines in the period:
    // fname, fxinghao, fguige (QString), net quantity, amount and profit (double). The filters
    // (trimmed; empty: no condition) keep the names and sizes that contain them.
    std::vector<ReportRow> summary(const DateRange &range, const QString &nameFilter,
                                   const QString &guigeFilter) const;
};

} // namespace vorda
