// The keyboard path through the lines of every bill window (delivery note, return, order, goods
// in, goods out), offscreen, with a user's clicks and keys: a line typed, a click into the last
// column the user can see, a value typed there, Enter, the next product's code, Enter. The line
// ends at the last column shown, whatever the layout hides after it: what is typed next is the
// next line's product and never reaches a hidden column (an adjustment of the amount, a derived
// quantity), on screen or in the stored rows. F2 starts a new bill with the customer list closed.

#include "EveryBillEditor.h"

#include <QToolButton>

#include <cmath>
#include <functional>
#include <set>

using namespace vorda;
using namespace vorda::test;

namespace {

// How the user laid the line grid out.
struct Layout {
    const char *what;
    std::function<void(DataGrid &)> arrange;
};

int colOf(DataGrid &g, const char *field)
{
    return FindGridCol(g, QString::fromLatin1(field));
}

const Layout kLayouts[] = {
    {"as shipped: hidden columns after the note", [](DataGrid &) {}},
    {"the note dragged to the very end",
     [](DataGrid &g) { g.moveColumn(colOf(g, "FDESCRIPTION"), g.colCount() - 1); }},
    {"the note dragged before the weight, one column after it narrowed to 3 pixels",
     [](DataGrid &g) {
         g.moveColumn(colOf(g, "FDESCRIPTION"), colOf(g, "FWEIGHT"));
         g.setColWidth(colOf(g, "FWEIGHT") + 1, 3);
     }},
};

class BillEditorKeysTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型')");
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        InsertProduct(*db, 1, QStringLiteral("P001"), QStringLiteral("螺丝"), QStringLiteral("M6"));
        InsertProduct(*db, 2, QStringLiteral("P002"), QStringLiteral("螺母"), QStringLiteral("M8"));
        SetKeyboardTypingParameters();
    }

    // Types into the current cell and ends the edit with Enter, as a user does.
    static void typeAndEnter(QWidget &w, const QString &text)
    {
        typeText(w, text);
        press(w, Qt::Key_Return);
    }

    static void clickCell(DataGrid &g, int col, int row)
    {
        const QModelIndex i = g.model()->index(row - 1, col - 1);
        g.scrollTo(i);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(i).center());
    }
};

TEST_F(BillEditorKeysTest, EnterFromTheLastShownColumnGoesToTheNextLinesProductInEveryEditor)
{
    for (const BillEditorKind &e : EveryBillEditor()) {
        for (const Layout &l : kLayouts) {
            SCOPED_TRACE(std::string(e.what) + ", " + l.what);
            auto w = e.make();
            ShowActive(*w);
            w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
            DataGrid &g = *w->advgrid;
            l.arrange(g);
            const int code = colOf(g, "FBIANMA");
            const int end = g.lastShownCol();
            ASSERT_GT(end, 0);
            // Every cell made current on the way, by whatever key.
            std::set<int> hiddenVisits;
            QObject::connect(&g, &DataGrid::currentCellChanged, &g, [&](int col, int) {
                if (!g.isColumnShown(col))
                    hiddenVisits.insert(col);
            });

            // The first line: its product by code, then quantity and price.
            g.setFocus();
            g.setCurrentCell(code, 1);
            typeAndEnter(*w, QStringLiteral("P001"));
            EXPECT_EQ(g.cells(colOf(g, "FXINGHAO"), 1), "螺丝");
            g.setCurrentCell(colOf(g, "FQTY"), 1);
            typeAndEnter(*w, QStringLiteral("2.5"));
            g.setCurrentCell(colOf(g, "FPRICE"), 1);
            typeAndEnter(*w, QStringLiteral("4.5"));
            const int amount = colOf(g, "FAMOUNT");
            EXPECT_EQ(g.cells(amount, 1), "11.25");

            // A click into the last column shown, a value, Enter: the next line's product.
            clickCell(g, end, 1);
            ASSERT_EQ(g.col(), end);
            const bool note = end == colOf(g, "FDESCRIPTION");
            typeAndEnter(*w, note ? QStringLiteral("urgent") : QStringLiteral("1.5"));
            EXPECT_EQ(g.row(), 2);
            EXPECT_EQ(g.col(), code);
            typeAndEnter(*w, QStringLiteral("P002"));
            EXPECT_EQ(g.cells(code, 2), "P002");
            EXPECT_EQ(g.cells(colOf(g, "FXINGHAO"), 2), "螺母");
            EXPECT_EQ(g.cells(amount, 1), "11.25");
            EXPECT_EQ(g.cells(code, 1), "P001");
            for (int c = 1; c < g.colCount(); ++c) {
                if (!g.isColumnShown(c)) {
                    EXPECT_NE(g.cells(c, 1).trimmed(), "P002") << c;
                }
            }
            EXPECT_TRUE(hiddenVisits.empty()) << *hiddenVisits.begin();

            // Stored as shown: the first line's amount, the second line's product.
            g.setCurrentCell(colOf(g, "FQTY"), 2);
            typeAndEnter(*w, QStringLiteral("1"));
            messages->clear();
            ASSERT_TRUE(w->SaveBill()) << messages->texts().join('\n').toStdString();
            const QString table = QString::fromLatin1(w->traits().table);
            Query q = db->query(QStringLiteral("select fbianma,famount from %1 where FInterID=? "
                                               "order by FEntryID")
                                    .arg(table),
                                {w->l_InterID});
            QStringList codes;
            std::vector<double> amounts;
            while (q.next()) {
                codes << q.text(0);
                amounts.push_back(std::abs(q.value(1).toDouble()));
            }
            EXPECT_EQ(codes, QStringList({"P001", "P002"}));
            ASSERT_FALSE(amounts.empty());
            EXPECT_DOUBLE_EQ(amounts[0], 11.25);
            for (const char *t : {"cqsalebill", "cqorderbill", "cqstockbill"})
                db->exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        }
    }
}

// 新增F2 opens a new bill ready to type, as a fresh window does: the customer list is closed,
// although the new bill enters the customer box and gives it the default customer.
TEST_F(BillEditorKeysTest, F2StartsANewBillWithTheCustomerListClosedInEveryEditor)
{
    SysParas.DefaultCS = QStringLiteral("甲公司");
    for (const BillEditorKind &kind : EveryBillEditor()) {
        SCOPED_TRACE(kind.what);
        auto w = kind.make();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        if (!w->advcsgrid)
            continue;
        // A memo typed after the customer: work the new bill drops.
        auto *memo = qobject_cast<QLineEdit *>(w->headerControl(QStringLiteral("edmemo")));
        ASSERT_NE(memo, nullptr);
        memo->setFocus();
        typeText(*w, QStringLiteral("memo"));
        messages->answerSave(Msg::Choice::Discard);
        press(*w, Qt::Key_F2);
        EXPECT_EQ(memo->text(), "") << "a new bill";
        EXPECT_FALSE(w->advcsgrid->isVisible());
    }
}

} // namespace
