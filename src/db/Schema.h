#pragma once
#include "base/Db.h"

namespace vorda {

// Creates every table, view, index and shipped row on an empty database, in one transaction.
void CreateDatabase(Db &db);

} // namespace vorda
