// The customer statement window, offscreen: the grid from the shared layout with its footer and
// shaded returns, the balance panel, opening a line's bill, the layout rights, and printing with
// the paid amounts.
#include "../printing/PrintToFile.h"
#include "../printing/ReportTestUtil.h"
#include "../reports/ReportWindowDbTest.h"
#include "SaleStatementFixture.h"

#include "base/Permission.h"
#include "base/SpreadsheetReader.h"
#include "base/Today.h"
#include "finance/frmrptsale11.h"
#include "printing/frmbillprintselect.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// The refusal text each test expects when a right is missing.
const QString kNoRight = QString::fromUtf8(kNoPermissionText);
// The module name the window logs its searches, exports, prints and layout saves under. It is also
// the table name of its layout rows in picxGridsetting.
const QString kModule = QStringLiteral("销售对账单");

class FrmRptSale11Test : public ReportWindowDbTest {
protected:
    void SetUp() override
    {
        ReportWindowDbTest::SetUp();
        AddStatementHistory(*db);
        // Registers openers for both bill editors. Instead of opening anything, they record
        // "form:id" in opened.
        for (const char *form : {"TfrmSaleBill", "TfrmSaleBillTuihuo"})
            RegisterBillOpener(QString::fromLatin1(form),
                               [this, form](const QString &id, QWidget *) {
                                   opened << QString::fromLatin1(form) + ':' + id;
                               });
    }
    void TearDown() override
    {
        // The openers capture this, so they are replaced with empty ones before the base teardown.
        RegisterBillOpener(QStringLiteral("TfrmSaleBillTuihuo"), {});
        RegisterBillOpener(QStringLiteral("TfrmSaleBill"), {});
        ReportWindowDbTest::TearDown();
    }

    // The window shown in March, searched over March with the words.
    std::unique_ptr<TfrmRptSale11> open(const QString &words,
                                        const DateRange &range = {kMarchFirst, kMarchLast})
    {
        // The day stays fixed while the window is created and shown. Showing runs a first search,
        // which logCount counts, and then the words are searched.
        const FixedToday day(QDate(2026, 3, 20));
        auto w = std::make_unique<TfrmRptSale11>();
        w->show();
        search(*w, words, range);
        return w;
    }
    void search(TfrmRptSale11 &w, const QString &words, const DateRange &range)
    {
        w.dtpfrom->setDate(range.from);
        w.dtpend->setDate(range.to);
        w.edsearchcontent->setEditText(words);
        w.sbsearch->click();
    }
    // Finds the grid column by field name and fails the test if the field is not in the grid.
    QString cell(TfrmRptSale11 &w, const char *field, int row)
    {
        const int col = FindGridCol(*w.advgrid, QString::fromLatin1(field));
        EXPECT_GT(col, 0) << field;
        return w.advgrid->cells(col, row);
    }
    // Reads bill id's paid amount as text. Tests compare it with the fixture's starting value, 旧值,
    // to see whether printing wrote it.
    QString paidOf(int id)
    {
        return db->scalarText("select FAleadyPayAmount from cqsalebill where FInterID=? and "
                              "FEntryID=1",
                              {id});
    }

    QStringList opened;
};

TEST_F(FrmRptSale11Test, TheGridShowsTheLinesReturnsShadedAndTheFooterSums)
{
    auto w = open(kStatementCustomer);
    DataGrid &g = *w->advgrid;
    // The name is also part of the other customer's, whose line comes last.
    ASSERT_EQ(g.lastDataRow(), 5);
    const int footer = g.footerRow();
    // The footer's label sits in the customer column.
    EXPECT_EQ(cell(*w, "fcs", footer), "合计");
    // 10 + 0 + 100 - 2 + 5 with three decimals ("#0.00" and "#0.00"), the amounts likewise.
    EXPECT_EQ(cell(*w, "fqty", footer), "113.000");
    EXPECT_EQ(cell(*w, "famount", footer), "53.000");
    // Row 4 is the return, listed with a negative quantity.
    EXPECT_EQ(cell(*w, "fsalesyle", 4), "退货");
    EXPECT_EQ(cell(*w, "fqty", 4), "-2.00");
    EXPECT_EQ(cell(*w, "famount", 2), "");
    // The return row is shaded with the palette's Dark colour. The other rows are white.
    EXPECT_EQ(g.rowColor(4), w->palette().color(QPalette::Dark));
    EXPECT_EQ(g.rowColor(1), QColor(Qt::white));
    // Widths as the layout has them, not fitted to the texts.
    EXPECT_EQ(g.colWidth(FindGridCol(g, "fcs")), 64);
    EXPECT_EQ(logCount(kModule, "查询"), 1 + 1); // the first search on showing, then this one

    // The panel names the day before the period and the customer's figures.
    EXPECT_TRUE(w->PBUTTOM->isVisible());
    // The period starts on 2026-03-01, so the panel names the day before, 2026-02-28.
    EXPECT_EQ(w->L1->text(), "截止至2026-02-28的欠款数");
    EXPECT_EQ(w->C1->text(), "50.00");
    EXPECT_EQ(w->C2->text(), "73.00");
    EXPECT_EQ(w->C3->text(), "20.00");
    EXPECT_EQ(w->C4->text(), "43.00");

    // The footer's decimals follow the longer of the quantity and price masks.
    const struct {
        const char *qty, *price, *sum;
    } masks[] = {{"#0.0", "#0", "113.00"}, {"#0.00", "#,##0.00", "113.000000"}};
    for (const auto &m : masks) {
        SysParas.qtyround = QString::fromLatin1(m.qty);
        SysParas.priceround = QString::fromLatin1(m.price);
        w->sbsearch->click();
        EXPECT_EQ(cell(*w, "fqty", g.footerRow()), m.sum) << m.qty << " " << m.price;
    }

    // Without words: every line, the panel hidden with zeros.
    search(*w, QString(), {kMarchFirst, kMarchLast});
    EXPECT_EQ(g.lastDataRow(), 5);
    EXPECT_FALSE(w->PBUTTOM->isVisible());
    EXPECT_EQ(w->C1->text(), "0");

    // An empty range: one empty row and the footer.
    search(*w, QString(), {QDate(2026, 5, 1), QDate(2026, 5, 31)});
    EXPECT_EQ(g.lastDataRow(), 1);
    EXPECT_EQ(cell(*w, "fbillno", 1), "");
    EXPECT_EQ(cell(*w, "fcs", g.footerRow()), "合计");
}

TEST_F(FrmRptSale11Test, AHiddenColumnShowsItsValuesWhenTheLayoutOrTheUserWidensIt)
{
    // The grid reads the columns it shows; one of width 0 is read once it is widened, its footer
    // sum as well.
    db->exec("update cqsalebill set fmemo2='二号备注', FJIANQTY=3 where FInterID=2");
    for (const bool byLayout : {true, false}) {
        SCOPED_TRACE(byLayout);
        // Sets both columns in the module's saved layout to width 70 or width 0.
        db->exec("update picxGridsetting set fwidth=? where ftablename=? and ffieldname in "
                 "('fmemo2', 'FJIANQTY')",
                 {byLayout ? 70 : 0, kModule});
        auto w = open(kStatementCustomer);
        DataGrid &g = *w->advgrid;
        // The count is taken after opening, to show that widening a column runs no new search.
        const int searches = logCount(kModule, "查询");
        for (const char *field : {"fmemo2", "FJIANQTY"}) {
            const int col = FindGridCol(g, field);
            ASSERT_GT(col, 0);
            if (!byLayout) {
                EXPECT_EQ(g.colWidth(col), 0);
                // Header sections count from 0 and grid columns from 1, hence col - 1.
                g.horizontalHeader()->resizeSection(col - 1, 70);
            }
            EXPECT_EQ(g.colWidth(col), 70);
        }
        ASSERT_EQ(g.lastDataRow(), 5);
        EXPECT_EQ(cell(*w, "fmemo2", 3), "二号备注");
        EXPECT_EQ(cell(*w, "fmemo2", 1), "");
        EXPECT_EQ(cell(*w, "FJIANQTY", 3), "3");
        // The footer sums the one piece quantity of 3 with three decimals.
        EXPECT_EQ(cell(*w, "FJIANQTY", g.footerRow()), "3.000");
        // The rest as the search showed it, nothing logged again.
        EXPECT_EQ(cell(*w, "fbillno", 3), "XS-002");
        EXPECT_EQ(g.rowColor(4), w->palette().color(QPalette::Dark));
        EXPECT_EQ(cell(*w, "fqty", g.footerRow()), "113.000");
        EXPECT_EQ(logCount(kModule, "查询"), searches);
        EXPECT_TRUE(w->PBUTTOM->isVisible());
        EXPECT_EQ(w->C2->text(), "73.00");
        // A print still has its search and reads every column.
        ModalDialogs::Script dialogs([](QDialog &d) {
            const auto &rows = *static_cast<Tfrmbillprintselect &>(d).l_Rows;
            EXPECT_EQ(rows.text(2, rows.columnIndex("fmemo2")), "二号备注");
            EXPECT_EQ(rows.text(2, rows.columnIndex("fmemo3")), "");
        });
        w->sbprint->click();
        EXPECT_EQ(dialogs.count(), 1);
        // Printing wrote bill 1's paid amount as 20.00.
        EXPECT_EQ(paidOf(1), "20.00");
    }
}

TEST_F(FrmRptSale11Test, ExportWritesTheShownLinesAndFooterUnderItsRight)
{
    auto w = open(kStatementCustomer);
    DataGrid &g = *w->advgrid;
    QTemporaryDir dir;
    FileDialogs::Script files;
    const QString path = dir.filePath(QStringLiteral("对账单.xlsx"));

    // Right 110510 alone refuses the export before any file dialog is asked.
    loginAsClerk({110510});
    messages->clear();
    w->sbexcel->click();
    EXPECT_EQ(messages->texts(), QStringList{kNoRight});
    EXPECT_TRUE(files.titles().isEmpty());

    // With 110513 the export runs, is logged once and gives the button back.
    loginAsClerk({110513});
    files.answer(path);
    w->sbexcel->click();
    EXPECT_EQ(logCount(kModule, "导出"), 1);
    EXPECT_TRUE(w->sbexcel->isEnabled());

    SpreadsheetReader reader;
    ASSERT_TRUE(reader.open(path)) << reader.errorText();
    // The sheet is named after the trimmed report title.
    EXPECT_EQ(reader.sheetNames(), QStringList{w->ptitle->text().trimmed()});
    SheetRange sheet;
    ASSERT_TRUE(reader.read(0, sheet)) << reader.errorText();
    // The captions, the five lines, the footer.
    ASSERT_EQ(sheet.rows.size(), 7u);
    const QStringList &captions = sheet.rows[0];
    // Maps a grid field to its sheet column through its caption in grid row 0. Returns -1 if the
    // field or the caption is missing.
    auto sheetColumn = [&](const char *field) {
        const int col = FindGridCol(g, QString::fromLatin1(field));
        return col > 0 ? captions.indexOf(g.cells(col, 0)) : -1;
    };
    const int billNo = sheetColumn("fbillno"), kind = sheetColumn("fsalesyle"),
              qty = sheetColumn("fqty"), customer = sheetColumn("fcs");
    ASSERT_GE(billNo, 0);
    ASSERT_GE(kind, 0);
    ASSERT_GE(qty, 0);
    ASSERT_GE(customer, 0);
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(sheet.rows[r][billNo], cell(*w, "fbillno", r));
        EXPECT_EQ(sheet.rows[r][kind], cell(*w, "fsalesyle", r));
    }
    // The return as shown: negative, after the deliveries; the footer's label and sum.
    EXPECT_EQ(sheet.rows[4][kind], "退货");
    EXPECT_EQ(sheet.rows[4][qty].toDouble(), -2.0);
    EXPECT_EQ(sheet.rows[6][customer], "合计");
    EXPECT_EQ(sheet.rows[6][qty].toDouble(), 113.0);

    // A file that cannot be written: told, not logged, the button back.
    messages->clear();
    // The directories in this path do not exist, so the write fails.
    files.answer(dir.filePath(QStringLiteral("没有/这个/文件夹.xlsx")));
    w->sbexcel->click();
    EXPECT_FALSE(messages->records().empty());
    EXPECT_EQ(logCount(kModule, "导出"), 1);
    EXPECT_TRUE(w->sbexcel->isEnabled());
}

TEST_F(FrmRptSale11Test, DoubleClickOpensTheLinesBillAfterTheEditorsRight)
{
    auto w = open(kStatementCustomer);
    // Row 1, a delivery, opens bill 1 with 110210 and is refused with 110310. Row 4, the return,
    // opens bill 3 with 110310. Row 6, the footer, opens nothing with either right.
    const struct {
        int row;
        std::initializer_list<int> rights;
        const char *opens; // nullptr: nothing
        bool refused;
    } cases[] = {
        {1, {110210}, "TfrmSaleBill:1", false},
        {1, {110310}, nullptr, true},
        {4, {110310}, "TfrmSaleBillTuihuo:3", false},
        {6, {110210, 110310}, nullptr, false}, // the footer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        loginAsClerk(c.rights);
        opened.clear();
        messages->clear();
        w->advgridDblClick(c.row);
        EXPECT_EQ(opened, c.opens ? QStringList{QString::fromLatin1(c.opens)} : QStringList());
        EXPECT_EQ(messages->texts(), c.refused ? QStringList{kNoRight} : QStringList());
    }
    // The last successful opening was the return's, so the last edit log holds its bill number.
    EXPECT_EQ(db->scalarText("select FMemo from piOperation where FFunction='编辑' order by "
                             "FItemID desc limit 1"),
              "TH-001");
    // An empty row opens nothing.
    search(*w, QString(), {QDate(2026, 5, 1), QDate(2026, 5, 31)});
    opened.clear();
    w->advgridDblClick(1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FrmRptSale11Test, OnlyAnAdministratorChangesTheSharedLayout)
{
    // The layout actions are tried on a window searched without words.
    auto w = open(QString());
    loginAsClerk({110510, 110513});
    ModalDialogs::Script dialogs;
    // A clerk holding the export rights is refused both layout actions, and no dialog opens.
    for (QAction *a : {w->ngridsetting, w->nsavegridproperty}) {
        messages->clear();
        a->trigger();
        EXPECT_EQ(messages->texts(), QStringList{kNoRight});
    }
    EXPECT_EQ(dialogs.count(), 0);

    loginAs(QStringLiteral("系统管理员"));
    messages->clear();
    // The administrator's save reports success and logs once under 其它.
    w->nsavegridproperty->trigger();
    EXPECT_EQ(messages->lastText(), "表格的宽度和列顺序保存成功。");
    EXPECT_EQ(logCount(kModule, "其它"), 1);

    // A trigger, written for each engine, aborts every update of the layout rows. The save must
    // then report failure.
    if (db->isPg()) {
        db->exec("create function refuse_layout() returns trigger as $$ begin raise exception "
                 "'layout refused'; end $$ language plpgsql");
        db->exec("create trigger refuse_layout before update on picxGridsetting for each row "
                 "execute function refuse_layout()");
    } else {
        db->exec("create trigger refuse_layout before update on picxGridsetting begin select "
                 "raise(abort, 'layout refused'); end");
    }
    messages->clear();
    w->nsavegridproperty->trigger();
    EXPECT_EQ(messages->lastText(), "表格的宽度和列顺序保存失败。");
}

TEST_F(FrmRptSale11Test, PrintingWritesPaidAmountsThenPreviewsTheLastSearch)
{
    ModalDialogs::Script dialogs;
    std::vector<ReportRows> printed;
    // The handler checks the dialog's function id, its preview flag and its log settings, and
    // keeps the rows it was given.
    dialogs.setHandler([&](QDialog &d) {
        auto &p = static_cast<Tfrmbillprintselect &>(d);
        EXPECT_EQ(p.l_GongnengID, 1001);
        EXPECT_EQ(p.l_IfPreview, 1);
        ASSERT_TRUE(p.l_Log.has_value());
        EXPECT_EQ(QStringList({p.l_Log->module, p.l_Log->action, p.l_Log->memo}),
                  QStringList({kModule, "打印", "报表打印"}));
        ASSERT_TRUE(p.l_Rows.has_value());
        printed.push_back(*p.l_Rows);
    });

    // No right: nothing happens.
    auto w = open(kStatementCustomer);
    // Refused before anything is written, so bill 1 keeps its starting value.
    loginAsClerk({110510});
    messages->clear();
    w->sbprint->click();
    EXPECT_EQ(messages->texts(), QStringList{kNoRight});
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(paidOf(1), "旧值");

    // Printing after the box was changed uses the searched customer and figures.
    loginAs(QStringLiteral("系统管理员"));
    // The box changes after the search, but the print uses the searched customer and that
    // customer's figures.
    w->edsearchcontent->setEditText(kOtherCustomer);
    w->sbprint->click();
    ASSERT_EQ(printed.size(), 1u);
    const ReportRows &rows = printed.back();
    EXPECT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(rows.text(0, rows.columnIndex("客户地址")), "上海市嘉定区叶城路88号");
    EXPECT_EQ(rows.text(0, rows.columnIndex("截止至开始日期的欠款数")), "50.00");
    EXPECT_EQ(rows.text(0, rows.columnIndex("FAleadyPayAmount")), "20.00");
    // The paid amounts are written per bill: 20.00 for bill 1 and 0.00 for bill 2.
    EXPECT_EQ(paidOf(1), "20.00");
    EXPECT_EQ(paidOf(2), "0.00");
    EXPECT_EQ(logCount(kModule, "打印"), 0) << "the dialog printed nothing";

    // Without words: nothing written, no customer columns.
    db->exec("update cqsalebill set FAleadyPayAmount='旧值'");
    search(*w, QString(), {kMarchFirst, kMarchLast});
    w->sbprint->click();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed.back().rowCount(), 5);
    EXPECT_LT(printed.back().columnIndex("客户地址"), 0);
    EXPECT_EQ(paidOf(1), "旧值");
}

TEST_F(FrmRptSale11Test, PrintingNeedsASearchAndAFailedWriteOpensNoDialog)
{
    ModalDialogs::Script dialogs;
    // A window not shown yet has not searched.
    TfrmRptSale11 unshown;
    unshown.sbprint->click();
    EXPECT_EQ(messages->texts(), QStringList{"请使用查询功能生成报表，再进行打印。"});

    auto w = open(kStatementCustomer);
    // The third bill listed (the return) refuses the write.
    if (db->isPg()) {
        db->exec("create function refuse_paid() returns trigger as $$ begin raise exception "
                 "'paid refused'; end $$ language plpgsql");
        db->exec("create trigger refuse_paid before update on cqsalebill for each row when "
                 "(old.FInterID=3) execute function refuse_paid()");
    } else {
        db->exec("create trigger refuse_paid before update on cqsalebill when old.FInterID=3 "
                 "begin select raise(abort, 'paid refused'); end");
    }
    messages->clear();
    w->sbprint->click();
    EXPECT_EQ(dialogs.count(), 0);
    ASSERT_EQ(messages->records().size(), 1u);
    // The trigger's error may be in the message text or in its detail.
    EXPECT_TRUE(messages->lastText().contains("paid refused") ||
                messages->records().back().detail.contains("paid refused"))
        << messages->lastText().toStdString();
    // Bills 1 and 2 keep their starting value too, so none of the writes outlasts the failure.
    for (int id : {1, 2, 3})
        EXPECT_EQ(paidOf(id), "旧值") << id;
    EXPECT_EQ(logCount(kModule, "打印"), 0);
}

// The statement as a user prints it: the print dialog, the preview's print button, the platform's
// printer dialog printing to a PDF file. The file gives back the text that was drawn: ideographs
// whose glyphs the fonts share with radicals stay themselves.
TEST_F(FrmRptSale11Test, AStatementPrintedToAFileCarriesItsText)
{
    const QString customer = QStringLiteral("户子工日水金大角欠人页胶五金店");
    // Two entries of bill 20 for a customer whose name only this test uses.
    AddStatementLine(*db, 20, 1, 1, "XS-2026030020", "2026-03-15", customer, "未打印", "胶水", 9,
                     1.1);
    AddStatementLine(*db, 20, 2, 1, "XS-2026030020", "2026-03-15", customer, "未打印", "人字梯", 1,
                     1);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("对账单.pdf"));
    QString drawn;
    // The platform printer dialog is answered with the PDF path. The print selection is confirmed
    // and its drawn text kept. Any other dialog is the preview: its print button is clicked and it
    // is closed.
    ModalDialogs::Script dialogs([&](QDialog &d) {
        if (AnswerPrintToFile(d, pdf))
            return;
        if (auto *p = qobject_cast<Tfrmbillprintselect *>(&d)) {
            p->btnyes->click();
            drawn = DrawnText(p->GridppReport->Layout());
            return;
        }
        d.findChild<QAbstractButton *>("btnPrint")->click(); // the preview
        d.reject();
    });
    auto w = open(customer);
    messages->clear();
    w->sbprint->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts();
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = pdfText(pdf);
    EXPECT_FALSE(drawn.isEmpty());
    // Sorting the characters compares what was drawn with what the PDF holds, whatever order the
    // extraction gives.
    EXPECT_EQ(SortedCharacters(text), SortedCharacters(drawn)) << text;
    EXPECT_EQ(StrayCharacters(text), QString()) << text;
    // Whitespace is removed before looking for whole names in the extracted text.
    const QString flat = QString(text).remove(QRegularExpression("\\s"));
    for (const QString &s : {customer, QStringLiteral("胶水"), QStringLiteral("人字梯")})
        EXPECT_TRUE(flat.contains(s)) << s << "\n" << text;
    // A print that went through is logged once.
    EXPECT_EQ(logCount(kModule, "打印"), 1);
}

} // namespace
