// Backup, restore and compaction of the database, from the main window's menu and at exit. The
// file work is SQLite's; on PostgreSQL the items only point at the server's own tools.
// MainWindowTest builds on SchemaDbTest, so every case runs on both engines (the file work
// skips on PostgreSQL).
#include "MainWindowTest.h"
#include "app/frmprogramwindows.h"

#include "OldestDatabase.h"
#include "app/Backup.h"
#include "app/Startup.h"
#include "base/ProgramFolder.h"
#include "db/Schema.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kRefused = QStringLiteral("您没有权限进行此操作！请咨询系统管理员。");

QString parameter(Db &db, const char *name)
{
    return db.scalarText(QStringLiteral("select fparameter from pisysparameter where fname=?"),
                         {QString::fromUtf8(name)});
}

void setParameter(Db &db, const char *name, const QString &value)
{
    db.exec(QStringLiteral("update pisysparameter set fparameter=? where fname=?"),
            {value, QString::fromUtf8(name)});
}

QString integrity(const QString &path)
{
    auto copy = Db::openSqliteFile(path);
    return copy->scalarText(QStringLiteral("PRAGMA integrity_check"));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(BackupNames, ManualAndAutomaticNames)
{
    EXPECT_EQ(ManualBackupName(QDate(2013, 12, 30)), QStringLiteral("衡舟送货单2013-12-30.vrd"));
    const QDateTime moment(QDate(2013, 12, 30), QTime(9, 5, 7));
    EXPECT_EQ(AutoBackupFileName(moment), QStringLiteral("20131230090507.vrd"));
    for (const char *folder : {"/srv/bak", "/srv/bak/", "  /srv/bak/  "})
        EXPECT_EQ(AutoBackupPath(QString::fromLatin1(folder), moment),
                  QStringLiteral("/srv/bak/20131230090507.vrd"))
            << folder;
}

class BackupTest : public MainWindowTest {
protected:
    // The file work exists on SQLite only: such cases skip before any database is made.
    virtual bool sqliteOnly() const { return false; }

    void SetUp() override
    {
        if (sqliteOnly() && testingPostgres())
            GTEST_SKIP() << "SQLite only";
        MainWindowTest::SetUp();
        ready_ = true;
        RegisterProgramWindows();
        makeMain();
        ASSERT_TRUE(main->StartAfterLogin());
    }

    void TearDown() override
    {
        if (!ready_)
            return;
        SetAutoBackupHook(nullptr);
        MainWindowTest::TearDown();
    }

    void trigger(const char *item)
    {
        QAction *found = nullptr;
        for (QAction *a : main->findChildren<QAction *>())
            if (a->objectName() == QLatin1String(item))
                found = a;
        ASSERT_TRUE(found) << item;
        found->trigger();
    }

    // The program's own database file.
    QString databaseFile() const { return data.DBFilePath; }

    QTemporaryDir files;
    QString file(const QString &name) const { return QDir(files.path()).filePath(name); }

private:
    bool ready_ = false;
};

class SqliteBackupTest : public BackupTest {
protected:
    bool sqliteOnly() const override { return true; }
};

TEST_F(BackupTest, NonAdministratorIsRefusedAndNoDialogOpens)
{
    addUser(QStringLiteral("李四"), {110210});
    loginAs(QStringLiteral("李四"));
    for (const char *item : {"nbackup", "nrestore", "nrepair"}) {
        FileDialogs::Script dialogs;
        Msg::Script messages;
        trigger(item);
        EXPECT_EQ(messages.texts(), QStringList{kRefused}) << item;
        EXPECT_EQ(messages.records().front().kind, Msg::Kind::Info);
        EXPECT_TRUE(dialogs.titles().isEmpty()) << item;
    }
    EXPECT_EQ(logCount(), 0);
}

TEST_F(BackupTest, ServerDatabaseOnlyPointsAtTheServersTools)
{
    if (!db->isPg())
        GTEST_SKIP() << "PostgreSQL only";
    const QString before = parameter(*db, "上次保存数据库的日期");
    for (const char *item : {"nbackup", "nrestore", "nrepair"}) {
        FileDialogs::Script dialogs;
        Msg::Script messages;
        trigger(item);
        ASSERT_EQ(messages.records().size(), 1u) << item;
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(kServerBackupText));
        EXPECT_TRUE(dialogs.titles().isEmpty()) << item;
    }
    EXPECT_EQ(parameter(*db, "上次保存数据库的日期"), before);
    EXPECT_TRUE(data.connected());
    // Nor is anything written at exit.
    EXPECT_TRUE(RunAutoBackup(data.db(), files.path()));
    EXPECT_TRUE(QDir(files.path()).isEmpty());
}

TEST_F(SqliteBackupTest, BackupIsAWholeCopyAndRecordsTheDate)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("衡舟测试公司"));
    FileDialogs::Script dialogs;
    // Typed without extension: the dialog's default extension is added.
    dialogs.answer(file(QStringLiteral("月底备份")));
    trigger("nbackup");

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    ASSERT_EQ(dialogs.dirs().size(), 1);
    EXPECT_EQ(QFileInfo(dialogs.dirs().front()).fileName(),
              QStringLiteral("衡舟送货单") + today + QStringLiteral(".vrd"));
    const QString made = file(QStringLiteral("月底备份.vrd"));
    ASSERT_TRUE(QFileInfo(made).isFile());
    EXPECT_EQ(integrity(made), QStringLiteral("ok"));
    EXPECT_EQ(parameter(*Db::openSqliteFile(made), "COMPANYNAME"), QStringLiteral("衡舟测试公司"));
    EXPECT_NO_THROW(CheckSystemDatabase(made));
    // Nothing but the backup is left in its folder.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("月底备份.vrd")});
    EXPECT_EQ(parameter(*db, "上次保存数据库的日期"), today);
    EXPECT_EQ(SysParas.BackUpDate, today);
    EXPECT_EQ(logCount(QStringLiteral("数据备份"), QStringLiteral("进入功能")), 1);
}

TEST_F(SqliteBackupTest, ExistingTargetIsNeverOverwritten)
{
    setParameter(*db, "上次保存数据库的日期", QStringLiteral("2013-01-01"));
    const QString target = file(QStringLiteral("old.vrd"));
    ASSERT_TRUE(writeFile(target, "an older backup"));
    FileDialogs::Script dialogs;
    Msg::Script messages;
    dialogs.answer(target);
    trigger("nbackup");
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("文件已存在，备份失败。")});
    EXPECT_EQ(messages.records().front().kind, Msg::Kind::Error);
    EXPECT_EQ(readFile(target), QByteArray("an older backup"));
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.vrd")});
    EXPECT_EQ(parameter(*db, "上次保存数据库的日期"), QStringLiteral("2013-01-01"));

    // The routine itself refuses as well.
    try {
        CopyDatabaseTo(data.db(), target, false);
        ADD_FAILURE() << "an existing file was overwritten";
    } catch (const BackupError &e) {
        EXPECT_EQ(e.kind(), BackupError::Kind::Exists);
    }
    EXPECT_EQ(readFile(target), QByteArray("an older backup"));
}

TEST_F(SqliteBackupTest, FailedCopyIsReportedAndRecordsNoDate)
{
    setParameter(*db, "上次保存数据库的日期", QStringLiteral("2013-01-01"));
    FileDialogs::Script dialogs;
    Msg::Script messages;
    dialogs.answer(file(QStringLiteral("no-such-folder/x.vrd")));
    trigger("nbackup");
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("数据备份失败！")});
    EXPECT_FALSE(messages.records().front().detail.isEmpty());
    EXPECT_EQ(parameter(*db, "上次保存数据库的日期"), QStringLiteral("2013-01-01"));
    EXPECT_TRUE(QDir(files.path()).isEmpty());
    EXPECT_TRUE(data.connected());
}

// A backup taken while another connection keeps writing (and holds a transaction open) is one
// consistent snapshot: it opens, passes the integrity check, and holds no uncommitted row.
TEST_F(SqliteBackupTest, BackupWhileAnotherConnectionWrites)
{
    db->exec(QStringLiteral("create table zz_load(id integer primary key, v text)"));

    // A transaction held open by another connection: its rows are not in the copy.
    auto holder = database->connect();
    holder->exec(QStringLiteral("begin"));
    holder->exec(QStringLiteral("insert into zz_load(v) values('uncommitted')"));
    const auto checkCopy = [this](const QString &target) {
        EXPECT_EQ(integrity(target), QStringLiteral("ok"));
        EXPECT_NO_THROW(CheckSystemDatabase(target));
        auto copy = Db::openSqliteFile(target);
        EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from zz_load")).toInt() % 20, 0)
            << "a backup holds half a transaction";
        EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from zz_load where "
                                              "v='uncommitted'"))
                      .toInt(),
                  0);
    };
    ASSERT_NO_THROW(CopyDatabaseTo(data.db(), file(QStringLiteral("held.vrd")), false));
    checkCopy(file(QStringLiteral("held.vrd")));
    holder->exec(QStringLiteral("rollback"));

    // Another connection, in a thread of its own, committing twenty rows at a time.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    const QString path = database->description();
    std::atomic<bool> writerFailed{false};
    std::thread writer([&] {
        try {
            auto other = Db::openSqliteFile(path);
            while (!stop) {
                Db::Transaction t(*other);
                for (int i = 0; i < 20; ++i)
                    other->exec(QStringLiteral("insert into zz_load(v) values(?)"),
                                {QStringLiteral("row %1").arg(written.load())});
                t.commit();
                ++written;
            }
        } catch (const std::exception &) {
            writerFailed = true;
        }
    });
    const QDateTime deadline = QDateTime::currentDateTime().addSecs(60);
    while (written == 0 && QDateTime::currentDateTime() < deadline)
        std::this_thread::yield();
    for (int i = 0; i < 4; ++i) {
        const QString target = file(QStringLiteral("busy%1.vrd").arg(i));
        EXPECT_NO_THROW(CopyDatabaseTo(data.db(), target, false));
        checkCopy(target);
    }
    stop = true;
    writer.join();
    EXPECT_FALSE(writerFailed);
    EXPECT_GT(written.load(), 0);
}

TEST_F(SqliteBackupTest, RestoreReplacesTheDatabaseAndReconnects)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("备份时的公司"));
    const QString backup = file(QStringLiteral("b.vrd"));
    CopyDatabaseTo(data.db(), backup, false);
    setParameter(*db, "COMPANYNAME", QStringLiteral("后来改的公司"));
    db->exec(QStringLiteral("create table zz_later(v text)"));
    // The restore must be the database's only user.
    db.reset();

    {
        FileDialogs::Script dialogs;
        Msg::Script messages;
        dialogs.answer(backup);
        trigger("nrestore");
        EXPECT_TRUE(messages.records().empty()) << messages.lastText().toStdString();
    }
    ASSERT_TRUE(data.connected());
    EXPECT_EQ(data.DBFilePath, database->description());
    EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("备份时的公司"));
    EXPECT_EQ(SysParas.COMPANYNAME, QStringLiteral("备份时的公司"));
    EXPECT_FALSE(data.db().hasTable(QStringLiteral("zz_later")));
    // The backup file is untouched, and nothing is left beside the database.
    EXPECT_NO_THROW(CheckSystemDatabase(backup));
    const QStringList beside = QDir(QFileInfo(databaseFile()).absolutePath())
                                   .entryList({QStringLiteral("*.restoring*")}, QDir::Files);
    EXPECT_TRUE(beside.isEmpty()) << beside.join(QLatin1Char(' ')).toStdString();

    db = database->connect();
    EXPECT_EQ(logCount(QStringLiteral("数据恢复"), QStringLiteral("进入功能")), 1);
}

// Whatever the chosen file is, if it is no database of this system nothing changes and the
// user is told so.
TEST_F(SqliteBackupTest, RestoreFromAFileThatIsNotOursChangesNothing)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("原来的公司"));

    const QString text = file(QStringLiteral("notes.vrd"));
    ASSERT_TRUE(writeFile(text, QByteArray("这不是数据库").repeated(500)));
    const QString empty = file(QStringLiteral("empty.vrd"));
    ASSERT_TRUE(writeFile(empty, QByteArray()));
    const QString foreign = file(QStringLiteral("foreign.vrd"));
    Db::openSqliteFile(foreign)->exec(QStringLiteral("create table addresses(name text)"));
    // A backup cut short: its pages no longer add up.
    const QString whole = file(QStringLiteral("whole.vrd"));
    CopyDatabaseTo(data.db(), whole, false);
    const QString cut = file(QStringLiteral("cut.vrd"));
    ASSERT_TRUE(writeFile(cut, readFile(whole).left(int(QFileInfo(whole).size() / 2))));

    db.reset();
    for (const QString &path : {text, empty, foreign, cut}) {
        FileDialogs::Script dialogs;
        Msg::Script messages;
        dialogs.answer(path);
        trigger("nrestore");
        ASSERT_EQ(messages.texts(),
                  QStringList{QStringLiteral("所选文件不是本系统的数据库备份，数据没有恢复，原数据"
                                             "保持不变。")})
            << path.toStdString();
        EXPECT_EQ(messages.records().front().kind, Msg::Kind::Error);
        ASSERT_TRUE(data.connected());
        EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("原来的公司"));
    }
    EXPECT_EQ(integrity(databaseFile()), QStringLiteral("ok"));
    db = database->connect();
    EXPECT_EQ(logCount(QStringLiteral("数据恢复"), QStringLiteral("进入功能")), 0);
}

// A backup that is this system's but that the program could not run on is refused with the
// reason, and the database stays as it was.
TEST_F(SqliteBackupTest, RestoreRefusesABackupTheProgramCannotRunOn)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("原来的公司"));
    struct Case {
        const char *what;
        const char *damage;
        const char *reason;
    };
    const Case cases[] = {
        {"company table", "drop table cqcompanyinfo", "缺少数据表：cqcompanyinfo"},
        {"company record", "delete from cqcompanyinfo", "缺少公司资料"},
        {"print view", "drop view pntSaleBill", "缺少查询：pntSaleBill"},
        {"enabled administrator", "update cq_user set FValid=0 where FIfAdmin=1",
         "没有生效的系统管理员"},
        {"administrator", "delete from cq_user where FIfAdmin=1", "没有生效的系统管理员"},
    };
    std::vector<QString> backups;
    for (const Case &c : cases) {
        backups.push_back(file(QStringLiteral("damaged%1.vrd").arg(backups.size())));
        CopyDatabaseTo(data.db(), backups.back(), false);
        Db::openSqliteFile(backups.back(), false)->exec(QString::fromLatin1(c.damage));
    }
    db.reset();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        FileDialogs::Script dialogs;
        Msg::Script messages;
        dialogs.answer(backups[i]);
        trigger("nrestore");
        ASSERT_EQ(messages.texts(), QStringList{QString::fromUtf8(kRestoreNotOursText)});
        EXPECT_TRUE(messages.records().front().detail.contains(QString::fromUtf8(cases[i].reason)))
            << messages.records().front().detail.toStdString();
        ASSERT_TRUE(data.connected());
        EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("原来的公司"));
        EXPECT_TRUE(data.db().hasTable(QStringLiteral("cqcompanyinfo")));
        EXPECT_TRUE(data.db().hasTable(QStringLiteral("pntSaleBill")));
    }
    EXPECT_EQ(integrity(databaseFile()), QStringLiteral("ok"));
    db = database->connect();
    EXPECT_EQ(logCount(QStringLiteral("数据恢复"), QStringLiteral("进入功能")), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cq_user where FIfAdmin=1 and "
                                        "FValid=1"))
                  .toInt(),
              1);
}

TEST_F(SqliteBackupTest, RestoreRefusesWhileAnotherConnectionUsesTheDatabase)
{
    const QString backup = file(QStringLiteral("b.vrd"));
    CopyDatabaseTo(data.db(), backup, false);
    setParameter(*db, "COMPANYNAME", QStringLiteral("现在的公司"));

    // db, the test's own connection, stands for another workstation.
    FileDialogs::Script dialogs;
    Msg::Script messages;
    dialogs.answer(backup);
    trigger("nrestore");
    ASSERT_EQ(messages.records().size(), 1u);
    EXPECT_EQ(messages.lastText(), QString::fromUtf8(kRestoreInUseText));
    ASSERT_TRUE(data.connected());
    EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("现在的公司"));
    EXPECT_EQ(parameter(*db, "COMPANYNAME"), QStringLiteral("现在的公司"));

    // Nor may the database be restored from itself.
    db.reset();
    messages.clear();
    dialogs.answer(databaseFile());
    trigger("nrestore");
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(kRestoreSameFileText)});
    EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("现在的公司"));
    db = database->connect();
}

// A backup of an earlier release comes back with the structure this program works with.
TEST_F(SqliteBackupTest, RestoredOldBackupIsBroughtUpToDate)
{
    const QString old = file(QStringLiteral("old.vrd"));
    CreateOldestDatabase(*Db::openSqliteFile(old));
    ASSERT_FALSE(Db::openSqliteFile(old)->hasTable(QStringLiteral("SMS_Linker")));
    db.reset();

    FileDialogs::Script dialogs;
    Msg::Script messages;
    dialogs.answer(old);
    trigger("nrestore");
    EXPECT_TRUE(messages.records().empty()) << messages.lastText().toStdString();
    ASSERT_TRUE(data.connected());
    EXPECT_TRUE(data.db().hasTable(QStringLiteral("SMS_Linker")));
    db = database->connect();
}

TEST_F(SqliteBackupTest, CompactionKeepsTheNameAndTheConnection)
{
    db->exec(QStringLiteral("create table zz_bulk(v text)"));
    {
        Db::Transaction t(*db);
        for (int i = 0; i < 3000; ++i)
            db->exec(QStringLiteral("insert into zz_bulk(v) values(?)"),
                     {QString(200, QLatin1Char('x'))});
        t.commit();
    }
    db->exec(QStringLiteral("delete from zz_bulk"));
    db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 before = QFileInfo(databaseFile()).size();

    Msg::Script messages;
    trigger("nrepair");
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("压缩/修复数据库成功！")});
    EXPECT_EQ(messages.records().front().kind, Msg::Kind::Info);
    EXPECT_LT(QFileInfo(databaseFile()).size(), before);
    EXPECT_EQ(data.DBFilePath, database->description());
    ASSERT_TRUE(data.connected());
    EXPECT_EQ(data.db().scalarText(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(QDir(QFileInfo(databaseFile()).absolutePath())
                  .entryList({QStringLiteral("*.mdb")}, QDir::Files),
              QStringList());
    // Compaction writes no log entry.
    EXPECT_EQ(logCount(), 0);
}

TEST_F(SqliteBackupTest, AutomaticBackupAtExit)
{
    struct Case {
        QString folder;
        bool made;
    };
    const Case cases[] = {
        {files.path() + QStringLiteral("/"), true}, // a trailing separator is welcome
        {QStringLiteral("  ") + files.path() + QStringLiteral("  "), true},
        {QString(), false},
        {QStringLiteral("   "), false},
        {files.path() + QStringLiteral("/missing"), false},
    };
    const QRegularExpression name(QStringLiteral("^\\d{14}\\.vrd$"));
    for (const Case &c : cases) {
        for (const QString &f : QDir(files.path()).entryList(QDir::Files))
            QFile::remove(file(f));
        setParameter(*db, "上次保存数据库的日期", QStringLiteral("2013-01-01"));
        SysParas.AUTOBACKUP = c.folder;
        main->show();
        Msg::Script messages;
        messages.answer(true);
        ASSERT_TRUE(main->close());
        EXPECT_EQ(messages.records().size(), 1u) << "only the exit question";

        const QStringList made = QDir(files.path()).entryList(QDir::Files);
        if (!c.made) {
            EXPECT_TRUE(made.isEmpty()) << c.folder.toStdString();
            EXPECT_EQ(parameter(*db, "上次保存数据库的日期"), QStringLiteral("2013-01-01"));
            continue;
        }
        ASSERT_EQ(made.size(), 1) << c.folder.toStdString();
        EXPECT_TRUE(name.match(made.front()).hasMatch()) << made.front().toStdString();
        const QDateTime stamp =
            QDateTime::fromString(made.front().left(14), QStringLiteral("yyyyMMddHHmmss"));
        EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 120);
        EXPECT_EQ(integrity(file(made.front())), QStringLiteral("ok"));
        EXPECT_EQ(parameter(*db, "上次保存数据库的日期"),
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
}
