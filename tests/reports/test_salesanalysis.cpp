// The ABC analyses, the sales profit and the customer-product tables, without windows: what the
// queries read and how the rows are laid out from it.
#include "SalesAnalysisFixture.h"
#include "TestDb.h"

#include "reports/AbcReport.h"
#include "reports/CrossReport.h"
#include "reports/ProfitReport.h"
#include "reports/StockReport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vorda;
using namespace vorda::test;

namespace {

const DateRange kMarch{QDate(2026, 3, 1), QDate(2026, 3, 31)};

// Ranked nets by amount (quantities 1 each), as AbcRows gets them.
std::vector<AbcFigures> nets(std::initializer_list<double> amounts)
{
    std::vector<AbcFigures> out;
    int n = 0;
    for (double a : amounts)
        out.push_back({{QStringLiteral("客户%1").arg(++n)}, 1, a, 0, 0});
    return out;
}

QStringList column(const std::vector<ReportRow> &rows, int c)
{
    QStringList out;
    for (const ReportRow &r : rows)
        out << r.cells.at(c).toString();
    return out;
}

// The cells of a customer row: key, six figures, running qty, its ratio, running amount, its
// ratio, class.
constexpr int kRunningAmount = 9;
constexpr int kAmountRatio = 10;
constexpr int kClass = 11;

bool classBold(const ReportRow &r)
{
    for (const ReportCellStyle &s : r.cellStyles)
        if (s.column == kClass && s.bold)
            return true;
    return false;
}

} // namespace

TEST(AbcRows, ClassesFollowTheRatiosAsShownWithEachLimitIncluded)
{
    struct Case {
        const char *what;
        std::vector<AbcFigures> ranked;
        AbcLimits limits;
        const char *amountMask;
        QStringList ratios;
        QStringList classes;
    } cases[] = {
        {"limits 70/90/100",
         nets({55, 15, 15.5, 14.5}),
         {70, 90, 100},
         "#0.00",
         {"55.00%", "70.00%", "85.50%", "100.00%"},
         {"A", "A", "B", "C"}},
        // 70.004 shows as 70.00% and is compared as shown.
        {"70.004% is A",
         nets({50, 20.004, 29.996}),
         {70, 90, 100},
         "#0.000",
         {"50.00%", "70.00%", "100.00%"},
         {"A", "A", "C"}},
        {"the top row is A whatever its share",
         nets({85, 15}),
         {70, 90, 100},
         "#0.00",
         {"85.00%", "100.00%"},
         {"A", "C"}},
        {"beyond C no class",
         nets({55, 15, 15.5, 14.5}),
         {70, 90, 95},
         "#0.00",
         {"55.00%", "70.00%", "85.50%", "100.00%"},
         {"A", "A", "B", ""}},
        {"A above B gives no B",
         nets({55, 15, 15.5, 14.5}),
         {80, 60, 100},
         "#0.00",
         {"55.00%", "70.00%", "85.50%", "100.00%"},
         {"A", "A", "C", "C"}},
        // The running totals show as 10 and 21 under "#0": the ratios are read from them.
        {"the mask moves a ratio",
         nets({10.4, 10.4, 9.2}),
         {30, 90, 100},
         "#0",
         {"33.33%", "70.00%", "100.00%"},
         {"A", "B", "C"}},
        // Nets of opposite sign cancel: no grand total to share, nothing classed.
        {"a grand total of 0", nets({5, -5}), {70, 90, 100}, "#0.00", {"", ""}, {"", ""}},
        {"nets cancelling on the way",
         nets({5, -5, 10}),
         {70, 90, 100},
         "#0.00",
         {"50.00%", "", "100.00%"},
         {"A", "", "C"}},
        // The running totals show as "1,500.25" and "2,000.00": read with their separators.
        {"grouped thousands",
         nets({1500.25, 400, 99.75}),
         {70, 95, 100},
         "#,##0.00",
         {"75.01%", "95.01%", "100.00%"},
         {"A", "C", "C"}},
        // 70.005 lies on the half of a hundredth: the class follows the ratio as shown.
        {"a ratio on the half of a hundredth",
         nets({50, 20.005, 29.995}),
         {70, 90, 100},
         "#0.000",
         {"50.00%", "70.01%", "100.00%"},
         {"A", "B", "C"}},
    };
    for (const Case &c : cases) {
        const auto rows = AbcRows(c.ranked, AbcMode::Amount, c.limits, QStringLiteral("#0.00"),
                                  QString::fromLatin1(c.amountMask));
        EXPECT_EQ(column(rows, kAmountRatio), c.ratios) << c.what;
        EXPECT_EQ(column(rows, kClass), c.classes) << c.what;
        for (size_t i = 0; i < rows.size(); ++i) {
            const ReportRow &r = rows[i];
            EXPECT_EQ(classBold(r), !r.cells[kAmountRatio].toString().isEmpty()) << c.what;
            // Below the top row, the class of the ratio text as it shows.
            if (i > 0) {
                EXPECT_EQ(r.cells[kClass].toString(),
                          AbcClass(r.cells[kAmountRatio].toString(), c.limits))
                    << c.what << " row " << i;
            }
        }
    }
    EXPECT_TRUE(AbcRows({}, AbcMode::Amount, {70, 90, 100}, "#0.00", "#0.00").empty());
}

TEST(AbcRows, RunningTotalsStayEmptyWhileZeroAndTheModeChoosesTheClassedRatio)
{
    // By quantity: 4, 0 (a key of void bills only), 1; amounts rank otherwise.
    std::vector<AbcFigures> ranked = {
        {{"甲"}, 4, 10, 0, 0}, {{"乙"}, 0, 0, 0, 0}, {{"丙"}, 1, 90, 0, 0}};
    const auto rows = AbcRows(ranked, AbcMode::Quantity, {70, 90, 100}, "#0.00", "#0.00");
    EXPECT_EQ(column(rows, 7), QStringList({"4.00", "4.00", "5.00"}));
    EXPECT_EQ(column(rows, 8), QStringList({"80.00%", "80.00%", "100.00%"}));
    EXPECT_EQ(column(rows, kRunningAmount), QStringList({"10.00", "10.00", "100.00"}));
    EXPECT_EQ(column(rows, kAmountRatio), QStringList({"10.00%", "10.00%", "100.00%"}));
    EXPECT_EQ(column(rows, kClass), QStringList({"A", "B", "C"}));

    const auto leading0 = AbcRows({{{"乙"}, 0, 0, 0, 0}, {{"甲"}, 0, 0, 0, 0}}, AbcMode::Amount,
                                  {70, 90, 100}, "#0.00", "#0.00");
    EXPECT_EQ(column(leading0, kRunningAmount), QStringList({"", ""}));
    EXPECT_EQ(column(leading0, kClass), QStringList({"", ""}));
}

TEST(AbcLimits, AnEmptyOrNonNumericLimitStopsTheAnalysisNamingIt)
{
    const AbcLimits l = AbcLimitsFrom(" 70 ", "1,000", "100");
    EXPECT_DOUBLE_EQ(l.a, 70);
    EXPECT_DOUBLE_EQ(l.b, 1000);
    struct Case {
        QString a, b, c;
        const char *named;
    } cases[] = {{"", "90", "100", "A级分类"},
                 {"70", "7x", "100", "B级分类"},
                 {"70", "90", "  ", "C级分类"}};
    for (const Case &c : cases) {
        try {
            AbcLimitsFrom(c.a, c.b, c.c);
            ADD_FAILURE() << c.named;
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.named)))
                << e.what();
        }
    }
}

namespace {

class SalesAnalysisTest : public SchemaDbTest {};

std::vector<QStringList> keysOf(const std::vector<AbcFigures> &figures)
{
    std::vector<QStringList> out;
    for (const AbcFigures &f : figures)
        out.push_back(f.key);
    return out;
}

} // namespace

TEST_F(SalesAnalysisTest, AbcFiguresNetReturnsListVoidOnlyKeysAndRankWithTiesByKey)
{
    AddSales(*db, {
                      {"乙'公司", "P", "G", "个", 1, 10, 100},
                      {"乙'公司", "P", "G", "个", 2, -5, -50}, // a return, stored negative
                      {"甲公司", "P", "G", "个", 1, 2, 50},
                      {"丙公司", "P", "G", "个", 1, 1, 50},
                      {"丁公司", "P", "G", "个", 1, 99, 999, "已作废"}, // void only
                      {"甲公司", "P", "G", "个", 1, 99, 999, "未打印", "2026-04-01"},
                      {"戊公司", "P", "G", "个", 3, 99, 999}, // neither delivery nor return
                  });
    const auto byAmount = AbcSales(*db, AbcKey::Customer, kMarch, AbcMode::Amount);
    ASSERT_EQ(byAmount.size(), 5u);
    // 乙'公司 nets 50 as 甲公司 and 丙公司 do: equal nets rank by key.
    const std::vector<QStringList> amountOrder = {
        {"丙公司"}, {"乙'公司"}, {"甲公司"}, {"丁公司"}, {"戊公司"}};
    EXPECT_EQ(keysOf(byAmount), amountOrder);
    const AbcFigures &yi = byAmount[1];
    EXPECT_DOUBLE_EQ(yi.qty2, 5);
    EXPECT_DOUBLE_EQ(yi.amount2, 50);
    EXPECT_DOUBLE_EQ(yi.qty3(), 5);
    EXPECT_DOUBLE_EQ(yi.amount3(), 50);
    const AbcFigures &ding = byAmount[3];
    EXPECT_DOUBLE_EQ(ding.qty1 + ding.amount1 + ding.qty2 + ding.amount2, 0);

    const auto byQty = AbcSales(*db, AbcKey::Customer, kMarch, AbcMode::Quantity);
    const std::vector<QStringList> qtyOrder = {
        {"乙'公司"}, {"甲公司"}, {"丙公司"}, {"丁公司"}, {"戊公司"}};
    EXPECT_EQ(keysOf(byQty), qtyOrder);
}

TEST_F(SalesAnalysisTest, AbcProductsAreNameAndSizeComparedAsProductTexts)
{
    AddSales(*db, {
                      {"甲", "XA10", "X1", "个", 1, 1, 10},
                      {"乙", " XA10", "X1 ", "个", 1, 2, 20},
                      {"甲", "XA10", "X2", "个", 1, 1, 5},
                      {"甲", "XA1", "0X1", "个", 1, 1, 1}, // joined, the same text as XA10+X1
                  });
    const auto rows = AbcSales(*db, AbcKey::Product, kMarch, AbcMode::Amount);
    const std::vector<QStringList> order = {{"XA10", "X1"}, {"XA10", "X2"}, {"XA1", "0X1"}};
    EXPECT_EQ(keysOf(rows), order);
    EXPECT_DOUBLE_EQ(rows[0].qty1, 3);
    EXPECT_DOUBLE_EQ(rows[0].amount1, 30);
}

TEST_F(SalesAnalysisTest, ProfitSetsEverySoldAndEveryReceivedProductUnitOnItsOwnRow)
{
    AddSales(*db, {
                      {"甲", "卖", "G", "个", 1, 3, 30}, // sold, not received
                      {"甲", "退", "G", "个", 1, 2, 20}, // sold and returned in full
                      {"甲", "退", "G", "个", 2, -2, -20},
                      {"甲", "双", "G", "个", 1, 1, 10}, // two units
                      {"甲", "双", "G", "箱", 1, 1, 100},
                      {"甲", "AB", "C", "个", 1, 1, 7}, // the colliding pair
                      {"甲", "位", "G", "个", 1, 1, 9}, // received under another unit
                      {"甲", "卖", "G", "个", 1, 50, 500, "已作废"},
                  });
    AddStock(*db, {
                      {"", "收", "G", "个", 1, 5, 50}, // received, not sold
                      {"", "退", "G", "个", 1, 1, 8},
                      {"", "A", "BC", "个", 1, 1, 4},
                      {"", "位", "G", "箱", 1, 1, 6},
                      {"", "卖", "G", "个", 1, 9, 90, "已作废"},
                      {"", "卖", "G", "个", 2, -1, -10}, // goods out
                      {"", "卖", "G", "个", 3, 1, 10},   // another type
                  });
    struct Expected {
        QStringList key;
        double saleQty, saleAmount, stockQty, stockAmount, profit;
    };
    const std::vector<Expected> expected = {
        {{"A", "BC", "个"}, 0, 0, 1, 4, -4},    {{"AB", "C", "个"}, 1, 7, 0, 0, 7},
        {{"卖", "G", "个"}, 3, 30, 0, 0, 30},   {{"双", "G", "个"}, 1, 10, 0, 0, 10},
        {{"双", "G", "箱"}, 1, 100, 0, 0, 100}, {{"位", "G", "个"}, 1, 9, 0, 0, 9},
        {{"位", "G", "箱"}, 0, 0, 1, 6, -6},    {{"收", "G", "个"}, 0, 0, 5, 50, -50},
        {{"退", "G", "个"}, 0, 0, 1, 8, -8},
    };
    const auto rows = SalesProfitRows(*db, kMarch);
    ASSERT_EQ(rows.size(), expected.size());
    std::map<QStringList, Expected> byKey;
    for (const Expected &e : expected)
        byKey[e.key] = e;
    for (const ReportRow &r : rows) {
        const QStringList key = {r.cells[0].toString(), r.cells[1].toString(),
                                 r.cells[2].toString()};
        ASSERT_TRUE(byKey.count(key)) << key.join('/').toStdString();
        const Expected &e = byKey[key];
        const double got[] = {r.cells[3].toDouble(), r.cells[4].toDouble(), r.cells[5].toDouble(),
                              r.cells[6].toDouble(), r.cells[7].toDouble()};
        const double want[] = {e.saleQty, e.saleAmount, e.stockQty, e.stockAmount, e.profit};
        for (int i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ(got[i], want[i]) << key.join('/').toStdString() << " " << i;
    }
}

// One rule for the stock lines of every report: a line counts unless its bill is void, a NULL or
// empty status included. The receipts the profit report sets against sales are those the stock
// receipt, issue and balance summary and the goods-in statistics show for the same period.
TEST_F(SalesAnalysisTest, AStockLineWithoutAStatusIsReceivedAlikeInEveryReport)
{
    AddStock(*db, {
                      {"", "螺丝", "M6", "个", 1, 5, 50},
                      {"", "螺丝", "M6", "个", 1, 3, 30, ""}, // an empty status
                      {"", "螺丝", "M6", "个", 1, 2, 20},     // made NULL below
                      {"", "螺丝", "M6", "个", 1, 7, 70, "已作废"},
                  });
    db->exec("update cqstockbill set FBillStatus=null where fqty=2");
    ASSERT_EQ(db->scalar("select count(*) from cqstockbill where FBillStatus is null").toInt(), 1);

    const auto profit = SalesProfitRows(*db, kMarch);
    ASSERT_EQ(profit.size(), 1u);
    const std::vector<StockFlowRow> flow = StockFlowSummary(*db, kMarch, {}, {});
    ASSERT_EQ(flow.size(), 1u);
    const std::vector<ReportRow> goodsIn = StockGoodsSummary(
        *db, StockDirection::In, ReceiptStockTypes(), kMarch, {}, {}, {true, true});
    ASSERT_EQ(goodsIn.size(), 1u);
    const double received[][2] = {
        {profit[0].cells[5].toDouble(), profit[0].cells[6].toDouble()},
        {flow[0].receivedQty.value_or(0), flow[0].receivedAmount.value_or(0)},
        {goodsIn[0].cells[7].toDouble(), goodsIn[0].cells[8].toDouble()},
    };
    for (const auto &r : received) {
        EXPECT_DOUBLE_EQ(r[0], 10);
        EXPECT_DOUBLE_EQ(r[1], 100);
    }
    EXPECT_DOUBLE_EQ(profit[0].cells[7].toDouble(), -100);
}

namespace {

struct CrossLine {
    QStringList texts;
    QString qty, amount, profit;
    bool subtotal;
};

std::vector<CrossLine> crossLines(const std::vector<ReportRow> &rows)
{
    std::vector<CrossLine> out;
    auto text = [](const QVariant &v) {
        return v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toDouble());
    };
    for (const ReportRow &r : rows)
        out.push_back({{r.cells[1].toString(), r.cells[2].toString(), r.cells[3].toString(),
                        r.cells[4].toString(), r.cells[6].toString()},
                       text(r.cells[5]),
                       text(r.cells[7]),
                       text(r.cells[8]),
                       !r.numbered && !r.inTotal});
    return out;
}

void expectCrossLines(const std::vector<CrossLine> &actual, const std::vector<CrossLine> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].texts, expected[i].texts) << i;
        EXPECT_EQ(actual[i].qty, expected[i].qty) << i;
        EXPECT_EQ(actual[i].amount, expected[i].amount) << i;
        EXPECT_EQ(actual[i].profit, expected[i].profit) << i;
        EXPECT_EQ(actual[i].subtotal, expected[i].subtotal) << i;
    }
}

} // namespace

TEST_F(SalesAnalysisTest, CrossTablesCloseEachGroupWithItsSubtotalOfTheFiguresAsShown)
{
    AddSales(*db, {
                      {"C3", "P1", "G", "个", 1, 1, 10.004, "未打印", "2026-03-10", "d", 10.004, 0},
                      {"C3", "P2", "G", "个", 1, 1, 10.004, "未打印", "2026-03-10", "d", 10.004, 0},
                      {"C3", "P3", "G", "KG", 1, 2, 5, "未打印", "2026-03-10", "d", 2.5, 2},
                      {"C3", "P3", "G", "PC", 1, 1, 5, "未打印", "2026-03-10", "d", 5, 4},
                      {"C2", "P1", "G", "个", 1, 1, 10, "未打印", "2026-03-10", "d", 10, 0},
                      {"C2", "P1", "G", "个", 2, -3, -30, "未打印", "2026-03-10", "d", 10, 0},
                      {"C2", "P2", "G", "个", 1, 2, 30, "未打印", "2026-03-10", "d", 15, 0},
                      {"C1", "AB", "C", "个", 1, 1, 1, "未打印", "2026-03-10", "d", 1, 0},
                      {"C1", "A", "BC", "个", 1, 1, 1, "未打印", "2026-03-10", "d", 1, 0},
                  });
    const auto byCustomer =
        crossLines(CrossRows(*db, CrossGroup::Customer, kMarch, "", "", "#0.00", "#0.00"));
    const std::vector<CrossLine> customers = {
        {{"C1", "d", "A", "BC", "个"}, "1", "1", "1", false},
        {{"", "d", "AB", "C", "个"}, "1", "1", "1", false},
        {{"客户小计", "", "", "", ""}, "2.00", "2.00", "2.00", true},
        {{"C2", "d", "P1", "G", "个"}, "-2", "-20", "-20", false},
        // Returns beyond deliveries in the group, quantities cancelling out: empty cell.
        {{"", "d", "P2", "G", "个"}, "2", "30", "30", false},
        {{"客户小计", "", "", "", ""}, "", "10.00", "10.00", true},
        // Each row shows 10.00 of 10.004: the subtotal is 20.00 + 5.00 + 5.00.
        {{"C3", "d", "P1", "G", "个"}, "1", "10.004", "10.004", false},
        {{"", "d", "P2", "G", "个"}, "1", "10.004", "10.004", false},
        {{"", "d", "P3", "G", "KG"}, "2", "5", "1", false},
        {{"", "d", "P3", "G", "PC"}, "1", "5", "1", false},
        {{"客户小计", "", "", "", ""}, "5.00", "30.00", "22.00", true},
    };
    expectCrossLines(byCustomer, customers);

    // By product: ("AB", "C") and ("A", "BC") are two groups; the product texts show on the
    // group's first row only.
    const auto byProduct =
        crossLines(CrossRows(*db, CrossGroup::Product, kMarch, "", "", "#0.00", "#0.00"));
    QStringList firstTexts;
    for (const CrossLine &l : byProduct)
        firstTexts << l.texts.mid(0, 4).join('|');
    EXPECT_EQ(firstTexts, QStringList({"d|A|BC|C1", "产品小计|||", "d|AB|C|C1", "产品小计|||",
                                       "d|P1|G|C2", "|||C3", "产品小计|||", "d|P2|G|C2", "|||C3",
                                       "产品小计|||", "d|P3|G|C3", "|||C3", "产品小计|||"}));

    // The filters: a customer containing the text; a name and a size.
    EXPECT_EQ(CrossRows(*db, CrossGroup::Customer, kMarch, "C2", "", "#0.00", "#0.00").size(), 3u);
    EXPECT_EQ(CrossRows(*db, CrossGroup::Product, kMarch, "p", "g", "#0.00", "#0.00").size(), 9u);
}

TEST_F(SalesAnalysisTest, CrossTablesMergeTextVariantsInKeyOrderAndSubtotalHalfCentsAsShown)
{
    // "p1 " and "P1" (sizes "G" and "g") are one product, shown in its least text; "a2" ranks
    // before "B1" as "A2", whatever order the engine returns them in. The amounts lie on the
    // half cent as they read (1.005, 2.675, 0.125) though some binary fractions fall below it:
    // each shows rounded away from zero and the subtotal adds what is shown.
    AddSales(*db, {
                      {"C1", "B1", "G", "个", 1, 1, 1.005, "未打印", "2026-03-10", "d", 1.005, 0},
                      {"C1", "p1 ", "G", "个", 1, 1, 2.675, "未打印", "2026-03-10", "d", 2.675, 0},
                      {"C1", "P1", "g", "个", 1, 2, 1, "未打印", "2026-03-10", "d", 0.5, 0},
                      {"C1", "a2", "G", "个", 1, 1, 0.125, "未打印", "2026-03-10", "d", 0.125, 0},
                      {"C0", "B1", "G", "个", 1, 1, 1, "未打印", "2026-03-10", "d", 1, 0},
                  });
    const auto byCustomer =
        crossLines(CrossRows(*db, CrossGroup::Customer, kMarch, "", "", "#0.00", "#0.00"));
    const std::vector<CrossLine> expected = {
        {{"C0", "d", "B1", "G", "个"}, "1", "1", "1", false},
        {{"客户小计", "", "", "", ""}, "1.00", "1.00", "1.00", true},
        {{"C1", "d", "a2", "G", "个"}, "1", "0.125", "0.125", false},
        {{"", "d", "B1", "G", "个"}, "1", "1.005", "1.005", false},
        {{"", "d", "P1", "G", "个"}, "3", "3.675", "3.675", false},
        {{"客户小计", "", "", "", ""}, "5.00", "4.82", "4.82", true},
    };
    expectCrossLines(byCustomer, expected);

    // By product: the merged product is one group of its two customers, after A2 and B1.
    QStringList byProduct;
    for (const CrossLine &l :
         crossLines(CrossRows(*db, CrossGroup::Product, kMarch, "", "", "#0.00", "#0.00")))
        byProduct << l.texts.mid(0, 4).join('|') + QLatin1Char('=') + l.amount;
    EXPECT_EQ(byProduct,
              QStringList({"d|a2|G|C1=0.125", "产品小计|||=0.13", "d|B1|G|C0=1", "|||C1=1.005",
                           "产品小计|||=2.01", "d|P1|G|C1=3.675", "产品小计|||=3.68"}));
}

TEST_F(SalesAnalysisTest, CrossTablesTakeMissingAndEmptyTextsAsOneAndCustomersAsStored)
{
    // A missing customer or size is the empty one; a customer with a leading blank is another
    // customer, as stored.
    AddSales(*db, {
                      {"missing", "P1", "missing", "个", 1, 1, 1},
                      {"", "P1", "", "个", 1, 2, 2},
                      {" C1", "P1", "G", "个", 1, 1, 4},
                      {"C1", "P1", "G", "个", 1, 1, 8},
                  });
    db->exec(QStringLiteral("update cqsalebill set fcs=NULL where fcs=?"), {"missing"});
    db->exec(QStringLiteral("update cqsalebill set fguige=NULL where fguige=?"), {"missing"});
    const auto byCustomer =
        crossLines(CrossRows(*db, CrossGroup::Customer, kMarch, "", "", "#0.00", "#0.00"));
    expectCrossLines(byCustomer, {
                                     {{"", "描述", "P1", "", "个"}, "3", "3", "0", false},
                                     {{"客户小计", "", "", "", ""}, "3.00", "3.00", "", true},
                                     {{" C1", "描述", "P1", "G", "个"}, "1", "4", "0", false},
                                     {{"客户小计", "", "", "", ""}, "1.00", "4.00", "", true},
                                     {{"C1", "描述", "P1", "G", "个"}, "1", "8", "0", false},
                                     {{"客户小计", "", "", "", ""}, "1.00", "8.00", "", true},
                                 });
    const auto byProduct =
        crossLines(CrossRows(*db, CrossGroup::Product, kMarch, "", "", "#0.00", "#0.00"));
    expectCrossLines(byProduct, {
                                    {{"描述", "P1", "", "", "个"}, "3", "3", "0", false},
                                    {{"产品小计", "", "", "", ""}, "3.00", "3.00", "", true},
                                    {{"描述", "P1", "G", " C1", "个"}, "1", "4", "0", false},
                                    {{"", "", "", "C1", "个"}, "1", "8", "0", false},
                                    {{"产品小计", "", "", "", ""}, "2.00", "12.00", "", true},
                                });
}

TEST_F(SalesAnalysisTest, CrossTablesMergeCustomersStoredInBytesThatReadAsOneText)
{
    // SQLite keeps whatever bytes were written: a customer written once as valid UTF-8 and twice
    // with a malformed byte where the replacement character stands reads as one text, and is one
    // customer however the bytes differ. (PostgreSQL accepts valid UTF-8 only.)
    if (!db->isSqlite())
        GTEST_SKIP() << "texts stored in malformed UTF-8";
    AddSales(*db, {
                      {"X1", "P1", "G", "个", 1, 1, 1},
                      {"X2", "P1", "G", "个", 1, 2, 2},
                      {"X3", "P1", "G", "个", 1, 1, 4},
                  });
    for (const auto &[stored, bytes] :
         {std::pair{"X1", "43EFBFBD"}, {"X2", "43FE"}, {"X3", "43FF"}})
        db->exec(QStringLiteral("update cqsalebill set fcs=cast(? as text) where fcs=?"),
                 {QByteArray::fromHex(bytes), QString::fromLatin1(stored)});
    const char *const customer = "C\xEF\xBF\xBD";
    expectCrossLines(
        crossLines(CrossRows(*db, CrossGroup::Customer, kMarch, "", "", "#0.00", "#0.00")),
        {
            {{customer, "描述", "P1", "G", "个"}, "4", "7", "0", false},
            {{"客户小计", "", "", "", ""}, "4.00", "7.00", "", true},
        });
    expectCrossLines(
        crossLines(CrossRows(*db, CrossGroup::Product, kMarch, "", "", "#0.00", "#0.00")),
        {
            {{"描述", "P1", "G", customer, "个"}, "4", "7", "0", false},
            {{"产品小计", "", "", "", ""}, "4.00", "7.00", "", true},
        });
    // Read in spans, each customer and description is sought in the bytes it is stored in: the
    // same lines, whether the descriptions are stored alike or not.
    const auto inParts = [&](CrossGroup group) {
        std::vector<ReportRow> rows;
        CrossRowsInParts(*db, group, kMarch, "", "", "#0.00", "#0.00",
                         [&](std::vector<ReportRow> &&part) {
                             for (ReportRow &r : part)
                                 rows.push_back(std::move(r));
                         });
        return crossLines(rows);
    };
    for (const bool malformedDescriptions : {false, true}) {
        SCOPED_TRACE(malformedDescriptions);
        if (malformedDescriptions)
            for (const char *bytes : {"43FE", "43FF"})
                db->exec(QStringLiteral("update cqsalebill set fname=cast(? as text) where "
                                        "fcs=cast(? as text)"),
                         {QByteArray::fromHex("E68F8FE8BFB0FE"), QByteArray::fromHex(bytes)});
        for (const CrossGroup group : {CrossGroup::Customer, CrossGroup::Product}) {
            const std::vector<CrossLine> whole =
                crossLines(CrossRows(*db, group, kMarch, "", "", "#0.00", "#0.00"));
            EXPECT_EQ(whole.size(), !malformedDescriptions          ? 2u
                                    : group == CrossGroup::Customer ? 3u
                                                                    : 4u);
            expectCrossLines(inParts(group), whole);
        }
    }
}

TEST_F(SalesAnalysisTest, CrossTablesLeaveTheConnectionsSettingsAsTheyFoundThem)
{
    // The tables group with less work memory on PostgreSQL; the other reports keep theirs.
    if (!db->isPg())
        GTEST_SKIP() << "a PostgreSQL session setting";
    AddSales(*db, {{"C1", "P1", "G", "个", 1, 1, 1}});
    const auto settings = [this] {
        return db->scalarText(
            QStringLiteral("select current_setting('work_mem') || ' ' || current_setting('jit')"));
    };
    // The tables also compile nothing; whichever way the session compiled before, it still does.
    for (const char *jit : {"on", "off"}) {
        db->scalar(QStringLiteral("select set_config('jit', ?, false)"),
                   {QString::fromLatin1(jit)});
        const QString before = settings();
        for (const CrossGroup group : {CrossGroup::Customer, CrossGroup::Product}) {
            EXPECT_EQ(CrossRows(*db, group, kMarch, "", "", "#0.00", "#0.00").size(), 2u);
            EXPECT_EQ(settings(), before) << jit;
        }
    }
}

TEST_F(SalesAnalysisTest, CrossTablesKeepTheTextsOfHundredsOfProductsApart)
{
    // More products than the texts seen start with room for, so that the lookup grows while the
    // rows are read: each row still carries its own product's texts, unit and figures.
    constexpr int kProducts = 800;
    std::vector<std::string> names, sizes;
    for (int i = 0; i < kProducts; ++i) {
        names.push_back("P" + std::to_string(i));
        sizes.push_back("G" + std::to_string(i % 7));
    }
    for (int i = 0; i < kProducts; ++i)
        AddAnalysisLine(*db, "cqsalebill",
                        {i % 2 ? "C1" : "C2", names[i].c_str(), sizes[i].c_str(),
                         i % 3 ? "个" : "KG", 1, double(i + 1), double(i + 1)});
    for (const CrossGroup group : {CrossGroup::Customer, CrossGroup::Product}) {
        const bool byCustomer = group == CrossGroup::Customer;
        int dataRows = 0;
        for (const ReportRow &r : CrossRows(*db, group, kMarch, "", "", "#0.00", "#0.00")) {
            if (!r.numbered)
                continue;
            ++dataRows;
            const int i = r.cells[5].toInt() - 1;
            ASSERT_TRUE(i >= 0 && i < kProducts) << r.cells[5].toString().toStdString();
            EXPECT_EQ(r.cells[byCustomer ? 3 : 2].toString().toStdString(), names[i]);
            EXPECT_EQ(r.cells[byCustomer ? 4 : 3].toString().toStdString(), sizes[i]);
            EXPECT_EQ(r.cells[6].toString(), i % 3 ? QStringLiteral("个") : QStringLiteral("KG"));
            EXPECT_EQ(r.cells[7].toDouble(), double(i + 1));
            if (!byCustomer) {
                EXPECT_EQ(r.cells[4].toString(),
                          i % 2 ? QStringLiteral("C1") : QStringLiteral("C2"));
            }
        }
        EXPECT_EQ(dataRows, kProducts);
    }
}
