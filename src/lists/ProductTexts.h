#pragma once
// Product texts as the reports, lists and stock on hand compare them, and the lists of the
// product names and sizes a line table holds.
//
// Product texts are one product whatever their surrounding blanks, NULL or empty, and the
// letter case of a–z: " X1", "x1" and "X1" are one size, a NULL size is the
// empty one. Rows show the texts trimmed. An empty filter sets no condition, so lines with a
// NULL name or size count as they count in the reports by customer.

#include "lists/ReportRows.h"

#include <QStringList>

#include <vector>

namespace vorda {

// The grouping and matching form of a product text column (a program constant).
QString ProductTextKey(const QString &column);

// The same forms in memory, for reports that group by the columns as stored (along their index)
// and merge the groups afterwards: the text as shown (blanks trimmed, NULL empty), and its key
// (also a–z as A–Z). A merged group shows the least of its texts, as min() in SQL would: it
// starts with the shown text of its first row and keeps the least of the others.
QString ProductTextShown(const QString &text);
QString ProductTextKeyOf(const QString &text);
void KeepLeastProductText(QString &shown, const QString &text);

// " and" + the line is of exactly this product name and size, compared as product
// texts; the values are ProductMatchParams.
QString ProductMatchCondition();
Params ProductMatchParams(const QString &xinghao, const QString &guige);

// A condition on the lines of a table with its values: " and …" and what it binds.
struct ProductLineMatch {
    QString condition;
    Params params;
};
// The lines of exactly this product name and size, as ProductMatchCondition compares them, in a
// form the product index serves: the name and size spellings stored in the table that are this
// product are looked up first (walked along the (fxinghao, fguige) index), and the lines are
// then found by those spellings as stored, the comparison as product texts applied to them only.
ProductLineMatch ProductLinesOf(Db &db, ReportTable table, const QString &xinghao,
                                const QString &guige);

// The product names and sizes of one line table, for the filters of the windows that read it.
// Those of the stock lines are read from the carried stock totals (base/CarriedTotals.h), which
// hold every text of the lines in far fewer rows.
class ProductTextLists {
public:
    ProductTextLists(Db &db, ReportTable table) : db_(db), table_(table) {}

    // The product names (fxinghao) and sizes (fguige) of any line, trimmed, one per
    // text without regard to case, in ascending order; an empty item where lines have none.
    QStringList names() const;
    QStringList guiges() const;
    // The sizes of the lines whose product name contains `name` (any case, every
    // character as typed).
    QStringList guigesOfNames(const QString &name) const;
    // The sizes of the lines whose product name is `name` as a product text (trimmed, any case).
    QStringList guigesOfName(const QString &name) const;

protected:
    QStringList texts(const QString &sql, const Params &params = {}) const;

    Db &db_;
    ReportTable table_;
};

} // namespace vorda
