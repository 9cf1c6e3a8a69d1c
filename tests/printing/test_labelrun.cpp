// Label mode of the print dialog: the controls by bill kind, the copy count with its messages,
// the label rows handed to the seed label templates, always a preview, what the workstation
// remembers, and which bill a label print marks.

#include "LabelTestSupport.h"
#include "ReportTestUtil.h"
#include "ShownBills.h"
#include "bills/BillTestSupport.h"

#include "base/Ini.h"
#include "db/SeedTemplates.h"
#include "printing/LabelPrint.h"
#include "printing/frmbillprintselect.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vorda;
using namespace vorda::test;

namespace {

// Tests the print dialog in label mode (l_IfPrintLabel = 1). The LabelRunTest fixture loads only
// the two seed label templates, sends jobs into a temporary folder, turns auto-close off, and
// stores delivery note 5 with two lines. open sets the bill kind, id and line on a new dialog.
// handed reads the rows the last run gave to the report's detail grid, and status reads a bill's
// status. The tests click btnyes and check the copy-count messages, the previews counted through
// the dialog handler, the printed jobs, the ini values and which bills are marked.
QStringList column(const ReportRows &rows, const QString &name)
{
    QStringList out;
    const int c = rows.columnIndex(name);
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, c);
    return out;
}

class LabelRunTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        db->exec("delete from cq_doc_template");
        // Only the seed templates 送货单标签 and 订单标签 are stored.
        for (const SeedTemplate &s : SeedTemplates())
            if (s.name == "送货单标签" || s.name == "订单标签")
                db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,"
                         "FContent) values(?,?,'',0,?)",
                         {s.name, s.kind, s.content()});
        output = std::make_unique<ReportOutput::Script>(out.path());
        // Auto-close is off, so the dialog stays open for the checks after each run.
        WriteIniString("PRINT", "AUTOCLOSE", "0");
        InsertBillRows(*db, 5, 1,
                       {{"fbillno", QStringLiteral("XS-5")},
                        {"fcs", QStringLiteral("甲公司")},
                        {"FDate", QStringLiteral("2024-03-05")},
                        {"FBillStatus", QStringLiteral("未打印")}},
                       {{{"fxinghao", QStringLiteral("螺丝")}, {"fguige", QStringLiteral("M8")}},
                        {{"fxinghao", QStringLiteral("合页")},
                         {"fguige", QStringLiteral("4寸")},
                         {"fbianma", QStringLiteral("ABC-123")}}});
    }
    void TearDown() override
    {
        output.reset();
        BillDbTest::TearDown();
    }
    std::unique_ptr<Tfrmbillprintselect> open(int kind, const QString &id,
                                              const QString &entry = "0")
    {
        auto d = std::make_unique<Tfrmbillprintselect>();
        d->l_GongnengID = kind;
        d->l_InterID = id;
        if (id.toLongLong() > 0)
            d->l_Shown = {StoredAsShownForPrint(*db, kind, id.toLongLong())};
        d->l_EntryID = entry;
        d->l_IfPreview = 0; // label runs preview whatever the caller asks
        d->l_IfPrintLabel = 1;
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // The rows the last run handed to the template, and whether a preview was shown.
    const ReportRows &handed(Tfrmbillprintselect &d)
    {
        // A static empty set is returned while the report has no detail grid.
        static const ReportRows none;
        ReportDetailGrid *grid = d.GridppReport->DetailGrid();
        return grid ? grid->recordset() : none;
    }
    QString status(const char *table, qint64 id)
    {
        // max() returns one status even when the bill has several line rows.
        return db->scalarText(QStringLiteral("select max(FBillStatus) from %1 where FInterID=?")
                                  .arg(QLatin1String(table)),
                              {id});
    }
    QTemporaryDir out;
    std::unique_ptr<ReportOutput::Script> output;
};

TEST_F(LabelRunTest, ControlsFollowTheBillKind)
{
    auto note = open(103, "5", "2");
    EXPECT_TRUE(note->edLabelCount->isVisible());
    EXPECT_FALSE(note->cbprint->isVisible());
    EXPECT_FALSE(note->Label2->isVisible());
    // A screenshot is saved only when VORDA_REPORT_SHOTS names a folder.
    if (const QString dir = qEnvironmentVariable("VORDA_REPORT_SHOTS"); !dir.isEmpty())
        note->grab().save(QDir(dir).filePath("label-dialog.png"));
    auto order = open(102, "0");
    EXPECT_FALSE(order->edLabelCount->isVisible());
    EXPECT_TRUE(order->cbprint->isVisible());
}

TEST_F(LabelRunTest, TheCopyCountIsCheckedAndTheDialogStaysOpen)
{
    struct Case {
        const char *typed;
        QString message; // empty: printed
        int copies;
    };
    // Zero and negative counts are refused as not above zero. Text, a fraction and an empty field
    // ask for a count. 10001 is over the 10000 limit, and " 3 " is trimmed to 3.
    const Case cases[] = {
        {"0", "标签打印份数输入有误，打印份数必须大于零！", 0},
        {"-1", "标签打印份数输入有误，打印份数必须大于零！", 0},
        {"x", "标签打印份数输入有误，请输入打印份数！", 0},
        {"3.5", "标签打印份数输入有误，请输入打印份数！", 0},
        {"", "标签打印份数输入有误，请输入打印份数！", 0},
        {"10001", "标签打印份数不能超过10000份！", 0},
        {" 3 ", {}, 3},
        {"1", {}, 1},
    };
    auto d = open(103, "5", "2");
    int previews = 0;
    // Each preview is counted and closed without printing, so no job is ever written here.
    dialogs->setHandler([&](QDialog &preview) {
        ++previews;
        preview.reject();
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        messages->clear();
        if (ReportDetailGrid *grid = d->GridppReport->DetailGrid())
            grid->setRecordset(ReportRows());
        const int before = previews;
        d->edLabelCount->setText(QString::fromUtf8(c.typed));
        // Focus is moved away so the check below shows that a refused count puts focus back on
        // edLabelCount.
        d->advgrid->setFocus();
        d->btnyes->click();
        EXPECT_TRUE(d->isVisible());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages->texts(), QStringList{c.message});
            EXPECT_EQ(d->focusWidget(), d->edLabelCount);
            EXPECT_EQ(previews, before);
            continue;
        }
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
        EXPECT_EQ(previews, before + 1); // always a preview
        QStringList numbers;
        for (int i = 1; i <= c.copies; ++i)
            numbers << QString::number(i);
        EXPECT_EQ(column(handed(*d), "ToWho"), numbers);
        EXPECT_EQ(column(handed(*d), "规格"), QStringList(c.copies, "4寸"));
    }
    EXPECT_TRUE(output->jobs().empty());
}

TEST_F(LabelRunTest, FieldsAndMissingLinesAreToldAndNothingPrints)
{
    struct Case {
        const char *fields;
        const char *entry;
        QString message;
    };
    const Case cases[] = {
        {"规格,颜色x", "2",
         "标签打印字段“颜色x”不是送货单打印数据中的列，请检查setting.ini中[LABELPRINT]的FIELDS"
         "设置！"},
        {"规格", "9", "打印取数发生错误，请重新保存后再打印！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        WriteIniString("LABELPRINT", "FIELDS", QString::fromUtf8(c.fields));
        messages->clear();
        auto d = open(103, "5", c.entry);
        d->btnyes->click();
        EXPECT_EQ(messages->texts(), QStringList{c.message});
        // No preview opens when a run is refused.
        EXPECT_EQ(dialogs->count(), 0);
        EXPECT_TRUE(d->isVisible());
    }
    EXPECT_EQ(status("cqsalebill", 5), "未打印");
}

TEST_F(LabelRunTest, ALabelRunRemembersTheOptionButNotTheTemplate)
{
    WriteIniString("PRINT", "TEMPLATENAME", "送货单");
    auto d = open(103, "5", "2");
    // A label run writes the price option but leaves TEMPLATENAME as it was.
    d->btnyes->click();
    EXPECT_EQ(ReadIniString("PRINT", "TEMPLATENAME", ""), "送货单");
    EXPECT_EQ(ReadIniString("PRINT", "OPTIONPRICE", ""), "打印所有数据");
}

TEST_F(LabelRunTest, ALabelPrintMarksItsDeliveryNoteAndAnOrderLabelPrintNothing)
{
    InsertBillRows(*db, 6, 1,
                   {{"fbillno", QStringLiteral("XS-6")}, {"FBillStatus", QStringLiteral("已签回")}},
                   {{{"fxinghao", QStringLiteral("螺丝")}, {"fguige", QStringLiteral("M6")}}});
    InsertOrderLabelLine(*db, 12, 1, 10, "3", "P-01");
    InsertOrderLabelLine(*db, 12, 2, 4, "2", "P-02");
    struct Case {
        const char *what;
        int kind;
        const char *id, *entry;
        const char *table;
        qint64 bill;
        const char *after;
        int labels; // rows handed over
    };
    const Case cases[] = {
        {"delivery note 未打印", 103, "5", "2", "cqsalebill", 5, "已打印", 1},
        {"delivery note 已签回", 103, "6", "1", "cqsalebill", 6, "已签回", 1},
        {"order lines", 102, "0", "0", "cqorderbill", 12, "未打印", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        output->answerPrintDialog(true);
        // The preview's btnPrint is clicked and the printer dialog is answered yes, so each case
        // writes exactly one job.
        dialogs->setHandler([](QDialog &preview) {
            preview.findChild<QAbstractButton *>("btnPrint")->click();
            preview.reject();
        });
        const int jobs = static_cast<int>(output->jobs().size());
        auto d = open(c.kind, c.id, c.entry);
        d->l_OrderLines = {{12, 2}, {12, 1}};
        if (c.kind == 102)
            d->l_Shown = {StoredAsShown(*db, "cqorderbill", 12, 0, ShownIn::List)};
        d->btnyes->click();
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
        ASSERT_EQ(static_cast<int>(output->jobs().size()), jobs + 1);
        EXPECT_EQ(handed(*d).rowCount(), c.labels);
        saveShots(*d->GridppReport, QStringLiteral("labels-%1").arg(c.kind), 1);
        // Note 5 becomes 已打印, note 6 keeps 已签回, and the order bill stays 未打印.
        EXPECT_EQ(status(c.table, c.bill), QString::fromUtf8(c.after));
    }
    // The order labels as printed: F10 the quantity of each label, the product code as a
    // barcode's text, the closing row blank.
    const QString text = pdfText(output->jobs().back().file);
    EXPECT_EQ(text.count("P-01"), 4) << text.toStdString();
    EXPECT_EQ(text.count("P-02"), 2) << text.toStdString();
    EXPECT_EQ(db->scalar("select count(*) from _TMPTABLE").toInt(), 0);
}

} // namespace
