// The finance report windows offscreen, on both engines: the customer receivables and their
// ledger, the account balances and their ledger, the income and expense statistics; openings,
// drill-downs (a new window on top each click), double-clicks with and without rights, exports
// and their log entries.
#include "../reports/ReportWindowDbTest.h"

#include "app/frmprogramwindows.h"
#include "base/BillStatus.h"
#include "base/Permission.h"
#include "base/Today.h"
#include "finance/frmrptfinance.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/ModalDialogs.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kNoRight = QString::fromUtf8(kNoPermissionText);
// The customer every bill in this fixture is booked to, and the bank account that the receipt, the
// income, the expense and the payment all use.
const QString kWang = QStringLiteral("王记");
const QString kBank = QStringLiteral("6222-01");

// Fixture with two customers, one customer's receivables and one bank account's movements. The
// sums the tests expect are traced in the comments on the inserts below.
class FinanceReportWindows : public ReportWindowDbTest {
protected:
    void SetUp() override
    {
        ReportWindowDbTest::SetUp();
        // Registers the program's window factories so that summary() can find a window by its
        // class name.
        RegisterProgramWindows();
        // The second customer below has no bills. Its receivable is therefore 0.00, and the zero
        // filter in the first test drops it.
        db->exec("insert into picuslink(FParentID,FName,FBianma,FHide) values (1,?,'W',0)",
                 {kWang});
        db->exec("insert into picuslink(FParentID,FName,FBianma,FHide) values (1,'闲客','X',0)");
        // Opening line dated before the March period: type 2 with -100. The receivables ledger
        // shows it as an opening of 100.
        exec("insert into cqsaleshoukuan(FInterID,FEntryID,ftype,fdate,fbillno,fcs,famount,"
             "faccount,FBillStatus) values (1,1,2,'2025-12-01','QC-1',?,-100,'','')",
             {kWang});
        // Two sales of 50 and 30 and a type 2 line of -10, whose row opens the return editor. With
        // the opening 100 and the receipt 60 the customer owes 100 + 50 + 30 - 10 - 60 = 110.
        sale(1, 1, "2026-03-02", 50);
        sale(2, 1, "2026-03-05", 30);
        sale(3, 2, "2026-03-06", -10);
        // The receipt of 60 counts twice: as money received from the customer, and as money into
        // the bank account.
        exec("insert into cqsaleshoukuan(FInterID,FEntryID,ftype,fdate,fbillno,fcs,famount,"
             "faccount,FBillStatus) values (2,1,1,'2026-03-03','SK-2',?,60,?,'')",
             {kWang, kBank});
        // The account's balance of 1000 is where the account ledger starts.
        exec("insert into cqcwaccount(FItemID,FNAME,FBANK,FACCOUNT,FBALANCE) values "
             "(1,'公司','工行',?,1000)",
             {kBank});
        exec("insert into piperfinance(FItemID,ftype,fdate,fbillno,faccount,fstyle,fjingshou,"
             "famount,FBillStatus) values (1,1,'2026-03-04','SR-1',?,'利息','张三',100,'')",
             {kBank});
        // The expense is stored as -30. The expense statistics show it as 30.
        exec("insert into piperfinance(FItemID,ftype,fdate,fbillno,faccount,fstyle,fjingshou,"
             "famount,FBillStatus) values (2,2,'2026-03-04','ZC-2',?,'房租','李四',-30,'')",
             {kBank});
        // The payment of 20 out of the account is the last step of 1000 + 60 + 100 - 30 - 20 =
        // 1110.
        exec("insert into cqcgfukuan(FInterID,ftype,fdate,fbillno,faccount,famount,FBillStatus) "
             "values (1,1,'2026-03-08','FK-1',?,20,'')",
             {kBank});
    }
    void exec(const char *sql, const Params &params) { db->exec(QString::fromUtf8(sql), params); }
    // Inserts a one-entry sale bill for the customer, numbered XS-<id>, with the given type, date
    // and amount.
    void sale(int id, int type, const char *date, double amount)
    {
        exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,famount,"
             "FBillStatus) values (?,1,?,?,?,?,?,'')",
             {id, type, QStringLiteral("XS-%1").arg(id), date, kWang, amount});
    }
    // Builds the window through its registered factory, keeps it in windows and shows it with the
    // day fixed at 2026-03-20. Anything computed on showing sees that day. The fixed day ends on
    // return, so later clicks see the real Today().
    template <class W> W *summary(const char *formClass)
    {
        const MdiWindowFactory *factory = FindMdiWindow(QString::fromLatin1(formClass));
        EXPECT_NE(factory, nullptr) << formClass;
        auto *w = qobject_cast<W *>((*factory)());
        EXPECT_NE(w, nullptr) << formClass;
        windows.emplace_back(w);
        const FixedToday day(QDate(2026, 3, 20));
        w->show();
        return w;
    }
    // Returns the first data row whose cell in col equals text, or -1 if there is none. The footer
    // is not searched.
    static int rowOf(const DataGrid &grid, int col, const QString &text)
    {
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            if (grid.cells(col, r) == text)
                return r;
        return -1;
    }
    // Reads rows 1 through the footer, so every list compared below ends with the footer's cell.
    static QStringList column(const DataGrid &grid, int col)
    {
        QStringList cells;
        for (int r = 1; r <= grid.footerRow(); ++r)
            cells << grid.cells(col, r);
        return cells;
    }
    // Owns every summary window opened, so they are destroyed together with the fixture.
    std::vector<std::unique_ptr<QWidget>> windows;
};

TEST_F(FinanceReportWindows, ReceivablesOpenWithoutSearchAndDrillIntoANewLedgerEachClick)
{
    auto *w = summary<TfrmRptSale08>("TfrmRptSale08");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("客户应收款统计表"));
    EXPECT_TRUE(w->advgrid->cells(1, 1).isEmpty()) << "no search at opening";
    // The bar under the title says what to do instead.
    auto *hint = w->findChild<QLabel *>(QStringLiteral("lhint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral(" 请选择客户名称后，点击“生成报表”按钮"));
    EXPECT_EQ(hint->parentWidget()->objectName(), QStringLiteral("Panel7"));
    // Nothing was searched, so no search is logged.
    EXPECT_EQ(logCount(QStringLiteral("客户应收款统计表"), QStringLiteral("查询")), 0);
    // An end date of March 31 takes in every bill. The search lists both customers and then the
    // total.
    w->dtpend->setDate(QDate(2026, 3, 31));
    w->sbsearch->click();
    EXPECT_EQ(column(*w->advgrid, 1), QStringList({"王记", "闲客", "所有合计"}));
    // 110.00 is the sum traced in SetUp. The total row uses three decimals.
    EXPECT_EQ(column(*w->advgrid, 2), QStringList({"110.00", "0.00", "110.000"}));
    w->cbzero->setChecked(true);
    w->sbsearch->click();
    EXPECT_EQ(column(*w->advgrid, 1), QStringList({"王记", "所有合计"}));

    // The drill-down takes the summary's start date. Everything before March 1 becomes the opening
    // line of 100.
    w->dtpfrom->setDate(QDate(2026, 3, 1));
    TfrmReportDetail *d1 = w->advgridButtonClick(1);
    TfrmReportDetail *d2 = w->advgridButtonClick(1);
    ASSERT_TRUE(d1 && d2);
    EXPECT_NE(d1, d2);
    EXPECT_TRUE(d1->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d1->objectName(), QStringLiteral("TfrmRptSale08_Det"));
    const DataGrid &g = *d1->advgrid;
    // Column 1 holds the kind: 1 for the opening, the sales and the return, 2 for the receipt, and
    // nothing on the footer.
    EXPECT_EQ(column(g, 1), QStringList({"1", "1", "1", "1", "2", ""}));
    EXPECT_EQ(column(g, 3).first(), QStringLiteral(" 期初(截至2026-03-01)"));
    // Running balance: 100, then +50 = 150, +30 = 180, -10 = 170, -60 = 110. The footer repeats
    // the last balance.
    EXPECT_EQ(column(g, 8),
              QStringList({"100.00", "150.00", "180.00", "170.00", "110.00", "110.00"}));
    // A line without money in or out leaves that cell empty.
    EXPECT_EQ(column(g, 6).mid(0, 5), QStringList({"100.00", "50.00", "30.00", "-10.00", ""}));
    EXPECT_EQ(column(g, 7).mid(0, 5), QStringList({"", "", "", "", "60.00"}));
    // The total row with the framework's decimals (the longer of the masks, less 2).
    EXPECT_EQ(g.cells(6, g.footerRow()), QStringLiteral("170.000"));
    EXPECT_EQ(g.cells(7, g.footerRow()), QStringLiteral("60.000"));
    EXPECT_EQ(g.rowColor(1), kLedgerOpeningColor);
    EXPECT_EQ(g.rowColor(5), kLedgerOutColor);

    // Double-clicks: the receipt, the delivery note and the return in their editors.
    ModalDialogs::Script dialogs;
    // The rows are the opening, a sale, the return, the receipt and the footer. Only rows 2, 4 and
    // 5 open an editor, in that order.
    for (int r : {1, 2, 4, 5, 6})
        d1->advgridDblClick(r);
    EXPECT_EQ(dialogs.names(),
              QStringList({"frmSaleBill", "frmSaleBillTuihuo", "TfrmSaleShoukuan"}));
    // A clerk holding only 115710 is refused both double-clicks and the export. The dialog count
    // stays at 3.
    loginAsClerk({115710});
    messages->clear();
    d1->advgridDblClick(5);
    d1->advgridDblClick(4);
    d1->sbexcel->click();
    EXPECT_EQ(messages->texts(), QStringList({kNoRight, kNoRight, kNoRight}));
    EXPECT_EQ(dialogs.count(), 3);

    // An empty customer: told, nothing listed, still logged.
    d2->edcs->setEditText(QString());
    messages->clear();
    d2->sbsearch->click();
    EXPECT_EQ(messages->texts(), QStringList({"必须选择【客户名称】！"}));
    // Both drill-downs searched when they opened. This refused search makes the third logged
    // search.
    EXPECT_EQ(logCount(QStringLiteral("应收款明细表(按客户)"), QStringLiteral("查询")), 3);

    // Right 115713 lets the summary export. The file dialog is answered with a path in a temporary
    // directory, and one export is logged.
    loginAsClerk({115713});
    QTemporaryDir dir;
    FileDialogs::Script files;
    files.answer(dir.filePath(QStringLiteral("a.xlsx")));
    w->sbexcel->click();
    EXPECT_EQ(logCount(QStringLiteral("客户应收款统计表"), QStringLiteral("导出")), 1);
}

TEST_F(FinanceReportWindows, AccountBalancesOpenSearchedAndTheLedgerRoutesByKind)
{
    // The balance window searches as it opens and has no date range to show.
    auto *w = summary<TfrmRptFinance01>("TfrmRptFinance01");
    EXPECT_FALSE(w->dtpfrom->isVisible());
    EXPECT_FALSE(w->spb->isVisible());
    // 1000 + 60 + 100 - 30 - 20
    EXPECT_EQ(column(*w->advgrid, 3), QStringList({kBank, "合计"}));
    EXPECT_EQ(column(*w->advgrid, 4), QStringList({"1110.00", "1110.000"}));
    EXPECT_EQ(logCount(QStringLiteral("帐户余额表"), QStringLiteral("查询")), 1);

    // The summary's fixed day has ended, so the drill-down defaults to the whole year of Today()
    // at the click.
    TfrmReportDetail *d = w->advgridButtonClick(1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dtpfrom->date(), QDate(Today().year(), 1, 1));
    EXPECT_EQ(d->dtpend->date(), QDate(Today().year(), 12, 31));
    d->dtpfrom->setDate(QDate(2026, 3, 1));
    d->dtpend->setDate(QDate(2026, 3, 31));
    d->sbsearch->click();
    // Kinds: 1 for the opening and the income, 2 for the expense, 3 for the receipt, 4 for the
    // payment.
    EXPECT_EQ(column(*d->advgrid, 1), QStringList({"1", "1", "2", "3", "4", ""}));
    // 1000, then +100 = 1100, -30 = 1070, +60 = 1130, -20 = 1110.
    EXPECT_EQ(column(*d->advgrid, 8),
              QStringList({"1000.00", "1100.00", "1070.00", "1130.00", "1110.00", "1110.00"}));
    EXPECT_EQ(d->advgrid->rowColor(3), kLedgerOutColor);
    EXPECT_EQ(d->advgrid->rowColor(5), kLedgerOutColor);

    ModalDialogs::Script dialogs;
    // Every row is clicked, the footer included. Only the income, expense and receipt rows open an
    // editor.
    for (int r = 1; r <= d->advgrid->footerRow(); ++r)
        d->advgridDblClick(r);
    EXPECT_EQ(dialogs.names(), QStringList({"TfrmShouRuDan", "TfrmZhiChuDan", "TfrmSaleShoukuan"}));

    // With 165010 and 165013 the double-click is refused but the export goes through.
    loginAsClerk({165010, 165013});
    messages->clear();
    d->advgridDblClick(2);
    EXPECT_EQ(messages->texts(), QStringList({kNoRight}));
    QTemporaryDir dir;
    FileDialogs::Script files;
    files.answer(dir.filePath(QStringLiteral("b.xlsx")));
    d->sbexcel->click();
    // Queries the log table directly, so the memo is checked along with the module and the action.
    EXPECT_EQ(db->scalar("select count(*) from piOperation where FModule=? and FFunction=? and "
                         "FMemo=?",
                         {QStringLiteral("账户收支明细表(按银行账号)"), QStringLiteral("导出"),
                          QStringLiteral("报表查询")})
                  .toInt(),
              1);
}

TEST_F(FinanceReportWindows, VoucherStatisticsRegroupOnTheRadioAndOpenTheVoucher)
{
    // Each pass runs the same steps on the income statistics and then the expense statistics. Each
    // tuple gives the item, the handler, the editor and the right.
    for (const auto &[formClass, item, handler, editor, right] :
         {std::tuple{"TfrmRptFinance02", "利息", "张三", "TfrmShouRuDan", 160010},
          std::tuple{"TfrmRptFinance03", "房租", "李四", "TfrmZhiChuDan", 160110}}) {
        SCOPED_TRACE(formClass);
        // The previous pass ended logged in as a clerk, so each pass logs in as the administrator
        // again.
        loginAs(QStringLiteral("系统管理员"));
        auto *w = summary<TfrmReportSummary>(formClass);
        w->dtpfrom->setDate(QDate(2026, 3, 1));
        w->sbsearch->click();
        // Grouped by item by default: column 1 shows the item and column 2 is hidden.
        EXPECT_EQ(column(*w->advgrid, 1), QStringList({QString::fromUtf8(item), "合计"}));
        EXPECT_TRUE(w->advgrid->isColumnHidden(2));
        auto *byHandler = w->findChild<QRadioButton *>(QStringLiteral("rbjingshou"));
        ASSERT_NE(byHandler, nullptr);
        // Clicking the handler radio regroups at once, without another search.
        byHandler->click();
        EXPECT_EQ(column(*w->advgrid, 2), QStringList({QString::fromUtf8(handler), "合计"}));
        EXPECT_TRUE(w->advgrid->isColumnHidden(1));
        EXPECT_FALSE(w->advgrid->isColumnHidden(2));

        TfrmReportDetail *d = w->advgridButtonClick(1);
        ASSERT_NE(d, nullptr);
        // Column 6 of the voucher's line shows the expense of -30 as 30.
        EXPECT_EQ(d->advgrid->cells(6, 1),
                  QString::fromLatin1(right == 160010 ? "100.00" : "30.00"));
        ModalDialogs::Script dialogs;
        d->advgridDblClick(1);
        EXPECT_EQ(dialogs.names(), QStringList({QString::fromLatin1(editor)}));
        loginAsClerk({right + 5000}); // a report right, neither the voucher nor the export right
        messages->clear();
        d->advgridDblClick(1);
        d->sbexcel->click();
        EXPECT_EQ(messages->texts(), QStringList({kNoRight, kNoRight}));
    }
}

} // namespace
