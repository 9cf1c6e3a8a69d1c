// The line rules of the bill grids, on lines held in memory: a line typed field by field through
// the discount, second quantity, discount amount and adjustments; masks from the parameters; the
// product from its code and from its name and size with the default prices for the
// customer; quantities from the size, the pieces and the derived-quantity inputs;
// amounts by unit; the weight; the recent prices; moving lines; and the options of the bills
// without discount and customer prices.

#include "BillTestSupport.h"

#include "bills/LineCells.h"
#include "bills/SaleLineRules.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

QStringList allFields()
{
    QStringList f = {"FBIANMA", "FNAME", "FXINGHAO", "FGUIGE"};
    for (int i = 1; i <= 5; ++i)
        f << QStringLiteral("FGUIGE%1").arg(i);
    f << "FUNIT"
      << "FUNIT2"
      << "FJIANQTY";
    for (int i = 1; i <= 4; ++i)
        f << QStringLiteral("FTDQTY%1").arg(i);
    f << "FQTY"
      << "FPRICE"
      << "FQTY2"
      << "FPRICE2"
      << "FZHEKOU"
      << "FZHEKOUAMOUNT"
      << "FAMOUNTBEFORE"
      << "FAMOUNT"
      << "FTJAmount1"
      << "FTJAmount2"
      << "FTJAmount3"
      << "FWEIGHT"
      << "FGRCB"
      << "FSHUILV";
    for (int i = 1; i <= 5; ++i)
        f << QStringLiteral("FLINKPROPERTY%1").arg(i);
    f << "FXINGHAOPYM";
    return f;
}

// Expected cells of line 1: field -> text.
using Cells = std::vector<std::pair<const char *, const char *>>;

class LineRulesTest : public BillDbTest {
protected:
    MemoryLineCells cells{allFields(), 3};
    LineRuleOptions options = DeliveryNoteLineOptions();
    QString customer = QStringLiteral("甲公司");

    void SetUp() override
    {
        BillDbTest::SetUp();
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.priceround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#0.00");
        SysParas.weighrround = QStringLiteral("#0.00");
        SysParas.AutoFillPrice = QStringLiteral("0");
        SysParas.GuigeToQty = QStringLiteral("0");
        SysParas.GGAUTOUNITCALC = QStringLiteral("0");
        SysParas.PRICEZHEKOU = QStringLiteral("0");
        SysParas.PriceSource = QStringLiteral("销售价1");
        SysParas.DEFAULTSHUILV = QStringLiteral("13");
    }

    // Types `text` into a field's cell as the grid does: the rules run, then the (possibly
    // rewritten) text is stored.
    CellValidateOutcome type(const char *field, const QString &text, int row = 1)
    {
        QString value = text;
        const int col = cells.findCol(QString::fromLatin1(field));
        EXPECT_GT(col, 0) << field;
        const CellValidateOutcome out =
            LineRules(*db, cells, options, customer).validate(col, row, value);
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
    void expectCells(const Cells &expected, const std::string &where)
    {
        for (const auto &[field, text] : expected)
            EXPECT_EQ(at(field), QString::fromUtf8(text)) << where << " " << field;
    }

    // Products: 螺丝 in two sizes, a spare part with pieces and weight.
    void insertProducts()
    {
        InsertProduct(*db, 1, "LS-6", "螺丝", "M6", "个", "不锈钢");
        InsertProduct(*db, 2, "LS-8", "螺丝", "M8", "盒", "镀锌");
        InsertProduct(*db, 3, "DP", "垫片", "8mm", "片");
        db->exec("update cqproduct set FSalePrice1=10, FCBPrice=3.5, FJIANQTY=12, FWeight=0.5 "
                 "where FModelID=1");
        db->exec("update cqproduct set FSalePrice1=12, FCBPrice=4, FUnit2='箱' where FModelID=2");
        db->exec("update cqproduct set FSalePrice1=100 where FModelID=3");
    }
    void insertCustomerWithRate(const QString &name, const QVariant &rate)
    {
        const qint64 id = InsertCustomer(*db, name, QStringLiteral("C"));
        db->exec("update picuslink set FZHEKOU=? where FItemID=?", {rate, id});
    }
};

TEST_F(LineRulesTest, ALineTypedFieldByFieldKeepsItsAmountsConsistent)
{
    struct Step {
        const char *field;
        const char *typed;
        const char *stored; // the typed cell afterwards
        Cells expected;
        bool refresh = true;
    };
    const Step steps[] = {
        {"FQTY", "10", "10.00", {{"FAMOUNT", "0.00"}}},
        // An empty discount is no discount.
        {"FPRICE",
         "5",
         "5.00",
         {{"FAMOUNT", "50.00"}, {"FAMOUNTBEFORE", "50.00"}, {"FZHEKOUAMOUNT", "0.00"}}},
        {"FZHEKOU",
         "9",
         "9",
         {{"FAMOUNT", "45.00"}, {"FAMOUNTBEFORE", "50.00"}, {"FZHEKOUAMOUNT", "5.00"}}},
        {"FQTY2", "2", "2", {{"FAMOUNT", "45.00"}}},
        {"FPRICE2", "3", "3", {{"FAMOUNT", "51.00"}, {"FAMOUNTBEFORE", "56.00"}}},
        // Adjustments are added as they are, never discounted.
        {"FTJAmount1",
         "1",
         "1.00",
         {{"FAMOUNT", "52.00"}, {"FAMOUNTBEFORE", "57.00"}, {"FZHEKOUAMOUNT", "5.00"}}},
        // A typed discount amount leaves the rate alone.
        {"FZHEKOUAMOUNT",
         "8",
         "8.00",
         {{"FAMOUNT", "49.00"}, {"FZHEKOU", "9"}, {"FAMOUNTBEFORE", "57.00"}}},
        // ... and an adjustment after it keeps the discount amount, not the rate.
        {"FTJAmount2",
         "2",
         "2.00",
         {{"FAMOUNTBEFORE", "59.00"}, {"FAMOUNT", "51.00"}, {"FZHEKOUAMOUNT", "8.00"}}},
        // A typed amount is the user's: nothing is worked back.
        {"FAMOUNT",
         "100",
         "100",
         {{"FPRICE", "5.00"}, {"FZHEKOU", "9"}, {"FAMOUNTBEFORE", "59.00"}}},
        // Back to the rate: the discount amount follows it again.
        {"FZHEKOU",
         "",
         "",
         {{"FAMOUNT", "59.00"}, {"FAMOUNTBEFORE", "59.00"}, {"FZHEKOUAMOUNT", "0.00"}}},
        // Text that is no number stays as typed, counts for nothing and changes nothing.
        {"FQTY", "abc", "abc", {{"FAMOUNT", "59.00"}, {"FAMOUNTBEFORE", "59.00"}}, false},
        {"FPRICE", "1,234.5", "1,234.5", {{"FAMOUNTBEFORE", "59.00"}}, false}, // Q is abc
        // Thousands separators are read as typed, and written as the mask says.
        {"FQTY", "1,000", "1000.00", {{"FAMOUNT", "1234509.00"}, {"FAMOUNTBEFORE", "1234509.00"}}},
        {"FPRICE", "1,234.5", "1234.50", {{"FAMOUNT", "1234509.00"}}},
    };
    for (const Step &s : steps) {
        const std::string where = std::string(s.field) + "=" + s.typed;
        const CellValidateOutcome out = type(s.field, QString::fromUtf8(s.typed));
        EXPECT_EQ(out.refreshTotals, s.refresh) << where;
        EXPECT_EQ(at(s.field), QString::fromUtf8(s.stored)) << where;
        expectCells(s.expected, where);
    }
}

TEST_F(LineRulesTest, MasksComeFromTheParametersAndRoundHalfAwayFromZero)
{
    struct Case {
        const char *qtyMask, *priceMask, *amountMask;
        const char *q, *p;
        const char *qShown, *pShown, *amount;
    };
    const Case cases[] = {
        // The amount is worked from the quantity as the cell shows it.
        {"#0.00", "#0.00", "#0.00", "1.005", "2", "1.01", "2.00", "2.02"},
        {"#0.000", "#0.0000", "#,##0.00", "1234.5", "1.0005", "1234.500", "1.0005", "1,235.12"},
        {"#0", "#0.00", "#0", "2.5", "0.5", "3", "0.50", "2"},                    // 1.5
        {"#0.00", "#0.00", "#0.00", "-1.005", "2.675", "-1.01", "2.68", "-2.70"}, // -2.70175
        {"#0.00", "#0.00", "#0.0", "3", "0.15", "3.00", "0.15", "0.5"},           // 0.45 -> 0.5
    };
    for (const Case &c : cases) {
        setParameter(&TSysParas::qtyround, QString::fromLatin1(c.qtyMask));
        setParameter(&TSysParas::priceround, QString::fromLatin1(c.priceMask));
        setParameter(&TSysParas::jineround, QString::fromLatin1(c.amountMask));
        LoadSysParas(*db);
        set("FPRICE", QString());
        type("FQTY", QString::fromLatin1(c.q));
        type("FPRICE", QString::fromLatin1(c.p));
        const std::string where = std::string(c.q) + " x " + c.p;
        EXPECT_EQ(at("FQTY"), c.qShown) << where;
        EXPECT_EQ(at("FPRICE"), c.pShown) << where;
        EXPECT_EQ(at("FAMOUNT"), c.amount) << where;
    }
}

TEST_F(LineRulesTest, TypedCodeFillsTheProductAndPricesItForTheCustomer)
{
    insertProducts();
    InsertProduct(*db, 4, "dp", "垫片", "10mm", "片"); // shares the code "DP" in other case
    insertCustomerWithRate(QStringLiteral("甲公司"), 0.9);
    insertCustomerWithRate(QStringLiteral("乙公司"), 0);
    InsertBillRows(*db, 1, 1, {{"fcs", QStringLiteral("丙")}},
                   {{{"fxinghao", QStringLiteral("螺丝")},
                     {"fguige", QStringLiteral("m6")},
                     {"fprice2", 2.25}}});

    struct Case {
        const char *code;
        const char *autoFill, *priceZhekou, *customer;
        const char *price, *price2, *cost, *amount; // nullptr: the cell keeps "old"
        bool refresh, toQty;
    };
    const Case cases[] = {
        {"ls-6", "0", "0", "甲公司", nullptr, nullptr, nullptr, nullptr, true, true},
        {"LS-6", "1", "0", "甲公司", "10", "2.25", "3.5", "20.00", true, true},
        {"LS-6", "1", "1", "甲公司", "9", "2.25", "3.5", "18.00", true, true},
        // A customer without a rate (or rate 0) pays the full price.
        {"LS-6", "1", "1", "乙公司", "10", "2.25", "3.5", "20.00", true, true},
        {"LS-6", "1", "1", "无折扣", "10", "2.25", "3.5", "20.00", true, true},
        // The rate needs a customer: the product is filled, unpriced, and nothing follows.
        {"LS-6", "1", "1", "", nullptr, nullptr, "3.5", nullptr, false, false},
        // A price rule the program does not know gives no price.
        {"LS-6", "1", "2", "甲公司", "", "", "3.5", "0.00", true, true},
        // A code that finds no product, or two: the line stays, the totals follow.
        {"NOPE", "1", "0", "甲公司", nullptr, nullptr, nullptr, nullptr, true, false},
        {"DP", "1", "0", "甲公司", nullptr, nullptr, nullptr, nullptr, true, false},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.code) + " AutoFillPrice " + c.autoFill +
                                  " PRICEZHEKOU " + c.priceZhekou + " " + c.customer;
        SysParas.AutoFillPrice = QString::fromLatin1(c.autoFill);
        SysParas.PRICEZHEKOU = QString::fromLatin1(c.priceZhekou);
        customer = QString::fromUtf8(c.customer);
        for (const QString &f : allFields())
            cells.setText(f, 1, QStringLiteral("old"));
        set("FQTY", "2");
        for (const char *f :
             {"FZHEKOU", "FQTY2", "FPRICE2", "FTJAmount1", "FTJAmount2", "FTJAmount3"})
            set(f, QString());

        const CellValidateOutcome out = type("FBIANMA", QString::fromLatin1(c.code));
        EXPECT_EQ(out.refreshTotals, c.refresh) << where;
        EXPECT_EQ(out.moveToCol, c.toQty ? cells.findCol("FQTY") : 0) << where;
        EXPECT_EQ(at("FBIANMA"), c.code) << where; // the typed code stays as typed
        const bool found = QString::fromLatin1(c.code).startsWith("L", Qt::CaseInsensitive);
        EXPECT_EQ(at("FXINGHAO"), found ? "螺丝" : "old") << where;
        EXPECT_EQ(at("FGUIGE"), found ? "M6" : "old") << where;
        EXPECT_EQ(at("FNAME"), found ? "不锈钢" : "old") << where;
        EXPECT_EQ(at("FUNIT"), found ? "个" : "old") << where;
        EXPECT_EQ(at("FSHUILV"), found ? "13" : "old") << where;
        EXPECT_EQ(at("FLINKPROPERTY1"), found ? "属性LS-6" : "old") << where;
        EXPECT_EQ(at("FLINKPROPERTY2"), found ? "" : "old") << where;
        EXPECT_EQ(at("FPRICE"), c.price ? c.price : "old") << where;
        if (c.price2) {
            EXPECT_EQ(at("FPRICE2"), c.price2) << where;
        }
        EXPECT_EQ(at("FGRCB"), c.cost ? c.cost : "old") << where;
        EXPECT_EQ(at("FAMOUNT"), c.amount ? c.amount : "old") << where;
    }
}

TEST_F(LineRulesTest, NameWithTwoSizesIsTheProductOfNameAndGuige)
{
    insertProducts();
    SysParas.AutoFillPrice = QStringLiteral("1");
    set("FQTY", "2");

    // The name typed over the size M8 is the M8 product; its description stays.
    set("FGUIGE", "m8");
    set("FNAME", "手写");
    CellValidateOutcome out = type("FXINGHAO", " 螺丝 ");
    EXPECT_TRUE(out.refreshTotals);
    EXPECT_EQ(out.moveToCol, 0);
    expectCells({{"FBIANMA", "LS-8"},
                 {"FUNIT", "盒"},
                 {"FUNIT2", "箱"},
                 {"FNAME", "手写"},
                 {"FSHUILV", "13"},
                 {"FLINKPROPERTY1", "属性LS-8"},
                 {"FPRICE", "12"},
                 {"FGRCB", "4"},
                 {"FAMOUNT", "24.00"}},
                "name over M8");
    // Another size switches to the other product.
    type("FGUIGE", "M6");
    expectCells({{"FBIANMA", "LS-6"},
                 {"FUNIT", "个"},
                 {"FUNIT2", "箱"},
                 {"FPRICE", "10"},
                 {"FGRCB", "3.5"},
                 {"FAMOUNT", "20.00"}},
                "M6");

    // A pair that is no product: code and units stay, the linked properties follow it, no price.
    type("FGUIGE", "M99");
    expectCells({{"FBIANMA", "LS-6"},
                 {"FUNIT", "个"},
                 {"FLINKPROPERTY1", ""},
                 {"FPRICE", ""},
                 {"FGRCB", ""},
                 {"FAMOUNT", "0.00"}},
                "M99");

    // Erasing the name empties the prices and prices the line at 0; nothing else changes.
    type("FGUIGE", "M6");
    set("FPRICE2", "1");
    set("FLINKPROPERTY1", "留");
    type("FXINGHAO", "");
    expectCells({{"FPRICE", ""},
                 {"FPRICE2", ""},
                 {"FAMOUNT", "0.00"},
                 {"FBIANMA", "LS-6"},
                 {"FUNIT", "个"},
                 {"FLINKPROPERTY1", "留"}},
                "erased");

    // With the customer's rate a typed name gets the rated price and no second price...
    insertCustomerWithRate(customer, 0.5);
    SysParas.PRICEZHEKOU = QStringLiteral("1");
    set("FPRICE2", "1");
    type("FXINGHAO", "螺丝");
    expectCells({{"FPRICE", "5"}, {"FPRICE2", ""}, {"FAMOUNT", "10.00"}}, "rated");
    // ... and without a customer the line stops before its prices.
    customer.clear();
    set("FPRICE", "7");
    out = type("FGUIGE", "M8");
    EXPECT_FALSE(out.refreshTotals);
    expectCells({{"FBIANMA", "LS-8"}, {"FPRICE", "7"}, {"FGUIGE", "M8"}}, "no customer");
}

TEST_F(LineRulesTest, SizeGivesTheQuantity)
{
    SysParas.GuigeToQty = QStringLiteral("1");
    struct Case {
        const char *separator, *divisor, *guige, *price;
        const char *qty, *amount; // nullptr: the warning
        const char *parts[5];     // FGUIGE1..5 afterwards; they start as "1","2","3","4","5"
    };
    const Case cases[] = {
        {"*", "1", "2*3", "5", "6.00", "30.00", {"2", "3", "3", "4", "5"}},
        {"*", "1000000", "1200*600*3", "", "2.16", "", {"1200", "600", "3", "4", "5"}},
        {"x", "", "2x2.5", "", "5.00", "", {"2", "2.5", "3", "4", "5"}},
        // No parts: the product of nothing is 1.
        {"*", "4", "", "", "0.25", "", {"1", "2", "3", "4", "5"}},
        // A divisor that is no number counts as 1.
        {"*", "abc", "4*5", "", "20.00", "", {"4", "5", "3", "4", "5"}},
        // Seven parts all count; five are shown, untrimmed.
        {"*", "1", "1* 1*1*1*1*2*3", "1", "6.00", "6.00", {"1", " 1", "1", "1", "1"}},
        {"*", "1", "2*x*3", "5", nullptr, nullptr, {"1", "2", "3", "4", "5"}},
        {"*", "1", "2**3", "5", nullptr, nullptr, {"1", "2", "3", "4", "5"}},
        {"*", "1", "1,200*2", "5", nullptr, nullptr, {"1", "2", "3", "4", "5"}},
        {"*", "0", "2*3", "5", nullptr, nullptr, {"1", "2", "3", "4", "5"}},
        // The price is read as the cells are: with its thousands separators.
        {"*", "1", "2*3", "1,000", "6.00", "6000.00", {"2", "3", "3", "4", "5"}},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.guige) + " / " + c.divisor;
        SysParas.GuigeToQtyFG = QString::fromLatin1(c.separator);
        SysParas.GuigeToQtyFM = QString::fromLatin1(c.divisor);
        for (int i = 1; i <= 5; ++i)
            cells.setText(QStringLiteral("FGUIGE%1").arg(i), 1, QString::number(i));
        set("FPRICE", c.price);
        set("FQTY", "9");
        set("FZHEKOU", "9");
        set("FAMOUNTBEFORE", "1");
        set("FZHEKOUAMOUNT", "1");
        set("FAMOUNT", "1");
        const CellValidateOutcome out = type("FGUIGE", QString::fromLatin1(c.guige));
        EXPECT_EQ(at("FGUIGE"), c.guige) << where;
        if (c.qty) {
            EXPECT_TRUE(out.warning.isEmpty()) << where;
            EXPECT_TRUE(out.refreshTotals) << where;
            EXPECT_EQ(at("FQTY"), c.qty) << where;
            EXPECT_EQ(at("FAMOUNT"), c.amount) << where;
        } else {
            EXPECT_EQ(out.warning, "规格必须由数字和分隔符号[*]组成！") << where;
            EXPECT_FALSE(out.refreshTotals) << where;
            EXPECT_EQ(at("FQTY"), "") << where;
            EXPECT_EQ(at("FAMOUNT"), "") << where;
        }
        // The discount and the amounts around it are emptied either way.
        expectCells({{"FZHEKOU", ""}, {"FAMOUNTBEFORE", ""}, {"FZHEKOUAMOUNT", ""}}, where);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(cells.text(QStringLiteral("FGUIGE%1").arg(i), 1), c.parts[i - 1])
                << where << " part " << i;
    }
    // Without the parameter a size is only a product's size.
    SysParas.GuigeToQty = QStringLiteral("0");
    set("FQTY", "9");
    EXPECT_TRUE(type("FGUIGE", "2*3").refreshTotals);
    EXPECT_EQ(at("FQTY"), "9");
}

TEST_F(LineRulesTest, PiecesGiveTheQuantityAndQuantitiesTheWeight)
{
    insertProducts();
    set("FXINGHAO", "螺丝");
    set("FGUIGE", "M6");
    set("FPRICE", "2");
    // 12 a piece, 0.5 a unit.
    CellValidateOutcome out = type("FJIANQTY", "3");
    EXPECT_TRUE(out.refreshTotals);
    expectCells({{"FJIANQTY", "3"}, {"FQTY", "36.00"}, {"FAMOUNT", "72.00"}, {"FWEIGHT", "18.00"}},
                "pieces");
    type("FQTY", "1,250.5");
    expectCells({{"FQTY", "1250.50"}, {"FAMOUNT", "2501.00"}, {"FWEIGHT", "625.25"}}, "qty");
    // The second quantity is priced but weighs nothing of its own.
    type("FQTY2", "4");
    expectCells({{"FWEIGHT", "625.25"}}, "qty2");

    // A product without pieces or weight: quantity 0, the weight emptied.
    set("FGUIGE", "M8");
    type("FJIANQTY", "3");
    expectCells({{"FQTY", "0.00"}, {"FAMOUNT", "0.00"}, {"FWEIGHT", ""}}, "M8");

    // A price that is no number empties quantity and amounts; the totals still follow.
    set("FGUIGE", "M6");
    set("FPRICE", "x");
    for (const char *f : {"FQTY2", "FAMOUNTBEFORE", "FZHEKOUAMOUNT", "FTJAmount1", "FTJAmount3"})
        set(f, "1");
    out = type("FJIANQTY", "3");
    EXPECT_TRUE(out.refreshTotals);
    expectCells({{"FJIANQTY", "3"},
                 {"FQTY", ""},
                 {"FQTY2", ""},
                 {"FAMOUNT", ""},
                 {"FAMOUNTBEFORE", ""},
                 {"FZHEKOUAMOUNT", ""},
                 {"FTJAmount1", ""},
                 {"FTJAmount3", ""},
                 {"FPRICE", "x"}},
                "failed");
}

TEST_F(LineRulesTest, DerivedQuantityByFormula)
{
    struct Case {
        const char *formula, *divisor;
        const char *inputs[4]; // FTDQTY1..4 before; the typed one is replaced
        int typedInput;
        const char *typed;
        const char *qty, *amount, *stored; // nullptr qty: the rule stops quietly
    };
    const Case cases[] = {
        // Empty inputs count 1 in a product ...
        {"0", "1", {"", "", "", ""}, 1, "5", "5.00", "10.00", "5.00"},
        // ... and 0 in the sums.
        {"1", "1", {"", "", "", ""}, 1, "5", "5.00", "10.00", "5.00"},
        {"0", "1000", {"2", "", "1,500", ""}, 2, "4", "12.00", "24.00", "4.00"},
        {"2", "1", {"", "2", "3", "1"}, 1, "10", "4.00", "8.00", "10.00"},
        {"3", "2", {"", "2", "3", "1"}, 1, "10", "4.00", "8.00", "10.00"},
        {"4", "1", {"2", "3", "4", ""}, 4, "5", "26.00", "52.00", "5.00"},
        {"5", "1", {"2", "3", "4", ""}, 4, "5", "15.00", "30.00", "5.00"},
        // The typed input itself is 0 when emptied.
        {"1", "1", {"", "2", "", ""}, 1, "", "2.00", "4.00", ""},
        // No divisor, a zero divisor, an unknown formula: the line is left emptied.
        {"0", "", {"", "", "", ""}, 1, "5", nullptr, nullptr, "5"},
        {"0", "0", {"", "", "", ""}, 1, "5", nullptr, nullptr, "5"},
        {"9", "1", {"", "", "", ""}, 1, "5", nullptr, nullptr, "5"},
    };
    for (const Case &c : cases) {
        SysParas.TUIDAOSUANFA = QString::fromLatin1(c.formula);
        SysParas.GuigeToQtyFM = QString::fromLatin1(c.divisor);
        for (int i = 0; i < 4; ++i)
            cells.setText(QStringLiteral("FTDQTY%1").arg(i + 1), 1, c.inputs[i]);
        set("FPRICE", "2");
        for (const char *f : {"FQTY", "FQTY2", "FZHEKOU", "FAMOUNT", "FAMOUNTBEFORE"})
            set(f, "1");
        const std::string where = std::string(c.formula) + " typed " + c.typed;
        const QByteArray field = QStringLiteral("FTDQTY%1").arg(c.typedInput).toLatin1();
        const CellValidateOutcome out = type(field.constData(), QString::fromLatin1(c.typed));
        EXPECT_EQ(out.refreshTotals, c.qty != nullptr) << where;
        EXPECT_EQ(at("FQTY"), c.qty ? c.qty : "") << where;
        EXPECT_EQ(at("FAMOUNT"), c.amount ? c.amount : "") << where;
        EXPECT_EQ(at(field.constData()), c.stored) << where;
        expectCells({{"FQTY2", ""}, {"FZHEKOU", ""}, {"FAMOUNTBEFORE", ""}}, where);
    }
}

TEST_F(LineRulesTest, AmountsByUnitAfterThePriceAndTheDerivedQuantity)
{
    SysParas.GGAUTOUNITCALC = QStringLiteral("1");
    SysParas.TUIDAOSUANFA = QStringLiteral("0");
    SysParas.GuigeToQtyFM = QStringLiteral("1");
    struct Case {
        const char *unit, *price;
        const char *qty, *amount;
    };
    const Case cases[] = {
        {"米", "3", "", "30.00"},    // 2500 x 4 x 3 / 1000
        {"个", "3", "", "12.00"},    // 4 x 3
        {"平方", "3", "5", "15.00"}, // the price rule's own
        {"", "3", "", ""},
        // A price with thousands separators is read as every price is.
        {"个", "1,234.5", "", "4938.00"},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.unit) + " " + c.price;
        set("FUNIT", QString::fromUtf8(c.unit));
        set("FTDQTY1", "2500");
        set("FTDQTY3", "4");
        set("FQTY", "5");
        const CellValidateOutcome out = type("FPRICE", QString::fromLatin1(c.price));
        EXPECT_TRUE(out.refreshTotals) << where;
        EXPECT_EQ(at("FQTY"), c.qty) << where;
        EXPECT_EQ(at("FAMOUNT"), c.amount) << where;
    }
    // The derived quantity prices by unit too: an empty third input counts 1 for the quantity
    // but 0 for the amount by unit of the price rule.
    set("FUNIT", "米");
    set("FTDQTY3", "");
    set("FPRICE", "5");
    type("FTDQTY1", "2000");
    expectCells({{"FQTY", ""}, {"FAMOUNT", "10.00"}}, "derived");
    type("FPRICE", "5");
    expectCells({{"FAMOUNT", "0.00"}}, "price after derived");
    // The fourth input never prices by unit.
    set("FUNIT", "个");
    set("FTDQTY1", "2");
    type("FTDQTY4", "3");
    expectCells({{"FQTY", "6.00"}, {"FAMOUNT", "30.00"}}, "fourth");
}

TEST_F(LineRulesTest, RecentPricesOfAProduct)
{
    SysParas.priceround = QStringLiteral("#0.00");
    auto line = [&](qint64 id, const char *customerName, const char *date, double price,
                    const char *guige = "M6") {
        InsertBillRows(
            *db, id, 1,
            {{"fcs", QString::fromUtf8(customerName)}, {"FDate", QString::fromLatin1(date)}},
            {{{"fxinghao", QStringLiteral("螺丝")},
              {"fguige", QString::fromLatin1(guige)},
              {"fprice", price}}});
    };
    line(1, "甲公司", "2013-04-02", 11.5);
    line(2, "甲公司", "2013-05-20", 12);
    line(3, "甲公司", "2013-05-20", 12); // the same date and price count once
    line(4, "乙公司", "2013-06-01", 13);
    line(5, "甲公司", "2013-07-01", 99, "M8");
    InsertBillRows(*db, 6, 2,
                   {{"fcs", QStringLiteral("甲公司")}, {"FDate", QStringLiteral("2012-01-01")}},
                   {{{"fxinghao", QStringLiteral("螺丝")},
                     {"fguige", QStringLiteral("m6")},
                     {"fprice", 10.0}}}); // a return counts too

    struct Case {
        const char *show5cus, *customer, *price;
        const char *text;
    };
    const Case cases[] = {
        {"1", "甲公司", "12.5",
         "2013-05-20【12】\n2013-04-02【11.5】\n2012-01-01【10】\n\n价格比率【4.17%】"},
        {"1", "甲公司", "", "2013-05-20【12】\n2013-04-02【11.5】\n2012-01-01【10】\n"},
        {"1", "甲公司", "0", "2013-05-20【12】\n2013-04-02【11.5】\n2012-01-01【10】\n"},
        {"1", "甲公司", "0.00", "2013-05-20【12】\n2013-04-02【11.5】\n2012-01-01【10】\n"},
        {"0", "", "6.5",
         "2013-06-01【13】\n2013-05-20【12】\n2013-04-02【11.5】\n2012-01-01【10】\n\n价格比率【-"
         "50.00%】"},
        {"1", "丙公司", "12", ""},
        {"2", "甲公司", "12", ""},
    };
    for (const Case &c : cases) {
        SysParas.SHOW5CUSPRICE = QString::fromLatin1(c.show5cus);
        EXPECT_EQ(RecentPricesText(*db, " 螺丝", "M6 ", QString::fromLatin1(c.price),
                                   QString::fromUtf8(c.customer)),
                  QString::fromUtf8(c.text))
            << c.show5cus << " " << c.customer << " " << c.price;
    }
    // At most five, the newest first; a line without a date only fills up a shorter list.
    SysParas.SHOW5CUSPRICE = QStringLiteral("0");
    for (int i = 1; i <= 4; ++i)
        line(10 + i, "丁", qPrintable(QStringLiteral("2014-01-0%1").arg(i)), i);
    InsertBillRows(*db, 20, 1, {{"FDate", QVariant(QMetaType::fromType<QString>())}},
                   {{{"fxinghao", QStringLiteral("螺丝")},
                     {"fguige", QStringLiteral("M6")},
                     {"fprice", 50.0}}});
    EXPECT_EQ(RecentPricesText(*db, "螺丝", "M6", "", ""),
              "2014-01-04【4】\n2014-01-03【3】\n2014-01-02【2】\n2014-01-01【1】\n"
              "2013-06-01【13】\n");

    // A line without a date comes after the dated ones on either engine, and two prices of one
    // day come latest bill first.
    const QVariant noDate(QMetaType::fromType<QString>());
    int id = 30;
    for (const auto &[date, price] :
         {std::pair{QVariant("2013-01-01"), 5.0}, std::pair{noDate, 6.0},
          std::pair{QVariant("2013-01-01"), 4.0}})
        InsertBillRows(*db, ++id, 1, {{"FDate", date}},
                       {{{"fxinghao", QStringLiteral("螺母")}, {"fprice", price}}});
    EXPECT_EQ(RecentPricesText(*db, "螺母", "", "", ""),
              "2013-01-01【4】\n2013-01-01【5】\n【6】\n");
}

// Of one day's prices the latest bill's comes first, whatever the prices: it is the newest price,
// the one the ratio compares with.
TEST_F(LineRulesTest, ADaysPricesComeLatestBillFirst)
{
    SysParas.priceround = QStringLiteral("#0.00");
    SysParas.SHOW5CUSPRICE = QStringLiteral("0");
    struct Case {
        std::vector<double> pricesInBillOrder; // one line each, all of one day
        const char *text;
    };
    const Case cases[] = {
        {{12, 11}, "2024-05-06【11】\n2024-05-06【12】\n2024-05-01【20】\n\n价格比率【9.09%】"},
        {{11, 12}, "2024-05-06【12】\n2024-05-06【11】\n2024-05-01【20】\n\n价格比率【0.00%】"},
        {{12, 11, 12}, "2024-05-06【12】\n2024-05-06【11】\n2024-05-01【20】\n\n价格比率【0.00%】"},
    };
    qint64 id = 100;
    int product = 0;
    for (const Case &c : cases) {
        const QString name = QStringLiteral("垫圈%1").arg(++product);
        // An older day first, at a higher price: the order is the bills', not the prices'.
        InsertBillRows(*db, ++id, 1, {{"FDate", QStringLiteral("2024-05-01")}},
                       {{{"fxinghao", name}, {"fprice", 20.0}}});
        for (double price : c.pricesInBillOrder)
            InsertBillRows(*db, ++id, 1, {{"FDate", QStringLiteral("2024-05-06")}},
                           {{{"fxinghao", name}, {"fprice", price}}});
        EXPECT_EQ(RecentPricesText(*db, name, "", "12", ""), QString::fromUtf8(c.text))
            << name.toStdString();
    }
}

// The look-up runs at every line the user enters: after the first one it is a single execution
// of a statement kept prepared on the connection (over a network each further message costs a
// round trip), whichever list of prices is shown.
TEST_F(LineRulesTest, ARepeatedRecentPricesLookUpIsOneExecution)
{
    SysParas.priceround = QStringLiteral("#0.00");
    InsertBillRows(*db, 1, 1,
                   {{"fcs", QStringLiteral("甲公司")}, {"FDate", QStringLiteral("2013-04-02")}},
                   {{{"fxinghao", QStringLiteral("螺丝")}, {"fprice", 11.5}}});
    for (const char *mode : {"0", "1"}) {
        SysParas.SHOW5CUSPRICE = QString::fromLatin1(mode);
        RecentPricesText(*db, "螺丝", "", "12", "甲公司");
        const quint64 before = db->roundTrips();
        EXPECT_TRUE(RecentPricesText(*db, "螺丝", "", "12", "甲公司")
                        .startsWith(QStringLiteral("2013-04-02【11.5】")))
            << mode;
        EXPECT_EQ(db->roundTrips() - before, 1u) << mode;
    }
}

TEST_F(LineRulesTest, DropDownPickIsPricedLikeATypedCode)
{
    insertProducts();
    SysParas.AutoFillPrice = QStringLiteral("1");
    SysParas.PRICEZHEKOU = QStringLiteral("1");
    insertCustomerWithRate(QStringLiteral("甲公司"), 0.9);
    insertCustomerWithRate(QStringLiteral("乙公司"), 0);
    const QStringList item = {"3", "", "DP", "dp", "", "垫片", "8mm"};
    struct Case {
        const char *customer;
        const char *price;
        bool toQty;
    };
    const Case cases[] = {{"甲公司", "90", true}, {"乙公司", "100", true}, {"", "old", false}};
    for (const Case &c : cases) {
        set("FPRICE", "old");
        set("FGRCB", "");
        EXPECT_EQ(SaleLineTakeDropDownProduct(*db, cells, 1, item, QString::fromUtf8(c.customer)),
                  c.toQty)
            << c.customer;
        EXPECT_EQ(at("FXINGHAO"), "垫片");
        EXPECT_EQ(at("FPRICE"), c.price) << c.customer;
        EXPECT_EQ(at("FGRCB"), "3.5"); // the cost comes first
    }
}

TEST_F(LineRulesTest, BillsWithoutDiscountPriceAtCostAndAmountQuantityTimesPrice)
{
    insertProducts();
    options.discount = false;
    options.customerPrice = false;
    SysParas.AutoFillPrice = QStringLiteral("1");
    SysParas.PRICEZHEKOU = QStringLiteral("1");
    customer.clear(); // stock bills have no customer: the rate never stops them
    set("FQTY", "4");
    set("FZHEKOU", "5");
    set("FQTY2", "1");
    set("FPRICE2", "1");
    set("FTJAmount1", "1");
    const CellValidateOutcome out = type("FBIANMA", "LS-6");
    EXPECT_EQ(out.moveToCol, cells.findCol("FQTY"));
    expectCells({{"FPRICE", "3.5"},
                 {"FAMOUNT", "14.00"},
                 {"FGRCB", ""},
                 {"FPRICE2", "1"},
                 {"FAMOUNTBEFORE", ""}},
                "code");
    type("FXINGHAO", "螺丝");
    type("FGUIGE", "M8");
    expectCells({{"FPRICE", "4"}, {"FAMOUNT", "16.00"}}, "name and guige");
    // The discount cells run no rule.
    set("FAMOUNT", "keep");
    type("FZHEKOU", "8");
    type("FTJAmount1", "3");
    type("FZHEKOUAMOUNT", "3");
    EXPECT_EQ(at("FAMOUNT"), "keep");
    type("FPRICE", "2.5");
    EXPECT_EQ(at("FAMOUNT"), "10.00");
}

TEST_F(LineRulesTest, MovingABlockOfLines)
{
    MemoryLineCells lines({"FXINGHAO"}, 4);
    auto fill = [&] {
        for (int r = 1; r <= 4; ++r) {
            lines.setCell(0, r, QString::number(r));
            lines.setCell(1, r, QStringLiteral("L%1").arg(r));
        }
    };
    auto order = [&] {
        QString s;
        for (int r = 1; r <= 4; ++r)
            s += lines.cell(1, r) + lines.cell(0, r) + " ";
        return s.trimmed();
    };
    struct Case {
        bool up;
        int top, bottom;
        bool moved;
        const char *after;
    };
    const Case cases[] = {
        {true, 2, 3, true, "L22 L33 L11 L44"},   {true, 3, 3, true, "L11 L33 L22 L44"},
        {true, 1, 2, false, "L11 L22 L33 L44"},  {false, 2, 3, true, "L11 L44 L22 L33"},
        {false, 3, 4, false, "L11 L22 L33 L44"}, {false, 1, 1, true, "L22 L11 L33 L44"},
        {true, 3, 2, false, "L11 L22 L33 L44"},
    };
    for (const Case &c : cases) {
        fill();
        EXPECT_EQ(c.up ? MoveLinesUp(lines, c.top, c.bottom)
                       : MoveLinesDown(lines, c.top, c.bottom),
                  c.moved)
            << c.up << c.top << c.bottom;
        EXPECT_EQ(order(), c.after) << c.up << c.top << c.bottom;
    }
}

TEST_F(LineRulesTest, AGridWithoutSomeColumnsReadsThemEmptyAndNeverWritesColumnZero)
{
    MemoryLineCells narrow({"FQTY", "FPRICE", "FAMOUNT"}, 1);
    narrow.setCell(0, 1, "1");
    QString value = "3";
    LineRules rules(*db, narrow, options, customer);
    EXPECT_TRUE(rules.validate(2, 1, value).refreshTotals); // price, no discount column
    narrow.setCell(2, 1, value);
    value = "4";
    rules.validate(1, 1, value);
    EXPECT_EQ(narrow.cell(3, 1), "12.00");
    EXPECT_EQ(narrow.cell(0, 1), "1");
    value = "7";
    EXPECT_FALSE(rules.validate(0, 1, value).refreshTotals);
    EXPECT_EQ(value, "7");
}

} // namespace
