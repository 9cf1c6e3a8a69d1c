// The sales bill list window, offscreen, on the small sales history of SaleListFixture.h.
#include "SaleListFixture.h"
#include "ShownBills.h"
#include "TestDb.h"

#include "app/frmmain2.h"
#include "base/OutQty.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "printing/frmbillprintselect.h"
#include "salelists/frmsalebillmanagement.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// Fixture shared by the window tests. It logs in, adds the small sale history, fixes the display
// formats and view, scripts the message boxes, and replaces the sale-bill opener with one that
// only records which bill id it was asked to open.
class SaleBillManagementTest : public LoggedInDbTest {
protected:
    void SetUp() override
    {
        // The base setup comes first because it provides the logged-in database that the history
        // rows are written into.
        LoggedInDbTest::SetUp();
        AddSaleListHistory(*db);
        // With every rounding format set to two decimals, the grid's cell texts are fixed, so they
        // can be compared as strings.
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.priceround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#0.00");
        // Style "0" gives the one-row-per-line view that open() describes. The row counts and the
        // label-print checks below rely on that view.
        SysParas.BILLSHOWSTYLE = QStringLiteral("0");
        // The window's first search looks 30 days back: 31 March less 30 days is 1 March, the
        // start date the first-search test expects.
        SysParas.AutoSearchDay = QStringLiteral("30");
        // A fresh script for each test, so recorded messages and preset answers never carry over
        // from one test to the next.
        messages = std::make_unique<Msg::Script>();
        // The opener for TfrmSaleBill only appends the requested id to opened, so a double click
        // can be checked without a bill window appearing.
        RegisterBillOpener(QStringLiteral("TfrmSaleBill"),
                           [this](const QString &id, QWidget *) { opened << id; });
    }
    void TearDown() override
    {
        // The opener is cleared before the fixture goes away, because the registered lambda
        // captures this fixture.
        RegisterBillOpener(QStringLiteral("TfrmSaleBill"), {});
        messages.reset();
        LoggedInDbTest::TearDown();
    }

    // The window as it opens on 2026-03-31: March, delivery notes, one row per line.
    std::unique_ptr<Tfrmsalebillmanagement> open()
    {
        // FixedToday holds only for its own scope. Construction and the first show both happen
        // inside it, so the window's default period and first search both use 31 March.
        const FixedToday day(QDate(2026, 3, 31));
        auto w = std::make_unique<Tfrmsalebillmanagement>();
        w->show();
        return w;
    }

    // Data rows start at 1, after the title row. The scan compares the FInterID column with the id
    // and returns -1 when no shown row holds that bill.
    static int rowOfBill(const DataGrid &grid, const QString &id)
    {
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            if (grid.cells(FindGridCol(grid, QStringLiteral("FInterID")), r) == id)
                return r;
        return -1;
    }

    // Runs a one-value query and reads the result as an int; a missing value reads as 0.
    int count(const QString &sql, const Params &params = {})
    {
        return db->scalar(sql, params).toInt();
    }
    // Counts the operation-log entries whose FFunction equals the given action, such as 查询, 编辑, 删除
    // or 打印.
    int logCount(const QString &action)
    {
        return count(QStringLiteral("select count(*) from piOperation where FFunction=?"),
                     {action});
    }

    // Inserts a valid, non-administrator user with an empty password, grants exactly the given
    // permission ids, and then logs in as that user.
    void loginAsClerk(std::initializer_list<int> rights)
    {
        const QString name = QStringLiteral("张三");
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,"
                                "FIfAdmin) values(?,?,?,1,0)"),
                 {name, name, QString()});
        // The user's id is read back by name because the insert leaves it to the database.
        const qint64 id =
            db->scalar(QStringLiteral("select FUserID from cq_user where FUserName=?"), {name})
                .toLongLong();
        for (int right : rights)
            db->exec(QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) "
                                    "values(?,?)"),
                     {id, right});
        loginAs(name);
    }

    // Held through a pointer so that a test can destroy and recreate the script partway through,
    // as the delete-refusal cases do.
    std::unique_ptr<Msg::Script> messages;
    QStringList opened;
};

TEST_F(SaleBillManagementTest, OpensOnceFromTheMainWindowWithItsControls)
{
    // Registering the class under this name is what lets the toolbar button create the window. The
    // test unregisters it at its end so that no other test sees the registration.
    RegisterMdiWindow<Tfrmsalebillmanagement>("Tfrmsalebillmanagement");
    TfrmMain2 main;
    auto *button = main.findChild<QToolButton *>(QStringLiteral("btnX4"));
    ASSERT_NE(button, nullptr);
    button->click();
    // The second click must reuse the open window rather than add a second one, which is why
    // exactly one MDI sub-window is expected.
    button->click();
    const auto subs = main.findChild<QMdiArea *>()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto *w = qobject_cast<Tfrmsalebillmanagement *>(subs.front()->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_GE(w->width(), Tfrmsalebillmanagement::kMinWidth);
    for (const char *name : {"aptitle", "aptitle2", "aptitle3", "edtype", "dtpfrom", "dtpto",
                             "edsearchtext", "cbshowxiaoji", "spkuaijie", "sbsearch", "sbnewbill",
                             "sbdelete", "sbexcel", "sbmore", "advgrid", "pmdate", "pmmore"})
        EXPECT_NE(w->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
    // The non-separator actions of the more menu must appear in exactly this order; separators are
    // skipped when the shown list is built.
    const QStringList items{
        "nprint",       "nqianhui",          "nbatchprint", "nbatchqianhui", "nbatchupdatestatus",
        "ngridsetting", "nsavegridproperty", "nfanshen",    "nshoukuan",     "nzuofei",
        "nlabelprint"};
    QStringList shown;
    for (QAction *a : w->pmmore->actions())
        if (!a->isSeparator())
            shown << a->objectName();
    EXPECT_EQ(shown, items);
    EXPECT_FALSE(w->nbatchqianhui->isVisible());
    UnregisterWindow(QStringLiteral("Tfrmsalebillmanagement"));
}

TEST_F(SaleBillManagementTest, FirstSearchListsMarchAndEveryRowActionOpensTheBill)
{
    auto w = open();
    EXPECT_EQ(w->dtpfrom->date(), QDate(2026, 3, 1));
    DataGrid &grid = *w->advgrid;
    // Three data lines sit between the title row and the footer row.
    ASSERT_EQ(grid.rowCount(), 5); // title, three lines, footer
    // The search that runs on opening writes exactly one 查询 entry, and showing alone adds no more.
    EXPECT_EQ(logCount(QStringLiteral("查询")), 1);
    grid.setCurrentCell(1, rowOfBill(grid, QStringLiteral("10")));
    // The opener receives bill 10's id, and the edit is logged once as 编辑.
    w->advgridDblClick();
    EXPECT_EQ(opened, QStringList{QStringLiteral("10")});
    EXPECT_EQ(logCount(QStringLiteral("编辑")), 1);
}

TEST_F(SaleBillManagementTest, FooterAndSubtotalRowsOfferNoAction)
{
    auto w = open();
    w->cbshowxiaoji->setChecked(true);
    w->sbsearch->click();
    DataGrid &grid = *w->advgrid;
    // Ticking subtotals adds two rows to the five; row 3 is used below as one of these subtotal
    // rows.
    ASSERT_EQ(grid.rowCount(), 7);
    ModalDialogs::Script dialogs;
    // A yes is preset, so if a delete question were asked it would be accepted. An unchanged line
    // count therefore shows that no delete was even offered.
    messages->answer(true);
    const int lines = count(QStringLiteral("select count(*) from cqsalebill"));
    // The subtotal row and the footer row each get a double click, a delete and a print.
    for (int row : {3, grid.footerRow()}) {
        grid.setCurrentCell(1, row);
        w->advgridDblClick();
        w->sbdeleteClick();
        w->nprintClick();
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_TRUE(messages->records().empty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill")), lines);
}

TEST_F(SaleBillManagementTest, DeleteIsRefusedByStatusAsTheKindSays)
{
    // One delete attempt: the kind index set in edtype, the table the bill lives in, the status
    // written before the search, and whether the window must refuse.
    struct Case {
        int kind; // edtype item
        const char *table;
        int id;
        const char *status;
        bool refused;
    };
    // The refused cases come first. Bills 11, 20 and 30 are each deleted by the one allowed case
    // that uses them, so after that no later case can still find them.
    const Case cases[] = {
        {0, "cqsalebill", 11, "已打印", true},  {0, "cqsalebill", 11, "已签回", true},
        {0, "cqsalebill", 11, "已收款", true},  {2, "cqorderbill", 30, "已打印", true},
        {1, "cqsalebill", 20, "已签回", true},  {0, "cqsalebill", 11, "已作废", false},
        {1, "cqsalebill", 20, "已收款", false}, {2, "cqorderbill", 30, "已收款", false},
    };
    auto w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.id).arg(U(c.status)).toStdString());
        // The status is written straight into the table. The search that follows makes the grid
        // show it, so the refusal is checked against the status as listed.
        db->exec(QStringLiteral("update %1 set FBillStatus=? where FInterID=?")
                     .arg(QLatin1String(c.table)),
                 {U(c.status), c.id});
        w->edtype->setCurrentIndex(c.kind);
        w->sbsearch->click();
        const int row = rowOfBill(*w->advgrid, QString::number(c.id));
        ASSERT_GT(row, 0);
        w->advgrid->setCurrentCell(1, row);
        // A new script for each case, so that exactly one record shows whether the case got a
        // refusal or a question.
        messages.reset();
        messages = std::make_unique<Msg::Script>();
        // Only the allowed cases answer yes; the refused ones must fail before any question is
        // asked.
        if (!c.refused)
            messages->answer(true);
        w->sbdeleteClick();
        const int left = count(
            QStringLiteral("select count(*) from %1 where FInterID=?").arg(QLatin1String(c.table)),
            {c.id});
        if (c.refused) {
            ASSERT_EQ(messages->records().size(), 1u);
            EXPECT_EQ(messages->lastText(),
                      QStringLiteral("本单已在【%1】状态，不能删除！请先执行反审操作！")
                          .arg(U(c.status)));
            EXPECT_GT(left, 0);
        } else {
            ASSERT_EQ(messages->records().size(), 1u);
            EXPECT_EQ(messages->records()[0].kind, Msg::Kind::Question);
            EXPECT_EQ(left, 0);
            // A successful delete must also refresh the list, so that the bill's row is gone from
            // the grid.
            EXPECT_EQ(rowOfBill(*w->advgrid, QString::number(c.id)), -1); // refreshed
        }
    }
}

// Adds order 50 for 5, delivery note 51 quoting 2 of it, and goods-out bill 52 tied to the note by
// fautoid 51 and by its sale id and entry.
class SaleBillDeleteTest : public SaleBillManagementTest {
protected:
    void SetUp() override
    {
        SaleBillManagementTest::SetUp();
        // Note 51 delivers 2 of the 5 of order 50 and went out on stock bill 52.
        InsertRow(*db, "cqorderbill",
                  {{"FInterID", 50},
                   {"FEntryID", 1},
                   {"fbillno", QStringLiteral("DD50")},
                   {"FDate", QStringLiteral("2026-03-20")},
                   {"fcs", U("丁公司")},
                   {"FBillStatus", U("未打印")},
                   {"fqty", 5.0}});
        InsertRow(*db, "cqsalebill",
                  {{"FInterID", 51},
                   {"FEntryID", 1},
                   {"ftype", 1},
                   {"fbillno", QStringLiteral("XS51")},
                   {"FDate", QStringLiteral("2026-03-21")},
                   {"fcs", U("丁公司")},
                   {"FBillStatus", U("未打印")},
                   {"fqty", 2.0},
                   {"FQuoteInterID", 50},
                   {"FQuoteEntryID", 1}});
        InsertRow(*db, "cqstockbill",
                  {{"FInterID", 52},
                   {"FEntryID", 1},
                   {"ftype", 2},
                   {"fautoid", 51},
                   {"FDate", QStringLiteral("2026-03-21")},
                   {"fqty", -2.0},
                   {"FSaleInterID", 51},
                   {"FSaleEntryID", 1}});
        // The recount leaves order 50 with 5 − 2 = 3 still to deliver, the open quantity that
        // untouched() checks.
        UpdateOrderOutQty(*db, {50});
    }

    QString openQty()
    {
        return db->scalarText(
            QStringLiteral("select FNoOutQty from cqorderbill where FInterID=50"));
    }
    // True only while the note, its goods-out bill, the open quantity of 3 and the absence of any
    // 删除 log entry are all as SetUp left them.
    bool untouched()
    {
        return count(QStringLiteral("select count(*) from cqsalebill where FInterID=51")) == 1 &&
               count(QStringLiteral("select count(*) from cqstockbill where fautoid=51")) == 1 &&
               openQty() == QStringLiteral("3") && logCount(QStringLiteral("删除")) == 0;
    }
};

TEST_F(SaleBillDeleteTest, ADeletedNoteTakesItsGoodsOutBillAndGivesBackTheOrdersQuantity)
{
    ASSERT_TRUE(untouched());
    auto w = open();
    w->advgrid->setCurrentCell(1, rowOfBill(*w->advgrid, QStringLiteral("51")));
    messages->answer(true);
    w->sbdeleteClick();
    // The question names the note by its bill number and customer joined with a hyphen.
    EXPECT_EQ(messages->lastText(), U("确实要删除销售(送货)单【XS51-丁公司】吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill where FInterID=51")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqstockbill where fautoid=51")), 0);
    // Deleting the note quoting 2 gives those 2 back, so the order is open for its full 5 again.
    EXPECT_EQ(openQty(), QStringLiteral("5"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation where FFunction=? and "
                                   "FMemo=?"),
                    {U("删除"), QStringLiteral("XS51")}),
              1);
}

TEST_F(SaleBillDeleteTest, AFailureAnywhereInTheDeleteChangesNothing)
{
    for (const char *failing : {"delete from cqstockbill", "insert into piOperation"}) {
        SCOPED_TRACE(failing);
        // The observer throws on the first statement containing the text, with case ignored. The
        // delete therefore stops at that step, and its earlier steps must be undone.
        db->setStatementObserver([failing](const QString &sql) {
            if (sql.contains(QLatin1String(failing), Qt::CaseInsensitive))
                throw DbError(sql, QStringLiteral("injected"));
        });
        // DeleteListedBill is called directly, on the note's stored row as the list shows it.
        EXPECT_THROW(DeleteListedBill(*db, SaleListKind::Delivery,
                                      test::StoredAsShown(*db, "cqsalebill", 51, 1, ShownIn::List)),
                     DbError);
        // The observer is cleared before untouched() runs its checking queries, and before the
        // next failing text is set.
        db->setStatementObserver({});
        EXPECT_TRUE(untouched());
    }
}

TEST_F(SaleBillDeleteTest, ABillPrintedElsewhereAfterTheQuestionIsRefused)
{
    // The list saw it unprinted and asked; meanwhile another workstation printed it.
    EXPECT_EQ(SaleListDeleteRefusal(SaleListKind::Delivery, U("未打印")), QString());
    db->exec(QStringLiteral("update cqsalebill set FBillStatus=? where FInterID=51"),
             {U("已打印")});
    // The status is checked again against the stored row, and the refusal text comes back instead
    // of a delete. frmData's connection is the one that sees the update made by another
    // workstation.
    EXPECT_EQ(
        DeleteListedBill(frmData->db(), SaleListKind::Delivery,
                         test::StoredAsShown(frmData->db(), "cqsalebill", 51, 1, ShownIn::List)),
        U("本单已在【已打印】状态，不能删除！请先执行反审操作！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill where FInterID=51")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqstockbill where fautoid=51")), 1);
}

TEST_F(SaleBillManagementTest, AnUnknownViewSearchesNothingButIsLogged)
{
    auto w = open();
    DataGrid &grid = *w->advgrid;
    const int rows = grid.rowCount();
    const QString first = grid.cells(2, 1);
    // "2" is an unknown view. Changing the kind starts a search that is logged (two 查询 entries)
    // yet leaves the grid's rows and first cell as they were.
    SysParas.BILLSHOWSTYLE = QStringLiteral("2");
    w->edtype->setCurrentIndex(2);
    EXPECT_EQ(grid.rowCount(), rows);
    EXPECT_EQ(grid.cells(2, 1), first);
    EXPECT_EQ(logCount(QStringLiteral("查询")), 2);
}

TEST_F(SaleBillManagementTest, LabelPrintHandsTheTickedOrderLinesToThePrintDialog)
{
    auto w = open();
    struct Case {
        int kind;
        const char *style;
        std::vector<int> ticked;
        const char *message;
    };
    // Each case is refused before any dialog opens: a delivery note list, orders shown in style
    // "1", and orders with nothing ticked.
    const Case cases[] = {
        {0, "0", {}, "只能在销售订单查询中才能进行批量打印标签！"},
        {2, "1", {}, "请在参数设置中将数据展示方式更改为“直列方式”，才能选择订单项进行标签打印！"},
        {2, "0", {}, "您没有选择需要打印标签的订单项，或者没有录入标签数量，请检查！"},
    };
    ModalDialogs::Script dialogs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        SysParas.BILLSHOWSTYLE = QString::fromLatin1(c.style);
        w->edtype->setCurrentIndex(c.kind);
        // Cleared for each case, so lastText is this case's message alone.
        messages->clear();
        w->nlabelprintClick();
        EXPECT_EQ(messages->lastText(), U(c.message));
    }
    EXPECT_EQ(dialogs.count(), 0);

    std::vector<std::pair<qint64, int>> handed;
    int kind = 0;
    QStringList log;
    // The handler copies out what the window passed to the print dialog before that dialog closes
    // unused.
    dialogs.setHandler([&](QDialog &d) {
        auto *print = qobject_cast<Tfrmbillprintselect *>(&d);
        ASSERT_NE(print, nullptr);
        handed = print->l_OrderLines;
        kind = print->l_GongnengID;
        if (print->l_Log)
            log = {print->l_Log->module, print->l_Log->action, print->l_Log->memo};
    });
    // The last case left orders in style "0", so this search lists the order lines one row each,
    // with a check column.
    w->sbsearch->click(); // the order lines, one row each
    DataGrid &grid = *w->advgrid;
    const int check = FindGridCol(grid, QStringLiteral("FCHECK"));
    ASSERT_GT(check, 0);
    EXPECT_EQ(grid.colWidth(check), 45);
    grid.setChecked(check, 2, true); // line 2 of order 30
    messages->clear();
    w->nlabelprintClick();
    EXPECT_TRUE(messages->records().empty());
    EXPECT_EQ(handed, (std::vector<std::pair<qint64, int>>{{30, 2}}));
    EXPECT_EQ(kind, 102);
    // The entry the dialog's run logs once the labels were printed; closed unused, none.
    EXPECT_EQ(log, QStringList({BillParas.BillName_sd, U("标签打印"), U("销售查单功能")}));
    // The log entry is only prepared; because the dialog printed nothing, no 标签打印 row was written.
    EXPECT_EQ(logCount(QStringLiteral("标签打印")), 0);
}

TEST_F(SaleBillManagementTest, AfterPrintingTheRowShowsTheStatusStoredThen)
{
    auto w = open();
    DataGrid &grid = *w->advgrid;
    const int row = rowOfBill(grid, QStringLiteral("11"));
    grid.setCurrentCell(1, row);
    QStringList log;
    // While the print dialog is open, the handler marks bill 11 printed in the table, just as a
    // print made through it would.
    ModalDialogs::Script dialogs([&](QDialog &d) {
        db->exec(QStringLiteral("update cqsalebill set FBillStatus=? where FInterID=11"),
                 {U("已打印")});
        if (const auto *print = qobject_cast<Tfrmbillprintselect *>(&d); print && print->l_Log)
            log = {print->l_Log->module, print->l_Log->action, print->l_Log->memo};
    });
    w->nprintClick();
    EXPECT_EQ(dialogs.count(), 1);
    // After the dialog closes, the row shows the status stored at that moment rather than the one
    // it showed before.
    EXPECT_EQ(grid.cells(FindGridCol(grid, QStringLiteral("FBillStatus")), row), U("已打印"));
    EXPECT_EQ(log, QStringList({BillParas.BillName_ss, U("打印"),
                                db->scalarText("select max(fbillno) from cqsalebill where "
                                               "FInterID=11")}));
    EXPECT_EQ(logCount(QStringLiteral("打印")), 0) << "the dialog printed nothing";
    // Nothing at all while another kind is listed.
    w->edtype->setCurrentIndex(1);
    w->advgrid->setCurrentCell(1, 1);
    w->nprintClick();
    EXPECT_EQ(dialogs.count(), 1);
}

TEST_F(SaleBillManagementTest, AClerkWithoutTheRightSeesOnlyTheDeliveryNotesThatClerkMade)
{
    loginAsClerk({110210, 110310, 110110});
    auto w = open();
    // With only these three rights, the list hides bill 10 and shows bill 11. The order list that
    // follows shows bill 30 regardless.
    EXPECT_EQ(rowOfBill(*w->advgrid, QStringLiteral("10")), -1); // 李四's
    EXPECT_GT(rowOfBill(*w->advgrid, QStringLiteral("11")), 0);
    w->edtype->setCurrentIndex(2);
    EXPECT_GT(rowOfBill(*w->advgrid, QStringLiteral("30")), 0); // orders: every maker
}

// The header picture is replaced by an image only, and only by an administrator: one who loses
// the right at another workstation while he chooses the picture puts nothing in place.
TEST_F(SaleBillManagementTest, TheHeaderPictureIsReplacedByAnImageOnly)
{
    auto w = open();
    const QString target = SysParas.ExePath + QStringLiteral("resource/querytop.jpg");
    const QString picture = SysParas.ExePath + QStringLiteral("new.jpg");
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "JPG"));
    // A text file with a .jpg name, used to check that the file is judged by its content and not
    // by its name.
    const QString text = SysParas.ExePath + QStringLiteral("note.jpg");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
                            "values('经理','经理','',1,1)"));
    loginAs(QStringLiteral("经理"));
    {
        FileDialogs::Script files;
        files.answer(picture);
        // Administrator rights are taken away while the file dialog is open. The message that
        // follows shows the right is checked again after the choice is made.
        files.onOpened([&](const QString &) {
            db->exec(QStringLiteral("update cq_user set FIfAdmin=0 where FUserName='经理'"));
        });
        // This local script shadows the fixture's member, so only this block's messages are
        // compared.
        Msg::Script messages;
        w->aptitleDblClick();
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(kNoPermissionText)});
        EXPECT_FALSE(QFile::exists(target));
    }

    loginAs(QStringLiteral("系统管理员"));
    FileDialogs::Script files;
    // Two answers for two double clicks: the text file is refused and the target stays absent,
    // then the picture replaces it and loads as an image.
    files.answer(text);
    files.answer(picture);
    w->aptitleDblClick();
    EXPECT_FALSE(QFile::exists(target));
    w->aptitleDblClick();
    EXPECT_FALSE(QImage(target).isNull());
}

} // namespace
