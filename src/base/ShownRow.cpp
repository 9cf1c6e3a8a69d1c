/*
 * Reads the key and naming columns of a master-data row and refuses a delete or save when the row
 * stored under that key no longer carries the names that were read. ShownRowColumns and ShownRowOf
 * fix one column order for every read. ReadShownRow and ShownRowRefusal compare the stored names
 * with the shown ones. WriteShownRow locks the table, checks and writes inside one write action.
 */
#include "base/ShownRow.h"

#include "base/SqlValues.h"
#include "base/WriteAction.h"

namespace vorda {

namespace {

// Names are counted as commas plus one: "FNAME,FACCOUNT" gives 2.
int nameCount(const RowNaming &naming)
{
    return int(QString::fromLatin1(naming.nameColumns).count(QLatin1Char(','))) + 1;
}

} // namespace

QString ShownRowRefusalText(RowAct act, bool gone)
{
    const QString verb = act == RowAct::Delete ? QStringLiteral("删除") : QStringLiteral("保存");
    if (gone)
        return QStringLiteral("该记录已在别处被删除，不能") + verb + QStringLiteral("。");
    return QStringLiteral("该记录已在别处被修改，不能") + verb +
           QStringLiteral("。请重新查询后再操作。");
}

QString ShownRowColumns(const RowNaming &naming)
{
    return QLatin1String(naming.keyColumn) + QLatin1Char(',') +
           QLatin1String(naming.nameColumns);
}

ShownRow ShownRowOf(const Query &q, const RowNaming &naming, int first)
{
    // The key is at `first` and the names follow at first+1 onwards, in the order ShownRowColumns
    // writes them.
    ShownRow row{q.value(first).toLongLong(), {}};
    const int names = nameCount(naming);
    for (int i = 1; i <= names; ++i)
        row.names << q.text(first + i);
    return row;
}

ShownRow ListedRowOf(const std::vector<ShownRow> &rows, qint64 key)
{
    for (const ShownRow &r : rows)
        if (r.key == key)
            return r;
    return {key, {}};
}

ShownRow ListedRowOf(const std::vector<ShownRow> &rows, const QString &keyText)
{
    const std::optional<qint64> key = KeyFromText(keyText);
    // Text that is no key yields key 0, which ShownRowRefusal reports as gone.
    return key ? ListedRowOf(rows, *key) : ShownRow{};
}

ShownRow ReadShownRow(Db &db, const RowNaming &naming, qint64 key)
{
    Query q = db.query(QStringLiteral("select ") + ShownRowColumns(naming) +
                           QStringLiteral(" from ") + QLatin1String(naming.table) +
                           QStringLiteral(" where ") + QLatin1String(naming.keyColumn) +
                           QStringLiteral("=?"),
                       {key});
    return q.next() ? ShownRowOf(q, naming) : ShownRow{};
}

QString ShownRowRefusal(Db &db, const RowNaming &naming, const ShownRow &shown, RowAct act)
{
    // A row never stored, or one not found in the list, is refused as gone without a read.
    if (shown.key == 0)
        return ShownRowRefusalText(act, true);
    const ShownRow stored = ReadShownRow(db, naming, shown.key);
    if (stored.key == 0)
        return ShownRowRefusalText(act, true);
    // Only the naming columns are compared, in order and exactly, so other fields changed
    // elsewhere do not refuse.
    if (stored.names != shown.names)
        return ShownRowRefusalText(act, false);
    return QString();
}

QString SavedRowRefusal(Db &db, const RowNaming &naming, qint64 key, const ShownRow &read)
{
    // A key other than the one read becomes key 0 and is refused as gone.
    return ShownRowRefusal(db, naming, read.key == key ? read : ShownRow{}, RowAct::Save);
}

QString WriteShownRow(Db &db, const RowNaming &naming, const ShownRow &shown, RowAct act,
                      const std::function<void()> &write)
{
    QString refused;
    RunWriteAction(db, [&] {
        // The table is locked before the check so that no other write can change the row between
        // the check and `write`. When the row is refused, `write` is never called.
        db.lockTable(QLatin1String(naming.table));
        refused = ShownRowRefusal(db, naming, shown, act);
        if (refused.isEmpty())
            write();
    });
    return refused;
}

} // namespace vorda
