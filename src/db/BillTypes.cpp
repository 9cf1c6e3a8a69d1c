/*
 * Reads and updates rows of cqStockBillType. Both loaders select the same five columns through
 * kColumns and turn each row into a BillTypeRow with rowOf. LoadBillType and SaveBillType first
 * turn the type id text into a number with kindOf, which throws std::invalid_argument when it is
 * not one, so a bad id fails before any query. SaveBillType rejects an empty trimmed caption or
 * prefix before it touches the database, then runs the uniqueness checks and the update inside one
 * RunWriteAction.
 */
#include "db/BillTypes.h"

#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"

#include <stdexcept>

namespace vorda {

namespace {

qint64 kindOf(const QString &typeId)
{
    if (const std::optional<qint64> key = KeyFromText(typeId))
        return *key;
    throw std::invalid_argument("bill kind is not a number");
}

BillTypeRow rowOf(const Query &q)
{
    // The positions must match the select list of kColumns: FTypeID, FName, FCaptionName, FPrefix,
    // FDescription.
    return {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)};
}

const char *const kColumns = "select FTypeID, FName, FCaptionName, FPrefix, FDescription "
                             "from cqStockBillType";

} // namespace

std::vector<BillTypeRow> LoadBillTypeRows(Db &db)
{
    std::vector<BillTypeRow> rows;
    Query q =
        db.query(QString::fromLatin1(kColumns) + QStringLiteral(" where FHide=0 order by FTypeID"));
    while (q.next())
        rows.push_back(rowOf(q));
    return rows;
}

std::optional<BillTypeRow> LoadBillType(Db &db, const QString &typeId)
{
    Query q = db.query(QString::fromLatin1(kColumns) + QStringLiteral(" where FTypeID=?"),
                       {kindOf(typeId)});
    if (!q.next())
        return std::nullopt;
    return rowOf(q);
}

std::optional<BillTypeFailure> SaveBillType(Db &db, const QString &typeId, const QString &caption,
                                            const QString &prefix, const QString &description)
{
    const QString c = TrimBlanks(caption);
    const QString p = TrimBlanks(prefix);
    const QString d = TrimBlanks(description);
    if (c.isEmpty())
        return BillTypeFailure{QStringLiteral("必须输入【显示名称】！"), BillTypeFailure::Caption};
    if (p.isEmpty())
        return BillTypeFailure{QStringLiteral("必须输入【编号前缀】！"), BillTypeFailure::Prefix};

    const qint64 kind = kindOf(typeId);
    std::optional<BillTypeFailure> failed;
    RunWriteAction(db, [&] {
        // Cleared at the start of the action, so only what this run of the checks found is
        // returned.
        failed.reset();
        // Checked and written under one lock: two workstations cannot both find a prefix free.
        db.lockTable(QStringLiteral("cqStockBillType"));
        RequireAdministrator(db);
        // FTypeID<>? leaves the kind itself out: saving a kind with its own unchanged caption or
        // prefix passes, while a match on any other row, hidden or not, fails.
        if (!db.scalarText(QStringLiteral("select FTypeID from cqStockBillType "
                                          "where FTypeID<>? and FCaptionName=?"),
                           {kind, c})
                 .isEmpty()) {
            failed = BillTypeFailure{QStringLiteral("【显示名称】已经使用，请重新输入！"),
                                     BillTypeFailure::Caption};
            return;
        }
        if (!db.scalarText(QStringLiteral("select FTypeID from cqStockBillType "
                                          "where FTypeID<>? and FPrefix=?"),
                           {kind, p})
                 .isEmpty()) {
            failed = BillTypeFailure{QStringLiteral("【编号前缀】已经使用，请重新输入！"),
                                     BillTypeFailure::Prefix};
            return;
        }
        // Reached only when both checks passed; if no row has this FTypeID, nothing changes and no
        // failure is returned.
        db.exec(QStringLiteral("update cqStockBillType set FCaptionName=?, FPrefix=?, "
                               "FDescription=? where FTypeID=?"),
                {c, p, d, kind});
    });
    // An empty result means the row was written.
    return failed;
}

} // namespace vorda
