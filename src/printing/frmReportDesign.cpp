/*
 * Lets an administrator edit one stored print template in a designer that sits below a row of
 * buttons, and preview it against a real bill. The constructor puts the template's cache path in
 * l_FilePath and l_FileName, links ReportDesigner to a Report it owns, and gives the designer a
 * list of field names built by FieldNames. The caller runs LoadTemplate before showing the window.
 * Every save path goes through SaveTemplate, which writes the file first and then uploads those
 * same bytes. Close, Esc and Save and Close all end in mayClose, and closing_ stops the question
 * from being asked twice.
 */
#include "printing/frmReportDesign.h"

#include "base/Db.h"
#include "base/Ini.h"
#include "base/ProgramFolder.h"
#include "printing/BillPrint.h"
#include "printing/TemplateStore.h"
#include "printing/ui_BillPrintRun.h"
#include "printing/ui_Report.h"
#include "printing/ui_ReportDesigner.h"
#include "ui/Msg.h"
#include "ui/UnsavedWork.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// This is the log module name that UploadTemplate is given for saves made from this window.
const QString kLogModule = QStringLiteral("设计打印模板");

} // namespace

// `name` sets both the cache file name and the name under which the template is uploaded. `kind`
// chooses the field list and the preview's sample bill.
TReportDesignForm::TReportDesignForm(Db &db, const QString &name, int kind, QWidget *parent)
    : QDialog(parent), db_(db), name_(name), kind_(kind)
{
    setObjectName(QStringLiteral("TReportDesignForm"));
    setWindowTitle(QStringLiteral("模板设计"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    l_FilePath = ProgramSubfolder(QStringLiteral("template"));
    l_FileName = name + QStringLiteral(".grf");

    myGridppReport = new Report(this);
    myGridppReport->setObjectName(QStringLiteral("myGridppReport"));
    myGRDesigner = new ReportDesigner(this);
    // The designer works on myGridppReport, so LoadTemplate and SaveTemplate read and write the
    // same object the designer shows.
    myGRDesigner->setReport(myGridppReport);
    // The designer's own save command stores the template as the buttons do.
    connect(myGRDesigner, &ReportDesigner::saveReport, this, [this](bool &defaultAction) {
        // This turns off the designer's default save handling, so the save goes through
        // SaveTemplate.
        defaultAction = false;
        SaveTemplate();
    });

    btnSave = new QPushButton(QStringLiteral("保存模板"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setAutoDefault(false);
    btnSaveClose = new QPushButton(QStringLiteral("保存并关闭"), this);
    btnSaveClose->setObjectName(QStringLiteral("btnSaveClose"));
    // Enter triggers Save and Close. The other buttons turn off autoDefault so that focus alone
    // cannot make them the default.
    btnSaveClose->setDefault(true);
    btnPreview = new QPushButton(QStringLiteral("预览"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setAutoDefault(false);
    btnPreview->setToolTip(QStringLiteral("用本类单据中最新的一张预览正在设计的模板"));
    connect(btnSave, &QPushButton::clicked, this, &TReportDesignForm::btnSaveClick);
    connect(btnSaveClose, &QPushButton::clicked, this, &TReportDesignForm::btnSaveCloseClick);
    connect(btnPreview, &QPushButton::clicked, this, &TReportDesignForm::btnPreviewClick);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("ptop"));
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(6, 4, 6, 4);
    auto *caption = new QLabel(QStringLiteral("打印模板：") + name, top);
    caption->setObjectName(QStringLiteral("lblTemplate"));
    row->addWidget(caption);
    row->addStretch(1);
    row->addWidget(btnPreview);
    row->addWidget(btnSave);
    row->addWidget(btnSaveClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(myGRDesigner, 1);
    resize(1200, 800);

    try {
        // FieldNames reads from the database and may throw. Any failure leaves the designer with
        // no field list instead of stopping construction.
        myGRDesigner->setFieldNames(FieldNames(db_, kind_));
    } catch (const std::exception &) {
        // The field lists are a help; the designer works without them.
    }
}

TReportDesignForm::~TReportDesignForm() = default;

QString TReportDesignForm::LoadTemplate()
{
    // An error string is returned only when the file fails to load. In that case the designer is
    // not reloaded, and the caller shows the message and does not open the window.
    if (!myGridppReport->LoadFromFile(l_FilePath + l_FileName))
        return myGridppReport->errorString();
    // The designer is told to reload so it shows the template that was just loaded into the
    // report.
    myGRDesigner->reload();
    return QString();
}

bool TReportDesignForm::SaveTemplate()
{
    const QString failed =
        QStringLiteral("打印模板【") + l_FileName + QStringLiteral("】保存失败！！！");
    try {
        // Pending designer edits are posted into the report first. Without this, the file would
        // miss the latest changes.
        myGRDesigner->post();
        // The file first, in one step: it is what this workstation prints from.
        if (!myGridppReport->SaveToFile(l_FilePath + l_FileName)) {
            Msg::warning(failed, myGridppReport->errorString(), this);
            return false;
        }
        // The file is read back so that the upload stores exactly the bytes written to disk.
        QFile file(l_FilePath + l_FileName);
        if (!file.open(QIODevice::ReadOnly)) {
            Msg::warning(failed, file.errorString(), this);
            return false;
        }
        const QByteArray bytes = file.readAll();
        // UploadTemplate returns an empty string on success and otherwise a message. The local
        // file has already been written whether the upload succeeds or not.
        const QString problem = UploadTemplate(db_, name_, bytes, l_FileName, kLogModule);
        if (!problem.isEmpty()) {
            Msg::warning(failed, problem, this);
            return false;
        }
    } catch (const std::exception &e) {
        Msg::warning(failed, ErrorText(e), this);
        return false;
    }
    return true;
}

void TReportDesignForm::btnSaveClick()
{
    SaveTemplate();
}

void TReportDesignForm::btnSaveCloseClick()
{
    if (!SaveTemplate())
        return;
    // Marks the close as settled, so a later mayClose does not ask about unsaved edits again.
    closing_ = true;
    accept();
}

void TReportDesignForm::btnPreviewClick()
{
    ReportErrors(this, [&] {
        // The preview uses its own Report, so filling it with bill data leaves the designed
        // template untouched.
        Report preview(this);
        // The preview takes the designer's working template, so unsaved edits are previewed too.
        preview.SetTemplate(myGRDesigner->workingTemplate());
        PreparePrinterAndLogo(preview);
        BillPrintJob job;
        job.kind = kind_;
        job.preview = true;
        // sample stays 0 when the kind is unknown or its table has no rows, because max() gives
        // NULL and that converts to 0.
        qint64 sample = 0;
        if (const BillPrintKind *k = FindBillPrintKind(kind_)) {
            // The newest bill of the kind; where delivery notes and returns (goods in and out,
            // income and expense) share a table, the second of the pair has type 2.
            const QString table = QString::fromLatin1(k->table);
            const QString key = QString::fromLatin1(k->keyColumn);
            // For example, with key column K and table T this becomes "select max(K) from T",
            // which picks the newest bill by key.
            QString sql = QStringLiteral("select max(%1) from %2").arg(key, table);
            // The ftype condition is added only to tables that have an ftype column. Tables
            // without it take the newest bill of any type.
            const bool typed =
                db_.columnNames(table).contains(QStringLiteral("ftype"), Qt::CaseInsensitive);
            if (typed)
                sql += kind_ == 105 || kind_ == 2 || kind_ == 151
                           ? QStringLiteral(" where ftype=2")
                           : QStringLiteral(" where ftype<>2");
            // A NULL or non-numeric result converts to 0, and then no bill data is set.
            sample = db_.scalar(sql).toLongLong();
        }
        // The preview's print marks no bill: only a print run stamps bills.
        if (sample > 0)
            SetBillData(preview, db_, job, sample);
        preview.PrintPreview(true);
    });
}

bool TReportDesignForm::mayClose()
{
    // After a save-and-close or an approved close, nothing is asked again.
    if (closing_)
        return true;
    // The lambda returns a non-empty text only when the designer has unsaved changes. With no
    // changes, UnsavedWork has nothing to ask about.
    const UnsavedWork edits(
        [this] { return myGRDesigner->isDirty() ? QStringLiteral("edited") : QString(); });
    // SaveTemplate is passed in as the way to keep the edits, so a failed save can hold the window
    // open.
    return edits.mayDrop(this, [this] { return SaveTemplate(); });
}

void TReportDesignForm::showEvent(QShowEvent *event)
{
    // A design needs the whole screen; the state is set once it is on screen, where a window
    // manager keeps it.
    QDialog::showEvent(event);
    // The maximized flag is added to the current state, and only when it is missing, so other
    // state flags are kept.
    if (!(windowState() & Qt::WindowMaximized))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TReportDesignForm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open when the user cancels or the save fails.
    if (!mayClose()) {
        event->ignore();
        return;
    }
    closing_ = true;
    QDialog::closeEvent(event);
}

void TReportDesignForm::reject()
{
    // Esc and the dialog's reject path go through the same check as the close button.
    if (!mayClose())
        return;
    closing_ = true;
    QDialog::reject();
}

QStringList TReportDesignForm::FieldNames(Db &db, int kind)
{
    QStringList out;
    // Empty names and repeated names are skipped, so each field appears once, in the order it was
    // first added.
    auto add = [&](const QString &name) {
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    };
    // The print view's columns, from the view itself: a kind without bills has them too.
    if (const BillPrintKind *k = FindBillPrintKind(kind))
        for (const QString &c : db.columnNames(QString::fromLatin1(k->views[0])))
            add(c);
    add(QStringLiteral("空白内容"));
    // Print parameters come in FIndex order, with spaces trimmed.
    Query q = db.query(QStringLiteral("select FName from cqprintpara order by FIndex"));
    while (q.next())
        add(q.text(0).trimmed());
    // Only names are taken from these calls; the texts and values are discarded.
    if (kind == 103) {
        for (const auto &[name, text] : BoxedDigits(999999999.99))
            add(name);
        for (const auto &[name, value] : DeliveryNoteFigureParameters({}))
            add(name);
    }
    // Kinds 103 and 102 also get ToWho, the label fields from the workstation's ini setting
    // (comma-separated, blanks skipped), and F1 to F30.
    if (kind == 103 || kind == 102) {
        add(QStringLiteral("ToWho"));
        for (const QString &f :
             ReadIniString(IniKeys::LabelPrintFields).split(QLatin1Char(','), Qt::SkipEmptyParts))
            add(f.trimmed());
        for (int i = 1; i <= 30; ++i)
            add(QStringLiteral("F%1").arg(i));
    }
    return out;
}

} // namespace vorda
