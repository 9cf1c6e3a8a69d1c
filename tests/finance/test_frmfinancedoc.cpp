// The receipt and voucher windows offscreen, on both engines: a new document's number, the save
// and what the window shows after it, the month's list with void documents in absolute amounts,
// a failed save that leaves the window as typed, navigation, the receipt's offered numbers and
// balances (none of them left over into the next new receipt), and the print dialog handed the
// kind and the id (a SchemaDbTest: both engines).
#include "masterdata/MasterDataTest.h"

#include "base/Balances.h"
#include "base/BillStatus.h"
#include "finance/frmfinancedoc.h"
#include "printing/frmbillprintselect.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <functional>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

const QString kCustomer = QStringLiteral("华兴五金");

// Fixture for the finance document windows: every test starts from the master-data database with
// system parameters loaded from it, the default customer set to kCustomer and save hints turned
// off.
class FinanceWindowTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // Parameters are loaded before the two overrides below, so the load cannot overwrite them;
        // savehint "0" means a successful save shows no message, which later tests rely on when
        // they count messages.
        LoadSysParas(data.db());
        SysParas.DefaultCS = kCustomer;
        SysParas.savehint = QStringLiteral("0");
    }
    // Sets l_InterID before show() so the window comes up on that document; the default "0" opens
    // a new one, whose title ends in 新增.
    template <class W> std::unique_ptr<W> open(const QString &id = QStringLiteral("0"))
    {
        auto w = std::make_unique<W>();
        w->l_InterID = id;
        w->show();
        return w;
    }
    // Writes a document without any window through SaveFinanceDoc. With no date given it uses
    // today in yyyy-MM-dd form, so the row falls in the month a fresh window lists. Returns the
    // new id as text.
    QString saveDirect(FinanceKind kind, const QString &amount, const QString &date = QString())
    {
        FinanceDoc d;
        d.date = date.isEmpty() ? QDate::currentDate().toString("yyyy-MM-dd") : date;
        d.billNo = QStringLiteral("x");
        d.customer = kCustomer;
        d.amount = amount;
        const FinanceSaveResult r = SaveFinanceDoc(*db, FinanceKindOf(kind), d);
        EXPECT_TRUE(r.saved);
        return r.id;
    }
    // Reads the grid's footer row, which holds the column total, e.g. "1464.50" for the amounts of
    // the first test.
    static QString footer(const DataGrid &g, int col) { return g.cells(col, g.footerRow()); }
};

// A new window's number is only provisional: the saved number is drawn at the save. The list takes
// refunds and void receipts at their absolute amounts.
TEST_F(FinanceWindowTest, ANewReceiptIsSavedUnderAFreshNumberAndListedWithTheMonth)
{
    auto w = open<TfrmSaleShoukuan>();
    EXPECT_EQ(w->pResult->text(), " 销售收款单 - 新增");
    EXPECT_EQ(w->edcs->text(), kCustomer);
    EXPECT_EQ(w->edzhidan->text(), SysParas.UserName);
    EXPECT_EQ(w->eddate->date(), QDate::currentDate());
    const QString shown = w->edBillNo->text();
    EXPECT_FALSE(shown.isEmpty());

    // Saved meanwhile elsewhere: a refund, and a receipt voided since.
    saveDirect(FinanceKind::Receipt, "-30");
    // The two direct saves take ids 1 and 2, so the window's own save is expected under id 3.
    const QString voided = saveDirect(FinanceKind::Receipt, "200");
    db->exec("update cqsaleshoukuan set FBillStatus=? where FInterID=?",
             {QString::fromUtf8(kStatusVoid), voided.toLongLong()});

    // Typed with a thousands separator; the stored amount must still read 1234.5.
    typeInto(w->edamount, "1,234.50");
    QTest::mouseClick(w->spsavebill, Qt::LeftButton);
    EXPECT_EQ(w->l_InterID, "3");
    EXPECT_EQ(w->pResult->text(), " 销售收款单 - 编辑");
    EXPECT_NE(w->edBillNo->text(), shown) << "the number is drawn at the save";
    EXPECT_EQ(db->scalarText("select fbillno from cqsaleshoukuan where FInterID=3"),
              w->edBillNo->text());
    EXPECT_DOUBLE_EQ(db->scalar("select famount from cqsaleshoukuan where FInterID=3").toDouble(),
                     1234.5);
    // Three 保存 entries: the two direct saves and the window's save are each logged.
    EXPECT_EQ(logCount(BillParas.BillName_sk, "保存"), 3);

    const DataGrid &g = *w->advgrid;
    const int amount = FindGridCol(g, "famount");
    const int key = FindGridCol(g, "FInterID");
    // FindGridCol must have found the column before cells are read by index.
    ASSERT_GT(amount, 0);
    EXPECT_EQ(column(g, key), (QStringList{"1", "2", "3"}));
    // The -30 refund is listed as 30.00 and the voided 200 stays listed.
    EXPECT_EQ(column(g, amount), (QStringList{"30.00", "200.00", "1234.50"}));
    // Worked total: 30 + 200 + 1234.50 = 1464.50, so a void receipt counts here though it counts
    // in no balance.
    EXPECT_EQ(footer(g, amount), "1464.50") << "void receipts count in the list's total";

    // Another month holds none of them.
    w->dates->from()->setDate(QDate::currentDate().addYears(-1));
    // A range a year back holds none of this month's rows: the list shows one empty row and a zero
    // footer.
    w->dates->to()->setDate(QDate::currentDate().addYears(-1));
    QTest::mouseClick(w->sbsearch, Qt::LeftButton);
    EXPECT_EQ(column(g, amount), QStringList{""});
    EXPECT_EQ(footer(g, amount), "0.00");
}

// The save message stands over a window that already shows the saved document: the list of the
// month holds it and the receipt's customer balance counts it.
TEST_F(FinanceWindowTest, TheSaveMessageStandsOverTheRefreshedListAndBalance)
{
    // Turns the success message on so its moment can be inspected.
    SysParas.savehint = QStringLiteral("1");
    // A printed sale of 500 today gives the receipt's customer balance 500 before the save and 400
    // after a receipt of 100.
    db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fdate,fcs,FBillStatus,"
             "famount) values(1,1,1,'XS-1',?,?,?,500)",
             {QDate::currentDate().toString("yyyy-MM-dd"), kCustomer,
              QString::fromUtf8(kStatusPrinted)});
    struct Case {
        const char *name;
        // Each factory returns the common base type, so all three kinds run through the same loop
        // body.
        std::function<std::unique_ptr<TfrmFinanceDoc>()> open;
        const char *balance; // the receipt's 此客户欠款 once saved; nullptr for the vouchers
    };
    const Case cases[] = {
        {"receipt", [this] { return std::unique_ptr<TfrmFinanceDoc>(open<TfrmSaleShoukuan>()); },
         "400.00"},
        {"income", [this] { return std::unique_ptr<TfrmFinanceDoc>(open<TfrmShouRuDan>()); },
         nullptr},
        {"expense", [this] { return std::unique_ptr<TfrmFinanceDoc>(open<TfrmZhiChuDan>()); },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = c.open();
        if (c.balance) {
            // Leaving the customer box is what fills the balance label pcs.
            w->edcsExit();
            EXPECT_EQ(w->pcs->text(), "500.00");
        }
        typeInto(w->edamount, "100");
        Msg::Script messages;
        QStringList listed;
        QString balance;
        // The callback runs while the message is up, so it records what the list and balance show
        // at that moment, not after the message closes.
        messages.onShown([&](const Msg::Record &) {
            listed = column(*w->advgrid, FindGridCol(*w->advgrid, "fbillno"));
            if (c.balance)
                balance = w->pcs->text();
        });
        QTest::mouseClick(w->spsavebill, Qt::LeftButton);
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.lastText().endsWith("保存成功。"));
        // The refreshed list must already hold exactly the number just saved.
        EXPECT_EQ(listed, QStringList{w->edBillNo->text()});
        if (c.balance) {
            EXPECT_EQ(balance, c.balance);
        }
    }
}

// A database fault is injected into the document write or the log write, on a new voucher and on a
// stored one. The window must keep what was typed, keep nothing half-written, and save exactly
// once on the retry.
TEST_F(FinanceWindowTest, AFailedSaveLeavesTheWindowAsTypedAndARetrySavesOnce)
{
    struct Case {
        const char *statement;
        bool stored; // an edit of a stored voucher, else a new one
    };
    const Case cases[] = {{"insert into piperfinance", false},
                          {"update piperfinance", true},
                          {"insert into piOperation", false},
                          {"insert into piOperation", true}};
    for (const Case &c : cases) {
        // Each case starts from an empty table so the sums and counts below see only this case's
        // rows.
        db->exec("delete from piperfinance");
        // The stored voucher is saved with 10, and its sum reads back as -10, so expense amounts
        // are stored negated.
        const QString id = c.stored ? saveDirect(FinanceKind::Expense, "10") : QString("0");
        auto w = open<TfrmZhiChuDan>(id);
        const QString number = w->edBillNo->text();
        typeInto(w->edamount, "77");
        typeInto(w->edmemo, "O'Neil 5%");
        Msg::Script messages;
        int seen = 0;
        // The observer throws only on the first statement with the case's prefix (seen == 1), so
        // the retry below runs without a fault.
        data.db().setStatementObserver([&](const QString &sql) {
            if (sql.startsWith(QLatin1String(c.statement)) && ++seen == 1)
                throw DbError(sql, QStringLiteral("injected fault"));
        });
        QTest::mouseClick(w->spsavebill, Qt::LeftButton);
        // The observer is removed before the checks so their own queries are not intercepted.
        data.db().setStatementObserver(nullptr);
        // Exactly one message appears: the failure report.
        ASSERT_EQ(messages.records().size(), 1u) << c.statement;
        EXPECT_EQ(w->l_InterID, id);
        EXPECT_EQ(w->edBillNo->text(), number);
        EXPECT_EQ(w->edamount->text(), "77");
        EXPECT_EQ(w->pResult->text(), c.stored ? " 支出单 - 编辑" : " 支出单 - 新增");
        // Even when only the log insert fails, no document change is left behind: a new voucher
        // leaves an empty sum and a stored one still sums to -10.
        EXPECT_EQ(db->scalarText("select sum(famount) from piperfinance"), c.stored ? "-10" : "");

        // The retry succeeds and, with savehint "0", adds no message, so the count stays at one.
        QTest::mouseClick(w->spsavebill, Qt::LeftButton);
        EXPECT_EQ(messages.records().size(), 1u) << c.statement;
        // One row afterwards: a new voucher is not inserted twice and a stored one is updated in
        // place.
        EXPECT_EQ(db->scalar("select count(*) from piperfinance").toInt(), 1);
        EXPECT_DOUBLE_EQ(db->scalar("select famount from piperfinance").toDouble(), -77);
        // A quote and a percent sign in the memo are stored as typed.
        EXPECT_EQ(db->scalarText("select fmemo from piperfinance"), "O'Neil 5%");
    }
}

TEST_F(FinanceWindowTest, PreviousAndNextWalkTheKindAndPrintHandsKindAndId)
{
    // Ids 1 and 3 are income and 2 is expense, so navigating the income window must skip id 2.
    const QString first = saveDirect(FinanceKind::Income, "1");
    saveDirect(FinanceKind::Expense, "2");
    const QString last = saveDirect(FinanceKind::Income, "3");
    auto w = open<TfrmShouRuDan>();
    Msg::Script messages;
    const auto menu = [&](const char *item) {
        w->findChild<QAction *>(QLatin1String(item))->trigger();
    };
    // From a new window, 上一张 goes to the newest document of the kind.
    menu("mprevious");
    EXPECT_EQ(w->l_InterID, last);
    EXPECT_EQ(w->edamount->text(), "3");
    menu("mprevious");
    EXPECT_EQ(w->l_InterID, first);
    menu("mprevious");
    EXPECT_EQ(messages.lastText(), "已到第一张单据！");
    // The first 下一张 goes from id 1 to id 3, and the second finds the end and stays on 3.
    menu("mnext");
    menu("mnext");
    EXPECT_EQ(messages.lastText(), "已到最后一张单据！");
    EXPECT_EQ(w->l_InterID, last);

    // Start values that show whether the print dialog was ever reached.
    int kind = 0;
    QString id;
    int preview = -1;
    std::optional<PrintLog> log;
    // Captures what the window handed the print dialog instead of running it.
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<Tfrmbillprintselect &>(dialog);
        kind = d.l_GongnengID;
        id = d.l_InterID;
        preview = d.l_IfPreview;
        log = d.l_Log;
    };
    QTest::mouseClick(w->sppreviewbill, Qt::LeftButton);
    EXPECT_EQ(kind, 150);
    EXPECT_EQ(id, last);
    EXPECT_EQ(preview, 1);
    // The entry the dialog's run logs once a print was sent; closed unused, none.
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(QStringList({log->module, log->action, log->memo}),
              QStringList({BillParas.BillName_fs, "打印", w->edBillNo->text()}));
    EXPECT_EQ(logCount(BillParas.BillName_fs, "打印"), 0);

    // A new unsaved document opens no print dialog (kind stays 0) and shows the save-first
    // message.
    w->spnewbillClick();
    kind = 0;
    QTest::mouseClick(w->sbprintbill, Qt::LeftButton);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(messages.lastText(), "单据保存后才能进行打印操作，请先保存单据!");
}

TEST_F(FinanceWindowTest, LeavingTheCustomerOffersTheOpenNumbersAndFillsBalances)
{
    // Inserts a printed sale for the customer with its own contract number, all dated 2024-03-01.
    const auto sale = [&](int id, const char *no, const char *contract, double amount) {
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fdate,fcs,fcontractno,"
                 "finvoiceno,FBillStatus,famount) values(?,1,1,?,'2024-03-01',?,?,'',?,?)",
                 {id, no, kCustomer, contract, QString::fromUtf8(kStatusPrinted), amount});
    };
    sale(1, "XS-1", "HT-1", 100);
    sale(2, "XS-2", "HT-2", 80);
    // A receipt of 100 against XS-1 settles that note, leaving only XS-2 open.
    db->exec("insert into cqsaleshoukuan(FInterID,ftype,fdate,fcs,foutstockno,fcontractno,famount,"
             "FBillStatus) values(1,1,'2024-03-02',?,'XS-1','HT-1',100,'未打印')",
             {kCustomer});
    auto w = open<TfrmSaleShoukuan>();
    w->edcsExit();
    // Worked balance: sales 100 + 80 less the receipt of 100 gives 80.00.
    EXPECT_EQ(w->pcs->text(), "80.00");
    QStringList notes;
    for (int i = 0; i < w->edoutstockno->count(); ++i)
        notes << w->edoutstockno->itemText(i);
    EXPECT_EQ(notes, QStringList{"XS-2"});
    // Only the open note's contract is offered.
    EXPECT_EQ(w->edcontractno->count(), 1);

    // A settled note typed by hand fills a zero amount.
    w->edoutstockno->setEditText("XS-1");
    w->edoutstocknoDblClick();
    EXPECT_EQ(w->edamount->text(), "0.00");
    // Double-clicking the balance label copies the customer balance into the amount.
    w->panelDblClick(w->pcs);
    EXPECT_EQ(w->edamount->text(), "80.00");

    // Unticked, leaving the box refreshes the balance only.
    w->cbautofill->setChecked(false);
    db->exec("update cqsalebill set famount=50 where FInterID=2");
    w->edoutstockno->clear();
    w->edcsExit();
    EXPECT_EQ(w->pcs->text(), "50.00");
    EXPECT_EQ(w->edoutstockno->count(), 0);
}

// 新增F2 after a receipt starts one of no customer yet, as a fresh window does: nothing of the
// customer left stays (its balances, the open numbers offered and the one chosen), and the
// customer list is not dropped over the entry; the payment method stays. Typing a customer
// drops the list again.
TEST_F(FinanceWindowTest, F2AfterAReceiptShowsNoCustomersFiguresAndNoDroppedList)
{
    // A customer entry with code HX, so typing HX later drops the customer list.
    db->exec("insert into picuslink(FParentID,FName,FBianma,FHide) values (1,?,'HX',0)",
             {kCustomer});
    // A sale of 124 carrying contract HT-1 and invoice FP-1; after a receipt of 100 each of the
    // three balances reads 24.
    db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fdate,fcs,fcontractno,"
             "finvoiceno,FBillStatus,famount) values(1,1,1,'XS-1',?,?,'HT-1','FP-1',?,124)",
             {QDate::currentDate().toString("yyyy-MM-dd"), kCustomer,
              QString::fromUtf8(kStatusPrinted)});
    Msg::Script messages;
    auto w = open<TfrmSaleShoukuan>();
    // The window must be active before key clicks, which go to the focused widget, can reach it.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

    // The customer's 100 against the note, its contract and its invoice, saved with F3.
    ASSERT_EQ(QApplication::focusWidget(), w->edcs);
    // Clicking the amount moves focus out of the customer box, which runs its leave handling as a
    // user's click would.
    QTest::mouseClick(w->edamount, Qt::LeftButton); // leaves the customer box
    ASSERT_EQ(QApplication::focusWidget(), w->edamount);
    typeInto(w->edamount, "100");
    w->edstyle->setEditText(QStringLiteral("转账"));
    for (auto [box, number] :
         {std::pair{w->edcontractno, "HT-1"}, {w->edInvoiceNo, "FP-1"}, {w->edoutstockno, "XS-1"}})
        box->setEditText(QString::fromLatin1(number));
    key(Qt::Key_F3);
    // On failure, every message shown is joined into the output.
    ASSERT_NE(w->l_InterID, "0") << messages.texts().join('|').toStdString();
    // Worked figure: 124 - 100 = 24.00 for the customer, the contract and the invoice alike.
    for (QLabel *balance : {w->pcs, w->pht, w->pfp})
        ASSERT_EQ(balance->text(), "24.00") << balance->objectName().toStdString();

    key(Qt::Key_F2);
    EXPECT_EQ(w->l_InterID, "0");
    EXPECT_EQ(w->pResult->text(), " 销售收款单 - 新增");
    EXPECT_EQ(w->edcs->text(), kCustomer);
    EXPECT_EQ(QApplication::focusWidget(), w->edcs);
    for (QLabel *balance : {w->pcs, w->pht, w->pfp})
        EXPECT_EQ(balance->text(), "") << balance->objectName().toStdString();
    for (QComboBox *numbers : {w->edcontractno, w->edInvoiceNo, w->edoutstockno}) {
        EXPECT_EQ(numbers->currentText(), "") << numbers->objectName().toStdString();
        EXPECT_EQ(numbers->count(), 0) << numbers->objectName().toStdString();
    }
    EXPECT_EQ(w->edstyle->currentText(), "转账");
    // Focus is back in the customer box with the default customer, yet the list stays closed until
    // something is typed.
    EXPECT_FALSE(w->advcsgrid->isVisible());

    typeInto(w->edcs, "HX");
    EXPECT_TRUE(w->advcsgrid->isVisible());
}

// A user without rights is refused the stored receipt with the no-permission message, and no
// window is shown modally.
TEST_F(FinanceWindowTest, OpeningAStoredDocumentNeedsItsRight)
{
    const QString id = saveDirect(FinanceKind::Receipt, "5");
    addUser("小李", {});
    loginAs("小李");
    Msg::Script messages;
    OpenReceipt(nullptr, id);
    EXPECT_EQ(messages.lastText(), QString::fromUtf8(kNoPermissionText));
    EXPECT_TRUE(shownModal.isEmpty());
}

// Save, re-open and void of each kind on each stored status, through the window: the texts, the
// status stored, the log entry; a voided receipt leaves the goods-out bill of the delivery note
// with the same id alone and counts in no balance.
TEST_F(FinanceWindowTest, StatusCommandsDecideOnTheStoredStatus)
{
    // Indexed like the statuses below; the empty texts mean the save shows nothing, with save
    // hints off.
    const char *const kSaveRefusals[] = {
        "", "", "本单在【已打印】状态，并被锁定！请先反审本单才能继续编辑并保存！",
        "本单在【已签回】状态，并被锁定！请先反审本单才能继续编辑并保存！",
        "本单在【已作废】状态，不能再次编辑并保存！"};
    struct Case {
        const char *item; // menu item; nullptr: 保存F3
        // Per status: unsaved, 未打印, 已打印, 已签回, 已作废: the message shown (a question
        // is answered Yes) and the status afterwards ("" for the unsaved one).
        const char *const *messages;
        const char *after[5];
    };
    // Reopening only proceeds from 已打印 or 已签回, after a question answered Yes.
    const char *const reopen[] = {
        "单据还未有保存，不能反审！", "本单还在【未打印】状态，不能反审！",
        "确实要要将本单反审到【未打印】状态吗？", "确实要要将本单反审到【未打印】状态吗？",
        "本单已经作废，不能反审！"};
    const char *const voiding[] = {
        "单据还未有保存，不能作废！", "确实要要将本单设置为【已作废】状态吗？",
        "本单已在【已打印】状态，不能作废！请先执行反审操作！",
        "本单已在【已签回】状态，不能作废！请先执行反审操作！", "本单已经作废，不能再次作废！"};
    // Each case pairs a command with its expected message and resulting status for each of the
    // five starting states.
    const Case cases[] = {
        {nullptr,
         kSaveRefusals,
         {"", kStatusNotPrinted, kStatusPrinted, kStatusSignedBack, kStatusVoid}},
        {"nfanshen",
         reopen,
         {"", kStatusNotPrinted, kStatusNotPrinted, kStatusNotPrinted, kStatusVoid}},
        {"nzuofei", voiding, {"", kStatusVoid, kStatusPrinted, kStatusSignedBack, kStatusVoid}},
    };
    // nullptr stands for a document never saved, which opens with id "0".
    const char *const statuses[] = {nullptr, kStatusNotPrinted, kStatusPrinted, kStatusSignedBack,
                                    kStatusVoid};
    // A goods-out bill that names the same id as the receipts: no receipt command touches it.
    db->exec("insert into cqstockbill(FInterID,FEntryID,ftype,fautoid,FBillStatus) "
             "values(1,1,2,1,'未打印')");
    for (FinanceKind kind : {FinanceKind::Receipt, FinanceKind::Income, FinanceKind::Expense}) {
        const FinanceKindDef &def = FinanceKindOf(kind);
        const QString table = QLatin1String(def.traits.table);
        const QString key = QLatin1String(def.traits.keyColumn);
        for (const Case &c : cases) {
            for (int s = 0; s < 5; ++s) {
                // Emptying the table makes the document saved below the only row of the kind.
                db->exec(QStringLiteral("delete from ") + table);
                QString id = QStringLiteral("0");
                // Saved with 10, then its status is forced directly in the table.
                if (statuses[s]) {
                    id = saveDirect(kind, "10");
                    db->exec(QStringLiteral("update ") + table +
                                 QStringLiteral(" set FBillStatus=? where ") + key +
                                 QStringLiteral("=?"),
                             {QString::fromUtf8(statuses[s]), id.toLongLong()});
                }
                std::unique_ptr<TfrmFinanceDoc> w;
                if (kind == FinanceKind::Receipt)
                    w = open<TfrmSaleShoukuan>(id);
                else if (kind == FinanceKind::Income)
                    w = open<TfrmShouRuDan>(id);
                else
                    w = open<TfrmZhiChuDan>(id);
                typeInto(w->edamount, "20");
                Msg::Script messages;
                // Every question is answered Yes, so a command that asks goes through.
                messages.answer(true);
                if (c.item)
                    w->findChild<QAction *>(QLatin1String(c.item))->trigger();
                else
                    QTest::mouseClick(w->spsavebill, Qt::LeftButton);
                const std::string what = std::string(def.numberLabel) + " " +
                                         (c.item ? c.item : "save") + " " + std::to_string(s);
                EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.messages[s])) << what;
                const QString stored =
                    db->scalarText(QStringLiteral("select FBillStatus from ") + table +
                                       QStringLiteral(" where ") + key + QStringLiteral("=?"),
                                   {w->l_InterID.toLongLong()});
                // For a document never saved, the save command stores it as 未打印. The menu commands
                // leave no row, so the read finds nothing and expects "".
                EXPECT_EQ(stored, QString::fromUtf8(c.after[s][0] || c.item ? c.after[s]
                                                                            : kStatusNotPrinted))
                    << what;
            }
        }
    }
    EXPECT_EQ(db->scalarText("select FBillStatus from cqstockbill"), kStatusNotPrinted);
    // Each kind voids once (from 未打印) and reopens twice (from 已打印 and 已签回); these counts take one
    // kind's log name each.
    EXPECT_EQ(logCount(BillParas.BillName_fz, "作废"), 1);
    EXPECT_EQ(logCount(BillParas.BillName_fs, "反审"), 2);
}

TEST_F(FinanceWindowTest, AVoidReceiptCountsInNoBalance)
{
    const auto owed = [&] {
        // The receivable balance of the customer as the shown date, computed from the database.
        return GetReceivableBalance(*db, kCustomer, ReceivableCustomer, "2013-05-07");
    };
    const QString before = owed();
    const QString id = saveDirect(FinanceKind::Receipt, "40");
    // A saved receipt changes the balance; voiding it must bring the balance back to its value
    // from before.
    EXPECT_NE(owed(), before);
    auto w = open<TfrmSaleShoukuan>(id);
    Msg::Script messages;
    messages.answer(true);
    w->findChild<QAction *>("nzuofei")->trigger();
    EXPECT_EQ(owed(), before);
    EXPECT_EQ(db->scalarText("select FBillStatus from cqsaleshoukuan where FInterID=?",
                             {id.toLongLong()}),
              kStatusVoid);
}

} // namespace
