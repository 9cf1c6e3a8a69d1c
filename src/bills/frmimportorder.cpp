/*
 * Configures the shared TfrmPickLines dialog for importing order lines into a delivery note.
 * importOrderDef supplies its captions, bill table cqorderbill, filter box, header fields, summed
 * columns and open-quantity fields. The grid is laid out from the "销售查单-订单" settings, and lines
 * are listed by OpenOrderLinesListing for the chosen date range and filter text.
 */
#include "bills/frmimportorder.h"

#include "bills/OrderImport.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

namespace vorda {

namespace {

PickDialogDef importOrderDef()
{
    PickDialogDef d{};
    d.objectName = "frmImportOrder";
    d.caption = "将订单内容引入到送货单，快捷生成送货单";
    d.title = " 从订单引入";
    d.importHint = "引入选中的订单";
    d.exportSheet = "未送货的订单-列表";
    d.billTable = "cqorderbill";
    d.filterName = "edsearchcontent";
    d.filterLabel = "检索内容:";
    d.filterHint = "录入单据上的内容试试吧。可输入多个条件，以空格分隔";
    d.billHeaderFields = {"fbillno", "FBillStatus", "FDate",     "fcs",
                          "fzhidan", "fyewuyuan",   "fzbbillno", "fmemo"};
    d.sums = {{"fqty", 1, true},    {"famount", 3, true},   {"FJIANQTY", 1, true},
              {"FOUTQTY", 1, true}, {"FNOOUTQTY", 1, true}, {"FTDQty1", 0, true},
              {"FTDQty2", 0, true}, {"FTDQty3", 0, true},   {"FTDQty4", 0, true}};
    // FOUTQTY and FNOOUTQTY are also summed in d.sums above.
    d.openQtyFields = {"FOUTQTY", "FNOOUTQTY"};
    return d;
}

} // namespace

const char *const TfrmImportOrder::kGridKey = "销售查单-订单";

TfrmImportOrder::TfrmImportOrder(QWidget *parent) : TfrmPickLines(importOrderDef(), parent)
{
    // The filter box built from the definition's filterName is exposed under the name
    // edsearchcontent.
    edsearchcontent = filterBox;
}

void TfrmImportOrder::layoutGrid(Db &db)
{
    LoadGridColumns(db, *advgrid, QString::fromUtf8(kGridKey), 3);
}

PickListing TfrmImportOrder::listLines(Db &db, const DateRange &range, const QString &filterText)
{
    return OpenOrderLinesListing(db, range, filterText);
}

} // namespace vorda
