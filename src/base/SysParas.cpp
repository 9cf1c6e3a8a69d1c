#include "base/SysParas.h"

namespace vorda {

void InsertDefaultSysParameters(Db &) {} // placeholder until the parameter table lands

} // namespace vorda
