// The batch status change run by separate workstations: one killed at random moments (SIGKILL, as
// a power cut or a killed program) on SQLite, and two at once on overlapping sets of bills.
// Afterwards every bill has one status on all its lines, its goods-out bill is void exactly when
// the bill is, every change has its log entry, and a SQLite file passes the integrity check.
//
// VORDA_CRASH_ROUNDS sets the number of kills (the suite runs a few; 50 for a full run, as
// tests/salelists/crash_statusbatch.sh does); VORDA_CONCURRENT_PASSES the passes of each
// workstation over its bills.

#include "support/ProbeOutput.h"
#include "support/TestDb.h"
#include "support/Workstations.h"

#include "base/Db.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kProbe = QStringLiteral(VORDA_STATUSPROBE);
constexpr int kBills = 200;
constexpr int kLines = 3;

// Notes 1..kBills of kLines lines, each with its goods-out bill (id 10000 + note).
void addBills(Db &db)
{
    Db::Transaction t(db);
    for (int note = 1; note <= kBills; ++note)
        for (int e = 1; e <= kLines; ++e) {
            db.exec(QStringLiteral("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,"
                                   "fcs,FBillStatus,fqty) values(?,?,1,?,?,?,?,1)"),
                    {note, e, QStringLiteral("XS%1").arg(note), QStringLiteral("2026-03-02"),
                     QStringLiteral("甲公司"), QStringLiteral("未打印")});
            db.exec(
                QStringLiteral("insert into cqstockbill(FInterID,FEntryID,ftype,fautoid,"
                               "FDate,FBillStatus,fqty) values(?,?,2,?,?,?,-1)"),
                {10000 + note, e, note, QStringLiteral("2026-03-02"), QStringLiteral("未打印")});
        }
    t.commit();
}

QStringList brokenBills(Db &db)
{
    QStringList broken;
    Query q = db.query(QStringLiteral(
        "select FInterID from cqsalebill group by FInterID having count(distinct FBillStatus)<>1 "
        "or count(*)<>3"));
    while (q.next())
        broken << QStringLiteral("note %1: not one status on all lines").arg(q.text(0));
    // The goods-out bill is void exactly when its note is.
    Query s = db.query(QStringLiteral(
        "select b.FInterID from cqsalebill b join cqstockbill s on s.fautoid=b.FInterID and "
        "s.ftype=2 where (b.FBillStatus='已作废') <> (s.FBillStatus='已作废') group by "
        "b.FInterID"));
    while (s.next())
        broken << QStringLiteral("note %1: goods-out bill does not follow").arg(s.text(0));
    return broken;
}

int logged(Db &db)
{
    return db
        .scalar(QStringLiteral("select count(*) from piOperation where FFunction=?"),
                {QStringLiteral("其它")})
        .toInt();
}

TEST(BatchStatusProcesses, AKilledBatchLeavesEveryBillWholeWithItsGoodsOutBill)
{
    if (testingPostgres())
        GTEST_SKIP() << "a killed client cannot leave a PostgreSQL server half-written";
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    {
        auto db = Db::open(database.description());
        addBills(*db);
    }
    const int rounds = qEnvironmentVariableIsEmpty("VORDA_CRASH_ROUNDS")
                           ? 6
                           : qEnvironmentVariableIntValue("VORDA_CRASH_ROUNDS");
    auto *random = QRandomGenerator::global();
    int changed = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(kProbe, {QStringLiteral("status-loop"), database.description(),
                             QStringLiteral("1"), QString::number(kBills),
                             QString::number(random->generate()), QStringLiteral("0")});
        ASSERT_TRUE(probe.waitForStarted(60000));
        test::ProbeLines said;
        QByteArray out;
        ASSERT_TRUE(said.waitForReady(probe, &out)) << out.toStdString();
        // Killed after some bills, somewhere within the next ones.
        const int bills = 1 + int(random->bounded(40));
        int seen = 0;
        while (seen < bills && probe.waitForReadyRead(60000)) {
            const QByteArray more = said.add(probe.readAll());
            seen += int(more.count("changed")) + int(more.count("left"));
            changed += int(more.count("changed"));
            ASSERT_FALSE(more.contains("fail")) << more.toStdString();
        }
        QThread::usleep(random->bounded(20000));
        ::kill(pid_t(probe.processId()), SIGKILL);
        probe.waitForFinished(60000);
        changed += int(said.rest(probe).count("changed"));

        auto db = Db::open(database.description());
        const QStringList broken = brokenBills(*db);
        ASSERT_TRUE(broken.isEmpty())
            << "round " << round << ": " << broken.join(QStringLiteral("; ")).toStdString();
        ASSERT_EQ(db->scalarText(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"))
            << "round " << round;
        // Every change reported was committed with its log entry; one more may have been
        // committed before its report was written.
        const int entries = logged(*db);
        ASSERT_GE(entries, changed) << "round " << round;
        ASSERT_LE(entries, changed + 1) << "round " << round;
        changed = entries;
    }
    std::printf("%d kills; %d changes\n", rounds, changed);
}

TEST(BatchStatusProcesses, TwoWorkstationsOnOverlappingBillsLeaveEveryBillWhole)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    {
        auto db = database.connect();
        addBills(*db);
    }
    const int passes = ConcurrentCount("VORDA_CONCURRENT_PASSES", 2);
    // Bills 1..120 and 80..200: 41 bills changed by both.
    auto a = StartWorkstation(kProbe, {QStringLiteral("status-loop"), database.description(),
                                       QStringLiteral("1"), QStringLiteral("120"),
                                       QStringLiteral("7"), QString::number(passes)});
    auto b = StartWorkstation(kProbe, {QStringLiteral("status-loop"), database.description(),
                                       QStringLiteral("80"), QString::number(kBills),
                                       QStringLiteral("11"), QString::number(passes)});
    QByteArray outA, outB;
    ASSERT_TRUE(a->waitForFinished(280000));
    ASSERT_TRUE(b->waitForFinished(280000));
    outA = a->readAll();
    outB = b->readAll();
    EXPECT_TRUE(outA.trimmed().endsWith("ok")) << outA.right(400).toStdString();
    EXPECT_TRUE(outB.trimmed().endsWith("ok")) << outB.right(400).toStdString();

    auto db = database.connect();
    const QStringList broken = brokenBills(*db);
    EXPECT_TRUE(broken.isEmpty()) << broken.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(logged(*db), int(outA.count("changed") + outB.count("changed")));
}

} // namespace
