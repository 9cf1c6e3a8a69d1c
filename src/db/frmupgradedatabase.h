#pragma once
// The settings window's "升级数据库" button as one call: the whole upgrade with the company's
// grid adjustment after the start-up part, then "数据库升级成功！" (information) or
// "数据库升级失败，请联系系统管理员！" (error). What the steps before a failure wrote stays; the
// operation log keeps the database's own message (db/Upgrade.h, RunDatabaseUpgradeFromSettings).

#include "base/Db.h"

class QWidget;

namespace vorda {

// True when the upgrade ran to the end. Shows its message box over parent. The window's
// btnUpdateDatabaseClick calls it with the connection of the data module.
bool UpgradeDatabaseWithMessages(Db &db, QWidget *parent = nullptr);

} // namespace vorda
