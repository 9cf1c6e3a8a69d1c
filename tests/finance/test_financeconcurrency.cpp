// Four workstations saving receipts and opening receivables at the same time on one database of
// the engine under test: every row gets its own id, every receipt its own number, and each one
// is stored once.
//
// VORDA_CONCURRENT_FINANCE sets the documents of each kind each workstation saves (the suite
// saves a few; 250 for the full run of 1,000 receipts and 1,000 opening receivables).

#include "support/TestDb.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kProbe = QStringLiteral(VORDA_FINANCEPROBE);

TEST(FinanceConcurrency, FourWorkstationsSavingAtOnceNeverShareAnIdOrANumber)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    const int each = ConcurrentCount("VORDA_CONCURRENT_FINANCE", 15);
    constexpr int kWorkstations = 4;
    std::vector<std::unique_ptr<QProcess>> probes;
    for (int i = 0; i < kWorkstations; ++i)
        probes.push_back(
            StartWorkstation(kProbe, {QStringLiteral("save-docs"), database.description(),
                                      QString::number(each), QStringLiteral("w%1").arg(i)}));
    for (auto &p : probes)
        FinishWorkstation(*p);
    auto db = database.connect();
    const int docs = kWorkstations * each;
    auto number = [&db](const char *sql) { return db->scalar(QString::fromUtf8(sql)).toInt(); };
    EXPECT_EQ(number("select count(*) from cqsaleshoukuan"), docs * 2);
    EXPECT_EQ(number("select count(distinct FInterID) from cqsaleshoukuan"), docs * 2);
    EXPECT_EQ(number("select count(distinct fbillno) from cqsaleshoukuan where ftype=1"), docs);
    EXPECT_EQ(number("select count(distinct fmemo) from cqsaleshoukuan where ftype=1"), docs);
    EXPECT_EQ(number("select count(distinct fmemo) from cqsaleshoukuan where ftype=2"), docs);
    EXPECT_EQ(number("select count(*) from piOperation where FFunction='保存'"), docs);
}

} // namespace
