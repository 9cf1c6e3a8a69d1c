// The stock reports' queries and grid arithmetic, without windows, on small sets of stock lines.
#include "StockReportFixture.h"
#include "TestDb.h"

#include "base/CarriedTotals.h"
#include "base/Numbers.h"
#include "reports/ProductReport.h"
#include "reports/StockReport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

using namespace vorda;
using namespace vorda::test;

namespace {

QDate d(int day)
{
    return QDate(2026, 3, day);
}

const DateRange kRange{d(10), d(20)};

// Figures of a summary row as "opening|received|issued" of quantity/amount, empty where none.
QString figures(const StockFlowRow &r)
{
    auto f = [](const std::optional<double> &q, const std::optional<double> &a) {
        return (q ? QString::number(*q) : QString()) + QLatin1Char('/') +
               (a ? QString::number(*a) : QString());
    };
    return f(r.openingQty, r.openingAmount) + QLatin1Char('|') +
           f(r.receivedQty, r.receivedAmount) + QLatin1Char('|') + f(r.issuedQty, r.issuedAmount);
}

using Key = QString; // "description|name|size|unit"

std::map<Key, QString> summary(Db &db, const QString &name = {}, const QString &guige = {})
{
    std::map<Key, QString> rows;
    for (const StockFlowRow &r : StockFlowSummary(db, kRange, name, guige)) {
        const Key key = QStringList{r.name, r.xinghao, r.guige, r.unit}.join(QLatin1Char('|'));
        EXPECT_FALSE(rows.count(key)) << key.toStdString();
        rows[key] = figures(r);
    }
    return rows;
}

class StockReportTest : public SchemaDbTest {};

} // namespace

TEST_F(StockReportTest, SummaryTakesOpeningReceiptsAndIssuesPerProductInOneRowEach)
{
    const StockLine lines[] = {
        // In the range, both ends included.
        {1, d(10), "P1", "G", 10, 50},
        {2, d(20), "P1", "G", -4, -20},
        // The day before the range opens it.
        {1, d(10), "P2", "G", 10, 50},
        {2, d(20), "P2", "G", -4, -20},
        {1, d(9), "P2", "G", 3, 15},
        // An issue before the range only: a negative opening.
        {2, d(1), "P3", "G", -2, -10},
        // Void lines count nowhere; a NULL or empty status is not void.
        {1, d(12), "P4", "G", 5, 25, "已作废"},
        {1, d(12), "P5", "G", 1, 5, nullptr},
        {1, d(12), "P5", "G", 2, 10, ""},
        {1, d(12), "P5", "G", 7, 35, "已作废"},
        // Another unit is another product.
        {1, d(12), "P1", "G", 1, 5, "未打印", "描述", "箱"},
        // Types 3 and 5 are received, 4 and 6 issued as the ABS of their net sum.
        {3, d(12), "P6", "G", 2, 20},
        {5, d(12), "P6", "G", 3, 30},
        {4, d(12), "P6", "G", -1, -10},
        {6, d(12), "P6", "G", -1, -10},
        // The colliding pair stays apart.
        {1, d(12), "AB", "C", 1, 1},
        {1, d(12), "A", "BC", 2, 2},
        // A goods-out line of a delivery note (" " description, NULL size) and a typed goods-in
        // line ("" description, "" size) are one product.
        {1, d(12), "P7", "", 6, 60, "未打印", ""},
        {2, d(13), "P7", nullptr, -1, -10, "未打印", " "},
        // A product with a line after the range only is listed, without figures.
        {1, d(25), "P8", "G", 7, 70},
    };
    for (const StockLine &l : lines)
        AddStockLine(*db, l);

    const std::map<Key, QString> expected = {
        {"描述|P1|G|个", "/|10/50|4/20"},    {"描述|P1|G|箱", "/|1/5|/"},
        {"描述|P2|G|个", "3/15|10/50|4/20"}, {"描述|P3|G|个", "-2/-10|/|/"},
        {"描述|P5|G|个", "/|3/15|/"},        {"描述|P6|G|个", "/|5/50|2/20"},
        {"描述|AB|C|个", "/|1/1|/"},         {"描述|A|BC|个", "/|2/2|/"},
        {"|P7||个", "/|6/60|1/10"},          {"描述|P8|G|个", "/|/|/"},
    };
    EXPECT_EQ(summary(*db), expected);
}

TEST_F(StockReportTest, SummaryFiltersContainTheTextInAnyCaseLiterally)
{
    const StockLine lines[] = {
        {1, d(12), "XA10", "g1", 1, 1},    {1, d(12), "xa10", "G2", 1, 1},
        {1, d(12), "B'%_2", "S_%'", 1, 1}, {1, d(12), "Bx2", "Sxx", 1, 1},
        {1, d(12), nullptr, "Z9", 1, 1},
    };
    for (const StockLine &l : lines)
        AddStockLine(*db, l);
    const struct {
        const char *name;
        const char *guige;
        int rows;
    } cases[] = {
        {"A1", "", 2}, // "XA10" and "xa10" are one product name, of two sizes
        {"A1", "G1", 1}, {"", "", 5},   {"'", "", 1},           {"%", "", 1},
        {"_", "", 1},    {"", "_%", 1}, {"' or '1'='1", "", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            StockFlowSummary(*db, kRange, QString::fromUtf8(c.name), QString::fromUtf8(c.guige))
                .size(),
            static_cast<size_t>(c.rows))
            << c.name << " / " << c.guige;
}

// Texts that differ only in a–z case or blanks around are one product on both engines, other
// letters are not folded (PostgreSQL's upper() would fold "ａ"); the merged figures are the sums
// of every line, the issue the ABS of the net of all of them; rows come ordered by name, size,
// description and unit whatever the engine's collation.
TEST_F(StockReportTest, ReportsMergeProductTextsByASCIICaseAndBlanksOnly)
{
    const StockLine lines[] = {
        {1, d(12), "abc", "g", 0.1, 0.1},
        {1, d(12), " ABC", "G ", 0.2, 0.2, "未打印", "描述", "个", "红"},
        {2, d(12), "Abc", "G", -4, -40},
        {4, d(12), "abc", "g", 1, 10}, // a positive issue lowers the net issue
        {1, d(1), "ABC", "G", 2, 20},  // the opening from one spelling only
        {1, d(12), "ａ", "G", 1, 1},
        {1, d(12), "Ａ", "G", 2, 2},
        {1, d(12), "B", "G", 1, 1, "未打印", "描述", "箱"},
        {1, d(12), "B", "G", 1, 1, "未打印", "描述", "个"},
    };
    for (const StockLine &l : lines)
        AddStockLine(*db, l);
    const std::vector<StockFlowRow> flow = StockFlowSummary(*db, kRange, {}, {});
    QStringList order;
    for (const StockFlowRow &r : flow)
        order << r.xinghao + QLatin1Char('/') + r.guige + QLatin1Char('/') + r.unit;
    EXPECT_EQ(order, (QStringList{"ABC/G/个", "B/G/个", "B/G/箱", "Ａ/G/个", "ａ/G/个"}));
    ASSERT_FALSE(flow.empty());
    EXPECT_EQ(figures(flow[0]), QStringLiteral("2/20|0.3/0.3|3/30"));
    const std::vector<QStringList> shown =
        StockFlowTexts(flow, QStringLiteral("0.00"), QStringLiteral("0.00"), false);
    EXPECT_EQ(shown[0].mid(4, 2), (QStringList{"2.00", "20.00"}));
    EXPECT_EQ(shown[0].mid(10), (QStringList{"-0.70", "-9.70"})); // 2 + 0.3 − 3, 20 + 0.3 − 30

    // Goods in: the colour splits the product (each part shows its own least spelling and is
    // ordered by it); ignored, the parts are one row again.
    QStringList goods;
    for (const StockGoodsOptions o :
         {StockGoodsOptions{false, true}, StockGoodsOptions{true, true}})
        for (const ReportRow &r :
             StockGoodsSummary(*db, StockDirection::In, {1}, kRange, {}, {}, o))
            goods << QStringList{r.cells[1].toString(), r.cells[4].toString(),
                                 FormatFloat(QStringLiteral("0.00"), r.cells[7].toDouble())}
                         .join(QLatin1Char('/'));
    EXPECT_EQ(goods,
              (QStringList{"ABC/红/0.20", "B//1.00", "B//1.00", "abc//0.10", "Ａ//2.00", "ａ//1.00",
                           "ABC//0.30", "B//1.00", "B//1.00", "Ａ//2.00", "ａ//1.00"}));
}

TEST_F(StockReportTest, ClosingBalanceIsWorkedOutFromTheFiguresAsShown)
{
    const auto row = [](const char *x, std::optional<double> oq, std::optional<double> oa,
                        std::optional<double> rq, std::optional<double> ra,
                        std::optional<double> iq, std::optional<double> ia) {
        return StockFlowRow{"描述", QString::fromUtf8(x), "G", "个", oq, oa, rq, ra, iq, ia};
    };
    const std::vector<StockFlowRow> rows = {
        row("in-out", std::nullopt, std::nullopt, 5, 25, 5, 25), // back to 0: dropped
        row("opening", 2, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
        row("none", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt), // dropped
        row("big", std::nullopt, std::nullopt, 1234.5, 1234.5, std::nullopt, std::nullopt),
        row("residue", 0.1, 0.1, 0.2, 0.2, 0.3, 0.3),                       // 0 as shown: dropped
        row("qty only", std::nullopt, std::nullopt, 1, 0, 1, std::nullopt), // amount 0, qty 0
        row("amount only", std::nullopt, std::nullopt, 0, 5, std::nullopt, std::nullopt),
    };
    const QString mask = QStringLiteral("#,##0.00");
    const auto shown = StockFlowTexts(rows, mask, mask, true);
    QStringList kept;
    for (const QStringList &r : shown)
        kept << r[1];
    EXPECT_EQ(kept, (QStringList{"opening", "big", "amount only"}));
    EXPECT_EQ(shown[0].mid(4), (QStringList{"2.00", "10.00", "", "", "", "", "2.00", "10.00"}));
    EXPECT_EQ(shown[1].mid(4),
              (QStringList{"", "", "1,234.50", "1,234.50", "", "", "1,234.50", "1,234.50"}));

    const auto all = StockFlowTexts(rows, mask, mask, false);
    ASSERT_EQ(all.size(), rows.size());
    EXPECT_EQ(all[2].mid(10), (QStringList{"0.00", "0.00"}));
    EXPECT_EQ(all[0].mid(10), (QStringList{"0.00", "0.00"}));
}

TEST_F(StockReportTest, TypeChoiceCountsTheTickedTypesOrEveryListedOne)
{
    for (int type : {5, 3})
        db->exec(QStringLiteral("insert into cqStockBillType(FTypeID,FName) values(?,?)"),
                 {type, QStringLiteral("类型%1").arg(type)});
    const auto in = StockBillTypeItems(*db, StockDirection::In);
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[0].typeId, 1);
    const struct {
        std::vector<bool> ticked;
        std::vector<int> types;
        bool all;
    } cases[] = {
        {{true, false, true}, {1, 5}, false},
        {{false, false, false}, {1, 3, 5}, true},
        {{}, {1, 3, 5}, true},
        {{false, true, false}, {3}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StockTypesToCount(StockDirection::In, in, c.ticked), c.types);
        EXPECT_EQ(StockTypesText(in, c.ticked) == QStringLiteral("[所有]"), c.all);
    }
    EXPECT_EQ(StockTypesText(in, {true, false, true}),
              QStringLiteral("[%1,%2]").arg(in[0].name, in[2].name));

    // Without type rows the window's own three types count, and the search runs.
    db->exec(QStringLiteral("delete from cqStockBillType where FtypeID in (2,4,6)"));
    const auto out = StockBillTypeItems(*db, StockDirection::Out);
    EXPECT_TRUE(out.empty());
    const std::vector<int> types = StockTypesToCount(StockDirection::Out, out, {});
    EXPECT_EQ(types, (std::vector<int>{2, 4, 6}));
    AddStockLine(*db, {2, d(12), "P", "G", -1, -1});
    EXPECT_EQ(StockGoodsSummary(*db, StockDirection::Out, types, kRange, {}, {}, {}).size(), 1u);
}

TEST_F(StockReportTest, GoodsInAndOutSumPerProductWithTheChosenSplits)
{
    const StockLine lines[] = {
        {1, d(10), "P", "G", 5, 50, "未打印", "描述", "个", "红", "一号库", "A1"},
        {1, d(20), "P", "G", 3, 30, "未打印", "描述", "个", "蓝", "二号库", "A1"},
        {1, d(9), "P", "G", 100, 100},              // before the range
        {1, d(21), "P", "G", 100, 100},             // after it
        {1, d(12), "P", "G", 100, 100, "已作废"},   // void
        {3, d(12), "Q", "G", 2, 20},                // another receipt type
        {2, d(12), "P", "G", -4, -40},              // goods out
        {4, d(12), "P", "G", 2, 20},                // an issue stored positive
        {2, d(12), "P", "G", -100, -100, "已作废"}, // void goods out
    };
    for (const StockLine &l : lines)
        AddStockLine(*db, l);
    auto sums = [&](StockDirection dir, const std::vector<int> &types, StockGoodsOptions o) {
        std::map<QString, QString> rows;
        for (const ReportRow &r :
             StockGoodsSummary(*db, dir, types, kRange, QString(), QString(), o)) {
            QStringList key;
            for (int c = 1; c < 7; ++c)
                key << r.cells[c].toString();
            rows[key.join(QLatin1Char('|'))] =
                QStringLiteral("%1/%2").arg(r.cells[7].toDouble()).arg(r.cells[8].toDouble());
        }
        return rows;
    };
    using M = std::map<QString, QString>;
    EXPECT_EQ(sums(StockDirection::In, {1}, {}),
              (M{{"P|G|个|红|一号库|A1", "5/50"}, {"P|G|个|蓝|二号库|A1", "3/30"}}));
    EXPECT_EQ(sums(StockDirection::In, {1}, {true, false}),
              (M{{"P|G|个||一号库|A1", "5/50"}, {"P|G|个||二号库|A1", "3/30"}}));
    EXPECT_EQ(sums(StockDirection::In, {1}, {false, true}),
              (M{{"P|G|个|红||", "5/50"}, {"P|G|个|蓝||", "3/30"}}));
    EXPECT_EQ(sums(StockDirection::In, {1}, {true, true}), (M{{"P|G|个|||", "8/80"}}));
    EXPECT_EQ(sums(StockDirection::In, {1, 3, 5}, {true, true}),
              (M{{"P|G|个|||", "8/80"}, {"Q|G|个|||", "2/20"}}));
    EXPECT_EQ(sums(StockDirection::Out, {2, 4, 6}, {true, true}), (M{{"P|G|个|||", "6/60"}}));
    EXPECT_EQ(sums(StockDirection::Out, {2}, {true, true}), (M{{"P|G|个|||", "4/40"}}));
}

TEST_F(StockReportTest, AlarmGivesEachProductItsStockOnHandAndMarksWhatLiesBeyond)
{
    AddStockProduct(*db, 1, "LOW", "G", "个", 10, -1);   // stock 4: marked
    AddStockProduct(*db, 2, "OK", "G", "个", 10, -1);    // stock 10: not marked
    AddStockProduct(*db, 3, "HIGH", "G", "个", -1, 100); // stock 120 above the maximum
    AddStockProduct(*db, 4, "NONE", "G", "个", 5, -1);   // no stock line
    AddStockProduct(*db, 5, "abc", "g", "个", 1, -1);    // lines "ABC"/"G" count
    AddStockProduct(*db, 6, "ａ", "G", "个", 1, -1);     // full-width: "Ａ" is not it
    AddStockProduct(*db, 8, "TWO", "G", "箱", 1, -1);    // same name and size, two units
    AddStockProduct(*db, 7, "TWO", "G", "个", 1, -1);
    const StockLine lines[] = {
        {1, d(1), "LOW", "G", 10, 0},
        {2, d(2), "LOW", "G", -6, 0},
        {1, d(1), "OK", "G", 10, 0},
        {1, d(1), "HIGH", "G", 120, 0},
        {1, d(1), "LOW", "G", 50, 0, "已作废"},
        {1, d(1), "ABC", " G ", 3, 0},
        {1, d(1), "Ａ", "G", 9, 0},
        {1, d(1), "TWO", "G", 4, 0},
    };
    for (const StockLine &l : lines)
        AddStockLine(*db, l);

    std::map<QString, double> stock;
    QStringList order;
    for (const StockAlarmRow &r : StockAlarm(*db, StockAlarmMode::BelowMinimum, {}, {})) {
        order << r.xinghao + QLatin1Char('/') + r.unit;
        stock[r.xinghao + QLatin1Char('/') + r.unit] = r.stock;
    }
    const std::map<QString, double> expected = {
        {"LOW/个", 4}, {"OK/个", 10}, {"NONE/个", 0}, {"abc/个", 3},
        {"ａ/个", 0},  {"TWO/个", 4}, {"TWO/箱", 0},
    };
    EXPECT_EQ(stock, expected);
    EXPECT_LT(order.indexOf("TWO/个"), order.indexOf("TWO/箱")); // by product key, then unit

    const auto above = StockAlarm(*db, StockAlarmMode::AboveMaximum, {}, {});
    ASSERT_EQ(above.size(), 1u); // a maximum of -1 is no maximum
    EXPECT_EQ(above[0].xinghao, "HIGH");
    EXPECT_DOUBLE_EQ(above[0].stock, 120);

    const struct {
        StockAlarmMode mode;
        const char *limit;
        const char *stock;
        bool marked;
    } cases[] = {
        {StockAlarmMode::BelowMinimum, "10.00", "4.00", true},
        {StockAlarmMode::BelowMinimum, "10.00", "10.00", false},
        {StockAlarmMode::BelowMinimum, "5.00", "0.00", true},
        {StockAlarmMode::BelowMinimum, "1,000.00", "999.00", true},
        {StockAlarmMode::AboveMaximum, "100.00", "120.00", true},
        {StockAlarmMode::AboveMaximum, "100.00", "100.00", false},
        {StockAlarmMode::BelowMinimum, "", "0.00", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StockAlarmMarked(c.mode, c.limit, c.stock), c.marked) << c.limit << c.stock;
}

TEST_F(StockReportTest, FiltersBindTheTypedTextsAndTheTypes)
{
    QStringList statements;
    db->setStatementObserver([&](const QString &sql) { statements << sql; });
    const QString typed = QStringLiteral("x'%_");
    StockFlowSummary(*db, kRange, typed, typed);
    StockGoodsSummary(*db, StockDirection::In, {1, 3}, kRange, typed, typed, {});
    StockAlarm(*db, StockAlarmMode::BelowMinimum, typed, typed);
    db->setStatementObserver({});
    ASSERT_FALSE(statements.isEmpty());
    for (const QString &sql : statements) {
        EXPECT_FALSE(sql.contains(typed)) << sql.toStdString();
        EXPECT_FALSE(sql.contains(QStringLiteral("in (1,3)"))) << sql.toStdString();
    }
}

// The summary reads its whole months from totals the database keeps and only the days of its
// first and last month from the lines: over a history of several months, worked on as users do
// (voids, a status cleared to NULL, moved dates, changed texts, deleted lines, lines without a
// date), every period gives the figures and products a plain walk over the lines gives.
TEST_F(StockReportTest, SummaryOverManyMonthsEqualsTheSumsOfItsLines)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator r(seed);
    const char *const names[] = {"P1", "p1 ", "P2", nullptr, ""};
    const char *const sizes[] = {"G", "g", nullptr, ""};
    const char *const units[] = {"个", "箱", nullptr};
    const char *const statuses[] = {"未打印", "已作废", nullptr, ""};
    const QDate first(2025, 11, 1);
    const auto day = [&] { return first.addDays(r.bounded(181)); }; // to the end of April
    for (int i = 0; i < 120; ++i) {
        const int type = 1 + int(r.bounded(6));
        const double sign = type % 2 ? 1 : -1;
        const double qty = sign * (1 + int(r.bounded(2000))) / 100.0;
        const double amount = sign * (1 + int(r.bounded(50000))) / 100.0;
        AddStockLine(*db, {type, day(), names[r.bounded(5)], sizes[r.bounded(4)], qty, amount,
                           statuses[r.bounded(4)], r.bounded(2) ? "描述" : nullptr,
                           units[r.bounded(3)]});
    }
    // What users and older programs do to stored lines, each a statement the triggers follow.
    const QString ids = QStringLiteral(" where fautoid % ? = ?");
    const struct {
        const char *set;
        QVariant value;
        int every, at;
    } edits[] = {
        {"FBillStatus=?", QString::fromUtf8("已作废"), 7, 1},
        {"FBillStatus=?", QVariant(QMetaType(QMetaType::QString)), 11, 2},
        {"FDate=?", QDate(2026, 2, 28), 13, 3},
        {"FDate=?", QVariant(QMetaType(QMetaType::QDate)), 17, 4},
        {"fname=?", QStringLiteral(" 描述"), 5, 1},
        {"funit=?", QStringLiteral("箱"), 9, 5},
        {"fxinghao=?", QStringLiteral("P3"), 19, 6},
        {"fqty=fqty+?", 0.01, 6, 5},
    };
    for (const auto &e : edits)
        db->exec(QStringLiteral("update cqstockbill set ") + QLatin1String(e.set) + ids,
                 {e.value, e.every, e.at});
    db->exec(QStringLiteral("delete from cqstockbill") + ids, {8, 3});
    ASSERT_EQ(CarriedTotalsDifferences(*db).join(QLatin1Char(';')), QString());

    // The plain walk: every line stock on hand counts, its texts compared as the reports do.
    struct Line {
        QStringList key;
        int type;
        QDate date;
        double qty, amount;
    };
    std::vector<Line> stored;
    {
        Query q = db->query(
            QStringLiteral("select fname, fxinghao, fguige, funit, ftype, FDate, fqty, famount "
                           "from cqstockbill where coalesce(FBillStatus,'')<>?"),
            {QString::fromUtf8("已作废")});
        while (q.next()) {
            Line l;
            for (int c = 0; c < 4; ++c)
                l.key << ProductTextKeyOf(q.text(c));
            l.type = q.value(4).toInt();
            l.date = q.value(5).toDate();
            l.qty = q.value(6).toDouble();
            l.amount = q.value(7).toDouble();
            stored.push_back(l);
        }
    }
    ASSERT_GT(stored.size(), 50u);
    const auto money = [](const std::optional<double> &v) {
        return v ? QString::number(*v + 0.0, 'f', 2) : QStringLiteral("-");
    };
    const DateRange ranges[] = {
        {QDate(2026, 1, 10), QDate(2026, 3, 20)}, // first and last month in part, one whole
        {QDate(2026, 1, 1), QDate(2026, 3, 31)},  // whole months only
        {QDate(2026, 2, 5), QDate(2026, 2, 25)},  // inside one month
        {QDate(2025, 12, 31), QDate(2026, 1, 1)}, // across the year
        {QDate(2026, 3, 1), QDate(2026, 2, 1)},   // the wrong way round: an opening only
        {QDate(2026, 6, 1), QDate(2026, 6, 30)},  // after every line
    };
    for (const DateRange &range : ranges) {
        std::map<QStringList, std::array<std::optional<double>, 6>> walk;
        for (const Line &l : stored) {
            auto &f = walk[l.key];
            const auto add = [&](int at) {
                f[size_t(at)] = f[size_t(at)].value_or(0.0) + l.qty;
                f[size_t(at) + 1] = f[size_t(at) + 1].value_or(0.0) + l.amount;
            };
            if (!l.date.isValid())
                continue;
            if (l.date < range.from)
                add(0);
            else if (l.date <= range.to && (l.type == 1 || l.type == 3 || l.type == 5))
                add(2);
            else if (l.date <= range.to && (l.type == 2 || l.type == 4 || l.type == 6))
                add(4);
        }
        std::map<QStringList, QString> expected, got;
        for (auto &[key, f] : walk)
            expected[key] = QStringList{money(f[0]),
                                        money(f[1]),
                                        money(f[2]),
                                        money(f[3]),
                                        money(f[4] ? std::optional(std::fabs(*f[4])) : f[4]),
                                        money(f[5] ? std::optional(std::fabs(*f[5])) : f[5])}
                                .join(QLatin1Char(' '));
        for (const StockFlowRow &row : StockFlowSummary(*db, range, {}, {})) {
            const QStringList key = {ProductTextKeyOf(row.name), ProductTextKeyOf(row.xinghao),
                                     ProductTextKeyOf(row.guige), ProductTextKeyOf(row.unit)};
            EXPECT_FALSE(got.count(key)) << key.join(QLatin1Char('|')).toStdString();
            got[key] = QStringList{money(row.openingQty),  money(row.openingAmount),
                                   money(row.receivedQty), money(row.receivedAmount),
                                   money(row.issuedQty),   money(row.issuedAmount)}
                           .join(QLatin1Char(' '));
        }
        EXPECT_EQ(got, expected) << range.from.toString(Qt::ISODate).toStdString() << " – "
                                 << range.to.toString(Qt::ISODate).toStdString();
    }

    // The alarm's stock on hand: every counted line of the name and size, dated or not.
    const char *const products[][2] = {{"P1", "G"}, {"P2", ""}, {"P3", "g"}};
    int id = 0;
    for (const auto &p : products)
        AddStockProduct(*db, ++id, p[0], p[1], "个", 1e9, 1e9);
    QStringList expectedStock, gotStock;
    for (const auto &p : products) {
        double sum = 0;
        for (const Line &l : stored)
            if (l.key[1] == ProductTextKeyOf(QString::fromUtf8(p[0])) &&
                l.key[2] == ProductTextKeyOf(QString::fromUtf8(p[1])))
                sum += l.qty;
        expectedStock << QString::fromUtf8(p[0]) + QLatin1Char(' ') + money(sum);
    }
    for (const StockAlarmRow &row : StockAlarm(*db, StockAlarmMode::BelowMinimum, {}, {}))
        gotStock << row.xinghao + QLatin1Char(' ') + money(row.stock);
    EXPECT_EQ(gotStock, expectedStock);
}
