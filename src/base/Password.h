#pragma once
// Passwords of cq_user.
//
// Two stored forms exist. Rows written by the old program hold its digest: 32 lower-case hex
// digits of an MD5 variant over the password's UTF-16 text (PasswordDigest). That digest only
// looks at the first half of the text (a password "abzz" is digested as "ab"), so it is kept
// solely to let existing users in: every password set from now on, and every legacy digest at
// its owner's next successful login, is stored as an Argon2id string (HashPassword).

#include "base/Db.h"

#include <QString>

#include <optional>

namespace vorda {

// The legacy digest of a password taken exactly as given: 32 lower-case hexadecimal digits.
// Bit-exact with the stored rows of the old program, padding quirk included.
QString PasswordDigest(const QString &password);

// A new stored form of the password: an Argon2id string ("$argon2id$…") with a random salt and
// the interactive cost limits. Throws std::runtime_error when memory for the hash is lacking.
QString HashPassword(const QString &password);

// True when the password matches the stored form: an Argon2id string, or a legacy digest.
// An empty or unknown stored form matches nothing.
bool VerifyPassword(const QString &stored, const QString &password);

// True when some password can match the stored form: a legacy digest (that of the empty
// password included) or a well-formed Argon2 string. An empty, cut or unknown form is unusable:
// its user can never log in.
bool PasswordUsable(const QString &stored);

// True when a stored form that matched should be replaced by HashPassword(): every legacy
// digest, and Argon2id strings made with other cost limits.
bool PasswordNeedsRehash(const QString &stored);

// The cq_user row of a successful login, as the login puts it into SysParas.
struct LoginUser {
    QString UserID;   // FUserID as text
    QString IfAdmin;  // FIfAdmin as text ("1" for an administrator)
    QString UserName; // the name as typed, trimmed
};

// Checks a user name (trimmed here; compared without regard to letter case) and a password
// (taken exactly as typed) against the valid users (FValid=1) of cq_user. On success a legacy
// digest or outdated hash of that user is replaced by a fresh Argon2id hash of the typed
// password, in one transaction. Database errors propagate.
std::optional<LoginUser> CheckLogin(Db &db, const QString &userName, const QString &password);

} // namespace vorda
