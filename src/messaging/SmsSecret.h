#pragma once
// The SMS gateway password at rest. It opens a paid account, so pisysparameter never holds it
// in the clear: it is sealed with a secret key (libsodium secretbox) kept in the key file
// "sms.key" of the program folder, readable by its owner only. A database copy alone does not
// give the password away.
//
// An older database holds the password in the clear; it keeps working until the settings are
// next saved. A sealed password that the key file here cannot open (the key file of another
// program folder, or a lost one) is not used: the user sets the password again.

#include <QString>

#include <optional>

namespace vorda {

// ProgramFolder() + "sms.key".
QString SmsKeyFilePath();

// The stored form: "sodium1:" and the nonce and sealed bytes in base64. Makes the key file when
// it is missing. Throws std::runtime_error when the key file cannot be read or written.
QString SealSmsPassword(const QString &password);

// True when the stored text is a sealed password (else it is an older clear one).
bool IsSealedSmsPassword(const QString &stored);

// The password of a stored text: a clear one as it is, a sealed one opened with the key file;
// nothing when it cannot be opened (no key file, another key, damaged text).
std::optional<QString> OpenSmsPassword(const QString &stored);

// Said when the stored password cannot be opened; nothing is posted then.
inline constexpr const char *kSmsPasswordUnreadableText =
    "短信平台密码无法解密（本机的密钥文件与保存密码时的不同），请在“短信设置”中重新输入密码！";

} // namespace vorda
