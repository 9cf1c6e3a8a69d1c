#pragma once
// The reports by product (sales, orders): lines grouped by description, product name and
// specification, and the lines of one product name and specification.
//
// Product texts are one product whatever their surrounding blanks, NULL or empty, and the
// letter case of a–z: " X1", "x1" and "X1" are one specification, a NULL specification is the
// empty one. Rows show the texts trimmed. An empty filter sets no condition, so lines with a
// NULL name or specification count as they count in the reports by customer.

#include "reports/SaleReport.h"

namespace vorda {

// The grouping and matching form of a product text column (a program constant).
QString ProductTextKey(const QString &column);

// " and" + the line is of exactly this product name and specification, compared as product
// texts; the values are ProductMatchParams.
QString ProductMatchCondition();
Params ProductMatchParams(const QString &xinghao, const QString &guige);

class ProductReportQuery {
public:
    ProductReportQuery(Db &db, ReportTable table) : db_(db), table_(table) {}

    // The product names (fxinghao) and specifications (fguige) of any line, trimmed, one per
    // text without regard to case, in ascending order; an empty item where lines have none.
    QStringList names() const;
    QStringList specs() const;
    // The specifications of the lines whose product name contains `name` (any case, every
    // character as typed).
    QStringList specsOfNames(const QString &name) const;

    // One row per description, product name and specification with lines in the period:
    // fname, fxinghao, fguige (QString), net quantity, amount and profit (double). The filters
    // (trimmed; empty: no condition) keep the names and specifications that contain them.
    std::vector<ReportRow> summary(const DateRange &range, const QString &nameFilter,
                                   const QString &specFilter) const;

private:
    QStringList texts(const QString &sql, const Params &params = {}) const;

    Db &db_;
    ReportTable table_;
};

} // namespace vorda
