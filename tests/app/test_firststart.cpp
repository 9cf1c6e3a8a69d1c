// The first start of a program folder: creating the built-in SQLite database (leftovers, a full
// disk, several programs at once) and setting up an empty PostgreSQL database. Programs are run
// as separate processes (vorda_testprobe) where the fault is in the process itself.
#include "app/DatabaseSetup.h"
#include "base/Ini.h"
#include "db/Schema.h"

#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kProbe = QStringLiteral(VORDA_TESTPROBE);

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A started probe program in its own program folder.
std::unique_ptr<QProcess> startProbe(const QString &home, const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORDA_HOME"), home);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(kProbe, args);
    return p;
}

QString finish(QProcess &p)
{
    if (!p.waitForFinished(120000))
        p.kill();
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAll()).trimmed();
}

// The built-in database only exists on SQLite: its cases run in the SQLite pass.
class BuiltInFirstStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testingPostgres())
            GTEST_SKIP() << "the built-in database is a SQLite file";
    }
    QString data() const { return folder_.path() + QStringLiteral("data/"); }
    QString file() const { return data() + QStringLiteral("vorda.db"); }
    TempProgramFolder folder_;
};

TEST_F(BuiltInFirstStart, JournalsOfAVanishedDatabaseAreMovedAsideNotMergedIn)
{
    // Journal files of another database, still holding pages that were never checkpointed.
    QTemporaryDir other;
    const QString otherFile = other.path() + QStringLiteral("/old.db");
    {
        auto old = Db::openSqliteFile(otherFile);
        old->exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        old->exec(QStringLiteral("create table t_stale (a integer)"));
        for (int i = 0; i < 50; ++i)
            old->exec(QStringLiteral("insert into t_stale values (?)"), {i});
        writeFile(file() + QStringLiteral("-wal"), readAll(otherFile + QStringLiteral("-wal")));
        writeFile(file() + QStringLiteral("-shm"), readAll(otherFile + QStringLiteral("-shm")));
    }
    ASSERT_FALSE(readAll(file() + QStringLiteral("-wal")).isEmpty());

    TfrmData data;
    QString detail;
    QStringList notices;
    ASSERT_TRUE(OpenProgramDatabase(data, &detail, &notices)) << detail.toStdString();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("vorda.db-wal.orphan-")))
        << notices[0].toStdString();

    Db &db = data.db();
    EXPECT_EQ(db.scalarText(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_FALSE(db.hasTable(QStringLiteral("t_stale")));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from cq_user")).toInt(), 1);
    // Kept under a dated name for whoever wants the old data back.
    const QStringList kept = QDir(data.DBFolder).entryList({QStringLiteral("vorda.db-*.orphan-*")});
    EXPECT_EQ(kept.size(), 2) << kept.join(' ').toStdString();
}

TEST_F(BuiltInFirstStart, LeftoversOfAnInterruptedCreationAreRemoved)
{
    for (const char *name : {"vorda.db.new-4242", "vorda.db.new-4242-journal", "vorda.db.new-77"})
        writeFile(data() + QString::fromLatin1(name), QByteArray(512, 'x'));
    TfrmData data;
    QString detail;
    ASSERT_TRUE(OpenProgramDatabase(data, &detail)) << detail.toStdString();
    data.close();
    EXPECT_EQ(filesIn(this->data()), QStringList({"vorda.db", "vorda.db.lock"}));
}

TEST_F(BuiltInFirstStart, AnUnusableSettingIniIsReportedAndNoDatabaseIsMade)
{
    const QByteArray undecodable("\xff\xfe[\x00N\x00"
                                 "ET]\r\nTYPE=0\r\n\x81\xff",
                                 18);
    writeFile(folder_.path() + QStringLiteral("setting.ini"), undecodable);
    TfrmData data;
    QString detail;
    EXPECT_FALSE(OpenProgramDatabase(data, &detail));
    EXPECT_TRUE(detail.contains(QStringLiteral("setting.ini"))) << detail.toStdString();
    EXPECT_FALSE(data.connected());
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_EQ(readAll(folder_.path() + QStringLiteral("setting.ini")), undecodable);
}

// The disk fills up while the database is created: the start fails with a reason and leaves
// nothing that a later start would take for the database; with space again, the next start
// creates it. The disk is a small tmpfs in a mount namespace of the probe's own.
TEST_F(BuiltInFirstStart, AFullDiskNeverLeavesABrokenDatabaseInPlace)
{
    // The size of a new database decides which disks are too small.
    QTemporaryDir scratch;
    qint64 size = 0;
    {
        const QString sample = scratch.path() + QStringLiteral("/sample.db");
        auto db = Db::openSqliteFile(sample, false);
        CreateDatabase(*db);
        db.reset();
        size = QFileInfo(sample).size();
    }
    ASSERT_GT(size, 0);
    // From far too small, through the sizes where the file fits once but not twice (a log
    // that is copied into the file at the end), to plenty.
    QStringList sizes;
    for (const double f : {0.02, 0.2, 0.6, 0.95, 1.1, 1.3, 1.5, 1.7, 1.9, 2.2, 3.0})
        sizes << QString::number(qint64(f * double(size)) / 1024 + 4);
    QTemporaryDir mountPoint;
    const QString script = QStringLiteral(
        "set -u\n"
        "dir=$1; probe=$2; shift 2\n"
        "for size in \"$@\"; do\n"
        "  mount -t tmpfs -o size=${size}k tmpfs \"$dir\" || { echo nomount; exit 0; }\n"
        "  out=$(VORDA_HOME=$dir/ \"$probe\" first-start 2>&1 | head -n 3 | tr '\\n' ' ')\n"
        "  echo \"size=$size first: $out\"\n"
        "  echo \"size=$size files: $(ls -A \"$dir/data\" 2>/dev/null | tr '\\n' ' ')\"\n"
        "  mount -o remount,size=64m \"$dir\"\n"
        "  out=$(VORDA_HOME=$dir/ \"$probe\" first-start 2>&1 | tail -n 1)\n"
        "  echo \"size=$size again: $out\"\n"
        "  umount \"$dir\"\n"
        "done\n");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                        QStringLiteral("sh"), mountPoint.path(), kProbe} +
                sizes);
    if (!p.waitForStarted(10000))
        GTEST_SKIP() << "unshare is not available";
    ASSERT_TRUE(p.waitForFinished(240000));
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitCode() != 0 || out.contains(QLatin1String("nomount")) ||
        !out.contains(QLatin1String("size=")))
        GTEST_SKIP() << "no mount namespace here: " << out.toStdString();

    int failures = 0;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String(" first: fail"))) {
            ++failures;
            // The reason is given.
            EXPECT_TRUE(line.contains(QStringLiteral("无法创建数据库"))) << line.toStdString();
        }
        if (line.contains(QLatin1String(" files: "))) {
            const QString files = line.section(QStringLiteral(" files: "), 1).trimmed();
            // Either the finished database, or nothing but the lock file.
            for (const QString &f : files.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                EXPECT_TRUE(f == QLatin1String("vorda.db.lock") || f == QLatin1String("vorda.db") ||
                            f.startsWith(QLatin1String("vorda.db-")))
                    << line.toStdString();
            }
            if (files.contains(QLatin1String("vorda.db.new")))
                ADD_FAILURE() << "a temporary file was left: " << line.toStdString();
        }
        if (line.contains(QLatin1String(" again: "))) {
            EXPECT_TRUE(line.endsWith(QLatin1String(" again: ok"))) << line.toStdString();
        }
    }
    EXPECT_GT(failures, 0) << "no size was too small: " << out.toStdString();
    EXPECT_LT(failures, sizes.size()) << "no size was large enough: " << out.toStdString();
    EXPECT_EQ(out.count(QLatin1String(" again: ")), sizes.size()) << out.toStdString();
}

// Three programs start at the same moment on a new program folder, many times over: each one
// opens the one database, and what each one stored is in it.
TEST_F(BuiltInFirstStart, ThreeProgramsStartingTogetherShareOneDatabase)
{
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir home;
        std::vector<std::unique_ptr<QProcess>> probes;
        for (int i = 0; i < 3; ++i)
            probes.push_back(
                startProbe(home.path() + QLatin1Char('/'), {QStringLiteral("first-start")}));
        for (auto &p : probes) {
            const QString out = finish(*p);
            ASSERT_TRUE(out.endsWith(QLatin1String("ok")))
                << "round " << round << ": " << out.toStdString();
        }
        auto db = Db::openSqliteFile(home.path() + QStringLiteral("/data/vorda.db"));
        ASSERT_EQ(db->scalarText(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        ASSERT_EQ(db->scalar(QStringLiteral("select count(*) from piOperation")).toInt(), 3)
            << "round " << round << ": a start wrote into a database that was replaced";
        ASSERT_EQ(db->scalar(QStringLiteral("select count(*) from cq_user")).toInt(), 1);
    }
}

// A new program folder as a first user meets it: the login window offers the one user the new
// database has, and Enter with the empty password reaches the main window, without a message.
TEST_F(BuiltInFirstStart, TheFirstLoginOffersTheAdministratorAndEnterReachesTheMainWindow)
{
    QTemporaryDir home;
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORDA_HOME"), home.path() + QLatin1Char('/'));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QStringLiteral(VORDA_FIRSTLOGINPROBE), {});
    if (!p->waitForFinished(120000))
        p->kill();
    const QStringList out =
        QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(out,
              (QStringList{QStringLiteral("offered 系统管理员"), QStringLiteral("list 系统管理员"),
                           QStringLiteral("main window 系统管理员")}))
        << p->readAllStandardError().toStdString();
    EXPECT_EQ(p->exitCode(), 0);
}

// --- PostgreSQL ----------------------------------------------------------------------------

class ServerFirstStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testingPostgres())
            GTEST_SKIP() << "a server database";
        database_ = std::make_unique<TestDatabase>();
        WriteIniString(IniKeys::NetType, QStringLiteral("0"));
        WriteIniString(IniKeys::DataPath, database_->description());
    }
    TempProgramFolder folder_;
    std::unique_ptr<TestDatabase> database_;
};

TEST_F(ServerFirstStart, AnEmptyDatabaseIsSetUpOnceWhenThreeProgramsStartTogether)
{
    std::vector<std::unique_ptr<QProcess>> probes;
    for (int i = 0; i < 3; ++i)
        probes.push_back(startProbe(folder_.path(), {QStringLiteral("first-start")}));
    for (auto &p : probes) {
        const QString out = finish(*p);
        EXPECT_TRUE(out.endsWith(QLatin1String("ok"))) << out.toStdString();
    }
    auto db = database_->connect();
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from piOperation")).toInt(), 3);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cq_user")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cqStockBillType")).toInt(), 9);
}

TEST_F(ServerFirstStart, ADatabaseOfAnotherSystemIsRefusedAndLeftAsItIs)
{
    {
        auto db = database_->connect();
        db->exec(QStringLiteral("create table customers (id integer)"));
    }
    TfrmData data;
    QString detail;
    EXPECT_FALSE(OpenProgramDatabase(data, &detail));
    EXPECT_TRUE(detail.contains(QStringLiteral("不是本系统的数据库"))) << detail.toStdString();
    EXPECT_FALSE(data.connected());
    auto db = database_->connect();
    EXPECT_EQ(db->tableNames(), QStringList{QStringLiteral("customers")});
}

TEST_F(ServerFirstStart, ADatabaseOfThisSystemIsOpenedAsItIs)
{
    {
        auto db = database_->connect();
        CreateDatabase(*db);
        db->exec(QStringLiteral("update cq_user set FDescription=?"), {QStringLiteral("mine")});
    }
    TfrmData data;
    QString detail;
    ASSERT_TRUE(OpenProgramDatabase(data, &detail)) << detail.toStdString();
    EXPECT_EQ(data.db().scalarText(QStringLiteral("select FDescription from cq_user")),
              QStringLiteral("mine"));
}

} // namespace
