// A workstation killed while it deletes delivery notes from the bill list (SIGKILL at random
// moments, as a power cut or a killed program): afterwards every note in the SQLite file is whole
// with its goods-out bill, or gone with it and its log entry written; the order lines it quoted
// show the quantities a recount gives; the file passes the integrity check.
//
// VORDA_CRASH_ROUNDS sets the number of kills (the suite runs a few; 100 for a full run, as
// tests/salelists/crash_listdelete.sh does).

#include "SaleListFixture.h"
#include "support/ProbeOutput.h"
#include "support/TestDb.h"

#include "base/OutQty.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kProbe = QStringLiteral(VORDA_DELETEPROBE);
constexpr int kNotes = 40;
constexpr int kLines = 3;

// Order `round` of kNotes lines, each quoted by one line of a note of kLines lines; each note went
// out on its goods-out bill.
void addRound(Db &db, int round)
{
    Db::Transaction t(db);
    const int order = 100000 + round;
    for (int n = 1; n <= kNotes; ++n) {
        InsertRow(db, "cqorderbill",
                  {{"FInterID", order},
                   {"FEntryID", n},
                   {"fbillno", QStringLiteral("DD%1").arg(order)},
                   {"FDate", QStringLiteral("2026-03-01")},
                   {"fqty", 10.0}});
        const int note = round * 1000 + n;
        for (int e = 1; e <= kLines; ++e) {
            InsertRow(db, "cqsalebill",
                      {{"FInterID", note},
                       {"FEntryID", e},
                       {"ftype", 1},
                       {"fbillno", QStringLiteral("XS%1").arg(note)},
                       {"fzbbillno", QString::number(kLines)},
                       {"FDate", QStringLiteral("2026-03-02")},
                       {"FBillStatus", U("未打印")},
                       {"fqty", 1.0},
                       {"FQuoteInterID", e == 1 ? order : 0},
                       {"FQuoteEntryID", e == 1 ? n : 0}});
            InsertRow(db, "cqstockbill",
                      {{"FInterID", note},
                       {"FEntryID", e},
                       {"ftype", 2},
                       {"fautoid", note},
                       {"FDate", QStringLiteral("2026-03-02")},
                       {"fqty", -1.0},
                       {"FSaleInterID", note},
                       {"FSaleEntryID", e}});
        }
    }
    UpdateOrderOutQty(db, {order});
    t.commit();
}

QStringList brokenNotes(Db &db)
{
    QStringList broken;
    Query notes = db.query(QStringLiteral(
        "select FInterID, count(*), min(fzbbillno) from cqsalebill group by FInterID"));
    std::vector<std::pair<QString, QString>> all;
    while (notes.next()) {
        if (notes.text(1) != notes.text(2))
            broken << QStringLiteral("note %1: %2 lines").arg(notes.text(0), notes.text(1));
        all.emplace_back(notes.text(0), notes.text(1));
    }
    for (const auto &[id, lines] : all)
        if (db.scalarText(QStringLiteral("select count(*) from cqstockbill where fautoid=?"),
                          {id.toLongLong()}) != lines)
            broken << QStringLiteral("note %1: goods-out bill not whole").arg(id);
    if (db.scalarText(QStringLiteral("select count(*) from cqstockbill s where not exists "
                                     "(select 1 from cqsalebill b where b.FInterID=s.fautoid)")) !=
        QLatin1String("0"))
        broken << QStringLiteral("goods-out lines without their note");
    // Every deleted note left its log entry, and no note still there has one.
    if (db.scalarText(
            QStringLiteral(
                "select count(*) from piOperation o where FFunction=? and exists (select 1 from "
                "cqsalebill b where b.fbillno=o.FMemo)"),
            {U("删除")}) != QLatin1String("0"))
        broken << QStringLiteral("a log entry for a note still there");
    Query orders = db.query(QStringLiteral(
        "select o.FInterID, o.FEntryID from cqorderbill o where coalesce(o.FOutQty,0)<>"
        "coalesce((select sum(b.fqty) from cqsalebill b where b.FQuoteInterID=o.FInterID and "
        "b.FQuoteEntryID=o.FEntryID),0) or coalesce(o.FNoOutQty,0)<>o.fqty-coalesce(o.FOutQty,0)"));
    while (orders.next())
        broken << QStringLiteral("order %1 line %2: quantities not recounted")
                      .arg(orders.text(0), orders.text(1));
    return broken;
}

int deletedNotes(Db &db)
{
    return db
        .scalar(QStringLiteral("select count(*) from piOperation where FFunction=?"), {U("删除")})
        .toInt();
}

TEST(ListDeleteCrash, EveryNoteIsWholeOrGoneWithItsGoodsOutBillAfterTheWorkstationWasKilled)
{
    if (testingPostgres())
        GTEST_SKIP() << "a killed client cannot leave a PostgreSQL server half-written";
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    const int rounds = qEnvironmentVariableIsEmpty("VORDA_CRASH_ROUNDS")
                           ? 8
                           : qEnvironmentVariableIntValue("VORDA_CRASH_ROUNDS");
    auto *random = QRandomGenerator::global();
    for (int round = 0; round < rounds; ++round) {
        {
            auto db = Db::open(database.description());
            addRound(*db, round + 1);
        }
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(kProbe, {QStringLiteral("delete-loop"), database.description()});
        ASSERT_TRUE(probe.waitForStarted(60000));
        test::ProbeLines said;
        QByteArray out;
        ASSERT_TRUE(said.waitForReady(probe, &out)) << out.toStdString();
        // Killed after a few deletes, somewhere within the next ones.
        const int deletes = 1 + int(random->bounded(4));
        int seen = 0;
        while (seen < deletes && probe.waitForReadyRead(60000)) {
            const QByteArray more = said.add(probe.readAll());
            seen += int(more.count("deleted"));
            ASSERT_FALSE(more.contains("fail")) << more.toStdString();
        }
        QThread::usleep(random->bounded(20000));
        ::kill(pid_t(probe.processId()), SIGKILL);
        probe.waitForFinished(60000);

        auto db = Db::open(database.description());
        const QStringList broken = brokenNotes(*db);
        ASSERT_TRUE(broken.isEmpty())
            << "round " << round << ": " << broken.join(QStringLiteral("; ")).toStdString();
        ASSERT_EQ(db->scalarText(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"))
            << "round " << round;
    }
    auto db = Db::open(database.description());
    EXPECT_GT(deletedNotes(*db), 0);
    std::printf("%d kills; %d notes deleted\n", rounds, deletedNotes(*db));
}

} // namespace
