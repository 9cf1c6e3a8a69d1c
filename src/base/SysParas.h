#pragma once
#include "base/Db.h"

namespace vorda {

// Inserts the parameter rows of pisysparameter that are missing, with their defaults.
void InsertDefaultSysParameters(Db &db);

} // namespace vorda
