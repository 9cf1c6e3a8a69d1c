#include "app/Backup.h"

#include "base/BackgroundRead.h"
#include "base/CarriedTotals.h"
#include "base/DurableFiles.h"
#include "base/Password.h"
#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "db/Schema.h"
#include "db/Upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <vector>

namespace vorda {

namespace {

// Tables every release of the system has had: a database without them is not ours.
const char *const kSystemTables[] = {"cq_user",    "pisysparameter", "picxGridsetting",
                                     "cqsalebill", "cqproduct",      "picuslink"};

// SQLite does not flush the file VACUUM INTO writes, nor does a copy: a file is put in place only
// once it is on disk, and the rename once the folder is.
void syncFile(const QString &path)
{
    if (!SyncPath(path, false))
        throw BackupError(BackupError::Kind::Failed, QStringLiteral("文件无法写入磁盘：") + path);
}

void syncFolderOf(const QString &path)
{
    // The rename is done; a folder that cannot be flushed only costs durability on power loss.
    SyncPath(QFileInfo(path).absolutePath(), true);
}

// Renames from over to, replacing what is there in one step.
void replaceFile(const QString &from, const QString &to)
{
    if (!RenameReplacing(from, to))
        throw BackupError(BackupError::Kind::Failed,
                          to + QStringLiteral("：") + SystemErrorText(errno));
}

// The database is to be replaced: the write-ahead log is folded into the file and switched
// off, which SQLite allows only to the one connection left. Any other connection (another
// program, another workstation) refuses it, and the database must then not be replaced under
// it. The connection then takes the write lock and, under it, finds the current user still an
// administrator: a right withdrawn elsewhere while the user was choosing the file and answering
// the question refuses the restore (PermissionRefused). It keeps the lock until it is let go
// once the database is replaced, so no change comes between the check and the replacement.
class SoleOwner {
public:
    explicit SoleOwner(const QString &path)
    {
        bool switched = false;
        QString reason;
        try {
            db_ = Db::openSqliteFileAsFound(path);
            db_->setBusyTimeout(2000);
            switched = db_->scalarText(QStringLiteral("PRAGMA journal_mode=DELETE"))
                           .compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
        } catch (const DbError &e) {
            reason = e.dbMessage();
        }
        if (!switched || QFileInfo::exists(path + QStringLiteral("-wal")))
            throw BackupError(BackupError::Kind::InUse, reason);
        try {
            hold_.emplace(*db_);
        } catch (const DbError &e) {
            throw BackupError(BackupError::Kind::InUse, e.dbMessage());
        }
        RequireAdministrator(*db_);
    }

private:
    std::unique_ptr<Db> db_;
    // Rolled back when let go: it has written nothing, so no journal is left to the new file.
    std::optional<Db::Transaction> hold_;
};

// A view or trigger as SQLite keeps it: its kind and the statement that made it.
struct StoredCode {
    QString type;
    QString name; // as stored
    QString sql;
};

// The views and triggers of a database, by name in lower case.
std::map<QString, StoredCode> storedCode(Db &db)
{
    std::map<QString, StoredCode> code;
    Query q = db.query(QStringLiteral("select type, name, sql from sqlite_master where type in "
                                      "('view','trigger') and name not like 'sqlite^_%' "
                                      "escape '^'"));
    while (q.next())
        code[q.text(1).toLower()] = {q.text(0), q.text(1), q.text(2)};
    return code;
}

// The views and triggers this release makes: those of a new database.
const std::map<QString, StoredCode> &ownCode()
{
    static const std::map<QString, StoredCode> code = [] {
        auto fresh = Db::openSqliteMemory();
        CreateDatabase(*fresh);
        return storedCode(*fresh);
    }();
    return code;
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// A backup brings back data, not code: every trigger and view that is not one of this release,
// word for word, goes before anything is written to the copy (a trigger planted there would
// fire at the first save). Returns whether a trigger went.
bool dropForeignCode(Db &copy)
{
    const std::map<QString, StoredCode> &own = ownCode();
    bool triggerDropped = false;
    Db::Transaction t(copy);
    // Triggers first: one may belong to a view that goes too.
    for (const char *type : {"trigger", "view"})
        for (const auto &[name, stored] : storedCode(copy)) {
            if (stored.type != QLatin1String(type))
                continue;
            const auto mine = own.find(name);
            if (mine != own.end() && mine->second.type == stored.type &&
                mine->second.sql == stored.sql)
                continue;
            copy.exec(QStringLiteral("drop ") + stored.type + QLatin1Char(' ') +
                      quotedName(stored.name));
            triggerDropped = triggerDropped || stored.type == QLatin1String("trigger");
        }
    t.commit();
    return triggerDropped;
}

// After the upgrade: this release's views and triggers that the copy lacks are made, and when
// the triggers that keep the carried totals were not all there, the totals are counted anew
// from the documents.
void restoreOwnCode(Db &copy, bool triggerDropped)
{
    const std::map<QString, StoredCode> present = storedCode(copy);
    bool triggerMade = false;
    Db::Transaction t(copy);
    for (const char *type : {"view", "trigger"})
        for (const auto &[name, mine] : ownCode()) {
            if (mine.type != QLatin1String(type) || present.count(name))
                continue;
            copy.exec(mine.sql);
            triggerMade = triggerMade || mine.type == QLatin1String("trigger");
        }
    if (triggerDropped || triggerMade)
        RecountCarriedTotals(copy);
    t.commit();
}

// What is wrong with the header of the SQLite file at path (its first 100 bytes), or "". The
// integrity check reads the pages, not all of the header: a write version above 2 leaves the
// file read-only, a free-page list that does not add up breaks the first write that needs a
// page.
QString headerProblem(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件头");
    const QByteArray h = f.read(100);
    const qint64 size = f.size();
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("文件头不是数据库文件头");
    const auto byte = [&h](int at) { return quint8(h.at(at)); };
    const auto word = [&h](int at) { return qFromBigEndian<quint32>(h.constData() + at); };
    const quint32 pageSize =
        byte(16) == 0 && byte(17) == 1 ? 65536u : (quint32(byte(16)) << 8) | byte(17);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("页大小无效");
    if (byte(18) < 1 || byte(18) > 2 || byte(19) < 1 || byte(19) > 2)
        return QStringLiteral("文件格式版本无效");
    if (byte(21) != 64 || byte(22) != 32 || byte(23) != 32)
        return QStringLiteral("页内容比例无效");
    const quint64 pages = quint64(size) / pageSize;
    const quint32 trunk = word(32), freePages = word(36);
    if (trunk > pages || freePages >= pages || (trunk == 0) != (freePages == 0))
        return QStringLiteral("空闲页列表无效");
    return QString();
}

// The backup's tables written anew by SQLite into a fresh file: nothing of the backup's own
// header or free pages goes along, and the file is one SQLite can write to.
void rebuildInto(const QString &checked, const QString &fresh)
{
    try {
        auto source = Db::openSqliteFile(checked, false);
        source->exec(QStringLiteral("VACUUM INTO ?"), {fresh});
    } catch (const DbError &e) {
        throw BackupError(BackupError::Kind::Failed, e.dbMessage());
    }
}

// Whether an enabled administrator can log in: one whose stored password some password matches.
// A backup whose passwords are all damaged would lock everyone out, the administrator who could
// mend it included.
bool administratorCanLogIn(Db &db)
{
    Query q =
        db.query(QStringLiteral("select FPassword from cq_user where FIfAdmin=1 and FValid=1"));
    while (q.next())
        if (PasswordUsable(q.text(0)))
            return true;
    return false;
}

// Whether this system's tables can be recognised in the file at path from its bytes alone, when
// SQLite cannot read it whole (a damaged header, a cut or overwritten part). SQLite keeps a
// table in its schema as one record whose values follow each other: its kind "table", its
// name and its table's name, so the record of one of this system's tables shows as
// "tablecq_usercq_user"; the names are compared without case, as SQLite compares them. A text
// that merely names the tables (such as their CREATE statements) does not have this form. A
// file cut before the first of these records cannot be told from another program's.
bool holdsSystemTables(const QString &path)
{
    static const auto names = [] {
        QSet<QByteArray> set;
        for (const TableDef &t : SchemaCatalogue())
            set.insert(t.name.toLower().toUtf8());
        return set;
    }();
    static const auto lengths = [] {
        QList<qsizetype> found;
        for (const QByteArray &n : names)
            if (!found.contains(n.size()))
                found << n.size();
        return found;
    }();
    static const qsizetype longest = *std::max_element(lengths.cbegin(), lengths.cend());
    const QByteArray kind = QByteArrayLiteral("table");
    const auto holdsRecord = [&](const QByteArray &piece) {
        for (qsizetype at = piece.indexOf(kind); at >= 0; at = piece.indexOf(kind, at + 1)) {
            const qsizetype from = at + kind.size();
            for (qsizetype length : lengths) {
                const QByteArray name = piece.mid(from, length);
                if (name.size() == length && names.contains(name) &&
                    piece.mid(from + length, length) == name)
                    return true;
            }
        }
        return false;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    // Each piece starts with the end of the one before, so a record across the border is seen.
    const qsizetype overlap = kind.size() + 2 * longest - 1;
    QByteArray carried;
    while (true) {
        const QByteArray read = f.read(kChunk);
        if (read.isEmpty())
            return false;
        QByteArray piece = carried + read;
        for (char &ch : piece)
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch - 'A' + 'a');
        if (holdsRecord(piece))
            return true;
        carried = piece.right(overlap);
    }
}

// Proves that the file takes a write, page allocation included, and leaves it as it was.
void proveWritable(Db &db)
{
    Db::Transaction t(db);
    db.exec(QStringLiteral("create table vorda_restore_probe(v blob)"));
    db.exec(QStringLiteral("insert into vorda_restore_probe(v) values(zeroblob(65536))"));
    // Rolled back here.
}

} // namespace

BackupError::BackupError(Kind kind, const QString &detail)
    : std::runtime_error(detail.toStdString()), kind_(kind), detail_(detail)
{
}

QString ManualBackupName(const QDate &today)
{
    return QStringLiteral("衡舟送货单") + today.toString(QLatin1String(kShortDateFormat)) +
           QStringLiteral(".") + QLatin1String(kBackupSuffix);
}

QString AutoBackupFileName(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".") +
           QLatin1String(kBackupSuffix);
}

QString AutoBackupPath(const QString &folder, const QDateTime &now)
{
    return QDir::cleanPath(folder.trimmed() + QLatin1Char('/') + AutoBackupFileName(now));
}

void CopyDatabaseTo(Db &db, const QString &target, bool replace)
{
    if (!db.isSqlite())
        throw BackupError(BackupError::Kind::Failed, QString::fromUtf8(kServerBackupText));
    const QString path = QFileInfo(target).absoluteFilePath();
    if (!replace && QFileInfo::exists(path))
        throw BackupError(BackupError::Kind::Exists, path);

    RemoveStaleBackupParts(QFileInfo(path).absolutePath(), QDateTime::currentDateTime());
    // The copy is made under a name of its own and takes the target's name only when whole.
    const QString part = path + QStringLiteral(".part");
    RemoveWithJournals(part);
    auto cleanup = qScopeGuard([&part] { RemoveWithJournals(part); });
    try {
        db.exec(QStringLiteral("VACUUM INTO ?"), {part});
    } catch (const DbError &e) {
        throw BackupError(BackupError::Kind::Failed, e.dbMessage());
    }
    syncFile(part);
    if (replace) {
        replaceFile(part, path);
    } else if (!RenameWithoutReplacing(part, path)) {
        // Someone made the file meanwhile: it is still never overwritten.
        if (QFileInfo::exists(path))
            throw BackupError(BackupError::Kind::Exists, path);
        throw BackupError(BackupError::Kind::Failed, path);
    }
    cleanup.dismiss();
    syncFolderOf(path);
}

void RemoveStaleBackupParts(const QString &folder, const QDateTime &now)
{
    const QString pattern =
        QStringLiteral("*.") + QLatin1String(kBackupSuffix) + QStringLiteral(".part");
    const QFileInfoList parts = QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &f : parts)
        if (f.lastModified().secsTo(now) > kStalePartAge)
            RemoveWithJournals(f.absoluteFilePath());
}

QString DefaultBackupFolder()
{
    const QString automatic = SysParas.AUTOBACKUP.trimmed();
    if (!automatic.isEmpty() && QFileInfo(automatic).isDir())
        return QDir(automatic).absolutePath();
    const QString own = QDir(ProgramFolder()).filePath(QStringLiteral("backup"));
    if (!QDir().mkpath(own))
        return QString();
    return own;
}

void RemoveStaleBackupPartsAtStart(const QDateTime &now)
{
    QStringList folders;
    const QString automatic = SysParas.AUTOBACKUP.trimmed();
    if (!automatic.isEmpty() && QFileInfo(automatic).isDir())
        folders << QDir(automatic).absolutePath();
    const QString own = QDir(ProgramFolder()).filePath(QStringLiteral("backup"));
    if (QFileInfo(own).isDir())
        folders << QDir(own).absolutePath();
    folders.removeDuplicates();
    for (const QString &folder : folders)
        RemoveStaleBackupParts(folder, now);
}

void RecordBackupDate(Db &db, const QDate &today)
{
    Db::Transaction t(db);
    WriteSysParameter(db, &TSysParas::BackUpDate, today.toString(QLatin1String(kShortDateFormat)));
    t.commit();
}

void AutoBackupDatabase(Db &db, const QString &folder)
{
    if (!db.isSqlite())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    CopyDatabaseTo(db, AutoBackupPath(folder, now), true);
    RecordBackupDate(db, now.date());
}

void CheckSystemDatabase(const QString &path)
{
    // What SQLite cannot read whole is a damaged backup of this system when its tables are
    // still to be recognised in the file, else no backup of this system.
    const auto unreadable = [&path](const QString &detail) {
        return BackupError(holdsSystemTables(path) ? BackupError::Kind::Damaged
                                                   : BackupError::Kind::NotOurs,
                           detail);
    };
    std::unique_ptr<Db> db;
    QStringList problems;
    try {
        db = Db::openSqliteFile(path, false);
        Query q = db->query(QStringLiteral("PRAGMA integrity_check"));
        while (q.next())
            problems << q.text(0);
    } catch (const DbError &e) {
        throw unreadable(e.dbMessage());
    }
    if (problems != QStringList{QStringLiteral("ok")})
        throw unreadable(problems.join(QLatin1Char('\n')));
    try {
        QStringList missing;
        for (const char *table : kSystemTables) {
            if (!db->hasTable(QString::fromLatin1(table)))
                missing << QString::fromLatin1(table);
        }
        if (!missing.isEmpty())
            throw BackupError(BackupError::Kind::NotOurs,
                              QStringLiteral("缺少数据表：") + missing.join(QStringLiteral("、")));
        // A view in a table's place (users that log anyone in, bills read from elsewhere), or a
        // table in a view's place, is not this system's database.
        QStringList misplaced;
        Query kinds = db->query(QStringLiteral("select lower(name), type from sqlite_master "
                                               "where type in ('table','view')"));
        while (kinds.next()) {
            const QString name = kinds.text(0);
            const bool table = kinds.text(1) == QLatin1String("table");
            if (const TableDef *t = FindTableDef(name); t && !table)
                misplaced << QStringLiteral("%1不是数据表").arg(t->name);
            for (const ViewDef &v : SchemaViews())
                if (table && v.name.toLower() == name)
                    misplaced << QStringLiteral("%1不是查询").arg(v.name);
        }
        if (!misplaced.isEmpty())
            throw BackupError(BackupError::Kind::NotOurs, misplaced.join(QStringLiteral("；")));
    } catch (const DbError &e) {
        throw BackupError(BackupError::Kind::NotOurs, e.dbMessage());
    }
}

void RestoreDatabase(TfrmData &data, const QString &backupFile,
                     const std::function<void(RestoreStep)> &observer)
{
    const auto passed = [&observer](RestoreStep step) {
        if (observer)
            observer(step);
    };
    if (!data.connected() || !data.db().isSqlite() || data.DBFilePath.isEmpty())
        throw BackupError(BackupError::Kind::Failed, QString::fromUtf8(kServerBackupText));
    const QString database = QFileInfo(data.DBFilePath).absoluteFilePath();
    const QFileInfo source(backupFile);
    if (!source.isFile())
        throw BackupError(BackupError::Kind::Failed, backupFile);
    if (source.canonicalFilePath() == QFileInfo(database).canonicalFilePath())
        throw BackupError(BackupError::Kind::SameFile, backupFile);

    // Everything that can fail on the backup happens to files beside the database, on the same
    // file system, so that the restored file can take the database's place by a rename.
    const QString beside = database + QStringLiteral(".restoring");
    const QString fresh = database + QStringLiteral(".restored");
    const auto removeBoth = [&beside, &fresh] {
        RemoveWithJournals(beside);
        RemoveWithJournals(fresh);
    };
    removeBoth();
    auto cleanup = qScopeGuard(removeBoth);
    // A copy taken by hand while a program used the database has its latest changes in the
    // write-ahead log beside it: the log goes along, and SQLite takes it in when the copy is
    // opened. The chosen files themselves are only read.
    const QString log = source.absoluteFilePath() + QStringLiteral("-wal");
    for (const auto &[from, to] : {std::pair{source.absoluteFilePath(), beside},
                                   std::pair{log, beside + QStringLiteral("-wal")}}) {
        if (from == log && !QFileInfo(log).isFile())
            continue;
        if (!QFile::copy(from, to))
            throw BackupError(BackupError::Kind::Failed,
                              QStringLiteral("无法复制备份文件到 ") + to);
    }
    passed(RestoreStep::Copied);

    CheckSystemDatabase(beside);
    rebuildInto(beside, fresh);
    RemoveWithJournals(beside);
    QString unrunnable;
    bool canLogIn = false;
    try {
        // A backup of an earlier release gets the structure this program works with; then it
        // must hold what the program cannot start without.
        auto copy = Db::openSqliteFile(fresh, false);
        unrunnable = UnrunnableDatabaseReason(*copy, false);
        if (unrunnable.isEmpty()) {
            const bool triggerDropped = dropForeignCode(*copy);
            RunDatabaseUpgrade(*copy);
            restoreOwnCode(*copy, triggerDropped);
            unrunnable = UnrunnableDatabaseReason(*copy, true);
        }
        if (unrunnable.isEmpty()) {
            canLogIn = administratorCanLogIn(*copy);
            proveWritable(*copy);
        }
    } catch (const std::exception &e) {
        throw BackupError(BackupError::Kind::Failed, QString::fromUtf8(e.what()));
    }
    if (!unrunnable.isEmpty())
        throw BackupError(BackupError::Kind::NotOurs, unrunnable);
    if (!canLogIn)
        throw BackupError(BackupError::Kind::NoLogin,
                          QStringLiteral("生效的系统管理员的密码都无法验证"));
    // What goes in place is checked as it lies on the disk, after every write to it.
    try {
        CheckSystemDatabase(fresh);
    } catch (const BackupError &e) {
        throw BackupError(BackupError::Kind::Failed, e.detail());
    }
    if (const QString problem = headerProblem(fresh); !problem.isEmpty())
        throw BackupError(BackupError::Kind::Failed, problem);
    // The copy was worked on with a rollback journal: the file alone is the database.
    if (QFileInfo::exists(fresh + QStringLiteral("-wal")) ||
        QFileInfo::exists(fresh + QStringLiteral("-journal")))
        throw BackupError(BackupError::Kind::Failed, fresh + QStringLiteral(" 的日志文件未能合并"));
    syncFile(fresh);
    passed(RestoreStep::Checked);

    const auto reconnect = [&data] { data.setConnection(Db::open(data.ConnString)); };
    // The program's own reads beside the windows hold the file too: only other programs may
    // stand in the way.
    BackgroundReader::closeReadingConnections();
    data.close();
    try {
        const SoleOwner owner(database);
        passed(RestoreStep::Closed);
        replaceFile(fresh, database);
    } catch (...) {
        try {
            reconnect();
        } catch (const std::exception &) {
            // The old database is intact; the caller's message says the restore failed, and
            // the next start connects again.
        }
        throw;
    }
    cleanup.dismiss();
    syncFolderOf(database);
    passed(RestoreStep::Replaced);

    try {
        reconnect();
    } catch (const std::exception &e) {
        throw BackupError(BackupError::Kind::Reconnect, QString::fromUtf8(e.what()));
    }
    passed(RestoreStep::Reconnected);
}

bool CompactDatabase(Db &db, QString *error)
{
    try {
        if (!db.isSqlite())
            throw BackupError(BackupError::Kind::Failed, QString::fromUtf8(kServerBackupText));
        // VACUUM runs outside any transaction: the right is checked just before it. Compaction
        // changes no data, so a demotion in between costs nothing.
        RunWriteAction(db, [&db] { RequireAdministrator(db); });
        // A reading connection left open would keep the rewritten pages from the file.
        BackgroundReader::closeReadingConnections();
        db.exec(QStringLiteral("VACUUM"));
        // The rewritten pages sit in the write-ahead log until they are folded into the file.
        db.foldLog();
        return true;
    } catch (const PermissionRefused &) {
        throw;
    } catch (const DbError &e) {
        if (error)
            *error = e.dbMessage();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace vorda
