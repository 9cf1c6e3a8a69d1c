/*
 * Builds the sales return editor on the shared bill editor with the return's traits and header,
 * then adds the sales bars, the recent prices and the customer drop-down. prepareHeader fills the
 * warehouse, salesperson and driver lists from one load, storeDocument hands the document to
 * SaveReturn, and OpenSaleReturn opens a new window on an id through OpenBillEditor.
 */
#include "bills/frmsalebilltuihuo.h"

#include "base/DataModule.h"
#include "bills/BillStore.h"
#include "bills/ReturnBill.h"

#include <QGroupBox>

namespace vorda {

TfrmSaleBillTuihuo::TfrmSaleBillTuihuo(QWidget *parent)
    : TfrmBillEditor(ReturnTraits(), ReturnHeader(), parent)
{
    setObjectName(QStringLiteral("frmSaleBillTuihuo"));
    resize(918, 600);

    const SalesBars bars = buildSalesBars();
    // The bars are kept in members because prepareHeader later passes ptools to showSalesBars.
    pfunction = bars.function;
    ptools = bars.tools;
    installRecentPrices();
    installCustomerDropDown(salesCustomerHooks());
    // Enter follows the order of the header, then the bottom bar, the barcode box and the grid.
    setEnterOrder({"edcs", "edaddress", "edmemo", "edcsphone", "edcsfax", "edBillNo", "edzbbillno",
                   "edstock", "eddate", "edsiji", "edzhidan", "edyewuyuan", "edsearch"});
}

void TfrmSaleBillTuihuo::prepareHeader()
{
    const SaleHeaderLists lists = LoadSaleHeaderLists(frmData->db());
    fillHeaderList("edstock", lists.stock);
    fillHeaderList("edyewuyuan", lists.salesmen);
    fillHeaderList("edsiji", lists.drivers);
    showSalesBars(ptools, pjinqijiage);
}

BillSaveResult TfrmSaleBillTuihuo::storeDocument(Db &database, const BillDocument &document)
{
    return SaveReturn(database, document);
}

bool OpenSaleReturn(const QString &interId, QWidget *parent)
{
    return OpenBillEditor(new TfrmSaleBillTuihuo(parent), interId);
}

} // namespace vorda
