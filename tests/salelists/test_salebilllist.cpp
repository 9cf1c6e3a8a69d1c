// The sales bill list's searches, subtotal rows and footer, without the window, on both engines.
#include "SaleListFixture.h"
#include "TestDb.h"

#include "base/SysParas.h"
#include "salelists/SaleBillList.h"
#include "lists/ui_BillListGrid.h"
#include "lists/ReportRows.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// The date range every search in this file uses; it spans all of March, so the 23:59 note on the
// 31st counts and a note of 1 April does not.
const DateRange kMarch{QDate(2026, 3, 1), QDate(2026, 3, 31)};

// Every test gets a fresh schema database with the sale-list history added, and fixed rounding
// masks; expected texts such as "2.00" and "0.500" depend on those masks.
class SaleListTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        AddSaleListHistory(*db);
        // SysParas is global, and some tests below change its masks; SetUp runs before each test,
        // so each one starts again from two decimals for quantity, price and amount and three for
        // weight.
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.priceround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#0.00");
        SysParas.weighrround = QStringLiteral("#0.000");
    }

    // By default there are no search words, the user sees every maker's bills and the user name is
    // empty, so restriction by maker only applies where a test passes false.
    ListResult search(SaleListKind kind, SaleListView view, const QString &words = QString(),
                      bool seesAll = true, const QString &user = QString())
    {
        return SearchSaleList(*db, kind, view, kMarch, words, seesAll, user);
    }

    // Gives one id per result row, so in the Lines view a bill of two lines appears twice, e.g.
    // {11, 11, 10}.
    static QList<qint64> ids(const ListResult &r)
    {
        QList<qint64> out;
        for (int i = 0; i < r.rows(); ++i)
            out << r.billId(i);
        return out;
    }

    // Finds the field by name in the result's member; an unknown field records a failure and
    // returns "?", so the next comparison also fails and names the field.
    static QString cell(const ListResult &r, int row, const char *field)
    {
        const int f = r.member().fieldIndex(QString::fromLatin1(field));
        EXPECT_GE(f, 0) << field;
        return f < 0 ? QStringLiteral("?") : r.cellText(row, f);
    }
};

TEST_F(SaleListTest, EachMemberListsItsRowsWithCellsByTheirRules)
{
    // One expectation: the ids every row of the search must give, in order, and the cell texts of
    // one chosen row.
    struct Case {
        SaleListKind kind;
        SaleListView view;
        QList<qint64> ids;
        int row;
        std::vector<std::pair<const char *, const char *>> cells;
    };
    using K = SaleListKind;
    using V = SaleListView;
    const Case cases[] = {
        // The note dated on the last day at 23:59 is in, the one of the day after is not;
        // newest first, lines in order; a 0 shows empty; the profit is (price - cost) × qty.
        {K::Delivery,
         V::Lines,
         {11, 11, 10},
         0,
         {{"fqty", "2.00"},
          {"fprice", "1.50"},
          {"famount", "3.00"},
          {"flirun", "1.00"},
          {"fweight", "0.500"},
          {"fmemo", "急件"},
          {"FBillStatus", "未打印"}}},
        {K::Delivery, V::Lines, {11, 11, 10}, 1, {{"fqty", ""}, {"fprice", ""}, {"flirun", ""}}},
        {K::Delivery, V::Bills, {11, 10}, 0, {{"fqty", "2.00"}, {"famount", "3.00"}}},
        // Returns are stored negative and shown positive.
        {K::Return, V::Lines, {20}, 0, {{"fqty", "3.00"}, {"famount", "6.00"}, {"fcs", "甲公司"}}},
        {K::Return, V::Bills, {20}, 0, {{"fqty", "3.00"}, {"famount", "6.00"}}},
        {K::Order,
         V::Lines,
         {30, 30},
         0,
         {{"FEntryID", "1"}, {"FOUTQTY", "2"}, {"FNOOUTQTY", "3"}, {"fqty", "5.00"}}},
        {K::Order, V::Lines, {30, 30}, 1, {{"FEntryID", "2"}, {"FOUTQTY", ""}, {"FNOOUTQTY", "1"}}},
        {K::Order, V::Bills, {30}, 0, {{"fqty", "6.00"}, {"FNOOUTQTY", "4"}, {"famount", "12.00"}}},
    };
    for (const Case &c : cases) {
        // Kind and view are printed as their integer values, so a failure names the enum by
        // number.
        SCOPED_TRACE(QStringLiteral("%1/%2 row %3")
                         .arg(static_cast<int>(c.kind))
                         .arg(static_cast<int>(c.view))
                         .arg(c.row)
                         .toStdString());
        const ListResult r = search(c.kind, c.view);
        // A wrong id list makes the row index point at another line, so the whole test stops here
        // instead of comparing cells.
        ASSERT_EQ(ids(r), c.ids);
        for (const auto &[field, text] : c.cells)
            EXPECT_EQ(cell(r, c.row, field), QString::fromUtf8(text)) << field;
    }
}

TEST_F(SaleListTest, WordsAreFoundInTheListedColumnsOnlyAndTakenLiterally)
{
    struct Case {
        const char *words;
        SaleListView view;
        QList<qint64> ids;
    };
    const Case cases[] = {
        {"急件", SaleListView::Lines, {11, 11}},           // fmemo is listed
        {"红色", SaleListView::Lines, {}},                 // fcolor is not
        {"甲公司 螺丝", SaleListView::Lines, {11}},        // both words on one line
        {"  甲公司    螺丝  ", SaleListView::Lines, {11}}, // runs of blanks
        {"甲公司 垫片", SaleListView::Lines, {}},          // each word somewhere, never together
        {"%", SaleListView::Lines, {10}},
        {"_", SaleListView::Lines, {10}},
        {"'", SaleListView::Lines, {10}},
        {"\\", SaleListView::Lines, {10}},
        {"50%_", SaleListView::Lines, {10}},
        {"xs1", SaleListView::Lines, {11, 11, 10}}, // letters in any case
        {"螺丝", SaleListView::Bills, {11}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(ids(search(SaleListKind::Delivery, c.view, QString::fromUtf8(c.words))), c.ids);
    }
    // A per-bill row sums the matching lines only.
    const ListResult bill = search(SaleListKind::Delivery, SaleListView::Bills, U("螺母"));
    ASSERT_EQ(ids(bill), (QList<qint64>{11}));
    EXPECT_EQ(cell(bill, 0, "fqty"), QString());
}

TEST_F(SaleListTest, OnlyDeliveryNotesAreRestrictedToTheirMaker)
{
    struct Case {
        SaleListKind kind;
        bool seesAll;
        const char *user;
        QList<qint64> ids;
    };
    // Return and order lists ignore seesAll and the user: 张三 and 李四 still get every row of their
    // kind.
    const Case cases[] = {
        {SaleListKind::Delivery, false, "张三", {11, 11}},
        {SaleListKind::Delivery, false, "王五", {}},
        {SaleListKind::Delivery, true, "王五", {11, 11, 10}},
        {SaleListKind::Order, false, "张三", {30, 30}},
        {SaleListKind::Return, false, "李四", {20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(ids(search(c.kind, SaleListView::Lines, QString(), c.seesAll, U(c.user))), c.ids);
    }
}

TEST_F(SaleListTest, StatusColoursComeFromTheirParameters)
{
    // One parameter is a colour name, one is $00BBGGRR hex and one is unreadable. "$00FF8000"
    // gives blue FF, green 80 and red 00, so RGB (0, 128, 255). The unreadable value gives no
    // colour, as does a status with no parameter.
    SysParas.COLOR_WDY = QStringLiteral("clRed");
    SysParas.COLOR_YDY = QStringLiteral("$00FF8000");
    SysParas.COLOR_YQH = QStringLiteral("rubbish");
    EXPECT_EQ(StatusRowColor(U("未打印")), (Rgb{255, 0, 0}));
    EXPECT_EQ(StatusRowColor(U("已打印")), (Rgb{0, 128, 255}));
    EXPECT_EQ(StatusRowColor(U("已签回")), std::nullopt);
    EXPECT_EQ(StatusRowColor(U("其它")), std::nullopt);
}

// A long list is held in blocks and pieces that never move, and a list let go leaves them to the
// next: every value must read back as it went in across their boundaries, a row too long for the
// room left in its piece included, and a later, shorter list must show none of the earlier one.
TEST(ListResultStore, EveryValueReadsBackAcrossBlocksPiecesAndReuse)
{
    // A member whose two text fields and two numeric fields alternate. addRow takes the texts and
    // the numbers each in field order, so the Qty field at index 1 holds no text.
    const ListMember member{"k",
                            "",
                            nullptr,
                            "",
                            "d",
                            {},
                            {{"fa", ListCellRule::Text},
                             {"fqty", ListCellRule::Qty},
                             {"fb", ListCellRule::Text},
                             {"fprice", ListCellRule::Price}},
                            {},
                            "",
                            {},
                            {}};
    // Row 0 is a multiple of 997, so the very first row is already a long one.
    auto textA = [](int r) {
        // Every 997th row holds more than the room a piece keeps for a row.
        return QStringLiteral("行%1").arg(r) +
               (r % 997 == 0 ? QString(70000, QLatin1Char('x')) : QString());
    };
    auto textB = [](int r) { return r % 3 == 0 ? QString() : QStringLiteral("乙%1").arg(r % 7); };
    // Ids start at 1,000,000. r × 0.5 and −r × 0.25 are exact in a double, which lets check
    // compare numbers with ==.
    auto fill = [&](int rows) {
        ListResult result(member);
        for (int r = 0; r < rows; ++r)
            result.addRow(1000000 + r, {textA(r), textB(r)}, {r * 0.5, -r * 0.25});
        return result;
    };
    auto check = [&](const ListResult &result, int rows) {
        ASSERT_EQ(result.rows(), rows);
        // Reporting stops after five bad rows, so a broken store does not flood the log with up to
        // 150,000 failures.
        int wrong = 0;
        for (int r = 0; r < rows && wrong < 5; ++r) {
            const bool ok = result.billId(r) == 1000000 + r && result.text(r, 0) == textA(r) &&
                            result.text(r, 2) == textB(r) && result.number(r, 1) == r * 0.5 &&
                            result.number(r, 3) == -r * 0.25 && result.text(r, 1).isEmpty();
            if (!ok) {
                ++wrong;
                ADD_FAILURE() << "row " << r << " of " << rows << ": "
                              << result.text(r, 0).left(20).toStdString() << " / "
                              << result.text(r, 2).toStdString();
            }
        }
    };
    // 150,000 rows: more than two blocks of ids and numbers, several pieces of texts.
    {
        const ListResult big = fill(150000);
        check(big, 150000);
        // The copy is checked on its own, so it must read the same values as the source.
        const ListResult copy = big;
        check(copy, 150000);
    }
    // Each list here is built after the big one has been released. The 0-row case checks that no
    // earlier row shows through; 70,000 rows take the long-row path again at every 997th row.
    for (const int rows : {3, 0, 70000, 2}) {
        SCOPED_TRACE(rows);
        const ListResult again = fill(rows);
        check(again, rows);
    }
}

class SaleListGridTest : public SaleListTest {
protected:
    DataGrid grid;

    // Loads the grid's columns for the result's gridKey, then fills the grid from the search
    // result, with or without subtotal rows.
    void fill(SaleListKind kind, SaleListView view, bool subtotals, const QString &words = {})
    {
        const ListResult r = search(kind, view, words);
        LoadGridColumns(*db, grid, QString::fromUtf8(r.member().gridKey), 3);
        FillListGrid(grid, r, subtotals);
    }
    QString at(const char *field, int row)
    {
        // Looks up the column by field name, so the tests don't depend on the column order in the
        // layout.
        return grid.cells(FindGridCol(grid, QString::fromLatin1(field)), row);
    }
    QStringList numbers()
    {
        // Row 0 is the title, so the numbering column is read from row 1 through the last data
        // row; the footer is not included.
        QStringList n;
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            n << grid.cells(0, r);
        return n;
    }
};

TEST_F(SaleListGridTest, SubtotalRowsFollowEachBillAndTheFooterSumsTheLinesOnly)
{
    // Bill 11 of two lines, then bill 10 of one line.
    fill(SaleListKind::Delivery, SaleListView::Lines, true);
    // Numbers count grid rows, not lines: rows 1 and 2 are bill 11, row 3 is its subtotal, row 4
    // is bill 10, row 5 is its subtotal and row 6 is the footer. Subtotal rows stay unnumbered.
    EXPECT_EQ(numbers(), (QStringList{"1", "2", "", "4", ""}));
    const int footer = grid.footerRow();
    EXPECT_EQ(footer, 6);
    EXPECT_EQ(at("fcs", 3), U("本单小计"));
    EXPECT_EQ(grid.rowColor(3), QColor(255, 128, 255));
    // Bill 11 has lines of 2 and 0, so its subtotal is 2.00; bill 10's single line of 1 gives the
    // 1.00 checked below.
    EXPECT_EQ(at("fqty", 3), "2.00");
    EXPECT_EQ(at("famount", 3), "3.00");
    EXPECT_EQ(at("fweight", 3), "0.500");
    EXPECT_EQ(at("fqty", 5), "1.00");
    // The later line of bill 11 keeps its id and line fields, not its header fields.
    EXPECT_EQ(at("FInterID", 2), "11");
    EXPECT_EQ(at("fbillno", 2), "");
    EXPECT_EQ(at("fxinghao", 2), U("螺母"));
    EXPECT_EQ(at("fbillno", 1), "XS11");
    // The footer: the lines' sums with three decimals ("#0.00" masks), and its label.
    EXPECT_EQ(at("fqty", footer), "3.000");
    EXPECT_EQ(at("fcs", footer), U("合计"));
    EXPECT_EQ(at("FInterID", footer), "");
    // Subtotal and footer rows give no bill id, so actions on those rows find no bill.
    EXPECT_EQ(ListRowBillId(grid, 3), "");
    EXPECT_EQ(ListRowBillId(grid, footer), "");
    EXPECT_EQ(ListRowBillId(grid, 2), "11");
}

TEST_F(SaleListGridTest, SubtotalsAreSummedFromValuesNotFromRoundedCells)
{
    // With the seeded order rows gone, bill 40 is the only order in March.
    db->exec(QStringLiteral("delete from cqorderbill"));
    for (int e = 1; e <= 3; ++e)
        InsertRow(*db, "cqorderbill",
                  {{"FInterID", 40},
                   {"FEntryID", e},
                   {"FDate", QStringLiteral("2026-03-02")},
                   {"fcs", U("丁")},
                   {"fqty", 0.333},
                   {"famount", e == 3 ? -2.0 : 1.0}});
    fill(SaleListKind::Order, SaleListView::Lines, true);
    EXPECT_EQ(numbers(), (QStringList{"1", "2", "3", ""}));
    // Each line shows 0.333 as 0.33. The subtotal is 0.999, which rounds to 1.00; adding the shown
    // cells would give 0.99. The amounts 1 + 1 − 2 sum to zero.
    EXPECT_EQ(at("fqty", 1), "0.33");
    EXPECT_EQ(at("fqty", 4), "1.00");
    EXPECT_EQ(at("famount", 4), ""); // a zero sum shows empty
    // Every order line carries an unticked box.
    const int check = FindGridCol(grid, QStringLiteral("FCHECK"));
    // The check column must be found and must not be column 0, which holds the row numbers.
    ASSERT_GT(check, 0);
    EXPECT_TRUE(grid.hasCheckBox(check, 1));
    EXPECT_FALSE(grid.isChecked(check, 1));
    EXPECT_FALSE(grid.hasCheckBox(check, 4));
}

TEST_F(SaleListGridTest, AnEmptyResultLeavesTheTitleOneUnnumberedRowAndTheFooter)
{
    // The words match nothing, so the grid has only the title at row 0, one blank unnumbered row
    // at 1 and the footer at 2.
    fill(SaleListKind::Delivery, SaleListView::Lines, true, QStringLiteral("nothing-like-it"));
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cells(0, 1), "");
    EXPECT_EQ(at("fcs", 2), U("合计"));
    // A zero footer still shows its digits, unlike a zero subtotal, which shows empty.
    EXPECT_EQ(at("fqty", 2), "0.000");
}

TEST_F(SaleListGridTest, FooterDecimalsFollowTheLongerOfTheQuantityAndPriceMasks)
{
    struct Case {
        const char *qty;
        const char *price;
        const char *footer;
    };
    // Each case gives the quantity mask, the price mask and the footer text expected for the
    // lines' total of 3.
    const Case cases[] = {
        {"#0.00", "#0.00", "3.000"},
        {"#0.000", "#0.00", "3.0000"},
        {"#,##0.00", "#0", "3.000000"},
        {"#0", "#0", "3.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qty);
        SysParas.qtyround = QString::fromLatin1(c.qty);
        SysParas.priceround = QString::fromLatin1(c.price);
        // Without subtotals the three lines are numbered 1 to 3, and the footer follows them
        // directly.
        fill(SaleListKind::Delivery, SaleListView::Lines, false);
        EXPECT_EQ(at("fqty", grid.footerRow()), QString::fromLatin1(c.footer));
        EXPECT_EQ(numbers(), (QStringList{"1", "2", "3"}));
    }
}

} // namespace
