// Two workstations running every analysis at the same time over different periods on one
// database: each gets what it gets alone, and nothing is written anywhere.
//
// VORDA_CONCURRENT_REPORTS sets the runs of each workstation (the suite runs a few; 100 for the
// full run).

#include "SalesAnalysisFixture.h"
#include "reports/AnalysisFingerprint.h"
#include "support/TestDb.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// The program each workstation runs; it is started once per period in the loop below.
const QString kProbe = QStringLiteral(VORDA_REPORTPROBE);

// Takes the trimmed text after the first line that starts with "fp ", or an empty string when no
// line has it, which then cannot match a period's fingerprint.
QString digestOf(const QString &output)
{
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("fp ")))
            return line.mid(3).trimmed();
    return QString();
}

TEST(SalesAnalysisConcurrency, TwoWorkstationsAnalysingAtOnceEachGetTheirOwnResult)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    auto db = database.connect();
    // March and April differ in customers, products, units and stock.
    for (int day = 1; day <= 28; ++day) {
        const QByteArray march =
            QStringLiteral("2026-03-%1").arg(day, 2, 10, QChar('0')).toLatin1();
        const QByteArray april =
            QStringLiteral("2026-04-%1").arg(day, 2, 10, QChar('0')).toLatin1();
        // Seven customer names and five product texts cycle with the day, and in April every third
        // day (3, 6, …, 27) gets other values and negative figures, so the two months cannot give
        // the same fingerprint.
        const QByteArray customer = QStringLiteral("客户%1").arg(day % 7).toUtf8();
        const QByteArray product = QStringLiteral("P%1").arg(day % 5).toUtf8();
        AddSales(*db, {{customer.constData(), product.constData(), "G", "个", 1, double(day),
                        10.0 * day, "未打印", march.constData(), "d", 10, 7},
                       {customer.constData(), "Q", product.constData(), "箱", day % 3 ? 1 : 2,
                        day % 3 ? 2.0 : -1.0, day % 3 ? 3.5 * day : -7.0, "未打印",
                        april.constData(), "e", 3.5, 2}});
        // Stock lines fall in April only.
        AddStock(*db, {{"", product.constData(), "G", "个", 1, 1, 5.0 * day, "未打印",
                        april.constData()}});
    }
    const DateRange march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
    const DateRange april{QDate(2026, 4, 1), QDate(2026, 4, 30)};
    // Each period's fingerprint, taken in this process before any workstation starts, is what that
    // workstation must report.
    const QString alone[] = {AnalysisFingerprint(*db, march), AnalysisFingerprint(*db, april)};
    // If both periods gave one fingerprint, a workstation reporting the other period's result
    // would go unnoticed.
    ASSERT_NE(alone[0], alone[1]);

    // 10 is passed as the fallback count.
    const int runs = ConcurrentCount("VORDA_CONCURRENT_REPORTS", 10);
    std::vector<std::unique_ptr<QProcess>> probes;
    // Both are started before either is waited on, so their runs overlap; each gets the database,
    // its period as ISO dates and the run count.
    for (const DateRange &r : {march, april})
        probes.push_back(StartWorkstation(
            kProbe, {QStringLiteral("run"), database.description(), r.from.toString(Qt::ISODate),
                     r.to.toString(Qt::ISODate), QString::number(runs)}));
    // Index 0 is March and 1 is April, both in probes and in alone.
    for (int i = 0; i < 2; ++i) {
        QProcess &p = *probes[i];
        ASSERT_TRUE(p.waitForFinished(280000)) << "a workstation did not finish";
        const QString out = QString::fromUtf8(p.readAll()).trimmed();
        EXPECT_TRUE(out.endsWith(QLatin1String("ok"))) << out.toStdString();
        EXPECT_EQ(digestOf(out), alone[i]) << out.toStdString();
    }
    // After both workstations have finished, these tables must still be empty.
    for (const char *table : {"_tmpCSABC", "_tmpCPABC", "rptsale10"})
        EXPECT_EQ(
            db->scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(),
            0)
            << table;
}

} // namespace
