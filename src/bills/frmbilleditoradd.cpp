// Products added as lines by the product picker and the barcode box: both hand the product's key
// to WMAddProduct through the window's event queue, so each product is added after the handler
// that asked for it has finished, one line per request, in the order requested.

#include "bills/frmbilleditor.h"

#include "base/Permission.h"
#include "base/SysParas.h"
#include "masterdata/frmproductselect.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/WhileWhole.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>

namespace vorda {

void TfrmBillEditor::PostAddProduct(int FModelID)
{
    // Queued on the window itself: a closed window drops what it had not handled yet.
    QMetaObject::invokeMethod(
        this, [this, FModelID] { WMAddProduct(FModelID); }, Qt::QueuedConnection);
}

void TfrmBillEditor::WMAddProduct(int FModelID)
{
    guarded([this, FModelID] {
        const std::optional<ProductLine> product = ProductById(db(), QString::number(FModelID));
        if (!product)
            return; // deleted since it was picked: no empty line for it
        int row = 0;
        {
            GridLineCells cells(*advgrid);
            row = RowForAddedProduct(cells);
        }
        if (row > advgrid->lastDataRow()) {
            advgrid->addRow();
            renumberLines();
            row = advgrid->lastDataRow();
        }
        takeAddedProduct(row, *product);
        // The totals show the line's amount at once, as after a typed cell.
        RefreshTotals();
    });
}

namespace {

// The barcode box of a kind's header: edtiaoma of the delivery note, edsearch of the others.
QLineEdit *barcodeBox(const TfrmBillEditor &editor)
{
    for (const char *name : {"edtiaoma", "edsearch"})
        if (auto *box = qobject_cast<QLineEdit *>(editor.headerControl(QString::fromLatin1(name))))
            return box;
    return nullptr;
}

} // namespace

void TfrmBillEditor::connectBarcodeBox()
{
    QLineEdit *box = barcodeBox(*this);
    if (!box)
        return;
    connect(box, &QLineEdit::textChanged, this,
            [this](const QString &text) { guarded([this, &text] { edtiaomaChange(text); }); });
    // A scanner ends its code with Enter; leaving the box ends a scan typed by hand.
    connect(box, &QLineEdit::editingFinished, this,
            WhileWhole(this, [this] { barcodeScan_.ended(); }));
}

void TfrmBillEditor::edtiaomaChange(const QString &text)
{
    if (SysParas.tiaomastart == QLatin1String("1"))
        tiaomasearch(text.trimmed());
}

void TfrmBillEditor::tiaomasearch(const QString &code)
{
    if (SysParas.tiaomastart != QLatin1String("1"))
        return;
    const bool allowed = CheckPermission(traits().right(BillActionEdit));
    const BarcodeScan::Outcome out = barcodeScan_.changed(db(), code, allowed);
    switch (out.step) {
    case BarcodeScan::Step::Nothing:
        return;
    case BarcodeScan::Step::Refuse:
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    case BarcodeScan::Step::Add:
        break;
    }
    PostAddProduct(int(out.modelId));
    if (QLineEdit *box = barcodeBox(*this)) {
        box->clear();
        box->setFocus();
    }
}

void TfrmBillEditor::openProductPicker()
{
    // The picker stays open for further picks; each one reaches WMAddProduct through the event
    // queue, so its line appears behind the open picker.
    TfrmProductSelect picker(this);
    picker.l_Select = true;
    picker.SetBillHandle(this, &TfrmBillEditor::WMAddProduct);
    picker.ptitle()->setText(QStringLiteral("   产品资料列表 (操作方法:双击某个产品进行选择)"));
    ModalDialogs::exec(picker);
}

} // namespace vorda
