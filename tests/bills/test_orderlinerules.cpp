// The line rules of the sales order, on lines held in memory with the order's columns: the product
// from its code and from its name and 规格 (only empty cells filled), the default price rule for
// the customer, quantity and price with their masks, the weight, the pieces, the quantity from
// the 规格 and from the derived-quantity inputs, amounts by unit; and the one place where the
// kinds differ in price: which ways of entering a product take the customer's discount rate.

#include "BillTestSupport.h"

#include "bills/LineCells.h"
#include "bills/SaleLineRules.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// The columns an order line can have (cqorderbill): no second unit, discount, tax or adjustments.
QStringList orderFields()
{
    QStringList f = {"FBIANMA", "FNAME", "FXINGHAO", "FGUIGE"};
    for (int i = 1; i <= 5; ++i)
        f << QStringLiteral("FGUIGE%1").arg(i);
    f << "FUNIT"
      << "FJIANQTY";
    for (int i = 1; i <= 4; ++i)
        f << QStringLiteral("FTDQTY%1").arg(i);
    f << "FQTY"
      << "FPRICE"
      << "FAMOUNT"
      << "FWEIGHT"
      << "FGRCB";
    for (int i = 1; i <= 5; ++i)
        f << QStringLiteral("FLINKPROPERTY%1").arg(i);
    f << "FXINGHAOPYM"
      << "FCOLOR";
    return f;
}

using Cells = std::vector<std::pair<const char *, const char *>>;

class OrderLineRulesTest : public BillDbTest {
protected:
    MemoryLineCells cells{orderFields(), 3};
    LineRuleOptions options = OrderLineOptions();
    QString customer = QStringLiteral("甲公司");

    void SetUp() override
    {
        BillDbTest::SetUp();
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.priceround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#0.00");
        SysParas.weighrround = QStringLiteral("#0.000");
        SysParas.AutoFillPrice = QStringLiteral("1");
        SysParas.GuigeToQty = QStringLiteral("0");
        SysParas.GGAUTOUNITCALC = QStringLiteral("0");
        SysParas.PRICEZHEKOU = QStringLiteral("0");
        SysParas.PriceSource = QStringLiteral("销售价1");
        SysParas.TIAOMAINPUTQTY = QString();
        // 螺丝 M6 at 10, cost 3.5, 12 a package, 0.5 a piece; 螺丝 M8 without code, weight or
        // package; two products share the code DP.
        InsertProduct(*db, 1, "LS-6", "螺丝", "M6", "个", "不锈钢");
        InsertProduct(*db, 2, "", "螺丝", "M8", "盒", "镀锌");
        InsertProduct(*db, 3, "DP", "垫片", "8mm", "片");
        InsertProduct(*db, 4, "dp", "垫片", "10mm", "片");
        db->exec("update cqproduct set FSalePrice1=10, FCBPrice=3.5, FJIANQTY=12, FWeight=0.5 "
                 "where FModelID=1");
        db->exec("update cqproduct set FSalePrice1=12, FCBPrice=4 where FModelID=2");
        insertCustomerWithRate(QStringLiteral("甲公司"), 0.9);
        insertCustomerWithRate(QStringLiteral("乙公司"), 0);
    }

    void insertCustomerWithRate(const QString &name, const QVariant &rate)
    {
        const qint64 id = InsertCustomer(*db, name, QStringLiteral("C"));
        db->exec("update picuslink set FZHEKOU=? where FItemID=?", {rate, id});
    }
    LineRules rules() { return LineRules(*db, cells, options, customer); }
    CellValidateOutcome type(const char *field, const QString &text, int row = 1)
    {
        QString value = text;
        const int col = cells.findCol(QString::fromLatin1(field));
        EXPECT_GT(col, 0) << field;
        const CellValidateOutcome out = rules().validate(col, row, value);
        cells.setCell(col, row, value);
        return out;
    }
    void set(const char *field, const QString &text, int row = 1)
    {
        cells.setText(QString::fromLatin1(field), row, text);
    }
    QString at(const char *field, int row = 1)
    {
        return cells.text(QString::fromLatin1(field), row);
    }
    void fillLine(const QString &text)
    {
        for (const QString &f : orderFields())
            cells.setText(f, 1, text);
    }
    void expectCells(const Cells &expected, const std::string &where)
    {
        for (const auto &[field, text] : expected)
            EXPECT_EQ(at(field), QString::fromUtf8(text)) << where << " " << field;
    }
};

TEST_F(OrderLineRulesTest, TypedCodeOverwritesTheProductAndPricesItWithoutTheCustomersRate)
{
    struct Case {
        const char *code, *autoFill, *priceZhekou, *customer;
        bool found, refresh, toQty;
        const char *price, *cost, *amount; // nullptr: the cell keeps "old"
    };
    const Case cases[] = {
        {"LS-6", "1", "0", "甲公司", true, true, true, "10", "3.5", "20.00"},
        // The rate is never taken for a code, and no customer is needed.
        {"ls-6", "1", "1", "甲公司", true, true, true, "10", "3.5", "20.00"},
        {"LS-6", "1", "1", "", true, true, true, "10", "3.5", "20.00"},
        {"LS-6", "1", "2", "", true, true, true, "10", "3.5", "20.00"},
        // Without AutoFillPrice the product is filled and the cursor still goes on.
        {"LS-6", "0", "0", "甲公司", true, true, true, nullptr, nullptr, nullptr},
        // Shared, unknown: nothing changes, the totals follow. Empty: nothing at all.
        {"DP", "1", "0", "甲公司", false, true, false, nullptr, nullptr, nullptr},
        {"NOPE", "1", "0", "甲公司", false, true, false, nullptr, nullptr, nullptr},
        {"  ", "1", "0", "甲公司", false, false, false, nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const std::string where = std::string("code '") + c.code + "' AutoFillPrice " + c.autoFill +
                                  " PRICEZHEKOU " + c.priceZhekou + " " + c.customer;
        SysParas.AutoFillPrice = QString::fromLatin1(c.autoFill);
        SysParas.PRICEZHEKOU = QString::fromLatin1(c.priceZhekou);
        customer = QString::fromUtf8(c.customer);
        fillLine(QStringLiteral("old"));
        set("FQTY", "2");

        const CellValidateOutcome out = type("FBIANMA", QString::fromLatin1(c.code));
        EXPECT_EQ(out.refreshTotals, c.refresh) << where;
        EXPECT_EQ(out.moveToCol, c.toQty ? cells.findCol("FQTY") : 0) << where;
        EXPECT_EQ(at("FBIANMA"), c.code) << where;
        // Description, name, 规格, unit and every link are overwritten, also to empty.
        const Cells product = {
            {"FNAME", "不锈钢"}, {"FXINGHAO", "螺丝"},           {"FGUIGE", "M6"},
            {"FUNIT", "个"},     {"FLINKPROPERTY1", "属性LS-6"}, {"FLINKPROPERTY2", ""}};
        for (const auto &[field, text] : product)
            EXPECT_EQ(at(field), c.found ? QString::fromUtf8(text) : QStringLiteral("old"))
                << where << " " << field;
        EXPECT_EQ(at("FPRICE"), c.price ? c.price : "old") << where;
        EXPECT_EQ(at("FGRCB"), c.cost ? c.cost : "old") << where;
        EXPECT_EQ(at("FAMOUNT"), c.amount ? c.amount : "old") << where;
        // The line's product changed: its quantity weighs 2 x 0.5.
        EXPECT_EQ(at("FWEIGHT"), c.found ? "1.000" : "old") << where;
    }
}

TEST_F(OrderLineRulesTest, TypedNameFillsOnlyEmptyCellsAndIsPricedByTheDefaultPriceRule)
{
    struct Case {
        const char *priceZhekou, *customer, *name;
        bool refresh;
        const char *price, *cost, *amount; // nullptr: the cell keeps its text
    };
    const Case cases[] = {
        {"0", "甲公司", "螺丝", true, "10", "3.5", "20.00"},
        {"1", "甲公司", "螺丝", true, "9", "3.5", "18.00"},
        // A rate of 0 or none is the full price.
        {"1", "乙公司", "螺丝", true, "10", "3.5", "20.00"},
        {"1", "丙公司", "螺丝", true, "10", "3.5", "20.00"},
        // The rate wants a customer: the product is filled, nothing priced, no totals.
        {"1", "", "螺丝", false, nullptr, nullptr, nullptr},
        // A price rule the program does not know gives no price.
        {"2", "甲公司", "螺丝", true, "", nullptr, "0.00"},
        // The name cleared: no price, the amount zero.
        {"0", "甲公司", "", true, "", nullptr, "0.00"},
    };
    for (const Case &c : cases) {
        const std::string where = std::string("PRICEZHEKOU ") + c.priceZhekou + " '" + c.customer +
                                  "' name '" + c.name + "'";
        SysParas.PRICEZHEKOU = QString::fromLatin1(c.priceZhekou);
        customer = QString::fromUtf8(c.customer);
        fillLine(QString());
        set("FGUIGE", "M6");
        set("FQTY", "2");
        set("FPRICE", "7");
        set("FGRCB", "1");
        set("FAMOUNT", "14.00");
        set("FNAME", "手写描述");
        set("FUNIT", "箱");
        set("FLINKPROPERTY2", "手写");

        const CellValidateOutcome out = type("FXINGHAO", QString::fromUtf8(c.name));
        EXPECT_EQ(out.refreshTotals, c.refresh) << where;
        EXPECT_EQ(at("FPRICE"), c.price ? c.price : "7") << where;
        EXPECT_EQ(at("FGRCB"), c.cost ? c.cost : "1") << where;
        EXPECT_EQ(at("FAMOUNT"), c.amount ? c.amount : "14.00") << where;
        // What the user typed stays; empty cells take the product's; the code follows.
        const bool filled = QString::fromUtf8(c.name) == QStringLiteral("螺丝");
        expectCells({{"FNAME", "手写描述"}, {"FUNIT", "箱"}, {"FLINKPROPERTY2", "手写"}}, where);
        EXPECT_EQ(at("FBIANMA"), filled ? "LS-6" : "") << where;
        EXPECT_EQ(at("FLINKPROPERTY1"), filled ? "属性LS-6" : "") << where;
    }
}

TEST_F(OrderLineRulesTest, TypedGuigeFillsEmptyCellsAndKeepsACodeTheProductLacks)
{
    struct Case {
        const char *guige, *unitBefore, *codeBefore;
        const char *unit, *code, *link1;
    };
    const Case cases[] = {
        {"M6", "", "旧码", "个", "LS-6", "属性LS-6"},
        {"M6", "箱", "旧码", "箱", "LS-6", "属性LS-6"},
        // 螺丝 M8 has no code: the typed one stays; its empty link fills nothing.
        {"M8", "", "旧码", "盒", "旧码", "属性"},
        // No such product: empty cells stay empty.
        {"M99", "", "旧码", "", "旧码", ""},
    };
    for (const Case &c : cases) {
        const std::string where = std::string("guige ") + c.guige + " unit '" + c.unitBefore + "'";
        fillLine(QString());
        set("FXINGHAO", "螺丝");
        set("FUNIT", QString::fromUtf8(c.unitBefore));
        set("FBIANMA", QString::fromUtf8(c.codeBefore));
        set("FNAME", QString());
        type("FGUIGE", QString::fromLatin1(c.guige));
        expectCells({{"FUNIT", c.unit}, {"FBIANMA", c.code}, {"FNAME", ""}}, where);
        const QString link1 = at("FLINKPROPERTY1");
        EXPECT_EQ(link1, QString::fromUtf8(c.link1)) << where;
    }
}

TEST_F(OrderLineRulesTest, QuantityAndPriceAreFormattedAndGiveAmountAndWeight)
{
    struct Case {
        const char *name, *guige, *weightBefore;
        const char *field, *typed;
        const char *stored, *amount, *weight;
    };
    const Case cases[] = {
        // Amount and weight from the quantity as typed, "," removed.
        {"螺丝", "M6", "w", "FQTY", "1,200", "1200.00", "6000.00", "600.000"},
        {"螺丝", "M6", "w", "FQTY", "", "", "0.00", "0.000"},
        // A product without unit weight empties the weight ...
        {"螺丝", "M8", "w", "FQTY", "3", "3.00", "15.00", ""},
        // ... as does a line without product.
        {"", "", "w", "FQTY", "3", "3.00", "15.00", ""},
        // The price gives the amount only.
        {"螺丝", "M6", "w", "FPRICE", "2.5", "2.50", "5.00", "w"},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.field) + " " + c.typed + " " + c.guige;
        fillLine(QString());
        set("FXINGHAO", QString::fromUtf8(c.name));
        set("FGUIGE", QString::fromLatin1(c.guige));
        set("FQTY", "2");
        set("FPRICE", "5");
        set("FWEIGHT", c.weightBefore);
        const CellValidateOutcome out = type(c.field, QString::fromLatin1(c.typed));
        EXPECT_TRUE(out.refreshTotals) << where;
        expectCells({{c.field, c.stored}, {"FAMOUNT", c.amount}, {"FWEIGHT", c.weight}}, where);
    }

    // A unit weight that is no number (only SQLite keeps text in a number column) leaves the
    // line's weight as it was.
    if (db->isSqlite()) {
        db->exec("update cqproduct set FWeight='x' where FModelID=1");
        fillLine(QString());
        set("FXINGHAO", "螺丝");
        set("FGUIGE", "M6");
        set("FPRICE", "5");
        set("FWEIGHT", "w");
        type("FQTY", "3");
        expectCells({{"FQTY", "3.00"}, {"FAMOUNT", "15.00"}, {"FWEIGHT", "w"}}, "weight x");
    }
}

TEST_F(OrderLineRulesTest, PiecesGiveQuantityAmountAndTheWeightOfThatQuantity)
{
    struct Case {
        const char *guige, *typed;
        const char *qty, *amount, *weight;
    };
    const Case cases[] = {
        {"M6", "3", "36.00", "180.00", "18.000"},
        // A product without package quantity gives 0; without unit weight, no weight.
        {"M8", "3", "0.00", "0.00", ""},
        {"M6", "", "0.00", "0.00", "0.000"},
        // Pieces that are no number empty just the quantity and the amount; the weight follows.
        {"M6", "x", "", "", "0.000"},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.guige) + " pieces '" + c.typed + "'";
        fillLine(QString());
        set("FXINGHAO", "螺丝");
        set("FGUIGE", QString::fromLatin1(c.guige));
        set("FQTY", "1");
        set("FPRICE", "5");
        set("FAMOUNT", "5.00");
        set("FWEIGHT", "w");
        set("FGRCB", "g");
        const CellValidateOutcome out = type("FJIANQTY", QString::fromLatin1(c.typed));
        EXPECT_TRUE(out.refreshTotals) << where;
        expectCells({{"FQTY", c.qty},
                     {"FAMOUNT", c.amount},
                     {"FWEIGHT", c.weight},
                     {"FGRCB", "g"},
                     {"FJIANQTY", c.typed}},
                    where);
    }
}

TEST_F(OrderLineRulesTest, PiecesFailureEmptiesWhatTheKindSays)
{
    // The same failed pieces on a line with every figure, under each choice.
    using F = LineRuleOptions::PiecesFailure;
    QStringList fields = orderFields();
    fields << "FQTY2"
           << "FAMOUNTBEFORE"
           << "FZHEKOUAMOUNT"
           << "FTJAmount1";
    struct Case {
        F failure;
        QStringList emptied;
    };
    const Case cases[] = {
        // The weight follows the emptied quantity: the line's product ("1" "1") has none.
        {F::QuantityAmount, {"FQTY", "FAMOUNT", "FWEIGHT"}},
        {F::QuantitiesAmounts,
         {"FQTY", "FQTY2", "FAMOUNT", "FAMOUNTBEFORE", "FZHEKOUAMOUNT", "FWEIGHT"}},
        {F::AllFigures,
         {"FQTY", "FQTY2", "FAMOUNT", "FAMOUNTBEFORE", "FZHEKOUAMOUNT", "FTJAmount1", "FWEIGHT"}},
    };
    for (const Case &c : cases) {
        MemoryLineCells line(fields, 1);
        for (const QString &f : fields)
            line.setText(f, 1, QStringLiteral("1"));
        LineRuleOptions o = OrderLineOptions();
        o.piecesFailure = c.failure;
        QString value = QStringLiteral("x");
        LineRules(*db, line, o, customer).validate(line.findCol("FJIANQTY"), 1, value);
        for (const QString &f : fields) {
            if (f != QLatin1String("FJIANQTY")) {
                EXPECT_EQ(line.text(f, 1), c.emptied.contains(f) ? "" : "1")
                    << int(c.failure) << " " << f.toStdString();
            }
        }
    }
}

TEST_F(OrderLineRulesTest, GuigeSplitGivesTheQuantityAndTheDimensions)
{
    SysParas.GuigeToQty = QStringLiteral("1");
    SysParas.GuigeToQtyFG = QStringLiteral("*");
    SysParas.AutoFillPrice = QStringLiteral("0");
    struct Case {
        const char *guige, *divisor, *price;
        const char *qty, *amount; // nullptr qty: the warning, both empty
        const char *dims[5];      // "keep": the cell kept its text
    };
    const Case cases[] = {
        {"12*5*2", "10", "5", "12.00", "60.00", {"12", "5", "2", "keep", "keep"}},
        {"12*5*2", "", "5", "120.00", "600.00", {"12", "5", "2", "keep", "keep"}},
        {"12*5*2", "x", "5", "120.00", "600.00", {"12", "5", "2", "keep", "keep"}},
        {"2**3", "1", "5", nullptr, nullptr, {"keep", "keep", "keep", "keep", "keep"}},
        // No pieces: the product stays 1.
        {"", "4", "5", "0.25", "1.25", {"keep", "keep", "keep", "keep", "keep"}},
        // Seven pieces: all multiply, five are kept.
        {"1*2*3*4*5*6*7", "1", "1", "5040.00", "5040.00", {"1", "2", "3", "4", "5"}},
        // Without a price the amount stays empty.
        {"12*5*2", "10", "", "12.00", "", {"12", "5", "2", "keep", "keep"}},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.guige) + " / '" + c.divisor + "'";
        SysParas.GuigeToQtyFM = QString::fromLatin1(c.divisor);
        fillLine(QStringLiteral("keep"));
        set("FXINGHAO", "板材");
        set("FPRICE", QString::fromLatin1(c.price));
        const CellValidateOutcome out = type("FGUIGE", QString::fromLatin1(c.guige));
        EXPECT_EQ(out.warning.isEmpty(), c.qty != nullptr) << where;
        if (!c.qty) {
            EXPECT_EQ(out.warning, QStringLiteral("规格必须由数字和分隔符号[*]组成！")) << where;
        }
        EXPECT_EQ(out.refreshTotals, c.qty != nullptr) << where;
        EXPECT_EQ(at("FQTY"), c.qty ? c.qty : "") << where;
        EXPECT_EQ(at("FAMOUNT"), c.amount ? c.amount : "") << where;
        EXPECT_EQ(at("FGUIGE"), c.guige) << where;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(cells.text(QStringLiteral("FGUIGE%1").arg(i + 1), 1), c.dims[i])
                << where << " dimension " << i + 1;
    }
}

TEST_F(OrderLineRulesTest, DerivedQuantityByFormulaAndItsUnsoundSettings)
{
    struct Case {
        const char *formula, *divisor;
        const char *inputs[4]; // FTDQTY1..4 before
        int typedInput;
        const char *typed;
        const char *qty, *amount, *stored; // nullptr qty: ended quietly, both empty
    };
    const Case cases[] = {
        // Empty factors count 1 in the product, 0 in every other formula.
        {"0", "2", {"", "", "", ""}, 1, "3", "1.50", "3.00", "3.00"},
        {"1", "2", {"", "", "", ""}, 1, "3", "1.50", "3.00", "3.00"},
        {"2", "1", {"", "2", "", "1"}, 1, "10", "7.00", "14.00", "10.00"},
        {"3", "1", {"", "2", "3", ""}, 1, "10", "9.00", "18.00", "10.00"},
        {"4", "1", {"2", "3", "4", ""}, 4, "5", "26.00", "52.00", "5.00"},
        {"5", "1", {"2", "3", "", "1"}, 3, "4", "11.00", "22.00", "4.00"},
        {"5", "1", {"", "2", "", ""}, 1, "1,000", "2000.00", "4000.00", "1000.00"},
        // No divisor, a zero or unreadable one, a formula the program does not know.
        {"0", "", {"", "", "", ""}, 1, "5", nullptr, nullptr, "5"},
        {"0", "0", {"", "", "", ""}, 1, "5", nullptr, nullptr, "5"},
        {"0", "x", {"", "", "", ""}, 1, "5", nullptr, nullptr, "5"},
        {"1", "0", {"", "", "", ""}, 2, "5", nullptr, nullptr, "5"},
        {"9", "1", {"", "", "", ""}, 1, "5", nullptr, nullptr, "5"},
        {"", "1", {"", "", "", ""}, 1, "5", nullptr, nullptr, "5"},
    };
    for (const Case &c : cases) {
        SysParas.TUIDAOSUANFA = QString::fromLatin1(c.formula);
        SysParas.GuigeToQtyFM = QString::fromLatin1(c.divisor);
        fillLine(QString());
        for (int i = 0; i < 4; ++i)
            cells.setText(QStringLiteral("FTDQTY%1").arg(i + 1), 1, c.inputs[i]);
        set("FPRICE", "2");
        set("FQTY", "1");
        set("FAMOUNT", "1");
        const std::string where =
            std::string("formula '") + c.formula + "' divisor '" + c.divisor + "' typed " + c.typed;
        const QByteArray field = QStringLiteral("FTDQTY%1").arg(c.typedInput).toLatin1();
        const CellValidateOutcome out = type(field.constData(), QString::fromLatin1(c.typed));
        EXPECT_EQ(out.refreshTotals, c.qty != nullptr) << where;
        EXPECT_TRUE(out.warning.isEmpty()) << where;
        EXPECT_EQ(at("FQTY"), c.qty ? c.qty : "") << where;
        EXPECT_EQ(at("FAMOUNT"), c.amount ? c.amount : "") << where;
        EXPECT_EQ(at(field.constData()), c.stored) << where;
        for (const QString &amount : {at("FQTY"), at("FAMOUNT")})
            EXPECT_FALSE(amount.contains("nan", Qt::CaseInsensitive) ||
                         amount.contains("inf", Qt::CaseInsensitive))
                << where;
    }
}

TEST_F(OrderLineRulesTest, AmountsByUnit)
{
    SysParas.GGAUTOUNITCALC = QStringLiteral("1");
    SysParas.TUIDAOSUANFA = QStringLiteral("0");
    SysParas.GuigeToQtyFM = QStringLiteral("1");
    struct Case {
        const char *unit, *field, *typed;
        const char *t1, *t3, *price;
        const char *qty, *amount;
    };
    const Case cases[] = {
        {"米", "FTDQTY1", "500", "", "4", "2", "", "4.00"},
        {"平方", "FTDQTY1", "500", "", "4", "2", "2000.00", "4000.00"},
        {"件", "FTDQTY3", "4", "500", "", "2.5", "", "10.00"},
        {"", "FTDQTY1", "500", "", "4", "2", "", ""},
        // The fourth factor never prices by unit.
        {"米", "FTDQTY4", "2", "500", "4", "2", "4000.00", "8000.00"},
        // The price prices by unit too, with the factors in their cells.
        {"米", "FPRICE", "2", "500", "4", "", "", "4.00"},
        {"件", "FPRICE", "2.5", "500", "4", "", "", "10.00"},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.unit) + " " + c.field + " " + c.typed;
        fillLine(QString());
        set("FUNIT", QString::fromUtf8(c.unit));
        set("FTDQTY1", QString::fromLatin1(c.t1));
        set("FTDQTY3", QString::fromLatin1(c.t3));
        set("FPRICE", QString::fromLatin1(c.price));
        set("FQTY", "1");
        type(c.field, QString::fromLatin1(c.typed));
        expectCells({{"FQTY", c.qty}, {"FAMOUNT", c.amount}}, where);
    }
}

TEST_F(OrderLineRulesTest, ColumnsWithoutARuleChangeNothing)
{
    for (const char *field : {"FNAME", "FAMOUNT", "FCOLOR", "FWEIGHT"}) {
        fillLine(QStringLiteral("k"));
        set("FQTY", "2");
        set("FPRICE", "5");
        const CellValidateOutcome out = type(field, QStringLiteral("1,5 手写"));
        EXPECT_TRUE(out.refreshTotals) << field;
        EXPECT_EQ(at(field), QStringLiteral("1,5 手写")) << field;
        for (const QString &f : orderFields()) {
            if (f != QLatin1String(field) && f != "FQTY" && f != "FPRICE") {
                EXPECT_EQ(cells.text(f, 1), "k") << field << " " << f.toStdString();
            }
        }
    }
    // Column 0 runs nothing.
    QString value = QStringLiteral("5");
    EXPECT_FALSE(rules().validate(0, 1, value).refreshTotals);
}

// Price 10, customer rate 0.9, PRICEZHEKOU "1": how each way of entering a product is priced on
// a delivery line and on an order line.
TEST_F(OrderLineRulesTest, EachWayOfEnteringAProductTakesTheRateAsItsKindSays)
{
    SysParas.PRICEZHEKOU = QStringLiteral("1");
    SysParas.TIAOMAINPUTQTY = QStringLiteral("1");
    enum class Way { Code, DropDown, Added, TypedName };
    struct Case {
        const char *kind;
        Way way;
        const char *customer;
        const char *price; // nullptr: no price written
    };
    const Case cases[] = {
        {"delivery", Way::Code, "甲公司", "9"},
        {"delivery", Way::DropDown, "甲公司", "9"},
        {"delivery", Way::Added, "甲公司", "9"},
        {"delivery", Way::TypedName, "甲公司", "9"},
        {"order", Way::Code, "甲公司", "10"},
        {"order", Way::DropDown, "甲公司", "10"},
        {"order", Way::Added, "甲公司", "10"},
        {"order", Way::TypedName, "甲公司", "9"},
        // Without a customer the rate cannot be taken: the delivery note prices nothing, the
        // order prices what takes no rate.
        {"delivery", Way::Code, "", nullptr},
        {"delivery", Way::DropDown, "", nullptr},
        {"delivery", Way::Added, "", nullptr},
        {"delivery", Way::TypedName, "", nullptr},
        {"order", Way::Code, "", "10"},
        {"order", Way::DropDown, "", "10"},
        {"order", Way::Added, "", "10"},
        {"order", Way::TypedName, "", nullptr},
    };
    for (const Case &c : cases) {
        const bool order = QLatin1String(c.kind) == QLatin1String("order");
        const std::string where = std::string(c.kind) + " way " + std::to_string(int(c.way)) +
                                  " customer '" + c.customer + "'";
        MemoryLineCells line(orderFields(), 1);
        const LineRuleOptions kindOptions = order ? OrderLineOptions() : DeliveryNoteLineOptions();
        LineRules rules(*db, line, kindOptions, QString::fromUtf8(c.customer));
        line.setText("FPRICE", 1, "old");
        line.setText("FGUIGE", 1, "M6");
        QString value;
        switch (c.way) {
        case Way::Code:
            value = QStringLiteral("LS-6");
            rules.validate(line.findCol("FBIANMA"), 1, value);
            break;
        case Way::DropDown:
            rules.takeDropDownProduct(1, {"1", "", "LS-6", "ls-6", "不锈钢", "螺丝", "M6"});
            break;
        case Way::Added:
            rules.addProduct(1, *ProductById(*db, QStringLiteral("1")));
            break;
        case Way::TypedName:
            value = QStringLiteral("螺丝");
            rules.validate(line.findCol("FXINGHAO"), 1, value);
            break;
        }
        EXPECT_EQ(line.text("FPRICE", 1), c.price ? c.price : "old") << where;
    }
}

} // namespace
