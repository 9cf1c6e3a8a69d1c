#include "app/DatabaseSetup.h"

#include "base/DurableFiles.h"

#include "db/Schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vorda {

namespace {

// Another program creating the database takes a second or two; a minute means it hangs.
constexpr int kCreationLockWaitMs = 60000;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw DbError(QStringLiteral("create ") + path, QStringLiteral("无法创建数据库 ") +
                                                        QDir::toNativeSeparators(path) +
                                                        QStringLiteral("：") + reason);
}

// The lock file beside the database, held while the database is looked for and created. The
// kernel releases it when the process ends in any way, so a crashed start blocks nothing.
class CreationLock {
public:
    explicit CreationLock(const QString &path)
    {
        const QString lockPath = path + QStringLiteral(".lock");
        fd_ = ::open(nativePath(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            fail(path, QStringLiteral("无法打开锁文件 ") + lockPath + QStringLiteral("（") +
                           SystemErrorText(errno) + QStringLiteral("）"));
        QDeadlineTimer deadline(kCreationLockWaitMs);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                const int error = errno;
                ::close(fd_);
                fail(path, error == EWOULDBLOCK
                               ? QStringLiteral("另一个正在启动的程序一直在创建它，等待超时")
                               : QStringLiteral("无法锁定 ") + lockPath + QStringLiteral("（") +
                                     SystemErrorText(error) + QStringLiteral("）"));
            }
            QThread::msleep(25);
        }
    }
    ~CreationLock()
    {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    CreationLock(const CreationLock &) = delete;
    CreationLock &operator=(const CreationLock &) = delete;

private:
    int fd_ = -1;
};

// What a creation that was interrupted (crash, power cut) left behind. Only run under the lock,
// so no creation of another program is under way.
void removeStaleTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QStringList names =
        folder.entryList({info.fileName() + QStringLiteral(".new-*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        QFile::remove(folder.filePath(name));
}

// Journal files of a database that is gone belong to no new file: SQLite would take them as the
// new file's own and play old pages into it.
void moveOrphanJournalsAside(const QString &path, QStringList *notices)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QStringList moved;
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString journal = path + QLatin1String(suffix);
        const QFileInfo info(journal);
        if (!info.exists() && !info.isSymLink())
            continue;
        QString target = journal + QStringLiteral(".orphan-") + stamp;
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = journal + QStringLiteral(".orphan-") + stamp + QStringLiteral("-%1").arg(n);
        if (!RenameWithoutReplacing(journal, target))
            fail(path, QStringLiteral("旁边残留的日志文件 ") + QDir::toNativeSeparators(journal) +
                           QStringLiteral(" 无法移开（") + SystemErrorText(errno) +
                           QStringLiteral("）"));
        moved << QDir::toNativeSeparators(target);
    }
    if (!moved.isEmpty() && notices)
        *notices << QStringLiteral("数据库文件 ") + QDir::toNativeSeparators(path) +
                        QStringLiteral(" 不存在，但旁边留有它的日志文件。这些文件不属于新建的数据"
                                       "库，已改名保存为：\n") +
                        moved.join(QLatin1Char('\n')) +
                        QStringLiteral("\n已新建一个空的数据库。如需找回原来的数据，请与软件供应商"
                                       "联系。");
}

void buildDatabaseFile(const QString &building)
{
    // A rollback journal, not the write-ahead log: every commit is then in the file itself, and
    // nothing is left for a checkpoint at close that might fail unseen on a full disk.
    auto db = Db::openSqliteFile(building, false);
    CreateDatabase(*db);
    const QString check = db->scalarText(QStringLiteral("PRAGMA quick_check"));
    if (check != QLatin1String("ok"))
        throw DbError(QStringLiteral("PRAGMA quick_check"), check);
}

} // namespace

void EnsureBuiltInDatabase(const QString &path, QStringList *notices)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(path, QStringLiteral("无法创建文件夹 ") + QDir::toNativeSeparators(folder));

    CreationLock lock(path);
    removeStaleTemporaries(path);
    if (QFileInfo::exists(path))
        return;
    moveOrphanJournalsAside(path, notices);

    const QString building =
        path + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    RemoveWithJournals(building);
    try {
        buildDatabaseFile(building);
    } catch (const std::exception &e) {
        RemoveWithJournals(building);
        const auto *dbError = dynamic_cast<const DbError *>(&e);
        fail(path, dbError ? dbError->dbMessage() : QString::fromUtf8(e.what()));
    }
    if (!SyncPath(building, false) || !SyncPath(folder, true)) {
        const int error = errno;
        RemoveWithJournals(building);
        fail(path,
             QStringLiteral("无法写入磁盘（") + SystemErrorText(error) + QStringLiteral("）"));
    }
    if (!RenameWithoutReplacing(building, path)) {
        const int error = errno;
        RemoveWithJournals(building);
        // Only a file that some other way came to stand there is taken as it is.
        if (error != EEXIST)
            fail(path,
                 QStringLiteral("无法放到位（") + SystemErrorText(error) + QStringLiteral("）"));
    }
    SyncPath(folder, true);
}

void PrepareServerDatabase(Db &db)
{
    if (!db.isPg())
        return;
    auto count = [&db](int *all) {
        const QStringList present = db.tableNames();
        *all = int(present.size());
        int ours = 0;
        for (const TableDef &t : SchemaCatalogue())
            ours += present.contains(t.name.toLower()) ? 1 : 0;
        return ours;
    };
    auto refuse = [] {
        throw DbError(QStringLiteral("CreateDatabase"),
                      QStringLiteral("该数据库中已有其他的表，却没有本系统的表：它不是本系统的数据"
                                     "库。程序没有改动它，请在 setting.ini 中指定本系统的数据库"
                                     "或一个空的数据库。"));
    };
    int all = 0;
    if (count(&all) > 0)
        return;
    if (all > 0)
        refuse();
    Db::Transaction t(db);
    // Workstations that start together on the empty database wait here for the first one;
    // the others then find its tables.
    db.lockTable(QStringLiteral("vorda_schema"));
    if (count(&all) == 0) {
        if (all > 0)
            refuse();
        CreateDatabase(db);
    }
    t.commit();
}

bool OpenProgramDatabase(TfrmData &data, QString *detail, QStringList *notices)
{
    const DatabaseLocation where = LocateDatabase();
    auto failed = [&](const std::exception &e) {
        data.close();
        if (detail) {
            const auto *dbError = dynamic_cast<const DbError *>(&e);
            *detail = dbError ? dbError->dbMessage() : QString::fromUtf8(e.what());
        }
        return false;
    };
    if (where.problem.isEmpty() && where.builtIn) {
        try {
            EnsureBuiltInDatabase(where.description, notices);
        } catch (const std::exception &e) {
            return failed(e);
        }
    }
    if (!ConnectDatabase(data, where, detail))
        return false;
    if (where.postgres) {
        try {
            PrepareServerDatabase(data.db());
        } catch (const std::exception &e) {
            return failed(e);
        }
    }
    return true;
}

} // namespace vorda
