#pragma once
// Pieces the master-data records share: the duplicate test of a name or code, and the photo
// column of a record.
//
// Table, column and expression arguments are program constants; values are bound.

#include "base/Db.h"

#include <QByteArray>
#include <QString>

namespace vorda {

// Whether another row of `table` (within `scope`, a condition without values, or empty) has
// `expression` equal to `value` with ASCII letters compared without case, as names and codes
// were always compared. The row whose `keyColumn` is `excludeKey` (> 0) is left out: an edited
// record is no duplicate of itself. The database narrows the rows down; the final comparison
// ignores no case but ASCII's.
bool TakenIgnoringAsciiCase(Db &db, const QString &table, const QString &expression,
                            const QString &value, const QString &keyColumn, qint64 excludeKey,
                            const QString &scope = QString());

// The photo column FPhoto of the row `key`: its contents, empty when it has none.
QByteArray LoadRecordPhoto(Db &db, const QString &table, const QString &keyColumn, qint64 key);
// Stores the file contents unchanged, in one transaction. False when nothing was stored.
bool StoreRecordPhoto(Db &db, const QString &table, const QString &keyColumn, qint64 key,
                      const QByteArray &contents);
void ClearRecordPhoto(Db &db, const QString &table, const QString &keyColumn, qint64 key);

} // namespace vorda
