// The delivery note's 引入: open order lines taken over as the bill's lines.

#include "bills/frmsalebill.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "bills/OrderImport.h"
#include "bills/frmimportorder.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

namespace vorda {

void TfrmSaleBill::spImportClick()
{
    if (!CheckPermission(traits().right(BillActionEdit))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    if (b_IfEdit) {
        if (!Msg::ask(QStringLiteral("您正在编辑单据，引入操作将放弃现有编辑，重新新增一张") +
                          BillParas.BillName_ss + QStringLiteral("，继续吗？"),
                      this))
            return;
        // The question was the one about dropping the bill on screen.
        startNewBill();
    }
    if (QWidget *own = headerControl(QStringLiteral("edzbbillno")))
        own->setFocus();

    TfrmImportOrder dialog(this);
    ModalDialogs::exec(dialog);
    if (!dialog.bOK)
        return;
    ImportOrderLines(dialog.sInterID, dialog.sEntryID, dialog.sShown);
}

void TfrmSaleBill::ImportOrderLines(const QStringList &interIds, const QStringList &entryIds,
                                    const std::vector<ShownBill> &listed)
{
    const ImportedOrderLines imported =
        ReadPickedOrderLines(frmData->db(), interIds, entryIds, listed, SysParas.GENERALORDERNO);
    if (!imported.refusal.isEmpty()) {
        Msg::info(imported.refusal, this);
        return;
    }
    // Edit mode before the lines change: what a stored bill showed in view mode is what the
    // imported lines are typed over, so closing without saving asks. Refused by the bill's
    // status, the window shows the imported lines in view mode, where nothing can be saved.
    SetEditState(0);

    std::vector<int> columns;
    for (const QString &field : ImportedLineFields())
        columns.push_back(FindGridCol(*advgrid, field));
    takeImportedLines(
        int(imported.lines.size()),
        [&](int row, int i) {
            const std::vector<QString> &line = imported.lines[size_t(i)];
            for (size_t f = 0; f < columns.size(); ++f)
                if (columns[f] > 0)
                    advgrid->setCells(columns[f], row, line[f]);
        },
        imported.quoted);
    // Written by the program while the focus is on the own number: no customer fill-in runs.
    for (auto it = imported.header.cbegin(); it != imported.header.cend(); ++it)
        setHeaderText(it.key(), it.value());
}

} // namespace vorda
