// Four workstations writing stock bills at the same time on one database of the engine under
// test: two save goods-in bills, two save delivery notes that write their goods-out bills. Goods
// in and goods out share the ids and the numbering test, so no id, no number and no line may be
// shared or lost.
//
// VORDA_CONCURRENT_BILLS sets the bills each workstation saves (the suite saves a few; 250 for
// the full run of 1,000 bills).

#include "support/TestDb.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

QString RowsText(Db &db, const char *sql)
{
    Query q = db.query(QString::fromLatin1(sql));
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.fieldCount(); ++i)
            fields << q.text(i);
        rows << fields.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(' '));
}

const QString kProbe = QStringLiteral(VORDA_BILLPROBE);

TEST(StockConcurrency, GoodsInAndDeliveryNotesSavedAtOnceNeverShareAStockIdANumberOrALine)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    const int each = ConcurrentCount("VORDA_CONCURRENT_BILLS", 20);
    const char *const modes[] = {"save-stock", "save-bills", "save-stock", "save-bills"};
    std::vector<std::unique_ptr<QProcess>> probes;
    int i = 0;
    for (const char *mode : modes)
        probes.push_back(
            StartWorkstation(kProbe, {QString::fromLatin1(mode), database.description(),
                                      QString::number(each), QStringLiteral("w%1").arg(i++)}));
    for (auto &p : probes)
        FinishWorkstation(*p);

    auto db = database.connect();
    const int bills = 4 * each; // two workstations' goods-in bills, two's goods-out bills
    auto number = [&db](const char *sql) { return db->scalar(QString::fromLatin1(sql)).toInt(); };
    EXPECT_EQ(number("select count(distinct FInterID) from cqstockbill"), bills);
    EXPECT_EQ(number("select count(distinct fbillno) from cqstockbill"), bills);
    EXPECT_EQ(number("select count(*) from cqstockbill"), bills * 3);
    EXPECT_EQ(number("select count(*) from (select FInterID from cqstockbill group by FInterID "
                     "having count(*)=3 and max(FEntryID)=3 and count(distinct fbillno)=1 and "
                     "count(distinct ftype)=1) b"),
              bills);
    EXPECT_EQ(number("select count(distinct FInterID) from cqstockbill where ftype=1"), bills / 2);
    // Every goods-in line is there once, with the lines of its own bill.
    EXPECT_EQ(number("select count(distinct fdescription) from cqstockbill where ftype=1"),
              bills / 2 * 3);
    EXPECT_EQ(number("select count(*) from (select FInterID from cqstockbill where ftype=1 "
                     "group by FInterID having count(distinct substr(fdescription, 1, "
                     "length(fdescription)-2))=1) b"),
              bills / 2);
    EXPECT_EQ(number("select count(distinct fautoid) from cqstockbill where ftype=2"), bills / 2);
}

// Two workstations saving goods-out bills of one delivery note at once: every line's shipped
// quantity is what its goods-out lines add up to, whichever save counted last.
// VORDA_CONCURRENT_SHIPS sets the rounds of each (the suite's few; 100 for the full run).
TEST(StockConcurrency, GoodsOutBillsOfOneNoteSavedAtOnceLeaveItsShippedQuantitiesExact)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    const int each = ConcurrentCount("VORDA_CONCURRENT_SHIPS", 10);
    {
        auto db = database.connect();
        for (int line = 1; line <= 2; ++line)
            db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fcs,fxinghao,fqty,"
                     "FBillStatus) values(7,?,1,'XS-7','甲公司','螺丝',1000,'未打印')",
                     {line});
    }
    std::vector<std::unique_ptr<QProcess>> probes;
    for (int i = 0; i < 2; ++i)
        probes.push_back(
            StartWorkstation(kProbe, {QStringLiteral("ship-note"), database.description(),
                                      QStringLiteral("7"), QString::number(each)}));
    for (auto &p : probes)
        FinishWorkstation(*p);

    auto db = database.connect();
    EXPECT_EQ(db->scalar("select count(distinct FInterID) from cqstockbill where ftype=2").toInt(),
              2 * each);
    EXPECT_EQ(RowsText(*db, "select s.FEntryID, s.FOutQty, (select sum(abs(o.fqty)) from "
                            "cqstockbill o where o.ftype=2 and o.FSaleInterID=s.FInterID and "
                            "o.FSaleEntryID=s.FEntryID) from cqsalebill s order by s.FEntryID"),
              QStringLiteral("1|%1|%1 2|%1|%1").arg(2 * each));
    EXPECT_EQ(db->scalarText(db->isPg() ? "select 'ok'" : "pragma integrity_check"), "ok");
}

} // namespace
