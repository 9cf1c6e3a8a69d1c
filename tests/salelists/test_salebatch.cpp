// The status of delivery notes, returns and orders changed from the sales bill list, and the batch
// windows: the batch list and its filters, the batch print (test printer), the batch sign-back and
// the batch status change with their reports.

#include "app/FunctionTable.h"
#include "app/frmprogramwindows.h"
#include "bills/BillTestSupport.h"
#include "printing/BillTemplates.h"
#include "printing/ReportTestUtil.h"

#include "base/Numbers.h"
#include "base/SqlValues.h"
#include "base/Today.h"
#include "bills/frmsalebill.h"
#include "printing/BillPrint.h"
#include "printing/frmbillprintselect.h"
#include "printing/ui_Report.h"
#include "salelists/frmsalebatch.h"
#include "salelists/frmsalebillmanagement.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace vorda;
using namespace vorda::test;

namespace {

// Exercises the sales bill list's single-bill status actions and the three batch windows it opens
// (batch print, batch sign-back and batch status change) against a test database. SaleBatchTest
// seeds bills through bill() and stockBill() and reads results back through status(),
// stockStatus() and the piOperation counters. listedIds() and tick() read and tick the batch grid
// by its id column. ListStatusTest drives the list's menu handlers from a table of cases,
// BatchListTest checks listing, filtering, rights and the sign-back and status-change runs, and
// BatchPrintTest sends printing to PDF jobs in a temporary directory. Message boxes and modal
// dialogs are answered through the messages and dialogs hooks, which must be primed before the
// click that raises them, and windows are built under FixedToday so their default date ranges are
// known.
class SaleBatchTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        // The #0.00 masks fix the two decimals that expected grid texts and footers such as "8.00"
        // rely on; clearing ONLYMODULE names no fixed print template, so batch print goes through
        // the print-select dialog unless a test sets one.
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.priceround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#0.00");
        SysParas.BILLSHOWSTYLE = QStringLiteral("1");
        SysParas.AutoSearchDay = QStringLiteral("30");
        SysParas.ONLYMODULE.clear();
    }

    // A bill of `lines` lines of qty 2, price 1.5 (each line's product named in `products`).
    void bill(qint64 id, int ftype, const char *date, const char *customer, const char *status,
              const QStringList &products = {QStringLiteral("螺丝")}, double price = 1.5)
    {
        // One row per product, so two products give a two-line bill; bill 41 with two products at
        // 1.5 has qty 2 + 2 = 4 and amount 3 + 3 = 6, and price 617 makes a line worth 1234.
        std::vector<Values> rows;
        for (const QString &p : products)
            rows.push_back(
                {{"fxinghao", p}, {"fqty", 2.0}, {"fprice", price}, {"famount", 2.0 * price}});
        // The bill number is XS followed by the id, which the report texts and log memos below
        // rely on, e.g. bill 43 is XS43.
        InsertBillRows(*db, id, ftype,
                       {{"fbillno", QStringLiteral("XS%1").arg(id)},
                        {"fcs", QString::fromUtf8(customer)},
                        {"FDate", QString::fromUtf8(date)},
                        {"FBillStatus", QString::fromUtf8(status)}},
                       rows);
    }
    void stockBill(qint64 id, qint64 source, int ftype)
    {
        // The stock bill points back to its source bill through fautoid, and ftype tells a
        // goods-out bill (2) from a goods-in one (1); it starts 未打印 so any status change on it
        // shows.
        InsertTableRows(*db, QStringLiteral("cqstockbill"), id, ftype,
                        {{"fautoid", source},
                         {"FDate", QStringLiteral("2026-03-05")},
                         {"FBillStatus", QStringLiteral("未打印")}},
                        {{{"fqty", 1.0}}});
    }
    // Every line's status, joined: one status on all lines shows as one word.
    QString status(qint64 id, const char *table = "cqsalebill", int ftype = 0)
    {
        QStringList seen;
        // A deleted bill yields no rows and so an empty string, and lines with differing statuses
        // come back joined by '|'; ftype 0 adds no ftype filter, which the order table needs.
        Query q = db->query(QStringLiteral("select distinct FBillStatus from ") +
                                QLatin1String(table) + QStringLiteral(" where FInterID=?") +
                                (ftype ? QStringLiteral(" and ftype=%1").arg(ftype) : QString()),
                            {id});
        while (q.next())
            seen << q.text(0);
        return seen.join(QLatin1Char('|'));
    }
    QString stockStatus(qint64 source, int ftype)
    {
        // Looks up the stock bill generated from source by its fautoid and ftype, the pair
        // stockBill() wrote.
        return db->scalarText(
            QStringLiteral("select FBillStatus from cqstockbill where fautoid=? and ftype=?"),
            {source, ftype});
    }
    static QList<qint64> listedIds(const DataGrid &grid)
    {
        QList<qint64> ids;
        // Rows start at 1; a row whose id cell does not parse, such as the lone empty row of an
        // empty range, is skipped, so such a grid yields no ids.
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            if (const auto id = KeyFromText(grid.cells(SaleBatchWindow::ColId, r)))
                ids << *id;
        return ids;
    }
    static void tick(DataGrid &grid, const QList<qint64> &ids)
    {
        // Ticks by id rather than by row so the tests do not depend on the grid's order; an id
        // that is not listed is simply not ticked.
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            if (ids.contains(grid.cells(SaleBatchWindow::ColId, r).toLongLong()))
                grid.setChecked(SaleBatchWindow::ColTick, r, true);
    }
    int logs(const QString &action, const QString &memo)
    {
        // Counts operation log entries by function and memo; the memos checked here are a bill
        // number such as XS41, a window caption such as 批量签回, or a bill number with its new
        // status.
        return db
            ->scalar(
                QStringLiteral("select count(*) from piOperation where FFunction=? and FMemo=?"),
                {action, memo})
            .toInt();
    }
    // Entries of a function's opening.
    int opened(const QString &module)
    {
        // Counts by module only, so each opening of a batch window adds one entry whatever its
        // memo.
        return db
            ->scalar(QStringLiteral("select count(*) from piOperation where FModule=? and "
                                    "FFunction='进入功能'"),
                     {module})
            .toInt();
    }
};

// --- status actions of the bill list --------------------------------------------------------

class ListStatusTest : public SaleBatchTest {
protected:
    void SetUp() override
    {
        SaleBatchTest::SetUp();
        // Notes 11 and 12 are ftype 1 and return 21 is ftype 2 in cqsalebill; order 12 in
        // cqorderbill shares FInterID 12 with note 12, so the checks at the end of each case can
        // see that order actions leave note 12 and its goods-out bill alone.
        bill(11, 1, "2026-03-05", "甲公司", "未打印");
        bill(12, 1, "2026-03-06", "甲公司", "未打印");
        bill(21, 2, "2026-03-07", "甲公司", "未打印");
        InsertRow(*db, QStringLiteral("cqorderbill"),
                  {{"FInterID", 12},
                   {"FEntryID", 1},
                   {"fbillno", QStringLiteral("DD12")},
                   {"FDate", QStringLiteral("2026-03-08")},
                   {"fcs", QStringLiteral("丙公司")},
                   {"FBillStatus", QStringLiteral("未打印")},
                   {"fqty", 1.0}});
        stockBill(51, 11, 2); // the note's goods out
        stockBill(52, 12, 2); // note 12's goods out, beside order 12
        stockBill(53, 21, 1); // the return's goods in
    }
    std::unique_ptr<Tfrmsalebillmanagement> open()
    {
        // Today is pinned only while the window is built and shown, which is when its default
        // range is set; the batch windows opened from it end on 2026-03-31.
        const FixedToday day(QDate(2026, 3, 31));
        auto w = std::make_unique<Tfrmsalebillmanagement>();
        w->show();
        return w;
    }
    // Lists the kind and puts the current row on the bill.
    int select(Tfrmsalebillmanagement &w, int kind, qint64 id)
    {
        // The kind index chooses what the list shows: 0 delivery notes, 1 returns, 2 orders, as
        // the case table uses it.
        w.edtype->setCurrentIndex(kind);
        w.sbsearchClick();
        DataGrid &grid = *w.advgrid;
        const int col = FindGridCol(grid, QStringLiteral("FInterID"));
        // The FInterID cell is trimmed before comparing; the -1 after a non-fatal failure lets the
        // case run on while skipping the grid check.
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            if (grid.cells(col, r).trimmed() == QString::number(id)) {
                grid.setCurrentCell(col, r);
                return r;
            }
        ADD_FAILURE() << "bill " << id << " not listed";
        return -1;
    }
};

TEST_F(ListStatusTest, EachActionRefusesOrChangesByKindAndStatus)
{
    using H = void (Tfrmsalebillmanagement::*)();
    // One row of the action table: the bill chosen by kind is set to before, the action runs with
    // yes as the answer to any question, and message, after and stockAfter are what must follow.
    struct Case {
        const char *what;
        H action;
        int kind; // 0 delivery note 11, 1 return 21, 2 order 12
        const char *before;
        bool yes;               // the answer to a question
        const char *message;    // the refusal or question shown last; nullptr: none
        const char *after;      // the stored status afterwards
        const char *stockAfter; // the generated stock bill's status afterwards
    };
    // The four list handlers are called through member pointers so one table covers them all.
    const H sign = &Tfrmsalebillmanagement::nqianhuiClick;
    const H paid = &Tfrmsalebillmanagement::nshoukuanClick;
    const H reopen = &Tfrmsalebillmanagement::nfanshenClick;
    const H voids = &Tfrmsalebillmanagement::nzuofeiClick;
    // Only these two texts are questions; every other expected message is a refusal shown without
    // asking.
    const char *askReopen = "确实要要将本单反审到【未打印】状态吗？";
    const char *askVoid = "确实要要将本单设置为【已作废】状态吗？";
    // Each row resets its bill and every stock bill, runs one action and checks the message,
    // stored status, stock bill and grid cell; voiding note 11 from 未打印 with Yes sets both it and
    // goods-out bill 51 to 已作废, while voiding it from 已打印 refuses and changes nothing.
    const Case cases[] = {
        {"sign back", sign, 0, "未打印", false, nullptr, "已签回", "未打印"},
        {"sign back", sign, 0, "已签回", false, "本单已经在【已签回】，无须再次签回！", "已签回",
         "未打印"},
        {"sign back", sign, 0, "已作废", false, "本单在【已作废】状态，不能签回！", "已作废",
         "未打印"},
        {"sign back", sign, 0, "已收款", false, "本单在【已收款】状态，不能签回！", "已收款",
         "未打印"},
        {"sign back return", sign, 1, "未打印", false, nullptr, "未打印", "未打印"},
        {"paid", paid, 0, "已签回", false, nullptr, "已收款", "未打印"},
        {"paid", paid, 0, "未打印", false, nullptr, "已收款", "未打印"},
        {"paid", paid, 0, "已作废", false, "本单已在【已作废】状态，不能设置为已收款", "已作废",
         "未打印"},
        {"paid", paid, 0, "已收款", false, "本单已在已收款状态，不能重复操作！", "已收款",
         "未打印"},
        {"paid order", paid, 2, "未打印", false, nullptr, "未打印", nullptr},
        {"reopen", reopen, 0, "已打印", true, askReopen, "未打印", "未打印"},
        {"reopen No", reopen, 0, "已打印", false, askReopen, "已打印", "未打印"},
        {"reopen", reopen, 0, "未打印", false, "本单还在【未打印】状态，不能反审！", "未打印",
         "未打印"},
        {"reopen", reopen, 0, "已作废", false, "本单已经作废，不能反审！", "已作废", "未打印"},
        {"reopen order", reopen, 2, "已收款", true, askReopen, "未打印", nullptr},
        {"reopen return", reopen, 1, "已签回", true, askReopen, "未打印", "未打印"},
        {"void", voids, 0, "未打印", true, askVoid, "已作废", "已作废"},
        {"void No", voids, 0, "未打印", false, askVoid, "未打印", "未打印"},
        {"void", voids, 0, "已打印", false, "本单已在【已打印】状态，不能作废！请先执行反审操作！",
         "已打印", "未打印"},
        {"void", voids, 0, "已签回", false, "本单已在【已签回】状态，不能作废！请先执行反审操作！",
         "已签回", "未打印"},
        {"void", voids, 0, "已收款", false, "本单已在【已收款】状态，不能作废！请先执行反审操作！",
         "已收款", "未打印"},
        {"void", voids, 0, "已作废", false, "本单已经作废，不能再次作废！", "已作废", "未打印"},
        {"void return", voids, 1, "已收款", true, askVoid, "已作废", "已作废"},
        {"void order", voids, 2, "已收款", true, askVoid, "已作废", nullptr},
    };
    // One window serves every case; select() searches again each time, so the row reflects the
    // status just written.
    auto w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 from %2").arg(c.what, c.before).toStdString());
        // kind 0 is note 11 and kind 1 return 21, both in cqsalebill; kind 2 is order 12 in
        // cqorderbill.
        const char *table = c.kind == 2 ? "cqorderbill" : "cqsalebill";
        const qint64 id = c.kind == 0 ? 11 : c.kind == 1 ? 21 : 12;
        db->exec(QStringLiteral("update %1 set FBillStatus=? where FInterID=?")
                     .arg(QLatin1String(table)),
                 {QString::fromUtf8(c.before), id});
        // Resetting every stock bill keeps a void from an earlier case from leaking into a later
        // case's stockAfter check.
        db->exec("update cqstockbill set FBillStatus='未打印'");
        const int row = select(*w, c.kind, id);
        messages->clear();
        // An answer is queued only when a question is expected, so a refusal case never consumes a
        // stray Yes.
        const bool asks =
            c.message && (QString::fromUtf8(c.message) == QString::fromUtf8(askReopen) ||
                          QString::fromUtf8(c.message) == QString::fromUtf8(askVoid));
        if (asks)
            messages->answer(c.yes);
        (w.get()->*c.action)();
        EXPECT_EQ(messages->lastText(), c.message ? QString::fromUtf8(c.message) : QString());
        // The ftype filter follows the kind: 1 for note 11, 2 for return 21, and none for the
        // order, whose table is queried without one.
        EXPECT_EQ(status(id, table,
                         c.kind == 1   ? 2
                         : c.kind == 0 ? 1
                                       : 0),
                  QString::fromUtf8(c.after));
        // Orders have no stock bill in the fixture, so their stockAfter is nullptr and skipped; a
        // return's goods-in bill has ftype 1, a note's goods-out bill ftype 2.
        if (c.stockAfter) {
            EXPECT_EQ(stockStatus(id, c.kind == 1 ? 1 : 2), QString::fromUtf8(c.stockAfter));
        }
        // The list row must show the new status without a fresh search; the check is skipped when
        // the column is absent or the bill was not found.
        const int col = FindGridCol(*w->advgrid, QStringLiteral("FBillStatus"));
        if (col > 0 && row > 0) {
            EXPECT_EQ(w->advgrid->cells(col, row), QString::fromUtf8(c.after));
        }
        // Voiding order 12 never touches delivery note 12's goods-out bill.
        EXPECT_EQ(stockStatus(12, 2), "未打印");
        EXPECT_EQ(status(12, "cqsalebill"), "未打印");
    }
}

TEST_F(ListStatusTest, TheRightOfTheListedKindIsTestedAndTheChangeLoggedWithTheNumber)
{
    // The clerk gets exactly these rights, so the order void below is refused while the note void
    // is allowed.
    loginAsClerk({110110, 110210, 110310, 110215, 110218});
    auto w = open();
    select(*w, 2, 12);
    w->nzuofeiClick(); // an order needs 110115
    EXPECT_EQ(messages->lastText(), "您没有权限进行此操作！请咨询系统管理员。");
    EXPECT_EQ(status(12, "cqorderbill"), "未打印");
    select(*w, 0, 11);
    // The Yes answers the void question; the log entry's memo is the bill number, XS11.
    messages->answer(true);
    w->nzuofeiClick();
    EXPECT_EQ(status(11, "cqsalebill"), "已作废");
    EXPECT_EQ(logs("作废", "XS11"), 1);
}

TEST_F(ListStatusTest, BatchItemsOpenTheirWindowWithTheListsDatesForDeliveryNotesOnly)
{
    auto w = open();
    // Only the start date is moved, to show the batch windows take both dates from the list; the
    // end stays at the pinned 2026-03-31.
    w->dtpfrom->setDate(QDate(2026, 2, 3));
    struct Seen {
        QString name;
        QDate from, to;
        int type = 0;
    };
    std::vector<Seen> seen;
    // Each batch window is modal, so the handler runs while it is open; it records name, range and
    // mode and returns, and the window closes unused.
    dialogs->setHandler([&](QDialog &d) {
        auto &batch = static_cast<SaleBatchWindow &>(d);
        Seen s{d.objectName(), batch.dtpfrom->date(), batch.dtpto->date()};
        // l_TYPE exists only on TfrmSaleBatch: 1 for batch print, 2 for batch sign-back, as the
        // checks below expect.
        if (auto *b = qobject_cast<TfrmSaleBatch *>(&d))
            s.type = b->l_TYPE;
        seen.push_back(s);
    });
    w->nbatchprintClick();
    w->nbatchqianhuiClick();
    w->nbatchupdatestatusClick();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "TfrmSaleBatch");
    EXPECT_EQ(seen[0].type, 1);
    EXPECT_EQ(seen[1].type, 2);
    EXPECT_EQ(seen[2].name, "TfrmSaleBatchUpdateStatus");
    for (const Seen &s : seen) {
        EXPECT_EQ(s.from, QDate(2026, 2, 3));
        EXPECT_EQ(s.to, QDate(2026, 3, 31));
    }
    // Opened and closed: each opening is logged as a function's, and nothing was printed,
    // signed back or changed.
    for (const char *caption : {"批量打印", "批量签回", "批量更改单据状态"})
        EXPECT_EQ(opened(caption), 1) << caption;
    EXPECT_EQ(logs("打印", "批量打印"), 0);
    EXPECT_EQ(logs("签回", "批量签回"), 0);
    EXPECT_EQ(logs("其它", "批量更改单据状态"), 0);
    // With orders listed, batch print opens no window and logs no opening, so both counts stay as
    // they were.
    w->edtype->setCurrentIndex(2);
    w->nbatchprintClick();
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(opened("批量打印"), 1);
}

// --- the batch list -----------------------------------------------------------------------------

class BatchListTest : public SaleBatchTest {
protected:
    void SetUp() override
    {
        SaleBatchTest::SetUp();
        // Dates straddle March 2026: 46 is a minute before March and 45 is 1 April, both outside;
        // 41 at 00:00 on the 1st and 43 at 23:59 on the 31st show both ends of the range are whole
        // days.
        bill(41, 1, "2026-03-01 00:00:00", "甲公司", "未打印",
             {QStringLiteral("螺丝"), QStringLiteral("螺母")});
        bill(42, 1, "2026-03-10", "O'Neil 50%", "已签回");
        // Bill 43's single line at price 617 is worth 1234, which makes the print list's amount
        // total 6 + 3 + 1234 = 1243.
        bill(43, 1, "2026-03-31 23:59:00", "乙公司", "已收款", {QStringLiteral("垫片")}, 617);
        bill(44, 1, "2026-03-15", "甲公司", "已作废");
        bill(45, 1, "2026-04-01", "甲公司", "未打印");
        bill(46, 1, "2026-02-28 23:59:00", "甲公司", "未打印");
        bill(47, 2, "2026-03-12", "甲公司", "未打印"); // a return
    }
    // type is set before show() because the mode decides the title, the visible panel and what is
    // listed; today 2026-03-15 gives a default range of 2026-03-01 to 2026-03-31.
    template <class W> std::unique_ptr<W> open(int type = 1)
    {
        const FixedToday day(QDate(2026, 3, 15));
        auto w = std::make_unique<W>();
        if constexpr (std::is_same_v<W, TfrmSaleBatch>)
            w->l_TYPE = type;
        w->show();
        return w;
    }
    // The footer row holds the 合计 label in the status column and the sums under qty and amount.
    static QString footer(const DataGrid &g, int col) { return g.cells(col, g.footerRow()); }
};

TEST_F(BatchListTest, EachModeListsItsBillsOfTheRangeInItsOrderWithTheirSums)
{
    auto print = open<TfrmSaleBatch>(1);
    EXPECT_EQ(print->ltitle->text(), "批量打印 - 送货单");
    EXPECT_TRUE(print->pprint->isVisible());
    EXPECT_FALSE(print->pqianhui->isVisible());
    EXPECT_EQ(print->dtpfrom->date(), QDate(2026, 3, 1));
    EXPECT_EQ(print->dtpto->date(), QDate(2026, 3, 31));
    // 44 is voided and 47 is a return, so the print list holds 41, 42 and 43, oldest first.
    EXPECT_EQ(listedIds(*print->advgrid), (QList<qint64>{41, 42, 43}));
    const DataGrid &g = *print->advgrid;
    EXPECT_EQ(g.colCount(), 11);
    // Row 1 is bill 41 summed over its two lines: qty 2 + 2 = 4.00, amount 3 + 3 = 6.00.
    EXPECT_EQ(g.cells(SaleBatchWindow::ColQty, 1), "4.00");
    EXPECT_EQ(g.cells(SaleBatchWindow::ColAmount, 1), "6.00");
    EXPECT_EQ(g.cells(SaleBatchWindow::ColCustomer, 2), "O'Neil 50%");
    EXPECT_EQ(footer(g, SaleBatchWindow::ColStatus), "合计");
    // Totals over 41, 42 and 43: qty 4 + 2 + 2 = 8.00 and amount 6 + 3 + 1234 = 1243.00.
    EXPECT_EQ(footer(g, SaleBatchWindow::ColQty), "8.00");
    EXPECT_EQ(footer(g, SaleBatchWindow::ColAmount), "1243.00");
    EXPECT_FALSE(g.isChecked(SaleBatchWindow::ColTick, 1));
    EXPECT_EQ(print->edcs->findText("O'Neil 50%") >= 0, true);

    auto sign = open<TfrmSaleBatch>(2);
    EXPECT_EQ(sign->ltitle->text(), "批量签回 - 送货单");
    EXPECT_FALSE(sign->pprint->isVisible());
    EXPECT_TRUE(sign->pqianhui->isVisible());
    EXPECT_EQ(listedIds(*sign->advgrid), (QList<qint64>{41, 43})); // 已收款 stays listed

    auto change = open<TfrmSaleBatchUpdateStatus>();
    EXPECT_EQ(change->ltitle->text(), "批量更改单据状态-送货单");
    // The status-change window lists the same three bills newest first, keeping 已签回 and 已收款.
    EXPECT_EQ(listedIds(*change->advgrid), (QList<qint64>{43, 42, 41}));
    // No target status is preselected; a run refuses until one is chosen.
    for (QRadioButton *rb : {change->rb1, change->rb2, change->rb3, change->rb4, change->rb5})
        EXPECT_FALSE(rb->isChecked());

    // A search leaves the session's memory for the reports' groupings as it found it.
    Db &session = frmData->db();
    // A distinctive value is set first so the check after the search can tell whether the setting
    // was left as found.
    session.scalar(session.isPg() ? "select set_config('work_mem', '24MB', false)"
                                  : "PRAGMA cache_size = -3000");
    print->sbsearch->click();
    EXPECT_EQ(listedIds(*print->advgrid), (QList<qint64>{41, 42, 43}));
    EXPECT_EQ(session.scalarText(session.isPg() ? "select current_setting('work_mem')"
                                                : "select cache_size from pragma_cache_size"),
              session.isPg() ? "24MB" : "-3000");
}

TEST_F(BatchListTest, TheCustomerIsComparedWholeAndTakenLiterally)
{
    auto w = open<TfrmSaleBatch>(1);
    const struct {
        const char *typed;
        QList<qint64> ids;
    } cases[] = {
        {"O'Neil 50%", {42}}, {"O'Neil", {}}, {"%", {}}, {"  甲公司 ", {41}}, {"", {41, 42, 43}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        w->edcs->setEditText(QString::fromUtf8(c.typed));
        w->sbsearch->click();
        EXPECT_EQ(listedIds(*w->advgrid), c.ids);
    }
}

TEST_F(BatchListTest, AnEmptyRangeShowsOneEmptyRowWithoutTickBoxAndZeroSums)
{
    // Price at four decimals beside qty at two is what turns the qty footer below into 8.0000.
    SysParas.priceround = QStringLiteral("#0.0000");
    auto w = open<TfrmSaleBatch>(1);
    // The most decimals of the two masks.
    EXPECT_EQ(footer(*w->advgrid, SaleBatchWindow::ColQty), "8.0000");
    w->dtpfrom->setDate(QDate(2025, 1, 1));
    w->dtpto->setDate(QDate(2025, 1, 31));
    w->sbsearch->click();
    const DataGrid &g = *w->advgrid;
    // An empty range still leaves one data row, without a tick box, so listedIds() and tick() find
    // nothing in it.
    EXPECT_EQ(g.lastDataRow(), 1);
    EXPECT_FALSE(g.hasCheckBox(SaleBatchWindow::ColTick, 1));
    EXPECT_EQ(footer(g, SaleBatchWindow::ColQty), "0.0000");
    EXPECT_EQ(footer(g, SaleBatchWindow::ColAmount), "0.0000");
    // Selecting all over that row ticks nothing, so batch print refuses with its nothing-selected
    // message.
    w->sballyes->click();
    messages->clear();
    w->sbbatchprint->click();
    EXPECT_EQ(messages->lastText(), "您还没有选择批量打印的单据!");
}

TEST_F(BatchListTest, SearchWordsMustMeetOnOneLineAndOnlyMatchingLinesAreSummed)
{
    const auto columns = SaleBatchSearchColumns();
    // Pins the searched columns: 45 names, FCS first, the print stamp fdayin at index 32, FGuige
    // last.
    ASSERT_EQ(columns.size(), 45u);
    EXPECT_STREQ(columns.front(), "FCS");
    EXPECT_STREQ(columns[32], "fdayin");
    EXPECT_STREQ(columns.back(), "FGuige");
    // This window lists 41, 42 and 43 newest first, the order the expected ids follow.
    auto w = open<TfrmSaleBatchUpdateStatus>();
    // All words must meet on one line: 41 has 螺丝 and 螺母 on separate lines, so the pair finds
    // nothing; 螺丝 alone finds 42 and 41 but sums only their 螺丝 lines, 2 + 2 = 4.00; % is literal,
    // and the status column is searched too.
    const struct {
        const char *words;
        QList<qint64> ids;
        const char *qty;
    } cases[] = {
        {"螺丝 螺母", {}, "0.00"}, {"螺丝", {42, 41}, "4.00"}, {"螺丝 甲公司", {41}, "2.00"},
        {"50%", {42}, "2.00"},     {"%", {42}, "2.00"},        {"已签回", {42}, "2.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        w->edsearchcontent->setEditText(QString::fromUtf8(c.words));
        w->sbsearch->click();
        EXPECT_EQ(listedIds(*w->advgrid), c.ids);
        EXPECT_EQ(footer(*w->advgrid, SaleBatchWindow::ColQty), QString::fromUtf8(c.qty));
    }
}

TEST_F(BatchListTest, TheMainWindowOffersBatchPrintAndTheStatusChange)
{
    // Registers the real window factories so the function table's handlers resolve to windows that
    // can be built.
    RegisterProgramWindows();
    const struct {
        const char *handler;
        int right;
        const char *formClass;
        const char *title;
        std::vector<const char *> controls;
    } cases[] = {
        {"btnX10",
         110213,
         "TfrmSaleBatch",
         "批量打印",
         {"ltitle", "edcs", "dtpfrom", "dtpto", "sbsearch", "sballyes", "sballno", "sbexcel",
          "pprint", "sbbatchprint", "pqianhui", "sbbatchqianhui", "advgrid", "GridppReport"}},
        {"btnX11",
         110219,
         "TfrmSaleBatchUpdateStatus",
         "批量更改单据状态",
         {"ltitle", "edsearchcontent", "dtpfrom", "dtpto", "sbsearch", "sballyes", "sballno",
          "lbl1", "rb1", "rb2", "rb3", "rb4", "rb5", "sbexcel", "sbbatchqianhui", "advgrid"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handler);
        // Each main-window handler maps to a right and a form class, and the factory builds the
        // window as the menu would.
        const FunctionDef *def = FindFunction(QString::fromLatin1(c.handler));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->permission, c.right);
        EXPECT_EQ(def->formClass, QString::fromLatin1(c.formClass));
        const ModalWindowFactory *factory = FindModalWindow(def->formClass);
        ASSERT_NE(factory, nullptr);
        std::unique_ptr<QDialog> window((*factory)());
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        for (const char *name : c.controls)
            EXPECT_NE(window->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
        // Built with no mode set, the batch window defaults to l_TYPE 1, batch print.
        if (auto *batch = qobject_cast<TfrmSaleBatch *>(window.get())) {
            EXPECT_EQ(batch->l_TYPE, 1);
        }
        // Unregistering keeps the next case and later tests from finding this factory.
        UnregisterWindow(def->formClass);
    }
}

TEST_F(BatchListTest, ExportAndOpeningANoteTestTheirRights)
{
    QStringList opened;
    // The opener only records the ids it is asked for, so opening is seen without a real bill
    // window.
    RegisterBillOpener(QString::fromLatin1(kModelessSaleBillOpener),
                       [&](const QString &id, QWidget *) { opened << id; });
    // With no rights both the double-click and the export are refused, each with the same message.
    loginAsClerk({});
    auto w = open<TfrmSaleBatch>(1);
    w->advgrid->setCurrentCell(SaleBatchWindow::ColBillNo, 2);
    w->advgridDblClick();
    w->sbexcel->click();
    EXPECT_EQ(messages->texts(), QStringList(2, "您没有权限进行此操作！请咨询系统管理员。"));
    EXPECT_TRUE(opened.isEmpty());
    // Granting this right lets the double-click open row 2's bill, 42; the export is not retried.
    loginAsClerk({110210});
    w->advgridDblClick();
    EXPECT_EQ(opened, QStringList{"42"});
    // The empty row of an empty range opens nothing.
    w->dtpfrom->setDate(QDate(2025, 1, 1));
    w->dtpto->setDate(QDate(2025, 1, 31));
    w->sbsearch->click();
    w->advgrid->setCurrentCell(SaleBatchWindow::ColBillNo, 1);
    w->advgridDblClick();
    EXPECT_EQ(opened.size(), 1);
    // Clearing the opener keeps the lambda, which captures the local list, from outliving this
    // test.
    RegisterBillOpener(QString::fromLatin1(kModelessSaleBillOpener), {});
}

TEST_F(BatchListTest, ANoteOpensBesideTheBatchWindowWithoutModality)
{
    // The real factories are registered so the double-click builds an actual sale bill window.
    RegisterProgramWindows();
    auto w = open<TfrmSaleBatch>(1);
    w->advgrid->setCurrentCell(SaleBatchWindow::ColBillNo, 2);
    w->advgridDblClick();
    // The double-click shows no modal dialog; the bill window is found among the visible top-level
    // widgets instead.
    EXPECT_EQ(dialogs->count(), 0);
    TfrmSaleBill *note = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *bill = qobject_cast<TfrmSaleBill *>(top); bill && bill->isVisible())
            note = bill;
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->l_InterID, "42");
    EXPECT_FALSE(note->isModal());
    EXPECT_TRUE(note->testAttribute(Qt::WA_DeleteOnClose));
    // Nothing closes the window here, so WA_DeleteOnClose never fires and the test deletes it
    // itself.
    delete note;
    UnregisterWindow(QString::fromLatin1(kModelessSaleBillOpener));
}

// --- batch sign-back and status change ----------------------------------------------------------

TEST_F(BatchListTest, BatchSignBackReportsWhatItChangedAndWhatItLeftAndWhy)
{
    // Bill 41 gets a goods-out bill so the run meets one; sign mode lists 41 and 43.
    stockBill(60, 41, 2);
    auto w = open<TfrmSaleBatch>(2);
    // Nothing ticked: logged and reloaded only.
    w->sbbatchqianhui->click();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(logs("签回", "批量签回"), 1);

    // Selecting all ticks 41 and 43; 43 is refused as 已收款, and the report gives the count and each
    // refusal with its bill number.
    w->sballyes->click();
    messages->clear();
    w->sbbatchqianhui->click();
    EXPECT_EQ(messages->lastText(), "批量签回完成，已签回 1 张单据。\n未处理 1 "
                                    "张单据：\nXS43：本单在【已收款】状态，不能签回！");
    EXPECT_EQ(status(41), "已签回");
    EXPECT_EQ(status(43), "已收款");
    // The grid is searched again after the run: 41, now 已签回, leaves the sign list and 43 stays.
    EXPECT_EQ(listedIds(*w->advgrid), (QList<qint64>{43}));
    EXPECT_EQ(logs("签回", "XS41"), 1);
}

// The statuses decide as they are stored at the click, not as they were listed: another
// workstation may have voided, deleted or printed a ticked bill meanwhile.
TEST_F(BatchListTest, BatchSignBackDecidesOnTheStatusesStoredAtTheClick)
{
    // Two lines each, so status() shows one word only when every line was changed.
    const QStringList twoLines{QStringLiteral("螺丝"), QStringLiteral("螺母")};
    for (qint64 id : {81, 82, 83, 84})
        bill(id, 1, "2026-03-21", "戊公司", "未打印", twoLines);
    auto w = open<TfrmSaleBatch>(2);
    // Ticked as listed, then changed behind the window: 82 voided, 83 deleted, 84 printed.
    tick(*w->advgrid, {81, 82, 83, 84});
    db->exec("update cqsalebill set FBillStatus='已作废' where FInterID=82");
    db->exec("delete from cqsalebill where FInterID=83");
    db->exec("update cqsalebill set FBillStatus='已打印' where FInterID=84");
    messages->clear();
    w->sbbatchqianhui->click();
    // 84 is signed back from 已打印 while 82 is refused and 83 reported deleted: 2 signed, 2 left.
    EXPECT_EQ(messages->lastText(), "批量签回完成，已签回 2 张单据。\n未处理 2 张单据：\n"
                                    "XS82：本单在【已作废】状态，不能签回！\n"
                                    "XS83：本单已在别处被删除，不能签回。");
    for (qint64 id : {81, 84})
        EXPECT_EQ(status(id), "已签回") << id; // every line
    EXPECT_EQ(status(82), "已作废");
    // 83's rows are gone, so no status rows remain and the join is empty.
    EXPECT_EQ(status(83), "");
    EXPECT_EQ(logs("签回", "XS81"), 1);
    EXPECT_EQ(logs("签回", "XS84"), 1);
    EXPECT_EQ(logs("签回", "XS82"), 0);
}

TEST_F(BatchListTest, TheStatusChangeSetsAnyStatusBillByBillAndVoidsTheGoodsOutBill)
{
    stockBill(60, 41, 2);
    stockBill(61, 42, 2);
    auto w = open<TfrmSaleBatchUpdateStatus>();
    // Ticking without choosing a status refuses and changes nothing.
    tick(*w->advgrid, {41});
    w->sbbatchqianhui->click();
    EXPECT_EQ(messages->lastText(), "请选择一种状态，才能开始更新操作！");
    EXPECT_EQ(status(41), "未打印");

    // 已签回 stays listed; the print stamp is not touched.
    w->rb3->setChecked(true);
    w->sbbatchqianhui->click();
    EXPECT_EQ(status(41), "已签回");
    // fdayin stays empty: the change writes the status only.
    EXPECT_EQ(db->scalarText("select fdayin from cqsalebill where FInterID=41"), "");
    EXPECT_EQ(listedIds(*w->advgrid), (QList<qint64>{43, 42, 41}));
    // The memo joins the bill number and the new status.
    EXPECT_EQ(logs("其它", "XS41 → 已签回"), 1);

    // 已作废 drops the bills and voids their goods-out bills; a bill voided meanwhile is left.
    tick(*w->advgrid, {41, 42, 43});
    db->exec("update cqsalebill set FBillStatus='已作废' where FInterID=43");
    w->rb4->setChecked(true);
    messages->clear();
    w->sbbatchqianhui->click();
    EXPECT_EQ(messages->lastText(), "批量更改状态完成，已更改为【已作废】的有 2 张单据。\n未处理 1 "
                                    "张单据：\nXS43：本单已经作废，没有更改。");
    EXPECT_EQ(status(41), "已作废");
    EXPECT_EQ(status(42), "已作废");
    EXPECT_EQ(stockStatus(41, 2), "已作废");
    EXPECT_EQ(stockStatus(42, 2), "已作废");
    // 41, 42 and 43 are now voided and 44 was from the start, so the list is empty.
    EXPECT_EQ(listedIds(*w->advgrid), QList<qint64>{});

    // Without the right nothing changes.
    loginAsClerk({});
    db->exec("update cqsalebill set FBillStatus='未打印' where FInterID=41");
    w->sbsearch->click();
    tick(*w->advgrid, {41});
    w->rb5->setChecked(true);
    w->sbbatchqianhui->click();
    EXPECT_EQ(messages->lastText(), "您没有权限进行此操作！请咨询系统管理员。");
    EXPECT_EQ(status(41), "未打印");
}

TEST_F(BatchListTest, AFailureAtOneBillChangesTheOthersAndReportsItWithTheDatabasesMessage)
{
    for (qint64 id : {71, 72, 73, 74, 75})
        bill(id, 1, "2026-03-20", "丁公司", "未打印");
    // The same failure is run through the sign-back window and the status-change window.
    for (int window = 0; window < 2; ++window) {
        SCOPED_TRACE(window);
        // The five bills are restored each round, since the first round changes four of them.
        db->exec("update cqsalebill set FBillStatus='未打印' where FInterID>70");
        std::unique_ptr<SaleBatchWindow> w;
        if (window == 0)
            w = open<TfrmSaleBatch>(2);
        else
            w = open<TfrmSaleBatchUpdateStatus>();
        tick(*w->advgrid, {71, 72, 73, 74, 75});
        int updates = 0;
        // On the windows' connection.
        Db &used = frmData->db();
        // The observer sees each statement on the windows' connection and throws a database error
        // on the third update of cqsalebill, mid-run.
        used.setStatementObserver([&](const QString &sql) {
            if (sql.startsWith(QLatin1String("update cqsalebill"), Qt::CaseInsensitive) &&
                ++updates == 3)
                throw DbError(sql, QStringLiteral("注入的故障"));
        });
        messages->clear();
        if (window == 0) {
            static_cast<TfrmSaleBatch &>(*w).sbbatchqianhui->click();
        } else {
            auto &u = static_cast<TfrmSaleBatchUpdateStatus &>(*w);
            u.rb3->setChecked(true);
            u.sbbatchqianhui->click();
        }
        // Removing the observer before the checks keeps it from throwing on later statements.
        used.setStatementObserver({});
        // The third bill either way: oldest first when signing back, newest first here.
        const qint64 failed = 73;
        // Exactly 73 must stay 未打印 while the other four reach 已签回, so the run carries on past the
        // failed bill.
        for (qint64 id : {71, 72, 73, 74, 75})
            EXPECT_EQ(status(id), id == failed ? "未打印" : "已签回") << id;
        const QString report = messages->lastText();
        // The report counts the four changes and names XS73 with the error text thrown above.
        EXPECT_TRUE(report.contains("4 张单据")) << report.toStdString();
        EXPECT_TRUE(report.contains("XS73：") && report.contains("注入的故障"))
            << report.toStdString();
    }
}

// --- batch print
// ----------------------------------------------------------------------------------

// The bill number, 千位 and 上单未收款 with the template's own values.
QByteArray batchTemplate(const QString &marker)
{
    // Starts from the note template with the marker and adds two parameters whose template
    // defaults are 模千 and 0.
    ReportTemplate t = NoteTemplate(marker);
    t.parameters.push_back({QStringLiteral("千位"), false, QStringLiteral("模千")});
    t.parameters.push_back({QStringLiteral("上单未收款"), true, QStringLiteral("0")});
    // 千位 sits in the page header so each job's text shows either the bill's value or the default
    // 模千.
    t.pageHeader.items.push_back(
        PrintItem(ReportItemType::Parameter, QStringLiteral("千位"), 0, 6, 20));
    ReportItem open = PrintItem(ReportItemType::Parameter, QStringLiteral("上单未收款"), 30, 6, 40);
    // The #0.00 mask is what the test reproduces when it formats bill 15's previous open amount.
    open.mask = QStringLiteral("#0.00");
    t.pageHeader.items.push_back(open);
    return WriteReportTemplate(t);
}

class BatchPrintTest : public SaleBatchTest {
protected:
    void SetUp() override
    {
        SaleBatchTest::SetUp();
        // 批量模板 is left as the only template, under function 103, the id the print-select dialog
        // must be opened with.
        db->exec("delete from cq_doc_template");
        db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
                 "values(?,103,'',0,?)",
                 {QStringLiteral("批量模板"), batchTemplate(QStringLiteral("批量样张"))});
        // Bill 12 at price 617 is worth 1234, above a thousand; bill 15 at 2.5 is worth 5, below
        // it; 16 and 17 add a printed and a paid bill.
        bill(12, 1, "2026-03-02", "甲公司", "未打印", {QStringLiteral("螺丝")}, 617);
        bill(15, 1, "2026-03-03", "甲公司", "已签回", {QStringLiteral("螺丝")}, 2.5);
        bill(16, 1, "2026-03-04", "甲公司", "已打印");
        bill(17, 1, "2026-03-05", "甲公司", "已收款");
        // Jobs are written as PDF files into the temporary directory, where jobTexts() reads them
        // back.
        output = std::make_unique<ReportOutput::Script>(out.path());
    }
    void TearDown() override
    {
        output.reset();
        SaleBatchTest::TearDown();
    }
    std::unique_ptr<TfrmSaleBatch> open()
    {
        // Today 2026-03-15 gives the March range, which covers bills 12 to 17, dated 2 to 5 March.
        const FixedToday day(QDate(2026, 3, 15));
        auto w = std::make_unique<TfrmSaleBatch>();
        w->l_TYPE = 1;
        w->show();
        return w;
    }
    // One text per job, in the order the jobs were produced.
    QStringList jobTexts()
    {
        QStringList texts;
        for (const ReportOutput::Job &j : output->jobs())
            texts << pdfText(j.file);
        return texts;
    }
    QString stamp(qint64 id)
    {
        // fdayin holds who printed the bill, as the checks against SysParas.UserName show; it is
        // empty when never stamped.
        return db->scalarText("select fdayin from cqsalebill where FInterID=?", {id});
    }
    QTemporaryDir out;
    std::unique_ptr<ReportOutput::Script> output;
};

TEST_F(BatchPrintTest, BothPathsPrintEveryTickedBillAndMarkOnlyUnprintedAndPrinted)
{
    // One round through the print-select dialog and one with the fixed template; each round resets
    // stamps and statuses first.
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed template" : "print dialog");
        db->exec("update cqsalebill set fdayin=null, fdayintime=null");
        db->exec("update cqsalebill set FBillStatus='未打印' where FInterID=12");
        db->exec("update cqsalebill set FBillStatus='已打印' where FInterID=16");
        // Printed but kept: paid through the dialog, signed back with the fixed template.
        db->exec("update cqsalebill set FBillStatus=? where FInterID=15",
                 {fixed ? QStringLiteral("已签回") : QStringLiteral("已收款")});
        SysParas.ONLYMODULE = fixed ? QStringLiteral("批量模板") : QString();
        const size_t before = output->jobs().size();
        // The dialog must list the three ticked bills in order with function 103, and is
        // confirmed.
        dialogs->setHandler([](QDialog &d) {
            auto &p = static_cast<Tfrmbillprintselect &>(d);
            std::vector<qint64> ids;
            for (const ShownBill &b : p.l_Shown)
                ids.push_back(b.id);
            EXPECT_EQ(ids, (std::vector<qint64>{12, 15, 16}));
            EXPECT_EQ(p.l_GongnengID, 103);
            p.btnyes->click();
        });
        auto w = open();
        tick(*w->advgrid, {12, 15, 16});
        messages->clear();
        w->sbbatchprint->click();
        EXPECT_EQ(dialogs->count(), 1);
        // Three jobs per round, one per ticked bill in the order 12, 15, 16.
        ASSERT_EQ(output->jobs().size(), before + 3);
        const QStringList texts = jobTexts().mid(static_cast<int>(before));
        // Bill 12's amount, 1234, reaches a thousand, so its job carries 壹 rather than the
        // template default.
        EXPECT_TRUE(texts[0].contains("XS12") && texts[0].contains("壹")) << texts[0].toStdString();
        // The template's 千位 again for a bill below a thousand, and the previous bill's open
        // amount in every bill.
        EXPECT_TRUE(texts[1].contains("XS15") && texts[1].contains("模千"))
            << texts[1].toStdString();
        // Bill 15's previous open amount is read on its own and must be non-zero, so finding it in
        // the text shows the parameter was filled and not left at its default 0.
        const double open15 = ReadDeliveryNoteFigures(*db, 15).previousOpen;
        EXPECT_NE(open15, 0.0);
        EXPECT_TRUE(texts[1].contains(FormatFloat("#0.00", open15))) << texts[1].toStdString();
        EXPECT_EQ(status(12), "已打印");
        EXPECT_EQ(stamp(12), SysParas.UserName);
        EXPECT_FALSE(
            db->scalarText("select fdayintime from cqsalebill where FInterID=12").isEmpty());
        // Bill 15 is printed but keeps its later status and gets no stamp, while 16 gains the
        // stamp and stays 已打印: only 未打印 and 已打印 bills are marked.
        EXPECT_EQ(status(15), fixed ? "已签回" : "已收款");
        EXPECT_EQ(stamp(15), "");
        EXPECT_EQ(status(16), "已打印");
        EXPECT_EQ(stamp(16), SysParas.UserName);
        EXPECT_EQ(status(17), "已收款");
        // The log is cumulative over the rounds: one entry per run, 1 then 2.
        EXPECT_EQ(logs("打印", "批量打印"), fixed ? 2 : 1);
        if (fixed) {
            EXPECT_EQ(messages->lastText(), "批量打印完成，已打印 3 张单据。");
        }
    }
}

// From the sales bill list: the batch print's entry is the one its run writes with the first
// print sent, however often the window is opened, searched or closed.
TEST_F(BatchPrintTest, FromTheListOnlyTheRunLogsItsPrint)
{
    SysParas.ONLYMODULE = QStringLiteral("批量模板");
    const FixedToday day(QDate(2026, 3, 15));
    auto list = std::make_unique<Tfrmsalebillmanagement>();
    list->show();
    // Kind 0 lists delivery notes, so batch print opens its window with the March range.
    list->edtype->setCurrentIndex(0);
    list->dtpfrom->setDate(QDate(2026, 3, 1));
    list->dtpto->setDate(QDate(2026, 3, 31));
    const size_t before = output->jobs().size();
    const struct {
        const char *name;
        bool print;
        int printed;
    } cases[] = {{"opened and closed", false, 0}, {"one bill printed", true, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each nbatchprintClick opens the batch window modally and runs this handler: the first
        // case returns at once, closing it, and the second ticks 12 and prints.
        dialogs->setHandler([&](QDialog &d) {
            auto &batch = static_cast<TfrmSaleBatch &>(d);
            if (!c.print)
                return;
            tick(*batch.advgrid, {12});
            batch.sbbatchprint->click();
        });
        list->nbatchprintClick();
        // Opening and closing adds no print log; only a run that prints does.
        EXPECT_EQ(logs("打印", "批量打印"), c.printed);
    }
    // One job over both cases, from the second.
    EXPECT_EQ(output->jobs().size(), before + 1);
    EXPECT_EQ(status(12), "已打印");
}

TEST_F(BatchPrintTest, AMissingFixedTemplateStopsBeforeAnything)
{
    // A template name that does not exist must stop the run before any job, mark or log.
    SysParas.ONLYMODULE = QStringLiteral("没有这个模板");
    auto w = open();
    tick(*w->advgrid, {12});
    w->sbbatchprint->click();
    EXPECT_EQ(messages->lastText(),
              "打印模板不存在，请检查！如果此情况还存在，请到参数设置中取消指定送货单打印模板。");
    EXPECT_TRUE(output->jobs().empty());
    EXPECT_EQ(status(12), "未打印");
    EXPECT_EQ(logs("打印", "批量打印"), 0);
}

TEST_F(BatchPrintTest, APrinterFailureStopsTheBatchAfterTheBillsAlreadyPrintedAndMarked)
{
    SysParas.ONLYMODULE = QStringLiteral("批量模板");
    // Every bill starts 未打印, so each bill printed would be marked.
    db->exec("update cqsalebill set FBillStatus='未打印'");
    // The second job cannot be written: the printer fails there.
    ASSERT_TRUE(QDir(out.path()).mkdir(QStringLiteral("job-2.pdf")));
    auto w = open();
    tick(*w->advgrid, {12, 15, 16});
    w->sbbatchprint->click();
    // The first job, bill 12, is written and marked; the failure at 15 stops the batch, so 16 is
    // not tried and the report names each with its reason.
    EXPECT_EQ(output->jobs().size(), 1u);
    EXPECT_EQ(status(12), "已打印");
    EXPECT_EQ(status(15), "未打印");
    EXPECT_EQ(status(16), "未打印");
    const QString report = messages->lastText();
    EXPECT_TRUE(report.startsWith("批量打印完成，已打印 1 张单据。")) << report.toStdString();
    EXPECT_TRUE(report.contains("XS15：打印失败")) << report.toStdString();
    EXPECT_TRUE(report.contains("XS16：批量操作在前面的单据处中止")) << report.toStdString();
}

} // namespace
