#pragma once
// The delete of a row that a list shows, acted on only while the stored row is still the one the
// list read (base/ShownRow.h): nothing is asked about a row deleted, replaced or renamed since,
// and the delete checks it once more under the table's lock.

#include "base/ShownRow.h"

#include <QString>

#include <functional>

class QWidget;

namespace vorda {

// Checks `listed` against the stored row, then asks `question` (yes or no). `remove` deletes the
// row in one write action with what goes with it (its log entry), checks it again there and
// returns its refusal ("" when deleted). After a delete or a refusal `relist` shows what is stored
// now (the refused row's present state among it), then the refusal is shown. True when the row
// was deleted.
bool DeleteListedRow(QWidget *parent, Db &db, const RowNaming &naming, const ShownRow &listed,
                     const QString &question, const std::function<QString()> &remove,
                     const std::function<void()> &relist);

} // namespace vorda
