#pragma once
// What the pick dialogs share apart from their widgets: the lines a dialog lists, and the test
// that the ticked lines belong to one customer.
//
// A pick dialog lists the open lines of one kind of bill for a period, grouped by bill, each line
// with a tick box; the user ticks lines of one customer and the caller takes them over into a
// bill of its own. The listing is plain text per cell, formatted as the grid shows it.

#include "base/Db.h"

#include <QStringList>

#include <vector>

namespace vorda {

// One listed line: the bill it belongs to (a new bill begins where the id changes), its status
// (the row colour) and its cells, one per field of the listing, as the grid shows them.
struct PickLine {
    QString interId;
    QString status;
    std::vector<QString> cells;
};

// The lines of a pick dialog in list order, with the field (grid column) each cell belongs to.
struct PickListing {
    QStringList fields;
    std::vector<PickLine> lines;
};

// How many different customers (fcs) the bills `interIds` of the table have; ids that are no
// number are passed over. `table` is a program constant. Any number of ids.
int DistinctBillCustomers(Db &db, const QString &table, const QStringList &interIds);

// A stored number as a pick grid shows it: through the mask, or empty when it is 0 (or NULL).
QString MaskedUnlessZero(const QVariant &value, const QString &mask);
// A stored number as plain text (its shortest form), or empty when it is 0 (or NULL).
QString PlainUnlessZero(const QVariant &value);

} // namespace vorda
