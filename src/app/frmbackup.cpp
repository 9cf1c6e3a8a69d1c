/*
 * Handles the three database-file menu items: backup copies the open SQLite database to a new
 * file, restore replaces it from a chosen backup, and repair compacts it in place. Each handler
 * first passes mayWorkOnTheFile, which stops it when the user lacks right 0 or the data module is
 * not connected to SQLite. The file work itself is done by CopyDatabaseTo, RestoreDatabase and
 * CompactDatabase, under a wait cursor that the guard from waitCursor restores even when they
 * throw. Failures arrive as BackupError or PermissionRefused exceptions, or as a false return from
 * compaction, and each is turned into a message box.
 */
#include "app/frmbackup.h"

#include "app/Backup.h"
#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace vorda {

namespace {

const char *const kBackupModule = "数据备份";
const char *const kRestoreModule = "数据恢复";
const char *const kEnterFunction = "进入功能";

// Builds the dialogs' filter from kBackupSuffix: a suffix s gives "备份 (*.s)", so both dialogs list
// only backup files by default.
QString backupFilter()
{
    return QStringLiteral("备份 (*.") + QLatin1String(kBackupSuffix) + QStringLiteral(")");
}

// The administrator check and the engine every item starts with. False when the item ends here.
bool mayWorkOnTheFile(QWidget *owner)
{
    // Right 0 is the one checked for all three items; without it the item ends after showing
    // kNoPermissionText.
    if (!CheckPermission(0)) {
        Msg::info(QString::fromUtf8(kNoPermissionText), owner);
        return false;
    }
    // A null data module, a lost connection and a non-SQLite engine all end the same way, since
    // only a file database is copied or compacted here.
    if (!frmData || !frmData->connected() || !frmData->db().isSqlite()) {
        Msg::info(QString::fromUtf8(kServerBackupText), owner);
        return false;
    }
    return true;
}

// A file name typed without extension gets the backup extension, as the dialog's default.
QString withBackupSuffix(const QString &path)
{
    // QFileInfo::suffix looks only at the file name after its last dot, so "d:/b/x" gets the
    // backup suffix while "x.bak" is kept as typed, even when that is not the backup suffix.
    if (QFileInfo(path).suffix().isEmpty())
        return path + QStringLiteral(".") + QLatin1String(kBackupSuffix);
    return path;
}

// A file size as people read it: "512 字节", "3.4 MB".
QString sizeText(qint64 bytes)
{
    // Below one kilobyte the count is shown whole, so from here on the loop runs at least once and
    // unit is never left at -1.
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = -1;
    // Divides by 1024 until the value drops under 1024 or TB is reached, so unit ends in 0..3 and
    // stays inside units. Example: 3,565,158 bytes gives 3481.6, then 3.4 with unit 1, shown as
    // "3.4 MB"; very large sizes stay in TB, such as "2048.0 TB".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

// The dialogs start in the backup folder; without one, where they always started.
QString backupFolderOr(const QString &fallback)
{
    // An empty DefaultBackupFolder means none is set; both dialogs then open at the fallback,
    // which both callers pass as the home folder.
    const QString folder = DefaultBackupFolder();
    return folder.isEmpty() ? fallback : folder;
}

auto waitCursor()
{
    // Override cursors stack, and the returned guard pops this one when it leaves scope; the
    // callers keep it inside their try blocks, so the cursor comes back before any message box,
    // whether the work succeeds or throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

} // namespace

void nbackupClick(QWidget *owner)
{
    if (!mayWorkOnTheFile(owner))
        return;
    // The proposed name is ManualBackupName for today's date, placed in the backup folder or,
    // without one, in the home folder.
    const QString proposed =
        QDir(backupFolderOr(QDir::homePath())).filePath(ManualBackupName(QDate::currentDate()));
    QString path = FileDialogs::getSaveFileName(owner, QString::fromUtf8(kBackupModule), proposed,
                                                backupFilter(), false);
    if (path.isEmpty())
        return;
    // The suffix is added before the existence check, so a name typed without extension is checked
    // under the name that is really written.
    path = withBackupSuffix(path);
    // An existing file stops the backup before anything is copied; CopyDatabaseTo may still report
    // Exists itself, which gets the same message below.
    if (QFileInfo::exists(path)) {
        Msg::error(QString::fromUtf8(kBackupExistsText), owner);
        return;
    }
    Db &db = frmData->db();
    try {
        auto cursor = waitCursor();
        CopyDatabaseTo(db, path, false);
    } catch (const BackupError &e) {
        // Only Exists gets its own text; every other kind shows the generic failure together with
        // the exception's detail.
        if (e.kind() == BackupError::Kind::Exists)
            Msg::error(QString::fromUtf8(kBackupExistsText), owner);
        else
            Msg::error(QString::fromUtf8(kBackupFailedText), e.detail(), owner);
        // A copy that was not made leaves the date of the last good one.
        WriteOperationLog(QString::fromUtf8(kBackupModule), QString::fromUtf8(kEnterFunction),
                          QString());
        return;
    }
    // The backup date is recorded only after a copy succeeded; the failure path returned before
    // reaching here.
    RecordBackupDate(db, QDate::currentDate());
    WriteOperationLog(QString::fromUtf8(kBackupModule), QString::fromUtf8(kEnterFunction),
                      QString());
    Msg::info(QString::fromUtf8(kBackupDoneText).arg(QDir::toNativeSeparators(path)), owner);
}

void nrestoreClick(QWidget *owner)
{
    if (!mayWorkOnTheFile(owner))
        return;
    const QString path = FileDialogs::getOpenFileName(
        owner, QString::fromUtf8(kRestoreModule), backupFolderOr(QDir::homePath()), backupFilter());
    const QFileInfo chosen(path);
    // A cancelled dialog gives an empty path, and a path that is not a regular file is dropped
    // too, both without a message.
    if (path.isEmpty() || !chosen.isFile())
        return;
    // The whole database is replaced: the user sees what by, and what is lost, before it is.
    const QString question =
        QString::fromUtf8(kRestoreQuestionText)
            .arg(chosen.fileName(),
                 chosen.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 sizeText(chosen.size()));
    // Declining leaves the database untouched.
    if (!Msg::ask(question, owner))
        return;
    try {
        auto cursor = waitCursor();
        // Receives the whole data module; the Db used afterwards is fetched from frmData only
        // after the restore has returned.
        RestoreDatabase(*frmData, path);
    } catch (const PermissionRefused &e) {
        Msg::failure(e, owner);
        return;
    } catch (const BackupError &e) {
        // Each known kind maps to its own text; Exists and Failed keep the generic
        // kRestoreFailedText, and every kind still shows the exception's detail.
        const char *text = kRestoreFailedText;
        switch (e.kind()) {
        case BackupError::Kind::NotOurs:
            text = kRestoreNotOursText;
            break;
        case BackupError::Kind::Damaged:
            text = kRestoreDamagedText;
            break;
        case BackupError::Kind::BadLog:
            text = kRestoreBadLogText;
            break;
        case BackupError::Kind::LogCut:
            text = kRestoreLogCutText;
            break;
        case BackupError::Kind::NoLogin:
            text = kRestoreNoLoginText;
            break;
        case BackupError::Kind::InUse:
            text = kRestoreInUseText;
            break;
        case BackupError::Kind::SameFile:
            text = kRestoreSameFileText;
            break;
        case BackupError::Kind::Reconnect:
            text = kRestoreReconnectFailedText;
            break;
        case BackupError::Kind::Exists:
        case BackupError::Kind::Failed:
            break;
        }
        Msg::error(QString::fromUtf8(text), e.detail(), owner);
        return;
    }
    // The program goes on with the restored database's parameters and rights.
    Db &db = frmData->db();
    LoadSysParas(db);
    WriteOperationLog(QString::fromUtf8(kRestoreModule), QString::fromUtf8(kEnterFunction),
                      QString());
    Msg::info(QString::fromUtf8(kRestoreDoneText).arg(chosen.fileName()), owner);
}

void nrepairClick(QWidget *owner)
{
    if (!mayWorkOnTheFile(owner))
        return;
    // Ordinary compaction failure comes back as false with its reason in error; only a refused
    // right is caught here as an exception.
    QString error;
    bool ok = false;
    try {
        auto cursor = waitCursor();
        ok = CompactDatabase(frmData->db(), &error);
    } catch (const PermissionRefused &e) {
        Msg::failure(e, owner);
        return;
    }
    if (ok)
        Msg::info(QString::fromUtf8(kCompactSucceededText), owner);
    else
        Msg::error(QString::fromUtf8(kCompactFailedText), error, owner);
}

} // namespace vorda
