#pragma once
// A database of the oldest shape the upgrade knows, built from the schema catalogue: every table
// as the first release created it (without the columns and the four tables the upgrade adds,
// without indexes), the rows that release shipped (without the grid, parameter, module and
// permission rows the upgrade adds, bill kind 1001 hidden) and the windows' base grid layouts
// without the rows the upgrade adds. The saved queries that its columns allow are there too.

#include "base/Db.h"

namespace vorda::test {

void CreateOldestDatabase(Db &db);

} // namespace vorda::test
