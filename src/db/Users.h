#pragma once
// Users of the system (cq_user) and the rules that keep them usable: user names are unique
// without regard to letter case, at least one enabled administrator always remains, and nobody
// deletes or disables the account they are working under. Every password set here is stored as
// an Argon2id hash of the text as typed, blanks included (the login compares it so); the empty
// password is the hash of the empty text.
//
// Each writing routine is one transaction that re-checks its rules inside it (another
// workstation may have changed the users since the window asked) and writes its operation-log
// entry, naming the user acted on and never a password or hash.

#include "base/Db.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace vorda {

// The built-in administrator's name: it can be neither enabled nor disabled.
inline constexpr const char *kAdminUserName = "系统管理员";

// Texts of the user windows.
namespace UserTexts {
inline constexpr const char *NameRequired = "必须输入用户名称！";
inline constexpr const char *TypeRequired = "必须输入用户类型！";
inline constexpr const char *PasswordsDiffer = "两次输入的密码不相同，请重新输入。";
inline constexpr const char *NameTaken = "【用户名称】已经使用，请重新输入！";
inline constexpr const char *CannotDeleteSelf = "当前登录用户不能删除！";
inline constexpr const char *CannotDeleteAdmin = "系统管理员不能删除！";
inline constexpr const char *AdminNotSettable = "系统管理员不允许进行此设置！";
inline constexpr const char *CannotDisableSelf = "当前登录用户不能设置为失效！";
inline constexpr const char *LastAdmin = "至少要保留一个生效的系统管理员！";
inline constexpr const char *UserGone = "该用户已不存在，请重新打开用户列表。";
inline constexpr const char *AdminNeedsNoRights = "系统管理员无须分配权限。";
inline constexpr const char *AdminRightsNotCopied = "系统管理员权限不允许复制！";
inline constexpr const char *CopyTargetInvalid = "选择用户出错，请重新选择！";
inline constexpr const char *WrongOldPassword = "原密码有误，请正确输入原来的密码。";
inline constexpr const char *PasswordNotChanged =
    "密码更改失败：当前登录用户已被更名或删除，请重新登录。";
} // namespace UserTexts

// Module text of the operation-log entries of the user list.
inline constexpr const char *kUserLogModule = "用户权限管理";

// A rule refused the action; what() is the text to show.
class UserActionRefused : public std::runtime_error {
public:
    explicit UserActionRefused(const char *text) : std::runtime_error(text) {}
    explicit UserActionRefused(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

struct UserRow {
    qint64 FUserID = 0;
    QString FUsreCode;
    QString FUserName;
    bool valid = false; // FValid 1: may log in
    bool admin = false; // FIfAdmin 1: passes every permission test
    QString FDescription;
};

// Who is working: the logged-in user of SysParas.
struct ActingUser {
    QString UserID;
    QString UserName;
};
ActingUser CurrentActingUser();

// Every user in FUserID order.
std::vector<UserRow> LoadUserList(Db &db);
std::optional<UserRow> LoadUser(Db &db, qint64 userId);

// True when another user than `exceptId` (0: none) has the trimmed name in any letter case.
bool UserNameTaken(Db &db, const QString &name, qint64 exceptId = 0);

// The data of the edit window, trimmed by the routines.
struct UserFields {
    QString code;
    QString name;
    QString description;
    bool valid = true;
    bool admin = false;
};

// Why saving `fields` for user `userId` (0: a new user) must be refused, or "": the name is in
// use, or the change would leave no enabled administrator, or would disable the acting user.
QString SaveUserRefusal(Db &db, qint64 userId, const UserFields &fields, const ActingUser &acting);
// Inserts a new user with the hash of the password as typed; returns its FUserID.
qint64 AddUser(Db &db, const UserFields &fields, const QString &password, const ActingUser &acting);
// Changes code, name, type, validity and description of an existing user; the password stays.
void UpdateUser(Db &db, qint64 userId, const UserFields &fields, const ActingUser &acting);

// Why the user may not be deleted, or "".
QString DeleteUserRefusal(Db &db, qint64 userId, const ActingUser &acting);
// Deletes the user together with its permission rows.
void DeleteUser(Db &db, qint64 userId, const ActingUser &acting);

// Why the user's validity may not be set, or "".
QString SetUserValidRefusal(Db &db, qint64 userId, bool valid, const ActingUser &acting);
void SetUserValid(Db &db, qint64 userId, bool valid, const ActingUser &acting);

// Stores the hash of the empty password.
void ClearUserPassword(Db &db, qint64 userId);

// Ordinary users that may receive the rights of `sourceId`, in FUserID order.
std::vector<UserRow> PermissionCopyTargets(Db &db, qint64 sourceId);
// Replaces all rights of `targetId` by those of `sourceId`. Refuses an administrator, the source
// itself, and a target or source that is gone.
void CopyUserPermissions(Db &db, qint64 sourceId, qint64 targetId);

enum class PasswordChange { Changed, WrongOldPassword, PasswordsDiffer, UserGone };
// The logged-in user changes the own password: the old one is checked against the stored form
// of the user's row (found by id and name), then the two new ones must agree; all as typed.
// UserGone when the row is no longer there under that name, or its password changed meanwhile.
PasswordChange ChangeOwnPassword(Db &db, const ActingUser &acting, const QString &oldPassword,
                                 const QString &newPassword, const QString &confirmation);

} // namespace vorda
