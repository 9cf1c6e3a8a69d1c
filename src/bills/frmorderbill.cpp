/*
 * Builds the sales order editor on the shared bill editor. The constructor adds the sales bars,
 * the recent prices and the customer drop-down, and it fixes the Enter order. prepareHeader fills
 * the salesperson and contract-number lists from past orders before it shows the bars. Saving goes
 * through SaveOrder. Line editing leaves out the remembered line notes and the dimension lists.
 */
#include "bills/frmorderbill.h"

#include "base/DataModule.h"
#include "bills/BillStore.h"
#include "bills/OrderBill.h"

#include <QGroupBox>

namespace vorda {

TfrmOrderBill::TfrmOrderBill(QWidget *parent) : TfrmBillEditor(OrderTraits(), OrderHeader(), parent)
{
    setObjectName(QStringLiteral("frmOrderBill"));
    resize(918, 600);

    const SalesBars bars = buildSalesBars();
    pfunction = bars.function;
    ptools = bars.tools;
    ptiaoma = bars.barcode;
    installRecentPrices();
    installCustomerDropDown(salesCustomerHooks());
    // Enter follows the order of the header, then the bottom bar, the barcode box and the grid.
    setEnterOrder({"edcs", "edaddress", "edmemo", "edcsphone", "edcsfax", "edBillNo", "edzbbillno",
                   "edcontractno", "eddate", "edzhidan", "edyewuyuan", "edsearch"});
}

void TfrmOrderBill::prepareHeader()
{
    Db &d = frmData->db();
    fillHeaderList("edyewuyuan", DistinctColumnValues(d, QStringLiteral("cqorderbill"),
                                                      QStringLiteral("fyewuyuan")));
    fillHeaderList("edcontractno", DistinctColumnValues(d, QStringLiteral("cqorderbill"),
                                                        QStringLiteral("fcontractno")));
    showSalesBars(ptools, pjinqijiage);
}

BillSaveResult TfrmOrderBill::storeDocument(Db &database, const BillDocument &document)
{
    return SaveOrder(database, document);
}

LineEditorKind TfrmOrderBill::lineEditor(const TCols &settings) const
{
    // The order remembers no line notes: they are typed as plain text.
    return ChooseLineEditor(settings.FEDITORTYPE, settings.ffieldname, QString());
}

LineComboContext TfrmOrderBill::lineComboContext(int row) const
{
    // Starts from the base context for the row, then clears the remembered sale notes and turns
    // the dimension lists off, so an order's line combos offer neither.
    LineComboContext c = TfrmBillEditor::lineComboContext(row);
    c.remSaleMemo.clear();
    c.dimensionLists = false;
    return c;
}

bool OpenOrderBill(const QString &interId, QWidget *parent)
{
    return OpenBillEditor(new TfrmOrderBill(parent), interId);
}

} // namespace vorda
