// A line's weight is its quantity times the product's unit weight, whichever rule set the
// quantity (a typed one, the derived-quantity inputs, the size, the pieces, the amount by unit)
// and whenever the line's product changes (its code, name or size corrected). In every bill
// window that has the rules (delivery note, return, order, goods in, goods out), typed into the
// cells as a user types them, and in the weight the saved bill and its copy store. The lines an
// import takes over weigh what they take: the open part of an order line in a delivery note, the
// open part of a delivery line in a goods-out bill.

#include "EveryBillEditor.h"

#include "../bills/ImportOrderSupport.h"

#include "stock/frmimportsale.h"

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

// 螺母 M8 (P002) weighs 0.55 a piece and comes 12 to a package; PLATE 2*3 weighs 0.5; 螺栓 M6
// (P001) 0.6, 垫圈 20 (P005) 1.05, 螺栓 M10 (P006) 0.9, SHIM M6 (P007) 0.25; 标签 空白 (P008) has
// no unit weight.
const Case kCases[] = {
    {"a quantity typed", [] {}, {{"FBIANMA", "P001"}, {"FQTY", "10"}}, "10.00", "6.00"},
    {"the product's code corrected",
     [] {},
     {{"FBIANMA", "P001"}, {"FQTY", "10"}, {"FBIANMA", "P005"}},
     "10.00",
     "10.50"},
    {"the product's name corrected",
     [] {},
     {{"FBIANMA", "P001"}, {"FQTY", "10"}, {"FXINGHAO", "SHIM"}},
     "10.00",
     "2.50"},
    {"the product's size corrected",
     [] {},
     {{"FBIANMA", "P001"}, {"FQTY", "10"}, {"FGUIGE", "M10"}},
     "10.00",
     "9.00"},
    {"a product without unit weight leaves no weight, as its quantity typed does",
     [] {},
     {{"FBIANMA", "P001"}, {"FQTY", "10"}, {"FBIANMA", "P008"}},
     "10.00",
     ""},
    {"a weight typed for a product without unit weight stays",
     [] {},
     {{"FBIANMA", "P008"}, {"FQTY", "10"}, {"FWEIGHT", "33"}, {"FPRICE", "2"}},
     "10.00",
     "33"},
    {"the same product typed again keeps a weight typed",
     [] {},
     {{"FBIANMA", "P001"}, {"FQTY", "10"}, {"FWEIGHT", "7"}, {"FBIANMA", "P001"}},
     "10.00",
     "7"},
    {"a product on a line without quantity weighs nothing yet",
     [] {},
     {{"FBIANMA", "P001"}},
     "",
     ""},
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
        struct P {
            int id;
            const char *code, *name, *guige;
            QVariant weight; // none: no unit weight
        };
        for (const P &p : {P{1, "P001", "螺栓", "M6", 0.6}, P{5, "P005", "垫圈", "20", 1.05},
                           P{6, "P006", "螺栓", "M10", 0.9}, P{7, "P007", "SHIM", "M6", 0.25},
                           P{8, "P008", "标签", "空白", QVariant()}}) {
            InsertProduct(*db, p.id, QString::fromLatin1(p.code), QString::fromUtf8(p.name),
                          QString::fromUtf8(p.guige));
            if (p.weight.isValid())
                db->exec("update cqproduct set FWeight=? where FModelID=?", {p.weight, p.id});
        }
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
        auto storedWeight = [&] {
            return db
                ->scalar(
                    QStringLiteral("select sum(abs(fweight)) from %1 where FInterID=?").arg(table),
                    {w->l_InterID})
                .toDouble();
        };
        EXPECT_NEAR(storedWeight(), weights, 1e-9);
        EXPECT_EQ(w->pweight->text(), QString::number(weights, 'f', 2));
        // A copy of the bill keeps every line's quantity, product and so weight.
        const QString original = w->l_InterID;
        w->ncopyClick();
        ASSERT_TRUE(w->SaveBill()) << messages->texts().join('\n').toStdString();
        EXPECT_NE(w->l_InterID, original);
        EXPECT_NEAR(storedWeight(), weights, 1e-9);
        for (const char *t : {"cqsalebill", "cqorderbill", "cqstockbill"})
            db->exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    }
}

// A line an import takes over in part or whole: its product, quantity, what has gone already and
// what it weighs; then what the import takes and what that weighs.
struct TakenLine {
    const char *name, *guige;
    double qty, gone, weight;
    const char *takenQty, *takenWeight;
};

const TakenLine kTaken[] = {
    // 100 of 120 gone: the 20 left weigh 20 x 0.6, not the whole line's 72.
    {"螺栓", "M6", 120, 100, 72, "20.00", "12.00"},
    // A part weighs by the product's unit weight, whatever the whole line weighed.
    {"螺栓", "M10", 10, 4, 8, "6.00", "5.40"},
    // Taken whole, a line keeps its weight, also one typed by hand.
    {"螺栓", "M6", 10, 0, 7, "10.00", "7.00"},
    // Without a unit weight to go by, a part takes its share of the weight typed for the line.
    {"标签", "空白", 10, 6, 50, "4.00", "20.00"},
    {"自制件", "X", 8, 2, 4, "6.00", "3.00"},
};

TEST_F(LineWeightTest, AnImportedPartOfALineWeighsWhatThatPartWeighs)
{
    // The imported lines as the window shows them, the footer's total, and as the bill stores
    // them (goods out negated).
    auto expectTaken = [&](TfrmBillEditor &w) {
        DataGrid &g = *w.advgrid;
        const int qtyCol = FindGridCol(g, QStringLiteral("FQTY"));
        const int weightCol = FindGridCol(g, QStringLiteral("FWEIGHT"));
        const int taken = int(std::size(kTaken));
        // The empty lines of a new bill follow the imported ones.
        ASSERT_GT(g.lastDataRow(), taken);
        for (int r = taken + 1; r <= g.lastDataRow(); ++r)
            EXPECT_EQ(g.cells(qtyCol, r) + g.cells(weightCol, r), "") << r;
        double total = 0;
        for (int r = 1; r <= taken; ++r) {
            const TakenLine &t = kTaken[r - 1];
            SCOPED_TRACE(std::string(t.name) + " " + t.guige);
            EXPECT_EQ(g.cells(qtyCol, r), t.takenQty);
            EXPECT_EQ(g.cells(weightCol, r), t.takenWeight);
            total += std::stod(t.takenWeight);
        }
        EXPECT_EQ(w.pweight->text(), QString::number(total, 'f', 2));
        messages->clear();
        ASSERT_TRUE(w.SaveBill()) << messages->texts().join('\n').toStdString();
        Query q = db->query(QStringLiteral("select abs(fweight) from %1 where FInterID=? "
                                           "order by FEntryID")
                                .arg(QString::fromLatin1(w.traits().table)),
                            {w.l_InterID});
        for (const TakenLine &t : kTaken) {
            ASSERT_TRUE(q.next());
            EXPECT_NEAR(q.value(0).toDouble(), std::stod(t.takenWeight), 1e-9) << t.name;
        }
    };

    {
        SCOPED_TRACE("order lines into a delivery note");
        std::vector<OrderLine> lines;
        for (const TakenLine &t : kTaken)
            lines.push_back({QString::fromUtf8(t.name),
                             t.qty,
                             t.gone,
                             2,
                             {{"fguige", QString::fromUtf8(t.guige)}, {"FWeight", t.weight}}});
        InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-05"), lines);
        auto note = std::make_unique<TfrmSaleBill>();
        ShowActive(*note);
        messages->answer(true); // a new bill in edit mode is asked about first
        dialogs->setHandler([](QDialog &dialog) {
            auto &d = dynamic_cast<TfrmImportOrder &>(dialog);
            ListPeriod(d, QDate(2024, 3, 1), QDate(2024, 3, 31));
            QStringList all;
            for (int i = 1; i <= int(std::size(kTaken)); ++i)
                all << QStringLiteral("1:%1").arg(i);
            TickAndImport(d, all);
        });
        note->findChild<QToolButton *>(QStringLiteral("spImport"))->click();
        dialogs->setHandler({});
        expectTaken(*note);
    }
    {
        SCOPED_TRACE("delivery lines into a goods-out bill");
        std::vector<Values> lines;
        for (const TakenLine &t : kTaken)
            lines.push_back({{"fxinghao", QString::fromUtf8(t.name)},
                             {"fguige", QString::fromUtf8(t.guige)},
                             {"fqty", t.qty},
                             {"fprice", 2.0},
                             {"famount", 2 * t.qty},
                             {"FWeight", t.weight},
                             {"FOutQty", t.gone}});
        InsertBillRows(*db, 50, 1,
                       {{"fbillno", QStringLiteral("XS-50")},
                        {"fcs", QStringLiteral("甲公司")},
                        {"FDate", QDate::currentDate().toString(u"yyyy-MM-dd")},
                        {"FBillStatus", QStringLiteral("未打印")}},
                       lines);
        auto out = std::make_unique<TfrmOutStockBill>();
        ShowActive(*out);
        dialogs->setHandler([](QDialog &dialog) {
            auto &d = dynamic_cast<TfrmImportSale &>(dialog);
            const int check = FindGridCol(*d.advgrid, QStringLiteral("FCHECK"));
            for (int r = 1; r <= d.advgrid->lastDataRow(); ++r)
                if (d.advgrid->hasCheckBox(check, r))
                    d.advgrid->setChecked(check, r, true);
            d.spImport->click();
        });
        out->findChild<QToolButton *>(QStringLiteral("spImport"))->click();
        dialogs->setHandler({});
        expectTaken(*out);
    }
}

} // namespace
