#include "base/Permission.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"

namespace vorda {

namespace {

Db &connection()
{
    if (!frmData)
        throw DbError(QString(), QStringLiteral("no database connection"));
    return frmData->db();
}

// An empty text is stored as an empty text, never as NULL.
QString logText(const QString &text)
{
    const QString t = text.trimmed();
    return t.isNull() ? QStringLiteral("") : t;
}

} // namespace

bool CheckPermission(int permissionId)
{
    bool numeric = false;
    const qint64 userId = SysParas.UserID.trimmed().toLongLong(&numeric);
    if (!numeric)
        return false; // nobody logged in

    // Read at every test, never kept: a right withdrawn, a user disabled, deleted or no longer
    // an administrator on any workstation counts from this user's next action on. One row by
    // the user's key and the permission table's key.
    Query q = connection().query(
        QStringLiteral("select u.FIfAdmin, p.FPermissionID from cq_user u "
                       "left join cq_UserPermission p on p.FUserID=u.FUserID and "
                       "p.FPermissionID=? where u.FUserID=? and u.FValid=1"),
        {permissionId, userId});
    if (!q.next())
        return false;
    return q.text(0).trimmed() == QLatin1String("1") || !q.value(1).isNull();
}

void RequireAdministrator(Db &db)
{
    RequireAdministrator(db, SysParas.UserID);
}

void RequireAdministrator(Db &db, const QString &userId)
{
    if (!db.inTransaction())
        throw std::logic_error("RequireAdministrator belongs inside the write's transaction");
    bool numeric = false;
    const qint64 id = userId.trimmed().toLongLong(&numeric);
    if (!numeric)
        throw PermissionRefused();
    // SQLite: the write already holds the database's write lock. PostgreSQL: the row is held
    // until the commit, so a demotion waits for the write, or the write sees the demotion.
    const QString lock = db.isPg() ? QStringLiteral(" for share") : QString();
    if (db.scalarText(QStringLiteral("select FUserID from cq_user where FUserID=? and FValid=1 "
                                     "and FIfAdmin=1") +
                          lock,
                      {id})
            .isEmpty())
        throw PermissionRefused();
}

void WriteOperationLog(const QString &module, const QString &action, const QString &memo)
{
    WriteOperationLog(connection(), module, action, memo);
}

void WriteOperationLog(Db &db, const QString &module, const QString &action, const QString &memo)
{
    const QString user = SysParas.UserName.isNull() ? QStringLiteral("") : SysParas.UserName;
    // One writing action of its own (or part of the caller's): a busy database is waited out.
    RunWriteAction(db, [&] {
        db.exec(QStringLiteral("insert into piOperation(FUserName,FModule,FFunction,FMemo) "
                               "values(?,?,?,?)"),
                {user, logText(module), logText(action), logText(memo)});
    });
}

} // namespace vorda
