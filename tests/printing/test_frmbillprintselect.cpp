// The print dialog as a user meets it: the templates of the bill kind, the options remembered on
// the workstation, a print to the test printer of exactly the stored template, and the template
// management with its rights and questions.

#include "BillTemplates.h"
#include "ReportTestUtil.h"
#include "ShownBills.h"
#include "bills/BillTestSupport.h"

#include "base/Ini.h"
#include "base/Permission.h"
#include "printing/TemplateStore.h"
#include "printing/frmaddprintmodule.h"
#include "printing/frmbillprintselect.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vorda;
using namespace vorda::test;

namespace {

// Tests the bill print-selection dialog as a user drives it, against a test database and scripted
// printer, file dialogs and message boxes. The PrintDialogTest fixture empties cq_doc_template,
// sends print jobs into a temporary folder, and offers helpers: store inserts a template row, open
// builds and shows the dialog for a bill kind and id, and choose and names read the template grid.
// Each test stores templates and workstation options, opens the dialog, clicks or triggers its
// actions, and then checks the printed jobs, the saved ini values, the bill's status and the
// messages shown.
QByteArray noteTemplate(const QString &marker)
{
    return NoteTemplateBytes(marker);
}

class PrintDialogTest : public BillDbTest {
protected:
    // Every template is deleted first, so each test lists only the templates it stores; jobs are
    // written under `out` so lastJobText can read them back.
    void SetUp() override
    {
        BillDbTest::SetUp();
        db->exec("delete from cq_doc_template");
        output = std::make_unique<ReportOutput::Script>(out.path());
        files = std::make_unique<FileDialogs::Script>();
    }
    // The scripted output and file dialogs are released before the base fixture tears down.
    void TearDown() override
    {
        files.reset();
        output.reset();
        BillDbTest::TearDown();
    }
    // The default kind 103 matches the kind open uses. Empty content is stored as a typed null
    // byte array, so the row exists but has no content; the "no content" refusal case depends on
    // this.
    void store(const QString &name, const QByteArray &content, int kind = 103)
    {
        db->exec(
            "insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
            "values(?,?,'',0,?)",
            {name, kind,
             content.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(content)});
    }
    // Only a positive id loads the stored bill into l_Shown. An id of "0" opens the dialog with no
    // bill, which the listing and management tests use. The wait for exposure makes the later
    // isVisible checks meaningful.
    std::unique_ptr<Tfrmbillprintselect> open(const QString &id, int preview = 0, int kind = 103)
    {
        auto d = std::make_unique<Tfrmbillprintselect>();
        d->l_GongnengID = kind;
        d->l_InterID = id;
        if (id.toLongLong() > 0)
            d->l_Shown = {StoredAsShownForPrint(*db, kind, id.toLongLong())};
        d->l_IfPreview = preview;
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    void choose(Tfrmbillprintselect &d, const QString &name)
    {
        // Row 0 is skipped because template rows start at 1, and column 3 holds the name. The loop
        // never breaks, so if two rows share a name the last one becomes current.
        for (int row = 1; row < d.advgrid->rowCount(); ++row)
            if (d.advgrid->cells(3, row) == name)
                d.advgrid->setCurrentCell(3, row);
    }
    QStringList names(Tfrmbillprintselect &d)
    {
        QStringList out;
        for (int row = 1; row < d.advgrid->rowCount(); ++row)
            out << d.advgrid->cells(3, row);
        return out;
    }
    QString lastJobText()
    {
        // Returns an empty string when nothing has printed; otherwise the text of the newest job's
        // PDF.
        return output->jobs().empty() ? QString() : pdfText(output->jobs().back().file);
    }
    QString status(qint64 id)
    {
        return db->scalarText("select FBillStatus from cqsalebill where FInterID=?", {id});
    }
    QTemporaryDir out;
    std::unique_ptr<ReportOutput::Script> output;
    std::unique_ptr<FileDialogs::Script> files;
};

TEST_F(PrintDialogTest, OpensWithTheKindsTemplatesAndTheRememberedOptions)
{
    store("送货单", noteTemplate("甲"));
    store("订单", noteTemplate("乙"), 102);
    store("送货单二", noteTemplate("丙"));
    // The remembered option is stored with surrounding spaces. The expected index 1 below shows
    // that it is matched with those spaces ignored.
    WriteIniString("PRINT", "OPTIONPRICE", " 不打印单价 ");
    WriteIniString("PRINT", "TEMPLATENAME", "送货单二");
    WriteIniString("PRINT", "AUTOCLOSE", "0");
    auto d = open("0");
    for (const char *name : {"advgrid", "cbprint", "Label2", "cbautoclose", "cbshowdialog",
                             "edLabelCount", "btnyes", "sbupload", "sbnew", "sbclose"})
        EXPECT_NE(d->findChild<QWidget *>(name), nullptr) << name;
    EXPECT_EQ(d->windowTitle(), "单据打印格式");
    // The 102-kind "订单" is left out of the list. Row 2 is current because it holds the remembered
    // TEMPLATENAME "送货单二".
    EXPECT_EQ(names(*d), QStringList({"送货单", "送货单二"}));
    EXPECT_EQ(d->advgrid->row(), 2);
    EXPECT_EQ(d->cbprint->currentIndex(), 1);
    EXPECT_FALSE(d->cbautoclose->isChecked());
    EXPECT_TRUE(d->cbshowdialog->isChecked()); // no key: "1"
    EXPECT_FALSE(d->edLabelCount->isVisible());

    // An option the box does not have selects none; the run then takes the first.
    WriteIniString("PRINT", "OPTIONPRICE", "旧选项");
    InsertDeliveryNote(*db, 5, 2);
    d = open("5");
    EXPECT_EQ(d->cbprint->currentIndex(), -1);
    // With the printer dialog switched off the run prints directly. It then writes back the option
    // now selected (the first), SHOWDIALOG 0 and the current template's name, and the job holds 丙,
    // the marker of 送货单二.
    d->cbshowdialog->setChecked(false);
    d->btnyes->click();
    EXPECT_EQ(d->cbprint->currentIndex(), 0);
    EXPECT_EQ(ReadIniString("PRINT", "OPTIONPRICE", ""), "打印所有数据");
    EXPECT_EQ(ReadIniString("PRINT", "SHOWDIALOG", ""), "0");
    EXPECT_EQ(ReadIniString("PRINT", "TEMPLATENAME", ""), "送货单二");
    EXPECT_TRUE(lastJobText().contains("丙"));
}

TEST_F(PrintDialogTest, PrintsTheStoredVersionAndMarksTheBill)
{
    InsertDeliveryNote(*db, 9, 2);
    store("送货单", noteTemplate("新版模板"));
    // A cached file holding an older marker is placed at the template's cache path. The print must
    // take the database content and ignore this file.
    QFile older(TemplateCachePath("送货单"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write(noteTemplate("旧版模板"));
    older.close();

    auto d = open("9");
    d->cbshowdialog->setChecked(false);
    d->cbautoclose->setChecked(true);
    d->btnyes->click();
    ASSERT_EQ(output->jobs().size(), 1u);
    const QString text = lastJobText();
    // The job must show the stored template's marker together with the bill's own values.
    EXPECT_TRUE(text.contains("新版模板") && text.contains("XS-9") && text.contains("M2"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("旧版模板"));
    EXPECT_EQ(status(9), "已打印");
    // cbautoclose was checked, so a successful print hides the dialog.
    EXPECT_FALSE(d->isVisible()); // closed after the print
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
}

// A print the printer refuses leaves the dialog as it was: open, whatever 打印完毕自动关闭本窗口
// says, and with nothing remembered as the options of a run; the bills keep their status. Once
// the printer takes the print, the run ends as usual.
TEST_F(PrintDialogTest, AFailedPrintKeepsTheDialogOpenAndRemembersNothing)
{
    InsertDeliveryNote(*db, 9, 1);
    InsertDeliveryNote(*db, 10, 1);
    store("送货单", noteTemplate("甲"));
    struct Case {
        const char *what;
        QString id;
        std::vector<qint64> ids;
    };
    const Case cases[] = {
        {"one bill", "9", {}},
        {"a batch of bills", QString(), {9, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteIniString("PRINT", "AUTOCLOSE", "0");
        WriteIniString("PRINT", "SHOWDIALOG", "1");
        // Distinct values are seeded so that any write by the failed run would show in the checks
        // below.
        WriteIniString("PRINT", "TEMPLATENAME", "上次的模板");
        // The printer writes into a folder that is not there.
        output.reset();
        output = std::make_unique<ReportOutput::Script>(out.filePath("missing"));
        messages->clear();
        auto d = open(c.id);
        // For the batch case the id is empty and l_Shown starts empty; it is then filled with
        // bills 9 and 10 as a list shows them.
        if (!c.ids.empty())
            d->l_Shown.clear();
        for (qint64 id : c.ids)
            d->l_Shown.push_back(StoredAsShownForPrint(*db, 103, id, ShownIn::List));
        d->cbautoclose->setChecked(true);
        d->cbshowdialog->setChecked(false);
        d->btnyes->click();
        EXPECT_EQ(messages->texts(), QStringList{"打印失败，请检查打印机是否可用！"});
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ReadIniString("PRINT", "AUTOCLOSE", ""), "0");
        EXPECT_EQ(ReadIniString("PRINT", "SHOWDIALOG", ""), "1");
        EXPECT_EQ(ReadIniString("PRINT", "TEMPLATENAME", ""), "上次的模板");
        // Bill 9 is printed in both cases, so its status is enough to show that nothing was
        // marked.
        EXPECT_EQ(status(9), "未打印");

        // The printer back: the same dialog prints, remembers and closes.
        output.reset();
        output = std::make_unique<ReportOutput::Script>(out.path());
        messages->clear();
        d->btnyes->click();
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(ReadIniString("PRINT", "AUTOCLOSE", ""), "1");
        EXPECT_EQ(ReadIniString("PRINT", "SHOWDIALOG", ""), "0");
        EXPECT_EQ(ReadIniString("PRINT", "TEMPLATENAME", ""), "送货单");
        EXPECT_EQ(status(9), "已打印");
        // Resets every bill, not just bill 9, so the next case starts again from 未打印.
        db->exec("update cqsalebill set FBillStatus='未打印'");
    }
}

TEST_F(PrintDialogTest, RefusesRunsWithoutAUsableTemplate)
{
    InsertDeliveryNote(*db, 9, 1);
    struct Case {
        const char *what;
        QString name;
        QByteArray content;
        QString message;
    };
    // The refusals cover no stored row, a row with null content, content in another report format,
    // and a name that climbs out of the template folder.
    const Case cases[] = {
        {"no template", QString(), {}, "请选择一个打印模板！"},
        {"no content", "空模板", {}, "打印模板不存在，请重新下载此打印模板！"},
        {"old format", "旧格式", "Object Report\r\n  Version = '5.8'\r\n",
         ReportFileErrorText({ReportFileError::OtherFormat, {}}, "旧格式.grf")},
        {"name leaving the folder", "../setting", noteTemplate("x"),
         TemplateNameProblem("../setting")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("delete from cq_doc_template");
        if (!c.name.isEmpty())
            store(c.name, c.content);
        // For the null-content case a stale cache file is written, so the run must refuse rather
        // than fall back to the file.
        if (c.what == std::string("no content")) {
            QFile stale(TemplateCachePath(c.name));
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
            stale.write(noteTemplate("旧文件"));
        }
        messages->clear();
        auto d = open("9");
        d->btnyes->click();
        EXPECT_EQ(messages->texts(), QStringList{c.message});
        // A refused run produces no job and leaves the bill unmarked.
        EXPECT_TRUE(output->jobs().empty());
        EXPECT_EQ(status(9), "未打印");
    }
    // The "../setting" template must not have produced setting.grf at folder->path().
    EXPECT_FALSE(QFile::exists(folder->path() + "setting.grf"));
}

TEST_F(PrintDialogTest, ManagementIsForAdministratorsAndDownloadForEveryone)
{
    store("送货单", noteTemplate("存储版"));
    // A file that is not a template, used to check that an upload is refused.
    const QString mine = folder->path() + "mine.grf";
    {
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no template");
    }
    auto d = open("0");
    // An administrator uploading a file that is no template is told why; nothing changes.
    files->answer(mine);
    messages->answer(true);
    d->nupload->trigger();
    EXPECT_EQ(messages->lastText(),
              "上传失败：" + ReportFileErrorText({ReportFileError::OtherFormat, {}}, "mine.grf"));
    // The failed upload leaves the stored content byte for byte as it was.
    EXPECT_EQ(db->scalar("select FContent from cq_doc_template").toByteArray(),
              noteTemplate("存储版"));

    // A clerk may download, and nothing else.
    loginAsClerk({110213});
    messages->clear();
    d->nnew->trigger();
    d->nedit->trigger();
    d->ndelete->trigger();
    d->nupload->trigger();
    // Each of the four management actions is refused with the same no-permission text.
    EXPECT_EQ(messages->texts(), QStringList(4, QString::fromUtf8(kNoPermissionText)));
    const QString target = folder->path() + "down.grf";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    messages->clear();
    files->answer(target);
    // Answering no to the overwrite question must leave the existing file untouched.
    messages->answer(false);
    d->ndownload->trigger();
    EXPECT_EQ(messages->texts(), QStringList{"模板文件已存在，下载将覆盖原模板文件，继续吗？"});
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
    kept.close();
    files->answer(target);
    // Answering yes overwrites the file with the stored content, and the newest piOperation row
    // records the download.
    messages->answer(true);
    d->ndownload->trigger();
    EXPECT_EQ(messages->lastText(), "下载成功！");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), noteTemplate("存储版"));
    EXPECT_EQ(db->scalarText("select FModule from piOperation order by FItemID desc"),
              "下载打印模板");
}

TEST_F(PrintDialogTest, AdministratorsAddEditAndDeleteTemplates)
{
    store("送货单", noteTemplate("甲"));
    const QString file = folder->path() + "new.grf";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(noteTemplate("新模板"));
    }
    auto d = open("0");
    // Added through the form, with a name that differs from a stored one only in case refused.
    QStringList typed = {"SONG", "song"};
    // The handler fills the add form and clicks OK. If the form stays open, as it does when a name
    // is refused, it is rejected so that the trigger returns.
    dialogs->setHandler([&](QDialog &dialog) {
        auto &form = static_cast<TfrmAddPrintModule &>(dialog);
        // The form comes up with the dialog's bill kind already chosen.
        EXPECT_EQ(form.edGongneng->currentText(), "销售送货单");
        form.edName->setText(typed.front());
        form.edpath->setText(file);
        form.btnYES->click();
        if (dialog.isVisible())
            dialog.reject();
    });
    d->nnew->trigger();
    EXPECT_EQ(names(*d), QStringList({"送货单", "SONG"}));
    typed.pop_front();
    d->nnew->trigger();
    EXPECT_EQ(messages->lastText(), "【打印模板名称】已经使用，请重新输入！");
    EXPECT_EQ(names(*d), QStringList({"送货单", "SONG"}));

    // Deleted after its question.
    choose(*d, "SONG");
    messages->answer(true);
    d->ndelete->trigger();
    EXPECT_EQ(messages->lastText(), "确实要删除打印模板【SONG】吗？");
    EXPECT_EQ(names(*d), QStringList({"送货单"}));
}

} // namespace
