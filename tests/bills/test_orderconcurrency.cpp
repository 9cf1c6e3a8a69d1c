// Sales orders saved by several workstations at once on one database of the engine under test:
// four saving new orders never share an id, a number or a line; an order saved again and again
// with its lines turned round while another workstation saves delivery notes against it keeps
// every delivered quantity on the line delivered, equal to a full recount.
//
// VORDA_CONCURRENT_BILLS sets the orders each workstation saves and the rounds of the second
// case (the suite runs a few; 250 and 100 for the full run).

#include "support/TestDb.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kProbe = QStringLiteral(VORDA_BILLPROBE);

int rounds(int suite)
{
    return ConcurrentCount("VORDA_CONCURRENT_BILLS", suite);
}

TEST(OrderConcurrency, FourWorkstationsSavingOrdersNeverShareAnIdANumberOrALine)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    const int each = rounds(20);
    std::vector<std::unique_ptr<QProcess>> probes;
    for (int i = 0; i < 4; ++i)
        probes.push_back(
            StartWorkstation(kProbe, {QStringLiteral("save-orders"), database.description(),
                                      QString::number(each), QStringLiteral("w%1").arg(i)}));
    for (auto &p : probes)
        FinishWorkstation(*p);

    auto db = database.connect();
    const int orders = 4 * each;
    auto number = [&db](const char *sql) { return db->scalar(QString::fromLatin1(sql)).toInt(); };
    EXPECT_EQ(number("select count(distinct FInterID) from cqorderbill"), orders);
    EXPECT_EQ(number("select count(distinct fbillno) from cqorderbill"), orders);
    EXPECT_EQ(number("select count(*) from cqorderbill"), orders * 3);
    EXPECT_EQ(number("select count(distinct fdescription) from cqorderbill"), orders * 3);
    EXPECT_EQ(number("select count(*) from (select FInterID from cqorderbill group by FInterID "
                     "having count(*)=3 and max(FEntryID)=3 and count(distinct fbillno)=1 and "
                     "count(distinct substr(fdescription, 1, length(fdescription)-2))=1) b"),
              orders);
    // Every new order is open at once.
    EXPECT_EQ(number("select count(*) from cqorderbill where FOutQty=0 and FNoOutQty=fqty"),
              orders * 3);
}

TEST(OrderConcurrency, AnOrderMovedWhileNotesAreSavedAgainstItKeepsEveryDeliveredQuantity)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    auto seed = StartWorkstation(kProbe, {QStringLiteral("save-orders"), database.description(),
                                          QStringLiteral("1"), QStringLiteral("seed")});
    FinishWorkstation(*seed);
    auto db = database.connect();
    const QString order = db->scalarText(QStringLiteral("select max(FInterID) from cqorderbill"));
    const int n = rounds(10);
    auto mover = StartWorkstation(
        kProbe, {QStringLiteral("move-order"), database.description(), order, QString::number(n)});
    auto notes = StartWorkstation(
        kProbe, {QStringLiteral("quote-notes"), database.description(), order, QString::number(n)});
    FinishWorkstation(*mover);
    FinishWorkstation(*notes);

    auto number = [&db](const QString &sql) { return db->scalar(sql).toDouble(); };
    // What each order line holds equals a recount over the delivery lines quoting it, and all
    // that was delivered is on the order.
    EXPECT_EQ(
        number(QStringLiteral(
            "select count(*) from cqorderbill o where FOutQty <> (select coalesce(sum(s.fqty),"
            "0) from cqsalebill s where s.FQuoteInterID=o.FInterID and "
            "s.FQuoteEntryID=o.FEntryID) or FNoOutQty <> fqty-FOutQty")),
        0);
    EXPECT_EQ(number(QStringLiteral("select sum(FOutQty) from cqorderbill")), 2.0 * n);
    EXPECT_EQ(number(QStringLiteral("select count(*) from cqsalebill s where not exists (select 1 "
                                    "from cqorderbill o where o.FInterID=s.FQuoteInterID and "
                                    "o.FEntryID=s.FQuoteEntryID)")),
              0);
}

} // namespace
