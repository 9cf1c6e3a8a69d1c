/*
 * Holds the fixed table of the six auxiliary lists and reads, adds, renames and deletes their
 * entries. The lookups return pointers into that static table, so an AuxList that is found stays
 * valid for the whole program. A save checks the name and the required choice before it writes. It
 * then runs as one write action that locks the table, refuses a renamed entry stored otherwise
 * than read, and refuses an exact duplicate name. Deletes go through WriteShownRow.
 */
#include "masterdata/AuxLists.h"

#include "base/SqlValues.h"
#include "base/WriteAction.h"

namespace vorda {

namespace {

// Listed in the order of the window's tree. Storage places have a third column, FStock, but may
// leave it empty; only warehouses require their FType.
const AuxList kLists[] = {
    {"计量单位", "cqunit", "", "", "", false},
    {"颜色设置", "cqcolor", "", "", "", false},
    {"包装设置", "cqpack", "", "", "", false},
    {"部门设置", "cqdepartment", "", "", "", false},
    {"仓库设置", "cqstock", "FType", "仓库类别", "仓库类型:", true},
    {"仓位设置", "cqstockplace", "FStock", "所属仓库", "所属仓库:", false},
};

bool hasThird(const AuxList &list)
{
    // An empty third-column name means the list has only FItemID and FName.
    return list.third[0] != '\0';
}

} // namespace

std::span<const AuxList> AuxLists()
{
    return kLists;
}

const AuxList *FindAuxListByTitle(const QString &title)
{
    for (const AuxList &l : kLists)
        if (title == QString::fromUtf8(l.title))
            return &l;
    return nullptr;
}

const AuxList *FindAuxListByTable(const QString &table)
{
    // Tables match regardless of letter case, so "CQUNIT" finds cqunit. Titles must match exactly.
    for (const AuxList &l : kLists)
        if (table.compare(QLatin1String(l.table), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

RowNaming AuxListNaming(const AuxList &list)
{
    return RowNaming{list.table, "FItemID", "FName"};
}

QStringList WarehouseTypes()
{
    return {QStringLiteral("产品类型"), QStringLiteral("材料类型")};
}

std::vector<AuxEntry> LoadAuxList(Db &db, const AuxList &list)
{
    // Lists without a third column select NULL in its place. Column 2 therefore always exists, and
    // ShownRowOf reads from column 3 for every list.
    const QString third = hasThird(list) ? QLatin1String(list.third) : QStringLiteral("NULL");
    const RowNaming naming = AuxListNaming(list);
    Query q = db.query(QStringLiteral("select FItemID, FName, ") + third + QLatin1Char(',') +
                       ShownRowColumns(naming) + QStringLiteral(" from ") +
                       QLatin1String(list.table) + QStringLiteral(" order by FItemID asc"));
    std::vector<AuxEntry> out;
    while (q.next())
        out.push_back({q.text(0), q.text(1), q.text(2), ShownRowOf(q, naming, 3)});
    return out;
}

QStringList WarehouseNames(Db &db)
{
    QStringList names;
    Query q = db.query(QStringLiteral("select fname from cqstock order by FItemID"));
    while (q.next())
        names << q.text(0);
    return names;
}

AuxSaveResult SaveAuxEntry(Db &db, const AuxList &list, bool isNew, int itemId, const QString &name,
                           const QString &choice, const ShownRow &read)
{
    AuxSaveResult r;
    const QString n = name.trimmed();
    const QString c = choice.trimmed();
    // Validation happens before any write. An empty trimmed name, or a missing choice where one is
    // required, returns without touching the database.
    if (n.isEmpty()) {
        r.outcome = AuxSaveResult::EmptyName;
        r.message = QStringLiteral("必须输入【名称】！");
        return r;
    }
    if (list.thirdRequired && c.isEmpty()) {
        r.outcome = AuxSaveResult::NoType;
        r.message = QStringLiteral("必须选择【仓库类型】！");
        return r;
    }
    const QString table = QLatin1String(list.table);
    RunWriteAction(db, [&] {
        // r is reset at the start of the action, so each run of it starts from an empty result.
        r = AuxSaveResult{};
        // The table is locked before the stale and name checks, so the checks and the insert or
        // update happen under the same lock.
        db.lockTable(table);
        if (!isNew) {
            r.message = SavedRowRefusal(db, AuxListNaming(list), itemId, read);
            if (!r.message.isEmpty()) {
                r.outcome = AuxSaveResult::Stale;
                return;
            }
        }
        // Both engines compare with letter case here: only the exact name is taken.
        QString sql =
            QStringLiteral("select count(*) from ") + table + QStringLiteral(" where FName=?");
        Params p{n};
        if (!isNew) {
            // A rename leaves out the entry's own row, so saving an entry under its own name is
            // allowed.
            sql += QStringLiteral(" and FItemID<>?");
            p << itemId;
        }
        if (db.scalar(sql, p).toInt() > 0) {
            r.outcome = AuxSaveResult::NameTaken;
            r.message = QStringLiteral("【名称】已经使用，请重新输入！");
            return;
        }
        const QString third = QLatin1String(list.third);
        if (isNew) {
            // The new key comes from GetNextID over FItemID and is returned in r.key.
            r.key = GetNextID(db, table, QStringLiteral("FItemID"), QString()).toInt();
            if (hasThird(list))
                db.exec(QStringLiteral("insert into ") + table + QStringLiteral("(FItemID,FName,") +
                            third + QStringLiteral(") values (?,?,?)"),
                        {r.key, n, NotNullText(c)});
            else
                db.exec(QStringLiteral("insert into ") + table +
                            QStringLiteral("(FItemID,FName) values (?,?)"),
                        {r.key, n});
        } else {
            r.key = itemId;
            if (hasThird(list))
                db.exec(QStringLiteral("update ") + table + QStringLiteral(" set FName=?,") +
                            third + QStringLiteral("=? where FItemID=?"),
                        {n, NotNullText(c), itemId});
            else
                db.exec(QStringLiteral("update ") + table +
                            QStringLiteral(" set FName=? where FItemID=?"),
                        {n, itemId});
        }
    });
    return r;
}

QString DeleteAuxEntry(Db &db, const AuxList &list, const ShownRow &listed)
{
    // The delete runs only inside WriteShownRow, after it has compared the stored row with
    // `listed`.
    return WriteShownRow(db, AuxListNaming(list), listed, RowAct::Delete, [&] {
        db.exec(QStringLiteral("delete from ") + QLatin1String(list.table) +
                    QStringLiteral(" where FItemID=?"),
                {listed.key});
    });
}

} // namespace vorda
