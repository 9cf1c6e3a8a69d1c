#include "base/Password.h"

namespace vorda {

QString PasswordDigest(const QString &) { return QString(); } // placeholder

} // namespace vorda
