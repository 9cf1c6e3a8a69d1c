/*
 * Holds the program's start date text and the exit-backup hook, and wraps the start-up database
 * upgrade. RunAutoBackup does nothing and returns false until SetAutoBackupHook has installed a
 * hook.
 */
#include "app/Startup.h"

#include "db/Upgrade.h"

#include <QFileInfo>

namespace vorda {

QString TodayText;

namespace {
AutoBackupHook autoBackupHook = nullptr;
}

QString TodayTextOf(const QDate &date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

void UpgradeDatabaseAtStart(Db &db)
{
    RunStartUpgrade(db);
}

void SetAutoBackupHook(AutoBackupHook hook)
{
    autoBackupHook = hook;
}

AutoBackupHook GetAutoBackupHook()
{
    return autoBackupHook;
}

bool RunAutoBackup(Db &db, const QString &folder)
{
    const QString dir = folder.trimmed();
    if (dir.isEmpty() || !QFileInfo(dir).isDir() || !autoBackupHook)
        return false;
    // Catches every exception type from the hook, so a failed backup cannot stop the program from
    // ending.
    try {
        autoBackupHook(db, dir);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace vorda
