/*
 * Lists, loads, saves and deletes the print parameters kept in cqprintpara. The loads share one
 * select list and rowOf, which also records a ShownRow of the row as read. Saves and deletes pass
 * such a row back, so a row removed or stored differently since it was read is refused. Input
 * checks run before any write; the check for a free name and the write then run under a table lock
 * inside one write action.
 */
#include "db/PrintParas.h"

#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"

#include <stdexcept>

namespace vorda {

namespace {

// Keys travel as the grid's text; the column is a number.
qint64 keyOf(const QString &itemId)
{
    if (const std::optional<qint64> key = KeyFromText(itemId))
        return *key;
    // A non-numeric ID throws rather than being bound as a key.
    throw std::invalid_argument("print parameter key is not a number");
}

// FItemID and FName are also the columns a parameter is known by (kPrintParaNaming).
const char *const kColumns = "select FItemID, FName, FValue";

PrintParaRow rowOf(const Query &q)
{
    return {q.text(0), q.text(1), q.text(2), ShownRowOf(q, kPrintParaNaming)};
}

} // namespace

std::vector<PrintParaRow> LoadPrintParaRows(Db &db)
{
    std::vector<PrintParaRow> rows;
    Query q =
        db.query(QLatin1String(kColumns) + QStringLiteral(" from cqprintpara where FHide=0 "
                                                          "order by FIndex asc, FItemID asc"));
    while (q.next())
        rows.push_back(rowOf(q));
    return rows;
}

std::optional<PrintParaRow> LoadPrintPara(Db &db, const QString &itemId)
{
    Query q =
        db.query(QLatin1String(kColumns) + QStringLiteral(" from cqprintpara where FItemID=?"),
                 {keyOf(itemId)});
    if (!q.next())
        return std::nullopt;
    return rowOf(q);
}

std::optional<PrintParaFailure> SavePrintPara(Db &db, bool isNew, const QString &itemId,
                                              const QString &name, const QString &value,
                                              const ShownRow &read)
{
    // These checks need no database and return before the write action, naming the field the
    // failure belongs to.
    const QString n = TrimBlanks(name);
    const QString v = TrimBlanks(value);
    if (n.isEmpty())
        return PrintParaFailure{QStringLiteral("必须输入参数名称！"), PrintParaFailure::Name};
    if (v.isEmpty())
        return PrintParaFailure{QStringLiteral("必须输入打印文本！"), PrintParaFailure::Value};
    if (n == QString::fromUtf8(kBlankPrintParaName))
        return PrintParaFailure{
            QStringLiteral("参数名称【空白内容】为系统内置参数，不能使用，请更改！"),
            PrintParaFailure::Name};

    std::optional<PrintParaFailure> failed;
    RunWriteAction(db, [&] {
        // Each run of the lambda starts with no failure, so a result from an earlier run cannot
        // carry over.
        failed.reset();
        // The name check and the write under one lock: two workstations cannot both find a
        // name free and both take it.
        db.lockTable(QStringLiteral("cqprintpara"));
        RequireAdministrator(db);
        if (!isNew) {
            // Only the row the editor read: not one deleted since, nor one stored otherwise.
            const QString stale = SavedRowRefusal(db, kPrintParaNaming, keyOf(itemId), read);
            if (!stale.isEmpty()) {
                failed = PrintParaFailure{stale, PrintParaFailure::None};
                return;
            }
        }
        QString sql = QStringLiteral("select FItemID from cqprintpara where FName=?");
        Params params{n};
        if (!isNew) {
            // An edit excludes its own row, so saving a parameter under its current name passes.
            sql += QStringLiteral(" and FItemID<>?");
            params << keyOf(itemId);
        }
        if (!db.scalarText(sql, params).isEmpty()) {
            failed = PrintParaFailure{QStringLiteral("【参数名称】已经使用，请重新输入！"),
                                      PrintParaFailure::Name};
            return;
        }
        if (isNew) {
            // The key and position are taken under the lock, and the new row is stored visible
            // (FHide 0).
            const QString key =
                GetNextID(db, QStringLiteral("cqprintpara"), QStringLiteral("FItemID"), QString());
            const int position = GetNextIndex(db, QStringLiteral("cqprintpara"));
            db.exec(QStringLiteral("insert into cqprintpara(FItemID,FName,FValue,FHide,FIndex) "
                                   "values (?,?,?,0,?)"),
                    {key.toLongLong(), n, v, position});
        } else {
            db.exec(QStringLiteral("update cqprintpara set FName=?, FValue=? where FItemID=?"),
                    {n, v, keyOf(itemId)});
        }
    });
    return failed;
}

QString DeletePrintPara(Db &db, const ShownRow &listed)
{
    QString refused;
    RunWriteAction(db, [&] {
        db.lockTable(QLatin1String(kPrintParaNaming.table));
        RequireAdministrator(db);
        refused = ShownRowRefusal(db, kPrintParaNaming, listed, RowAct::Delete);
        // The delete runs only when the refusal check returns no text; that same text goes back to
        // the caller and is empty on success.
        if (refused.isEmpty())
            db.exec(QStringLiteral("delete from cqprintpara where FItemID=?"), {listed.key});
    });
    return refused;
}

} // namespace vorda
