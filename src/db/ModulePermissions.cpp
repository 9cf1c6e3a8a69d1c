/*
 * Reads and writes the module permission tables for the permission window. SubModuleIds lists a
 * root module's children. LoadModulePermissions lists their definitions and marks the ones the
 * user holds, using a single read of the user's grants. GrantPermissions and
 * GenerateModulePermissions each change rows in one transaction after the administrator check and
 * log under kModuleLogModule.
 */
#include "db/ModulePermissions.h"

#include "base/Permission.h"
#include "db/Users.h"

#include <QSet>

#include <algorithm>

namespace vorda {

namespace {

// Every permission id the user holds, gathered into a set for quick lookup while rows are marked.
QSet<qint64> grantedIds(Db &db, qint64 userId)
{
    QSet<qint64> ids;
    Query q = db.query(
        QStringLiteral("select FPermissionID from cq_UserPermission where FUserID=?"), {userId});
    while (q.next())
        ids.insert(q.value(0).toLongLong());
    return ids;
}

QString idList(QList<qint64> ids)
{
    // Sorted so the log memo lists ids in rising order whatever the tick order: 1213 and 1011
    // become "1011,1213".
    std::sort(ids.begin(), ids.end());
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

} // namespace

QList<int> SubModuleIds(Db &db, int rootModuleId)
{
    QList<int> ids;
    Query q = db.query(QStringLiteral("select FModuleID from cq_Module where FParentID=? "
                                      "order by FIndex, FModuleID"),
                       {rootModuleId});
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

std::vector<ModulePermissionRow> LoadModulePermissions(Db &db, const QList<int> &moduleIds,
                                                       qint64 userId)
{
    std::vector<ModulePermissionRow> rows;
    // Returns early on an empty list, because "in ()" is not valid SQL.
    if (moduleIds.isEmpty())
        return rows;
    QStringList marks;
    Params params;
    // One placeholder per module id, so the ids are bound rather than spliced into the text.
    for (int id : moduleIds) {
        marks << QStringLiteral("?");
        params << id;
    }
    Query q = db.query(QStringLiteral("select FPerssionID,FModuleID,FName from cq_ModulePermission "
                                      "where FModuleID in (") +
                           marks.join(QLatin1Char(',')) +
                           QStringLiteral(") order by FModuleID, FIndex, FPerssionID"),
                       params);
    while (q.next()) {
        ModulePermissionRow r;
        r.FPerssionID = q.value(0).toLongLong();
        r.FModuleID = q.value(1).toInt();
        r.FName = q.text(2);
        rows.push_back(r);
    }
    const QSet<qint64> granted = grantedIds(db, userId);
    for (ModulePermissionRow &r : rows)
        r.granted = granted.contains(r.FPerssionID);
    return rows;
}

void GrantPermissions(Db &db, qint64 userId, const std::vector<PermissionTick> &ticks)
{
    Db::Transaction t(db);
    db.lockTable(QStringLiteral("cq_user"));
    RequireAdministrator(db);
    const std::optional<UserRow> user = LoadUser(db, userId);
    if (!user)
        throw UserActionRefused(UserTexts::UserGone);
    const QSet<qint64> before = grantedIds(db, userId);
    QList<qint64> added;
    QList<qint64> removed;
    for (const PermissionTick &tick : ticks) {
        // Deletes first and then inserts only when granted. A tick for a right already held never
        // leaves two rows, and a repeated tick settles on its last state.
        db.exec(QStringLiteral("delete from cq_UserPermission where FUserID=? and FPermissionID=?"),
                {userId, tick.permissionId});
        if (tick.granted)
            db.exec(QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) "
                                   "values (?,?)"),
                    {userId, tick.permissionId});
        // Changes are judged against the grants read before the loop, and each id enters a list at
        // most once, so repeated or unchanged ticks add nothing to the memo.
        const bool had = before.contains(tick.permissionId);
        if (tick.granted && !had && !added.contains(tick.permissionId))
            added << tick.permissionId;
        else if (!tick.granted && had && !removed.contains(tick.permissionId))
            removed << tick.permissionId;
    }
    // No log entry is written when nothing changed.
    if (!added.isEmpty() || !removed.isEmpty()) {
        QString memo = QStringLiteral("用户【") + user->FUserName + QStringLiteral("】");
        if (!added.isEmpty())
            memo += QStringLiteral(" 授予:") + idList(added);
        if (!removed.isEmpty())
            memo += QStringLiteral(" 撤销:") + idList(removed);
        WriteOperationLog(db, QString::fromUtf8(kModuleLogModule), QStringLiteral("分配权限"),
                          memo);
    }
    t.commit();
}

int GenerateModulePermissions(Db &db, int moduleId, const QString &moduleName,
                              const std::vector<GeneratorBox> &boxes)
{
    Db::Transaction t(db);
    RequireAdministrator(db);
    // Every old definition of the module is removed first. Grants in cq_UserPermission that point
    // at ids no longer generated are not removed.
    db.exec(QStringLiteral("delete from cq_ModulePermission where FModuleID=?"), {moduleId});
    int written = 0;
    for (const GeneratorBox &b : boxes) {
        // Unticked boxes and codes outside 10..18 are skipped. Codes 10 to 13 are written even
        // with a blank name, giving an FName that ends in "-".
        if (!b.ticked || b.code < 10 || b.code > 18)
            continue;
        const QString name = b.name.trimmed();
        if (b.code >= 14 && name.isEmpty())
            continue;
        db.exec(
            QStringLiteral("insert into cq_ModulePermission(FPerssionID,FModuleID,FName,FIndex) "
                           "values (?,?,?,?)"),
            {qint64(moduleId) * 100 + b.code, moduleId, moduleName + QLatin1Char('-') + name,
             b.code - 9});
        ++written;
    }
    // Logged even when no box produced a definition.
    WriteOperationLog(db, QString::fromUtf8(kModuleLogModule), QStringLiteral("生成权限子项"),
                      moduleName);
    t.commit();
    return written;
}

} // namespace vorda
