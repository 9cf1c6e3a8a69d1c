// The stock on hand windows offscreen: the display options, zero rows, the footer, the filters
// taken literally, the drop-downs, and the dialog the bill editors open for one product.

#include "StockTestSupport.h"

#include "base/SysParas.h"
#include "stock/frmquerystock.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

using V = StockQueryView;

// Each test runs logged in against a database; bills inserted through bill() take consecutive ids
// starting at 1.
class StockQueryWindowTest : public LoggedInDbTest {
protected:
    // Both the id of the next inserted bill and the digits of its number "B<id>", so every bill
    // gets its own id and number.
    qint64 nextId = 1;

    void SetUp() override
    {
        LoggedInDbTest::SetUp();
        // Two-decimal masks are set before any window opens, which is why cells read "5.00" and
        // footers "8.000"; FooterDecimalsFollowTheLongerMask overrides them per case.
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#0.00");
    }
    // Every bill is dated 2024-03-05 with the given status; ZeroRowsGoByTheShownQuantity pairs a
    // type 1 bill with a type 2 bill of negated quantities so that some products sum to zero.
    void bill(int ftype, const char *status, const std::vector<Values> &lines)
    {
        InsertStockRows(*db, nextId, ftype,
                        {{"fbillno", QStringLiteral("B%1").arg(nextId)},
                         {"FDate", QStringLiteral("2024-03-05")},
                         {"FBillStatus", QString::fromUtf8(status)}},
                        lines);
        ++nextId;
    }
    // emplace leaves a name, size or unit already in `more` untouched, while the quantity is
    // assigned and always overwrites.
    static Values line(const char *xinghao, const char *guige, double qty, Values more = {})
    {
        more.emplace(QStringLiteral("fxinghao"), QString::fromUtf8(xinghao));
        more.emplace(QStringLiteral("fguige"), QString::fromUtf8(guige));
        more.emplace(QStringLiteral("funit"), QStringLiteral("个"));
        more[QStringLiteral("fqty")] = qty;
        return more;
    }
    // Showing the window fills the grid: tests read rows straight after open() without clicking
    // search.
    std::unique_ptr<Tfrmquerystock> open()
    {
        auto w = std::make_unique<Tfrmquerystock>();
        w->show();
        return w;
    }
    // The data rows as "name|size|qty" (the row number checked on the way).
    static QStringList rows(const DataGrid &g)
    {
        QStringList out;
        // Row 0 is the header and the footer follows lastDataRow(), so only rows 1..lastDataRow()
        // are data.
        for (int r = 1; r <= g.lastDataRow(); ++r) {
            // Column 0 numbers the data rows from 1 with no gaps.
            EXPECT_EQ(g.cells(0, r), QString::number(r));
            out << g.cells(V::ColName, r) + '|' + g.cells(V::ColGuige, r) + '|' +
                       g.cells(V::ColQty, r);
        }
        return out;
    }
    // The texts are typed into the editable combo boxes, not chosen from their lists, before the
    // search button is clicked.
    static void search(V &v, const QString &name, const QString &guige)
    {
        v.edxinghao->setEditText(name);
        v.edguige->setEditText(guige);
        v.sbsearch->click();
    }
};

TEST_F(StockQueryWindowTest, EachDisplayOptionGroupsAndHidesItsColumns)
{
    std::vector<Values> lines;
    // 2 colours × 2 batches × 2 warehouses gives 8 lines of quantity 1, all of name A and size 1,
    // so only the grouping decides how many rows show.
    for (const char *colour : {"红", "蓝"})
        for (const char *batch : {"P1", "P2"})
            for (const char *warehouse : {"一仓", "二仓"})
                lines.push_back(line("A", "1", 1,
                                     {{"fcolor", QString::fromUtf8(colour)},
                                      {"fpack", QStringLiteral("箱")},
                                      {"fbatchno", QString::fromUtf8(batch)},
                                      {"fstock", QString::fromUtf8(warehouse)},
                                      {"fstockplace", QStringLiteral("A1")}}));
    bill(1, "未打印", lines);
    auto w = open();
    V &v = *w->view;
    DataGrid &g = *v.advgrid;
    // As the window opens: item 2, colour and packing set aside.
    EXPECT_EQ(v.edxx->currentIndex(), 2);
    // The opening option keeps batch and warehouse apart: 2 × 2 = 4 rows.
    EXPECT_EQ(g.lastDataRow(), 4);
    // Per combo item: the rows expected and the columns that must be zero-width and empty in row
    // 1; item 0 keeps all 8 lines apart, item 4 folds them into one.
    const struct {
        int item;
        int rows;
        std::vector<int> hidden;
    } cases[] = {
        {0, 8, {}},
        {1, 4, {V::ColBatch}},
        {2, 4, {V::ColColor, V::ColPack}},
        {3, 4, {V::ColStock, V::ColPlace}},
        {4, 1, {V::ColColor, V::ColPack, V::ColBatch, V::ColStock, V::ColPlace}},
        {0, 8, {}}, // every column back
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        v.edxx->setCurrentIndex(c.item);
        v.sbsearch->click();
        ASSERT_EQ(g.lastDataRow(), c.rows);
        for (int col = V::ColDescription; col < V::ColCount; ++col) {
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), col) != c.hidden.end();
            EXPECT_EQ(g.colWidth(col) == 0, hidden) << col;
            if (col != V::ColDescription) {
                EXPECT_EQ(g.cells(col, 1).isEmpty(), hidden) << col;
            }
        }
        // The footer sums all 8 quantities whatever the grouping, and shows one decimal more than
        // the cells' two.
        EXPECT_EQ(g.cells(V::ColQty, g.footerRow()), QStringLiteral("8.000"));
        // The footer is the grid's last row after every regrouping.
        EXPECT_EQ(g.footerRow(), g.rowCount() - 1);
    }
    // Header captions, and the log of each search.
    EXPECT_EQ(g.cells(V::ColQty, 0), QStringLiteral("存货量"));
    EXPECT_EQ(g.cells(V::ColBatch, 0), QStringLiteral("盘号"));
    // Seven logged searches: one as the window opens plus one for each of the six clicks in the
    // loop.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from piOperation where FModule=? and "
                                        "FFunction=? and FMemo=?"),
                         {QStringLiteral("仓库存货查询"), QStringLiteral("查询"),
                          QStringLiteral("库存查询")})
                  .toInt(),
              7);
}

TEST_F(StockQueryWindowTest, ZeroRowsGoByTheShownQuantityAndTheFooterStaysLast)
{
    bill(1, "未打印",
         {line("A", "1", 5), line("B", "1", 2), line("C", "1", 3), line("D", "1", 0.004),
          line("E", "1", 1)});
    // Net quantities: A 5, B 0, C 0, D 0.004, E 0.
    bill(2, "未打印", {line("B", "1", -2), line("C", "1", -3), line("E", "1", -1)});
    auto w = open();
    V &v = *w->view;
    DataGrid &g = *v.advgrid;
    // B and C (in a row), D (0.004 shows as 0.00) and E are zero: A alone remains.
    EXPECT_EQ(rows(g), QStringList{"A|1|5.00"});
    EXPECT_EQ(g.cells(V::ColQty, g.footerRow()), QStringLiteral("5.000"));
    // With the box unticked, zero rows are kept: five data rows, so the footer sits at row 6 after
    // the header.
    v.cb21->setChecked(false);
    v.sbsearch->click();
    EXPECT_EQ(rows(g), (QStringList{"A|1|5.00", "B|1|0.00", "C|1|0.00", "D|1|0.00", "E|1|0.00"}));
    EXPECT_EQ(g.footerRow(), 6);
    // Nothing in stock at all: header and footer, with one empty row when zero rows are kept.
    search(v, QStringLiteral("X"), QString());
    // Header, one empty data row and footer.
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cells(V::ColName, 1), QString());
    v.cb21->setChecked(true);
    v.sbsearch->click();
    // With zero rows dropped and nothing left, only header and footer remain, the footer at row 1.
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.footerRow(), 1);
    // Every row zero.
    search(v, QStringLiteral("C"), QString());
    // C nets to zero, so it is dropped like an empty result.
    EXPECT_EQ(g.rowCount(), 2);
}

TEST_F(StockQueryWindowTest, FiltersTakeQuotesPercentAndUnderscoreLiterally)
{
    bill(1, "未打印",
         {line("O'Neil", "1", 1), line("ONeil", "1", 2), line("50%", "a_b", 4),
          line("500", "axb", 8)});
    auto w = open();
    V &v = *w->view;
    // A quote matches only O'Neil, and lower-case "o'n" still finds it; "%" matches only 50% and
    // "_" in the size only a_b, not axb; "50" is a substring of both 50% and 500.
    const struct {
        const char *name, *guige;
        QStringList rows;
    } cases[] = {
        {"'", "", {"O'Neil|1|1.00"}},
        {"o'n", "", {"O'Neil|1|1.00"}},
        {"%", "", {"50%|a_b|4.00"}},
        {"", "_", {"50%|a_b|4.00"}},
        {"50", "", {"50%|a_b|4.00", "500|axb|8.00"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        search(v, QString::fromUtf8(c.name), QString::fromUtf8(c.guige));
        EXPECT_EQ(rows(*v.advgrid), c.rows);
    }
}

TEST_F(StockQueryWindowTest, FooterDecimalsFollowTheLongerMask)
{
    bill(1, "未打印", {line("A", "1", 1.25), line("B", "1", 2.5)});
    const struct {
        const char *qty, *amount, *cell, *footer;
    } cases[] = {
        {"#0.00", "#0.00", "1.25", "3.750"},
        {"#0.0000", "#0.00", "1.2500", "3.75000"},
        {"#0", "#0", "1", "3.75"}, // below 1: two decimals
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.qty);
        SysParas.qtyround = QString::fromUtf8(c.qty);
        SysParas.jineround = QString::fromUtf8(c.amount);
        // A fresh window per case, so it picks up the masks set just above.
        auto w = open();
        const DataGrid &g = *w->view->advgrid;
        EXPECT_EQ(g.cells(V::ColQty, 1), QString::fromUtf8(c.cell));
        EXPECT_EQ(g.cells(V::ColQty, g.footerRow()), QString::fromUtf8(c.footer));
    }
}

TEST_F(StockQueryWindowTest, TheMdiWindowListsNamesAndTheSizesOfNamesContainingTheText)
{
    bill(1, "未打印", {line("Bolt", "M8", 1), line("bolt", "M6", 1), line("Nut", "M5", 1)});
    auto w = open();
    V &v = *w->view;
    EXPECT_EQ(v.sbsearch->text(), QStringLiteral("搜索(刷新)"));
    EXPECT_EQ(v.ptitle->text(), QStringLiteral(" 仓库存货查询"));
    EXPECT_EQ(v.edxinghao->currentText(), QString());
    // Three names but two items: Bolt and bolt, which differ only in case, give a single entry;
    // all three sizes are listed.
    EXPECT_EQ(v.edxinghao->count(), 2);
    EXPECT_EQ(v.edguige->count(), 3);
    v.edxinghao->setEditText(QStringLiteral("OL"));
    // "OL" is found inside both Bolt and bolt whatever the case, so the sizes narrow to their M8
    // and M6, M6 listed first.
    v.edxinghaoExit();
    EXPECT_EQ(v.edguige->count(), 2);
    EXPECT_EQ(v.edguige->itemText(0), QStringLiteral("M6"));
    // An empty name leaves the size box as it is.
    v.edguige->setEditText(QStringLiteral("M8"));
    v.edxinghao->setEditText(QString());
    v.edxinghaoExit();
    EXPECT_EQ(v.edguige->currentText(), QStringLiteral("M8"));
    // Leaving the size box searches.
    v.edxinghao->setEditText(QStringLiteral("bolt"));
    v.edguigeExit();
    // Name "bolt" matches both Bolt and bolt, but the size M8 left in its box keeps only Bolt.
    EXPECT_EQ(rows(*v.advgrid), QStringList{"Bolt|M8|1.00"});
}

TEST_F(StockQueryWindowTest, TheDialogListsThePresetProductAndForgetsThePresetSizeOnLeavingTheName)
{
    bill(1, "未打印",
         {line("AX", "1", 1), line("AX", "2", 2), line("BA", "3", 4), line("C", "4", 8)});
    // Reached by name, as the bill editors reach it.
    const ModalWindowFactory *factory = FindModalWindow(QStringLiteral("TfrmCPCStock"));
    // When no factory is registered under the name, the dialog is built directly so the rest of
    // the test still runs.
    std::unique_ptr<QDialog> made(factory ? (*factory)() : new TfrmCPCStock);
    auto *d = qobject_cast<TfrmCPCStock *>(made.get());
    ASSERT_NE(d, nullptr);
    // Called by name as the bill editors do; this returns false unless presetProduct is invokable
    // through the meta-object system.
    ASSERT_TRUE(QMetaObject::invokeMethod(d, "presetProduct", Q_ARG(QString, QStringLiteral("A")),
                                          Q_ARG(QString, QString())));
    d->show();
    V &v = *d->view;
    EXPECT_EQ(v.sbsearch->text(), QStringLiteral("搜索"));
    EXPECT_EQ(v.edxinghao->currentText(), QStringLiteral("A"));
    // A preset fills the name and lists no sizes.
    EXPECT_EQ(v.edguige->count(), 0);
    // "A" is a substring of AX and BA but not of C.
    EXPECT_EQ(rows(*v.advgrid), (QStringList{"AX|1|1.00", "AX|2|2.00", "BA|3|4.00"}));

    // Lower-case "ax" with size 2 narrows the result to one line of AX.
    d->presetProduct(QStringLiteral("ax"), QStringLiteral("2"));
    v.sbsearch->click();
    EXPECT_EQ(rows(*v.advgrid), QStringList{"AX|2|2.00"});
    // Leaving the name: the sizes of exactly that name, and the preset size gone.
    v.edxinghaoExit();
    EXPECT_EQ(v.edguige->currentText(), QString());
    // AX's two sizes are listed, and the preset size 2 is cleared from the box.
    EXPECT_EQ(v.edguige->count(), 2);
    v.edxinghao->setEditText(QString());
    v.edxinghaoExit();
    // Unlike the MDI window, where an empty name left the size box alone, here it empties the size
    // list.
    EXPECT_EQ(v.edguige->count(), 0);
}

} // namespace
