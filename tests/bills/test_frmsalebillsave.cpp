// The delivery-note window's save, receipt, status, copy, print-stamp and export commands,
// offscreen: what the window shows afterwards, what the database holds, and what the user is
// told; faults in the middle of a save leave the bill in the window as typed and the database as
// it was.

#include "SaleBillWindowSupport.h"

#include "bills/frmsalebill.h"
#include "db/ClearData.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// Fixture for the delivery-note window. SetUp pins the parameters these tests rely on and adds the
// customer that typeNewBill names. The helpers reach grid columns, header controls, menu actions,
// buttons and single database values by name, so each test reads what the window shows without
// going through its layout.
class SaleBillSaveTest : public SaleBillWindowTest {
protected:
    void SetUp() override
    {
        SaleBillWindowTest::SetUp();
        // With savehint at 0 a successful save shows no message, and with AutoNewBill at 0 the
        // saved bill stays in the window; the tests that set them to 1 show the other behaviour.
        // With AUTOHINTSKOUKUAN at 0 no receipt is offered after a save. A test that needs another
        // value calls setParameter itself before open().
        for (auto [field, value] :
             {std::pair{&TSysParas::savehint, "0"}, std::pair{&TSysParas::AutoNewBill, "0"},
              std::pair{&TSysParas::SSHAUTO, "1"}, std::pair{&TSysParas::AUTOHINTSKOUKUAN, "0"},
              std::pair{&TSysParas::AUTOSAVEMODEL, "0"},
              std::pair{&TSysParas::AUTOSAVECSINFO, "0"}})
            setParameter(field, QString::fromUtf8(value));
        // The customer that typeNewBill writes into the edcs header field, so a typed bill names a
        // stored customer.
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
    }

    // Returns the grid column that holds the field. A result of 0 or less is recorded as a failure
    // naming the field but is still returned, so the test goes on and its later checks fail as
    // well.
    int col(TfrmSaleBill &w, const char *field)
    {
        const int c = FindGridCol(*w.advgrid, QString::fromLatin1(field));
        EXPECT_GT(c, 0) << field;
        return c;
    }
    // A line as the line rules leave it after typing.
    void typeLine(TfrmSaleBill &w, int row, const QString &name, const QString &qty,
                  const QString &price = QStringLiteral("10.00"))
    {
        w.advgrid->setCells(col(w, "FXINGHAO"), row, name);
        w.advgrid->setCells(col(w, "FGUIGE"), row, QStringLiteral("M6"));
        w.advgrid->setCells(col(w, "FQTY"), row, qty);
        w.advgrid->setCells(col(w, "FPRICE"), row, price);
        // The amount is worked out here rather than left to the window: quantity 3 at 10.00 gives
        // 30.00, and quantity 40 at 10.00 gives 400.00, always with two decimals.
        w.advgrid->setCells(col(w, "FAMOUNT"), row,
                            QString::number(qty.toDouble() * price.toDouble(), 'f', 2));
    }
    // Two lines, in rows 2 and 5: 3 and 4 at the price (70.00 at 10).
    void typeNewBill(TfrmSaleBill &w, const QString &price = QStringLiteral("10.00"))
    {
        w.setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
        // Rows 1, 3 and 4 are left empty, so a save that keeps only the filled lines shows them
        // moved up to rows 1 and 2.
        typeLine(w, 2, QStringLiteral("螺丝"), QStringLiteral("3"), price);
        typeLine(w, 5, QStringLiteral("螺母"), QStringLiteral("4"), price);
    }
    // Reads a header value from the named control: the text of a label or a line edit. For any
    // other kind of control, or when no control has that name, it falls back to the window's
    // headerText.
    QString label(TfrmSaleBill &w, const char *name)
    {
        QWidget *c = w.headerControl(QString::fromLatin1(name));
        if (auto *l = qobject_cast<QLabel *>(c))
            return l->text();
        if (auto *e = qobject_cast<QLineEdit *>(c))
            return e->text();
        return w.headerText(QString::fromLatin1(name));
    }
    // Looks among pm1's children first and then in its action list, because an action added to a
    // menu is not made its child. When several actions in the list match, the last one wins. A
    // miss is recorded as a failure and returned as null.
    QAction *menuItem(TfrmSaleBill &w, const char *name)
    {
        QAction *a = w.pm1->findChild<QAction *>(QString::fromLatin1(name));
        if (!a)
            for (QAction *x : w.pm1->actions())
                if (x->objectName() == QLatin1String(name))
                    a = x;
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    QToolButton *button(TfrmSaleBill &w, const char *name) { return child<QToolButton>(w, name); }
    QString text(const QString &sql, const Params &params = {})
    {
        return db->scalarText(sql, params);
    }
};

TEST_F(SaleBillSaveTest, SavingANewBillStoresItsLinesAndShowsWhatWasStored)
{
    // With savehint on, a successful save announces itself, and the assertions below read that
    // message.
    setParameter(&TSysParas::savehint, QStringLiteral("1"));
    auto w = open();
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    // A bill with a customer but no lines is refused before anything is stored.
    button(*w, "spsavebill")->click();
    EXPECT_EQ(texts(), QStringList{"必须在表格至少录入一个产品！"});
    messages->clear();

    typeNewBill(*w);
    // Another workstation takes the number shown meanwhile.
    const QString shown = label(*w, "edBillNo");
    // Bill 7 is stored with one line under the number the window shows. The save must then give
    // the new bill id 8 and a number of its own, as the checks below expect.
    InsertBillRows(*db, 7, 1, {{"fbillno", shown}}, {{{"fxinghao", QStringLiteral("x")}}});
    // F3 saves just as the save button does.
    QTest::keyClick(w.get(), Qt::Key_F3);
    EXPECT_EQ(texts(), QStringList{BillParas.BillName_ss + "保存成功。"});
    EXPECT_EQ(w->l_InterID, "8");
    // b_IfFirstSave stays true after the first save and becomes false after the re-save further
    // down.
    EXPECT_TRUE(w->b_IfFirstSave);
    EXPECT_FALSE(w->b_IfEdit);
    EXPECT_EQ(w->pResult->text(), " " + BillParas.BillName_ss + " - 查看");
    EXPECT_NE(label(*w, "edBillNo"), shown);
    EXPECT_EQ(label(*w, "edBillNo"), text("select fbillno from cqsalebill where FInterID=8"));
    EXPECT_EQ(label(*w, "lBillStatus"), "未打印");
    EXPECT_FALSE(label(*w, "lzhidantime").isEmpty());
    // Lines typed in rows 2 and 5 of ten: two lines stored and shown, with their keys.
    EXPECT_EQ(w->advgrid->lastDataRow(), 2);
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "螺丝");
    EXPECT_EQ(cell(*w, "FXINGHAO", 2), "螺母");
    EXPECT_EQ(cell(*w, "FINTERID", 2), "8");
    EXPECT_EQ(cell(*w, "FENTRYID", 2), "2");
    // The quantity total is 3 + 4 = 7, shown with two decimals.
    EXPECT_EQ(w->pqty->text(), "7.00");
    EXPECT_EQ(count("select count(*) from cqsalebill where FInterID=8"), 2);
    // The two lines give two goods-out rows in cqstockbill, found through fautoid equal to the
    // bill's id.
    EXPECT_EQ(count("select count(*) from cqstockbill where fautoid=8"), 2);

    // Saving in view mode is refused; after the edit button the same bill is saved again.
    messages->clear();
    // After a save the window is in view mode, so a second click is refused until the edit button
    // is used.
    button(*w, "spsavebill")->click();
    EXPECT_EQ(texts(), QStringList{"本单不在编辑状态，不能保存！"});
    button(*w, "speditbill")->click();
    // After the save the grid holds only the two lines, so a row is added before a third line is
    // typed into row 3.
    w->advgrid->addRow();
    typeLine(*w, 3, QStringLiteral("垫片"), QStringLiteral("1"));
    messages->clear();
    button(*w, "spsavebill")->click();
    EXPECT_EQ(texts(), QStringList{BillParas.BillName_ss + "保存成功。"});
    EXPECT_FALSE(w->b_IfFirstSave);
    EXPECT_EQ(w->l_InterID, "8");
    // There are three lines under id 8 and only the ids 7 and 8 in the table, so the re-save
    // replaced the bill's own lines and made no new bill.
    EXPECT_EQ(count("select count(*) from cqsalebill where FInterID=8"), 3);
    EXPECT_EQ(count("select count(distinct FInterID) from cqsalebill"), 2);

    // Without the right to edit, nothing is saved.
    loginAsClerk({110210});
    w->SetEditState(0);
    messages->clear();
    button(*w, "spsavebill")->click();
    EXPECT_EQ(texts(), QStringList{kNoRight});
}

TEST_F(SaleBillSaveTest, ARefusedSaveLeavesTheWindowAsTyped)
{
    auto w = open();
    typeNewBill(*w);
    // Row 5's quantity is blanked, so the quantity column is incomplete and the save is refused
    // with a warning.
    w->advgrid->setCells(col(*w, "FQTY"), 5, QString());
    const QString number = label(*w, "edBillNo");
    button(*w, "spsavebill")->click();
    EXPECT_EQ(texts(), QStringList{"【送货数量】列数据录入不完整，请检查！"});
    EXPECT_EQ(messages->records().back().kind, Msg::Kind::Warning);
    EXPECT_TRUE(w->b_IfEdit);
    EXPECT_EQ(w->l_InterID, "0");
    EXPECT_EQ(label(*w, "edBillNo"), number);
    // lastDataRow 10: the grid keeps all its rows, empty ones included, because nothing was stored
    // and nothing was redrawn from the database.
    EXPECT_EQ(w->advgrid->lastDataRow(), 10);
    EXPECT_EQ(cell(*w, "FXINGHAO", 5), "螺母");
    EXPECT_EQ(count("select count(*) from cqsalebill"), 0);
}

// A window holding a stored bill never saves over another bill under its id: not after the
// sales bills were cleared and a new bill took the id, nor after the same bill was saved
// elsewhere. The save is refused with the typed lines kept, and the stored bill stays as it is.
TEST_F(SaleBillSaveTest, AReSaveNeverOverwritesAnotherBill)
{
    struct Case {
        const char *what;
        bool clearFirst; // the sales bills are cleared before the other window saves
    };
    // Each case starts by deleting every sales bill row, so the two cases never see each other's
    // bills.
    for (const Case c : {Case{"id taken after clearing", true}, Case{"saved elsewhere", false}}) {
        SCOPED_TRACE(c.what);
        db->exec(QStringLiteral("delete from cqsalebill"));
        auto holder = open();
        typeNewBill(*holder);
        button(*holder, "spsavebill")->click();
        const QString id = holder->l_InterID;
        ASSERT_NE(id, QStringLiteral("0"));
        // The holder goes back into edit mode before the other window saves. It therefore still
        // holds the bill as it was when opened.
        button(*holder, "speditbill")->click();

        // In the cleared case id 0 opens a new bill. Otherwise the other window opens the holder's
        // own bill.
        auto other = open(c.clearFirst ? QStringLiteral("0") : id);
        if (c.clearFirst) {
            // The sales bills are cleared through the b7 group. Deleting cq_KeyMark afterwards
            // lets the next new bill be given the holder's id again, which the assertion after the
            // save requires.
            ClearData(data.db(), *FindClearDataGroup(QStringLiteral("b7")));
            // The id given again, as a workstation of a release that kept no given ids does.
            db->exec("delete from cq_KeyMark");
            // The price 20.00 marks the other window's lines, so its stored rows differ from
            // anything the holder would write.
            typeNewBill(*other, QStringLiteral("20.00"));
        } else {
            button(*other, "speditbill")->click();
            typeLine(*other, 1, QStringLiteral("垫圈"), QStringLiteral("9"),
                     QStringLiteral("20.00"));
        }
        button(*other, "spsavebill")->click();
        // Both cases must end with two windows on the same id; if the ids differ, the test stops
        // here.
        ASSERT_EQ(other->l_InterID, id);
        // The rows as the other window stored them, compared again after the holder's attempt.
        const QStringList stored =
            RowsOf(*db, {"select fbillno,fxinghao,fprice from cqsalebill order by FEntryID"});

        holder->advgrid->addRow();
        typeLine(*holder, 3, QStringLiteral("垫片"), QStringLiteral("1"));
        messages->clear();
        button(*holder, "spsavebill")->click();
        // Exactly one message, the refusal. The holder's typed third line stays in its grid, and
        // the stored rows are unchanged.
        ASSERT_EQ(texts().size(), 1);
        EXPECT_TRUE(texts().front().startsWith(QStringLiteral("本单打开后已在别处被修改或删除")));
        EXPECT_TRUE(holder->b_IfEdit);
        EXPECT_EQ(cell(*holder, "FXINGHAO", 3), QStringLiteral("垫片"));
        EXPECT_EQ(RowsOf(*db, {"select fbillno,fxinghao,fprice from cqsalebill order by FEntryID"}),
                  stored);
    }
}

// A fault in the middle of the save: nothing stored or changed, the window still in edit mode
// with what was typed, the database's words shown; saving again stores the bill once.
TEST_F(SaleBillSaveTest, AFaultInTheMiddleOfASaveLosesNothing)
{
    struct Fault {
        const char *name;
        const char *statement;
        // Which matching statement fails, counting from 1. A value of 2 makes the second insert
        // into cqsalebill fail, after the first batch was already sent.
        int nth;
    };
    // Each fault is tried on a new bill and on a stored bill being saved again: six runs in all.
    for (bool stored : {false, true}) {
        // The lines go in batches: the second batch fails after the first was written.
        for (const Fault &f :
             {Fault{"second batch of 40 line inserts", "insert into cqsalebill", 2},
              Fault{"goods-out bill", "insert into cqstockbill", 1},
              Fault{"log entry", "insert into piOperation", 1}}) {
            SCOPED_TRACE(std::string(f.name) + (stored ? ", stored bill" : ", new bill"));
            std::unique_ptr<TfrmSaleBill> w;
            if (stored) {
                w = open();
                typeNewBill(*w);
                button(*w, "spsavebill")->click();
                ASSERT_NE(w->l_InterID, "0");
                button(*w, "speditbill")->click();
            } else {
                w = open();
                w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
            }
            const QString id = w->l_InterID;
            const QString number = label(*w, "edBillNo");
            // 41 rows let rows 1 to 40 take forty lines, enough for the line inserts to span more
            // than one batch, as the first fault needs.
            w->advgrid->setRowCount(41);
            for (int r = 1; r <= 40; ++r)
                typeLine(*w, r, QStringLiteral("产品%1").arg(r), QString::number(r));
            // The snapshot covers the lines, the goods-out rows and the log, so a write left
            // behind by the failed save in any of the three shows up.
            auto snapshot = [&] {
                return RowsOf(*db, {"select * from cqsalebill order by FInterID,FEntryID",
                                    "select * from cqstockbill order by FInterID,FEntryID",
                                    "select FItemID,FMemo from piOperation order by 1"});
            };
            const QStringList before = snapshot();
            messages->clear();
            // Reset for each run, so counting of matching statements starts again for every fault.
            int seen = 0;
            // The observer sees each statement before it runs. It throws the database error on the
            // nth statement that starts with the fault's text, ignoring case.
            data.db().setStatementObserver([&](const QString &sql) {
                if (sql.startsWith(QString::fromLatin1(f.statement), Qt::CaseInsensitive) &&
                    ++seen == f.nth)
                    throw DbError(sql, QStringLiteral("injected fault"));
            });
            button(*w, "spsavebill")->click();
            // Removed before the checks, so the snapshot reads and the second save run without
            // faults.
            data.db().setStatementObserver(nullptr);

            // The checks expect one error message carrying the database's text, and every table as
            // before, including the line batch written before the fault.
            ASSERT_EQ(messages->records().size(), 1u);
            EXPECT_EQ(messages->records()[0].kind, Msg::Kind::Error);
            EXPECT_TRUE(messages->records()[0].text.contains("injected fault"));
            EXPECT_EQ(snapshot(), before);
            EXPECT_TRUE(w->b_IfEdit);
            EXPECT_EQ(w->l_InterID, id);
            EXPECT_EQ(label(*w, "edBillNo"), number);
            EXPECT_EQ(w->advgrid->lastDataRow(), 40);
            EXPECT_EQ(cell(*w, "FXINGHAO", 7), "产品7");
            EXPECT_EQ(cell(*w, "FQTY", 40), "40");

            messages->clear();
            button(*w, "spsavebill")->click();
            // With savehint at 0 a successful save shows nothing; any text here is printed as the
            // failure.
            EXPECT_TRUE(texts().isEmpty()) << texts().join(' ').toStdString();
            EXPECT_FALSE(w->b_IfEdit);
            EXPECT_EQ(count("select count(*) from cqsalebill where FInterID=?", {w->l_InterID}),
                      40);
            EXPECT_EQ(count("select count(*) from cqstockbill where fautoid=?", {w->l_InterID}),
                      40);
            // A stored bill was saved once before this run, so it has two save log entries and a
            // new bill has one. The failed save added none.
            EXPECT_EQ(count("select count(*) from piOperation where FFunction='保存' and FMemo=?",
                            {label(*w, "edBillNo")}),
                      stored ? 2 : 1);
        }
    }
}

TEST_F(SaleBillSaveTest, TheReceiptIsOfferedOnceAfterTheFirstSave)
{
    // Mode 1 offers a receipt of the typed amount after the first save.
    setParameter(&TSysParas::AUTOHINTSKOUKUAN, QStringLiteral("1"));
    auto w = open();
    // The bill is 3 + 4 at 20.00, 140 in all, so a receipt of 120.50 leaves a balance open.
    typeNewBill(*w, QStringLiteral("20.00"));
    w->setHeaderText(QStringLiteral("edwei"), QStringLiteral("120.50"));
    // The receipt question is answered Yes.
    messages->answer(true);
    button(*w, "spsavebill")->click();
    ASSERT_GE(texts().size(), 2);
    EXPECT_EQ(texts()[0], "本次收款金额【120.50】，继续吗?");
    EXPECT_EQ(messages->records()[0].kind, Msg::Kind::Question);
    EXPECT_TRUE(texts()[1].startsWith("成功收款！本次收款后，本单剩余未收款:"));
    EXPECT_EQ(
        text("select famount from cqsaleshoukuan where foutstockno=?", {label(*w, "edBillNo")}),
        "120.5");
    EXPECT_FALSE(w->b_IfEdit);

    // Saved again: no question.
    button(*w, "speditbill")->click();
    messages->clear();
    // The re-save asks nothing and adds no second receipt.
    button(*w, "spsavebill")->click();
    EXPECT_TRUE(texts().isEmpty()) << texts().join(' ').toStdString();
    EXPECT_EQ(count("select count(*) from cqsaleshoukuan"), 1);
}

TEST_F(SaleBillSaveTest, ReceiptOfferByParameterAmountAndRight)
{
    struct Case {
        const char *name;
        const char *mode;
        const char *typed;
        std::vector<int> rights; // empty: the administrator
        const char *autoNew;
        QStringList messages;
        const char *weiAfter; // edwei after the save; nullptr when a new bill was started
    };
    // Every case's bill is 70.00 (3 + 4 at 10). When nothing or a zero is typed, nothing is asked.
    // Mode 2 offers the balance in place of the typed 5. The two clerk cases differ in one
    // permission: one ends with a message, the other silently.
    const std::vector<Case> cases = {
        {"empty amount", "1", "", {}, "1", {}, nullptr},
        {"zero amount", "1", "0", {}, "0", {}, "0"},
        {"balance replaces what was typed",
         "2",
         "5",
         {},
         "0",
         {"本次收款金额【70.00】，继续吗?"},
         "70.00"},
        {"no receipt right",
         "1",
         "0.00",
         {110210, 110211, 110217},
         "0",
         {"您没有收款的权限，收款失败！"},
         "0.00"},
        {"no receipt-panel right", "1", "8", {110210, 110211, 110411}, "0", {}, "8"},
        {"no offer", "0", "8", {}, "0", {}, "8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts as the administrator, which undoes the previous case's clerk login.
        loginAs(QStringLiteral("系统管理员"));
        if (!c.rights.empty()) {
            // A clerk login with no permissions, followed by direct inserts into cq_UserPermission
            // for the current user, gives the clerk exactly the case's list.
            loginAsClerk({});
            for (int r : c.rights)
                db->exec("insert into cq_UserPermission(FUserID,FPermissionID) values(?,?)",
                         {SysParas.UserID.toLongLong(), r});
        }
        setParameter(&TSysParas::AUTOHINTSKOUKUAN, QString::fromLatin1(c.mode));
        setParameter(&TSysParas::AutoNewBill, QString::fromLatin1(c.autoNew));
        auto w = open();
        typeNewBill(*w);
        w->setHeaderText(QStringLiteral("edwei"), QString::fromLatin1(c.typed));
        messages->clear();
        button(*w, "spsavebill")->click(); // a question is answered No
        EXPECT_EQ(texts(), c.messages);
        // A case with weiAfter keeps the saved bill in view mode. Without it, AutoNewBill 1 has
        // started a new bill with id 0 in edit mode.
        if (c.weiAfter) {
            EXPECT_FALSE(w->b_IfEdit);
            EXPECT_EQ(label(*w, "edwei"), QString::fromLatin1(c.weiAfter));
        } else {
            EXPECT_EQ(w->l_InterID, "0");
            EXPECT_TRUE(w->b_IfEdit);
            EXPECT_EQ(w->pResult->text(), " " + BillParas.BillName_ss + " - 新增");
        }
        // No case stores a receipt: either nothing was offered, the question was declined, or the
        // right was missing.
        EXPECT_EQ(count("select count(*) from cqsaleshoukuan"), 0);
    }
}

// The offer compares the balance as text: a zero balance shown with three decimals is offered,
// and the receipt routine then refuses the amount; the saved bill stays as saved.
TEST_F(SaleBillSaveTest, AZeroBalanceWithThreeDecimalsIsOfferedThenRefused)
{
    // Mode 2 offers the balance, and jineround #0.000 shows amounts with three decimals.
    setParameter(&TSysParas::AUTOHINTSKOUKUAN, QStringLiteral("2"));
    setParameter(&TSysParas::jineround, QStringLiteral("#0.000"));
    auto w = open();
    // Every price is 0.00, so the balance is zero and is offered as 0.000.
    typeNewBill(*w, QStringLiteral("0.00"));
    messages->answer(true);
    button(*w, "spsavebill")->click();
    // The question is answered Yes, and the receipt is then refused as not above zero. The bill
    // stays saved with both lines, and the window stays in view mode.
    EXPECT_EQ(texts(), (QStringList{"本次收款金额【0.000】，继续吗?", "【收款金额】必须大于零！"}));
    EXPECT_EQ(count("select count(*) from cqsaleshoukuan"), 0);
    EXPECT_EQ(count("select count(*) from cqsalebill where FInterID=?", {w->l_InterID}), 2);
    EXPECT_FALSE(w->b_IfEdit);
}

TEST_F(SaleBillSaveTest, TheManualReceipt)
{
    auto w = open();
    typeNewBill(*w);
    w->setHeaderText(QStringLiteral("edwei"), QStringLiteral("10"));
    // No receipt can be taken before the bill has been saved.
    button(*w, "btnshoukuan")->click();
    EXPECT_EQ(texts(), QStringList{"单据保存后才能进行收款！"});
    button(*w, "spsavebill")->click();
    // The saved bill is put in edit mode before the receipts below.
    button(*w, "speditbill")->click();

    // Each step types an amount, answers any question, and checks the messages and the receipt
    // count after the click.
    struct Step {
        const char *amount;
        bool answer;
        QStringList messages;
        int receipts;
    };
    // The bill's amount is 70.
    for (const Step &s : std::vector<Step>{
             {"0", false, {"【收款金额】必须大于零！"}, 0},
             {"abc", false, {"【收款金额】输入错误！"}, 0},
             {"150", false, {"本次收款金额过大，已超出本单剩余未收款，继续吗?"}, 0},
             {"1,200.50",
              true,
              {"本次收款金额过大，已超出本单剩余未收款，继续吗?",
               "成功收款！本次收款后，本单剩余未收款:-1130.50"},
              1},
             {"5", false, {"警告：此单已经收款完毕，继续吗?"}, 1},
         }) {
        SCOPED_TRACE(s.amount);
        // 0 and abc are refused outright. 150 exceeds the balance and is declined. 1,200.50 is
        // read with its group separator and accepted, leaving 70 − 1200.50 = −1130.50. 5 then
        // meets the paid-in-full warning and is declined.
        w->setHeaderText(QStringLiteral("edwei"), QString::fromUtf8(s.amount));
        messages->clear();
        // An answer is queued only when the first message is a question, one ending in '?'. That
        // way no answer is left over for the next step.
        if (s.messages.first().endsWith(QLatin1Char('?')))
            messages->answer(s.answer);
        button(*w, "btnshoukuan")->click();
        EXPECT_EQ(texts(), s.messages);
        EXPECT_EQ(count("select count(*) from cqsaleshoukuan"), s.receipts);
    }
    // The one receipt holds 1200.5, the accepted amount without its separator.
    EXPECT_EQ(text("select famount from cqsaleshoukuan"), "1200.5");

    // A clerk with these three permissions may not take a receipt.
    loginAsClerk({110210, 110211, 110217});
    messages->clear();
    button(*w, "btnshoukuan")->click();
    EXPECT_EQ(texts(), QStringList{kNoRight});
}

TEST_F(SaleBillSaveTest, StatusCommandsFromTheWindow)
{
    auto w = open();
    // Voiding a bill that has never been saved is refused.
    menuItem(*w, "nzuofei")->trigger();
    EXPECT_EQ(texts(), QStringList{"单据还未有保存，不能作废！"});
    typeNewBill(*w);
    button(*w, "spsavebill")->click();
    const QString id = w->l_InterID;

    messages->clear();
    // Re-opening needs a printed bill, and a freshly saved bill is unprinted.
    menuItem(*w, "nfanshen")->trigger();
    EXPECT_EQ(texts(), QStringList{"本单还在【未打印】状态，不能反审！"});

    messages->clear();
    menuItem(*w, "nzuofei")->trigger(); // answered No
    EXPECT_EQ(texts(), QStringList{"确实要要将本单设置为【已作废】状态吗？"});
    // A No answer changes neither the window's status nor the two stored lines.
    EXPECT_EQ(label(*w, "lBillStatus"), "未打印");
    EXPECT_EQ(count("select count(*) from cqsalebill where FBillStatus='未打印'"), 2);

    messages->clear();
    messages->answer(true);
    menuItem(*w, "nzuofei")->trigger();
    // After Yes, both sales lines and both goods-out rows are void, and one void entry is logged
    // under the bill number.
    EXPECT_EQ(label(*w, "lBillStatus"), "已作废");
    EXPECT_EQ(
        count("select count(*) from cqsalebill where FInterID=? and FBillStatus='已作废'", {id}),
        2);
    EXPECT_EQ(
        count("select count(*) from cqstockbill where fautoid=? and FBillStatus='已作废'", {id}),
        2);
    EXPECT_EQ(count("select count(*) from piOperation where FFunction='作废' and FMemo=?",
                    {label(*w, "edBillNo")}),
              1);
    EXPECT_FALSE(w->b_IfEdit); // a status command leaves the mode alone

    messages->clear();
    button(*w, "sbqianhui")->click();
    EXPECT_EQ(texts(), QStringList{"本单在【已作废】状态，不能签回！"});

    // A void bill cannot be saved even when the window is in edit mode.
    w->b_IfEdit = true;
    messages->clear();
    button(*w, "spsavebill")->click();
    EXPECT_EQ(texts(), QStringList{"本单在【已作废】状态，不能再次编辑并保存！"});

    // Signing back and marking paid, and their rights.
    db->exec("update cqsalebill set FBillStatus='已打印'");
    messages->clear();
    button(*w, "sbqianhui")->click();
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(label(*w, "lBillStatus"), "已签回");
    // Marking paid follows the sign-back and updates the label.
    menuItem(*w, "nshoukuan")->trigger();
    EXPECT_EQ(label(*w, "lBillStatus"), "已收款");
    // A clerk with only these two permissions is refused all three menu commands.
    loginAsClerk({110210, 110211});
    for (const char *item : {"nfanshen", "nshoukuan", "nzuofei"}) {
        messages->clear();
        menuItem(*w, item)->trigger();
        EXPECT_EQ(texts(), QStringList{kNoRight}) << item;
    }
}

// A database failure in any command of the window is told in the program's own words, as a
// failed save is: never the statement, whatever the command (status commands, the receipt from
// the note, labels, the import, adding a product).
TEST_F(SaleBillSaveTest, ADatabaseFailureInAnyCommandIsToldInTheProgramsWordsWithoutTheStatement)
{
    // Product 1, which the adding-a-product case adds.
    InsertProduct(*db, 1, QStringLiteral("P1"), QStringLiteral("螺栓"), QStringLiteral("M8"));
    QString id;
    {
        auto w = open();
        typeNewBill(*w);
        button(*w, "spsavebill")->click();
        id = w->l_InterID;
    }
    ASSERT_NE(id, "0");
    // Busy errors must show this text; every other kind must show the next one.
    const QString busy = QStringLiteral("数据库正忙，请稍后重试");
    const QString failed = QStringLiteral("数据库操作失败。");
    struct Case {
        const char *what;
        const char *status;  // the bill's status when the window opens
        const char *failing; // the statements that fail, by their first word
        DbErrorKind kind;
        QString told; // the program's words the message holds
        // Runs before the fault is armed, so its own statements succeed.
        std::function<void(TfrmSaleBill &)> prepare;
        std::function<void(TfrmSaleBill &)> run;
    };
    const auto nothing = [](TfrmSaleBill &) {};
    const auto edit = [&](TfrmSaleBill &w) { button(w, "speditbill")->click(); };
    // Each case stores the status its command needs: re-open and sign back need printed, and mark
    // paid needs signed back. The receipt and the product add first switch to edit mode.
    const Case cases[] = {
        {"void, the database locked", "未打印", "update", DbErrorKind::Busy, busy, nothing,
         [&](TfrmSaleBill &w) { menuItem(w, "nzuofei")->trigger(); }},
        {"void", "未打印", "update", DbErrorKind::Other, failed, nothing,
         [&](TfrmSaleBill &w) { menuItem(w, "nzuofei")->trigger(); }},
        {"re-open", "已打印", "update", DbErrorKind::Other, failed, nothing,
         [&](TfrmSaleBill &w) { menuItem(w, "nfanshen")->trigger(); }},
        {"sign back", "已打印", "update", DbErrorKind::Other, failed, nothing,
         [&](TfrmSaleBill &w) { button(w, "sbqianhui")->click(); }},
        {"mark paid", "已签回", "update", DbErrorKind::Other, failed, nothing,
         [&](TfrmSaleBill &w) { menuItem(w, "nshoukuan")->trigger(); }},
        {"receipt from the note", "未打印", "insert", DbErrorKind::Other, failed, edit,
         [&](TfrmSaleBill &w) {
             w.setHeaderText(QStringLiteral("edwei"), QStringLiteral("10"));
             button(w, "btnshoukuan")->click();
         }},
        {"labels", "未打印", "select", DbErrorKind::Other, failed,
         [](TfrmSaleBill &w) { w.advgrid->setCurrentCell(1, 2); },
         [&](TfrmSaleBill &w) {
             QAction *labels = w.findChild<QAction *>(QStringLiteral("nlabelprint"));
             ASSERT_NE(labels, nullptr);
             labels->trigger();
         }},
        {"import", "未打印", "select", DbErrorKind::Other, failed, nothing,
         [&](TfrmSaleBill &w) { button(w, "spImport")->click(); }},
        {"adding a product", "未打印", "select", DbErrorKind::Other, failed, edit,
         [](TfrmSaleBill &w) { w.WMAddProduct(1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The status is written before the window opens, so the window reads it.
        db->exec("update cqsalebill set FBillStatus=? where FInterID=?",
                 {QString::fromUtf8(c.status), id});
        auto w = open(id);
        c.prepare(*w);
        // Up to three questions are answered Yes, so confirmations do not stop a command before it
        // reaches the database.
        Msg::Script script;
        for (int i = 0; i < 3; ++i)
            script.answer(true);
        QString statement;
        // Every statement that starts with the case's word fails, leading spaces ignored, and the
        // last one seen is kept for the checks.
        data.db().setStatementObserver([&](const QString &sql) {
            if (sql.trimmed().startsWith(QString::fromLatin1(c.failing), Qt::CaseInsensitive)) {
                statement = sql;
                throw DbError(sql, QStringLiteral("injected fault"), c.kind);
            }
        });
        c.run(*w);
        data.db().setStatementObserver(nullptr);
        // A case whose command never reached a failing statement stops here.
        ASSERT_FALSE(statement.isEmpty()) << "the command reached the database";
        ASSERT_FALSE(script.records().empty());
        const Msg::Record &told = script.records().back();
        // Text and detail are checked together, so neither part may hold the statement.
        const QString shown = told.text + QLatin1Char('\n') + told.detail;
        EXPECT_TRUE(shown.contains(c.told)) << shown.toStdString();
        // The failing statement's first 20 characters must not appear in what is shown, in any
        // letter case.
        EXPECT_FALSE(shown.contains(statement.trimmed().left(20), Qt::CaseInsensitive))
            << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1Char('['))) << shown.toStdString();
    }
}

TEST_F(SaleBillSaveTest, CopyTurnsTheBillIntoANewOneWithTheSameLines)
{
    // Bill 30 is stored signed back, with a printer, a print time and a maker, and one line
    // quoting entry 2 of bill 4. The copy must drop the stamps and keep the line.
    InsertBillRows(*db, 30, 1,
                   {{"fbillno", QStringLiteral("XS-30")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"FDate", QStringLiteral("2024-01-02")},
                    {"fzhidan", QStringLiteral("李四")},
                    {"FBillStatus", QStringLiteral("已签回")},
                    {"fdayin", QStringLiteral("王五")},
                    {"fdayintime", QStringLiteral("2024-01-03 08:00:00")}},
                   {{{"fxinghao", QStringLiteral("螺丝")},
                     {"fguige", QStringLiteral("M6")},
                     {"fqty", 2.0},
                     {"FQuoteInterID", 4},
                     {"FQuoteEntryID", 2}}});
    auto w = open(QStringLiteral("30"));
    menuItem(*w, "ncopy")->trigger();
    // The copy is a new bill in edit mode: id 0, the current user as maker, no printer or print
    // time, unprinted, dated today and with a new number.
    EXPECT_EQ(w->l_InterID, "0");
    EXPECT_TRUE(w->b_IfEdit);
    EXPECT_EQ(w->pResult->text(), " " + BillParas.BillName_ss + " - 新增");
    EXPECT_EQ(label(*w, "edzhidan"), SysParas.UserName);
    EXPECT_EQ(label(*w, "eddayin"), "");
    EXPECT_EQ(label(*w, "ldayintime"), "");
    EXPECT_EQ(label(*w, "lBillStatus"), "未打印");
    EXPECT_EQ(w->headerValues().value("fdate"), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_NE(label(*w, "edBillNo"), "XS-30");
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "螺丝");

    button(*w, "spsavebill")->click();
    EXPECT_TRUE(texts().isEmpty()) << texts().join(' ').toStdString();
    // Saved silently as id 31, the next after 30. The quantity and quote links are kept, and the
    // status and printer start fresh.
    EXPECT_EQ(w->l_InterID, "31");
    Query q = db->query("select fqty,FQuoteInterID,FQuoteEntryID,FBillStatus,fdayin,fzhidan from "
                        "cqsalebill where FInterID=31");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), "2");
    EXPECT_EQ(q.text(1), "4");
    EXPECT_EQ(q.text(2), "2");
    EXPECT_EQ(q.text(3), "未打印");
    EXPECT_EQ(q.text(4), "");
    EXPECT_EQ(q.text(5), SysParas.UserName);
    // The original bill is still signed back.
    EXPECT_EQ(count("select count(*) from cqsalebill where FInterID=30 and FBillStatus='已签回'"),
              1);
}

TEST_F(SaleBillSaveTest, AFinishedPrintStampsTheBillWhenNotYetSignedBack)
{
    InsertDeliveryNote(*db, 40, 2);
    // Bill 40 has two lines; bill 41 has one line and is signed back.
    InsertDeliveryNote(*db, 41, 1, QStringLiteral("已签回"));
    auto w = open(QStringLiteral("40"));
    // A finished print marks both lines of bill 40 printed, with the current user as printer, and
    // shows a print time.
    w->GridppReportPrintEnd();
    EXPECT_EQ(label(*w, "lBillStatus"), "已打印");
    EXPECT_EQ(label(*w, "eddayin"), SysParas.UserName);
    EXPECT_FALSE(label(*w, "ldayintime").isEmpty());
    EXPECT_EQ(count("select count(*) from cqsalebill where FInterID=40 and FBillStatus='已打印' "
                    "and fdayin=?",
                    {SysParas.UserName}),
              2);

    // The window is pointed at bill 41 and its status reread, so the print end sees a signed-back
    // bill.
    w->l_InterID = QStringLiteral("41");
    w->GetBillStatus();
    w->GridppReportPrintEnd();
    // A signed-back bill keeps its status, gets no printer, and nothing is shown.
    EXPECT_EQ(label(*w, "lBillStatus"), "已签回");
    EXPECT_EQ(text("select fdayin from cqsalebill where FInterID=41"), "");
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(SaleBillSaveTest, ExportIsLoggedAlsoWhenCancelled)
{
    InsertDeliveryNote(*db, 50, 3);
    auto w = open(QStringLiteral("50"));
    // File dialog answers are taken in order: the first export is cancelled, and the second writes
    // to path.
    FileDialogs::Script files;
    files.answer(QString());
    const QString path = folder->path() + QStringLiteral("导出.xlsx");
    files.answer(path);
    menuItem(*w, "nexcel")->trigger();
    menuItem(*w, "nexcel")->trigger();
    // Only the second export writes the file. The grid is enabled after both, and both are logged
    // under XS-50, the cancelled one included.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(w->advgrid->isEnabled());
    EXPECT_EQ(count("select count(*) from piOperation where FFunction='导出' and FMemo='XS-50'"),
              2);

    // A clerk with only these two permissions is refused the export.
    loginAsClerk({110210, 110211});
    menuItem(*w, "nexcel")->trigger();
    EXPECT_EQ(texts(), QStringList{kNoRight});
}

// Pictures of the window after a save and of the receipt question, for a person to look at:
// written when VORDA_SHOT_DIR names a folder.
TEST_F(SaleBillSaveTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("VORDA_SHOT_DIR");
    // Skipped unless VORDA_SHOT_DIR is set.
    if (dir.isEmpty())
        GTEST_SKIP() << "VORDA_SHOT_DIR not set";
    QDir().mkpath(dir);
    setParameter(&TSysParas::AUTOHINTSKOUKUAN, QStringLiteral("1"));
    setParameter(&TSysParas::showdaxie, QStringLiteral("1"));
    auto w = open();
    w->resize(1200, 700);
    typeNewBill(*w);
    w->setHeaderText(QStringLiteral("edwei"), QStringLiteral("120.50"));
    button(*w, "spsavebill")->click();
    // A short wait lets the window repaint before it is grabbed.
    QTest::qWait(50);
    EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/salebill_saved.png")));
    // A question box with the receipt text is built and shown on its own, so it can be grabbed.
    auto box = Msg::createBox(
        Msg::Kind::Question, QStringLiteral("本次收款金额【120.50】，继续吗?"), QString(), w.get());
    box->show();
    QTest::qWait(50);
    EXPECT_TRUE(box->grab().save(dir + QStringLiteral("/salebill_receipt_question.png")));
}

} // namespace
