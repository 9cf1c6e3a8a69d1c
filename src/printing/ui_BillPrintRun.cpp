/*
 * Prints bills on a Report after loading a stored template and setting the printer and logo. For
 * each bill, SetBillData resets the parameters and hands over rows and values. RunBillPrintJob
 * then prints or previews. Each bill is checked with PrintedBillRefusal before the run and again
 * after its data are read. A PrintEnd handler, told the current bill through a shared pointer,
 * stamps the bill and writes the log. The handler is disconnected on every return.
 */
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
        // No stored content gives the caller's own message, not one from the store.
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
    // An empty string means the template is loaded.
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
    // Reset comes before the grid check, so a template without a detail grid still gets its
    // parameters back to the template's values.
    report.ResetParameters();
    ReportDetailGrid *grid = report.DetailGrid();
    if (!grid)
        return;
    if (job.rows)
        grid->setRecordset(*job.rows);
    // The statement gets the caller's rows or an empty recordset and reads no bill values.
    if (job.kind == kStatementPrintKind) {
        if (!job.rows)
            grid->setRecordset(ReportRows());
        return;
    }
    if (!job.rows)
        grid->setRecordset(ReadBillPrintRows(db, job.kind, job.option, id, job.bills.size() > 1,
                                             ReportTemplateFields(report.Template())));
    const BillPrintValues values = ReadBillPrintValues(db, job.kind, id);
    for (const auto &[name, text] : values.texts)
        report.SetParameter(name, text);
    for (const auto &[name, number] : values.numbers)
        report.SetParameter(name, number);
}

bool RunBillPrintJob(Report &report, Db &db, const BillPrintJob &job, QWidget *parent)
{
    const auto refused = [&](const ShownBill &bill) {
        const QString stale = PrintedBillRefusal(db, job.kind, bill, job.act);
        if (!stale.isEmpty())
            Msg::info(stale, parent);
        return !stale.isEmpty();
    };
    // A run of several bills prints none when one of them is stored otherwise already.
    for (const ShownBill &bill : job.bills)
        if (refused(bill))
            return false;
    const ShownBill *printing = nullptr;
    bool logged = false;
    const auto stamp = QObject::connect(&report, &Report::PrintEnd, [&] {
        // Only a stored bill (id above 0) outside a statement run is stamped.
        const ShownBill *stamped =
            printing && printing->id > 0 && job.kind != kStatementPrintKind ? printing : nullptr;
        // The log goes with the first print whose RecordPrintSent returned. If it throws, logged
        // stays false and the next print tries the log again.
        const PrintLog *log = job.log && !logged ? &*job.log : nullptr;
        if (!stamped && !log)
            return;
        try {
            QString stale;
            RecordPrintSent(db, job.kind, stamped, log, SysParas.UserName,
                            QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"), &stale);
            logged = logged || log;
            if (!stale.isEmpty())
                Msg::info(stale, parent);
        } catch (const std::exception &e) {
            // A failed record is shown, not thrown out of the signal handler.
            Msg::error(ErrorText(e), parent);
        }
    });
    // Without this guard, a later print on the same report would call the handler with captures of
    // a finished run.
    struct Disconnect {
        QMetaObject::Connection c;
        ~Disconnect() { QObject::disconnect(c); }
    } guard{stamp};

    // The bill's data, then the question whether they were the shown bill's.
    const auto prepare = [&](const ShownBill *bill) {
        SetBillData(report, db, job, bill ? bill->id : 0);
        printing = bill;
        // Setting printing before the check lets PrintEnd stamp this bill. A run without bills
        // prints with id 0 and is never refused.
        return !bill || !refused(*bill);
    };
    if (job.bills.size() > 1) {
        for (const ShownBill &bill : job.bills) {
            if (!prepare(&bill))
                return false;
            // A multi-bill run shows no dialog and stops at the first failure; bills printed
            // before it stay printed.
            if (!report.Print(false, parent)) {
                Msg::error(report.errorString(), parent);
                return false;
            }
        }
        return true;
    }
    if (!prepare(job.bills.empty() ? nullptr : &job.bills.front()))
        return false;
    if (job.preview) {
        // A print sent from the preview still reaches the PrintEnd stamp.
        report.PrintPreview(true);
        return true;
    }
    // A false result with no error text is a cancelled dialog, so it still returns true.
    if (!report.Print(job.showPrintDialog, parent) && !report.errorString().isEmpty()) {
        Msg::error(report.errorString(), parent);
        return false;
    }
    return true;
}

} // namespace vorda
