// The rows of a label run: the copies of a delivery-note line with the FIELDS columns, and the
// labels of order lines split by their quantity per label, built in memory from bound queries.

#include "LabelTestSupport.h"
#include "ShownBills.h"
#include "TestDb.h"
#include "bills/BillTestSupport.h"

#include "printing/LabelPrint.h"

#include <QThread>

#include <atomic>
#include <thread>

using namespace vorda;
using namespace vorda::test;

namespace {

// Tests how the rows of a label run are built in memory. SplitLabelQuantity turns a quantity and a
// per-label quantity into a list of label quantities with a count. BuildDeliveryLineLabels makes
// numbered copies of one delivery-note line with the columns named by FIELDS.
// BuildOrderLineLabels, reached through ListedOrderLabels, makes FID and F1 to F30 rows for order
// lines, grouped by bill and line, and ends with a closing row. The tests also check the copy and
// label limits, the error texts, and that two connections building at once do not mix their rows.
QStringList column(const ReportRows &rows, const QString &name)
{
    QStringList out;
    const int c = rows.columnIndex(name);
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, c);
    return out;
}

// A plain schema database with no dialog; rows are inserted by each test.
class LabelRowsTest : public SchemaDbTest {};

// The labels of order lines whose orders the list shows as stored now.
LabelRun ListedOrderLabels(Db &db, const std::vector<std::pair<qint64, int>> &lines)
{
    // One shown order is built for each requested pair, in the order given, even when a pair
    // repeats.
    std::vector<ShownBill> orders;
    for (const auto &[id, entry] : lines)
        orders.push_back(StoredAsShown(db, "cqorderbill", id, 0, ShownIn::List));
    return BuildOrderLineLabels(db, lines, orders);
}

TEST(LabelSplit, QuantitiesPerLabelInDecimalArithmetic)
{
    struct Case {
        const char *quantity;
        const char *labelQty;
        QStringList labels;
    };
    // The expected result for a label quantity of 0 or 1 on a quantity of 10: ten labels of 1.
    const QStringList ten(10, QStringLiteral("1"));
    // Worked cases: 10 split by 3 gives 3,3,3 and a remainder label of 1. A label quantity of 0
    // behaves like 1, and " 3 " is trimmed. 1 split by 0.3 gives exactly 0.3 three times and 0.1,
    // which needs decimal rather than binary arithmetic. An empty or non-numeric label quantity, a
    // zero or negative quantity, and a negative label quantity all give no labels.
    const Case cases[] = {
        {"10", "3", {"3", "3", "3", "1"}},
        {"6", "3", {"3", "3"}},
        {"2.5", "1", {"1", "1", "0.5"}},
        {"10", "0", ten},
        {"10", "1", ten},
        {"10", " 3 ", {"3", "3", "3", "1"}},
        {"0.9", "0.3", {"0.3", "0.3", "0.3"}},
        {"1", "0.3", {"0.3", "0.3", "0.3", "0.1"}},
        {"10", "", {}},
        {"10", "x", {}},
        {"10", "3x", {}},
        {"0", "3", {}},
        {"-5", "1", {}},
        {"10", "-3", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " / \"" + c.labelQty + "\"");
        const LabelSplit split = SplitLabelQuantity(c.quantity, c.labelQty);
        EXPECT_EQ(split.quantities, c.labels);
        EXPECT_EQ(split.count, c.labels.size());
    }
    // A count above the limit is known without a label being made.
    const LabelSplit many = SplitLabelQuantity("1000000", "0.001", 5000);
    EXPECT_EQ(many.count, 1000000000);
    EXPECT_TRUE(many.quantities.isEmpty());
}

TEST_F(LabelRowsTest, DeliveryLineCopiesCarryToWhoAndTheFieldsColumns)
{
    InsertProduct(*db, 1, "P-01", "不锈钢合页", "4寸 304");
    // Bill 7 has two lines; only the second carries the product code P-01 and matches the inserted
    // product.
    InsertBillRows(*db, 7, 1,
                   {{"fbillno", QStringLiteral("XS-7")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"FDate", QStringLiteral("2024-03-05")}},
                   {{{"fxinghao", QStringLiteral("螺丝")}, {"fguige", QStringLiteral("M8")}},
                    {{"fxinghao", QStringLiteral("不锈钢合页")},
                     {"fguige", QStringLiteral("4寸 304")},
                     {"fbianma", QStringLiteral("P-01")}}});

    struct Case {
        const char *fields;
        QStringList columns; // empty: refused with `message`
        QString message;
    };
    const QString unknown = "标签打印字段“%1”不是送货单打印数据中的列，请检查setting.ini中"
                            "[LABELPRINT]的FIELDS设置！";
    // An empty FIELDS falls back to 规格. Names are trimmed and keep their order. Only commas
    // separate names, so "规格;x" is reported whole. In the last case the valid 规格 passes, but the
    // SQL-like piece is refused as an unknown column.
    const Case cases[] = {
        {"规格", {"ToWho", "规格"}, {}},
        {"规格,产品名称", {"ToWho", "规格", "产品名称"}, {}},
        {" 产品名称 , 规格 ,产品编码", {"ToWho", "产品名称", "规格", "产品编码"}, {}},
        {"", {"ToWho", "规格"}, {}},
        {"颜色x", {}, unknown.arg("颜色x")},
        {"规格;x", {}, unknown.arg("规格;x")},
        {"规格,1 from cqsalebill --", {}, unknown.arg("1 from cqsalebill --")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        const LabelRun run = BuildDeliveryLineLabels(*db, 7, 2, 3, QString::fromUtf8(c.fields));
        EXPECT_EQ(run.error, c.message);
        EXPECT_EQ(run.rows.columns(), c.columns);
        if (c.columns.isEmpty()) {
            EXPECT_EQ(run.rows.rowCount(), 0);
            continue;
        }
        // Each copy is numbered in ToWho from 1 up to the copy count.
        EXPECT_EQ(column(run.rows, "ToWho"), QStringList({"1", "2", "3"}));
        EXPECT_EQ(column(run.rows, "规格"), QStringList(3, "4寸 304"));
    }
    const LabelRun coded = BuildDeliveryLineLabels(*db, 7, 2, 2, "产品编码");
    EXPECT_EQ(column(coded.rows, "产品编码"), QStringList({"P-01", "P-01"}));

    // A line that is not stored, and counts outside the limits.
    const QString missing = QString::fromUtf8(kLabelLineMissingText);
    EXPECT_EQ(BuildDeliveryLineLabels(*db, 7, 3, 1, "规格").error, missing);
    EXPECT_EQ(BuildDeliveryLineLabels(*db, 8, 1, 1, "规格").error, missing);
    // Zero copies and one more than kMaxLabelCopies are refused, while exactly the maximum is
    // accepted.
    EXPECT_FALSE(BuildDeliveryLineLabels(*db, 7, 1, 0, "规格").ok());
    EXPECT_FALSE(BuildDeliveryLineLabels(*db, 7, 1, kMaxLabelCopies + 1, "规格").ok());
    EXPECT_EQ(BuildDeliveryLineLabels(*db, 7, 1, kMaxLabelCopies, "规格").rows.rowCount(),
              kMaxLabelCopies);
}

TEST_F(LabelRowsTest, OrderLinesGiveTheirLabelsInKeyOrderThenTheClosingRow)
{
    // The arguments are bill, line, quantity and label quantity.
    InsertOrderLabelLine(*db, 12, 3, 6, "3");
    InsertOrderLabelLine(*db, 12, 1, 10, "3");
    InsertOrderLabelLine(*db, 11, 2, 2.5, "1");
    InsertOrderLabelLine(*db, 11, 1, 10, ""); // no label quantity: no labels
    InsertOrderLabelLine(*db, 13, 1, 0.9, "0.3");
    InsertOrderLabelLine(*db, 13, 2, -5, "1");
    const LabelRun run = ListedOrderLabels(
        *db, {{13, 2}, {12, 3}, {12, 1}, {11, 2}, {11, 1}, {13, 1}, {12, 1}, {12, 9}});
    ASSERT_TRUE(run.ok()) << run.error.toStdString();
    QStringList expected = {"FID"};
    for (int i = 1; i <= 30; ++i)
        expected << QStringLiteral("F%1").arg(i);
    EXPECT_EQ(run.rows.columns(), expected);
    EXPECT_EQ(column(run.rows, "F10"), QStringList({"1", "1", "0.5", "3", "3", "3", "1", "3", "3",
                                                    "0.3", "0.3", "0.3", ""}));
    EXPECT_EQ(column(run.rows, "F1"), QStringList({"11", "11", "11", "12", "12", "12", "12", "12",
                                                   "12", "13", "13", "13", ""}));
    EXPECT_EQ(column(run.rows, "F2"),
              QStringList({"2", "2", "2", "1", "1", "1", "1", "3", "3", "1", "1", "1", ""}));
    QStringList fids;
    for (int i = 1; i <= 13; ++i)
        fids << QString::number(i);
    // FID numbers every row from 1, including the closing row.
    EXPECT_EQ(column(run.rows, "FID"), fids);
    // The closing row holds nothing but its number.
    for (int c = 1; c < run.rows.columnCount(); ++c)
        EXPECT_EQ(run.rows.text(12, c), "") << c;

    // No line with a label: the closing row alone.
    const LabelRun none = ListedOrderLabels(*db, {{11, 1}});
    EXPECT_EQ(none.rows.rowCount(), 1);
    // Nothing goes through the shared work table.
    EXPECT_EQ(db->scalar("select count(*) from _TMPTABLE").toInt(), 0);
}

TEST_F(LabelRowsTest, AnOrderLinesValuesMapToTheLabelColumnsWhole)
{
    // A 150-character value checks that text is passed into its column without being cut.
    const QString longName = QString(150, QChar(u'长'));
    std::map<QString, QVariant> line = {
        {"FInterID", 21},         {"FEntryID", 4},
        {"fbillno", "DD-21"},     {"FDate", "2024-03-10"},
        {"fcs", "丙公司"},        {"fbianma", "P-77"},
        {"fname", "描述"},        {"fxinghao", longName},
        {"fguige", "M8×80"},      {"fqty", 7.0},
        {"funit", "盒"},          {"fprice", 2.5},
        {"fguige1", "g1"},        {"fguige2", "g2"},
        {"fguige3", "g3"},        {"fguige4", "g4"},
        {"fguige5", "g5"},        {"fjhdate", "2024-04-01"},
        {"fpack", "纸箱"},        {"fcolor", "红"},
        {"FLinkProperty1", "p1"}, {"FLinkProperty2", "p2"},
        {"FLinkProperty3", "p3"}, {"FLinkProperty4", "p4"},
        {"FLinkProperty5", "p5"}, {"FLABELQTY", "7"},
    };
    InsertOrderLine(*db, line);
    const LabelRun run = ListedOrderLabels(*db, {{21, 4}});
    // A quantity of 7 with 7 per label gives one label plus the closing row.
    ASSERT_EQ(run.rows.rowCount(), 2);
    const QStringList expected = {
        "21",   "4",  "DD-21", "2024-03-10", "丙公司", "P-77", "描述", longName, "M8×80",
        "7",    "盒", "2.5",   "g1",         "g2",     "g3",   "g4",   "g5",     "2024-04-01",
        "纸箱", "红", "p1",    "p2",         "p3",     "p4",   "p5"};
    // F1 to F25 take the line's values in the order of `expected`; F26 to F30 stay empty.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(run.rows.text(0, run.rows.columnIndex(QStringLiteral("F%1").arg(i + 1))),
                  i < 25 ? expected[i] : QString())
            << "F" << i + 1;
}

TEST_F(LabelRowsTest, ARunOfTooManyLabelsIsRefusedBeforeAnyIsBuilt)
{
    InsertOrderLabelLine(*db, 31, 1, 60000, "1");
    InsertOrderLabelLine(*db, 31, 2, 40000, "1");
    // 60000 + 40000 = 100000 labels plus the closing row is accepted.
    EXPECT_EQ(ListedOrderLabels(*db, {{31, 1}, {31, 2}}).rows.rowCount(), 100001);
    InsertOrderLabelLine(*db, 31, 3, 1, "1");
    // One more label makes 100001 labels, which is refused with no rows built.
    const LabelRun run = ListedOrderLabels(*db, {{31, 1}, {31, 2}, {31, 3}});
    EXPECT_EQ(run.error, "本次打印的标签超过100000张，请分批打印！");
    EXPECT_EQ(run.rows.rowCount(), 0);
    // 1e9 / 0.0001 gives 1e13 labels, which is refused as well.
    InsertOrderLabelLine(*db, 32, 1, 1e9, "0.0001");
    EXPECT_FALSE(ListedOrderLabels(*db, {{32, 1}}).ok());
}

TEST_F(LabelRowsTest, TwoConnectionsBuildingAtOnceEachGetOnlyTheirOwnRows)
{
    for (int line = 1; line <= 40; ++line) {
        InsertOrderLabelLine(*db, 41, line, 50, "1");
        InsertOrderLabelLine(*db, 42, line, 50, "1");
    }
    struct Worker {
        qint64 bill;
        std::vector<std::pair<qint64, int>> lines;
        int badRows = 0;
        int rows = 0;
        QString error;
    };
    // Each worker builds 40 lines of bill 41 or bill 42, with 50 labels per line.
    Worker workers[2];
    workers[0].bill = 41;
    workers[1].bill = 42;
    for (Worker &w : workers)
        for (int line = 1; line <= 40; ++line)
            w.lines.emplace_back(w.bill, line);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (Worker &w : workers) {
        threads.emplace_back([&, this] {
            try {
                std::unique_ptr<Db> own = database->connect();
                // The ready counter holds both threads until each has its connection, so that
                // their builds overlap.
                ++ready;
                while (ready.load() < 2)
                    std::this_thread::yield();
                for (int round = 0; round < 5; ++round) {
                    const LabelRun run = ListedOrderLabels(*own, w.lines);
                    w.rows = run.rows.rowCount();
                    // Column 1 is F1, the bill id. The closing row is skipped by r + 1 because it
                    // is blank.
                    for (int r = 0; r + 1 < run.rows.rowCount(); ++r)
                        if (run.rows.text(r, 1) != QString::number(w.bill))
                            ++w.badRows;
                }
            } catch (const std::exception &e) {
                // Exceptions are caught inside the thread and checked only after the join.
                w.error = QString::fromUtf8(e.what());
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (const Worker &w : workers) {
        EXPECT_TRUE(w.error.isEmpty()) << w.error.toStdString();
        // 40 lines × 50 labels plus the closing row = 2001 rows.
        EXPECT_EQ(w.rows, 40 * 50 + 1);
        EXPECT_EQ(w.badRows, 0);
    }
}

} // namespace
