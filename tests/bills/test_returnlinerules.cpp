// The sales return's line rules on a line held in memory, one case per example of the return's
// entry and dimension rules: amounts with discount, second unit and adjustments; the discount
// amount; pieces; letters; the product fill and its prices; no customer; derived quantities and
// the unit step; and a product added by the picker.

#include "BillTestSupport.h"

#include "base/Numbers.h"
#include "bills/LineCells.h"
#include "bills/SaleLineRules.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace vorda;
using namespace vorda::test;

namespace {

// Columns of the in-memory line; findCol resolves a field name to its index here. After each rule
// the test checks every field in this list, so a cell outside it is never compared.
const QStringList kFields = {
    "FBIANMA",        "FXINGHAO",       "FGUIGE",        "FNAME",          "FUNIT",
    "FUNIT2",         "FQTY",           "FPRICE",        "FAMOUNT",        "FZHEKOU",
    "FZHEKOUAMOUNT",  "FAMOUNTBEFORE",  "FQTY2",         "FPRICE2",        "FTJAmount1",
    "FTJAmount2",     "FTJAmount3",     "FSHUILV",       "FWEIGHT",        "FGRCB",
    "FJIANQTY",       "FTDQTY1",        "FTDQTY2",       "FTDQTY3",        "FTDQTY4",
    "FGUIGE1",        "FGUIGE2",        "FGUIGE3",       "FLinkProperty1", "FLinkProperty2",
    "FLinkProperty3", "FLinkProperty4", "FLinkProperty5"};

using Cells = std::vector<std::pair<const char *, const char *>>;

// Products, customers and a past sales line are stored once per test in SetUp; the parameters the
// rules read are reset before each case.
class ReturnLineRulesTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        // 螺丝 M6: code LS-6, unit 个, second unit 包, cost 3.5, factory price 8, price source
        // price 10, 12 to a package, 0.5 kg each; 垫片 has no unit, no weight; two products share
        // the code DUP.
        InsertProduct(*db, 1, "LS-6", "螺丝", "M6", "个", "不锈钢");
        // The expected cells come from these figures: 销售价1 gives FPRICE 10, 12 to a package makes
        // 3 pieces 36, and 0.5 kg each weighs those 36 at 18.00.
        db->exec("update cqproduct set FUnit2='包',FFactoryPrice=8,FSalePrice1=10,FJIANQTY=12,"
                 "FWeight=0.5,FLinkProperty2='属性二' where FModelID=1");
        // 垫片 is stored with an empty unit, so the size case keeps the line's 箱 and the quantity
        // case empties FWEIGHT instead of weighing it.
        InsertProduct(*db, 2, "DP-1", "垫片", "8", "");
        // Emptied so the 垫片 size case expects FLinkProperty1 blank, unlike the 螺丝 cases that
        // expect 属性LS-6.
        db->exec("update cqproduct set FLinkProperty1='' where FModelID=2");
        // Two products under one code: typing DUP changes no cell, though totals are still
        // refreshed.
        InsertProduct(*db, 3, "DUP", "甲", "1");
        InsertProduct(*db, 4, "DUP", "乙", "1");
        // A past line gives the last second price.
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fxinghao,fguige,fprice2) "
                 "values(1,1,1,'XS-1','螺丝','M6',4)");
        // 甲公司's rate of 0.9 turns the price source's 10 into 9 when PRICEZHEKOU is 1 and the
        // customer is given.
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        db->exec("update picuslink set FZHEKOU=0.9 where FName='甲公司'");
        // 乙公司's rate of 0 still fills the full price of 10.
        InsertCustomer(*db, QStringLiteral("乙公司"), QStringLiteral("YI"));
        db->exec("update picuslink set FZHEKOU=0 where FName='乙公司'");
        // Also called at the start of every case, so a parameter one case sets never reaches the
        // next.
        resetParameters();
    }

    // The rules only read the database: a case needs fresh parameters only.
    static void resetParameters()
    {
        // Two-decimal masks give written cells such as 31.50 and 1200.00.
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.priceround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#0.00");
        SysParas.weighrround = QStringLiteral("#0.00");
        // Source of every expected FSHUILV of 13.
        SysParas.DEFAULTSHUILV = QStringLiteral("13");
        // Names the price column the product fill reads: FSalePrice1, set to 10 above.
        SysParas.PriceSource = QStringLiteral("销售价1");
        // With "0" a found product fills its cells but no prices; cases that expect prices set it
        // to "1".
        SysParas.AutoFillPrice = QStringLiteral("0");
        SysParas.PRICEZHEKOU = QStringLiteral("0");
        // Size-to-quantity is off by default. The size split case turns it on with divisor 1000:
        // 100*20*3 = 6000 / 1000 = 6.00, and at price 2 the amount is 12.00.
        SysParas.GuigeToQty = QStringLiteral("0");
        SysParas.GuigeToQtyFG = QStringLiteral("*");
        SysParas.GuigeToQtyFM = QStringLiteral("1");
        SysParas.TUIDAOSUANFA = QStringLiteral("0");
        // Unit-step cases set this to "1"; the unit then decides how FTDQTY1 enters the quantity.
        SysParas.GGAUTOUNITCALC = QStringLiteral("0");
        // Read as the barcode quantity by addProduct; only the second test sets it.
        SysParas.TIAOMAINPUTQTY = QString();
    }
};

TEST_F(ReturnLineRulesTest, EveryExampleOfTheReturnsLineRules)
{
    // One typed cell: the parameters and customer it runs under, the line before, and the line,
    // value, total refresh and cursor move expected after.
    struct Case {
        const char *name;
        // Pointers to members of TSysParas, applied after the reset.
        std::vector<std::pair<QString TSysParas::*, const char *>> params;
        const char *customer;
        Cells before;
        // A null field makes the test validate column 0.
        const char *field; // nullptr: the line-number column
        const char *typed;
        // Only cells the rule changes are listed; every other field must keep its text from
        // before.
        Cells after;       // cells expected after the rule; others as before
        // validate may rewrite the typed text, e.g. "1,200" comes back as "1200.00".
        const char *value; // the typed cell as the rule leaves it
        // Compared with refreshTotals; the cases where no number can be read expect false.
        bool refresh;
        // Compared with moveToCol; null means column 0.
        const char *moveTo = nullptr;
    };
    using P = TSysParas;
    // The discount rate takes from quantity times price only. In "second unit and adjustment",
    // 2×10 + 3×1.5 + 4 = 28.50 before discount, rate 9 takes 10% of 20 = 2.00, leaving 26.50. In
    // "derived quantity", 2×3 = 6 at price 4 is 24, plus 1 and 2 gives 27.00.
    const Case cases[] = {
        {"line-number column", {}, "甲公司", {{"FQTY", "2"}}, nullptr, "7", {}, "7", false},
        {"empty code", {}, "甲公司", {{"FNAME", "x"}}, "FBIANMA", " ", {}, " ", false},
        {"shared code", {}, "甲公司", {{"FNAME", "x"}}, "FBIANMA", "DUP", {}, "DUP", true},
        {"code found, no price fill",
         {},
         "甲公司",
         {{"FNAME", "旧"}, {"FUNIT", "箱"}, {"FLinkProperty1", "旧"}, {"FPRICE", "99"}},
         "FBIANMA",
         "LS-6",
         {{"FNAME", "不锈钢"},
          {"FXINGHAO", "螺丝"},
          {"FGUIGE", "M6"},
          {"FUNIT", "个"},
          {"FUNIT2", "包"},
          {"FSHUILV", "13"},
          {"FLinkProperty1", "属性LS-6"},
          {"FLinkProperty2", "属性二"}},
         "LS-6",
         true,
         "FQTY"},
        // Prices as the price source gives them: no rate, whatever PRICEZHEKOU, no customer.
        {"code found, prices as returned",
         {{&P::AutoFillPrice, "1"}, {&P::PRICEZHEKOU, "1"}},
         "",
         {{"FQTY", "2"}},
         "FBIANMA",
         "LS-6",
         {{"FXINGHAO", "螺丝"},
          {"FGUIGE", "M6"},
          {"FGRCB", "3.5"},
          {"FPRICE", "10"},
          {"FPRICE2", "4"},
          {"FAMOUNT", "20.00"},
          {"FAMOUNTBEFORE", "20.00"},
          {"FZHEKOUAMOUNT", "0.00"},
          {"FNAME", "不锈钢"},
          {"FUNIT", "个"},
          {"FUNIT2", "包"},
          {"FSHUILV", "13"},
          {"FLinkProperty1", "属性LS-6"},
          {"FLinkProperty2", "属性二"},
          // The product the code names weighs the line's quantity: 2 x 0.5.
          {"FWEIGHT", "1.00"}},
         "LS-6",
         true,
         "FQTY"},
        {"size replaces the unit, links always",
         {},
         "甲公司",
         {{"FXINGHAO", "螺丝"}, {"FUNIT", "箱"}, {"FLinkProperty2", "旧"}},
         "FGUIGE",
         "M6",
         {{"FUNIT", "个"},
          {"FUNIT2", "包"},
          {"FBIANMA", "LS-6"},
          {"FSHUILV", "13"},
          {"FLinkProperty1", "属性LS-6"},
          {"FLinkProperty2", "属性二"}},
         "M6",
         true},
        {"a product without unit leaves it",
         {},
         "甲公司",
         {{"FXINGHAO", "垫片"}, {"FUNIT", "箱"}, {"FLinkProperty1", "旧"}},
         "FGUIGE",
         "8",
         {{"FBIANMA", "DP-1"}, {"FSHUILV", "13"}, {"FLinkProperty1", ""}},
         "8",
         true},
        {"no discount",
         {},
         "",
         {{"FPRICE", "10.5"}},
         "FQTY",
         "3",
         {{"FAMOUNT", "31.50"}, {"FAMOUNTBEFORE", "31.50"}, {"FZHEKOUAMOUNT", "0.00"}},
         "3.00",
         true},
        {"rate 9",
         {},
         "",
         {{"FQTY", "2"}, {"FZHEKOU", "9"}},
         "FPRICE",
         "10",
         {{"FAMOUNT", "18.00"}, {"FAMOUNTBEFORE", "20.00"}, {"FZHEKOUAMOUNT", "2.00"}},
         "10.00",
         true},
        {"second unit and adjustment",
         {},
         "",
         {{"FQTY", "2"}, {"FPRICE", "10"}, {"FQTY2", "3"}, {"FPRICE2", "1.5"}, {"FTJAmount1", "4"}},
         "FZHEKOU",
         "9",
         {{"FAMOUNT", "26.50"}, {"FAMOUNTBEFORE", "28.50"}, {"FZHEKOUAMOUNT", "2.00"}},
         "9",
         true},
        {"quantity with a thousands separator",
         {},
         "",
         {{"FPRICE", "2"}},
         "FQTY",
         "1,200",
         {{"FAMOUNT", "2400.00"}, {"FAMOUNTBEFORE", "2400.00"}, {"FZHEKOUAMOUNT", "0.00"}},
         "1200.00",
         true},
        {"discount amount",
         {},
         "",
         {{"FAMOUNTBEFORE", "100"}, {"FZHEKOU", "8"}},
         "FZHEKOUAMOUNT",
         "5",
         {{"FAMOUNT", "95.00"}},
         "5.00",
         true},
        {"adjustment",
         {},
         "",
         {{"FQTY", "2"},
          {"FPRICE", "10"},
          {"FZHEKOU", "9"},
          {"FAMOUNT", "18.00"},
          {"FAMOUNTBEFORE", "20.00"},
          {"FZHEKOUAMOUNT", "2.00"}},
         "FTJAmount2",
         "3",
         {{"FAMOUNT", "21.00"}, {"FAMOUNTBEFORE", "23.00"}},
         "3.00",
         true},
        {"second quantity weighs the main quantity",
         {},
         "",
         {{"FXINGHAO", "螺丝"}, {"FGUIGE", "M6"}, {"FQTY", "4"}, {"FPRICE", "1"}},
         "FQTY2",
         "3",
         {{"FAMOUNT", "4.00"},
          {"FAMOUNTBEFORE", "4.00"},
          {"FZHEKOUAMOUNT", "0.00"},
          {"FWEIGHT", "2.00"}},
         "3",
         true},
        {"rate wants a customer",
         {{&P::AutoFillPrice, "1"}, {&P::PRICEZHEKOU, "1"}},
         "",
         {{"FGUIGE", "M6"}, {"FPRICE", "7"}, {"FQTY", "1"}},
         "FXINGHAO",
         "螺丝",
         {{"FUNIT", "个"},
          {"FUNIT2", "包"},
          {"FSHUILV", "13"},
          {"FBIANMA", "LS-6"},
          {"FLinkProperty1", "属性LS-6"},
          {"FLinkProperty2", "属性二"},
          // The line's product is now known: its quantity weighs 1 x 0.5.
          {"FWEIGHT", "0.50"}},
         "螺丝",
         false},
        {"customer rate 0.9",
         {{&P::AutoFillPrice, "1"}, {&P::PRICEZHEKOU, "1"}},
         "甲公司",
         {{"FGUIGE", "M6"}, {"FPRICE2", "5"}},
         "FXINGHAO",
         "螺丝",
         {{"FUNIT", "个"},
          {"FUNIT2", "包"},
          {"FSHUILV", "13"},
          {"FBIANMA", "LS-6"},
          {"FLinkProperty1", "属性LS-6"},
          {"FLinkProperty2", "属性二"},
          {"FPRICE", "9"},
          {"FPRICE2", ""},
          {"FGRCB", "3.5"},
          {"FAMOUNT", "0.00"},
          {"FAMOUNTBEFORE", "0.00"},
          {"FZHEKOUAMOUNT", "0.00"}},
         "螺丝",
         true},
        {"customer rate 0 is the full price",
         {{&P::AutoFillPrice, "1"}, {&P::PRICEZHEKOU, "1"}},
         "乙公司",
         {{"FGUIGE", "M6"}},
         "FXINGHAO",
         "螺丝",
         {{"FUNIT", "个"},
          {"FUNIT2", "包"},
          {"FSHUILV", "13"},
          {"FBIANMA", "LS-6"},
          {"FLinkProperty1", "属性LS-6"},
          {"FLinkProperty2", "属性二"},
          {"FPRICE", "10"},
          {"FPRICE2", ""},
          {"FGRCB", "3.5"},
          {"FAMOUNT", "0.00"},
          {"FAMOUNTBEFORE", "0.00"},
          {"FZHEKOUAMOUNT", "0.00"}},
         "螺丝",
         true},
        {"clearing the name clears both prices",
         {{&P::AutoFillPrice, "1"}},
         "甲公司",
         {{"FXINGHAO", "螺丝"}, {"FPRICE", "10"}, {"FPRICE2", "4"}, {"FQTY", "2"}},
         "FXINGHAO",
         "",
         {{"FPRICE", ""},
          {"FPRICE2", ""},
          {"FAMOUNT", "0.00"},
          {"FAMOUNTBEFORE", "0.00"},
          {"FZHEKOUAMOUNT", "0.00"}},
         "",
         true},
        {"no unit weight empties the weight",
         {},
         "",
         {{"FXINGHAO", "垫片"}, {"FGUIGE", "8"}, {"FWEIGHT", "9"}},
         "FQTY",
         "2",
         {{"FWEIGHT", ""},
          {"FAMOUNT", "0.00"},
          {"FAMOUNTBEFORE", "0.00"},
          {"FZHEKOUAMOUNT", "0.00"}},
         "2.00",
         true},
        {"pieces",
         {},
         "",
         {{"FXINGHAO", "螺丝"}, {"FGUIGE", "M6"}, {"FPRICE", "2"}},
         "FJIANQTY",
         "3",
         {{"FQTY", "36.00"},
          {"FAMOUNT", "72.00"},
          {"FAMOUNTBEFORE", "72.00"},
          {"FZHEKOUAMOUNT", "0.00"},
          {"FWEIGHT", "18.00"}},
         "3",
         true},
        {"letters as pieces empty five cells, adjustments kept, the weight follows",
         {},
         "",
         {{"FXINGHAO", "螺丝"},
          {"FGUIGE", "M6"},
          {"FQTY", "2"},
          {"FQTY2", "1"},
          {"FAMOUNT", "9"},
          {"FAMOUNTBEFORE", "9"},
          {"FZHEKOUAMOUNT", "0"},
          {"FTJAmount1", "1"}},
         "FJIANQTY",
         "abc",
         {{"FQTY", ""},
          {"FQTY2", ""},
          {"FAMOUNT", ""},
          {"FAMOUNTBEFORE", ""},
          {"FZHEKOUAMOUNT", ""},
          {"FWEIGHT", "0.00"}},
         "abc",
         true},
        // A cell that is no number ends the rule silently: nothing written, totals unchanged.
        {"letters as quantity",
         {},
         "",
         {{"FPRICE", "2"}, {"FAMOUNT", "4.00"}},
         "FQTY",
         "abc",
         {},
         "abc",
         false},
        {"letters in a cell the rule reads",
         {},
         "",
         {{"FZHEKOU", "x"}},
         "FPRICE",
         "5",
         {},
         "5",
         false},
        {"column without rule", {}, "", {{"FQTY", "2"}}, "FNAME", "描述", {}, "描述", true},
        {"size split empties the discount",
         {{&P::GuigeToQty, "1"}, {&P::GuigeToQtyFM, "1000"}},
         "",
         {{"FXINGHAO", "板"},
          {"FPRICE", "2"},
          {"FZHEKOU", "9"},
          {"FZHEKOUAMOUNT", "1"},
          {"FAMOUNTBEFORE", "10"}},
         "FGUIGE",
         "100*20*3",
         {{"FSHUILV", "13"},
          {"FZHEKOU", ""},
          {"FZHEKOUAMOUNT", ""},
          {"FAMOUNTBEFORE", ""},
          {"FQTY", "6.00"},
          {"FAMOUNT", "12.00"},
          {"FGUIGE1", "100"},
          {"FGUIGE2", "20"},
          {"FGUIGE3", "3"},
          {"FLinkProperty1", ""},
          {"FLinkProperty2", ""},
          {"FLinkProperty3", ""},
          {"FLinkProperty4", ""},
          {"FLinkProperty5", ""}},
         "100*20*3",
         true},
        {"derived quantity empties the second quantity",
         {},
         "",
         {{"FQTY2", "5"},
          {"FTDQTY2", "3"},
          {"FPRICE", "4"},
          {"FTJAmount1", "1"},
          {"FTJAmount2", "2"}},
         "FTDQTY1",
         "2",
         {{"FQTY2", ""}, {"FQTY", "6.00"}, {"FAMOUNT", "27.00"}},
         "2.00",
         true},
        {"unit step by the metre",
         {{&P::GGAUTOUNITCALC, "1"}},
         "",
         {{"FUNIT", "米"}, {"FTDQTY3", "4"}, {"FPRICE", "2"}, {"FTJAmount1", "3"}},
         "FTDQTY1",
         "500",
         {{"FQTY", ""}, {"FAMOUNT", "7.00"}},
         "500.00",
         true},
        {"unit step by the piece",
         {{&P::GGAUTOUNITCALC, "1"}},
         "",
         {{"FUNIT", "个"}, {"FTDQTY3", "4"}, {"FPRICE", "2"}, {"FTJAmount1", "3"}},
         "FTDQTY1",
         "500",
         {{"FQTY", ""}, {"FAMOUNT", "11.00"}},
         "500.00",
         true},
        {"no unit step by the square",
         {{&P::GGAUTOUNITCALC, "1"}},
         "",
         {{"FUNIT", "平方"}, {"FTDQTY3", "4"}, {"FPRICE", "2"}, {"FTJAmount1", "3"}},
         "FTDQTY1",
         "500",
         {{"FQTY", "2000.00"}, {"FAMOUNT", "4003.00"}},
         "500.00",
         true},
        {"price by the metre with the adjustments",
         {{&P::GGAUTOUNITCALC, "1"}},
         "",
         {{"FUNIT", "米"},
          {"FTDQTY1", "1000"},
          {"FTDQTY3", "2"},
          {"FQTY", "3"},
          {"FTJAmount2", "1"}},
         "FPRICE",
         "5",
         {{"FQTY", ""},
          {"FAMOUNT", "11.00"},
          {"FAMOUNTBEFORE", "16.00"},
          {"FZHEKOUAMOUNT", "0.00"}},
         "5.00",
         true},
    };
    // Each case starts from the reset parameters, its own overrides and a fresh line, so no case
    // depends on another's leftovers.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetParameters();
        for (const auto &[field, value] : c.params)
            SysParas.*field = QString::fromUtf8(value);
        // Only row 1 is written and read by the cases.
        MemoryLineCells cells(kFields, 2);
        for (const auto &[field, text] : c.before)
            cells.setText(QString::fromLatin1(field), 1, QString::fromUtf8(text));
        // Starts from the line's text before the rule, keyed in upper case, so a case need only
        // list what it changes.
        std::map<QString, QString> expected;
        for (const QString &f : kFields)
            expected[f.toUpper()] = cells.text(f, 1);
        for (const auto &[field, text] : c.after)
            expected[QString::fromLatin1(field).toUpper()] = QString::fromUtf8(text);

        // Passed by reference: validate may rewrite it, and the check below compares what it
        // leaves.
        QString value = QString::fromUtf8(c.typed);
        // findCol resolves the case's field to the column index validate takes.
        const int col = c.field ? cells.findCol(QString::fromLatin1(c.field)) : 0;
        // A new rule set per case with that case's customer; an empty name means no customer, so
        // no customer rate applies.
        const CellValidateOutcome out =
            LineRules(*db, cells, ReturnLineOptions(), QString::fromUtf8(c.customer))
                .validate(col, 1, value);
        EXPECT_EQ(value, QString::fromUtf8(c.value));
        EXPECT_EQ(out.refreshTotals, c.refresh);
        EXPECT_EQ(out.moveToCol, c.moveTo ? cells.findCol(QString::fromLatin1(c.moveTo)) : 0);
        for (const QString &f : kFields) {
            // The grid stores the typed cell itself; its rewritten text is checked through value
            // instead.
            if (c.field && f.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
                continue; // the typed cell is the grid's to store
            const QString got = cells.text(f, 1);
            const QString want = expected[f.toUpper()];
            // Prices and costs come from the product as stored: compared as numbers.
            if (!want.isEmpty() && !got.isEmpty() && StrToNum(want) == StrToNum(got))
                continue;
            // An empty cell must match exactly, so a cell the rule should have emptied fails here.
            EXPECT_EQ(got, want) << f.toStdString();
        }
    }
}

// A product added by the picker or a barcode: its factory price first, then, with
// AutoFillPrice "1", the cost and the prices as the price source gives them (no customer rate)
// and the barcode quantity.
TEST_F(ReturnLineRulesTest, AnAddedProductStartsAtItsFactoryPrice)
{
    // The three parameters varied per case and the cells expected after addProduct.
    struct Case {
        const char *autoFill, *rate, *barcodeQty;
        Cells after;
    };
    // First: without AutoFillPrice only the factory price 8 is written, and quantity and amount
    // stay 9. Second: with it, price 10 and barcode quantity 2 give amount 20.00. Third: with no
    // barcode quantity, quantity and amount are left empty.
    const Case cases[] = {
        {"0",
         "1",
         "2",
         {{"FPRICE", "8"}, {"FPRICE2", ""}, {"FGRCB", ""}, {"FQTY", "9"}, {"FAMOUNT", "9"}}},
        {"1",
         "1",
         "2",
         {{"FPRICE", "10"},
          {"FPRICE2", "4"},
          {"FGRCB", "3.5"},
          {"FQTY", "2.00"},
          {"FAMOUNT", "20.00"},
          {"FAMOUNTBEFORE", "20.00"}}},
        {"1",
         "0",
         "",
         {{"FPRICE", "10"}, {"FPRICE2", "4"}, {"FGRCB", "3.5"}, {"FQTY", ""}, {"FAMOUNT", ""}}},
    };
    // Each case sets all three parameters it varies; the rest stay as SetUp's reset left them.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("AutoFillPrice ") + c.autoFill + ", PRICEZHEKOU " + c.rate);
        SysParas.AutoFillPrice = QString::fromLatin1(c.autoFill);
        SysParas.PRICEZHEKOU = QString::fromLatin1(c.rate);
        SysParas.TIAOMAINPUTQTY = QString::fromLatin1(c.barcodeQty);
        MemoryLineCells cells(kFields, 2);
        // The discount and adjustment are filled first so the checks below show addProduct clears
        // them.
        for (const auto &[field, text] :
             Cells{{"FQTY", "9"}, {"FAMOUNT", "9"}, {"FZHEKOU", "9"}, {"FTJAmount1", "1"}})
            cells.setText(QString::fromLatin1(field), 1, QString::fromUtf8(text));
        // Product 1 is 螺丝 M6 with the figures set in SetUp.
        const std::optional<ProductLine> product = ProductById(*db, QStringLiteral("1"));
        ASSERT_TRUE(product);
        // No customer is given, so PRICEZHEKOU "1" still leaves the price source's 10, not 9.
        LineRules(*db, cells, ReturnLineOptions(), QString()).addProduct(1, *product);
        EXPECT_EQ(cells.text(QStringLiteral("FXINGHAO"), 1), QStringLiteral("螺丝"));
        EXPECT_EQ(cells.text(QStringLiteral("FZHEKOU"), 1), QString());
        EXPECT_EQ(cells.text(QStringLiteral("FTJAmount1"), 1), QString());
        for (const auto &[field, text] : c.after) {
            const QString got = cells.text(QString::fromLatin1(field), 1);
            const QString want = QString::fromUtf8(text);
            // Empty texts must match exactly; numbers are compared as doubles, so "2" and "2.00"
            // agree.
            if (want.isEmpty() || got.isEmpty())
                EXPECT_EQ(got, want) << field;
            else
                EXPECT_DOUBLE_EQ(StrToNum(got), StrToNum(want)) << field;
        }
    }
}

} // namespace
