/*
 * Implements the helpers the master-data records share. The duplicate test lets the database
 * narrow candidates with upper() and then rechecks each one with FieldKey. The photo column is
 * read and written for one row. Operation-log entries are written inside the change's own
 * transaction. StoreRecordPhoto updates only through WriteShownRow, after the row is found
 * unchanged. RunLoggedWriteAction logs only a change that reports it changed something.
 */
#include "masterdata/MasterRecords.h"

#include "base/GridTypes.h"
#include "base/Permission.h"
#include "base/WriteAction.h"

namespace vorda {

bool TakenIgnoringAsciiCase(Db &db, const QString &table, const QString &expression,
                            const QString &value, const QString &keyColumn, qint64 excludeKey,
                            const QString &scope)
{
    // upper() only narrows the candidates; each row it lets through is compared again below.
    QString sql = QStringLiteral("select ") + expression + QStringLiteral(" from ") + table +
                  QStringLiteral(" where upper(") + expression + QStringLiteral(")=upper(?)");
    Params p{value};
    if (!scope.isEmpty())
        sql += QStringLiteral(" and ") + scope;
    // A key of 0 or less means a new record, so no row is excluded.
    if (excludeKey > 0) {
        sql += QStringLiteral(" and ") + keyColumn + QStringLiteral("<>?");
        p << excludeKey;
    }
    Query q = db.query(sql, p);
    // FieldKey decides the match; the first candidate whose key equals the value's returns true.
    const QString wanted = FieldKey(value);
    while (q.next())
        if (FieldKey(q.text(0)) == wanted)
            return true;
    return false;
}

QByteArray LoadRecordPhoto(Db &db, const QString &table, const QString &keyColumn, qint64 key)
{
    Query q = db.query(QStringLiteral("select FPhoto from ") + table + QStringLiteral(" where ") +
                           keyColumn + QStringLiteral("=?"),
                       {key});
    // A missing row and a NULL photo both give an empty array.
    if (!q.next() || q.value(0).isNull())
        return QByteArray();
    return q.value(0).toByteArray();
}

QString StoreRecordPhoto(Db &db, const RowNaming &naming, const ShownRow &row,
                         const QByteArray &contents)
{
    const QString where =
        QStringLiteral(" where ") + QLatin1String(naming.keyColumn) + QStringLiteral("=?");
    const QString table = QLatin1String(naming.table);
    return WriteShownRow(db, naming, row, RowAct::Save, [&] {
        // Empty contents set the column to NULL rather than storing an empty value.
        if (contents.isEmpty())
            db.exec(QStringLiteral("update ") + table + QStringLiteral(" set FPhoto=NULL") + where,
                    {row.key});
        else
            db.exec(QStringLiteral("update ") + table + QStringLiteral(" set FPhoto=?") + where,
                    {contents, row.key});
    });
}

void WriteOperationLog(Db &db, const std::optional<ChangeLogEntry> &entry)
{
    if (!entry)
        return;
    // memoAfterChange runs only here, after the change is written, so it reads the texts as
    // stored.
    const QString memo = entry->memoAfterChange ? entry->memoAfterChange(db) : entry->memo;
    WriteOperationLog(db, entry->module, entry->action, memo);
}

bool RunLoggedWriteAction(Db &db, const ChangeLogEntry &entry, const std::function<bool()> &change)
{
    bool changed = false;
    // The entry is written in the same write action, and only when change returned true.
    RunWriteAction(db, [&] {
        changed = change();
        if (changed)
            WriteOperationLog(db, entry);
    });
    return changed;
}

} // namespace vorda
