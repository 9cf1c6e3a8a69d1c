#pragma once
// Process-wide values and steps of the program's start and end that hold no window.

#include "base/Db.h"

#include <QDate>
#include <QString>

namespace vorda {

// The date the program started, as month/day/year with two-digit month and day ("12/30/2013");
// set by the start-up after the login. The online update records it.
extern QString TodayText;
QString TodayTextOf(const QDate &date);

// The start-up's database step, run at every start after the login and before the system
// parameters are loaded: brings the database up to date (RunStartUpgrade, db/Upgrade.h).
// A database this program brought up to date costs one read.
void UpgradeDatabaseAtStart(Db &db);

// The automatic backup made at exit into the folder of the parameter "退出时自动备份数据库".
// The backup module installs it; until then there is none.
using AutoBackupHook = void (*)(Db &db, const QString &folder);
void SetAutoBackupHook(AutoBackupHook hook);
AutoBackupHook GetAutoBackupHook();

// Runs the automatic backup when folder, trimmed, is not empty and names an existing folder and
// a backup is installed. Every error is swallowed: the program ends all the same. True when the
// backup ran without error.
bool RunAutoBackup(Db &db, const QString &folder);

} // namespace vorda
