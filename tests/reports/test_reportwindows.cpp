// The report windows by product, salesperson, driver and vehicle and the order statistics,
// offscreen, on the small history of sales and order lines.
#include "ProductReportFixture.h"
#include "ReportWindowDbTest.h"
#include "support/GridImage.h"
#include "support/ReadsBeside.h"

#include "app/frmprogramwindows.h"
#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "reports/frmrptsale01.h"
#include "reports/frmrptsale02.h"
#include "reports/frmrptsale07.h"
#include "reports/frmrptsale10.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>

using namespace vorda;
using namespace vorda::test;

namespace {

// Built once from the shared no-permission text, so each refused click can be compared exactly
// with a recorded message.
const QString kNoRight = QString::fromUtf8(kNoPermissionText);

// Every test starts from the base fixture's database plus the product lines and the order lines
// added in SetUp.
class ReportWindowsTest : public ReportWindowDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, because the two helpers below write through its db.
        ReportWindowDbTest::SetUp();
        AddProductLines(*db);
        AddOrderLines(*db);
    }
    void TearDown() override
    {
        // Re-registers TfrmOrderBill with an empty opener before the base teardown, so no later
        // test reaches the lambda that one test installs, which captures one of its locals by
        // reference.
        RegisterBillOpener(QStringLiteral("TfrmOrderBill"), {});
        ReportWindowDbTest::TearDown();
    }

    // Row 0 is the header, so the scan starts at after + 1 (row 1 by default) and stops at
    // lastDataRow, which leaves the footer out. The comparison is exact, so "ACME Ltd", " ACME
    // Ltd" and "ACME Ltd " are three different rows. Returns -1 when nothing matches.
    static int rowOf(const DataGrid &grid, int col, const QString &text, int after = 0)
    {
        for (int r = after + 1; r <= grid.lastDataRow(); ++r)
            if (grid.cells(col, r) == text)
                return r;
        return -1;
    }
};

} // namespace

TEST_F(ReportWindowsTest, EachSalesReportOpensWithItsCaptionsAndExportsUnderItsOwnRight)
{
    // Fills the registry that FindMdiWindow reads by form class name.
    RegisterProgramWindows();
    const struct {
        const char *formClass;
        const char *title;
        std::vector<std::pair<const char *, const char *>> labels; // summary: name, text
        std::vector<const char *> combos;
        const char *keyHeader;
        const char *drillKey; // a value of column 1 … or of column 2 (product)
        const char *detailCaption;
        std::pair<const char *, const char *> detailLabel;
        const char *closeName;
        int detailColumns;
        const char *lastHeader;
        int right; // open; +3 exports
    } cases[] = {
        {"TfrmRptSale20",
         "业务员销售汇总表",
         {{"lcscaption", "业务员:"}},
         {"edyewuyuan"},
         "业务员",
         "张三",
         "业务员销售明细表",
         {"lc", "业  务  员:"},
         "SpeedButton1",
         26,
         "业务员",
         116110},
        {"TfrmRptSale21",
         "司机送货汇总表",
         {{"lcscaption", "司机姓名:"}},
         {"edsiji"},
         "司机姓名",
         "司机甲",
         "司机送货明细表",
         {"lc", "司机姓名:"},
         "SpeedButton1",
         27,
         "司机",
         116210},
        {"TfrmRptSale22",
         "车号送货汇总表",
         {{"lcscaption", "车牌号码:"}},
         {"edchehao"},
         "车牌号码",
         "沪A1",
         "车号送货明细表",
         {"lc", "车牌号码:"},
         "btnclose",
         28,
         "车牌号码",
         116310},
        {"TfrmRptSale02",
         "产品销售汇总表",
         {{"lxinghao", "产品名称:"}, {"lguige", "规格:"}},
         {"edxinghao", "edguige"},
         "产品描述",
         "Bx2",
         "产品销售明细表",
         {"Label1", "规格:"},
         "SpeedButton1",
         26,
         "业务员",
         115110},
    };
    // The exported workbooks go here and are removed with the directory when the test ends.
    QTemporaryDir dir;
    // files.answer sets the path the next save dialog returns, and dirs() keeps the folders the
    // dialogs were opened in.
    FileDialogs::Script files;
    for (const auto &c : cases) {
        const QString formClass = QString::fromLatin1(c.formClass);
        const MdiWindowFactory *factory = FindMdiWindow(formClass);
        ASSERT_NE(factory, nullptr) << c.formClass;
        // qobject_cast yields null if the factory built a window that is not a TfrmReportSummary,
        // and the assertion below stops on that.
        auto *w = qobject_cast<TfrmReportSummary *>((*factory)());
        ASSERT_NE(w, nullptr) << c.formClass;
        // Ownership passes to the returned pointer, which keeps the window alive until the end of
        // the iteration; w stays a borrowed pointer.
        auto summary = openMarch(std::unique_ptr<TfrmReportSummary>(w));
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(w->objectName(), formClass);
        EXPECT_EQ(w->windowTitle(), title);
        // The caption strip shows the window title with two leading blanks.
        EXPECT_EQ(w->ptitle->text(), QStringLiteral("  ") + title);
        for (const auto &[name, text] : c.labels) {
            auto *label = w->findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << c.formClass << " " << name;
            EXPECT_EQ(label->text(), QString::fromUtf8(text));
        }
        for (const char *name : c.combos)
            EXPECT_NE(w->findChild<QComboBox *>(QString::fromLatin1(name)), nullptr) << name;
        // The key caption sits in column 1 of header row 0.
        EXPECT_EQ(w->advgrid->cells(1, 0), QString::fromUtf8(c.keyHeader));

        // Only the product report has two key combos, and that is the only way the loop tells it
        // apart.
        const bool product = c.combos.size() == 2;
        const int row = rowOf(*w->advgrid, product ? 2 : 1, QString::fromUtf8(c.drillKey));
        TfrmReportDetail *d = w->advgridButtonClick(row);
        ASSERT_NE(d, nullptr) << c.formClass;
        // A detail's object name is its summary's class with "_Det" appended.
        EXPECT_EQ(d->objectName(), formClass + QStringLiteral("_Det"));
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.detailCaption));
        auto *label = d->findChild<QLabel *>(QString::fromLatin1(c.detailLabel.first));
        ASSERT_NE(label, nullptr) << c.formClass;
        EXPECT_EQ(label->text(), QString::fromUtf8(c.detailLabel.second));
        for (const char *name : c.combos)
            EXPECT_NE(d->findChild<QComboBox *>(QString::fromLatin1(name)), nullptr) << name;
        // The close button's name differs between reports (btnclose for TfrmRptSale22), but in
        // every case it must be the very SpeedButton1 that closes the detail at the end of the
        // iteration.
        EXPECT_EQ(d->findChild<QPushButton *>(QString::fromLatin1(c.closeName)), d->SpeedButton1);
        EXPECT_EQ(d->advgrid->colCount(), c.detailColumns) << c.formClass;
        // Columns count from 0, so a 26-column detail has its last caption in column 25.
        EXPECT_EQ(d->advgrid->cells(c.detailColumns - 1, 0), QString::fromUtf8(c.lastHeader));
        // The drill-down has to have found lines, with the key column filled in row 1.
        EXPECT_GE(d->advgrid->lastDataRow(), 1);
        EXPECT_FALSE(d->advgrid->cells(1, 1).isEmpty()) << c.formClass;

        // The customer report's export right is not this report's.
        loginAsClerk({c.right, 115013});
        // Cleared so that exactly the two refusals below are counted.
        messages->clear();
        w->sbexcel->click();
        d->sbexcel->click();
        // Summary and detail each refuse once, and no export row reaches the log.
        EXPECT_EQ(messages->texts(), QStringList({kNoRight, kNoRight})) << c.formClass;
        EXPECT_EQ(logCount(title, QStringLiteral("导出")), 0);

        // The export right alone is enough here, without the open right. For the salesperson
        // report that is 116110 + 3 = 116113.
        loginAsClerk({c.right + 3});
        const QString path = dir.filePath(formClass + QStringLiteral(".xlsx"));
        files.answer(path);
        w->sbexcel->click();
        EXPECT_TRUE(QFileInfo::exists(path)) << c.formClass;
        EXPECT_EQ(logCount(title, QStringLiteral("导出")), 1);
        files.answer(QString()); // cancelled: still logged
        d->sbexcel->click();
        // The detail's export is logged under the detail's own title, so its count is 1 no matter
        // what the summary logged.
        EXPECT_EQ(logCount(d->windowTitle(), QStringLiteral("导出")), 1);
        // Back to the administrator before the detail closes and the next report is opened.
        loginAs(QStringLiteral("系统管理员"));
        d->SpeedButton1->click();
    }
}

TEST_F(ReportWindowsTest, LeavingTheProductNameNarrowsTheSizesAndDrillsDownByBothKeys)
{
    auto w = openMarch(std::make_unique<TfrmRptSale02>());
    QComboBox *name = w->findChild<QComboBox *>(QStringLiteral("edxinghao"));
    QComboBox *guige = w->findChild<QComboBox *>(QStringLiteral("edguige"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(guige, nullptr);
    // Collects every entry, including a blank first entry if there is one.
    const auto items = [](QComboBox *combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    };
    EXPECT_EQ(items(guige).size(), 5);

    // Leaving it empty keeps the list and the text.
    guige->setEditText(QStringLiteral("Z9"));
    // Emitting the signal runs the leave handler directly, with no focus change needed offscreen.
    emit name->lineEdit()->editingFinished();
    EXPECT_EQ(items(guige).size(), 5);
    EXPECT_EQ(guige->currentText(), QStringLiteral("Z9"));
    // With text: the sizes sold under the names containing it, and no text.
    name->setEditText(QStringLiteral("A1"));
    emit name->lineEdit()->editingFinished();
    // The blank first entry lets the size stay unset. X1 is the only size sold under names
    // containing "A1".
    EXPECT_EQ(items(guige), QStringList({"", "X1"}));
    EXPECT_TRUE(guige->currentText().isEmpty());

    // Two descriptions of XA10 X1: two rows, each opening the lines of both.
    w->sbsearch->click();
    DataGrid &g = *w->advgrid;
    EXPECT_EQ(column(g, 1), QStringList({"描述A", "描述B", "描述C"}));
    // Footer totals are shown with three decimals.
    EXPECT_EQ(g.cells(4, g.footerRow()), QStringLiteral("16.000"));
    for (int r : {1, 2}) {
        TfrmReportDetail *d = w->advgridButtonClick(r);
        ASSERT_NE(d, nullptr);
        // Since both description rows list the same five lines, the detail filters by name and
        // size only. Its footer of 12.000 covers all five.
        EXPECT_EQ(column(*d->advgrid, 3), QStringList({"XS1", "XS2", "XS3", "XS4", "XS7"}));
        EXPECT_EQ(d->advgrid->cells(10, d->advgrid->footerRow()), QStringLiteral("12.000"));
        d->close();
    }
    // The size left empty lists the lines without one.
    TfrmReportDetail *d = w->advgridButtonClick(3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(column(*d->advgrid, 3), QStringList({"XS5", "XS6"}));

    // Neither key: the message, no rows, the search logged all the same.
    const int logs = logCount(d->windowTitle(), QStringLiteral("查询"));
    // A single blank counts as no key, so the keys are trimmed before the check.
    for (QComboBox *combo : d->keyCombos)
        combo->setEditText(QStringLiteral(" "));
    messages->clear();
    d->sbsearch->click();
    EXPECT_EQ(messages->texts(), QStringList({"必须输入【产品名称】或者【规格】！"}));
    // The grid is emptied to the three rows it keeps when it shows no lines.
    EXPECT_EQ(d->advgrid->rowCount(), 3);
    // The refused search is still counted in the log.
    EXPECT_EQ(logCount(d->windowTitle(), QStringLiteral("查询")), logs + 1);
    d->close();
}

TEST_F(ReportWindowsTest, SwitchingTheOrderViewEmptiesTheGridAndSwapsTheFiltersUntilASearch)
{
    auto w = openMarch(std::make_unique<TfrmRptSale07>());
    // The window title has one leading blank, and the caption strip has two more.
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" 销售订单统计表"));
    EXPECT_EQ(w->ptitle->text(), QStringLiteral("   销售订单统计表"));
    auto *byCustomer = w->findChild<QRadioButton *>(QStringLiteral("rbcs"));
    auto *byProduct = w->findChild<QRadioButton *>(QStringLiteral("rbitem"));
    auto *open = w->findChild<QRadioButton *>(QStringLiteral("rbnosale"));
    ASSERT_TRUE(byCustomer && byProduct && open);
    // The window opens grouped by customer and has already searched.
    EXPECT_TRUE(byCustomer->isChecked());
    DataGrid &g = *w->advgrid;
    EXPECT_EQ(column(g, 1), QStringList({"乙公司", "甲公司"}));
    // By customer, column 2 holds the quantities 7.50 and 20.00 (see the last case below), and
    // their sum is shown as 27.500.
    EXPECT_EQ(g.cells(2, g.footerRow()), QStringLiteral("27.500"));

    const QString module = QStringLiteral("销售订单统计表");
    // isVisible is false for a hidden widget and for one whose parent is hidden.
    const auto visible = [&](const char *name) {
        return w->findChild<QWidget *>(QString::fromLatin1(name))->isVisible();
    };
    // The order is by product, then the open list, then back to the starting view. Each switch is
    // checked before and after its own search.
    const struct {
        QRadioButton *button;
        int columns;
        const char *header2;
        bool customerFilter;
        QStringList column2; // after the search
    } cases[] = {
        {byProduct, 8, "产品名称", false, {"XA10", "XA10", "XA10", "Q1"}},
        {open, 15, "FEntryID", true, {"1", "1"}},
        {byCustomer, 6, "数量", true, {"7.50", "20.00"}},
    };
    for (const auto &c : cases) {
        const int searches = logCount(module, QStringLiteral("查询"));
        c.button->click();
        EXPECT_EQ(g.colCount(), c.columns);
        EXPECT_EQ(g.rowCount(), 3);
        // Switching views rebuilds the columns and empties the rows before any search runs.
        EXPECT_TRUE(g.cells(1, 1).isEmpty());
        EXPECT_EQ(g.cells(2, 0), QString::fromUtf8(c.header2));
        EXPECT_EQ(visible("edcs"), c.customerFilter);
        EXPECT_EQ(visible("lcs"), c.customerFilter);
        for (const char *name : {"edxinghao", "lxinghao", "edguige", "lguige"})
            EXPECT_EQ(visible(name), !c.customerFilter) << name;
        // Switching views alone writes no search row to the log.
        EXPECT_EQ(logCount(module, QStringLiteral("查询")), searches);
        w->sbsearch->click();
        EXPECT_EQ(column(g, 2), c.column2);
    }
}

TEST_F(ReportWindowsTest, OpenOrderListShowsShortFiguresAndEmptyZerosCountedInTheTotals)
{
    // Sets the amount of order 4 to zero so the open list has a zero to show.
    db->exec(QStringLiteral("update cqorderbill set famount=0 where FInterID=4"));
    auto w = openMarch(std::make_unique<TfrmRptSale07>());
    // setView only switches the layout; the click below runs the search.
    w->setView(kOpenOrdersView);
    // The session's own memory settings stay as they were.
    Db &session = frmData->db();
    // set_config with false makes the value last for the session, not just the transaction. A
    // negative SQLite cache_size is a size in kibibytes.
    session.scalar(session.isPg() ? "select set_config('work_mem', '24MB', false)"
                                  : "PRAGMA cache_size = -3000");
    w->sbsearch->click();
    EXPECT_EQ(session.scalarText(session.isPg() ? "select current_setting('work_mem')"
                                                : "select cache_size from pragma_cache_size"),
              session.isPg() ? "24MB" : "-3000");
    DataGrid &g = *w->advgrid;
    ASSERT_EQ(g.lastDataRow(), 2);
    EXPECT_TRUE(g.isColumnHidden(1));
    EXPECT_TRUE(g.isColumnHidden(2));
    EXPECT_EQ(g.cells(3, 1), QStringLiteral("DD1"));
    EXPECT_EQ(g.cells(4, 1), QStringLiteral("2026-03-02"));
    // Quantities and amounts drop trailing zeros: 10, 6, 50 on the first line and 2.5 on the
    // second.
    EXPECT_EQ(g.cells(9, 1), QStringLiteral("10"));
    EXPECT_EQ(g.cells(10, 1), QStringLiteral("6"));
    EXPECT_EQ(g.cells(11, 1), QStringLiteral("50"));
    EXPECT_EQ(g.cells(9, 2), QStringLiteral("2.5"));
    EXPECT_EQ(g.cells(10, 2), QStringLiteral("2.5"));
    // A zero is shown as an empty cell.
    EXPECT_EQ(g.cells(11, 2), QString()); // amount 0
    const int footer = g.footerRow();
    // The footer still sums both lines with three decimals: 10 + 2.5 = 12.500, 6 + 2.5 = 8.500, 50
    // + 0 = 50.000.
    EXPECT_EQ(g.cells(9, footer), QStringLiteral("12.500"));
    EXPECT_EQ(g.cells(10, footer), QStringLiteral("8.500"));
    EXPECT_EQ(g.cells(11, footer), QStringLiteral("50.000"));
    EXPECT_EQ(g.cells(1, footer), QStringLiteral("合计")); // in the hidden column
    // The open list has no drill-down.
    EXPECT_EQ(w->advgridButtonClick(1), nullptr);
}

// Each search writes its log row and leaves the session as it found it: the engines' memory
// settings (which a grouping changes while it runs) and, on PostgreSQL, the commit of later
// writes, which waits for the disk again after the log row's own commit did not.
TEST_F(ReportWindowsTest, EverySearchLogsItselfAndLeavesTheSessionsSettingsAsItFoundThem)
{
    Db &session = frmData->db();
    // On PostgreSQL both settings are read as one string, so a single comparison covers both.
    const QString settings = session.isPg()
                                 ? QStringLiteral("select current_setting('work_mem') || ' ' || "
                                                  "current_setting('synchronous_commit')")
                                 : QStringLiteral("select cache_size from pragma_cache_size");
    session.scalar(session.isPg() ? "select set_config('work_mem', '24MB', false), "
                                    "set_config('synchronous_commit', 'local', false)"
                                  : "PRAGMA cache_size = -3000");
    const QString before = session.scalarText(settings);
    // Checks first that the non-default values took hold, so the later equal results show they
    // were put back.
    EXPECT_EQ(before, session.isPg() ? "24MB local" : "-3000");
    auto w = openMarch(std::make_unique<TfrmRptSale07>());
    const QString module = QStringLiteral("销售订单统计表");
    // setView does not search, so each click below is the only search and must add exactly one log
    // row.
    for (int view : {kOpenOrdersView, kOrdersByCustomerView, kOrdersByProductView}) {
        w->setView(view);
        const int searches = logCount(module, QStringLiteral("查询"));
        w->sbsearch->click();
        EXPECT_EQ(logCount(module, QStringLiteral("查询")), searches + 1) << view;
        EXPECT_EQ(session.scalarText(settings), before) << view;
    }
    // The by-product view was searched last, so column 1 holds the descriptions.
    TfrmReportDetail *d = w->advgridButtonClick(rowOf(*w->advgrid, 1, QStringLiteral("描述B")));
    ASSERT_NE(d, nullptr);
    const int searches = logCount(d->windowTitle(), QStringLiteral("查询"));
    // Opening a detail runs and logs one search of its own.
    EXPECT_EQ(searches, 1); // its opening search
    d->sbsearch->click();
    EXPECT_EQ(d->advgrid->lastDataRow(), 2);
    EXPECT_EQ(logCount(d->windowTitle(), QStringLiteral("查询")), searches + 1);
    EXPECT_EQ(session.scalarText(settings), before);
    d->close();
}

TEST_F(ReportWindowsTest, OrderDetailsNeedTheirKeysAndOpenTheOrderUnderItsRight)
{
    auto w = openMarch(std::make_unique<TfrmRptSale07>());
    w->setView(kOrdersByProductView);
    w->sbsearch->click();
    DataGrid &g = *w->advgrid;
    // A product without a size opens no detail.
    const int withoutGuige = rowOf(g, 1, QStringLiteral("描述C"));
    ASSERT_GT(withoutGuige, 0);
    EXPECT_EQ(w->advgridButtonClick(withoutGuige), nullptr);

    TfrmReportDetail *d = w->advgridButtonClick(rowOf(g, 1, QStringLiteral("描述B")));
    ASSERT_NE(d, nullptr);
    // The by-product detail gets the suffix _Det_2; the by-customer detail gets plain _Det (see
    // below).
    EXPECT_EQ(d->objectName(), QStringLiteral("TfrmRptSale07_Det_2"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("销售订单明细表(按产品)"));
    DataGrid &lines = *d->advgrid;
    EXPECT_EQ(lines.colCount(), 20);
    EXPECT_EQ(lines.lastDataRow(), 2); // both descriptions
    EXPECT_EQ(lines.cells(14, 0), QStringLiteral("交货日期"));
    // The footer sums column 10 to 20.000 and column 13 to 100.000, and puts its caption in column
    // 5.
    EXPECT_EQ(lines.cells(10, lines.footerRow()), QStringLiteral("20.000"));
    EXPECT_EQ(lines.cells(13, lines.footerRow()), QStringLiteral("100.000"));
    EXPECT_EQ(lines.cells(5, lines.footerRow()), QStringLiteral("合计"));

    // The name is asked for before the size.
    const struct {
        const char *name;
        const char *guige;
        const char *message;
    } cases[] = {
        {"", "", "必须输入【产品名称】！"},
        {"", "X1", "必须输入【产品名称】！"},
        {"XA10", " ", "必须输入【规格】！"},
    };
    for (const auto &c : cases) {
        d->keyCombos[0]->setEditText(QString::fromUtf8(c.name));
        d->keyCombos[1]->setEditText(QString::fromUtf8(c.guige));
        messages->clear();
        d->sbsearch->click();
        EXPECT_EQ(messages->texts(), QStringList({QString::fromUtf8(c.message)}));
        // Each refused search leaves the emptied three-row grid.
        EXPECT_EQ(lines.rowCount(), 3);
    }
    // The name is still XA10 from the last case. The lowercase "x1" finds the X1 lines, so the
    // size matches regardless of case.
    d->keyCombos[1]->setEditText(QStringLiteral("x1"));
    d->sbsearch->click();
    ASSERT_EQ(lines.lastDataRow(), 2);

    // Double-click: the order, after the order editor's right.
    std::vector<std::pair<QString, QWidget *>> opened;
    // Records each opened id together with the parent it was given, instead of opening an editor.
    RegisterBillOpener(
        QStringLiteral("TfrmOrderBill"),
        [&opened](const QString &id, QWidget *parent) { opened.emplace_back(id, parent); });
    // Only the report's own right is given, so the double-click is refused with the no-right
    // message and the opener never runs.
    loginAsClerk({115610});
    messages->clear();
    d->advgridDblClick(1);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(messages->texts(), QStringList({kNoRight}));
    // With this right the opener runs once for row 2. It gets the order id as text and the detail
    // window as parent.
    loginAsClerk({110110});
    messages->clear();
    d->advgridDblClick(2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, QStringLiteral("1"));
    EXPECT_EQ(opened[0].second, d);
    EXPECT_TRUE(messages->records().empty());
    d->close();

    // By customer: the customer's order lines, void orders left out.
    w->setView(kOrdersByCustomerView);
    w->sbsearch->click();
    d = w->advgridButtonClick(rowOf(g, 1, QStringLiteral("甲公司")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objectName(), QStringLiteral("TfrmRptSale07_Det"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("销售订单明细表(按客户)"));
    EXPECT_EQ(d->advgrid->lastDataRow(), 2);
    // Clearing the customer makes the next search refuse with its own message.
    d->edcs->setEditText(QString());
    messages->clear();
    d->sbsearch->click();
    EXPECT_EQ(messages->texts(), QStringList({"必须输入【客户名称】！"}));
    d->close();
}

TEST_F(ReportWindowsTest, OrderSummaryAndDetailExportUnderTheOrderReportRight)
{
    auto w = openMarch(std::make_unique<TfrmRptSale07>());
    QTemporaryDir dir;
    FileDialogs::Script files;
    // The open right plus another report's export right is still refused.
    loginAsClerk({115610, 115013});
    w->sbexcel->click();
    EXPECT_EQ(messages->lastText(), kNoRight);

    // The open right plus 3 is the export right: 115610 + 3 = 115613.
    loginAsClerk({115613});
    const QString path = dir.filePath(QStringLiteral("订单.xlsx"));
    files.answer(path);
    w->sbexcel->click();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(logCount(QStringLiteral("销售订单统计表"), QStringLiteral("导出")), 1);
    // Only the summary's dialog has opened so far. Its folder is named after the report title.
    ASSERT_EQ(files.dirs().size(), 1);
    EXPECT_TRUE(files.dirs().back().contains(QStringLiteral("销售订单统计表")))
        << files.dirs().back().toStdString();

    TfrmReportDetail *d = w->advgridButtonClick(rowOf(*w->advgrid, 1, QStringLiteral("甲公司")));
    ASSERT_NE(d, nullptr);
    const QString detailPath = dir.filePath(QStringLiteral("订单明细.xlsx"));
    files.answer(detailPath);
    d->sbexcel->click();
    EXPECT_TRUE(QFileInfo::exists(detailPath));
    EXPECT_EQ(logCount(d->windowTitle(), QStringLiteral("导出")), 1);
    // The detail's suggested folder carries the customer name and the report's period.
    EXPECT_TRUE(files.dirs().back().contains(QStringLiteral("甲公司(2026-03-01至2026-03-31)")))
        << files.dirs().back().toStdString();
    d->close();
}

// A key stored with blanks around it, or of blanks alone, is a row of its own in the summary; the
// row's detail lists exactly the lines the row summed, as many and to the same sum, for each key
// of the sales reports and of the orders by customer.
TEST_F(ReportWindowsTest, ARowsDetailListsExactlyTheLinesTheRowSummed)
{
    struct Key {
        QString text;
        std::vector<double> amounts;
    };
    // The four keys differ only in blanks around them, and one of them is made of blanks alone.
    const Key keys[] = {{QStringLiteral("ACME Ltd"), {10, 20}},
                        {QStringLiteral("ACME Ltd "), {3}},
                        {QStringLiteral(" ACME Ltd"), {5}},
                        {QStringLiteral("   "), {7}}};
    // Each key gets its own bill number, 901 to 904, with entries numbered from 1. The first key,
    // for example, is 901 with entries 1 and 2 for amounts 10 and 20, which sum to 30.
    int id = 900;
    for (const Key &k : keys) {
        int entry = 0;
        ++id;
        for (double amount : k.amounts) {
            ++entry;
            // The same text goes into customer, salesperson, driver and vehicle, so one set of
            // lines serves all four sales reports.
            db->exec(QStringLiteral(
                         "insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,"
                         "fyewuyuan,fsiji,fchepai,FBillStatus,fxinghao,fguige,fqty,fprice,"
                         "famount,fgrcb) values(?,?,1,?,?,?,?,?,?,'未打印','钉子','M2',1,?,?,0)"),
                     {id, entry, QStringLiteral("XS%1").arg(id), QDate(2026, 3, 9), k.text, k.text,
                      k.text, k.text, amount, amount});
            // Each sale gets a matching order line with the same id and amount, plus a later
            // delivery date, for the orders-by-customer view.
            db->exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,FDate,"
                                    "fjhdate,fcs,FBillStatus,fxinghao,fguige,funit,fqty,fprice,"
                                    "famount,FGRCB) values(?,?,?,?,?,?,'未打印','钉子','M2','个',1,"
                                    "?,?,0)"),
                     {id, entry, QStringLiteral("DD%1").arg(id), QDate(2026, 3, 9),
                      QDate(2026, 4, 9), k.text, amount, amount});
        }
    }
    // Finds a column by its header caption, since the amount column sits in a different place in
    // each report. Returns -1 when the caption is absent.
    const auto captionColumn = [](const DataGrid &g, const QString &caption) {
        for (int c = 1; c < g.colCount(); ++c)
            if (g.cells(c, 0) == caption)
                return c;
        return -1;
    };
    struct Case {
        const char *what;
        std::function<std::unique_ptr<TfrmReportSummary>()> open;
    };
    const Case cases[] = {
        {"customers", [] { return std::make_unique<TfrmSaleKeyReport>(SaleKey::Customer); }},
        {"salespersons", [] { return std::make_unique<TfrmSaleKeyReport>(SaleKey::Salesperson); }},
        {"drivers", [] { return std::make_unique<TfrmSaleKeyReport>(SaleKey::Driver); }},
        {"vehicles", [] { return std::make_unique<TfrmSaleKeyReport>(SaleKey::Vehicle); }},
        {"orders by customer",
         [] {
             // The view is set before openMarch, so the window's first contents are already
             // grouped by customer.
             auto w = std::make_unique<TfrmRptSale07>();
             w->setView(kOrdersByCustomerView);
             return std::unique_ptr<TfrmReportSummary>(std::move(w));
         }},
    };
    for (const Case &c : cases) {
        auto w = openMarch(c.open());
        const DataGrid &g = *w->advgrid;
        const int amount = captionColumn(g, QStringLiteral("金额"));
        ASSERT_GT(amount, 0) << c.what;
        for (const Key &k : keys) {
            SCOPED_TRACE(std::string(c.what) + " [" + k.text.toStdString() + "]");
            // An exact match is needed, so each blank variant has to be a row of its own.
            const int row = rowOf(g, 1, k.text);
            ASSERT_GT(row, 0);
            const double sum = std::accumulate(k.amounts.begin(), k.amounts.end(), 0.0);
            // StrToNum parses the formatted grid text back into a number for the comparison.
            EXPECT_DOUBLE_EQ(StrToNum(g.cells(amount, row)), sum);
            TfrmReportDetail *d = w->advgridButtonClick(row);
            ASSERT_NE(d, nullptr);
            const DataGrid &lines = *d->advgrid;
            // The drill-down raises no message, not even for the key made of blanks alone.
            EXPECT_TRUE(messages->records().empty()) << messages->lastText();
            EXPECT_EQ(lines.lastDataRow(), static_cast<int>(k.amounts.size()));
            const int detailAmount = captionColumn(lines, QStringLiteral("金额"));
            ASSERT_GT(detailAmount, 0);
            // The footer sum has to equal the row's sum.
            EXPECT_DOUBLE_EQ(StrToNum(lines.cells(detailAmount, lines.footerRow())), sum);
            d->close();
        }
    }
}

// The summaries whose rows take nothing of their window but the period and the filters are read
// beside it: the window's own thread reads none of the lines (a year's grouping waiting for the
// server's disk would stop it), and the grid is what a read at once gives, widths and all. A new
// search or closing the window in the middle of a read leaves nothing of it behind.
TEST_F(ReportWindowsTest, SummariesReadBesideTheirWindowShowWhatAReadAtOnceShows)
{
    struct Case {
        const char *name;
        std::function<std::unique_ptr<TfrmReportSummary>()> make;
        int view;
    };
    // Wraps each lambda that returns a derived window so it returns the base pointer, which lets
    // every case share one std::function type.
    const auto summary = [](auto make) {
        return [make]() -> std::unique_ptr<TfrmReportSummary> { return make(); };
    };
    const Case cases[] = {
        {"customer sales", summary([] { return std::make_unique<TfrmRptSale01>(); }), 0},
        {"salesperson sales",
         summary([] { return std::make_unique<TfrmSaleKeyReport>(SaleKey::Salesperson); }), 0},
        {"product sales", summary([] { return std::make_unique<TfrmRptSale02>(); }), 0},
        {"orders by customer", summary([] { return std::make_unique<TfrmRptSale07>(); }),
         kOrdersByCustomerView},
        {"orders by product", summary([] { return std::make_unique<TfrmRptSale07>(); }),
         kOrdersByProductView},
        {"sales profit", summary([] { return std::make_unique<TfrmRptSale10>(); }), 0},
    };
    // Matches the three line tables as whole words, in any case.
    const QRegularExpression lineTables(
        QStringLiteral("\\b(cqsalebill|cqstockbill|cqorderbill)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The single-view reports get view 0.
        const auto search = [&c](TfrmReportSummary &w) {
            w.setView(c.view);
            w.sbsearch->click();
        };
        // The reference run reads at once. Its grid and widths are captured before the window is
        // destroyed.
        auto atOnce = openMarch(c.make());
        search(*atOnce);
        const GridImage expected = ImageOf(*atOnce->advgrid);
        const std::vector<int> widths = ColumnWidths(*atOnce->advgrid);
        ASSERT_GE(atOnce->advgrid->lastDataRow(), 2);
        atOnce.reset();

        // Held until the end of the iteration; the windows opened after it are the ones expected
        // to read beside.
        const ReadsBeside on;
        auto beside = openMarch(c.make());
        // Waits for the opening read, so its statements are not counted below.
        RunUntil([&] { return !beside->reading(); });
        QStringList onWindowThread;
        // Records every statement the window's thread sends through the session connection while
        // the search runs.
        frmData->db().setStatementObserver(
            [&](const QString &sql) { onWindowThread << sql.simplified(); });
        // Clears the observer even if an assertion leaves the iteration early.
        const auto forget = qScopeGuard([] { frmData->db().setStatementObserver({}); });
        search(*beside);
        RunUntil([&] { return !beside->reading(); });
        // Cleared here as well, so the later searches are not recorded.
        frmData->db().setStatementObserver({});
        const GridImage shown = ImageOf(*beside->advgrid);
        EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected).toStdString();
        EXPECT_EQ(ColumnWidths(*beside->advgrid), widths);
        const QStringList lineReads = onWindowThread.filter(lineTables);
        EXPECT_TRUE(lineReads.isEmpty()) << lineReads.join(QLatin1Char('\n')).toStdString();
        // The search's log row is still written on the window's thread.
        EXPECT_FALSE(onWindowThread.isEmpty()); // the search's log row

        // Another period while a read runs: nothing of the first follows into the second's grid.
        beside->dtpfrom->setDate(QDate(2025, 1, 1));
        search(*beside);
        beside->dtpfrom->setDate(QDate(2026, 3, 1));
        search(*beside);
        RunUntil([&] { return !beside->reading(); });
        const GridImage again = ImageOf(*beside->advgrid);
        EXPECT_TRUE(again == expected) << FirstDifference(again, expected).toStdString();
        // Closed in the middle of a read: nothing of it runs afterwards.
        search(*beside);
        beside.reset();
        QCoreApplication::processEvents();
    }
    // No case, including the interrupted reads, may raise a message.
    EXPECT_TRUE(messages->records().empty()) << messages->lastText().toStdString();
}
