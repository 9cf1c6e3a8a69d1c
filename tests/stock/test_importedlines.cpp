// Typing after an import, in every bill window that imports lines: open order lines into a
// delivery note, open delivery lines and open return lines into a goods-out bill, each through
// its pick dialog. The imported lines come with the empty lines of a new bill below them; a
// user's click on the white below the last row and a typed product code or price start a new
// line; Enter from the end of the last imported line and Down from it go on into the next line
// as on a new bill; a key typed over a filled cell of an imported line replaces that cell as in
// any line. No imported line ever changes by what is typed below it.

#include "EveryBillEditor.h"

#include "../bills/ImportOrderSupport.h"
#include "stock/frmimportsale.h"

#include <QAbstractButton>
#include <QToolButton>

#include <functional>
#include <set>

using namespace vorda;
using namespace vorda::test;

namespace {

int colOf(const DataGrid &g, const char *field)
{
    return FindGridCol(g, QString::fromLatin1(field));
}

// Every cell of a row, its line number included.
QStringList rowCells(const DataGrid &g, int row)
{
    QStringList cells;
    for (int c = 0; c < g.colCount(); ++c)
        cells << g.cells(c, row);
    return cells;
}

bool isEmptyRow(const DataGrid &g, int row)
{
    for (int c = 1; c < g.colCount(); ++c)
        if (!g.cells(c, row).trimmed().isEmpty())
            return false;
    return true;
}

// The cells that tie an imported line to the line it came from: a line typed by hand has none.
const char *const kLinkFields[] = {"FQuoteInterID", "FQuoteEntryID", "FSaleInterID",
                                   "FSaleEntryID"};

class ImportedLinesTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        SetKeyboardTypingParameters();
        // A new bill of five empty lines: the window shows white below them.
        SysParas.DefRowCount = QStringLiteral("6");
        db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型')");
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        InsertProduct(*db, 4, QStringLiteral("004"), QStringLiteral("螺母"), QStringLiteral("M8"));
        // An open order line, and a delivery note and a return of this month with open lines.
        InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                    {{QStringLiteral("螺丝"), 10, 4.0, 2.5}});
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const auto sale = [&](qint64 id, int type, const char *number, double qty) {
            std::vector<Values> lines;
            for (int i = 1; i <= 2; ++i)
                lines.push_back({{"fbianma", QStringLiteral("LS-%1").arg(i)},
                                 {"fxinghao", QStringLiteral("螺丝")},
                                 {"fguige", QStringLiteral("M%1").arg(i)},
                                 {"funit", QStringLiteral("个")},
                                 {"fqty", qty * i},
                                 {"fprice", 2.5},
                                 {"famount", 2.5 * qty * i},
                                 {"FOutQty", 0.0}});
            InsertBillRows(*db, id, type,
                           {{"fbillno", QString::fromLatin1(number)},
                            {"fcs", QStringLiteral("甲公司")},
                            {"FDate", today},
                            {"FBillStatus", QStringLiteral("未打印")}},
                           lines);
        };
        sale(11, 1, "XS-11", 4);
        sale(12, 2, "TH-12", -3);
    }

    // One import: the window it goes into and how its 引入 is driven.
    struct Case {
        const char *what;
        std::function<std::unique_ptr<TfrmBillEditor>()> make;
        std::function<void(ImportedLinesTest &, TfrmBillEditor &)> import;
        int lines; // what it brings
    };

    // Ticks the listed sales lines (bill id, line) and imports them; `type` 2 lists returns.
    static std::function<void(ImportedLinesTest &, TfrmBillEditor &)>
    saleLines(int type, std::vector<std::pair<int, int>> lines)
    {
        return [type, lines](ImportedLinesTest &t, TfrmBillEditor &w) {
            t.dialogs->setHandler([&](QDialog &shown) {
                auto &d = dynamic_cast<TfrmImportSale &>(shown);
                if (d.l_type != type) {
                    d.l_type = type;
                    d.sprefresh->click();
                }
                for (auto [id, entry] : lines)
                    for (int r = 1; r <= d.advgrid->lastDataRow(); ++r)
                        if (d.advgrid->cells(1, r) == QString::number(id) &&
                            d.advgrid->cells(2, r) == QString::number(entry))
                            d.advgrid->setChecked(3, r, true);
                d.spImport->click();
            });
            w.findChild<QToolButton *>(QStringLiteral("spImport"))->click();
            t.dialogs->setHandler({});
        };
    }

    static const std::vector<Case> &cases()
    {
        static const std::vector<Case> all = {
            {"one order line into a delivery note", [] { return std::make_unique<TfrmSaleBill>(); },
             [](ImportedLinesTest &t, TfrmBillEditor &w) {
                 t.messages->answer(true); // the question about the new bill on screen
                 t.dialogs->setHandler([](QDialog &shown) {
                     auto &d = dynamic_cast<TfrmImportOrder &>(shown);
                     ListPeriod(d, QDate(2024, 3, 1), QDate(2024, 3, 31));
                     TickAndImport(d, {"1:1"});
                 });
                 w.findChild<QToolButton *>(QStringLiteral("spImport"))->click();
                 t.dialogs->setHandler({});
             },
             1},
            {"delivery lines into a goods-out bill",
             [] { return std::make_unique<TfrmOutStockBill>(); }, saleLines(1, {{11, 1}, {11, 2}}),
             2},
            {"return lines into a goods-out bill",
             [] { return std::make_unique<TfrmOutStockBill>(); }, saleLines(2, {{12, 2}}), 1},
        };
        return all;
    }

    // The window of the case shown as the active one, tall enough for white below its rows, with
    // the lines imported; `newBillLines` receives the empty lines it had as a new bill.
    std::unique_ptr<TfrmBillEditor> imported(const Case &c, int *newBillLines = nullptr)
    {
        auto w = c.make();
        w->resize(1100, 820);
        ShowActive(*w);
        if (newBillLines)
            *newBillLines = w->advgrid->lastDataRow();
        c.import(*this, *w);
        messages->clear();
        EXPECT_TRUE(w->b_IfEdit);
        for (int r = 1; r <= c.lines; ++r)
            EXPECT_FALSE(isEmptyRow(*w->advgrid, r)) << r;
        return w;
    }

    static std::vector<QStringList> lines(const DataGrid &g, int count)
    {
        std::vector<QStringList> out;
        for (int r = 1; r <= count; ++r)
            out.push_back(rowCells(g, r));
        return out;
    }

    // A user's click on the white below the last row, straight below the column's cells.
    static void clickBelowLastRow(DataGrid &g, int col)
    {
        const QRect last = g.visualRect(g.model()->index(g.lastDataRow() - 1, col - 1));
        ASSERT_TRUE(g.viewport()->rect().contains(last)) << "the last row is on screen";
        const QPoint at(last.center().x(), last.bottom() + 15);
        ASSERT_LT(at.y(), g.viewport()->height()) << "white below the last row";
        ASSERT_FALSE(g.indexAt(at).isValid());
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, at);
    }

    static void typeAndEnter(QWidget &w, const QString &text)
    {
        typeText(w, text);
        press(w, Qt::Key_Return);
    }
};

TEST_F(ImportedLinesTest, TheImportedLinesComeWithTheEmptyLinesOfANewBill)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        int newBill = 0;
        auto w = imported(c, &newBill);
        const DataGrid &g = *w->advgrid;
        EXPECT_EQ(newBill, 5);
        ASSERT_EQ(g.lastDataRow(), c.lines + newBill);
        for (int r = 1; r <= g.lastDataRow(); ++r) {
            EXPECT_EQ(isEmptyRow(g, r), r > c.lines) << r;
            EXPECT_EQ(g.cells(0, r), QString::number(r)) << r;
        }
    }
}

// The current cell was on the first imported line before the click: what is typed after the
// click below must not reach it, whichever column the click was under.
TEST_F(ImportedLinesTest, AClickBelowTheLastRowAndTypingStartANewLine)
{
    struct Typed {
        const char *field, *text, *shown;
    };
    for (const Case &c : cases()) {
        for (const Typed &t : {Typed{"FBIANMA", "004", "004"}, Typed{"FPRICE", "1", "1.00"}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + t.field);
            auto w = imported(c);
            DataGrid &g = *w->advgrid;
            const int col = colOf(g, t.field);
            ASSERT_TRUE(g.isColumnShown(col));
            g.setFocus();
            g.setCurrentCell(col, 1);
            const std::vector<QStringList> before = lines(g, c.lines);

            clickBelowLastRow(g, col);
            EXPECT_EQ(g.row(), c.lines + 1);
            EXPECT_EQ(g.col(), col);
            typeAndEnter(*w, QString::fromLatin1(t.text));

            EXPECT_EQ(lines(g, c.lines), before);
            EXPECT_EQ(g.cells(col, c.lines + 1), QString::fromLatin1(t.shown));
            if (t.field == std::string("FBIANMA")) {
                EXPECT_EQ(g.cells(colOf(g, "FXINGHAO"), c.lines + 1), "螺母");
                EXPECT_EQ(g.cells(colOf(g, "FGUIGE"), c.lines + 1), "M8");
            }
            for (int r = c.lines + 2; r <= g.lastDataRow(); ++r)
                EXPECT_TRUE(isEmptyRow(g, r)) << r;

            // Clicked below again: the line after the new one, never one that holds something.
            clickBelowLastRow(g, colOf(g, "FBIANMA"));
            EXPECT_EQ(g.row(), c.lines + 2);
            typeAndEnter(*w, QStringLiteral("004"));
            EXPECT_EQ(g.cells(colOf(g, "FXINGHAO"), c.lines + 2), "螺母");
            EXPECT_EQ(lines(g, c.lines), before);
            EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
        }
    }
}

// Each window is first typed as a new bill, then imported into: Enter from the last column shown
// and Down from the last line take the user into the next, empty line in both, adding no row.
TEST_F(ImportedLinesTest, EnterAndDownFromTheLastImportedLineGoOnAsOnANewBill)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        auto w = c.make();
        w->resize(1100, 820);
        ShowActive(*w);
        DataGrid &g = *w->advgrid;
        const int code = colOf(g, "FBIANMA");
        const int end = g.lastShownCol();
        // From the last line that holds something: Enter at its end, then Down from its code.
        const auto goOn = [&](int last) {
            const int rows = g.lastDataRow();
            g.setFocus();
            g.setCurrentCell(end, last);
            press(*w, Qt::Key_Return);
            EXPECT_EQ(g.row(), last + 1);
            EXPECT_EQ(g.col(), code);
            g.setCurrentCell(code, last);
            press(*w, Qt::Key_Down);
            EXPECT_EQ(g.row(), last + 1);
            EXPECT_EQ(g.col(), code);
            EXPECT_EQ(g.lastDataRow(), rows);
            typeAndEnter(*w, QStringLiteral("004"));
            EXPECT_EQ(g.cells(colOf(g, "FXINGHAO"), last + 1), "螺母");
        };
        {
            SCOPED_TRACE("a new bill");
            g.setFocus();
            g.setCurrentCell(code, 1);
            typeAndEnter(*w, QStringLiteral("004"));
            goOn(1);
        }
        {
            SCOPED_TRACE("imported");
            c.import(*this, *w);
            messages->clear();
            const std::vector<QStringList> before = lines(g, c.lines);
            goOn(c.lines);
            EXPECT_EQ(lines(g, c.lines), before);
        }
    }
}

// The imported line and a copy of it typed by hand (no link to where it came from) take the same
// key over the same filled cell: each cell ends the same in both, the key replacing the price.
TEST_F(ImportedLinesTest, AKeyOverAFilledCellOfAnImportedLineWorksAsInAnyLine)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        auto w = imported(c);
        DataGrid &g = *w->advgrid;
        const int copy = c.lines + 1;
        std::set<int> links;
        for (const char *field : kLinkFields)
            if (const int col = colOf(g, field); col > 0)
                links.insert(col);
        for (int col = 1; col < g.colCount(); ++col)
            if (!links.count(col))
                g.setCells(col, copy, g.cells(col, 1));
        const std::vector<QStringList> others = lines(g, c.lines);
        const int price = colOf(g, "FPRICE");
        ASSERT_FALSE(g.cells(price, 1).isEmpty());
        for (int row : {1, copy}) {
            g.setFocus();
            g.setCurrentCell(price, row);
            typeAndEnter(*w, QStringLiteral("3"));
        }
        EXPECT_EQ(g.cells(price, 1), "3.00");
        for (int col = 1; col < g.colCount(); ++col) {
            if (!links.count(col)) {
                EXPECT_EQ(g.cells(col, 1), g.cells(col, copy)) << col;
            }
        }
        for (int col : links)
            EXPECT_EQ(g.cells(col, 1), others[0][col]) << col;
        for (int r = 2; r <= c.lines; ++r)
            EXPECT_EQ(rowCells(g, r), others[size_t(r - 1)]) << r;
    }
}

} // namespace
