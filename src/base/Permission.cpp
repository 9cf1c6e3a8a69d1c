#include "base/Permission.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"

#include <QSet>

namespace vorda {

namespace {

// The granted identifiers of one user on one connection. A rights window that changes them
// calls InvalidatePermissions(); another workstation's change shows at the next login.
struct RightsCache {
    bool loaded = false;
    const Db *connection = nullptr;
    QString userId;
    QSet<qint64> granted;
};

RightsCache &rightsCache()
{
    static RightsCache cache;
    return cache;
}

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
    if (SysParas.IfAdmin == QLatin1String("1"))
        return true;

    bool numeric = false;
    const qint64 userId = SysParas.UserID.trimmed().toLongLong(&numeric);
    if (!numeric)
        return false; // nobody logged in

    Db &db = connection();
    RightsCache &cache = rightsCache();
    if (!cache.loaded || cache.connection != &db || cache.userId != SysParas.UserID) {
        QSet<qint64> granted;
        Query q =
            db.query(QStringLiteral("select FPermissionID from cq_UserPermission where FUserID=?"),
                     {userId});
        while (q.next())
            granted.insert(q.value(0).toLongLong());
        cache.granted = std::move(granted);
        cache.connection = &db;
        cache.userId = SysParas.UserID;
        cache.loaded = true;
    }
    return cache.granted.contains(permissionId);
}

void InvalidatePermissions()
{
    RightsCache &cache = rightsCache();
    cache.loaded = false;
    cache.connection = nullptr;
    cache.userId.clear();
    cache.granted.clear();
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
