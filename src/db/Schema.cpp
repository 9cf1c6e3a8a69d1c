#include "db/Schema.h"

namespace vorda {

void CreateDatabase(Db &) {} // placeholder until the catalogue lands

} // namespace vorda
