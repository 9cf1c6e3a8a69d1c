// A restore killed with SIGKILL at any moment leaves the old database intact or the restored one
// whole, never a mix. The test program runs itself as the restoring process (the case
// RestoreChild.Run, which does nothing in a normal run) and kills it: once at every point a
// restore passes, then at random moments while it restores one backup after another.
#include "app/Backup.h"
#include "base/DataModule.h"
#include "base/SysParas.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace vorda;

namespace {

const char *const kChildVariable = "VORDA_RESTORE_CHILD";
const char *const kCompanyParameter = "COMPANYNAME";
// What the child writes into the old database just before it restores: it sits in the
// write-ahead log, so a database that survives must still show it.
const char *const kOldCompany = "restore-old";

QString company(Db &db)
{
    return db.scalarText(QStringLiteral("select fparameter from pisysparameter where fname=?"),
                         {QString::fromLatin1(kCompanyParameter)});
}

void setCompany(Db &db, const QString &name)
{
    db.exec(QStringLiteral("update pisysparameter set fparameter=? where fname=?"),
            {name, QString::fromLatin1(kCompanyParameter)});
}

// Restores are an administrator's: the one every backup here holds.
void restoringAsAdministrator(Db &db)
{
    SysParas.UserID = db.scalarText(QStringLiteral("select FUserID from cq_user where FIfAdmin=1"));
}

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The restoring process. Its instructions: database|first backup|second backup|stop step, where
// a stop step of -1 means restoring the two backups by turns until killed.
void runChild(const QString &instructions)
{
    const QStringList parts = instructions.split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 4);
    const int stopAt = parts[3].toInt();
    TfrmData data;
    data.setConnection(Db::openSqliteFile(parts[0]));
    data.DBFilePath = parts[0];
    data.DBFolder = QFileInfo(parts[0]).absolutePath() + QLatin1Char('/');
    data.ConnString = data.db().description();
    restoringAsAdministrator(data.db());
    setCompany(data.db(), QString::fromLatin1(kOldCompany));

    const auto observer = [stopAt](RestoreStep step) {
        if (int(step) != stopAt)
            return;
        say(QStringLiteral("STOP %1").arg(stopAt));
        // Wait here for the kill; a parent that went away ends the wait.
        while (std::fgetc(stdin) != EOF) {
        }
        std::_Exit(3);
    };
    for (int round = 0;; ++round) {
        RestoreDatabase(data, parts[1 + round % 2], observer);
        say(QStringLiteral("DONE %1").arg(round));
        if (stopAt >= 0)
            std::_Exit(4); // the stop step was never reached
    }
}

class RestoreKillTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        const QString schema = path(QStringLiteral("schema.db"));
        CreateDatabase(*Db::openSqliteFile(schema));
        // Two backups that differ in their company and in size, so that a restore takes a while.
        for (const char *name : {"A", "B"}) {
            const QString source = path(QStringLiteral("source%1.db").arg(QLatin1String(name)));
            QFile::copy(schema, source);
            auto db = Db::openSqliteFile(source);
            setCompany(*db, QString::fromLatin1(name));
            db->exec(QStringLiteral("create table zz_bulk(v text)"));
            Db::Transaction t(*db);
            for (int i = 0; i < (name[0] == 'A' ? 20000 : 5000); ++i)
                db->exec(QStringLiteral("insert into zz_bulk(v) values(?)"),
                         {QStringLiteral("%1 line %2").arg(QLatin1String(name)).arg(i)});
            t.commit();
            CopyDatabaseTo(*db, path(QStringLiteral("%1.vrd").arg(QLatin1String(name))), false);
        }
    }

    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static QString path(const QString &name) { return QDir(folder->path()).filePath(name); }

    // A fresh copy of the schema database for one run.
    QString freshDatabase(int run)
    {
        const QString db = path(QStringLiteral("run%1/vorda.db").arg(run));
        QDir().mkpath(QFileInfo(db).absolutePath());
        EXPECT_TRUE(QFile::copy(path(QStringLiteral("schema.db")), db));
        return db;
    }

    // Starts the restoring process and kills it once it has printed a line starting with
    // signal; with a delay, that many milliseconds later.
    void runAndKill(const QString &database, int stopAt, const QString &signal, int delayMs = 0)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable),
                   QStringList{database, path(QStringLiteral("A.vrd")),
                               path(QStringLiteral("B.vrd")), QString::number(stopAt)}
                       .join(QLatin1Char('|')));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RestoreChild.Run")});
        ASSERT_TRUE(child.waitForStarted(60000));
        QByteArray output;
        bool seen = false;
        while (!seen && child.state() == QProcess::Running) {
            child.waitForReadyRead(60000);
            output += child.readAllStandardOutput();
            for (const QByteArray &line : output.split('\n'))
                seen = seen || line.startsWith(signal.toLatin1());
        }
        ASSERT_TRUE(seen) << output.toStdString() << child.readAllStandardError().toStdString();
        if (delayMs > 0)
            QThread::msleep(delayMs); // not a wait for anything: the moment of the kill
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child ended by itself";
    }

    // The database after the kill: whole, this system's, and holding one of the expected
    // companies. It must serve the next restore as well.
    void expectWhole(const QString &database, const QStringList &companies)
    {
        {
            auto db = Db::openSqliteFile(database);
            EXPECT_EQ(db->scalarText(QStringLiteral("PRAGMA integrity_check")),
                      QStringLiteral("ok"));
            EXPECT_TRUE(companies.contains(company(*db)))
                << company(*db).toStdString() << " not in "
                << companies.join(QLatin1Char(',')).toStdString();
            const QString c = company(*db);
            if (c == QLatin1String("A") || c == QLatin1String("B")) {
                EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from zz_bulk")).toInt(),
                          c == QLatin1String("A") ? 20000 : 5000);
            }
        }
        EXPECT_NO_THROW(CheckSystemDatabase(database));
        TfrmData data;
        data.setConnection(Db::openSqliteFile(database));
        data.DBFilePath = database;
        data.ConnString = database;
        restoringAsAdministrator(data.db());
        EXPECT_NO_THROW(RestoreDatabase(data, path(QStringLiteral("B.vrd"))));
        EXPECT_EQ(company(data.db()), QStringLiteral("B"));
    }

    static QTemporaryDir *folder;
};

QTemporaryDir *RestoreKillTest::folder = nullptr;

} // namespace

TEST(RestoreChild, Run)
{
    const QString instructions = qEnvironmentVariable(kChildVariable);
    if (instructions.isEmpty())
        GTEST_SKIP() << "run by RestoreKillTest only";
    runChild(instructions);
}

TEST_F(RestoreKillTest, KilledAtEveryStep)
{
    struct Case {
        RestoreStep step;
        const char *expected; // the company the database must show afterwards
    };
    const Case cases[] = {
        {RestoreStep::Copied, kOldCompany}, {RestoreStep::Checked, kOldCompany},
        {RestoreStep::Closed, kOldCompany}, {RestoreStep::Replaced, "A"},
        {RestoreStep::Reconnected, "A"},
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.step));
        const QString database = freshDatabase(run++);
        runAndKill(database, int(c.step), QStringLiteral("STOP"));
        expectWhole(database, {QString::fromLatin1(c.expected)});
    }
}

TEST_F(RestoreKillTest, KilledAtRandomMoments)
{
    QRandomGenerator random(20131230);
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        const QString database = freshDatabase(100 + run);
        // After the first restore has gone through, somewhere in the ones that follow.
        runAndKill(database, -1, QStringLiteral("DONE 0"), random.bounded(1, 120));
        expectWhole(database, {QStringLiteral("A"), QStringLiteral("B")});
    }
}
