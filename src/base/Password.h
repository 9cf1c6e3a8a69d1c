#pragma once
#include <QString>

namespace vorda {

// The legacy password digest: 32 lower-case hexadecimal digits.
QString PasswordDigest(const QString &password);

} // namespace vorda
