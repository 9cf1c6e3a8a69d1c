// The line rules of the stock bills, on a goods-in line held in memory: the product from its code
// and from its name and 规格 at cost, the fill that keeps what was typed, the pieces
// with their weight, quantities and prices in their masks, the amounts by unit, negative lines,
// the drop-down pick and an added product; and one product priced on a delivery line and on a
// stock line.

#include "BillTestSupport.h"

#include "bills/LineCells.h"
#include "bills/SaleLineRules.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// The columns a stock bill's grid can show.
QStringList stockFields()
{
    // The grid has 29 columns in this order; clearLine walks this same list, so a column added
    // here is also emptied before every case.
    QStringList f = {"FBIANMA", "FNAME", "FXINGHAO", "FGUIGE"};
    for (int i = 1; i <= 5; ++i)
        f << QStringLiteral("FGUIGE%1").arg(i);
    f << "FCOLOR"
      << "FPACK"
      << "FUNIT"
      << "FJIANQTY";
    for (int i = 1; i <= 4; ++i)
        f << QStringLiteral("FTDQTY%1").arg(i);
    f << "FQTY"
      << "FPRICE"
      << "FAMOUNT"
      << "FWEIGHT"
      << "FBatchNo"
      << "FSTOCKPLACE";
    for (int i = 1; i <= 5; ++i)
        f << QStringLiteral("FLINKPROPERTY%1").arg(i);
    f << "FXINGHAOPYM";
    return f;
}

using Cells = std::vector<std::pair<const char *, const char *>>;

// Each test gets BillDbTest's database with four products added and one grid of these columns; the
// helpers reach cells by field name, and all but type work on row 1.
class StockLineRulesTest : public BillDbTest {
protected:
    // LineRules reads and writes this grid directly, and the tests check results by reading the
    // same cells back.
    MemoryLineCells cells{stockFields(), 2};

    void SetUp() override
    {
        BillDbTest::SetUp();
        // All four masks are "#0.00", so every derived quantity, amount and weight in the expected
        // values has two decimals, such as "14.00" or "625.25".
        for (QString *mask :
             {&SysParas.qtyround, &SysParas.priceround, &SysParas.jineround, &SysParas.weighrround})
            *mask = QStringLiteral("#0.00");
        // These are the defaults every case starts from. Price fill is on, the 规格 is not split
        // into a quantity, the split's separator is "*" with a divisor of 1, and the derived unit
        // quantity is off.
        SysParas.AutoFillPrice = QStringLiteral("1");
        SysParas.GuigeToQty = QStringLiteral("0");
        SysParas.GuigeToQtyFG = QStringLiteral("*");
        SysParas.GuigeToQtyFM = QStringLiteral("1");
        SysParas.GGAUTOUNITCALC = QStringLiteral("0");
        SysParas.TUIDAOSUANFA = QStringLiteral("0");
        SysParas.PRICEZHEKOU = QStringLiteral("1"); // stock lines never ask for a customer
        // addProduct reads this value as the barcode quantity, so it is emptied here to keep it
        // out of every other test.
        SysParas.TIAOMAINPUTQTY.clear();
        // 螺丝 M6: cost 3.5, 12 a package, 0.5 a unit; 螺丝 M8 shares its code with 垫片.
        InsertProduct(*db, 1, "LS-6", "螺丝", "M6", "个", "不锈钢螺丝");
        // Products 2 and 3 share the code DUP. A typed DUP therefore finds two products and fills
        // nothing.
        InsertProduct(*db, 2, "DUP", "螺丝", "M8", "盒");
        InsertProduct(*db, 3, "DUP", "垫片", "8mm", "片");
        // 板's 规格 12*5*2 is the one the split case multiplies out.
        InsertProduct(*db, 4, "BAN", "板", "12*5*2", "张");
        // Only product 1 gets a cost, pieces per package, unit weight, sale price and second
        // property. The unknown-product cases rely on the other lines having none of these.
        db->exec("update cqproduct set FCBPrice=3.5, FJIANQTY=12, FWeight=0.5, FSalePrice1=10, "
                 "FLinkProperty2='钢' where FModelID=1");
    }

    // Runs the rules as a typed cell would, then stores the possibly rewritten text, so "1,250.5"
    // is kept as "1250.50". A column of 0 or less is not written back.
    CellValidateOutcome type(const char *field, const QString &text, int row = 1)
    {
        QString value = text;
        const int col = cells.findCol(QString::fromLatin1(field));
        // A fresh LineRules on each call, so every call sees the SysParas values the current case
        // has just set.
        const CellValidateOutcome out =
            LineRules(*db, cells, StockBillLineOptions(), QString()).validate(col, row, value);
        if (col > 0)
            cells.setCell(col, row, value);
        return out;
    }
    // Writes only the listed cells and leaves the rest as they were, which is why each case calls
    // clearLine first.
    void set(const Cells &values)
    {
        for (const auto &[field, text] : values)
            cells.setText(QString::fromLatin1(field), 1, QString::fromUtf8(text));
    }
    void clearLine()
    {
        for (const QString &f : stockFields())
            cells.setText(f, 1, QString());
    }
    QString at(const char *field) { return cells.text(QString::fromLatin1(field), 1); }
    // Each mismatch names the case and the field, so one failing row of the table can be told
    // apart from the others.
    void expectCells(const Cells &expected, const std::string &where)
    {
        for (const auto &[field, text] : expected)
            EXPECT_EQ(at(field), QString::fromUtf8(text)) << where << " " << field;
    }
};

// Every example of the stock line rules, one row each: the line before, the cell typed, what the
// cell keeps, the line after and what the window does next.
TEST_F(StockLineRulesTest, EveryRuleOnOneTableOfLines)
{
    // Each case lists one typed cell, the text the cell keeps, the cells after, and whether totals
    // are refreshed.
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, const char *>> params; // SysParas field values
        Cells before;
        const char *field;
        const char *typed;
        const char *stored;
        Cells after;
        bool refresh;
        // Only the two code cases expect focus to move to FQTY; every other case expects moveToCol
        // to be 0.
        bool toQty = false;
    };
    // Worked numbers for the pieces case: 3 pieces × 12 a package gives 36.00, then 36 × 2 gives
    // 72.00 and 36 × 0.5 gives 18.00. For the split case, 12×5×2 = 120, divided by GuigeToQtyFM 10
    // gives 12.00, and 12 × 3.5 gives 42.00. For the separator case, 1250.5 × 2 gives 2501.00 and
    // 1250.5 × 0.5 gives 625.25.
    const Case cases[] = {
        {"unique code overwrites the product cells, at the raw cost",
         {},
         {{"FNAME", "旧"}, {"FUNIT", "箱"}, {"FLINKPROPERTY1", "typed"}, {"FQTY", "4"}},
         "FBIANMA",
         "LS-6",
         "LS-6",
         {{"FNAME", "不锈钢螺丝"},
          {"FXINGHAO", "螺丝"},
          {"FGUIGE", "M6"},
          {"FUNIT", "个"},
          {"FLINKPROPERTY1", "属性LS-6"},
          {"FLINKPROPERTY2", "钢"},
          {"FPRICE", "3.5"},
          {"FAMOUNT", "14.00"}},
         true,
         true},
        {"code without price fill still moves on",
         {{"AutoFillPrice", "0"}},
         {{"FPRICE", "9"}},
         "FBIANMA",
         "ls-6",
         "ls-6",
         {{"FXINGHAO", "螺丝"}, {"FPRICE", "9"}, {"FAMOUNT", ""}},
         true,
         true},
        {"shared code fills nothing",
         {},
         {{"FNAME", "旧"}},
         "FBIANMA",
         "DUP",
         "DUP",
         {{"FNAME", "旧"}, {"FXINGHAO", ""}, {"FPRICE", ""}},
         true},
        {"unknown code fills nothing",
         {},
         {},
         "FBIANMA",
         "NONE",
         "NONE",
         {{"FXINGHAO", ""}, {"FUNIT", ""}},
         true},
        {"empty code ends at once", {}, {}, "FBIANMA", " ", " ", {{"FXINGHAO", ""}}, false},
        {"name fills only empty unit and properties, overwrites the code, not the description",
         {},
         {{"FGUIGE", "M6"},
          {"FBIANMA", "typed"},
          {"FNAME", "描述"},
          {"FUNIT", "箱"},
          {"FLINKPROPERTY1", "mine"},
          {"FQTY", "2"}},
         "FXINGHAO",
         "螺丝",
         "螺丝",
         {{"FBIANMA", "LS-6"},
          {"FNAME", "描述"},
          {"FUNIT", "箱"},
          {"FLINKPROPERTY1", "mine"},
          {"FLINKPROPERTY2", "钢"},
          {"FPRICE", "3.5"},
          {"FAMOUNT", "7.00"}},
         true},
        {"规格 of an unknown product clears the price",
         {},
         {{"FXINGHAO", "螺丝"}, {"FBIANMA", "typed"}, {"FPRICE", "9"}, {"FQTY", "2"}},
         "FGUIGE",
         "M99",
         "M99",
         {{"FBIANMA", "typed"}, {"FUNIT", ""}, {"FPRICE", ""}, {"FAMOUNT", "0.00"}},
         true},
        {"name cleared clears the price",
         {},
         {{"FGUIGE", "M6"}, {"FPRICE", "3.5"}, {"FQTY", "2"}, {"FUNIT", "个"}},
         "FXINGHAO",
         "",
         "",
         {{"FPRICE", ""}, {"FAMOUNT", "0.00"}, {"FUNIT", "个"}},
         true},
        {"规格 cleared under the split leaves the amount empty",
         {{"GuigeToQty", "1"}},
         {{"FXINGHAO", "螺丝"}, {"FPRICE", "3.5"}, {"FQTY", "2"}, {"FAMOUNT", "7.00"}},
         "FGUIGE",
         "",
         "",
         {{"FPRICE", ""}, {"FQTY", "1.00"}, {"FAMOUNT", ""}},
         true},
        {"a new 规格 is priced at cost before the split",
         {{"GuigeToQty", "1"}, {"GuigeToQtyFM", "10"}},
         {{"FXINGHAO", "螺丝"}},
         "FGUIGE",
         "M6",
         "M6",
         // "M6" is no number: the warning ends the line with its cost filled.
         {{"FPRICE", "3.5"}, {"FQTY", ""}},
         false},
        {"the split prices its quantity at the cost just filled",
         {{"GuigeToQty", "1"}, {"GuigeToQtyFM", "10"}},
         {{"FXINGHAO", "板"}, {"FPRICE", "5"}, {"FGUIGE4", "keep"}},
         "FGUIGE",
         "12*5*2",
         "12*5*2",
         {{"FPRICE", "3.5"},
          {"FQTY", "12.00"},
          {"FAMOUNT", "42.00"},
          {"FGUIGE1", "12"},
          {"FGUIGE2", "5"},
          {"FGUIGE3", "2"},
          {"FGUIGE4", "keep"}},
         true},
        {"the split of an unknown product leaves the amount empty",
         {{"GuigeToQty", "1"}},
         {{"FXINGHAO", "无"}, {"FPRICE", "5"}},
         "FGUIGE",
         "2*3",
         "2*3",
         {{"FPRICE", ""}, {"FQTY", "6.00"}, {"FAMOUNT", ""}},
         true},
        {"pieces 3 x 12 x 0.5 at 2",
         {},
         {{"FXINGHAO", "螺丝"}, {"FGUIGE", "M6"}, {"FPRICE", "2"}},
         "FJIANQTY",
         "3",
         "3",
         {{"FQTY", "36.00"}, {"FAMOUNT", "72.00"}, {"FWEIGHT", "18.00"}},
         true},
        {"pieces of an unknown product",
         {},
         {{"FXINGHAO", "无"}, {"FPRICE", "2"}, {"FWEIGHT", "5"}},
         "FJIANQTY",
         "3",
         "3",
         {{"FQTY", "0.00"}, {"FAMOUNT", "0.00"}, {"FWEIGHT", ""}},
         true},
        {"pieces at a price that is no number empty quantity and amount, and weigh nothing",
         {},
         {{"FXINGHAO", "螺丝"}, {"FGUIGE", "M6"}, {"FPRICE", "x"}, {"FWEIGHT", "5"}},
         "FJIANQTY",
         "3",
         "3",
         {{"FQTY", ""}, {"FAMOUNT", ""}, {"FWEIGHT", "0.00"}},
         true},
        {"quantity with a thousands separator",
         {},
         {{"FXINGHAO", "螺丝"}, {"FGUIGE", "M6"}, {"FPRICE", "2"}},
         "FQTY",
         "1,250.5",
         "1250.50",
         {{"FAMOUNT", "2501.00"}, {"FWEIGHT", "625.25"}},
         true},
        {"negative quantity",
         {},
         {{"FXINGHAO", "螺丝"}, {"FGUIGE", "M6"}, {"FPRICE", "2"}},
         "FQTY",
         "-4",
         "-4.00",
         {{"FAMOUNT", "-8.00"}, {"FWEIGHT", "-2.00"}},
         true},
        {"quantity that is no number ends silently",
         {},
         {{"FPRICE", "2"}, {"FAMOUNT", "1.00"}},
         "FQTY",
         "abc",
         "abc",
         {{"FAMOUNT", "1.00"}},
         false},
        {"price in its mask",
         {},
         {{"FQTY", "3"}},
         "FPRICE",
         "2.5",
         "2.50",
         {{"FAMOUNT", "7.50"}},
         true},
        {"derived 2000 metres with the third input empty",
         {{"GGAUTOUNITCALC", "1"}},
         {{"FUNIT", "米"}, {"FPRICE", "5"}, {"FQTY", "9"}},
         "FTDQTY1",
         "2000",
         "2000.00",
         {{"FQTY", ""}, {"FAMOUNT", "10.00"}},
         true},
        {"the price after it passes the empty third input as 0",
         {{"GGAUTOUNITCALC", "1"}},
         {{"FUNIT", "米"}, {"FTDQTY1", "2000.00"}, {"FAMOUNT", "10.00"}},
         "FPRICE",
         "5",
         "5.00",
         {{"FQTY", ""}, {"FAMOUNT", "0.00"}},
         true},
        {"price by unit with no unit empties quantity and amount",
         {{"GGAUTOUNITCALC", "1"}},
         {{"FQTY", "3"}, {"FAMOUNT", "6.00"}},
         "FPRICE",
         "2",
         "2.00",
         {{"FQTY", ""}, {"FAMOUNT", ""}},
         true},
        {"a description runs only the totals",
         {},
         {{"FUNIT", "x"}},
         "FNAME",
         "螺丝",
         "螺丝",
         {{"FXINGHAO", ""}, {"FUNIT", "x"}},
         true},
    };
    // This snapshot is taken after SetUp, so restoring it undoes the previous case's params before
    // the next one runs.
    const TSysParas base = SysParas;
    for (const Case &c : cases) {
        SysParas = base;
        clearLine();
        for (const auto &[param, value] : c.params) {
            const QString name = QString::fromLatin1(param);
            // Only these four settings can be changed by a case. Any other name fails the
            // assertion, which ends the whole test rather than skipping that case.
            QString *field = name == "AutoFillPrice"    ? &SysParas.AutoFillPrice
                             : name == "GuigeToQty"     ? &SysParas.GuigeToQty
                             : name == "GuigeToQtyFM"   ? &SysParas.GuigeToQtyFM
                             : name == "GGAUTOUNITCALC" ? &SysParas.GGAUTOUNITCALC
                                                        : nullptr;
            ASSERT_NE(field, nullptr) << param;
            *field = QString::fromUtf8(value);
        }
        set(c.before);
        // Always types on row 1, the only row the other helpers read.
        const CellValidateOutcome out = type(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(at(c.field), QString::fromUtf8(c.stored)) << c.what;
        expectCells(c.after, c.what);
        EXPECT_EQ(out.refreshTotals, c.refresh) << c.what;
        // For toQty cases the expected value is FQTY's column number, looked up by name, so the
        // check still holds if stockFields is reordered.
        EXPECT_EQ(out.moveToCol, c.toQty ? cells.findCol(QStringLiteral("FQTY")) : 0) << c.what;
    }
}

// Column 0 is passed straight to validate. The rules must leave the text unchanged and must not
// ask for totals.
TEST_F(StockLineRulesTest, ColumnZeroRunsNothing)
{
    QString value = QStringLiteral("5");
    const CellValidateOutcome out =
        LineRules(*db, cells, StockBillLineOptions(), QString()).validate(0, 1, value);
    EXPECT_FALSE(out.refreshTotals);
    EXPECT_EQ(value, "5");
}

TEST_F(StockLineRulesTest, PickedProductIsAlwaysAtCostAndStartsItsLineAfresh)
{
    // Two drop-down rows for the same product: one carries the id "1", the other has an empty id
    // and a lowercase 规格 "m6".
    const QStringList byId = {"1", "", "LS-6", "ls-6", "", "螺丝", "M6"};
    const QStringList byName = {"", "", "LS-6", "ls-6", "", "螺丝", "m6"};
    // Both price-fill settings give the same result, so a picked product is always priced at its
    // cost of 3.5.
    for (const char *autoFill : {"0", "1"}) {
        for (const QStringList &item : {byId, byName}) {
            SysParas.AutoFillPrice = QString::fromLatin1(autoFill);
            set({{"FQTY", "4"}, {"FAMOUNT", "8"}, {"FWEIGHT", "2"}, {"FPRICE", "2"}});
            LineRules rules(*db, cells, StockBillLineOptions(), QString());
            EXPECT_TRUE(rules.takeDropDownProduct(1, item)) << autoFill;
            expectCells({{"FBIANMA", "LS-6"},
                         {"FXINGHAO", "螺丝"},
                         {"FXINGHAOPYM", "ls-6"},
                         {"FPRICE", "3.5"},
                         {"FQTY", ""},
                         {"FAMOUNT", ""},
                         {"FWEIGHT", ""}},
                        autoFill);
        }
    }
    LineRules rules(*db, cells, StockBillLineOptions(), QString());
    // A row with all seven fields empty is refused.
    EXPECT_FALSE(rules.takeDropDownProduct(1, {"", "", "", "", "", "", ""}));
}

TEST_F(StockLineRulesTest, AddedProductTakesCostAndTheBarcodeQuantity)
{
    // Each case sets price fill and the barcode quantity, then gives the cells expected after
    // adding product 1.
    struct Case {
        const char *autoFill, *barcodeQty;
        Cells after;
    };
    // With price fill off, the old price, quantity and amount stay as they were, even when a
    // barcode quantity is set. With it on, the price becomes 3.5, and a barcode quantity of 2
    // gives 2.00 × 3.5 = 7.00; with no barcode quantity, quantity and amount are emptied.
    const Case cases[] = {
        {"0", "2", {{"FPRICE", "old"}, {"FQTY", "9"}, {"FAMOUNT", "1"}}},
        {"1", "", {{"FPRICE", "3.5"}, {"FQTY", ""}, {"FAMOUNT", ""}}},
        {"1", "2", {{"FPRICE", "3.5"}, {"FQTY", "2.00"}, {"FAMOUNT", "7.00"}}},
    };
    // Product 1 is loaded once and added in every case; only SysParas and the cells change between
    // cases.
    const std::optional<ProductLine> product = ProductById(*db, QStringLiteral("1"));
    ASSERT_TRUE(product);
    for (const Case &c : cases) {
        SysParas.AutoFillPrice = QString::fromLatin1(c.autoFill);
        SysParas.TIAOMAINPUTQTY = QString::fromLatin1(c.barcodeQty);
        set({{"FPRICE", "old"}, {"FQTY", "9"}, {"FAMOUNT", "1"}});
        LineRules(*db, cells, StockBillLineOptions(), QString()).addProduct(1, *product);
        const std::string where = std::string(c.autoFill) + "/" + c.barcodeQty;
        // In every case the product cells come from product 1, whatever the price settings are.
        expectCells({{"FBIANMA", "LS-6"}, {"FXINGHAO", "螺丝"}, {"FUNIT", "个"}}, where);
        expectCells(c.after, where);
    }
}

// One code typed on a delivery line and on a stock line: the delivery note sells at the
// customer's price, the stock bill books at cost.
TEST_F(StockLineRulesTest, OneCodePricedOnADeliveryLineAndOnAStockLine)
{
    // With PRICEZHEKOU at 0 the customer price is used, and PriceSource picks the first sale
    // price, which is 10 for LS-6.
    SysParas.PRICEZHEKOU = QStringLiteral("0");
    SysParas.PriceSource = QStringLiteral("销售价1");
    // The customer named here is the one passed to LineRules below, so the delivery line has a
    // customer whose price it can look up.
    InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("C1"));
    struct Case {
        const char *kind;
        LineRuleOptions options;
        const char *price;
    };
    // The same code and customer give 10 on the delivery line and the cost of 3.5 on the stock
    // line.
    const Case cases[] = {{"delivery", DeliveryNoteLineOptions(), "10"},
                          {"stock", StockBillLineOptions(), "3.5"}};
    for (const Case &c : cases) {
        // The grid is emptied so the stock case cannot keep the price filled by the delivery case.
        clearLine();
        set({{"FQTY", "2"}});
        QString value = QStringLiteral("LS-6");
        LineRules(*db, cells, c.options, QStringLiteral("甲公司"))
            .validate(cells.findCol(QStringLiteral("FBIANMA")), 1, value);
        EXPECT_EQ(at("FPRICE"), c.price) << c.kind;
    }
}

} // namespace
