// The sales report queries and the figures every report window shares, without windows.
#include "SaleReportFixture.h"
#include "TestDb.h"

#include "lists/ReportRows.h"
#include "reports/SaleReport.h"

#include <gtest/gtest.h>

#include <map>

using namespace vorda;
using namespace vorda::test;

namespace {

// Both ends of a range count: a one-day range of March 1 finds one customer, and a range whose
// first day is after its last finds nothing.
const DateRange kMarch{QDate(2026, 3, 1), QDate(2026, 3, 31)};

struct Figures {
    double qty = 0, amount = 0, profit = 0;
};

// Runs the customer summary and maps each row's key (cell 0) to its quantity, amount and profit
// (cells 1 to 3). A repeated key would overwrite the earlier row, so the map's size counts
// distinct keys.
std::map<QString, Figures> summaryByKey(Db &db, const DateRange &range, const QString &filter)
{
    std::map<QString, Figures> byKey;
    for (const ReportRow &r : SaleReportQuery(db, SaleKey::Customer).summary(range, filter))
        byKey[r.cells[0].toString()] = {r.cells[1].toDouble(), r.cells[2].toDouble(),
                                        r.cells[3].toDouble()};
    return byKey;
}

class SaleReportTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it provides db, which AddSaleLines fills with the
        // lines every test here reads.
        SchemaDbTest::SetUp();
        AddSaleLines(*db);
    }
};

} // namespace

TEST_F(SaleReportTest, SummaryNetsReturnsCountsBothEndsAndLeavesVoidBillsOut)
{
    const auto byKey = summaryByKey(*db, kMarch, QString());
    ASSERT_EQ(byKey.size(), 5u);
    // 甲公司: two delivery lines less a return; the void bill and the day after do not count.
    const Figures jia = byKey.at(QStringLiteral("甲公司"));
    EXPECT_DOUBLE_EQ(jia.qty, 11);
    EXPECT_DOUBLE_EQ(jia.amount, 59);
    // This comes to 24. The return line contributes its -2, the same -2 the detail test finds on
    // 甲公司's third line.
    EXPECT_DOUBLE_EQ(jia.profit, 10 * 2 + 2 * 3 - 1 * 2);
    const Figures yi = byKey.at(QStringLiteral("乙'公司")); // dated on the last day
    EXPECT_DOUBLE_EQ(yi.qty, 3);
    EXPECT_DOUBLE_EQ(yi.profit, 12);

    // One day on either end.
    EXPECT_EQ(summaryByKey(*db, {kMarch.from, kMarch.from}, QString()).size(), 1u);
    // On April 1 alone, 甲公司 has quantity 50, the line that March leaves out.
    EXPECT_EQ(summaryByKey(*db, {QDate(2026, 4, 1), QDate(2026, 4, 1)}, QString())
                  .at(QStringLiteral("甲公司"))
                  .qty,
              50);
    // A first day after the last finds nothing.
    EXPECT_TRUE(summaryByKey(*db, {kMarch.to, kMarch.from}, QString()).empty());
}

TEST_F(SaleReportTest, FilterFindsKeysContainingItInAnyCaseWithEveryCharacterAsTyped)
{
    QStringList statements;
    // The observer records every statement sent. Each summary must issue exactly one, and a typed
    // filter must never appear in its SQL text.
    db->setStatementObserver([&](const QString &sql) { statements << sql; });
    const struct {
        const char *filter;
        QStringList keys;
    } cases[] = {
        {"", {"abc公司", "丙%_Ab", "丙XYab", "乙'公司", "甲公司"}},
        {" 甲 ", {"甲公司"}},
        {"ABC", {"abc公司"}},
        {"aB", {"abc公司", "丙%_Ab", "丙XYab"}},
        {"'", {"乙'公司"}},
        {"%", {"丙%_Ab"}},
        {"_", {"丙%_Ab"}},
        {"丙%_a", {"丙%_Ab"}},
        {"' or '1'='1", {}},
    };
    for (const auto &c : cases) {
        statements.clear();
        const QString typed = QString::fromUtf8(c.filter);
        QStringList keys;
        // The range from January 1 to March 31 takes in every key, so the empty filter lists all
        // five.
        for (const auto &[key, figures] : summaryByKey(*db, {QDate(2026, 1, 1), kMarch.to}, typed))
            keys << key;
        QStringList expected = c.keys;
        std::sort(expected.begin(), expected.end());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, expected) << c.filter;
        ASSERT_EQ(statements.size(), 1);
        // Only filters longer than two characters after trimming are checked, because a lone quote
        // or similar short text can occur in any statement. For example, "' or '1'='1" must be
        // absent and finds no keys.
        if (typed.trimmed().size() > 2) { // a single quote stands in any statement
            EXPECT_FALSE(statements.front().contains(typed.trimmed()))
                << statements.front().toStdString();
        }
    }
    // The lambda holds statements by reference, so it is cleared before that list goes out of
    // scope.
    db->setStatementObserver({});
}

TEST_F(SaleReportTest, DetailListsExactlyTheKeyAndAddsUpToItsSummaryRow)
{
    const SaleReportQuery query(*db, SaleKey::Customer);
    std::vector<ReportRow> lines;
    // Lines match the key exactly, unlike the summary filter, so the partial name "甲" yields no
    // lines.
    query.lines(kMarch, QStringLiteral("甲"), [&](ReportRow &&r) { lines.push_back(r); });
    EXPECT_TRUE(lines.empty()) << "a part of a name is no key";

    query.lines(kMarch, QStringLiteral("甲公司"), [&](ReportRow &&r) { lines.push_back(r); });
    // Lines come back in order: the first is dated 2026-03-01 with inter id 1, and the third is
    // the return (bill type 2) with profit -2.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].cells[kLineDate].toString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(lines[0].cells[kLineInterId].toString(), QStringLiteral("1"));
    EXPECT_EQ(lines[2].billType, 2);
    EXPECT_DOUBLE_EQ(lines[2].cells[kLineProfit].toDouble(), -2);
    EXPECT_EQ(lines[0].cells.size(), static_cast<size_t>(kSaleLineCellCount));

    // For every key, the detail lines summed field by field must equal that key's summary row.
    for (const auto &[key, figures] : summaryByKey(*db, kMarch, QString())) {
        Figures sum;
        query.lines(kMarch, key, [&](ReportRow &&r) {
            sum.qty += r.cells[kLineQty].toDouble();
            sum.amount += r.cells[kLineAmount].toDouble();
            sum.profit += r.cells[kLineProfit].toDouble();
        });
        EXPECT_DOUBLE_EQ(sum.qty, figures.qty) << key.toStdString();
        EXPECT_DOUBLE_EQ(sum.amount, figures.amount) << key.toStdString();
        EXPECT_DOUBLE_EQ(sum.profit, figures.profit) << key.toStdString();
    }
}

TEST_F(SaleReportTest, KeyListHoldsEveryNameOfAnyLineInOrder)
{
    QStringList expected = {QStringLiteral("abc公司"), QStringLiteral("丙%_Ab"),
                            QStringLiteral("丙XYab"), QStringLiteral("乙'公司"),
                            QStringLiteral("甲公司")};
    const QStringList keys = SaleReportQuery(*db, SaleKey::Customer).keys();
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(keys.size(), 5);
    // With these fixture lines, the driver key list is empty.
    EXPECT_TRUE(SaleReportQuery(*db, SaleKey::Driver).keys().isEmpty());
}

TEST(ReportFigures, TotalDecimalsFollowTheLongerMask)
{
    const struct {
        const char *qty;
        const char *price;
        int decimals;
    } cases[] = {
        {"#0", "#0", 2},        {"#0.0", "#0", 2},     {"#0.00", "#0.00", 3},
        {"#0.000", "#0.00", 4}, {"#0", "#,##0.00", 6}, {"", "", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TotalDecimals(QString::fromLatin1(c.qty), QString::fromLatin1(c.price)),
                  c.decimals)
            << c.qty << " " << c.price;
}

TEST(ReportFigures, DefaultPeriodLooksBackTheParameterOrSevenDaysToTheMonthEnd)
{
    // With today as February 10, "7" gives February 3 and " 30 " (trimmed) gives January 11. "0"
    // starts today. Non-numeric, fractional, empty and negative texts fall back to seven days.
    const QDate today(2026, 2, 10);
    const struct {
        const char *parameter;
        QDate from;
    } cases[] = {
        {"7", QDate(2026, 2, 3)},  {" 30 ", QDate(2026, 1, 11)}, {"0", today},
        {"x", QDate(2026, 2, 3)},  {"1.5", QDate(2026, 2, 3)},   {"", QDate(2026, 2, 3)},
        {"-3", QDate(2026, 2, 3)},
    };
    for (const auto &c : cases) {
        const DateRange r = DefaultReportRange(today, QString::fromLatin1(c.parameter));
        EXPECT_EQ(r.from, c.from) << c.parameter;
        // In every case the period ends on the last day of today's month, February 28.
        EXPECT_EQ(r.to, QDate(2026, 2, 28)) << c.parameter;
    }
}
