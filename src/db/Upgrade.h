#pragma once
// Bringing a database made by an earlier release up to the current structure: the columns,
// tables, default rows and indexes it lacks. The steps are data (db/UpgradeSteps.h); this is the
// engine and the routines the program calls.
//
// How a run goes:
//   - what exists is read in two statements (every column and index of the schema; the keys of
//     the grid, parameter, module, permission and bill-kind rows), and every step is tested
//     against that picture in memory, so a current database costs those two reads and nothing
//     else (and a start on a database this program already brought up to date one read of its
//     mark, RunStartUpgrade);
//   - the first step that has something to write takes the upgrade lock (on PostgreSQL a lock
//     that serialises the upgrade of every workstation) and reads the picture again, so two
//     workstations starting at once never both add a column or a row;
//   - each step is one transaction: a failure keeps the steps before it, and the next run
//     resumes where this one stopped.
// Database errors propagate as DbError, except a unique index that the data already contradict:
// it is left out, noted in the operation log, and tried again at the next run.

#include "base/Db.h"

#include <functional>

namespace vorda {

// A workstation that starts while another one upgrades the database waits for it, up to ten
// minutes, and then gives up with the second text. The notice (set by the main window) is told
// when the upgrade lock is asked for (true) and when it is held (false): the first text says why
// nothing happens meanwhile.
inline constexpr int kUpgradeWaitMs = 10 * 60 * 1000;
inline constexpr const char *kUpgradeWaitingText = "正在升级数据库，请稍候……";
inline constexpr const char *kUpgradeWaitTooLongText =
    "其他工作站升级数据库已超过10分钟，请稍后重新启动本程序。";
void SetUpgradeWaitNotice(std::function<void(bool waiting)> notice);

// Texts of the settings window's "升级数据库" button.
inline constexpr const char *kUpgradeSucceededText = "数据库升级成功！";
inline constexpr const char *kUpgradeFailedText = "数据库升级失败，请联系系统管理员！";

// The start-up upgrade: the columns, tables, grid rows, parameter rows, modules and rights that
// releases before this one added at start.
void UpgradeDatabase(Db &db);

// The default rows of one list layout each; an existing row is never changed.
void AddGridDefaults_DeliveryHeaderTexts(Db &db);
void AddGridDefaults_SaleQueryDelivery(Db &db);
void AddGridDefaults_SaleQueryDelivery2(Db &db);
void AddGridDefaults_SaleQueryReturn(Db &db);
void AddGridDefaults_SaleQueryReturn2(Db &db);
void AddGridDefaults_SaleQueryOrder(Db &db);
void AddGridDefaults_SaleQueryOrder2(Db &db);
void AddGridDefaults_StockQueryOut(Db &db);
void AddGridDefaults_StockQueryOut2(Db &db);
void AddGridDefaults_StockQueryIn(Db &db);
void AddGridDefaults_StockQueryIn2(Db &db);
void AddGridDefaults_SaleStatement(Db &db);

// The extended upgrade: product and delivery-note columns, the customer statement's bill kind,
// nine parameter rows and the product memo grid rows.
void UpgradeDatabase2(Db &db);

// The whole upgrade, in this order: UpgradeDatabase; afterUpgradeDatabase when given; the twelve
// AddGridDefaults_* routines; UpgradeDatabase2; every other shipped grid layout; the columns and
// rights the finance windows read; the missing indexes. A start runs it (RunStartUpgrade) unless
// this program already did, because the editors and the lists read columns and rows that only
// the later routines add. At its end, unless an index was left out, the database is marked as
// brought up to date by this program.
void RunDatabaseUpgrade(Db &db, const std::function<void(Db &)> &afterUpgradeDatabase = {});

// The upgrade at a workstation's start: one read when the database was last brought up to date
// by this very program (RunDatabaseUpgrade marks it so in cq_ShippedRows, with a digest of
// everything the upgrade would make), RunDatabaseUpgrade otherwise, also for a database a newer
// or older program marked. What was changed by hand since is mended by the settings window's
// button, which always runs the whole upgrade.
void RunStartUpgrade(Db &db);

// The settings window's "升级数据库": RunDatabaseUpgrade with afterUpgradeDatabase in its place
// (the window passes ApplyCompanyGridTweak). True when the whole sequence ran. On a failure the
// steps done so far stay, the operation log keeps the database's own message, *dbMessage (when
// given) receives it, and the result is false; the caller shows kUpgradeSucceededText or
// kUpgradeFailedText. UpgradeDatabaseWithMessages (frmupgradedatabase.h) does exactly that.
bool RunDatabaseUpgradeFromSettings(Db &db, const std::function<void(Db &)> &afterUpgradeDatabase,
                                    QString *dbMessage = nullptr);

// Fills a database that has just been created, inside its creating transaction: the shipped grid
// layouts of the windows first, then everything the upgrade would add, so that the first start
// finds nothing to do.
void CompleteNewDatabase(Db &db);

} // namespace vorda
