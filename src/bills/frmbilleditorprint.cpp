// 预览F7 and 打印F8 of a bill editor.

#include "bills/frmbilleditor.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "printing/BillPrint.h"
#include "printing/frmbillprintselect.h"
#include "printing/ui_BillPrintRun.h"
#include "printing/ui_Report.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

namespace vorda {

// The checks run in order: the print right, then a stored id. Only then does the bill print,
// through the selection dialog or straight from a fixed template. Both paths end by reading back
// the stored print stamp.
void TfrmBillEditor::printBill(bool preview)
{
    if (!CheckPermission(traits_.right(BillActionPrint))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    // An id that is missing or 0 means the bill has no stored row yet. A copied bill is an
    // example, since ncopyClick sets l_InterID to "0". Printing is refused until it is saved.
    const std::optional<qint64> id = KeyFromText(l_InterID);
    if (!id || *id == 0) {
        Msg::info(QStringLiteral("单据保存后才能进行打印操作，请先保存单据!"), this);
        return;
    }
    // Logged by the run on both paths, once a print was sent.
    const PrintLog log{traits_.captionText(), QStringLiteral("打印"),
                       headerText(QStringLiteral("edBillNo"))};
    const QString fixed = SysParas.ONLYMODULE.trimmed();
    // The template named in SysParas.ONLYMODULE is used only for bill kind 103. Any other kind, or
    // a blank setting, goes through the selection dialog.
    if (fixed.isEmpty() || traits_.billKind != 103) {
        Tfrmbillprintselect dialog(this);
        dialog.l_GongnengID = traits_.billKind;
        dialog.l_InterID = l_InterID;
        dialog.l_Shown = {shownBill()};
        dialog.l_IfPreview = preview ? 1 : 0;
        dialog.l_Log = log;
        ModalDialogs::exec(dialog);
        // This runs once the dialog has closed, whether or not anything was printed.
        showStoredPrintStamp();
    } else {
        Report report(this);
        const QString problem = LoadStoredTemplate(
            report, db(), fixed,
            QStringLiteral("打印模板不存在，请检查！如果此情况还存在，请到参数设置中取消指定送货单"
                           "打印模板。"));
        // A non-empty text from LoadStoredTemplate means the template could not be loaded. Nothing
        // is printed and the stamp is not re-read.
        if (!problem.isEmpty()) {
            Msg::warning(problem, this);
            return;
        }
        PreparePrinterAndLogo(report);
        // The job carries shownBill(), which is the id, save stamp and bill number last loaded or
        // saved. It does not carry what is currently typed in the window.
        BillPrintJob job{traits_.billKind, PrintAllData, {shownBill()}, {}, preview, false};
        job.log = log;
        RunBillPrintJob(report, db(), job, this);
        showStoredPrintStamp();
    }
}

void TfrmBillEditor::showStoredPrintStamp()
{
    const BillPrintKind *kind = FindBillPrintKind(traits_.billKind);
    const bool stamped = kind && kind->stampPrinter;
    // The printer columns are selected only for kinds whose BillPrintKind has stampPrinter set.
    // Indexes 2 and 3 below exist only in that case.
    Query q = db().query(QStringLiteral("select FBillStatus,FSaveStamp") +
                             (stamped ? QStringLiteral(",fdayin,fdayintime") : QString()) +
                             QStringLiteral(" from ") + QLatin1String(traits_.table) +
                             QStringLiteral(" where FInterID=?"),
                         {l_InterID.trimmed().toLongLong()});
    // Another bill under the id since (its print refused) is not shown here.
    if (!q.next() || q.text(1) != loadedStamp_)
        return;
    // This is reached only when the row exists and its FSaveStamp still equals loadedStamp_, so
    // the window shows only the state of the bill it loaded.
    setHeaderText(QStringLiteral("FBillStatus"), q.text(0));
    if (stamped) {
        setHeaderText(QStringLiteral("fdayin"), q.text(2));
        setHeaderText(QStringLiteral("fdayintime"), q.text(3));
    }
}

} // namespace vorda
