// A workstation killed in the middle of saving delivery notes, sales returns and sales orders
// (SIGKILL at random moments, as a power cut or a killed program): afterwards every bill in the
// SQLite file is whole, with all its lines, its goods-out (a return: goods-in) bill and its log
// entry, or absent altogether, every
// order whole with its open quantities, the carried totals
// equal a recount of the bills, every delivery line shipped by goods-out bills has the shipped
// quantity they add up to, and the file passes the integrity check.
//
// VORDA_CRASH_ROUNDS sets the number of kills (the suite runs a few; 200 for a full run, as
// tests/bills/crash_save.sh does).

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

const QString kProbe = QStringLiteral(VORDA_BILLPROBE);

// What is wrong with the bills of the database (delivery notes with their goods-out bills, and
// goods-in bills); empty when every bill is whole.
QStringList brokenBills(Db &db)
{
    QStringList broken;
    Query bills = db.query(
        QStringLiteral("select FInterID, count(*), min(FEntryID), max(FEntryID), min(fzbbillno), "
                       "max(fzbbillno), min(fbillno) from cqsalebill group by FInterID"));
    struct Bill {
        QString id, lines, first, last, declared, declared2, number;
    };
    std::vector<Bill> all;
    while (bills.next())
        all.push_back({bills.text(0), bills.text(1), bills.text(2), bills.text(3), bills.text(4),
                       bills.text(5), bills.text(6)});
    for (const Bill &b : all) {
        if (b.lines != b.declared || b.declared != b.declared2 || b.first != QLatin1String("1") ||
            b.last != b.lines)
            broken
                << QStringLiteral("bill %1: %2 lines, %3 declared").arg(b.id, b.lines, b.declared);
        if (db.scalarText(QStringLiteral("select count(*) from cqstockbill where fautoid=?"),
                          {b.id}) != b.lines)
            broken << QStringLiteral("bill %1: goods-out bill not whole").arg(b.id);
        if (db.scalarText(QStringLiteral("select count(distinct FInterID) from cqstockbill where "
                                         "fautoid=?"),
                          {b.id}) != QLatin1String("1"))
            broken << QStringLiteral("bill %1: not one stock bill").arg(b.id);
        if (db.scalarText(QStringLiteral("select count(*) from piOperation where FFunction=? and "
                                         "FMemo=?"),
                          {QStringLiteral("保存"), b.number})
                .toInt() < 1)
            broken << QStringLiteral("bill %1: no log entry").arg(b.id);
    }
    if (db.scalarText(QStringLiteral("select count(*) from cqstockbill s where s.fautoid>0 and not "
                                     "exists (select 1 from cqsalebill b where "
                                     "b.FInterID=s.fautoid and b.ftype=3-s.ftype)")) !=
        QLatin1String("0"))
        broken << QStringLiteral("goods-out lines without their bill");
    // The sales orders saved between the notes: whole, their open quantities counted.
    Query orders = db.query(QStringLiteral(
        "select FInterID, count(*), min(FEntryID), max(FEntryID), min(fzbbillno), max(fzbbillno), "
        "sum(case when FNoOutQty=fqty-FOutQty then 0 else 1 end) from cqorderbill "
        "group by FInterID"));
    while (orders.next())
        if (orders.text(1) != orders.text(4) || orders.text(4) != orders.text(5) ||
            orders.text(2) != QLatin1String("1") || orders.text(3) != orders.text(1) ||
            orders.text(6) != QLatin1String("0"))
            broken << QStringLiteral("order %1: %2 lines, %3 declared")
                          .arg(orders.text(0), orders.text(1), orders.text(4));
    // Goods-in and goods-out bills saved in between: each whole, with its log entry.
    Query stock = db.query(QStringLiteral(
        "select FInterID from cqstockbill where coalesce(fautoid,0)=0 group by FInterID having "
        "count(*)<>"
        "max(cast(fzbbillno as integer)) or min(FEntryID)<>1 or max(FEntryID)<>count(*) or "
        "count(distinct fbillno)<>1"));
    while (stock.next())
        broken << QStringLiteral("stock bill %1 not whole").arg(stock.text(0));
    if (db.scalarText(
            QStringLiteral("select count(*) from piOperation o where FFunction=? and "
                           "not exists (select 1 from cqsalebill b where "
                           "b.fbillno=o.FMemo) and not exists (select 1 from "
                           "cqorderbill b where b.fbillno=o.FMemo) and not exists "
                           "(select 1 from cqstockbill s where coalesce(s.fautoid,0)=0 and "
                           "s.fbillno=o.FMemo)"),
            {QStringLiteral("保存")}) != QLatin1String("0"))
        broken << QStringLiteral("log entries without their bill");
    // Delivery lines that goods-out bills of their own ship (the loop never saves those notes
    // again): what left the stock for each is the recount of its goods-out lines.
    Query shipped =
        db.query(QStringLiteral(
                     "select b.FInterID, b.FEntryID, b.FOutQty, (select coalesce(sum(abs(s.FQty)),"
                     "0) from cqstockbill s where s.ftype=2 and coalesce(s.FBillStatus,'')<>? "
                     "and s.FSaleInterID=b.FInterID and s.FSaleEntryID=b.FEntryID) from "
                     "cqsalebill b where coalesce(b.ftype,1)<>2 and exists (select 1 from "
                     "cqstockbill s where s.ftype=2 and coalesce(s.fautoid,0)=0 and "
                     "s.FSaleInterID=b.FInterID and s.FSaleEntryID=b.FEntryID)"),
                 {QStringLiteral("已作废")});
    while (shipped.next())
        if (shipped.value(2).isNull() || shipped.value(2).toDouble() != shipped.value(3).toDouble())
            broken << QStringLiteral("delivery line %1/%2: shipped %3, recounted %4")
                          .arg(shipped.text(0), shipped.text(1), shipped.text(2), shipped.text(3));
    broken += CarriedTotalsDifferences(db);
    return broken;
}

TEST(BillCrash, EveryBillIsWholeAfterTheWorkstationWasKilled)
{
    if (testingPostgres())
        GTEST_SKIP() << "a killed client cannot leave a PostgreSQL server half-written";
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    const int rounds = qEnvironmentVariableIsEmpty("VORDA_CRASH_ROUNDS")
                           ? 12
                           : qEnvironmentVariableIntValue("VORDA_CRASH_ROUNDS");
    auto *random = QRandomGenerator::global();
    int savesAfterReady = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(kProbe, {QStringLiteral("save-loop"), database.description()});
        ASSERT_TRUE(probe.waitForStarted(60000));
        // Killed at a random moment after it began to save: between saves or inside one.
        test::ProbeLines said;
        QByteArray out;
        ASSERT_TRUE(said.waitForReady(probe, &out)) << out.toStdString();
        const int saves = 1 + int(random->bounded(4));
        int seen = 0;
        while (seen < saves && probe.waitForReadyRead(60000)) {
            const QByteArray more = said.add(probe.readAll());
            seen += int(more.count("saved"));
            ASSERT_FALSE(more.contains("fail")) << more.toStdString();
        }
        // Then somewhere within the next saves, which take a few milliseconds each.
        QThread::usleep(random->bounded(20000));
        ::kill(pid_t(probe.processId()), SIGKILL);
        probe.waitForFinished(60000);
        savesAfterReady += seen + int(said.rest(probe).count("saved"));

        auto db = Db::open(database.description());
        const QStringList broken = brokenBills(*db);
        ASSERT_TRUE(broken.isEmpty())
            << "round " << round << ": " << broken.join(QStringLiteral("; ")).toStdString();
        ASSERT_EQ(db->scalarText(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"))
            << "round " << round;
    }
    auto db = Db::open(database.description());
    EXPECT_GT(db->scalar(QStringLiteral("select count(distinct FInterID) from cqsalebill")).toInt(),
              0);
    const int shippedLines =
        db->scalar(QStringLiteral("select count(*) from cqstockbill where ftype=2 and "
                                  "coalesce(fautoid,0)=0 and FSaleInterID>0"))
            .toInt();
    std::printf("%d kills; %d saves reported before them; %d delivery lines shipped by hand\n",
                rounds, savesAfterReady, shippedLines);
}

} // namespace
