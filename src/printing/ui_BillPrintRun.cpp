#include "printing/ui_BillPrintRun.h"

#include "base/ProgramFolder.h"
#include "base/SysParas.h"
#include "printing/BillPrint.h"
#include "printing/TemplateStore.h"
#include "printing/ui_Report.h"
#include "ui/Msg.h"

#include <QDateTime>
#include <QObject>

namespace vorda {

QString LoadStoredTemplate(Report &report, Db &db, const QString &name, const QString &missingText)
{
    const TemplateFetch fetch = FetchTemplate(db, name);
    switch (fetch.result) {
    case TemplateFetch::Missing:
        return missingText;
    case TemplateFetch::BadName:
    case TemplateFetch::WriteError:
        return fetch.error;
    case TemplateFetch::Ready:
        break;
    }
    // The content just written, not the file: another workstation's upload in between must not
    // mix into this print.
    if (!report.LoadFromBytes(fetch.content, name + QStringLiteral(".grf")))
        return report.errorString();
    return QString();
}

void PreparePrinterAndLogo(Report &report)
{
    report.SetPrinterName(SysParas.PRINTERNAME.trimmed());
    report.LoadPicture(QStringLiteral("LOGOIMAGE"),
                       ProgramFolder() + QStringLiteral("gif/COMLOGO.gif"));
}

void SetBillData(Report &report, Db &db, const BillPrintJob &job, qint64 id)
{
    report.ResetParameters();
    ReportDetailGrid *grid = report.DetailGrid();
    if (!grid)
        return;
    if (job.rows)
        grid->setRecordset(*job.rows);
    if (job.kind == kStatementPrintKind) {
        if (!job.rows)
            grid->setRecordset(ReportRows());
        return;
    }
    if (!job.rows)
        grid->setRecordset(ReadBillPrintRows(db, job.kind, job.option, id, job.ids.size() > 1,
                                             ReportTemplateFields(report.Template())));
    const BillPrintValues values = ReadBillPrintValues(db, job.kind, id);
    for (const auto &[name, text] : values.texts)
        report.SetParameter(name, text);
    for (const auto &[name, number] : values.numbers)
        report.SetParameter(name, number);
}

bool RunBillPrintJob(Report &report, Db &db, const BillPrintJob &job, QWidget *parent)
{
    const bool checked = !job.shown.empty() && job.shown.size() == job.ids.size();
    if (checked && job.kind != kStatementPrintKind)
        for (size_t i = 0; i < job.ids.size(); ++i)
            if (const QString stale = PrintedBillRefusal(db, job.kind, job.ids[i], job.shown[i]);
                !stale.isEmpty()) {
                Msg::info(stale, parent);
                return false;
            }
    qint64 printing = 0;
    const ShownBill *printingShown = nullptr;
    const auto stamp = QObject::connect(&report, &Report::PrintEnd, [&] {
        if (printing <= 0 || job.kind == kStatementPrintKind)
            return;
        try {
            QString stale;
            MarkPrintedByKind(db, job.kind, QString::number(printing), SysParas.UserName,
                              QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"),
                              printingShown, &stale);
            if (!stale.isEmpty())
                Msg::info(stale, parent);
        } catch (const std::exception &e) {
            Msg::error(ErrorText(e), parent);
        }
    });
    struct Disconnect {
        QMetaObject::Connection c;
        ~Disconnect() { QObject::disconnect(c); }
    } guard{stamp};

    if (job.ids.size() > 1) {
        for (size_t i = 0; i < job.ids.size(); ++i) {
            const qint64 id = job.ids[i];
            SetBillData(report, db, job, id);
            printing = id;
            printingShown = checked ? &job.shown[i] : nullptr;
            if (!report.Print(false, parent)) {
                Msg::error(report.errorString(), parent);
                return false;
            }
        }
        return true;
    }
    const qint64 id = job.ids.empty() ? 0 : job.ids.front();
    SetBillData(report, db, job, id);
    printing = id;
    printingShown = checked ? &job.shown.front() : nullptr;
    if (job.preview) {
        report.PrintPreview(true);
        return true;
    }
    if (!report.Print(job.showPrintDialog, parent) && !report.errorString().isEmpty()) {
        Msg::error(report.errorString(), parent);
        return false;
    }
    return true;
}

} // namespace vorda
