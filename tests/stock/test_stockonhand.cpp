// Stock on hand without a window: the lines that count, one product whatever its blanks, NULLs
// and letter case, the groupings of the stock windows and the filters taken literally.

#include "StockTestSupport.h"

#include "reports/ProductReport.h"
#include "stock/StockOnHand.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace vorda;
using namespace vorda::test;

namespace {

class StockOnHandTest : public SchemaDbTest {
protected:
    qint64 nextId = 1;

    // One bill per call: its status, and its lines as (column, value) maps.
    void bill(int ftype, const QVariant &status, const std::vector<Values> &lines)
    {
        InsertStockRows(*db, nextId, ftype,
                        {{"fbillno", QStringLiteral("B%1").arg(nextId)},
                         {"FDate", QStringLiteral("2024-03-05")},
                         {"FBillStatus", status}},
                        lines);
        ++nextId;
    }
    // Builds one line's (column, value) map, where emplace leaves a name or size already in `more`
    // untouched but fqty is always overwritten; for example, line("Nut", "", 8, {{"fguige",
    // kNull}}) keeps the NULL size rather than "".
    static Values line(const char *xinghao, const char *guige, double qty, Values more = {})
    {
        // A size given in `more` (a NULL) stands.
        more.emplace(QStringLiteral("fxinghao"), QString::fromUtf8(xinghao));
        more.emplace(QStringLiteral("fguige"), QString::fromUtf8(guige));
        more[QStringLiteral("fqty")] = qty;
        return more;
    }
    // name|size -> quantity
    std::map<QString, double> stock(StockGrouping grouping, const QString &name = QString(),
                                    const QString &guige = QString())
    {
        // Keys each row by its shown name and size. The += means two rows with the same shown
        // texts would appear as one entry holding their sum, not as two entries.
        std::map<QString, double> rows;
        for (const StockOnHandRow &r : StockOnHand(*db, grouping, {name, guige}))
            rows[r.text(StockDim::Xinghao) + QLatin1Char('|') + r.text(StockDim::Guige)] += r.qty;
        return rows;
    }
};

// A NULL typed as text, kept apart from QString(), which these tests pass as the empty text, so
// empty and NULL can be written separately.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());

TEST_F(StockOnHandTest, OnlyVoidBillsLeaveTheSumAndEmptyOrNullStatusesCount)
{
    bill(1, QStringLiteral("未打印"), {line("A", "1", 10)});
    bill(1, QStringLiteral("已打印"), {line("A", "1", 1)});
    bill(1, QStringLiteral("已签回"), {line("A", "1", 100)});
    bill(1, kNull, {line("A", "1", 1000)});
    bill(1, QString(), {line("A", "1", 10000)});
    bill(2, QStringLiteral("未打印"), {line("A", "1", -3)});
    bill(1, QStringLiteral("已作废"), {line("A", "1", 500)});
    bill(2, QStringLiteral("已作废"), {line("A", "1", -7)});
    // Only the two void bills (500 and -7) drop out; goods-out lines count with the sign they are
    // stored with, so the total is 11108.
    const double expected = 10 + 1 + 100 + 1000 + 10000 - 3;
    EXPECT_EQ(stock(StockGrouping::All), (std::map<QString, double>{{"A|1", expected}}));
    EXPECT_DOUBLE_EQ(ProductStockOnHand(*db, QStringLiteral("A"), QStringLiteral("1")), expected);
}

TEST_F(StockOnHandTest, BlanksNullsAndLetterCaseMakeOneProductShownTrimmed)
{
    // The automatic bills store " " where the editors store "": one colour, one product.
    bill(1, QStringLiteral("未打印"),
         {line("Bolt", "m8", 1, {{"fcolor", QStringLiteral(" ")}, {"fpack", kNull}}),
          line("bolt ", "M8", 2, {{"fcolor", QString()}, {"fpack", QString()}}),
          line(" BOLT", " m8 ", 4, {{"fcolor", kNull}, {"fpack", QStringLiteral("  ")}})});
    // A NULL size and a blank size of the same name are one product: 8 + 16 gives the 24 expected
    // below, shown with an empty size.
    bill(1, QStringLiteral("未打印"), {line("Nut", "", 8, {{"fguige", kNull}})});
    bill(1, QStringLiteral("未打印"), {line("Nut", " ", 16)});
    for (StockGrouping g : {StockGrouping::All, StockGrouping::NoBatch, StockGrouping::NoPackColour,
                            StockGrouping::NoPlace, StockGrouping::WarehouseOnly}) {
        SCOPED_TRACE(static_cast<int>(g));
        const auto rows = StockOnHand(*db, g, {});
        ASSERT_EQ(rows.size(), 2u);
        // The three bolt lines (1 + 2 + 4) merge into one row of 7, under the name and size
        // spellings the test expects for every grouping.
        EXPECT_EQ(rows[0].text(StockDim::Xinghao), QStringLiteral("BOLT"));
        EXPECT_EQ(rows[0].text(StockDim::Guige), QStringLiteral("M8"));
        EXPECT_EQ(rows[0].text(StockDim::Color), QString());
        EXPECT_DOUBLE_EQ(rows[0].qty, 7);
        EXPECT_EQ(rows[1].text(StockDim::Xinghao), QStringLiteral("Nut"));
        EXPECT_EQ(rows[1].text(StockDim::Guige), QString());
        EXPECT_DOUBLE_EQ(rows[1].qty, 24);
    }
    // The lookup of a single product trims the typed name and size and ignores letter case, as the
    // grouping does.
    EXPECT_DOUBLE_EQ(ProductStockOnHand(*db, QStringLiteral("bolt"), QStringLiteral("M8 ")), 7);
    EXPECT_DOUBLE_EQ(ProductStockOnHand(*db, QStringLiteral("NUT"), QString()), 24);
    // Stored texts stay as typed.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(distinct fxinghao) from cqstockbill "
                                        "where fxinghao like '%olt%' or fxinghao like '%OLT%'"))
                  .toInt(),
              3);
    // The name and size lists follow the same rule.
    ProductReportQuery lists(*db, ReportTable::Stock);
    // guigesOfName matches the whole trimmed name without regard to case, so "bol" finds no sizes;
    // guigesOfNames matches names that contain the text, so "bol" finds M8.
    EXPECT_EQ(lists.names(), (QStringList{"BOLT", "Nut"}));
    EXPECT_EQ(lists.guigesOfName(QStringLiteral(" bolt")), (QStringList{"M8"}));
    EXPECT_EQ(lists.guigesOfName(QStringLiteral("bol")), QStringList());
    EXPECT_EQ(lists.guigesOfNames(QStringLiteral("bol")), (QStringList{"M8"}));
}

TEST_F(StockOnHandTest, EachGroupingTellsApartOnlyItsDimensions)
{
    // One product in two colours, two batches and two warehouses: 8 lines of 1.
    std::vector<Values> lines;
    // Two colours, two batches and two warehouses give 2 × 2 × 2 = 8 lines of quantity 1, all
    // sharing pack, place and unit.
    for (const char *colour : {"红", "蓝"})
        for (const char *batch : {"P1", "P2"})
            for (const char *warehouse : {"一仓", "二仓"})
                lines.push_back(line("A", "1", 1,
                                     {{"fcolor", QString::fromUtf8(colour)},
                                      {"fpack", QStringLiteral("箱")},
                                      {"fbatchno", QString::fromUtf8(batch)},
                                      {"fstock", QString::fromUtf8(warehouse)},
                                      {"fstockplace", QStringLiteral("A1")},
                                      {"funit", QStringLiteral("个")}}));
    bill(1, QStringLiteral("未打印"), lines);
    // For each grouping: the expected row count and whether colour, batch and warehouse still
    // appear. Pack follows colour and storage place follows warehouse, because the groupings drop
    // each pair together.
    const struct {
        StockGrouping grouping;
        size_t rows;
        bool colour, batch, warehouse;
    } cases[] = {
        {StockGrouping::All, 8, true, true, true},
        {StockGrouping::NoBatch, 4, true, false, true},
        {StockGrouping::NoPackColour, 4, false, true, true},
        {StockGrouping::NoPlace, 4, true, true, false},
        {StockGrouping::WarehouseOnly, 1, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.grouping));
        const auto rows = StockOnHand(*db, c.grouping, {});
        ASSERT_EQ(rows.size(), c.rows);
        double total = 0;
        for (const StockOnHandRow &r : rows) {
            total += r.qty;
            // The unit is kept by every grouping, so it is checked on every row.
            EXPECT_EQ(r.text(StockDim::Unit), QStringLiteral("个"));
            EXPECT_EQ(!r.text(StockDim::Color).isEmpty(), c.colour);
            EXPECT_EQ(!r.text(StockDim::Pack).isEmpty(), c.colour);
            EXPECT_EQ(!r.text(StockDim::BatchNo).isEmpty(), c.batch);
            EXPECT_EQ(!r.text(StockDim::Stock).isEmpty(), c.warehouse);
            EXPECT_EQ(!r.text(StockDim::StockPlace).isEmpty(), c.warehouse);
        }
        // Whatever the grouping, all 8 units are still counted.
        EXPECT_DOUBLE_EQ(total, 8);
    }
}

TEST_F(StockOnHandTest, FiltersContainTheTypedTextLiterallyWithoutRegardToCase)
{
    // Names and sizes hold the LIKE wildcards % and _ and a quote, so each filter can show whether
    // it is taken as literal text.
    bill(1, QStringLiteral("未打印"),
         {line("Alpha", "10%", 1), line("alphabet", "10x", 2), line("a_b", "O'Neil", 4),
          line("axb", "o'neil", 8), line("Beta", "", 16)});
    // Each case gives a name filter, a size filter and the rows expected. " ALPHA " is trimmed and
    // matches Alpha and alphabet; "0%" matches only "10%", not "10x"; "_" matches only a_b, not
    // axb; "%" matches nothing; both filters together must both hold.
    const struct {
        const char *name, *guige;
        std::map<QString, double> rows;
    } cases[] = {
        {"",
         "",
         {{"Alpha|10%", 1},
          {"alphabet|10x", 2},
          {"a_b|O'Neil", 4},
          {"axb|o'neil", 8},
          {"Beta|", 16}}},
        {" ALPHA ", "", {{"Alpha|10%", 1}, {"alphabet|10x", 2}}},
        {"", "0%", {{"Alpha|10%", 1}}},
        {"_", "", {{"a_b|O'Neil", 4}}},
        {"", "O'N", {{"a_b|O'Neil", 4}, {"axb|o'neil", 8}}},
        {"%", "", {}},
        {"alpha", "x", {{"alphabet|10x", 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf8(c.name) + QLatin1Char('/') + QString::fromUtf8(c.guige));
        EXPECT_EQ(stock(StockGrouping::All, QString::fromUtf8(c.name), QString::fromUtf8(c.guige)),
                  c.rows);
    }
}

// Stock on hand is read from totals the database keeps as lines are written: after every kind of
// write to stock lines (new bills, changes of every dimension, of quantities and statuses to and
// from void, empty and NULL, lines and bills deleted) each grouping lists exactly the rows a
// grouping of the lines themselves gives, with the same quantities; a product whose lines all
// went is no row at all.
TEST_F(StockOnHandTest, EveryGroupingFollowsEveryWriteOfTheLines)
{
    // The seed is printed through SCOPED_TRACE, so a failing run can be replayed by fixing it
    // here.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator r(seed);
    // The texts cover NULL, empty, blank, a letter in both cases with and without a blank, and a
    // multi-byte character, so random lines keep landing on texts that must merge.
    const QVariant texts[] = {kNull, QString(), QStringLiteral(" "), QStringLiteral("a"),
                              QStringLiteral("A "), QStringLiteral("乙")};
    const char *const dims[] = {"fxinghao", "fguige",   "fname",  "funit", "fbatchno",
                                "fstock",   "fstockplace", "fcolor", "fpack"};
    const QVariant statuses[] = {QStringLiteral("未打印"), QStringLiteral("已作废"), kNull,
                                 QString()};
    const auto anyText = [&] { return texts[r.bounded(6)]; };
    // The rows a grouping gives when the lines themselves are summed as stock on hand counts
    // them and merged by the same text rule, keyed by the grouped texts.
    const auto fromLines = [&](StockGrouping g) {
        // The lines are summed as stock on hand counts them, excluding only void bills. The key
        // holds, in column order, the text key of each dimension the grouping uses.
        std::map<QStringList, double> rows;
        Query q = db->query(QStringLiteral("select fxinghao, fguige, fname, funit, fbatchno, "
                                           "fstock, fstockplace, fcolor, fpack, fqty from "
                                           "cqstockbill where coalesce(FBillStatus,'')<>?"),
                            {QStringLiteral("已作废")});
        // The order must match the select list, since column c of the query is read as order[c].
        const StockDim order[] = {StockDim::Xinghao, StockDim::Guige,      StockDim::Name,
                                  StockDim::Unit,    StockDim::BatchNo,    StockDim::Stock,
                                  StockDim::StockPlace, StockDim::Color, StockDim::Pack};
        while (q.next()) {
            QStringList key;
            for (int c = 0; c < 9; ++c)
                if (GroupsBy(g, order[c]))
                    key << StockTextKey(q.text(c));
            rows[key] += q.value(9).toDouble();
        }
        return rows;
    };
    // The window's rows are keyed the same way, so the comparison does not depend on which
    // spelling a merged row shows.
    const auto fromWindow = [&](StockGrouping g) {
        std::map<QStringList, double> rows;
        const StockDim order[] = {StockDim::Xinghao, StockDim::Guige,      StockDim::Name,
                                  StockDim::Unit,    StockDim::BatchNo,    StockDim::Stock,
                                  StockDim::StockPlace, StockDim::Color, StockDim::Pack};
        for (const StockOnHandRow &row : StockOnHand(*db, g, {})) {
            QStringList key;
            for (StockDim d : order)
                if (GroupsBy(g, d))
                    key << StockTextKey(row.text(d));
            rows[key] += row.qty;
        }
        return rows;
    };
    // The name and size lists of the windows hold the texts of every line, void ones too:
    // trimmed, one per text without regard to case, NULL as the empty item; the sizes of the
    // names containing a text, or of exactly one name.
    const auto listed = [](QStringList raw) {
        // Trims, sorts, then keeps the first of each group that differs only by letter case.
        // Because the list is sorted first, the byte-smallest spelling is kept: "A " and "a"
        // become "A" and "a", and only "A" stays.
        for (QString &t : raw)
            t = t.trimmed();
        std::sort(raw.begin(), raw.end());
        QStringList out;
        for (const QString &t : raw)
            if (std::none_of(out.cbegin(), out.cend(),
                             [&](const QString &o) { return o.toUpper() == t.toUpper(); }))
                out << t;
        return out;
    };
    const auto expectListsOfTheLines = [&](int step) {
        QStringList names, guiges, guigesOfA, guigesOfExactlyA, guigesOfBlank;
        for (Query q = db->query(QStringLiteral("select fxinghao, fguige from cqstockbill"));
             q.next();) {
            const QString name = q.text(0), guige = q.text(1);
            names << name;
            guiges << guige;
            if (name.toUpper().contains(QLatin1Char('A')))
                guigesOfA << guige;
            // Unlike the contains match above, the exact-name and blank-name lists skip lines
            // whose name is NULL, so a NULL name does not answer to " ".
            if (!q.value(0).isNull() && StockTextKey(name) == QLatin1String("A"))
                guigesOfExactlyA << guige;
            if (!q.value(0).isNull() && StockTextKey(name).isEmpty())
                guigesOfBlank << guige;
        }
        ProductReportQuery lists(*db, ReportTable::Stock);
        EXPECT_EQ(lists.names(), listed(names)) << "step " << step;
        EXPECT_EQ(lists.guiges(), listed(guiges)) << "step " << step;
        EXPECT_EQ(lists.guigesOfNames(QStringLiteral("a")), listed(guigesOfA)) << "step " << step;
        EXPECT_EQ(lists.guigesOfName(QStringLiteral("a ")), listed(guigesOfExactlyA))
            << "step " << step;
        EXPECT_EQ(lists.guigesOfName(QStringLiteral(" ")), listed(guigesOfBlank))
            << "step " << step;
    };
    // For 60 random steps, the step kind is picked from 0–99: under 30 a new bill, under 60 one
    // dimension of a first line, under 70 a bill's quantities, under 85 a bill's status, under 95
    // a bill deleted, else every second line deleted. While the table is empty, the step always
    // inserts.
    for (int step = 0; step < 60; ++step) {
        const qint64 bills = db->scalar(QStringLiteral("select count(*) from cqstockbill")).toLongLong();
        const int what = bills == 0 ? 0 : int(r.bounded(100));
        if (what < 30) {
            std::vector<Values> lines;
            for (int i = 0, n = 1 + int(r.bounded(4)); i < n; ++i) {
                Values v;
                for (const char *c : dims)
                    v[QString::fromLatin1(c)] = anyText();
                // Quantities run from -3.75 to 6 in quarters, zero included. Quarters are exact in
                // binary, so the sums compare within 1e-9.
                v[QStringLiteral("fqty")] = (int(r.bounded(40)) - 15) / 4.0;
                lines.push_back(v);
            }
            bill(1 + int(r.bounded(2)), statuses[r.bounded(4)], lines);
        } else if (what < 60) {
            const QString c = QString::fromLatin1(dims[r.bounded(9)]);
            // Ids are drawn from 1 to nextId, so some writes name a bill that was never inserted
            // or is already deleted and change nothing.
            db->exec(QStringLiteral("update cqstockbill set ") + c +
                         QStringLiteral("=? where FInterID=? and FEntryID=1"),
                     {anyText(), 1 + r.bounded(int(nextId))});
        } else if (what < 70) {
            db->exec(QStringLiteral("update cqstockbill set fqty=? where FInterID=?"),
                     {(int(r.bounded(40)) - 15) / 4.0, 1 + r.bounded(int(nextId))});
        } else if (what < 85) {
            db->exec(QStringLiteral("update cqstockbill set FBillStatus=? where FInterID=?"),
                     {statuses[r.bounded(4)], 1 + r.bounded(int(nextId))});
        } else if (what < 95) {
            db->exec(QStringLiteral("delete from cqstockbill where FInterID=?"),
                     {1 + r.bounded(int(nextId))});
        } else {
            // Removes the second line of every bill at once, leaving bills with a single line.
            db->exec(QStringLiteral("delete from cqstockbill where FEntryID=2"));
        }
        for (StockGrouping g : {StockGrouping::All, StockGrouping::NoBatch,
                                StockGrouping::NoPackColour, StockGrouping::NoPlace,
                                StockGrouping::WarehouseOnly}) {
            const auto expected = fromLines(g);
            const auto shown = fromWindow(g);
            // Both maps are sorted by key, so after the size check they are walked side by side
            // and compared row by row; a product whose lines all went must be missing from both.
            ASSERT_EQ(shown.size(), expected.size()) << "step " << step << " grouping " << int(g);
            for (auto e = expected.cbegin(), w = shown.cbegin(); e != expected.cend(); ++e, ++w) {
                ASSERT_EQ(w->first, e->first) << "step " << step;
                ASSERT_NEAR(w->second, e->second, 1e-9) << "step " << step;
            }
        }
        // The name and size lists are checked after every step as well, since they must follow the
        // same writes.
        expectListsOfTheLines(step);
    }
}

} // namespace
