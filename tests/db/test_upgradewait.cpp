// A workstation that starts while another one holds the upgrade lock for longer than any
// statement waits (30 s against 10 s) waits for it and then starts, without an error. The
// workstation is this program again, started in the mode below (PostgreSQL: the lock spans
// workstations there).

#include "UpgradeWorkstation.h"
#include "support/OldestDatabase.h"
#include "support/TestDb.h"

#include "app/Startup.h"
#include "base/SysParas.h"
#include "db/SeedTemplates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace vorda;

namespace {

const char *const kChildDatabase = "VORDA_UPGRADE_WAIT_DB";
const char *const kChildServer = "VORDA_UPGRADE_WAIT_SERVER";

TEST(UpgradeWaitChild, StartsLikeAWorkstation)
{
    if (qEnvironmentVariableIsEmpty(kChildDatabase))
        GTEST_SKIP() << "runs only as the workstation of the test below";
    test::StartAsWorkstation(kChildDatabase, kChildServer);
}

class UpgradeWaitTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::CreateOldestDatabase(*db);
    }
};

TEST_F(UpgradeWaitTest, AWorkstationStartingDuringAnotherUpgradeWaitsForIt)
{
    if (!test::testingPostgres())
        GTEST_SKIP() << "SQLite writers meet at each step's own short transaction";
    test::TempProgramFolder home;
    QLocalServer server;
    const QString name =
        QStringLiteral("vorda-upgrade-wait-%1").arg(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    ASSERT_TRUE(server.listen(name));

    db->lockSession(QStringLiteral("database upgrade")); // as the other workstation's upgrade
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildDatabase, database->description());
    env.insert(kChildServer, name);
    QProcess workstation;
    workstation.setProcessEnvironment(env);
    workstation.setProcessChannelMode(QProcess::MergedChannels);
    workstation.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=UpgradeWaitChild.*")});
    ASSERT_TRUE(server.waitForNewConnection(120000)) << "the workstation never came";
    QLocalSocket *s = server.nextPendingConnection();
    s->write("go");
    s->waitForBytesWritten(10000);

    // Held for 30 s from the moment the workstation waits for it.
    QElapsedTimer deadline;
    deadline.start();
    while (db->scalar("select count(*) from pg_locks where locktype='advisory' and not granted "
                      "and database=(select oid from pg_database where datname=current_database())")
               .toInt() == 0) {
        ASSERT_LT(deadline.elapsed(), 120000) << "the workstation never waited for the lock";
        ASSERT_NE(workstation.state(), QProcess::NotRunning) << workstation.readAll().toStdString();
        QThread::msleep(100);
    }
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 30000) {
        ASSERT_NE(workstation.state(), QProcess::NotRunning)
            << "gave up while the lock was held: " << workstation.readAll().toStdString();
        QThread::msleep(200);
    }
    db->unlockSession(QStringLiteral("database upgrade"));

    ASSERT_TRUE(workstation.waitForFinished(240000));
    EXPECT_EQ(workstation.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(workstation.exitCode(), 0) << workstation.readAll().toStdString();
    // The workstation's upgrade ran to its last step.
    EXPECT_EQ(db->scalar("select count(*) from cq_ShippedRows where FName=?",
                         {QString::fromLatin1(kSeedTemplatesMark)})
                  .toInt(),
              1);
}

} // namespace
