// A workstation killed in the middle of saving receipts and opening receivables (SIGKILL at
// random moments): afterwards every receipt in the SQLite file has exactly as many log entries
// as it was saved, no log entry names a receipt that is not there, the carried totals equal a
// recount, and the file passes the integrity check.
//
// VORDA_CRASH_ROUNDS sets the number of kills (the suite runs a few; 100 for a full run, as
// tests/finance/crash_save.sh does).

#include "support/ProbeOutput.h"
#include "support/TestDb.h"

#include "base/CarriedTotals.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kProbe = QStringLiteral(VORDA_FINANCEPROBE);

QStringList brokenReceipts(Db &db)
{
    QStringList broken;
    Query q = db.query(QStringLiteral(
        "select r.FInterID, r.fbillno, r.fzbbillno, (select count(*) from piOperation o where "
        "o.FFunction='保存' and o.FMemo=r.fbillno) from cqsaleshoukuan r where r.ftype=1"));
    while (q.next())
        if (q.text(2) != q.text(3))
            broken << QStringLiteral("receipt %1: saved %2 times, %3 log entries")
                          .arg(q.text(0), q.text(2), q.text(3));
    if (db.scalarText(QStringLiteral("select count(*) from piOperation o where FFunction='保存' "
                                     "and not exists (select 1 from cqsaleshoukuan r where "
                                     "r.fbillno=o.FMemo)")) != QLatin1String("0"))
        broken << QStringLiteral("log entries without their receipt");
    if (db.scalarText(QStringLiteral("select count(*) from cqsaleshoukuan where ftype=2 and "
                                     "(FBillStatus is null or famount is null)")) !=
        QLatin1String("0"))
        broken << QStringLiteral("an opening receivable without its status or amount");
    broken += CarriedTotalsDifferences(db);
    return broken;
}

TEST(FinanceCrash, EveryReceiptKeepsItsLogEntriesAfterTheWorkstationWasKilled)
{
    if (testingPostgres())
        GTEST_SKIP() << "a killed client cannot leave a PostgreSQL server half-written";
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    const int rounds = qEnvironmentVariableIsEmpty("VORDA_CRASH_ROUNDS")
                           ? 10
                           : qEnvironmentVariableIntValue("VORDA_CRASH_ROUNDS");
    auto *random = QRandomGenerator::global();
    int saves = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(kProbe, {QStringLiteral("save-loop"), database.description()});
        ASSERT_TRUE(probe.waitForStarted(60000));
        test::ProbeLines said;
        QByteArray out;
        ASSERT_TRUE(said.waitForReady(probe, &out)) << out.toStdString();
        const int wanted = 1 + int(random->bounded(4));
        int seen = 0;
        while (seen < wanted && probe.waitForReadyRead(60000)) {
            const QByteArray more = said.add(probe.readAll());
            seen += int(more.count("saved"));
            ASSERT_FALSE(more.contains("fail")) << more.toStdString();
        }
        // Somewhere within the next saves, which take a few milliseconds each.
        QThread::usleep(random->bounded(20000));
        ::kill(pid_t(probe.processId()), SIGKILL);
        probe.waitForFinished(60000);
        saves += seen + int(said.rest(probe).count("saved"));

        auto db = Db::open(database.description());
        const QStringList broken = brokenReceipts(*db);
        ASSERT_TRUE(broken.isEmpty())
            << "round " << round << ": " << broken.join(QStringLiteral("; ")).toStdString();
        ASSERT_EQ(db->scalarText(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"))
            << "round " << round;
    }
    auto db = Db::open(database.description());
    EXPECT_GT(db->scalar(QStringLiteral("select count(*) from cqsaleshoukuan")).toInt(), 0);
    std::printf("%d kills; %d saves reported before them\n", rounds, saves);
}

} // namespace
