#pragma once
// The rights model: CheckPermission guards every function and action on data, WriteOperationLog
// leaves the trail the operation log viewer shows. Both act for the current user of SysParas on
// the data module's connection.
//
// A permission identifier is six digits: the four-digit module number and a two-digit action
// code (10 open/view/search, 11 add and edit, 12 delete, 13 print/preview/export, 14 re-open,
// 15 void, 16 sign back, 17-19 module-specific). Identifier 0 marks what only administrators do.

#include "base/Db.h"

#include <QString>

#include <stdexcept>

namespace vorda {

// Refusal text the callers show (information icon) when CheckPermission says no.
inline constexpr const char *kNoPermissionText = "您没有权限进行此操作！请咨询系统管理员。";

// True when the current user (SysParas.UserID) may perform the action: the user's row must
// still be there and enabled (FValid 1); an administrator (FIfAdmin 1 in that row) passes, anyone
// else needs a cq_UserPermission row with this identifier, 0 included. Read from the database at
// every call, so another workstation's change counts at once. Shows nothing; database errors
// propagate.
bool CheckPermission(int permissionId);

// A right withdrawn on another workstation counts in windows opened before it too: the writes
// that only administrators make (users, rights, clearing, settings) test the right again inside
// their own transaction, and a refusal is this exception, whose what() is kNoPermissionText.
class PermissionRefused : public std::runtime_error {
public:
    PermissionRefused() : std::runtime_error(kNoPermissionText) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// Inside a write's transaction: throws PermissionRefused unless the user `userId` (by default
// the current user, SysParas.UserID) is still there, enabled and an administrator. On
// PostgreSQL the user's row is locked against a change until the write ends, so a demotion
// elsewhere comes either wholly before the write (which it refuses) or wholly after it.
void RequireAdministrator(Db &db);
void RequireAdministrator(Db &db, const QString &userId);

// Appends one piOperation entry for the current user: UserName as it stands, module, action and
// memo trimmed. The database stamps the key and the time. Database errors propagate.
void WriteOperationLog(const QString &module, const QString &action, const QString &memo);
// The same entry on a given connection: lets an action write its entry inside its own
// transaction, so the entry and the change are kept or lost together.
void WriteOperationLog(Db &db, const QString &module, const QString &action, const QString &memo);

} // namespace vorda
