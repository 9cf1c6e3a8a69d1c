// Two workstations saving delivery notes and two saving sales returns at the same time on one
// database of the engine under test: ids and numbers are one series over both kinds, every bill
// keeps its lines, and each has exactly one automatic stock bill (goods out for a note, goods in
// for a return) with an id and number of its own.
//
// VORDA_CONCURRENT_BILLS sets the bills each workstation saves (the suite saves a few; 250 for
// the full run).

#include "support/TestDb.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kProbe = QStringLiteral(VORDA_BILLPROBE);

TEST(ReturnConcurrency, NotesAndReturnsSavedAtOnceShareNoIdNumberOrStockBill)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    const int each = ConcurrentCount("VORDA_CONCURRENT_BILLS", 15);
    std::vector<std::unique_ptr<QProcess>> probes;
    for (const char *mode : {"save-bills", "save-returns", "save-bills", "save-returns"})
        probes.push_back(StartWorkstation(kProbe, {QString::fromLatin1(mode),
                                                   database.description(), QString::number(each),
                                                   QStringLiteral("w%1").arg(probes.size())}));
    for (auto &p : probes)
        FinishWorkstation(*p);

    auto db = database.connect();
    const int bills = 4 * each;
    auto number = [&db](const char *sql) { return db->scalar(QString::fromLatin1(sql)).toInt(); };
    EXPECT_EQ(number("select count(distinct FInterID) from cqsalebill where ftype=2"), 2 * each);
    EXPECT_EQ(number("select count(distinct FInterID) from cqsalebill"), bills);
    EXPECT_EQ(number("select count(distinct fbillno) from cqsalebill"), bills);
    EXPECT_EQ(number("select count(*) from (select FInterID from cqsalebill group by FInterID "
                     "having count(*)=3 and max(FEntryID)=3 and count(distinct fbillno)=1 and "
                     "count(distinct ftype)=1) b"),
              bills);
    EXPECT_EQ(number("select count(distinct fdescription) from cqsalebill"), bills * 3);
    // One stock bill per sales bill, of the kind that follows it, ids and numbers its own.
    EXPECT_EQ(number("select count(distinct fautoid) from cqstockbill"), bills);
    EXPECT_EQ(number("select count(distinct FInterID) from cqstockbill"), bills);
    EXPECT_EQ(number("select count(distinct fbillno) from cqstockbill"), bills);
    EXPECT_EQ(number("select count(*) from cqstockbill s join cqsalebill b on "
                     "b.FInterID=s.fautoid and b.FEntryID=s.FEntryID where b.ftype+s.ftype=3 and "
                     "s.fqty=-b.fqty"),
              bills * 3);
}

} // namespace
