#pragma once
// Pieces the master-data records share: the duplicate test of a name or code, and the photo
// column of a record.
//
// Table, column and expression arguments are program constants; values are bound.

#include "base/Db.h"
#include "base/ShownRow.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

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
// Stores the file contents unchanged as the photo of the row as its editor read it, or clears
// the photo (empty contents), in one write action (WriteShownRow): the refusal when the row
// stored under its key is no longer the one read, nothing written; "" when done.
QString StoreRecordPhoto(Db &db, const RowNaming &naming, const ShownRow &row,
                         const QByteArray &contents);

// The operation-log entry of one change to the master data. A window decides the texts and hands
// the entry to whatever writes the change, which writes it in the change's own transaction: a
// change is never kept without its entry.
struct ChangeLogEntry {
    QString module;
    QString action;
    QString memo;
    // When set, the memo is read from the database once the change is written (the texts of a
    // record as saved) and replaces `memo`.
    std::function<QString(Db &)> memoAfterChange;
};

// Writes the entry, if any, on `db`, inside the caller's transaction.
void WriteOperationLog(Db &db, const std::optional<ChangeLogEntry> &entry);

// Runs `change` and, when it reports that it changed something, writes `entry`, in one
// transaction (RunWriteAction). Returns what `change` returned.
bool RunLoggedWriteAction(Db &db, const ChangeLogEntry &entry, const std::function<bool()> &change);

} // namespace vorda
