#pragma once
// The SMS gateway password at rest. It opens a paid account, so pisysparameter never holds it
// in the clear: it is sealed with a secret key (libsodium secretbox) kept in the key file
// "sms.key" of the program folder, readable by its owner only. A database copy alone does not
// give the password away.
//
// Several workstations (program folders) may share one database, each with its own key file, and
// a key never leaves its folder. The stored text therefore holds one sealed copy of the password
// per workstation where it was entered: a workstation opens the copy its key opens, and entering
// the password at one workstation replaces that workstation's copy only, so no other workstation
// loses its own. A workstation where the password was never entered asks for it once.
//
// An older database holds the password in the clear, or one sealed copy without the others; it
// keeps working until the settings are next saved, which then stores sealed copies only.

#include <QString>

#include <optional>

namespace vorda {

// ProgramFolder() + "sms.key".
QString SmsKeyFilePath();

// The most workstations whose copies are kept; beyond it the oldest copy goes.
inline constexpr int kSmsPasswordCopies = 32;

// The stored text after the password was entered at this workstation: `stored` (the text the
// database holds now) with this workstation's copy replaced by one of `password`, every other
// workstation's copy kept, and an older clear password dropped. Makes the key file when it is
// missing. Throws std::runtime_error when the key file cannot be read or written.
QString SealSmsPassword(const QString &password, const QString &stored = QString());

// True when the stored text holds sealed copies (else it is an older clear password or empty).
bool IsSealedSmsPassword(const QString &stored);

// The password of a stored text: a clear one as it is, a sealed one from the copy this
// workstation's key opens; nothing when none opens (no key file, the password never entered
// here, damaged text).
std::optional<QString> OpenSmsPassword(const QString &stored);

// Said when this workstation holds no copy of the stored password; nothing is posted then.
inline constexpr const char *kSmsPasswordUnreadableText =
    "本机还没有保存短信平台密码（密码在每台电脑上分别加密保存），请在本机的“短信设置”中输入一次"
    "密码！";

} // namespace vorda
