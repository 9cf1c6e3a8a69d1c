#pragma once
// Reading stored system parameters again while the program runs (base/SysParas.h loads them
// all once, at the start).

#include "base/Db.h"
#include "base/SysParas.h"

#include <initializer_list>

namespace vorda {

// Reads the stored values of `fields` again into SysParas, as ReadSysParameters reads them, and
// leaves every other field alone. For the settings that the workstations of one database share
// and that a window shows or uses after another workstation may have stored them anew. Database
// errors propagate and leave SysParas as it was.
void ReloadSysParameters(Db &db, std::initializer_list<QString TSysParas::*> fields);

} // namespace vorda
