// A line's weight is its quantity times the product's unit weight, whichever rule set the
// quantity: the derived-quantity inputs, the size, the pieces, the amount by unit. In every bill
// window that has the rules (delivery note, return, order, goods in, goods out), typed into the
// cells as a user types them, and in the weight the saved bill stores.

#include "EveryBillEditor.h"

#include <cmath>
#include <functional>

using namespace vorda;
using namespace vorda::test;

namespace {

// What a case types into one line, in order.
struct Typed {
    const char *field;
    const char *text;
};

struct Case {
    const char *what;
    std::function<void()> parameters; // the switches of the rules the case needs
    std::vector<Typed> typed;
    const char *qty;    // the quantity the rules leave
    const char *weight; // that quantity times the product's unit weight
};

// 螺母 M8 (P002) weighs 0.55 a piece and comes 12 to a package; PLATE 2*3 weighs 0.5.
const Case kCases[] = {
    {"derived input 1 after a typed quantity",
     [] {},
     {{"FBIANMA", "P002"}, {"FQTY", "4"}, {"FTDQTY1", "3"}},
     "3.00",
     "1.65"},
    {"two derived inputs multiplied",
     [] {},
     {{"FBIANMA", "P002"}, {"FQTY", "4"}, {"FTDQTY1", "2"}, {"FTDQTY2", "2.5"}},
     "5.00",
     "2.75"},
    {"derived inputs added, the fourth typed",
     [] { SysParas.TUIDAOSUANFA = QStringLiteral("1"); },
     {{"FBIANMA", "P002"}, {"FQTY", "4"}, {"FTDQTY4", "7"}},
     "7.00",
     "3.85"},
    {"a derived quantity divided",
     [] { SysParas.GuigeToQtyFM = QStringLiteral("4"); },
     {{"FBIANMA", "P002"}, {"FQTY", "1"}, {"FTDQTY1", "8"}},
     "2.00",
     "1.10"},
    {"a derived quantity priced by its unit leaves no quantity",
     [] { SysParas.GGAUTOUNITCALC = QStringLiteral("1"); },
     {{"FBIANMA", "P002"}, {"FQTY", "4"}, {"FTDQTY1", "3"}},
     "",
     "0.00"},
    {"a price with amounts by unit leaves no quantity",
     [] { SysParas.GGAUTOUNITCALC = QStringLiteral("1"); },
     {{"FBIANMA", "P002"}, {"FQTY", "4"}, {"FPRICE", "6"}},
     "",
     "0.00"},
    {"the size typed gives the quantity of the product of that size",
     [] {
         SysParas.GuigeToQty = QStringLiteral("1");
         SysParas.GuigeToQtyFG = QStringLiteral("*");
     },
     {{"FXINGHAO", "PLATE"}, {"FQTY", "4"}, {"FGUIGE", "2*3"}},
     "6.00",
     "3.00"},
    {"pieces", [] {}, {{"FBIANMA", "P002"}, {"FQTY", "4"}, {"FJIANQTY", "2"}}, "24.00", "13.20"},
};

class LineWeightTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型')");
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        InsertProduct(*db, 2, QStringLiteral("P002"), QStringLiteral("螺母"), QStringLiteral("M8"));
        InsertProduct(*db, 3, QStringLiteral("P003"), QStringLiteral("PLATE"),
                      QStringLiteral("2*3"));
        db->exec("update cqproduct set FWeight=0.55, FJIANQTY=12 where FModelID=2");
        db->exec("update cqproduct set FWeight=0.5 where FModelID=3");
        defaults();
    }

    static void defaults()
    {
        SetKeyboardTypingParameters();
        SysParas.TUIDAOSUANFA = QStringLiteral("0");
        SysParas.GuigeToQty = QStringLiteral("0");
        SysParas.GuigeToQtyFG = QStringLiteral("*");
        SysParas.GuigeToQtyFM = QStringLiteral("1");
        SysParas.GGAUTOUNITCALC = QStringLiteral("0");
    }

    // Types into the line's cell of `field` as a user does; a column the shipped layout hides is
    // shown first, as a layout that uses it shows it.
    static void typeInto(QWidget &w, DataGrid &g, int row, const char *field, const QString &text)
    {
        const int col = FindGridCol(g, QString::fromLatin1(field));
        ASSERT_GT(col, 0) << field;
        if (!g.isColumnShown(col))
            g.setColWidth(col, 70);
        TypeIntoCell(w, g, col, row, text);
    }
};

TEST_F(LineWeightTest, TheWeightFollowsEveryQuantityARuleSetsInEveryEditor)
{
    for (const BillEditorKind &e : EveryBillEditor()) {
        SCOPED_TRACE(e.what);
        auto w = e.make();
        ShowActive(*w);
        w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
        DataGrid &g = *w->advgrid;
        const int qtyCol = FindGridCol(g, QStringLiteral("FQTY"));
        const int weightCol = FindGridCol(g, QStringLiteral("FWEIGHT"));
        ASSERT_GT(weightCol, 0);
        // Goods priced by their unit have no quantity: a layout for them does not require one.
        ASSERT_NE(g.colSettings(qtyCol), nullptr);
        g.colSettings(qtyCol)->FNULL = 0;

        double weights = 0;
        int row = 0;
        for (const Case &c : kCases) {
            SCOPED_TRACE(c.what);
            ++row;
            while (g.lastDataRow() < row)
                g.addRow();
            c.parameters();
            for (const Typed &t : c.typed)
                typeInto(*w, g, row, t.field, QString::fromUtf8(t.text));
            defaults();
            EXPECT_EQ(g.cells(qtyCol, row), c.qty);
            EXPECT_EQ(g.cells(weightCol, row), c.weight);
            weights += c.weight[0] ? std::stod(c.weight) : 0;
        }

        messages->clear();
        ASSERT_TRUE(w->SaveBill()) << messages->texts().join('\n').toStdString();
        const QString table = QString::fromLatin1(w->traits().table);
        const double stored =
            db->scalar(
                  QStringLiteral("select sum(abs(fweight)) from %1 where FInterID=?").arg(table),
                  {w->l_InterID})
                .toDouble();
        EXPECT_NEAR(stored, weights, 1e-9);
        EXPECT_EQ(w->pweight->text(), QString::number(weights, 'f', 2));
        for (const char *t : {"cqsalebill", "cqorderbill", "cqstockbill"})
            db->exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    }
}

} // namespace
