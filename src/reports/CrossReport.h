#pragma once
// The customer-product and product-customer tables: net sales of a period grouped by customer
// (one row per product bought) or by product (one row per customer), a subtotal row after each
// group.
//
// One grouped query reads the rows; the groups, their subtotal rows and the blanked repeated
// group texts are laid out here. Groups are compared column by column, never as joined texts.

#include "lists/ReportRows.h"

#include <functional>
#include <vector>

namespace vorda {

enum class CrossGroup {
    Customer, // grouped by fcs: customer, description, product name, size
    Product,  // grouped by fname, fxinghao, fguige: description, product name, size, customer
};

// The colour of a subtotal row.
inline constexpr Rgb kCrossSubtotalColor{220, 217, 211};

// The cells of each row: the group key (hidden), the four texts, quantity, unit, amount and
// profit. A data row holds its figures (double); its group texts show on the group's first row
// only. The subtotal row after each group ("客户小计" / "产品小计", not numbered, not in the
// total) sums the figures of the group's rows as shown in their masks, puts each sum in the
// same mask and leaves a sum of 0 empty. `first`/`second` filter (trimmed; empty: no condition):
// the customer table's customer, or the product table's name and size, containing the text.
// The rows go to `row` one by one, as they are laid out.
void CrossRows(Db &db, CrossGroup group, const DateRange &range, const QString &first,
               const QString &second, const QString &qtyMask, const QString &amountMask,
               const std::function<void(ReportRow &&)> &row);
// The same rows read in parts of whole groups, in the same order: each part is handed to `part`
// as soon as it is laid out, the first one after a few groups. The customer table reads the
// groups in spans of customers (each span the same statement over its customers alone); the
// product table, ordered by the description that no index leads, in two spans of descriptions:
// the least ones holding a few screens of lines, then all the others. `checkStopped`
// is called between spans and between rows (it throws to end the read).
void CrossRowsInParts(Db &db, CrossGroup group, const DateRange &range, const QString &first,
                      const QString &second, const QString &qtyMask, const QString &amountMask,
                      const std::function<void(std::vector<ReportRow> &&)> &part,
                      const std::function<void()> &checkStopped = {});
// The same rows, gathered.
std::vector<ReportRow> CrossRows(Db &db, CrossGroup group, const DateRange &range,
                                 const QString &first, const QString &second,
                                 const QString &qtyMask, const QString &amountMask);

} // namespace vorda
