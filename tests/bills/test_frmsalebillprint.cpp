// 预览F7 and 打印F8 of the delivery note: the right, a stored bill, the print dialog or the fixed
// template of ONLYMODULE, the status shown afterwards and the log entry "打印" of a print sent.

#include "SaleBillWindowSupport.h"
#include "printing/BillTemplates.h"
#include "printing/ReportTestUtil.h"

#include "printing/TemplateStore.h"
#include "printing/frmbillprintselect.h"
#include "printing/ui_Report.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vorda;
using namespace vorda::test;

namespace {

// The note with its total, masked.
QByteArray noteTemplate(const QString &marker)
{
    // The note template gets a 本单总金额 parameter with default "0", and a page-header item prints it
    // through the mask "合计#,##0.00". A total of 6 therefore reads 合计6.00, which is what the dialog
    // test looks for.
    ReportTemplate t = NoteTemplate(marker);
    t.parameters.push_back({QStringLiteral("本单总金额"), true, QStringLiteral("0")});
    ReportItem total = PrintItem(ReportItemType::Parameter, QStringLiteral("本单总金额"), 0, 6, 60);
    total.mask = QStringLiteral("合计#,##0.00");
    t.pageHeader.items.push_back(total);
    return WriteReportTemplate(t);
}

class SaleBillPrintTest : public SaleBillWindowTest {
protected:
    void SetUp() override
    {
        SaleBillWindowTest::SetUp();
        // Print jobs go to the temporary folder through a Script. The tests can then read each
        // job's file and count or answer printer dialogs.
        output = std::make_unique<ReportOutput::Script>(out.path());
        // Only one template is left, with FGongneng 103. It is the only row both the dialog path
        // and the ONLYMODULE lookup can find.
        db->exec("delete from cq_doc_template");
        db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
                 "values('送货单',103,'',0,?)",
                 {noteTemplate("衡舟送货单")});
        // The fixed-template test expects output->printDialogs() to stay 0 with this ini value.
        WriteIniString("PRINT", "SHOWDIALOG", "0");
    }
    void TearDown() override
    {
        output.reset();
        SaleBillWindowTest::TearDown();
    }
    void click(TfrmSaleBill &w, const char *button)
    {
        w.findChild<QToolButton *>(QString::fromLatin1(button))->click();
    }
    // This counts every 打印 row whatever its module, so the expected counts within one test add up
    // step by step.
    int printLogs() { return count("select count(*) from piOperation where FFunction='打印'"); }
    QTemporaryDir out;
    std::unique_ptr<ReportOutput::Script> output;
};

TEST_F(SaleBillPrintTest, RefusesWithoutTheRightAndBeforeTheBillIsSaved)
{
    InsertDeliveryNote(*db, 3, 1);
    // A new, unsaved window refuses both preview and print with the same message, and this is
    // checked before the clerk login.
    for (const char *button : {"sppreviewbill", "sbprintbill"}) {
        SCOPED_TRACE(button);
        messages->clear();
        auto w = open();
        click(*w, button);
        EXPECT_EQ(texts(), QStringList{"单据保存后才能进行打印操作，请先保存单据!"});
    }
    // The clerk holds only right 110210. The saved note 3 is then refused with kNoRight, and no
    // dialog is opened and no log is written.
    loginAsClerk({110210});
    messages->clear();
    auto w = open("3");
    click(*w, "sbprintbill");
    EXPECT_EQ(texts(), QStringList{kNoRight});
    EXPECT_EQ(printLogs(), 0);
    EXPECT_EQ(dialogs->count(), 0);
}

TEST_F(SaleBillPrintTest, PrintsThroughTheDialogAndShowsTheStoredStatus)
{
    InsertDeliveryNote(*db, 4, 2);
    auto w = open("4");
    // Closed unused: nothing printed, nothing logged.
    click(*w, "sbprintbill");
    // No handler is set yet, so the dialog closes without its yes button and only its name is
    // recorded.
    EXPECT_EQ(dialogs->names(), QStringList{"Tfrmbillprintselect"});
    EXPECT_TRUE(output->jobs().empty());
    EXPECT_EQ(printLogs(), 0);
    EXPECT_EQ(textOf(*w, "lBillStatus"), "未打印");

    // The window hands the dialog function 103, which matches the template row, the bill id as
    // text, and 0 to mean print rather than preview.
    dialogs->setHandler([](QDialog &d) {
        auto &dialog = static_cast<Tfrmbillprintselect &>(d);
        EXPECT_EQ(dialog.l_GongnengID, 103);
        EXPECT_EQ(dialog.l_InterID, "4");
        EXPECT_EQ(dialog.l_IfPreview, 0);
        dialog.btnyes->click();
    });
    w->sbprintbillClick();
    ASSERT_EQ(output->jobs().size(), 1u);
    const QString text = pdfText(output->jobs()[0].file);
    EXPECT_TRUE(text.contains("衡舟送货单") && text.contains("XS-4") && text.contains("合计6.00"))
        << text.toStdString();
    EXPECT_EQ(textOf(*w, "lBillStatus"), "已打印");
    // After a print, the window shows the current user in eddayin.
    EXPECT_EQ(textOf(*w, "eddayin"), SysParas.UserName);
    EXPECT_EQ(printLogs(), 1);
    // The log row records the bill name as its module and the bill number XS-4 as its memo.
    EXPECT_EQ(count("select count(*) from piOperation where FModule=? and FFunction='打印' and "
                    "FMemo='XS-4'",
                    {BillParas.BillName_ss}),
              1);
    EXPECT_TRUE(texts().isEmpty()) << texts().join("|").toStdString();
}

TEST_F(SaleBillPrintTest, TheFixedTemplatePrintsWithoutTheDialog)
{
    InsertDeliveryNote(*db, 6, 1);
    // Found without regard to letter case.
    db->exec("update cq_doc_template set FName='Song'");
    // Here the template is named 'Song' and the parameter is " SONG ". Lookup still succeeds, and
    // the template is cached under TemplateCachePath("SONG").
    setParameter(&TSysParas::ONLYMODULE, " SONG ");
    auto w = open("6");
    click(*w, "sbprintbill");
    EXPECT_EQ(dialogs->count(), 0);
    ASSERT_EQ(output->jobs().size(), 1u);
    EXPECT_EQ(output->printDialogs(), 0);
    EXPECT_TRUE(pdfText(output->jobs()[0].file).contains("XS-6"));
    EXPECT_TRUE(QFile::exists(TemplateCachePath("SONG")));
    EXPECT_EQ(textOf(*w, "lBillStatus"), "已打印");
    EXPECT_EQ(printLogs(), 1);

    // The preview closed without printing marks and logs nothing; printed from it, both.
    db->exec("update cqsalebill set FBillStatus='未打印' where FInterID=6");
    // The status is reset in the database and then reloaded, so the preview step starts from 未打印.
    w->GetBillStatus();
    click(*w, "sppreviewbill");
    EXPECT_EQ(dialogs->names(), QStringList{"frmReportPreview"});
    EXPECT_EQ(count("select count(*) from cqsalebill where FBillStatus='未打印'"), 1);
    EXPECT_EQ(printLogs(), 1);
    // Inside the preview, btnPrint is pressed and the preview is then rejected. The printer dialog
    // it raises is accepted, which adds a second job, the 已打印 status and a second log row.
    dialogs->setHandler([](QDialog &d) {
        d.findChild<QAbstractButton *>("btnPrint")->click();
        d.reject();
    });
    output->answerPrintDialog(true);
    click(*w, "sppreviewbill");
    EXPECT_EQ(output->jobs().size(), 2u);
    EXPECT_EQ(textOf(*w, "lBillStatus"), "已打印");
    EXPECT_EQ(printLogs(), 2);
    // A missing template says so, unlogged.
    setParameter(&TSysParas::ONLYMODULE, "没有的模板");
    click(*w, "sbprintbill");
    EXPECT_EQ(texts(),
              QStringList{"打印模板不存在，请检查！如果此情况还存在，请到参数设置中取消指定"
                          "送货单打印模板。"});
    EXPECT_EQ(printLogs(), 2);
    // A fixed template named like a path is never written outside the template folder.
    db->exec("update cq_doc_template set FName='../setting'");
    setParameter(&TSysParas::ONLYMODULE, "../setting");
    messages->clear();
    click(*w, "sbprintbill");
    EXPECT_EQ(texts(), QStringList{TemplateNameProblem("../setting")});
    EXPECT_FALSE(QFile::exists(folder->path() + "setting.grf"));
    EXPECT_EQ(printLogs(), 2);
    EXPECT_EQ(output->jobs().size(), 2u);
}

} // namespace
