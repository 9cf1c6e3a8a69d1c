// The delivery note's line rules on lines held in memory: amounts from quantity, price, discount,
// second quantity and adjustments; a typed product code; the product drop-down's pick; and the
// quiet end of a rule that meets a text that is no number.

#include "BillTestSupport.h"

#include "bills/LineCells.h"
#include "bills/SaleLineRules.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QStringList kFields = {"FBIANMA",    "FXINGHAO", "FGUIGE",         "FNAME",
                             "FUNIT",      "FUNIT2",   "FQTY",           "FPRICE",
                             "FAMOUNT",    "FZHEKOU",  "FZHEKOUAMOUNT",  "FAMOUNTBEFORE",
                             "FQTY2",      "FPRICE2",  "FTJAmount1",     "FTJAmount2",
                             "FTJAmount3", "FSHUILV",  "FLinkProperty1", "FXINGHAOPYM"};

class SaleLineRulesTest : public BillDbTest {
protected:
    MemoryLineCells cells{kFields, 3};

    void SetUp() override
    {
        BillDbTest::SetUp();
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.priceround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#,##0.00");
    }

    // Types `text` into the field's cell of line 1 as the grid does: the rule runs, then the
    // (possibly rewritten) text is stored.
    CellValidateOutcome type(const char *field, const QString &text, int row = 1)
    {
        QString value = text;
        const int col = cells.findCol(QString::fromLatin1(field));
        const CellValidateOutcome out = SaleLineCellValidate(*db, cells, col, row, value, "甲");
        cells.setCell(col, row, value);
        return out;
    }
    QString at(const char *field, int row = 1)
    {
        return cells.text(QString::fromLatin1(field), row);
    }
};

TEST_F(SaleLineRulesTest, AmountsFromQuantityPriceDiscountSecondQuantityAndAdjustments)
{
    struct Case {
        const char *q, *p, *z, *q2, *p2, *a1;
        const char *amount, *before, *discount;
    };
    const Case cases[] = {
        {"10", "5", "", "", "", "", "50.00", "50.00", "0.00"},
        {"10", "5", "9", "", "", "", "45.00", "50.00", "5.00"},
        {"10", "5", "9", "2", "3", "1", "52.00", "57.00", "5.00"},
        {"1,000", "1,234.5", "", "", "", "", "1,234,500.00", "1,234,500.00", "0.00"},
        {"", "", "", "", "", "", "0.00", "0.00", "0.00"},
    };
    for (const Case &c : cases) {
        cells.setText("FQTY", 1, c.q);
        cells.setText("FPRICE", 1, c.p);
        cells.setText("FZHEKOU", 1, c.z);
        cells.setText("FQTY2", 1, c.q2);
        cells.setText("FPRICE2", 1, c.p2);
        cells.setText("FTJAmount1", 1, c.a1);
        SaleLineAmount(cells, 1);
        EXPECT_EQ(at("FAMOUNT"), c.amount) << c.q << "x" << c.p;
        EXPECT_EQ(at("FAMOUNTBEFORE"), c.before);
        EXPECT_EQ(at("FZHEKOUAMOUNT"), c.discount);
    }
}

TEST_F(SaleLineRulesTest, TypedQuantityAndPriceAreFormattedAndPriceTheLine)
{
    EXPECT_TRUE(type("FQTY", "10").refreshTotals);
    EXPECT_EQ(at("FQTY"), "10.00");
    EXPECT_EQ(at("FAMOUNT"), "0.00");
    EXPECT_TRUE(type("FPRICE", "1,234.5").refreshTotals);
    EXPECT_EQ(at("FPRICE"), "1234.50"); // stored with the price mask, computed with 1234.5
    EXPECT_EQ(at("FAMOUNT"), "12,345.00");
    type("FZHEKOU", "9");
    EXPECT_EQ(at("FZHEKOU"), "9"); // kept as typed
    EXPECT_EQ(at("FAMOUNT"), "11,110.50");
    EXPECT_EQ(at("FZHEKOUAMOUNT"), "1,234.50");

    // An empty quantity prices the line at 0 and stays empty.
    type("FQTY", "");
    EXPECT_EQ(at("FQTY"), "");
    EXPECT_EQ(at("FAMOUNT"), "0.00");
}

TEST_F(SaleLineRulesTest, TextThatIsNoNumberEndsTheRuleQuietly)
{
    type("FQTY", "2");
    type("FPRICE", "3");
    const CellValidateOutcome out = type("FQTY", "abc");
    EXPECT_FALSE(out.refreshTotals);  // the totals stay as they were
    EXPECT_EQ(at("FQTY"), "abc");     // stored as typed
    EXPECT_EQ(at("FAMOUNT"), "6.00"); // nothing else changed

    cells.setText("FZHEKOU", 2, "x");
    EXPECT_FALSE(type("FPRICE", "5", 2).refreshTotals);
    EXPECT_EQ(at("FPRICE", 2), "5");
    EXPECT_EQ(at("FAMOUNT", 2), "");

    // Column 0 (line numbers) runs no rule.
    QString value = QStringLiteral("7");
    EXPECT_FALSE(SaleLineCellValidate(*db, cells, 0, 1, value, "").refreshTotals);
    EXPECT_EQ(value, "7");
}

TEST_F(SaleLineRulesTest, TypedCodeFillsTheOneProductWithItAndGoesToTheQuantity)
{
    SysParas.DEFAULTSHUILV = QStringLiteral("13");
    InsertProduct(*db, 1, "LS-6", "螺丝", "M6", "个", "不锈钢");
    InsertProduct(*db, 2, "DP", "垫片", "8mm", "片");
    InsertProduct(*db, 3, "dp", "垫片", "10mm", "片"); // shares the code in other letter case

    CellValidateOutcome out = type("FBIANMA", " ls-6");
    EXPECT_TRUE(out.refreshTotals);
    EXPECT_EQ(out.moveToCol, cells.findCol("FQTY"));
    EXPECT_EQ(at("FXINGHAO"), "螺丝");
    EXPECT_EQ(at("FGUIGE"), "M6");
    EXPECT_EQ(at("FNAME"), "不锈钢");
    EXPECT_EQ(at("FUNIT"), "个");
    EXPECT_EQ(at("FSHUILV"), "13");
    EXPECT_EQ(at("FLinkProperty1"), "属性LS-6");
    EXPECT_EQ(at("FBIANMA"), " ls-6"); // the typed code stays

    out = type("FBIANMA", "DP", 2);
    EXPECT_TRUE(out.refreshTotals);
    EXPECT_EQ(out.moveToCol, 0);
    EXPECT_EQ(at("FXINGHAO", 2), "");

    out = type("FBIANMA", "nothing", 3);
    EXPECT_EQ(out.moveToCol, 0);
    EXPECT_EQ(at("FXINGHAO", 3), "");

    out = type("FBIANMA", "  ", 3);
    EXPECT_FALSE(out.refreshTotals);
}

TEST_F(SaleLineRulesTest, DropDownPickFillsTheLineByKeyOrByNameAndGuige)
{
    SysParas.AutoFillPrice = QStringLiteral("0"); // the pick's prices are tested below
    InsertProduct(*db, 1, "LS-6", "螺丝", "M6");
    cells.setText("FQTY", 1, "5");
    cells.setText("FAMOUNT", 1, "50.00");
    cells.setText("FPRICE2", 1, "1");
    cells.setText("FPRICE", 1, "10.00");
    ASSERT_TRUE(
        SaleLineTakeDropDownProduct(*db, cells, 1, {"1", "", "LS-6", "ls-6", "", "螺丝", "M6"}));
    EXPECT_EQ(at("FBIANMA"), "LS-6");
    EXPECT_EQ(at("FXINGHAOPYM"), "ls-6");
    EXPECT_EQ(at("FQTY"), "");
    EXPECT_EQ(at("FAMOUNT"), "");
    EXPECT_EQ(at("FPRICE2"), "");
    EXPECT_EQ(at("FPRICE"), "10.00"); // without price filling the price stays

    ASSERT_TRUE(SaleLineTakeDropDownProduct(*db, cells, 2, {"", "", "", "", "", " 螺丝", "M6 "}));
    EXPECT_EQ(at("FBIANMA", 2), "LS-6");
    EXPECT_FALSE(SaleLineTakeDropDownProduct(*db, cells, 3, {"", "", "", "", "", "旧品", "X"}));
    EXPECT_FALSE(SaleLineTakeDropDownProduct(*db, cells, 3, {"99", "", "", "", "", "", ""}));
    EXPECT_EQ(at("FXINGHAO", 3), "");
}

// A past line names its product by name and size as they were typed then: the pick
// finds the product whatever the letter case, and an empty size finds one stored as
// NULL or as "".
TEST_F(SaleLineRulesTest, DropDownPickOfAPastLineFindsItsProductInAnyCaseAndWithoutSize)
{
    SysParas.AutoFillPrice = QStringLiteral("0");
    InsertProduct(*db, 10, "BT", "Bolt", "M6");
    InsertProduct(*db, 11, "NT", "Nut", "");
    InsertProduct(*db, 12, "WS", "Washer", "");
    db->exec("update cqproduct set FGuige=NULL where FModelID=11");
    const struct {
        const char *name, *guige, *code;
    } cases[] = {
        {"bolt", "m6", "BT"}, {"BOLT", "M6", "BT"}, {"nUT", "", "NT"}, {"Washer", "", "WS"}};
    int row = 0;
    for (const auto &c : cases) {
        if (++row > cells.lastRow())
            cells.addRow();
        EXPECT_TRUE(
            SaleLineTakeDropDownProduct(*db, cells, row, {"", "", "", "", "", c.name, c.guige}))
            << c.name;
        EXPECT_EQ(at("FBIANMA", row), c.code) << c.name;
    }
}

} // namespace

// Products added by the picker or a barcode: the row after the last line with a product, the
// product's fields, and prices and the barcode quantity as the parameters say.
class AddedProductTest : public BillDbTest {
protected:
    const QStringList fields = {"FBIANMA",    "FNAME",         "FXINGHAO",   "FGUIGE",
                                "FUNIT",      "FUNIT2",        "FSHUILV",    "FLinkProperty1",
                                "FQTY",       "FPRICE",        "FAMOUNT",    "FAmountBefore",
                                "FZhekou",    "FZhekouAmount", "FQTY2",      "FPRICE2",
                                "FTJAmount1", "FTJAmount2",    "FTJAmount3", "FGRCB"};

    void SetUp() override
    {
        BillDbTest::SetUp();
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#0.00");
        SysParas.DEFAULTSHUILV = QStringLiteral("13");
        SysParas.AutoFillPrice = QStringLiteral("1");
        SysParas.PRICEZHEKOU = QStringLiteral("0");
        SysParas.PriceSource = QStringLiteral("销售价1");
        SysParas.TIAOMAINPUTQTY = QString();
        InsertProduct(*db, 7, "LS-6", "螺丝", "M6", "个", "不锈钢");
        db->exec("update cqproduct set FSalePrice1=100 where FModelID=7");
    }
    void add(MemoryLineCells &cells, int row, const QString &customer = QStringLiteral("甲"))
    {
        SaleLineAddProduct(*db, cells, row, *ProductById(*db, "7"), customer);
    }
};

TEST_F(AddedProductTest, GoesAfterTheLastLineWithANameOrSize)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, const char *>> lines; // row, field holding text
        int expected;
    };
    const Case cases[] = {
        {"empty grid", {}, 1},
        {"lines 1 and 3 of 5", {{1, "FXINGHAO"}, {3, "FGUIGE"}}, 4},
        {"a line in the last row", {{5, "FXINGHAO"}}, 6},
        // A description alone is no product: the next product overwrites that line.
        {"description below the last line", {{2, "FXINGHAO"}, {3, "FNAME"}}, 3},
    };
    for (const Case &c : cases) {
        MemoryLineCells cells(fields, 5);
        for (const auto &[row, field] : c.lines)
            cells.setText(QString::fromLatin1(field), row, QStringLiteral("x"));
        EXPECT_EQ(RowForAddedProduct(cells), c.expected) << c.name;
    }
}

TEST_F(AddedProductTest, FillsTheProductAndPricesByTheParameters)
{
    InsertCustomer(*db, QStringLiteral("甲"), QStringLiteral("J"));
    db->exec("update picuslink set FZHEKOU=0.9 where fname='甲'");
    struct Case {
        const char *name, *autoFill, *priceZhekou, *barcodeQty, *customer;
        const char *price, *qty, *amount, *cost;
    };
    const Case cases[] = {
        {"plain price", "1", "0", "", "甲", "100", "", "", "3.5"},
        {"customer's rate", "1", "1", "", "甲", "90", "", "", "3.5"},
        // Without a customer where the rate wants one, the prices stay as they were.
        {"rate without customer", "1", "1", "", "", "old", "5", "old", "3.5"},
        {"barcode quantity", "1", "0", "1", "甲", "100", "1.00", "100.00", "3.5"},
        {"no price filling", "0", "0", "1", "甲", "old", "5", "old", "old"},
    };
    for (const Case &c : cases) {
        SysParas.AutoFillPrice = QString::fromUtf8(c.autoFill);
        SysParas.PRICEZHEKOU = QString::fromUtf8(c.priceZhekou);
        SysParas.TIAOMAINPUTQTY = QString::fromUtf8(c.barcodeQty);
        MemoryLineCells cells(fields, 2);
        for (const char *f : {"FPRICE", "FAMOUNT", "FGRCB", "FZhekou", "FQTY2", "FPRICE2",
                              "FTJAmount1", "FZhekouAmount"})
            cells.setText(QString::fromLatin1(f), 1, QStringLiteral("old"));
        cells.setText("FQTY", 1, "5");
        add(cells, 1, QString::fromUtf8(c.customer));
        const auto at = [&](const char *f) { return cells.text(QString::fromLatin1(f), 1); };
        EXPECT_EQ(at("FBIANMA"), "LS-6") << c.name;
        EXPECT_EQ(at("FXINGHAO"), "螺丝") << c.name;
        EXPECT_EQ(at("FNAME"), "不锈钢") << c.name;
        EXPECT_EQ(at("FSHUILV"), "13") << c.name;
        EXPECT_EQ(at("FLinkProperty1"), "属性LS-6") << c.name;
        for (const char *emptied : {"FZhekou", "FZhekouAmount", "FQTY2", "FTJAmount1"})
            EXPECT_EQ(at(emptied), "") << c.name << " " << emptied;
        EXPECT_EQ(at("FPRICE"), c.price) << c.name;
        EXPECT_EQ(at("FQTY"), c.qty) << c.name;
        EXPECT_EQ(at("FAMOUNT"), c.amount) << c.name;
        EXPECT_EQ(at("FGRCB"), c.cost) << c.name;
    }
}

TEST_F(AddedProductTest, BarcodeQuantityPricesTheLineWithTheMasks)
{
    SysParas.TIAOMAINPUTQTY = QStringLiteral("1");
    db->exec("update cqproduct set FSalePrice1=12.5 where FModelID=7");
    MemoryLineCells cells(fields, 1);
    add(cells, 1);
    EXPECT_EQ(cells.text("FQTY", 1), "1.00");
    EXPECT_EQ(cells.text("FAMOUNT", 1), "12.50");
    EXPECT_EQ(cells.text("FAmountBefore", 1), "12.50");
    // A barcode quantity that is no number ends the fill with the product written.
    SysParas.TIAOMAINPUTQTY = QStringLiteral("eins");
    MemoryLineCells other(fields, 1);
    add(other, 1);
    EXPECT_EQ(other.text("FXINGHAO", 1), "螺丝");
    EXPECT_EQ(other.text("FPRICE", 1), "12.5");
    EXPECT_EQ(other.text("FAMOUNT", 1), "");
}
