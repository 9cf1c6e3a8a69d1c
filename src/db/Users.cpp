/*
 * Administers the users in cq_user: reading rows, checks that return a refusal text, and changes
 * made in one transaction each. A change opens a transaction, locks the users and checks again
 * that the acting user is an administrator (lockUsers), reads the target row, asks the matching
 * *Refusal routine and throws UserActionRefused on a non-empty text; only then does it write, log
 * and commit. The *Refusal routines also stand alone, for a window to ask before it acts. Changing
 * one's own password works differently: it takes no lock, and its update applies only while the
 * stored hash is the one it checked.
 */
#include "db/Users.h"

#include "base/Password.h"
#include "base/Permission.h"
#include "base/SysParas.h"

namespace vorda {

namespace {

// The trailing space lets a where or order clause be appended directly; userFrom reads these
// columns by name.
const char *const kUserColumns = "select FUserID,FUsreCode,FUserName,FValid,FIfAdmin,FDescription "
                                 "from cq_user ";

bool flag(const Query &q, const char *field)
{
    // Only the text "1", after trimming, counts as set; NULL, "0" or any other text count as
    // unset.
    return q.text(QLatin1String(field)).trimmed() == QLatin1String("1");
}

UserRow userFrom(const Query &q)
{
    UserRow u;
    u.FUserID = q.value(QStringLiteral("FUserID")).toLongLong();
    u.FUsreCode = q.text(QStringLiteral("FUsreCode"));
    u.FUserName = q.text(QStringLiteral("FUserName"));
    u.valid = flag(q, "FValid");
    u.admin = flag(q, "FIfAdmin");
    u.FDescription = q.text(QStringLiteral("FDescription"));
    return u;
}

// Names are compared as the unique index compares them: by the database's upper().
bool isActingUser(const UserRow &u, const ActingUser &a)
{
    // The id matches on the decimal text of FUserID after trimming, so " 12 " matches user 12. A
    // blank id or a blank name never matches.
    const QString id = a.UserID.trimmed();
    if (!id.isEmpty() && QString::number(u.FUserID) == id)
        return true;
    const QString name = a.UserName.trimmed();
    return !name.isEmpty() && u.FUserName.trimmed().toUpper() == name.toUpper();
}

bool otherEnabledAdminExists(Db &db, qint64 userId)
{
    // Counts only users that are both administrator and enabled, leaving the given user out.
    return db.scalar(QStringLiteral("select count(*) from cq_user "
                                    "where FIfAdmin=1 and FValid=1 and FUserID<>?"),
                     {userId})
               .toLongLong() > 0;
}

UserRow existingUser(Db &db, qint64 userId)
{
    // Throws UserGone when the user no longer exists, so callers go on with a row that is there.
    std::optional<UserRow> u = LoadUser(db, userId);
    if (!u)
        throw UserActionRefused(UserTexts::UserGone);
    return *u;
}

void refuseIf(const QString &refusal)
{
    // An empty text means the action is allowed.
    if (!refusal.isEmpty())
        throw UserActionRefused(refusal);
}

QString typeText(const UserFields &f)
{
    return QString::fromUtf8(f.admin ? "系统管理员" : "普通用户") + QLatin1Char(',') +
           QString::fromUtf8(f.valid ? "生效" : "失效");
}

QString userMemo(const QString &name)
{
    // The memo's prefix, to which each change appends its details.
    return QStringLiteral("用户【") + name + QStringLiteral("】");
}

// Users are changed under one lock, so two workstations cannot each disable "the other"
// administrator and leave none. Only an enabled administrator changes users, tested again
// under the lock: a window opened before its user was demoted or disabled elsewhere is refused.
void lockUsers(Db &db, const QString &actingUserId)
{
    db.lockTable(QStringLiteral("cq_user"));
    RequireAdministrator(db, actingUserId);
}

void log(Db &db, const char *action, const QString &memo)
{
    // Every user change is logged under the same module name, kUserLogModule.
    WriteOperationLog(db, QString::fromUtf8(kUserLogModule), QString::fromUtf8(action), memo);
}

} // namespace

ActingUser CurrentActingUser()
{
    // The acting user is the one of this session, taken from SysParas.
    return ActingUser{SysParas.UserID, SysParas.UserName};
}

std::vector<UserRow> LoadUserList(Db &db)
{
    std::vector<UserRow> users;
    // Every user, ordered by FUserID.
    Query q = db.query(QString::fromUtf8(kUserColumns) + QStringLiteral("order by FUserID"));
    while (q.next())
        users.push_back(userFrom(q));
    return users;
}

std::optional<UserRow> LoadUser(Db &db, qint64 userId)
{
    Query q =
        db.query(QString::fromUtf8(kUserColumns) + QStringLiteral("where FUserID=?"), {userId});
    // No row gives nullopt rather than an empty user.
    if (!q.next())
        return std::nullopt;
    return userFrom(q);
}

bool UserNameTaken(Db &db, const QString &name, qint64 exceptId)
{
    // Case-insensitive on both sides and on the trimmed name; exceptId leaves out the row being
    // edited, so keeping one's own name is not taken.
    return db.scalar(QStringLiteral("select count(*) from cq_user "
                                    "where upper(FUserName)=upper(?) and FUserID<>?"),
                     {name.trimmed(), exceptId})
               .toLongLong() > 0;
}

// Checks in this order: name taken; a new user (id 0) needs nothing more; user gone; last enabled
// administrator; disabling oneself. Example: an enabled administrator saved as admin but not valid
// has staysEnabledAdmin false, so the save is refused as LastAdmin unless another enabled
// administrator exists.
QString SaveUserRefusal(Db &db, qint64 userId, const UserFields &fields, const ActingUser &acting)
{
    if (UserNameTaken(db, fields.name, userId))
        return QString::fromUtf8(UserTexts::NameTaken);
    if (userId == 0)
        return QString();
    const std::optional<UserRow> current = LoadUser(db, userId);
    if (!current)
        return QString::fromUtf8(UserTexts::UserGone);
    const bool staysEnabledAdmin = fields.admin && fields.valid;
    if (current->admin && current->valid && !staysEnabledAdmin &&
        !otherEnabledAdminExists(db, userId))
        return QString::fromUtf8(UserTexts::LastAdmin);
    if (current->valid && !fields.valid && isActingUser(*current, acting))
        return QString::fromUtf8(UserTexts::CannotDisableSelf);
    return QString();
}

qint64 AddUser(Db &db, const UserFields &fields, const QString &password, const ActingUser &acting)
{
    // Hashing happens before the transaction, so the lock is not held while the hash is computed.
    const QString hash = HashPassword(password);
    Db::Transaction t(db);
    lockUsers(db, acting.UserID);
    refuseIf(SaveUserRefusal(db, 0, fields, acting));
    db.exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                           "FDescription) values (?,?,?,?,?,?)"),
            {fields.code.trimmed(), fields.name.trimmed(), hash, fields.valid ? 1 : 0,
             fields.admin ? 1 : 0, fields.description.trimmed()});
    // The new key is read after the insert and inside the same transaction, before the log and the
    // commit.
    const qint64 id = db.lastInsertId(QStringLiteral("cq_user"), QStringLiteral("FUserID"));
    log(db, "新增用户", userMemo(fields.name.trimmed()) + typeText(fields));
    t.commit();
    return id;
}

void UpdateUser(Db &db, qint64 userId, const UserFields &fields, const ActingUser &acting)
{
    Db::Transaction t(db);
    lockUsers(db, acting.UserID);
    // Read under the lock, both to throw UserGone before any refusal and to keep the old name for
    // the memo.
    const UserRow before = existingUser(db, userId);
    refuseIf(SaveUserRefusal(db, userId, fields, acting));
    db.exec(QStringLiteral("update cq_user set FUsreCode=?,FUserName=?,FValid=?,FIfAdmin=?,"
                           "FDescription=? where FUserID=?"),
            {fields.code.trimmed(), fields.name.trimmed(), fields.valid ? 1 : 0,
             fields.admin ? 1 : 0, fields.description.trimmed(), userId});
    QString memo = userMemo(before.FUserName);
    // A rename is noted with both names; the comparison is on the trimmed new name.
    if (before.FUserName != fields.name.trimmed())
        memo += QStringLiteral("改名为【") + fields.name.trimmed() + QStringLiteral("】");
    log(db, "编辑用户", memo + typeText(fields));
    t.commit();
}

// Deleting any administrator, even a disabled one, needs another enabled administrator.
QString DeleteUserRefusal(Db &db, qint64 userId, const ActingUser &acting)
{
    const std::optional<UserRow> u = LoadUser(db, userId);
    if (!u)
        return QString::fromUtf8(UserTexts::UserGone);
    if (isActingUser(*u, acting))
        return QString::fromUtf8(UserTexts::CannotDeleteSelf);
    if (u->admin && !otherEnabledAdminExists(db, userId))
        return QString::fromUtf8(UserTexts::CannotDeleteAdmin);
    return QString();
}

void DeleteUser(Db &db, qint64 userId, const ActingUser &acting)
{
    Db::Transaction t(db);
    lockUsers(db, acting.UserID);
    const UserRow u = existingUser(db, userId);
    refuseIf(DeleteUserRefusal(db, userId, acting));
    // The user's rights are deleted before the user row, in the same transaction.
    db.exec(QStringLiteral("delete from cq_UserPermission where FUserID=?"), {userId});
    db.exec(QStringLiteral("delete from cq_user where FUserID=?"), {userId});
    log(db, "删除用户", userMemo(u.FUserName));
    t.commit();
}

QString SetUserValidRefusal(Db &db, qint64 userId, bool valid, const ActingUser &acting)
{
    const std::optional<UserRow> u = LoadUser(db, userId);
    if (!u)
        return QString::fromUtf8(UserTexts::UserGone);
    // The account named kAdminUserName, compared in upper case, can never be enabled or disabled
    // here.
    if (u->FUserName.trimmed().toUpper() == QString::fromUtf8(kAdminUserName).toUpper())
        return QString::fromUtf8(UserTexts::AdminNotSettable);
    // Enabling, or disabling a user who is already disabled, needs no further check.
    if (valid || !u->valid)
        return QString();
    if (isActingUser(*u, acting))
        return QString::fromUtf8(UserTexts::CannotDisableSelf);
    if (u->admin && !otherEnabledAdminExists(db, userId))
        return QString::fromUtf8(UserTexts::LastAdmin);
    return QString();
}

void SetUserValid(Db &db, qint64 userId, bool valid, const ActingUser &acting)
{
    Db::Transaction t(db);
    lockUsers(db, acting.UserID);
    const UserRow u = existingUser(db, userId);
    refuseIf(SetUserValidRefusal(db, userId, valid, acting));
    db.exec(QStringLiteral("update cq_user set FValid=? where FUserID=?"), {valid ? 1 : 0, userId});
    log(db, valid ? "设置用户生效" : "设置用户失效", userMemo(u.FUserName));
    t.commit();
}

void ClearUserPassword(Db &db, qint64 userId)
{
    // The stored value is the hash of an empty password, not an empty column.
    const QString hash = HashPassword(QString());
    Db::Transaction t(db);
    // The acting user is taken from SysParas, since no ActingUser is passed in.
    lockUsers(db, SysParas.UserID);
    const UserRow u = existingUser(db, userId);
    db.exec(QStringLiteral("update cq_user set FPassword=? where FUserID=?"), {hash, userId});
    log(db, "清除用户密码", userMemo(u.FUserName));
    t.commit();
}

std::vector<UserRow> PermissionCopyTargets(Db &db, qint64 sourceId)
{
    std::vector<UserRow> users;
    // Only non-administrators other than the source can receive copied rights.
    Query q = db.query(QString::fromUtf8(kUserColumns) +
                           QStringLiteral("where FIfAdmin=0 and FUserID<>? order by FUserID"),
                       {sourceId});
    while (q.next())
        users.push_back(userFrom(q));
    return users;
}

void CopyUserPermissions(Db &db, qint64 sourceId, qint64 targetId)
{
    Db::Transaction t(db);
    lockUsers(db, SysParas.UserID);
    const UserRow source = existingUser(db, sourceId);
    if (source.admin)
        throw UserActionRefused(UserTexts::AdminRightsNotCopied);
    const std::optional<UserRow> target = LoadUser(db, targetId);
    if (!target || target->admin || targetId == sourceId)
        throw UserActionRefused(UserTexts::CopyTargetInvalid);
    // The target's rights are replaced rather than merged: all are deleted, then the source's are
    // copied by one insert-select.
    db.exec(QStringLiteral("delete from cq_UserPermission where FUserID=?"), {targetId});
    db.exec(QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) "
                           "select ?,FPermissionID from cq_UserPermission where FUserID=?"),
            {targetId, sourceId});
    log(db, "权限复制",
        userMemo(source.FUserName) + QStringLiteral("的权限复制到") + userMemo(target->FUserName));
    t.commit();
}

PasswordChange ChangeOwnPassword(Db &db, const ActingUser &acting, const QString &oldPassword,
                                 const QString &newPassword, const QString &confirmation)
{
    bool numeric = false;
    // An id that is not numeric is treated as a user who no longer exists.
    const qint64 userId = acting.UserID.trimmed().toLongLong(&numeric);
    if (!numeric)
        return PasswordChange::UserGone;
    const QString name = acting.UserName.trimmed();
    const QVariant stored =
        db.scalar(QStringLiteral("select FPassword from cq_user "
                                 "where FUserID=? and upper(FUserName)=upper(?)"),
                  {userId, name});
    // An invalid value means no row matched both the id and the name.
    if (!stored.isValid())
        return PasswordChange::UserGone;
    const QString storedForm = valueText(stored);
    // Passwords are taken as typed, blanks included, as the login compares them.
    if (!VerifyPassword(storedForm, oldPassword))
        return PasswordChange::WrongOldPassword;
    if (newPassword != confirmation)
        return PasswordChange::PasswordsDiffer;

    const QString hash = HashPassword(newPassword);
    Db::Transaction t(db);
    // Only the row just checked, and only when nobody changed its password meanwhile.
    const int changed = db.exec(QStringLiteral("update cq_user set FPassword=? where FUserID=? "
                                               "and upper(FUserName)=upper(?) and FPassword=?"),
                                {hash, userId, name, storedForm});
    // No row changed means the row is gone, was renamed, or got a new password since it was read;
    // the function returns before the commit.
    if (changed == 0)
        return PasswordChange::UserGone;
    WriteOperationLog(db, QStringLiteral("更改密码"), QStringLiteral("更改密码"), QString());
    t.commit();
    return PasswordChange::Changed;
}

} // namespace vorda
