#pragma once
// The delete of a row that a list shows, acted on only while the stored row is still the one the
// list read (base/ShownRow.h): nothing is asked about a row deleted, replaced or renamed since,
// and the delete checks it once more under the table's lock.

#include "base/ShownRow.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vorda {

// Checks `listed` against the stored row, then asks `question` (yes or no). `remove` deletes the
// row in one write action with what goes with it (its log entry), checks it again there and
// returns its refusal. The answer: nothing when the user said no; "" when the row was deleted;
// else the refusal, nothing written. After a delete or a refusal the caller lists what is stored
// and then shows the refusal.
std::optional<QString> DeleteListedRow(QWidget *parent, Db &db, const RowNaming &naming,
                                       const ShownRow &listed, const QString &question,
                                       const std::function<QString()> &remove);

} // namespace vorda
