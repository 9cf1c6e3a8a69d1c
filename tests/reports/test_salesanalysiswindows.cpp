// The ABC analyses with their limits dialog, the sales profit report and the customer-product
// tables, offscreen.
#include "ReportWindowDbTest.h"
#include "SalesAnalysisFixture.h"
#include "support/Demotions.h"

#include "app/frmprogramwindows.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "reports/frmmodabccalss.h"
#include "reports/frmrptsale03.h"
#include "reports/frmrptsale05.h"
#include "reports/frmrptsale10.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/ModalDialogs.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// The message a refused right shows; the tests compare whole message lists against it.
const QString kNoRight = QString::fromUtf8(kNoPermissionText);

class SalesAnalysisWindowsTest : public ReportWindowDbTest {
protected:
    void SetUp() override
    {
        ReportWindowDbTest::SetUp();
        // With limits 70, 90 and 100, the cumulative ratios 55, 70.5, 85.5 and 100 class the
        // customers A, B, B and C, as the ABC test checks.
        SysParas.ABC_A = QStringLiteral("70");
        SysParas.ABC_B = QStringLiteral("90");
        SysParas.ABC_C = QStringLiteral("100");
        // Nets by amount 55, 15.5, 15, 14.5 (ratios 55, 70.5, 85.5, 100), by quantity the other
        // way round.
        AddSales(*db,
                 {
                     {"甲", "P1", "G1", "个", 1, 1, 55, "未打印", "2026-03-10", "d", 55, 0},
                     {"乙", "P2", "G1", "个", 1, 2, 15.5, "未打印", "2026-03-10", "d", 7.75, 0},
                     {"丙", "P3", "G1", "个", 1, 3, 15, "未打印", "2026-03-10", "d", 5, 0},
                     {"丁'", "P4", "G1", "个", 1, 4, 14.5, "未打印", "2026-03-10", "d", 3.625, 0},
                 });
        // One receipt of 20 for P1 only, so P1's profit is 55 − 20 = 35 and the other products
        // have no received figures.
        AddStock(*db, {{"", "P1", "G1", "个", 1, 1, 20}});
    }

    // Opens the limits dialog with `opener`, types 50, 60 and 95 and confirms, `meanwhile` run
    // just before the confirmation; the save must be refused, the dialog open (it is then
    // cancelled). What the user was told.
    std::vector<Msg::Record> limitsRefused(QPushButton *opener,
                                           const std::function<void()> &meanwhile = {})
    {
        // Runs on the limits dialog when the opener shows it; the cast holds only while that
        // dialog is a TfrmMODABCCALSS.
        ModalDialogs::Script dialogs([&](QDialog &dialog) {
            auto &d = static_cast<TfrmMODABCCALSS &>(dialog);
            d.edA->setText(QStringLiteral("50"));
            d.edB->setText(QStringLiteral("60"));
            d.edC->setText(QStringLiteral("95"));
            // Called after the typing and before the confirmation, so a database change lands
            // while the dialog is already open.
            if (meanwhile)
                meanwhile();
            d.btnYES->click();
            // A refused save must leave the dialog up; the cancel then closes it, so the opener's
            // click returns.
            EXPECT_TRUE(d.isVisible());
            d.btnNO->click();
        });
        // Cleared first, so the returned records are only what this one attempt told.
        messages->clear();
        opener->click();
        EXPECT_EQ(dialogs.count(), 1);
        return messages->records();
    }

    // The class limits as the database holds them.
    QStringList storedLimits()
    {
        QStringList limits;
        // Always in the order A, B, C, so the result compares directly with a three-item list of
        // limits.
        for (const char *name : {"A级分类", "B级分类", "C级分类"})
            limits << db->scalarText(
                QStringLiteral("select fparameter from pisysparameter where fname=?"),
                {QString::fromUtf8(name)});
        return limits;
    }
};

} // namespace

TEST_F(SalesAnalysisWindowsTest, EachWindowOpensSearchesDoesNotSortAndExportsUnderItsRight)
{
    // Fills the registry that FindMdiWindow searches by form class.
    RegisterProgramWindows();
    const struct {
        const char *formClass;
        const char *title;
        int right;
        int columns;
        const char *firstKey; // column 1 of the first row, or of column 2 where column 1 is hidden
        int keyColumn;
    } cases[] = {
        {"TfrmRptSale05", "客户销售ABC分析", 115410, 13, "甲", 1},
        {"TfrmRptSale06", "产品销售ABC分析", 115510, 14, "P1", 1},
        {"TfrmRptSale10", "销售利润统计表", 115810, 9, "P1", 1},
        {"TfrmRptSale03", "客户-产品销售统计表", 115210, 10, "丁'", 2},
        {"TfrmRptSale04", "产品-客户销售统计表", 115310, 10, "d", 2},
    };
    QTemporaryDir dir;
    // Answers the export's file dialog with the path set below for each window.
    FileDialogs::Script files;
    for (const auto &c : cases) {
        const QString formClass = QString::fromLatin1(c.formClass);
        const QString title = QString::fromUtf8(c.title);
        const MdiWindowFactory *factory = FindMdiWindow(formClass);
        ASSERT_NE(factory, nullptr) << c.formClass;
        // A factory that builds something other than a TfrmReportSummary gives null here and stops
        // the test at the next assertion.
        auto *raw = qobject_cast<TfrmReportSummary *>((*factory)());
        ASSERT_NE(raw, nullptr) << c.formClass;
        auto w = openMarch(std::unique_ptr<TfrmReportSummary>(raw));
        EXPECT_EQ(w->windowTitle(), title);
        DataGrid &g = *w->advgrid;
        EXPECT_EQ(g.colCount(), c.columns) << c.formClass;
        EXPECT_EQ(g.cells(c.keyColumn, 1), QString::fromUtf8(c.firstKey)) << c.formClass;
        // The search on opening and the one over March.
        EXPECT_EQ(logCount(title, QStringLiteral("查询")), 2) << c.formClass;

        // A click on a header leaves the rows where they are.
        const QStringList before = column(g, c.keyColumn);
        emit g.horizontalHeader()->sectionClicked(c.keyColumn - 1);
        EXPECT_EQ(column(g, c.keyColumn), before) << c.formClass;

        // Holding only the window's own right, export is refused with kNoRight; holding only the
        // right three above it, export writes the file and logs once.
        loginAsClerk({c.right});
        messages->clear();
        w->sbexcel->click();
        EXPECT_EQ(messages->texts(), QStringList({kNoRight})) << c.formClass;
        loginAsClerk({c.right + 3});
        const QString path = dir.filePath(formClass + QStringLiteral(".xlsx"));
        files.answer(path);
        w->sbexcel->click();
        EXPECT_TRUE(QFileInfo::exists(path)) << c.formClass;
        EXPECT_EQ(logCount(title, QStringLiteral("导出")), 1) << c.formClass;
        // Back to the administrator before the next window opens.
        loginAs(QStringLiteral("系统管理员"));
    }
}

TEST_F(SalesAnalysisWindowsTest, AbcShowsTheModesColumnsClassesAndTwoHeaderRows)
{
    auto w = openMarch(std::make_unique<TfrmRptSale05>());
    DataGrid &g = *w->advgrid;
    EXPECT_TRUE(w->rbamount->isChecked());
    // The first header row groups columns: the quantity group begins at column 2 and the next at
    // 5, while row 0 carries the second header row.
    ASSERT_EQ(g.headerGroups().size(), 2);
    EXPECT_EQ(g.headerGroups()[0].caption, QStringLiteral("数量"));
    EXPECT_EQ(g.headerGroups()[0].col, 2);
    EXPECT_EQ(g.headerGroups()[1].col, 5);
    EXPECT_EQ(g.cells(7, 0), QStringLiteral("净额"));
    EXPECT_EQ(column(g, 1), QStringList({"甲", "乙", "丙", "丁'"}));
    // Cumulative amount shares: 55, 55 + 15.5, 70.5 + 15 and the rest, out of a net of 100.
    EXPECT_EQ(column(g, 11), QStringList({"55.00%", "70.50%", "85.50%", "100.00%"}));
    EXPECT_EQ(column(g, 12), QStringList({"A", "B", "B", "C"}));
    EXPECT_TRUE(g.gridModel()->cellAttrs(12, 2).bold);
    EXPECT_EQ(g.cells(1, g.footerRow()), QStringLiteral("合计"));
    EXPECT_EQ(g.cells(7, g.footerRow()), QStringLiteral("100.000"));
    // Ranking by amount hides columns 8 and 9 and shows 10; ranking by quantity shows 8 and hides
    // 10 and 11 below.
    EXPECT_TRUE(g.isColumnHidden(8));
    EXPECT_TRUE(g.isColumnHidden(9));
    EXPECT_FALSE(g.isColumnHidden(10));

    // Choosing the quantity does not rerun; the next search ranks by it.
    w->rbqty->click();
    // Choosing the radio button alone leaves the grid as it was.
    EXPECT_EQ(g.cells(1, 1), QStringLiteral("甲"));
    w->sbsearch->click();
    // Quantities 4, 3, 2 and 1 out of 10 give shares of 40, 70, 90 and 100, so 丙, at exactly 70,
    // still classes A.
    EXPECT_EQ(column(g, 1), QStringList({"丁'", "丙", "乙", "甲"}));
    EXPECT_EQ(column(g, 9), QStringList({"40.00%", "70.00%", "90.00%", "100.00%"}));
    EXPECT_EQ(column(g, 12), QStringList({"A", "A", "B", "C"}));
    EXPECT_FALSE(g.isColumnHidden(8));
    EXPECT_TRUE(g.isColumnHidden(10));
    EXPECT_TRUE(g.isColumnHidden(11));

    // The product analysis: its two key columns move the rest one to the right.
    auto p = openMarch(std::make_unique<TfrmRptSale06>());
    // Column 2 holds the size G1, so the classes move from column 12 to 13 and the hidden ratio
    // columns from 8 and 9 to 9 and 10.
    EXPECT_EQ(column(*p->advgrid, 2), QStringList({"G1", "G1", "G1", "G1"}));
    EXPECT_EQ(column(*p->advgrid, 13), QStringList({"A", "B", "B", "C"}));
    EXPECT_TRUE(p->advgrid->isColumnHidden(9));
    EXPECT_TRUE(p->advgrid->isColumnHidden(10));

    // Nothing goes through the shared work tables.
    openMarch(std::make_unique<TfrmRptSale10>());
    // None of the three windows opened above leaves rows in these tables.
    for (const char *table : {"_tmpCSABC", "_tmpCPABC", "rptsale10"})
        EXPECT_EQ(
            db->scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(),
            0)
            << table;
}

TEST_F(SalesAnalysisWindowsTest, AnUnusableLimitStopsTheAnalysisWithItsNameAndNoLog)
{
    // An empty limit and one that is not a number are both refused.
    for (const char *limit : {"", "7x"}) {
        SysParas.ABC_B = QString::fromLatin1(limit);
        messages->clear();
        auto w = openMarch(std::make_unique<TfrmRptSale05>());
        // Every message must name the B limit; the grid stays empty, search stays usable and no
        // search is logged.
        ASSERT_FALSE(messages->texts().isEmpty()) << limit;
        for (const QString &text : messages->texts())
            EXPECT_TRUE(text.contains(QStringLiteral("B级分类"))) << limit;
        EXPECT_TRUE(w->advgrid->cells(1, 1).isEmpty());
        EXPECT_TRUE(w->sbsearch->isEnabled());
        EXPECT_EQ(logCount(QStringLiteral("客户销售ABC分析"), QStringLiteral("查询")), 0);
    }
}

TEST_F(SalesAnalysisWindowsTest, ProfitKeepsItsCustomerBoxInertAndLeavesZerosEmpty)
{
    auto w = openMarch(std::make_unique<TfrmRptSale10>());
    DataGrid &g = *w->advgrid;
    // The customer box is shown but, as the search below proves, does not filter.
    EXPECT_EQ(w->edcs->lineEdit()->placeholderText(), QStringLiteral("备用框(不可用)"));
    auto *hint = w->findChild<QLabel *>(QStringLiteral("Label2"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(),
              QStringLiteral("提示: 本报表取数自同一时间段内销售送货和成品入库的差额"));
    // P1 sold 1 for 55 and received 1 for 20, leaving a profit of 35.
    const QStringList p1 = {g.cells(4, 1), g.cells(5, 1), g.cells(6, 1), g.cells(7, 1),
                            g.cells(8, 1)};
    EXPECT_EQ(p1, QStringList({"1.00", "55.00", "1.00", "20.00", "35.00"}));
    EXPECT_EQ(g.cells(6, 2), QString()); // P2 received nothing
    // Profits of 35 + 15.5 + 15 + 14.5 = 80, since only P1 has a receipt.
    EXPECT_EQ(g.cells(8, g.footerRow()), QStringLiteral("80.000"));

    // A customer typed into the box still lists all four products.
    w->edcs->setEditText(QStringLiteral("乙"));
    w->sbsearch->click();
    EXPECT_EQ(column(g, 1), QStringList({"P1", "P2", "P3", "P4"}));
}

TEST_F(SalesAnalysisWindowsTest, CrossTablesNumberAroundSubtotalRowsAndTotalTheDataRowsOnly)
{
    // A price mask without decimals, to show that the subtotal keeps its cents anyway.
    SysParas.priceround = QStringLiteral("#0");
    AddSales(*db, {{"甲", "P5", "G1", "个", 1, 2, 0.25, "未打印", "2026-03-10", "d", 0.125, 0},
                   {"甲", "P6", "G1", "个", 1, 3, 0.5, "未打印", "2026-03-10", "d", 0.5, 0.5}});
    auto w = openMarch(std::make_unique<TfrmRptSale03>());
    DataGrid &g = *w->advgrid;
    EXPECT_TRUE(g.isColumnHidden(1));
    // 丁', 丙, 乙 (one product each), 甲 (three products), in the engine's order of names: the
    // numbers skip every subtotal row.
    const int jia = g.lastDataRow() - 3;
    ASSERT_EQ(g.cells(2, jia), QStringLiteral("甲"));
    EXPECT_EQ(column(g, 0).mid(jia - 1),
              QStringList(
                  {QString::number(jia), QString::number(jia + 1), QString::number(jia + 2), ""}));
    // The customer name appears on the first row of its group only.
    EXPECT_EQ(g.cells(2, jia + 1), QString());
    // 甲's subtotal is 55 + 0.25 + 0.5 = 55.75.
    const int subtotal = g.lastDataRow();
    EXPECT_EQ(g.cells(2, subtotal), QStringLiteral("客户小计"));
    EXPECT_EQ(g.rowColor(subtotal), QColor(220, 217, 211));
    // Amounts with cents keep them in the subtotal whatever the price mask.
    EXPECT_EQ(g.cells(8, subtotal), QStringLiteral("55.75"));
    EXPECT_EQ(g.cells(2, g.footerRow()), QStringLiteral("所有合计"));
    // The footer adds data rows only, not subtotals: amounts 100 + 0.25 + 0.5 = 100.75, and
    // quantities 1 + 2 + 3 + 4 + 2 + 3 = 15.
    EXPECT_EQ(g.cells(8, g.footerRow()), QStringLiteral("100.750"));
    EXPECT_EQ(g.cells(6, g.footerRow()), QStringLiteral("15.000"));
}

TEST_F(SalesAnalysisWindowsTest, TheLimitsDialogChecksEachFieldInOrderAndIsForAdministrators)
{
    auto w = openMarch(std::make_unique<TfrmRptSale05>());
    ModalDialogs::Script dialogs;
    // A clerk holding the analysis's view and export rights is still refused the limits dialog,
    // and no dialog opens.
    loginAsClerk({115410, 115413});
    messages->clear();
    w->sbbilv->click();
    EXPECT_EQ(messages->texts(), QStringList({kNoRight}));
    EXPECT_EQ(dialogs.count(), 0);

    loginAs(QStringLiteral("系统管理员"));
    // Built and shown directly, not modally, so the fields can be typed into and confirmed again
    // and again; it starts from the current limits.
    TfrmMODABCCALSS d(w.get());
    d.show();
    EXPECT_EQ(d.edB->text(), QStringLiteral("90"));
    QLineEdit *const edits[] = {d.edA, d.edB, d.edC};
    const char *const names[] = {"A类", "B类", "C类"};
    // For each field in turn, with the other two valid, a blank and then a non-number each give
    // exactly one message naming that field, and the dialog stays open.
    for (int i = 0; i < 3; ++i) {
        for (const auto &[typed, message] : {std::pair{" ", QStringLiteral("必须输入【%1】！")},
                                             std::pair{"7x", QStringLiteral("【%1】输入错误！")}}) {
            for (QLineEdit *e : edits)
                e->setText(QStringLiteral("50"));
            edits[i]->setText(QString::fromLatin1(typed));
            messages->clear();
            d.btnYES->click();
            EXPECT_EQ(messages->texts(), QStringList({message.arg(QString::fromUtf8(names[i]))}));
            EXPECT_TRUE(d.isVisible());
        }
    }
    // None of the refused confirmations changed the limits in memory.
    EXPECT_EQ(SysParas.ABC_A, QStringLiteral("70"));

    // Enter moves on to the next field.
    d.edA->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&d, &enter);
    EXPECT_EQ(d.focusWidget(), d.edB);
}

TEST_F(SalesAnalysisWindowsTest, TheLimitsAreStoredTogetherAndHoldFromTheNextRun)
{
    auto w = openMarch(std::make_unique<TfrmRptSale05>());
    const auto stored = [this](const char *name) {
        return db
            ->scalar(QStringLiteral("select fparameter from pisysparameter where fname=?"),
                     {QString::fromUtf8(name)})
            .toString();
    };
    // A failure at the second row: nothing stored, nothing changed, the dialog open.
    if (db->isPg()) {
        db->exec("create function refuse_limit() returns trigger as $$ begin raise exception "
                 "'limit refused'; end $$ language plpgsql");
        db->exec("create trigger refuse_limit before update on pisysparameter for each row when "
                 "(new.fname='B级分类') execute function refuse_limit()");
    } else {
        db->exec("create trigger refuse_limit before update on pisysparameter when "
                 "new.fname='B级分类' begin select raise(abort, 'limit refused'); end");
    }
    // The database's refusal is told as one, not as a typing mistake.
    const std::vector<Msg::Record> told = limitsRefused(w->sbbilv);
    // One Error message carrying the database's text, not a field message.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, Msg::Kind::Error);
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("limit refused")))
        << told[0].text.toStdString();
    EXPECT_EQ(SysParas.ABC_A, QStringLiteral("70"));
    EXPECT_EQ(stored("A级分类"), QStringLiteral("70"));
    EXPECT_EQ(stored("C级分类"), QStringLiteral("100"));

    // On PostgreSQL, dropping the trigger names its table.
    db->exec("drop trigger refuse_limit" + QString(db->isPg() ? " on pisysparameter" : ""));
    ModalDialogs::Script dialogs([](QDialog &dialog) {
        auto &d = static_cast<TfrmMODABCCALSS &>(dialog);
        // The blanks around 50 are not stored, as the 50 read back shows.
        d.edA->setText(QStringLiteral(" 50 "));
        d.edB->setText(QStringLiteral("60"));
        d.edC->setText(QStringLiteral("95"));
        d.btnYES->click();
        EXPECT_FALSE(d.isVisible());
    });
    messages->clear();
    w->sbbilv->click();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(stored("A级分类"), QStringLiteral("50"));
    EXPECT_EQ(stored("B级分类"), QStringLiteral("60"));
    EXPECT_EQ(SysParas.ABC_C, QStringLiteral("95"));
    // The grid on screen stays; the next run classes by the new limits (55, 70.5, 85.5, 100).
    EXPECT_EQ(column(*w->advgrid, 12), QStringList({"A", "B", "B", "C"}));
    w->sbsearch->click();
    // Only after a new search do the classes follow the limits 50, 60 and 95.
    EXPECT_EQ(column(*w->advgrid, 12), QStringList({"A", "C", "C", ""}));
}

// A limits dialog opened before its administrator lost the right at another workstation stores
// nothing: he is told that he has no right, and the limits stay as they were.
TEST_F(SalesAnalysisWindowsTest, TheLimitsDialogOfAnAdministratorWhoLostTheRightStoresNothing)
{
    auto w = openMarch(std::make_unique<TfrmRptSale05>());
    const QStringList limits{"70", "90", "100"};
    ASSERT_EQ(storedLimits(), limits);
    int managers = 0;
    // Each entry supplies a statement that takes the right away and a description traced into
    // failures.
    for (const Demotion &demotion : kDemotions) {
        SCOPED_TRACE(demotion.how);
        // An administrator of his own: the shipped one stays.
        const QString name = QStringLiteral("经理%1").arg(++managers);
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,"
                                "FIfAdmin) values(?,?,'',1,1)"),
                 {name, name});
        loginAs(name);
        // The demotion runs with the logged-in user's id while the dialog is open, after the
        // limits are typed.
        const std::vector<Msg::Record> told = limitsRefused(w->sbbilv, [&] {
            db->exec(QString::fromLatin1(demotion.statement), {SysParas.UserID.toLongLong()});
        });
        ASSERT_EQ(told.size(), 1u);
        // Told as Info with the no-right text, not as an error.
        EXPECT_EQ(told[0].kind, Msg::Kind::Info);
        EXPECT_EQ(told[0].text, kNoRight);
        // Neither the stored nor the in-memory limits moved.
        EXPECT_EQ(storedLimits(), limits);
        EXPECT_EQ((QStringList{SysParas.ABC_A, SysParas.ABC_B, SysParas.ABC_C}), limits);
    }
}
