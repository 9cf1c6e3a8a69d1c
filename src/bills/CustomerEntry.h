#pragma once
// The customer side of the delivery-note header, as data: what leaving the customer name box or
// the customer code box fills in, and how the customer drop-down finds the row that follows the
// typed text. The window only applies the results to its controls.

#include "base/Db.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace vorda {

// How the customer was entered: by its name (fcs, picuslink.FName) or by its code (fcsbianma,
// picuslink.FBianma).
enum class CustomerKey { Name, Code };

// What a customer entered by name or code fills into the header.
struct CustomerFillIn {
    // The header controls to set, by objectName, in order; empty values included.
    std::vector<std::pair<QString, QString>> fields;
    // The delivery addresses of the customer's past bills, for the list of the address box.
    QStringList addresses;
};

// The fill-in for a customer entered by `key` (trimmed, not empty), by the parameters'
// CSINFOSOURCE ("客户资料": contact data from the customer record and each past-bill field from
// the newest bill where it is not empty; "最近单据": everything as stored on the latest bill;
// anything else: nothing but the address list), AUTOSAVEWULIU and AUTOSAVEMEMO1..4. The other box
// (code for a name, name for a code) is completed when the customer is known. Every bill row of
// the line table counts, returns and void bills too. Names and codes are compared as stored.
// Database errors propagate.
CustomerFillIn LoadCustomerFillIn(Db &db, CustomerKey by, const QString &key);

// The fill-in of an order's or a return's header for a customer entered by name, by
// CSINFOSOURCE: "客户资料": phone, fax and address from the customer record of that name;
// "最近单据": the three as stored on the customer's newest bill of `table` (a program constant:
// the order's own table; for a return the sales table, delivery notes and returns alike), all
// emptied when there is none; anything else: nothing.
CustomerFillIn LoadBillCustomerFillIn(Db &db, const char *table, const QString &name);

// The customer drop-down's search: the columns from `firstCol` to `lastCol`, each from
// `firstRow` down to `lastRow`, the first cell whose trimmed text contains `text` (ASCII letters
// compared without case) gives the row. -1 for an empty text or no match. So a match in an
// earlier column wins over one in an earlier row.
int FindCustomerRow(const QString &text, int firstCol, int lastCol, int firstRow, int lastRow,
                    const std::function<QString(int col, int row)> &cell);

} // namespace vorda
