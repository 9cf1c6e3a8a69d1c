// 特殊应用：标签打印 of the delivery-note window: the labels of the current line, through the print
// dialog in label mode.

#include "bills/frmsalebill.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "printing/LabelPrint.h"
#include "printing/frmbillprintselect.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

namespace vorda {

namespace {
constexpr int kLabelPrintRight = 110213;
const QString kLabelPrintCaption = QStringLiteral("特殊应用：标签打印");
} // namespace

void TfrmSaleBill::nlabelprintClick()
{
    if (!CheckPermission(kLabelPrintRight)) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    if (l_InterID.trimmed() == QLatin1String("0") || l_InterID.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("单据保存后才能进行打印操作，请先保存单据!"), this);
        return;
    }
    // Only a stored line has a number, and the line keeps it outside its cells: a line added
    // since the save has none, and neither has a copy of a stored line, whatever its hidden
    // line-number cell was copied with.
    const int row = advgrid->row();
    const qint64 stored = row >= 1 && row <= advgrid->lastDataRow() ? advgrid->rowKey(row) : 0;
    if (stored <= 0) {
        Msg::info(QString::fromUtf8(kLabelLineMissingText), this);
        return;
    }
    const QString entry = QString::number(stored);
    {
        Tfrmbillprintselect dialog(this);
        dialog.l_GongnengID = 103;
        dialog.l_InterID = l_InterID.trimmed();
        dialog.l_Shown = {shownBill()};
        dialog.l_EntryID = entry;
        dialog.l_IfPreview = 1;
        dialog.l_IfPrintLabel = 1;
        // Logged by the run once the labels were printed from its preview.
        dialog.l_Log = PrintLog{traits().captionText(), kLabelPrintCaption,
                                headerText(QStringLiteral("edBillNo"))};
        ModalDialogs::exec(dialog);
    }
    showStoredPrintStamp();
}

} // namespace vorda
