#pragma once
// Backup, restore and compaction of the program's database.
//
// On SQLite a backup is a consistent copy taken while the program stays connected (VACUUM INTO
// reads one snapshot, whatever other connections write meanwhile). It is written beside its
// target and renamed into place only when complete and on disk, so a backup file is never
// half-made. A restore first copies the chosen file beside the database and checks the copy (a
// database that passes the integrity check and has this system's tables). The file put in place
// is never the backup's own bytes: SQLite writes the copy's tables anew into a fresh file, which
// is brought up to the current structure and must then hold every table and view, the company
// record and an enabled administrator who can log in, pass the integrity check, carry a sound
// header and take a write. Only then does the restore close the program's connections (its
// reads beside the windows too) and rename the fresh file over the database file in one step.
// Whenever the program dies, the database file is either the old one or the restored one,
// whole.
//
// A PostgreSQL database is backed up with the server's own tools; these routines do nothing on
// it (kServerBackupText says so to the user).

#include "base/DataModule.h"
#include "base/Db.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace vorda {

inline constexpr const char *kBackupExistsText = "文件已存在，备份失败。";
inline constexpr const char *kBackupFailedText = "数据备份失败！";
inline constexpr const char *kRestoreNotOursText =
    "所选文件不是本系统的数据库备份，数据没有恢复，原数据保持不变。";
inline constexpr const char *kRestoreDamagedText =
    "所选备份文件已损坏，无法恢复。数据没有恢复，原数据保持不变。";
inline constexpr const char *kRestoreBadLogText =
    "所选备份文件是在程序运行时复制的，它旁边的日志文件（-wal）已损坏或属于另一份数据库文件，"
    "无法恢复。数据没有恢复，原数据保持不变。";
inline constexpr const char *kRestoreLogCutText =
    "所选备份文件是在程序运行时复制的，复制时程序很可能正在写入数据，它旁边的日志文件（-wal）的"
    "末尾不完整，无法恢复。请关闭程序后重新复制数据库文件和它旁边的日志文件，或者恢复用“数据备份”"
    "做成的备份文件。数据没有恢复，原数据保持不变。";
inline constexpr const char *kRestoreInUseText =
    "数据库正被其他程序使用，无法恢复。请先关闭其他使用该数据库的程序（包括其他工作站）。";
inline constexpr const char *kRestoreSameFileText =
    "所选文件就是当前正在使用的数据库，不能用它恢复数据。";
inline constexpr const char *kRestoreNoLoginText =
    "所选备份中没有能够登录的系统管理员（密码已损坏，无法验证），恢复后将无法登录本系统。"
    "数据没有恢复，原数据保持不变。";
inline constexpr const char *kRestoreFailedText = "数据恢复失败，原数据保持不变。";
inline constexpr const char *kRestoreReconnectFailedText =
    "数据已恢复，但重新连接数据库失败，请重新启动本程序。";
// The backup's date and size are filled in: "%1" its file name, "%2" when it was written, "%3"
// its size.
inline constexpr const char *kRestoreQuestionText =
    "确定要用备份文件【%1】恢复数据吗？\n\n备份时间：%2\n文件大小：%3\n\n"
    "恢复后，当前的数据将被这个备份替换，备份时间之后录入和修改的所有数据都将丢失，且无法撤销。";
inline constexpr const char *kRestoreDoneText =
    "数据恢复完成。现在使用的是备份文件【%1】中的数据。";
inline constexpr const char *kBackupDoneText = "数据备份完成，备份文件已写入：\n%1";
inline constexpr const char *kCompactSucceededText = "压缩/修复数据库成功！";
inline constexpr const char *kCompactFailedText = "压缩/修复数据库失败！";
inline constexpr const char *kServerBackupText =
    "当前账套使用 PostgreSQL 数据库服务器。数据的备份、恢复和压缩请使用数据库服务器自带的工具"
    "（如 pg_dump、pg_restore 和 VACUUM），由服务器管理员进行；本程序不做这些操作。";

// Backup files: "备份|*.vrd".
inline constexpr const char *kBackupSuffix = "vrd";

class BackupError : public std::runtime_error {
public:
    enum class Kind {
        Exists,    // the target of a manual backup is there already
        NotOurs,   // a restore file that is no database of this system
        Damaged,   // a database of this system whose file is damaged
        BadLog,    // a copy taken while a program ran whose log is damaged or another copy's
        LogCut,    // such a copy whose log ends in a transaction caught half-written
        NoLogin,   // a backup in which no enabled administrator's password can be verified
        InUse,     // another connection holds the database: it cannot be replaced
        SameFile,  // a restore from the database file itself
        Failed,    // anything else; the database is as it was
        Reconnect, // the database was replaced but could not be opened again
    };
    BackupError(Kind kind, const QString &detail);
    Kind kind() const { return kind_; }
    const QString &detail() const { return detail_; }

private:
    Kind kind_;
    QString detail_;
};

// "衡舟送货单2013-12-30.vrd": the name proposed for a manual backup.
QString ManualBackupName(const QDate &today);
// "20131230235959.vrd": year, month, day, hour, minute and second of the moment.
QString AutoBackupFileName(const QDateTime &now);
// The automatic backup's file directly inside folder (trimmed; a trailing "/" is welcome).
QString AutoBackupPath(const QString &folder, const QDateTime &now);

// Writes a consistent copy of the open SQLite database to target. An existing target is kept
// (BackupError::Exists) unless replace is set. Throws BackupError; nothing is left at target
// after a failure.
void CopyDatabaseTo(Db &db, const QString &target, bool replace);

// Removes what backups killed midway left in folder: "*.vrd.part" files (with their journals)
// that nobody has written to for kStalePartAge seconds before now. A copy being written right now
// by another program is kept. CopyDatabaseTo runs it for its target's folder.
inline constexpr qint64 kStalePartAge = 3600;
void RemoveStaleBackupParts(const QString &folder, const QDateTime &now);

// Where backups go unless the user picks another place, and where the backup and restore dialogs
// open: the automatic backup's folder (AUTOBACKUP) when it names an existing folder, else
// "backup/" in the program folder (ProgramFolder), made when missing. Empty when neither can be
// had.
QString DefaultBackupFolder();

// At start: the stale parts of the default backup folder and of the automatic backup's folder.
// A folder that cannot be read costs nothing.
void RemoveStaleBackupPartsAtStart(const QDateTime &now);

// The parameter "上次保存数据库的日期" and SysParas.BackUpDate become today's date
// ("yyyy-MM-dd").
void RecordBackupDate(Db &db, const QDate &today);

// The automatic backup at exit: a copy named by AutoBackupPath (an existing file of that name is
// replaced), then the date recorded. Nothing on PostgreSQL. Throws on failure; the caller at
// exit swallows it.
void AutoBackupDatabase(Db &db, const QString &folder);

// Throws unless the SQLite file at path opens, passes the integrity check and holds this
// system's tables: BackupError::Damaged when SQLite cannot read it whole but this system's
// tables can still be recognised in it, else BackupError::NotOurs. Opening may finish a
// write-ahead log left beside the file.
void CheckSystemDatabase(const QString &path);

// Why the write-ahead log at `log` (a hand copy's "-wal") must not be taken in onto the SQLite
// file at `file` (BadLog or LogCut), or nothing (also when there is no log). Only reads the two
// files.
std::optional<BackupError> HandCopyLogRefusal(const QString &file, const QString &log);

// The points a restore passes, in this order (for observers that watch its progress).
enum class RestoreStep {
    Copied,      // the chosen file is copied beside the database
    Checked,     // the copy is rebuilt, checked and brought up to date; the database is untouched
    Closed,      // the connection is closed, the database is in one file and locked, and the
                 // user is still an administrator
    Replaced,    // the copy has taken the database's place
    Reconnected, // the program is connected to the restored database
};

// Restores the data module's SQLite database from backupFile and reconnects with ConnString.
// A write-ahead log beside backupFile ("-wal": a copy of a database taken while a program used
// it) is taken in with it when SQLite takes it in whole and it was written onto that very file;
// otherwise HandCopyLogRefusal's error. Neither file is changed. The current user must still be
// an administrator when the database is replaced: otherwise PermissionRefused. Throws
// BackupError or PermissionRefused; with any kind but Reconnect the database is as it was and the
// connection open again.
void RestoreDatabase(TfrmData &data, const QString &backupFile,
                     const std::function<void(RestoreStep)> &observer = {});

// Compacts the SQLite database in place (VACUUM); its name and the connection stay. The
// program's reads beside the windows are stopped and their connections closed first. The
// current user must still be an administrator as it starts: PermissionRefused otherwise, the
// database untouched. False with *error set when the database refused.
bool CompactDatabase(Db &db, QString *error = nullptr);

} // namespace vorda
