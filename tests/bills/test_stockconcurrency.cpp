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

} // namespace
