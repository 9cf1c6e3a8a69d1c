#pragma once
// One print run of bills on a report object, shared by the print dialog, the delivery-note
// editor's fixed template and the batch print: the stored template fetched and loaded, the
// printer and logo set, each bill's rows and values handed over, printed or previewed, and every
// bill stamp "已打印" when its print was sent (also from the preview), the run's log entry with the
// first of them.

#include "base/Db.h"
#include "base/SaveStamp.h"
#include "printing/BillPrint.h"
#include "printing/ReportData.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace vorda {

class Report;

struct BillPrintJob {
    int kind = 103;
    int option = 0; // PrintOption
    // The bills as the caller's window, list or batch shows them, in print order: one bill;
    // several: a multi-bill run, printed without dialog. A bill no longer stored as shown is
    // neither printed nor stamped. None for the statement and a label run of order lines.
    std::vector<ShownBill> bills;
    // Rows the caller read with bound values, printed in place of the kind's view: the
    // statement's (kind 1001), a label run's.
    std::optional<ReportRows> rows;
    bool preview = false;
    bool showPrintDialog = false;
    BillAct act = BillAct::Print; // Labels for a label run: what its refusal names
    // The operation-log entry of the run: written with the stamp of its first print sent, once
    // however many prints the run sends; a run that sends none writes none.
    std::optional<PrintLog> log{};
};

// Fetches the stored template `name` (TemplateStore) and loads exactly that content into the
// report. Returns "" when loaded, else the message to show: `missingText` when there is no
// stored content, the refusal of a name leaving the template folder, or why the file or the
// content cannot be used.
QString LoadStoredTemplate(Report &report, Db &db, const QString &name, const QString &missingText);

// The printer named by the system parameter 默认打印机 (the page stays the template's) and the
// company logo in the page header's LOGOIMAGE box.
void PreparePrinterAndLogo(Report &report);

// One bill's data: its parameters back to the template's values, then (only for a template with
// a detail grid) its rows, boxed digits and, for a delivery note, the figures.
void SetBillData(Report &report, Db &db, const BillPrintJob &job, qint64 id);

// Runs the job on the prepared report; each print sent stamps its bill and the first writes the
// job's log entry (RecordPrintSent), a failed stamp shows the database's message over `parent`.
// Only a print sent is logged: a refusal, a cancelled printer dialog, a preview closed without
// printing and a failure leave no entry. False when printing failed (the
// reason shown over `parent`): the run did not happen as asked. A run with a bill that is no
// longer the shown one prints nothing (from that bill on, should it change while the run is
// printing) and says so (also false). Each bill is asked after its data were read, so that what
// is printed is the shown bill's. A cancelled printer dialog and a preview are no failures.
bool RunBillPrintJob(Report &report, Db &db, const BillPrintJob &job, QWidget *parent);

} // namespace vorda
