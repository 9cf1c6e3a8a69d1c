// The finance document list offscreen, on both engines: what it lists for a kind, a period and
// search words; open, new, delete, re-open, void and export under the kind's rights; and a kind
// switch the user has no right for, which leaves nothing to act on.
#include "../reports/ReportWindowDbTest.h"

#include "app/frmprogramwindows.h"
#include "base/Balances.h"
#include "base/BillStatus.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "finance/frmfinancebillmanagement.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kNoRight = QString::fromUtf8(kNoPermissionText);
const QString kCustomer = QStringLiteral("华兴五金");

class FinanceListWindow : public ReportWindowDbTest {
protected:
    void SetUp() override
    {
        ReportWindowDbTest::SetUp();
        RegisterProgramWindows();
        LoadBillParas(*db);
        SysParas.AutoSearchDay = QStringLiteral("7");
        // Receipts of the last week and one older; vouchers of both kinds.
        receipt(1, "2026-03-20", "SK-1", "现金 张三", 100, kStatusNotPrinted);
        receipt(2, "2026-03-18", "SK-2", "转账 李四", 200, kStatusPrinted);
        receipt(3, "2026-03-15", "SK-3", "现金 李四", 300, kStatusVoid);
        receipt(4, "2026-03-01", "SK-4", "现金 张三", 400, kStatusNotPrinted);
        voucher(1, 1, "2026-03-19", "SR-1", "利息", 50, kStatusVoid);
        voucher(2, 2, "2026-03-19", "ZC-2", "房租", -80, kStatusNotPrinted);
        voucher(3, 2, "2026-03-19", "ZC-3", "电费", -30, kStatusPrinted);
    }

    void receipt(int id, const char *date, const char *billNo, const char *memo, double amount,
                 const char *status)
    {
        db->exec("insert into cqsaleshoukuan(FInterID,FEntryID,ftype,fdate,fbillno,fcs,famount,"
                 "fmemo,FBillStatus,faccount) values (?,1,1,?,?,?,?,?,?,'')",
                 {id, date, billNo, kCustomer, amount, QString::fromUtf8(memo),
                  QString::fromUtf8(status)});
    }
    void voucher(int id, int type, const char *date, const char *billNo, const char *item,
                 double amount, const char *status)
    {
        db->exec(
            "insert into piperfinance(FItemID,ftype,fdate,fbillno,fstyle,famount,"
            "FBillStatus,faccount) values (?,?,?,?,?,?,?,'A-1')",
            {id, type, date, billNo, QString::fromUtf8(item), amount, QString::fromUtf8(status)});
    }

    std::unique_ptr<Tfrmfinancebillmanagement> open()
    {
        const FixedToday day(QDate(2026, 3, 20));
        auto w = std::make_unique<Tfrmfinancebillmanagement>();
        w->show();
        return w;
    }
    static QStringList listed(const DataGrid &grid)
    {
        QStringList numbers;
        const int col = FindGridCol(grid, QStringLiteral("fbillno"));
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            if (!grid.cells(col, r).isEmpty())
                numbers << grid.cells(col, r);
        return numbers;
    }
    static int rowOf(const DataGrid &grid, const QString &billNo)
    {
        const int col = FindGridCol(grid, QStringLiteral("fbillno"));
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            if (grid.cells(col, r) == billNo)
                return r;
        return -1;
    }
    void search(Tfrmfinancebillmanagement &w, const QString &words)
    {
        w.edsearchtext->setEditText(words);
        w.sbsearch->click();
    }
    QString status(const char *table, const char *key, int id, int type)
    {
        return db
            ->scalar(QStringLiteral("select FBillStatus from ") + QLatin1String(table) +
                         QStringLiteral(" where ") + QLatin1String(key) +
                         QStringLiteral("=? and ftype=?"),
                     {id, type})
            .toString();
    }
};

TEST_F(FinanceListWindow, OpensOnTheReceiptsOfTheLookBackDaysAndSearchesWordsInEveryField)
{
    auto w = open();
    EXPECT_EQ(w->edtype->currentText(), QStringLiteral("销售收款单"));
    EXPECT_EQ(w->dtpfrom->date(), QDate(2026, 3, 13));
    EXPECT_EQ(w->dtpto->date(), QDate(2026, 3, 20));
    EXPECT_EQ(listed(*w->advgrid), QStringList({"SK-1", "SK-2", "SK-3"}))
        << "newest first, void too";
    EXPECT_EQ(logCount(QStringLiteral("销售收款单"), QStringLiteral("查询")), 1);
    // The footer sums the amounts shown.
    const int amount = FindGridCol(*w->advgrid, QStringLiteral("famount"));
    EXPECT_EQ(w->advgrid->cells(amount, w->advgrid->footerRow()), QStringLiteral("600.00"));
    // The shipped layout shows a whole date.
    const int date = FindGridCol(*w->advgrid, QStringLiteral("fdate"));
    EXPECT_EQ(w->advgrid->cells(date, 1), QStringLiteral("2026-03-20"));
    EXPECT_FALSE(w->advgrid->isCellClipped(date, 1));

    const struct {
        const char *words;
        QStringList numbers;
    } cases[] = {
        {"现金 张三", {"SK-1"}},       // both words, one field
        {"  李四    SK-2 ", {"SK-2"}}, // runs of blanks, words in different fields
        {"已作废", {"SK-3"}},          // the status is searched too
        {"现金 王五", {}},             // every word must occur
        {"%", {}},                     // typed characters are literal
        {"'", {}},
    };
    for (const auto &c : cases) {
        search(*w, QString::fromUtf8(c.words));
        EXPECT_EQ(listed(*w->advgrid), c.numbers) << c.words;
    }

    // The expense vouchers: their amounts as sizes, a switch searches at once.
    search(*w, QString());
    w->edtype->setCurrentIndex(1);
    EXPECT_EQ(listed(*w->advgrid), QStringList({"ZC-3", "ZC-2"}));
    const int vAmount = FindGridCol(*w->advgrid, QStringLiteral("famount"));
    EXPECT_EQ(w->advgrid->cells(vAmount, rowOf(*w->advgrid, QStringLiteral("ZC-2"))),
              QStringLiteral("80.00"));
    EXPECT_EQ(w->advgrid->cells(vAmount, w->advgrid->footerRow()), QStringLiteral("110.00"));
    EXPECT_FALSE(w->advgrid->isCellClipped(FindGridCol(*w->advgrid, QStringLiteral("fdate")), 1));
}

TEST_F(FinanceListWindow, DeleteFollowsTheStoredStatusAndChangesTheBalance)
{
    auto w = open();
    const QString before = GetReceivableBalance(*db, kCustomer, ReceivableCustomer, "2026-03-20");
    struct Case {
        const char *billNo;
        bool gone;
        const char *message;
    };
    const Case cases[] = {
        {"SK-2", false, "本单已在【已打印】状态，不能删除！请先执行反审操作！"},
        {"SK-3", true, "确实要删除销售收款单【SK-3-华兴五金】吗？"},
    };
    for (const Case &c : cases) {
        messages->clear();
        messages->answer(true);
        w->advgrid->setRow(rowOf(*w->advgrid, QString::fromUtf8(c.billNo)));
        w->sbdelete->click();
        EXPECT_EQ(messages->lastText(), QString::fromUtf8(c.message)) << c.billNo;
        EXPECT_EQ(listed(*w->advgrid).contains(QString::fromUtf8(c.billNo)), !c.gone) << c.billNo;
    }
    EXPECT_EQ(logCount(QStringLiteral("销售收款单"), QStringLiteral("删除")), 1);

    // A receipt deleted from the list is no longer taken off what the customer owes.
    messages->answer(true);
    w->advgrid->setRow(rowOf(*w->advgrid, QStringLiteral("SK-1")));
    w->sbdelete->click();
    EXPECT_EQ(db->scalar("select count(*) from cqsaleshoukuan").toInt(), 2);
    EXPECT_EQ(StrToNum(GetReceivableBalance(*db, kCustomer, ReceivableCustomer, "2026-03-20")),
              StrToNum(before) + 100);
}

TEST_F(FinanceListWindow, ReopenAndVoidReadTheStatusAndLeaveTheListAsItWas)
{
    auto w = open();
    w->edtype->setCurrentIndex(1);
    const int row = rowOf(*w->advgrid, QStringLiteral("ZC-2"));
    w->advgrid->setRow(row);
    messages->answer(true);
    w->nzuofei->trigger();
    EXPECT_EQ(status("piperfinance", "FItemID", 2, 2), QString::fromUtf8(kStatusVoid));
    const int statusCol = FindGridCol(*w->advgrid, QStringLiteral("FBillStatus"));
    EXPECT_EQ(w->advgrid->cells(statusCol, row), QString::fromUtf8(kStatusNotPrinted))
        << "the list shows the old status until the next search";
    messages->clear();
    w->nfanshen->trigger();
    EXPECT_EQ(messages->lastText(), QStringLiteral("本单已经作废，不能反审！"));

    // Printed meanwhile at another workstation: the void is refused on the stored status.
    w->advgrid->setRow(rowOf(*w->advgrid, QStringLiteral("ZC-3")));
    w->nzuofei->trigger();
    EXPECT_EQ(messages->lastText(),
              QStringLiteral("本单已在【已打印】状态，不能作废！请先执行反审操作！"));
    messages->answer(true);
    w->nfanshen->trigger();
    EXPECT_EQ(status("piperfinance", "FItemID", 3, 2), QString::fromUtf8(kStatusNotPrinted));
}

TEST_F(FinanceListWindow, ActionsNeedTheRightsOfTheKindShown)
{
    // Receipts only: the expense list is refused and leaves no rows to act on (the receipts'
    // ids are the vouchers' ids too).
    loginAsClerk({110410, 110412, 160112, 160114, 160115});
    auto w = open();
    ASSERT_FALSE(listed(*w->advgrid).isEmpty());
    messages->clear();
    w->edtype->setCurrentIndex(1);
    EXPECT_EQ(messages->texts(), QStringList({kNoRight}));
    EXPECT_TRUE(listed(*w->advgrid).isEmpty());
    EXPECT_TRUE(w->currentId().isEmpty());
    messages->answer(true);
    messages->answer(true);
    w->sbdelete->click();
    w->nzuofei->trigger();
    EXPECT_EQ(db->scalar("select count(*) from piperfinance").toInt(), 3);
    EXPECT_EQ(status("piperfinance", "FItemID", 1, 1), QString::fromUtf8(kStatusVoid));
    EXPECT_EQ(status("piperfinance", "FItemID", 2, 2), QString::fromUtf8(kStatusNotPrinted));
    EXPECT_EQ(status("piperfinance", "FItemID", 3, 2), QString::fromUtf8(kStatusPrinted));

    // Opening a document: through its editor's open right, logged as an edit.
    w->edtype->setCurrentIndex(2);
    ModalDialogs::Script dialogs;
    w->advgrid->setRow(rowOf(*w->advgrid, QStringLiteral("SK-1")));
    w->advgridDblClick();
    EXPECT_EQ(dialogs.names(), QStringList({"TfrmSaleShoukuan"}));
    EXPECT_EQ(logCount(QStringLiteral("销售收款单"), QStringLiteral("编辑")), 1);
    loginAsClerk({160010}); // the income voucher's right, none of the receipt's
    messages->clear();
    w->advgridDblClick();
    w->sbnewbill->click();
    w->sbexcel->click();
    EXPECT_EQ(messages->texts(), QStringList({kNoRight, kNoRight, kNoRight}));
    EXPECT_EQ(dialogs.count(), 1);

    loginAsClerk({110411, 110413});
    w->sbnewbill->click();
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_EQ(logCount(QStringLiteral("销售收款单"), QStringLiteral("新增")), 1);
    QTemporaryDir dir;
    FileDialogs::Script files;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    files.answer(path);
    w->sbexcel->click();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(logCount(QStringLiteral("销售收款单"), QStringLiteral("导出")), 1);
}

// The rows are kept as read and each cell made when it is asked for: what a cell shows must stay
// what the row held, a missing amount included, and the key must be there when the layout hides
// it.
TEST_F(FinanceListWindow, CellsShowWhatTheRowsHeldWithTheKeyHidden)
{
    SysParas.jineround = QStringLiteral("#,##0.00");
    db->exec("delete from cqsaleshoukuan");
    db->exec("update picxGridsetting set fhide=1 where ftablename='cqsaleshoukuan' and "
             "ffieldname='FInterID'");
    struct Row {
        int id;
        const char *billNo;
        QVariant amount;
        const char *memo;
        const char *shown;
    };
    std::vector<Row> rows = {
        {11, "SK-11", QVariant(), "", ""},            // no amount: empty, counted nowhere
        {12, "SK-12", -12.5, "退款 宽字符", "12.50"}, // a refund by its size
        {13, "SK-13", 1234.56, "'%_", "1,234.56"},    // thousands, typed characters kept
        {14, "SK-14", 0.0, "x", "0.00"},              // zero is a figure
        {15, "SK-15", 0.1 + 0.2, "", "0.30"},         // longer than its 15-digit text
        {16, "SK-16", 1e-7, "", "0.00"},              // a trace, below the mask
    };
    // What only SQLite keeps in a number column: texts, read as the amount's text reads.
    if (!db->isPg())
        rows.insert(rows.end(), {
                                    {17, "SK-17", QStringLiteral("1,000.25"), "", "1,000.25"},
                                    {18, "SK-18", QStringLiteral("  "), "", "  "}, // no figure
                                    {19, "SK-19", QStringLiteral("abc"), "", "0.00"},
                                });
    for (const auto &r : rows)
        db->exec(
            "insert into cqsaleshoukuan(FInterID,FEntryID,ftype,fdate,fbillno,fcs,famount,"
            "fmemo,FBillStatus,faccount) values (?,1,1,'2026-03-19',?,?,?,?,'未打印','')",
            {r.id, QString::fromUtf8(r.billNo), kCustomer, r.amount, QString::fromUtf8(r.memo)});
    auto w = open();
    const DataGrid &g = *w->advgrid;
    const int amount = FindGridCol(g, QStringLiteral("famount"));
    const int memo = FindGridCol(g, QStringLiteral("fmemo"));
    const int key = FindGridCol(g, QStringLiteral("FInterID"));
    ASSERT_GT(key, 0);
    EXPECT_TRUE(g.isColumnHidden(key));
    for (const auto &r : rows) {
        const int row = rowOf(g, QString::fromUtf8(r.billNo));
        ASSERT_GT(row, 0) << r.billNo;
        EXPECT_EQ(g.cells(0, row), QString::number(row));
        EXPECT_EQ(g.cells(amount, row), QString::fromUtf8(r.shown)) << r.billNo;
        EXPECT_EQ(g.cells(memo, row), QString::fromUtf8(r.memo)) << r.billNo;
        EXPECT_EQ(g.cells(key, row), QString::number(r.id)) << r.billNo;
        w->advgrid->setRow(row);
        EXPECT_EQ(w->currentId(), QString::number(r.id));
    }
    // Summed to the cent in the order listed: 12.5 + 1234.56 + 0.3 + 0.0000001 (+ 1000.25).
    EXPECT_EQ(g.cells(amount, g.footerRow()),
              db->isPg() ? QStringLiteral("1,247.36") : QStringLiteral("2,247.61"));
    EXPECT_EQ(g.cells(0, g.footerRow()), QString());
}

// The list's columns are the layout's as the grid lays them out: a field named with blanks or
// in another case still shows its values, and one the table lacks shows an empty column without
// shifting the others.
TEST_F(FinanceListWindow, EachColumnShowsItsFieldWhateverTheLayoutNamesIt)
{
    SysParas.jineround = QStringLiteral("#,##0.00");
    db->exec("update picxGridsetting set ffieldname=' FMemo ' where ftablename='cqsaleshoukuan' "
             "and ffieldname='fmemo'");
    db->exec("update picxGridsetting set ffieldname='FAMOUNT' where ftablename='cqsaleshoukuan' "
             "and ffieldname='famount'");
    db->exec("insert into picxGridsetting(ftablename,ffieldname,fshowname,findex,fwidth,fhide) "
             "values ('cqsaleshoukuan','nosuch','无此列',0,64,0)");
    auto w = open();
    const DataGrid &g = *w->advgrid;
    const auto captioned = [&](const char *caption) {
        for (int c = 1; c < g.colCount(); ++c)
            if (g.cells(c, 0) == QString::fromUtf8(caption))
                return c;
        return 0;
    };
    const int missing = captioned("无此列");
    const int memo = captioned("备注");
    const int amount = captioned("金额");
    ASSERT_GT(missing, 0);
    ASSERT_GT(memo, 0);
    ASSERT_GT(amount, 0);
    EXPECT_EQ(listed(g), (QStringList{"SK-1", "SK-2", "SK-3"}));
    const int row = rowOf(g, QStringLiteral("SK-2"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(g.cells(missing, row), QString());
    EXPECT_EQ(g.cells(memo, row), QStringLiteral("转账 李四"));
    EXPECT_EQ(g.cells(amount, row), QStringLiteral("200.00"));
    EXPECT_EQ(g.cells(amount, g.footerRow()), QStringLiteral("600.00"));
}

// The header carries the query windows' title picture over its bands: the user's
// resource/querytop.jpg when there is one, else the shipped picture; Enter in "到" searches.
TEST_F(FinanceListWindow, TheHeaderShowsTheQueryTitlePictureAndEnterInToSearches)
{
    QTemporaryDir folder;
    const QString exePath = SysParas.ExePath;
    const auto restore = qScopeGuard([&] { SysParas.ExePath = exePath; });
    SysParas.ExePath = folder.path() + QLatin1Char('/');
    const auto corner = [](QWidget *band) { return band->grab().toImage().pixelColor(2, 1); };
    const auto isRed = [](const QColor &c) {
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    QColor shipped;
    {
        auto w = open();
        ASSERT_NE(w->aptitle3, nullptr);
        shipped = corner(w->aptitle3);
        EXPECT_FALSE(isRed(shipped));
    }
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("resource"))));
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.filePath(QStringLiteral("resource/querytop.jpg")), "JPG"));
    auto w = open();
    for (QWidget *band : {w->aptitle, w->aptitle2, w->aptitle3})
        EXPECT_TRUE(isRed(corner(band))) << band->objectName().toStdString();

    const int searches = logCount(QStringLiteral("销售收款单"), QStringLiteral("查询"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->dtpto, &enter);
    EXPECT_EQ(logCount(QStringLiteral("销售收款单"), QStringLiteral("查询")), searches + 1);
}

} // namespace
