// Four workstations saving new delivery notes at the same time on one database of the engine
// under test: every bill gets its own id and number, its own goods-out bill, and keeps every one
// of its lines.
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

TEST(BillConcurrency, FourWorkstationsSavingAtOnceNeverShareAnIdANumberOrALine)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    const int each = ConcurrentCount("VORDA_CONCURRENT_BILLS", 20);
    constexpr int kWorkstations = 4;
    std::vector<std::unique_ptr<QProcess>> probes;
    for (int i = 0; i < kWorkstations; ++i)
        probes.push_back(
            StartWorkstation(kProbe, {QStringLiteral("save-bills"), database.description(),
                                      QString::number(each), QStringLiteral("w%1").arg(i)}));
    for (auto &p : probes)
        FinishWorkstation(*p);

    auto db = database.connect();
    const int bills = kWorkstations * each;
    auto number = [&db](const char *sql) { return db->scalar(QString::fromLatin1(sql)).toInt(); };
    EXPECT_EQ(number("select count(distinct FInterID) from cqsalebill"), bills);
    EXPECT_EQ(number("select count(*) from cqsalebill"), bills * 3);
    EXPECT_EQ(number("select count(distinct fbillno) from cqsalebill"), bills);
    EXPECT_EQ(number("select count(*) from (select FInterID from cqsalebill group by FInterID "
                     "having count(*)=3 and max(FEntryID)=3 and count(distinct fbillno)=1) b"),
              bills);
    // Each bill's lines are its own: the three notes of one bill name the same workstation and
    // bill, and every bill of every workstation is there once.
    EXPECT_EQ(number("select count(distinct fdescription) from cqsalebill"), bills * 3);
    EXPECT_EQ(number("select count(*) from (select FInterID from cqsalebill group by FInterID "
                     "having count(distinct substr(fdescription, 1, length(fdescription)-2))=1) "
                     "b"),
              bills);
    EXPECT_EQ(number("select count(distinct fautoid) from cqstockbill"), bills);
    EXPECT_EQ(number("select count(distinct FInterID) from cqstockbill"), bills);
    EXPECT_EQ(number("select count(distinct fbillno) from cqstockbill"), bills);
    EXPECT_EQ(number("select count(*) from cqstockbill"), bills * 3);
}

} // namespace
