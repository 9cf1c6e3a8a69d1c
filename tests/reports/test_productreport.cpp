// The queries of the reports by product, salesperson, driver and vehicle and of the order
// statistics, without windows, on a small history of sales and order lines.
#include "ProductReportFixture.h"
#include "TestDb.h"

#include "db/Upgrade.h"
#include "reports/OrderReport.h"
#include "reports/ProductReport.h"
#include "reports/SaleReport.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace vorda;
using namespace vorda::test;

namespace {

const DateRange kMarch{QDate(2026, 3, 1), QDate(2026, 3, 31)};

using Product = std::tuple<QString, QString, QString>; // description, name, size

std::map<Product, double> productQty(Db &db, ReportTable table, const QString &name,
                                     const QString &guige)
{
    std::map<Product, double> rows;
    for (const ReportRow &r : ProductReportQuery(db, table).summary(kMarch, name, guige))
        rows[{r.cells[0].toString(), r.cells[1].toString(), r.cells[2].toString()}] +=
            r.cells[3].toDouble();
    return rows;
}

double total(const std::vector<ReportRow> &rows, int cell)
{
    double sum = 0;
    for (const ReportRow &r : rows)
        sum += r.cells[cell].toDouble();
    return sum;
}

std::vector<ReportRow>
collect(const std::function<void(const std::function<void(ReportRow &&)> &)> &fill)
{
    std::vector<ReportRow> rows;
    fill([&](ReportRow &&r) { rows.push_back(std::move(r)); });
    return rows;
}

std::vector<ReportRow> productSaleLines(Db &db, const QString &name, const QString &guige)
{
    return collect([&](const auto &row) {
        const ProductLineMatch match = ProductLinesOf(db, ReportTable::Sales, name, guige);
        SaleLines(db, kMarch, match.condition, match.params, {}, row);
    });
}

QStringList billNos(const std::vector<ReportRow> &rows, int cell)
{
    QStringList nos;
    for (const ReportRow &r : rows)
        nos << r.cells[cell].toString();
    return nos;
}

class ProductReportTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        AddProductLines(*db);
        AddOrderLines(*db);
    }
};

} // namespace

TEST_F(ProductReportTest, ProductTextsGroupTrimmedWithoutCaseAndAddUpToTheCustomerTotal)
{
    const auto rows = productQty(*db, ReportTable::Sales, QString(), QString());
    const std::map<Product, double> expected = {
        // " X1", "x1" and "xa10 " are X1 of XA10; the return lowers it, the void bill is out.
        {{"描述A", "XA10", "X1"}, 10 + 1 + 1 - 2},
        {{"描述B", "XA10", "X1"}, 2},
        {{"描述C", "XA10", ""}, 3 + 1}, // a NULL and an empty size
        {{"", "B'%_2", "G_%'"}, 1},     // a NULL description
        {{"d", "Bx2", "Gxx"}, 1},
        {{"e", "", "Z9"}, 1}, // a NULL product name
    };
    EXPECT_EQ(rows, expected);

    // No line is lost to a NULL text: the product report adds up to the customer report.
    const auto byCustomer = SaleReportQuery(*db, SaleKey::Customer).summary(kMarch, QString());
    const auto byProduct = ProductReportQuery(*db, ReportTable::Sales).summary(kMarch, {}, {});
    for (int figure = 1; figure <= 3; ++figure)
        EXPECT_DOUBLE_EQ(total(byProduct, figure + 2), total(byCustomer, figure)) << figure;
    EXPECT_DOUBLE_EQ(total(byProduct, 3), 19);
}

TEST_F(ProductReportTest, FiltersFindNamesAndSizesContainingThemAsTyped)
{
    const struct {
        const char *name;
        const char *guige;
        std::vector<const char *> names; // product names of the rows, one per row
    } cases[] = {
        {"a1", "", {"XA10", "XA10", "XA10"}},
        {" A1 ", "x1", {"XA10", "XA10"}},
        {"xa10", "1", {"XA10", "XA10"}},
        {"b", "", {"B'%_2", "Bx2"}},
        {"'", "", {"B'%_2"}},
        {"%", "", {"B'%_2"}},
        {"_", "", {"B'%_2"}},
        {"", "_%", {"B'%_2"}},
        {"", "z", {""}},
        {"' or '1'='1", "", {}},
    };
    for (const auto &c : cases) {
        QStringList names;
        for (const auto &[product, qty] : productQty(
                 *db, ReportTable::Sales, QString::fromUtf8(c.name), QString::fromUtf8(c.guige)))
            names << std::get<1>(product);
        QStringList expected;
        for (const char *n : c.names)
            expected << QString::fromUtf8(n);
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected) << c.name << " / " << c.guige;
    }
}

TEST_F(ProductReportTest, DetailListsTheLinesOfBothKeysWhateverTheDescription)
{
    const struct {
        const char *name;
        const char *guige;
        QStringList bills;
    } cases[] = {
        // Both descriptions of XA10 X1, however written; the void bill is out.
        {"XA10", "X1", {"XS1", "XS2", "XS3", "XS4", "XS7"}},
        {" xa10", "x1 ", {"XS1", "XS2", "XS3", "XS4", "XS7"}},
        // An empty size is exactly the lines without one.
        {"XA10", "", {"XS5", "XS6"}},
        {"", "Z9", {"XS11"}},
        {"XA1", "X1", {}},
        {"B'%_2", "G_%'", {"XS9"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            billNos(productSaleLines(*db, QString::fromUtf8(c.name), QString::fromUtf8(c.guige)),
                    kLineBillNo),
            c.bills)
            << c.name << " / " << c.guige;
    // The two description rows of XA10 X1 add up to their common detail.
    EXPECT_DOUBLE_EQ(
        total(productSaleLines(*db, QStringLiteral("XA10"), QStringLiteral("X1")), kLineQty), 12);
}

TEST_F(ProductReportTest, DetailFindsEveryStoredSpellingOfTheProduct)
{
    const auto addLine = [&](int interId, const QVariant &xinghao, const QVariant &guige) {
        db->exec(QStringLiteral("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,"
                                "FBillStatus,fxinghao,fguige,fqty,fprice,famount,FGRCB) "
                                "values(?,1,1,?,?,?,?,?,?,1,1,1,0)"),
                 {interId, QStringLiteral("XS%1").arg(interId), QDate(2026, 3, 20),
                  QStringLiteral("甲公司"), QStringLiteral("未打印"), xinghao, guige});
    };
    // A name of blanks only is the empty name, beside the NULL one.
    addLine(12, QStringLiteral("  "), QStringLiteral("z9 "));
    EXPECT_EQ(billNos(productSaleLines(*db, QString(), QStringLiteral("Z9")), kLineBillNo),
              QStringList({"XS11", "XS12"}));
    // Each spelling of a name has sizes of its own: an empty size is the NULL, empty and blank
    // ones under every spelling of the name, never another name's; a size is found under each
    // spelling that has it.
    addLine(13, QStringLiteral("xA10 "), QVariant(QMetaType::fromType<QString>()));
    addLine(14, QStringLiteral(" XA10"), QStringLiteral("  "));
    addLine(15, QStringLiteral(" XA10"), QStringLiteral("x1"));
    addLine(16, QStringLiteral("XA100"), QVariant(QMetaType::fromType<QString>()));
    addLine(17, QStringLiteral("xa10"), QStringLiteral("X1 0"));
    const struct {
        const char *name;
        const char *guige;
        QStringList bills;
    } cases[] = {
        {"XA10", "", {"XS5", "XS6", "XS13", "XS14"}},
        {"xa10", "X1", {"XS1", "XS2", "XS3", "XS4", "XS7", "XS15"}},
        {"XA10", "x1 0", {"XS17"}},
        {"XA100", "", {"XS16"}},
    };
    for (const auto &c : cases) {
        QStringList bills =
            billNos(productSaleLines(*db, QString::fromUtf8(c.name), QString::fromUtf8(c.guige)),
                    kLineBillNo);
        bills.sort();
        QStringList expected = c.bills;
        expected.sort();
        EXPECT_EQ(bills, expected) << c.name << " / " << c.guige;
    }
    // A product typed in more ways than are spelled out in the statement: still every line.
    QStringList typedWays;
    for (int i = 0; i < 70; ++i) {
        addLine(100 + i, QStringLiteral("q7"), QString(i, QLatin1Char(' ')) + QStringLiteral("S"));
        typedWays << QStringLiteral("XS%1").arg(100 + i);
    }
    EXPECT_EQ(
        billNos(productSaleLines(*db, QStringLiteral("Q7"), QStringLiteral("s")), kLineBillNo),
        typedWays);
}

TEST_F(ProductReportTest, KeyListsOfferTrimmedTextsAndNarrowToTheNamesContainingTheText)
{
    const ProductReportQuery sales(*db, ReportTable::Sales);
    EXPECT_EQ(sales.names(), QStringList({"", "B'%_2", "Bx2", "XA10"}));
    EXPECT_EQ(sales.guiges(), QStringList({"", "G_%'", "Gxx", "X1", "Z9"}));
    const struct {
        const char *name;
        QStringList guiges;
    } cases[] = {
        {"A1", {"", "X1"}}, // the sizes of XA10
        {"x", {"", "Gxx", "X1"}},
        {"%", {"G_%'"}},
        {"没有", {}},
        {"", {"", "G_%'", "Gxx", "X1", "Z9"}}, // no text: every size
    };
    for (const auto &c : cases)
        EXPECT_EQ(sales.guigesOfNames(QString::fromUtf8(c.name)), c.guiges) << c.name;

    const ProductReportQuery orders(*db, ReportTable::Orders);
    EXPECT_EQ(orders.names(), QStringList({"Q1", "XA10"}));
    EXPECT_EQ(orders.guigesOfNames(QStringLiteral("xa")), QStringList({"", "X1"}));
}

TEST_F(ProductReportTest, LinesWithoutASalespersonFormTwoEmptyKeyRowsAndOneEmptyItem)
{
    const SaleReportQuery query(*db, SaleKey::Salesperson);
    std::map<QString, int> rowsByKey;
    double qty = 0;
    for (const ReportRow &r : query.summary(kMarch, QString())) {
        ++rowsByKey[r.cells[0].toString()];
        qty += r.cells[1].toDouble();
    }
    EXPECT_EQ(rowsByKey, (std::map<QString, int>{{"", 2}, {"张三", 1}, {"李四", 1}}));
    EXPECT_DOUBLE_EQ(qty, 19);
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    EXPECT_EQ(sorted(query.keys(true)), QStringList({"", "张三", "李四"}));

    // Only NULL drivers besides named ones still give the empty item; none without them.
    db->exec(QStringLiteral("update cqsalebill set fsiji=null where fsiji=''"));
    EXPECT_EQ(sorted(SaleReportQuery(*db, SaleKey::Driver).keys(true)),
              QStringList({"", "司机乙", "司机甲"}));
    db->exec(QStringLiteral("update cqsalebill set fsiji='司机丙' where fsiji is null"));
    EXPECT_EQ(sorted(SaleReportQuery(*db, SaleKey::Driver).keys(true)),
              QStringList({"司机丙", "司机乙", "司机甲"}));
}

TEST_F(ProductReportTest, DriverAndVehicleLinesCarryTheDriverAndThePlate)
{
    const struct {
        SaleKey key;
        const char *value;
        int cells;
    } cases[] = {
        {SaleKey::Vehicle, "沪A1", kLineChepai + 1},
        {SaleKey::Driver, "司机甲", kLineSiji + 1},
        {SaleKey::Salesperson, "张三", kSaleLineCellCount},
    };
    for (const auto &c : cases) {
        const auto lines = collect([&](const auto &row) {
            SaleReportQuery(*db, c.key).lines(kMarch, QString::fromUtf8(c.value), row);
        });
        ASSERT_FALSE(lines.empty()) << c.value;
        for (const ReportRow &r : lines)
            EXPECT_EQ(static_cast<int>(r.cells.size()), c.cells) << c.value;
        if (c.key == SaleKey::Vehicle) {
            EXPECT_EQ(billNos(lines, kLineBillNo), QStringList({"XS1", "XS4"}));
            EXPECT_EQ(billNos(lines, kLineSiji), QStringList({"司机甲", "司机乙"}));
            EXPECT_EQ(billNos(lines, kLineChepai), QStringList({"沪A1", "沪A1"}));
        }
    }
}

TEST_F(ProductReportTest, OrderFiguresByCustomerAndProductLeaveVoidOrdersOut)
{
    std::map<QString, double> byCustomer;
    for (const ReportRow &r :
         SaleReportQuery(*db, SaleKey::Customer, ReportTable::Orders).summary(kMarch, QString()))
        byCustomer[r.cells[0].toString()] = r.cells[1].toDouble();
    EXPECT_EQ(byCustomer, (std::map<QString, double>{{"甲公司", 20}, {"乙公司", 7.5}}));

    const std::map<Product, double> expected = {{{"描述A", "XA10", "X1"}, 10},
                                                {{"描述B", "XA10", "X1"}, 10},
                                                {{"描述C", "XA10", ""}, 5},
                                                {{"描述Q", "Q1", "S1"}, 2.5}};
    EXPECT_EQ(productQty(*db, ReportTable::Orders, QString(), QString()), expected);

    // Details: exactly the customer, both descriptions of a product, never the void order.
    const struct {
        const char *condition;
        Params params;
        QStringList orders;
    } cases[] = {
        {" and fcs=?", {QStringLiteral("甲公司")}, {"1", "1"}},
        {" and fcs=?", {QStringLiteral("甲")}, {}},
        {nullptr, ProductMatchParams(QStringLiteral("xa10"), QStringLiteral("X1")), {"1", "1"}},
        {nullptr, ProductMatchParams(QStringLiteral("XA10"), QString()), {"2"}},
    };
    for (const auto &c : cases) {
        const ProductLineMatch match =
            c.condition ? ProductLineMatch{QString::fromLatin1(c.condition), c.params}
                        : ProductLinesOf(*db, ReportTable::Orders, c.params.value(0).toString(),
                                         c.params.value(1).toString());
        const auto lines = collect(
            [&](const auto &row) { OrderLines(*db, kMarch, match.condition, match.params, row); });
        EXPECT_EQ(billNos(lines, kOrderInterId), c.orders)
            << c.params.front().toString().toStdString();
        for (const ReportRow &r : lines)
            EXPECT_EQ(static_cast<int>(r.cells.size()), kOrderLineCellCount);
    }
}

TEST_F(ProductReportTest, OpenListHoldsLinesStillOwedInOrderOfOrderAndLine)
{
    const auto open = [&](const QString &customer) {
        return collect([&](const auto &row) { OpenOrderLines(*db, kMarch, customer, row); });
    };
    // 10 ordered, 4 delivered: 10 and 6; fully delivered: gone; void: gone; NULL delivered: not
    // owed until it is recounted.
    auto lines = open(QString());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].cells[kOpenInterId].toString(), QStringLiteral("1"));
    EXPECT_EQ(lines[0].cells[kOpenEntryId].toString(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(lines[0].cells[kOpenQty].toDouble(), 10);
    EXPECT_DOUBLE_EQ(lines[0].cells[kOpenLeftQty].toDouble(), 6);
    EXPECT_DOUBLE_EQ(lines[0].cells[kOpenAmount].toDouble(), 50);
    EXPECT_EQ(lines[1].cells[kOpenBillNo].toString(), QStringLiteral("DD4"));
    EXPECT_DOUBLE_EQ(lines[1].cells[kOpenLeftQty].toDouble(), 2.5);
    EXPECT_EQ(static_cast<int>(lines[0].cells.size()), kOpenOrderCellCount);

    EXPECT_EQ(billNos(open(QStringLiteral("乙")), kOpenBillNo), QStringList({"DD4"}));
    EXPECT_TRUE(open(QStringLiteral("%")).empty());

    // The upgrade recounts the line an older program left without a delivered quantity: nothing
    // delivered, all of it owed. (A database from before the count: the upgrade has not run it.)
    db->exec(QStringLiteral("delete from cq_ShippedRows where FName=?"),
             {QStringLiteral("recount order FOutQty")});
    RunDatabaseUpgrade(*db);
    lines = open(QString());
    EXPECT_EQ(billNos(lines, kOpenBillNo), QStringList({"DD1", "DD2", "DD4"}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[1].cells[kOpenLeftQty].toDouble(), 5);
}
