// The stock bill finder offscreen: its four searches, the keyword clause, the subtotals, the
// quick dates, the views, and the bill actions with their exact messages.

#include "StockTestSupport.h"

#include "base/DataModule.h"
#include "base/OutQty.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "stock/frmckcpbillmanagement.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridLayout.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// Wraps a UTF-8 literal as a QString; the Chinese names, statuses and messages compared below all
// go through it.
QString U(const char *text)
{
    return QString::fromUtf8(text);
}

// Each test gets the same four goods-in bills and two goods-out bills. It also gets bill openers
// that record calls instead of opening windows. It opens the finder through open(), so the
// finder's first search sees a fixed day.
class StockFinderTest : public BillDbTest {
protected:
    // Holds one "editor:id" entry per call of a registered opener, in call order. Tests use it to
    // check that an action reached the right editor or reached none.
    QStringList opened;

    void SetUp() override
    {
        BillDbTest::SetUp();
        for (QString *mask : {&SysParas.qtyround, &SysParas.priceround, &SysParas.jineround})
            *mask = QStringLiteral("#0.00");
        // "0" selects the lines view and "1" the bills view, as the keyword test maps them; any
        // other value is an unknown view.
        SysParas.BILLSHOWSTYLE = QStringLiteral("0");
        // With the default day of 31 March, the first test expects the from date to be 1 March,
        // thirty days earlier.
        SysParas.AutoSearchDay = QStringLiteral("30");
        // Both editor names get a lambda that captures this fixture. TearDown must therefore
        // unregister them before the fixture is gone.
        for (const char *editor : {"TfrmInStockBill", "TfrmOutStockBill"})
            RegisterBillOpener(QString::fromLatin1(editor),
                               [this, editor](const QString &id, QWidget *) {
                                   opened << QString::fromLatin1(editor) + ':' + id;
                               });
        // Goods in, March 2024: bill 1 of three lines, void bill 2 of two, bill 3 in January,
        // bill 4 written by a return (printed, fautoid); goods out: bills 5 and 6.
        in(1, "2024-03-05", "未打印", {{"A", 1, "红"}, {"A", 2, ""}, {"A", 3, ""}});
        // The second line's quantity of 0 is listed with an empty quantity cell, as "2|B|".
        in(2, "2024-03-20", "已作废", {{"B", 4, ""}, {"B", 0, ""}});
        // This bill is dated January, so it falls outside the default period and never appears in
        // the list.
        in(3, "2024-01-10", "未打印", {{"C", 1, ""}});
        // This bill is printed and has an fautoid of 77, so it gets the refusals for a printed
        // bill and for a system-made bill.
        in(4, "2024-03-06", "已打印", {{"D", 1, ""}}, 77);
        // Goods out (kind 2) stores negative quantity and amount; the finder is expected to show
        // them as 5.00 and 10.00.
        InsertStockRows(*db, 5, 2,
                        {{"fbillno", QStringLiteral("CC-5")},
                         {"FDate", QStringLiteral("2024-03-07")},
                         {"fstock", U("成品仓")},
                         {"FBillStatus", U("未打印")}},
                        {{{"fxinghao", QStringLiteral("E")},
                          {"fguige", QStringLiteral("1")},
                          {"fqty", -5.0},
                          {"fprice", 2.0},
                          {"famount", -10.0}}});
        // Bill 6 has no guige, price or amount, so its amount cell shows empty and its row reads
        // "6||1.00".
        InsertStockRows(*db, 6, 2,
                        {{"fbillno", QStringLiteral("CC-6")},
                         {"FDate", QStringLiteral("2024-03-08")},
                         {"fstock", U("成品仓")},
                         {"FBillStatus", U("未打印")}},
                        {{{"fxinghao", QStringLiteral("F")}, {"fqty", -1.0}}});
    }
    // Registering an empty function drops each recording opener, so no later test calls a lambda
    // that holds this destroyed fixture.
    void TearDown() override
    {
        for (const char *editor : {"TfrmInStockBill", "TfrmOutStockBill"})
            RegisterBillOpener(QString::fromLatin1(editor), {});
        BillDbTest::TearDown();
    }
    // One goods-in line: its guige, its quantity and its colour.
    struct L {
        const char *guige;
        double qty;
        const char *colour;
    };
    // Writes goods-in bill id as kind 1 with the number "JC-<id>". Every line is 螺丝 at price 2, so
    // each amount is 2 × qty, e.g. 6 for a quantity of 3.
    void in(qint64 id, const char *date, const char *status, const std::vector<L> &lines,
            qint64 autoId = 0)
    {
        std::vector<Values> rows;
        for (const L &l : lines)
            rows.push_back({{"fxinghao", QStringLiteral("螺丝")},
                            {"fguige", QString::fromUtf8(l.guige)},
                            {"fcolor", QString::fromUtf8(l.colour)},
                            {"fqty", l.qty},
                            {"fprice", 2.0},
                            {"famount", 2 * l.qty}});
        Values header{{"fbillno", QStringLiteral("JC-%1").arg(id)},
                      {"FDate", QString::fromLatin1(date)},
                      {"fstock", U("成品仓")},
                      {"fjingshou", id == 1 ? U("老王") : U("小李")},
                      {"FBillStatus", U(status)}};
        // An autoId of 0 leaves fautoid unset, so only bill 4 looks generated by another bill.
        if (autoId)
            header[QStringLiteral("fautoid")] = autoId;
        InsertStockRows(*db, id, 1, header, rows);
    }
    // The FixedToday lasts only until open returns. It covers construction and the search run
    // during it, which together set the default period.
    std::unique_ptr<Tfrmckcpbillmanagement> open(QDate day = QDate(2024, 3, 31))
    {
        const FixedToday today(day);
        auto w = std::make_unique<Tfrmckcpbillmanagement>();
        w->show();
        return w;
    }
    static QString cell(const DataGrid &g, const char *field, int row)
    {
        const int col = FindGridCol(g, QString::fromLatin1(field));
        return col > 0 ? g.cells(col, row) : QStringLiteral("<none>");
    }
    // Per data row: bill id (the row key), guige and quantity.
    static QStringList rows(const DataGrid &g)
    {
        QStringList out;
        for (int r = 1; r <= g.lastDataRow(); ++r)
            out << QString::number(g.rowKey(r)) + '|' + cell(g, "fguige", r) + '|' +
                       cell(g, "fqty", r);
        return out;
    }
    // Counts the operation-log entries written under one function name, such as 查询 for each
    // search.
    int logs(const char *function)
    {
        return db
            ->scalar(QStringLiteral("select count(*) from piOperation where FFunction=?"),
                     {U(function)})
            .toInt();
    }
    // Makes column 1 of the first row with that bill key current. A bill missing from the list
    // fails the test, but the test carries on.
    static void select(Tfrmckcpbillmanagement &w, qint64 bill)
    {
        for (int r = 1; r <= w.advgrid->lastDataRow(); ++r)
            if (w.advgrid->rowKey(r) == bill) {
                w.advgrid->setCurrentCell(1, r);
                return;
            }
        ADD_FAILURE() << "bill " << bill << " not listed";
    }
};

TEST_F(StockFinderTest, WithoutWordsEveryLineOfThePeriodIsListedVoidIncludedNewestFirst)
{
    auto w = open();
    // Thirty days back from 31 March.
    EXPECT_EQ(w->dtpfrom->date(), QDate(2024, 3, 1));
    // Rows come newest first. Void bill 2 is included, bill 3 (January) is left out, and bill 2's
    // 0-quantity line shows an empty quantity.
    EXPECT_EQ(rows(*w->advgrid),
              (QStringList{"4|D|1.00", "2|B|4.00", "2|B|", "1|A|1.00", "1|A|2.00", "1|A|3.00"}));
    const DataGrid &g = *w->advgrid;
    EXPECT_EQ(cell(g, "fstock", g.footerRow()), U("所有合计"));
    // The footer sums the listed quantities: 1 + 4 + 0 + 1 + 2 + 3 = 11.
    EXPECT_EQ(cell(g, "fqty", g.footerRow()), QStringLiteral("11.000"));
    // Opening the window ran exactly one search.
    EXPECT_EQ(logs("查询"), 1);

    // A search leaves the session's memory for the reports' groupings as it found it.
    Db &session = frmData->db();
    // The session setting is changed first, on PostgreSQL or SQLite as the database is. The check
    // below can then show that the search restored this value rather than a default.
    session.scalar(session.isPg() ? "select set_config('work_mem', '24MB', false)"
                                  : "PRAGMA cache_size = -3000");
    w->sbsearch->click();
    EXPECT_EQ(rows(*w->advgrid).size(), 6);
    EXPECT_EQ(session.scalarText(session.isPg() ? "select current_setting('work_mem')"
                                                : "select cache_size from pragma_cache_size"),
              session.isPg() ? "24MB" : "-3000");
}

TEST_F(StockFinderTest, WordsMustEachOccurInSomeFieldOfTheLine)
{
    auto w = open();
    // Every word must occur in some field of one line. 红 and 老王 both sit on bill 1's first line,
    // while 红 and 小李 never share a line. "jc-2" matches JC-2 regardless of case, and a lone %
    // matches nothing.
    const struct {
        const char *words;
        StockListView view;
        QStringList bills;
    } cases[] = {
        {"红 老王", StockListView::Lines, {"1"}},          // colour and handler
        {"红 小李", StockListView::Lines, {}},             // each in another bill
        {"jc-2 已作废", StockListView::Lines, {"2", "2"}}, // number (case aside) and status
        {"红", StockListView::Bills, {"1"}},               // one line matches its bill
        {"%", StockListView::Lines, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        // The view is read from the parameter at each search, so the same window switches between
        // the lines view and the bills view.
        SysParas.BILLSHOWSTYLE = c.view == StockListView::Lines ? "0" : "1";
        w->edsearchtext->setEditText(U(c.words));
        w->sbsearchClick();
        QStringList bills;
        // Only rows with a bill key are collected, so empty rows and subtotal rows are not
        // counted.
        for (int r = 1; r <= w->advgrid->lastDataRow(); ++r)
            if (w->advgrid->rowKey(r))
                bills << QString::number(w->advgrid->rowKey(r));
        EXPECT_EQ(bills, c.bills);
    }
}

TEST_F(StockFinderTest, GoodsOutShowsPositiveFiguresAndItsBillViewOldestFirst)
{
    auto w = open();
    // Index 1 is goods out; changing the kind searches again without a click.
    w->edtype->setCurrentIndex(1);
    // Bill 6 (8 March) comes before bill 5 (7 March), and the stored -5 shows as 5.00.
    EXPECT_EQ(rows(*w->advgrid), (QStringList{"6||1.00", "5|1|5.00"}));
    const DataGrid &g = *w->advgrid;
    EXPECT_EQ(cell(g, "famount", 2), QStringLiteral("10.00"));
    EXPECT_EQ(cell(g, "famount", 1), QString()); // 0 is shown empty
    // 5 + 1 = 6 in the footer.
    EXPECT_EQ(cell(g, "fqty", g.footerRow()), QStringLiteral("6.000"));
    SysParas.BILLSHOWSTYLE = QStringLiteral("1");
    w->sbsearchClick();
    // The bills view lists goods out oldest first, one row per bill, with no guige column.
    EXPECT_EQ(rows(*w->advgrid), (QStringList{"5|<none>|5.00", "6|<none>|1.00"}));
    EXPECT_EQ(cell(g, "famount", g.footerRow()), QStringLiteral("10.000"));
    // The goods-in bill view: newest first.
    w->edtype->setCurrentIndex(0);
    // Bill 1's three lines add up to 1 + 2 + 3 = 6.
    EXPECT_EQ(rows(*w->advgrid), (QStringList{"4|<none>|1.00", "2|<none>|4.00", "1|<none>|6.00"}));
}

TEST_F(StockFinderTest, SubtotalsFollowEachBillAndItsLaterLinesShowNoHeader)
{
    auto w = open();
    w->cbshowxiaoji->setChecked(true);
    w->sbsearchClick();
    const DataGrid &g = *w->advgrid;
    // Each bill is followed by a key-0 row holding its quantity sum: bill 2 gives 4 + 0 = 4, and
    // bill 1 gives 6.
    EXPECT_EQ(rows(g), (QStringList{"4|D|1.00", "0||1.00", "2|B|4.00", "2|B|", "0||4.00",
                                    "1|A|1.00", "1|A|2.00", "1|A|3.00", "0||6.00"}));
    EXPECT_EQ(cell(g, "fstock", 2), U("本单小计"));
    EXPECT_EQ(g.rowColor(2), QColor(255, 128, 255));
    // Bill 1's subtotal amount is 2 × (1 + 2 + 3) = 12.
    EXPECT_EQ(cell(g, "famount", 9), QStringLiteral("12.00"));
    EXPECT_EQ(cell(g, "fbillno", 6), QStringLiteral("JC-1"));
    // Rows 7 and 8 are bill 1's later lines: their header fields are blanked while their own
    // fields stay.
    for (int later : {7, 8}) {
        EXPECT_EQ(cell(g, "fbillno", later), QString());
        EXPECT_EQ(cell(g, "fstock", later), QString());
        EXPECT_EQ(cell(g, "fguige", later), QStringLiteral("A")); // a line's own field
    }
    // The footer still totals 11, so subtotal rows are not counted a second time.
    EXPECT_EQ(cell(g, "fqty", g.footerRow()), QStringLiteral("11.000"));
    // A subtotal row and the footer do nothing.
    for (int row : {2, g.footerRow()}) {
        w->advgrid->setCurrentCell(1, row);
        w->advgridDblClick();
        w->sbdeleteClick();
        w->nzuofeiClick();
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(StockFinderTest, QuickDatesSetBothPickersAndSearch)
{
    // LastYear from 15 March 2024 is expected to give the whole of March 2023. LastMonth from 31
    // March gives February, ending on the 29th because 2024 is a leap year.
    const struct {
        QDate today;
        QuickDate item;
        QDate from, to;
    } cases[] = {
        {QDate(2024, 3, 15), QuickDate::LastYear, QDate(2023, 3, 1), QDate(2023, 3, 31)},
        {QDate(2024, 3, 31), QuickDate::LastMonth, QDate(2024, 2, 1), QDate(2024, 2, 29)},
    };
    auto w = open();
    for (const auto &c : cases) {
        const int before = logs("查询");
        // The fixed day is set per case, after the window has opened on its own day.
        const FixedToday today(c.today);
        w->spkuaijie->choose(c.item);
        EXPECT_EQ(w->dtpfrom->date(), c.from);
        EXPECT_EQ(w->dtpto->date(), c.to);
        // Each quick date runs one search, counted through the log.
        EXPECT_EQ(logs("查询"), before + 1);
    }
}

TEST_F(StockFinderTest, AnUnknownViewShowsNothingButIsLogged)
{
    SysParas.BILLSHOWSTYLE = QStringLiteral("2");
    auto w = open();
    // The unknown view leaves one empty row with no bill key, yet the search is still logged.
    EXPECT_EQ(w->advgrid->lastDataRow(), 1);
    EXPECT_EQ(w->advgrid->rowKey(1), 0);
    EXPECT_EQ(logs("查询"), 1);
    w->ngridsettingClick(); // nothing to lay out
    EXPECT_TRUE(dialogs->names().isEmpty());
}

TEST_F(StockFinderTest, ARefusedSearchEmptiesTheListSoNoActionReachesTheOtherKind)
{
    // A clerk with only these two rights, which do not include searching goods out.
    loginAsClerk({130010, 130012});
    auto w = open();
    // A goods-in bill is selected first, so a stale selection would point at the other kind after
    // the switch.
    select(*w, 1);
    w->edtype->setCurrentIndex(1); // goods out: no right to search
    EXPECT_EQ(messages->texts(), QStringList{U("您没有权限进行此操作！请咨询系统管理员。")});
    // The refused search leaves no kind shown.
    EXPECT_FALSE(w->shownKind());
    w->advgrid->setCurrentCell(1, 1);
    messages->clear();
    w->sbdeleteClick();
    w->advgridDblClick();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    // Bill 1 keeps its three lines, so the delete reached nothing.
    EXPECT_EQ(
        db->scalar(QStringLiteral("select count(*) from cqstockbill where FInterID=1")).toInt(), 3);
}

TEST_F(StockFinderTest, StatusActionsTellTheirRefusalsAndChangeTheRowInPlace)
{
    auto w = open();
    const struct {
        qint64 bill;
        void (Tfrmckcpbillmanagement::*action)();
        const char *message;
    } refusals[] = {
        {1, &Tfrmckcpbillmanagement::nfanshenClick, "本单还在【未打印】状态，不能反审！"},
        {2, &Tfrmckcpbillmanagement::nfanshenClick, "本单已经作废，不能反审！"},
        {4, &Tfrmckcpbillmanagement::nfanshenClick, "本单是系统自动生成的单据，不能反审！"},
        {4, &Tfrmckcpbillmanagement::nzuofeiClick,
         "本单已在【已打印】状态，不能作废！请先执行反审操作！"},
        {2, &Tfrmckcpbillmanagement::nzuofeiClick, "本单已经作废，不能再次作废！"},
        {4, &Tfrmckcpbillmanagement::sbdeleteClick,
         "本单已在【已打印】状态，不能删除！请先执行反审操作！"},
    };
    // Each action runs on the selected bill and must show its exact refusal as the last message.
    // Bill 1 is unprinted, bill 2 is void, and bill 4 is printed and carries an fautoid.
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.message);
        messages->clear();
        select(*w, c.bill);
        (w.get()->*c.action)();
        EXPECT_EQ(messages->lastText(), U(c.message));
    }
}

TEST_F(StockFinderTest, ReopenAndVoidAskThenWriteTheStatusIntoTheRow)
{
    // Bill 1 is set to printed, so reverse-audit is allowed.
    db->exec(QStringLiteral("update cqstockbill set FBillStatus=? where FInterID=1"),
             {U("已打印")});
    auto w = open();
    select(*w, 1);
    // The row index is kept to show that both status changes are written into that same row, not
    // brought in by a new search.
    const int row = w->advgrid->row();
    // Answers yes to the confirmation that follows.
    messages->answer(true);
    w->nfanshenClick();
    EXPECT_EQ(messages->lastText(), U("确实要要将本单反审到【未打印】状态吗？"));
    EXPECT_EQ(cell(*w->advgrid, "FBillStatus", row), U("未打印"));
    messages->answer(true);
    w->nzuofeiClick();
    EXPECT_EQ(messages->lastText(), U("确实要要将本单设置为【已作废】状态吗？"));
    EXPECT_EQ(cell(*w->advgrid, "FBillStatus", row), U("已作废"));
    // The bill's last line carries the status too, so every line of the bill was updated.
    EXPECT_EQ(db->scalarText(QStringLiteral("select FBillStatus from cqstockbill where "
                                            "FInterID=1 and FEntryID=3")),
              U("已作废"));
    EXPECT_EQ(logs("反审"), 1);
    EXPECT_EQ(logs("作废"), 1);
}

TEST_F(StockFinderTest, DeleteTellsTheStatusBeforeTheRightAsksAndSearchesWhateverTheAnswer)
{
    // A clerk with a single right, which does not include deleting.
    loginAsClerk({130010});
    auto w = open();
    select(*w, 4);
    w->sbdeleteClick(); // printed: the status, though the right is missing too
    EXPECT_EQ(messages->lastText(), U("本单已在【已打印】状态，不能删除！请先执行反审操作！"));
    select(*w, 1);
    const int searches = logs("查询");
    w->sbdeleteClick();
    EXPECT_EQ(messages->lastText(), U("您没有权限进行此操作！请咨询系统管理员。"));
    EXPECT_EQ(logs("查询"), searches); // no new search after a refusal

    loginAs(U("系统管理员"));
    select(*w, 1);
    messages->answer(false);
    w->sbdeleteClick();
    // The question names the bill number and its warehouse.
    EXPECT_EQ(messages->lastText(), U("确实要删除产品进仓单【JC-1-成品仓】吗？"));
    EXPECT_EQ(logs("查询"), searches + 1); // No still searches again
    select(*w, 1);
    messages->answer(true);
    w->sbdeleteClick();
    // With a yes, all three lines of bill 1 are gone, one delete is logged, and the list is
    // searched again without the bill.
    EXPECT_EQ(
        db->scalar(QStringLiteral("select count(*) from cqstockbill where FInterID=1")).toInt(), 0);
    EXPECT_EQ(logs("删除"), 1);
    EXPECT_EQ(rows(*w->advgrid), (QStringList{"4|D|1.00", "2|B|4.00", "2|B|"}));
}

TEST_F(StockFinderTest, OpenAndNewUseTheKindOfTheRows)
{
    auto w = open();
    // Goods out, so the open and new actions use the goods-out editor.
    w->edtype->setCurrentIndex(1);
    select(*w, 5);
    w->advgridDblClick();
    // The opener registered for the goods-out editor received bill id 5.
    EXPECT_EQ(opened, QStringList{"TfrmOutStockBill:5"});
    // Opening a bill logs 编辑 with the bill number as its memo.
    EXPECT_EQ(db->scalarText(QStringLiteral("select FMemo from piOperation where FFunction=?"),
                             {U("编辑")}),
              QStringLiteral("CC-5"));
    // A new bill of the chosen kind, without the right refused.
    loginAsClerk({130010, 130110});
    w->sbnewbillClick();
    // The new-bill action is refused for this clerk and opens no dialog.
    EXPECT_EQ(messages->lastText(), U("您没有权限进行此操作！请咨询系统管理员。"));
    EXPECT_TRUE(dialogs->names().isEmpty());
}

} // namespace
