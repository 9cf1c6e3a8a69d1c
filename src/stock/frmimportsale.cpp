/*
 * A pick dialog built on TfrmPickLines from importSaleDef: it lays its grid out from kColumns and
 * lists the open sale lines through OpenSaleLines, passing l_type, the two dates and the customer
 * box text. The caller must set l_type before showing the dialog, as showEvent picks the title
 * from it and listLines reads it at every listing. The customer box is the base's filter box;
 * Enter in it moves to the first date, and losing focus refreshes the list through the event
 * filter.
 */
#include "stock/frmimportsale.h"

#include "stock/SaleLinesImport.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>

namespace vorda {

namespace {

PickDialogDef importSaleDef()
{
    PickDialogDef d{};
    d.objectName = "frmImportSale";
    d.caption = "将送货单(或退货单)内容引入到出仓单，快捷生成出仓单";
    d.title = " 从送货单引入";
    d.importHint = "引入选中的送货单";
    d.exportSheet = "已开送货单未出仓-列表";
    d.billTable = "cqsalebill";
    d.filterName = "edcs";
    d.filterLabel = "客户名称:";
    d.filterHint = "";
    d.entryIdField = "FEntryID";
    d.billHeaderFields = {"fcs", "FDate", "fbillno", "fcontractno"};
    // The open sum of a bill takes the price mask, as it always has.
    d.sums = {{"fqty", 1, true}, {"leftqty", 2, true}};
    d.colourByStatus = false;
    d.subtotalRowWhenEmpty = true;
    return d;
}

struct Column {
    const char *field, *caption;
    int width, align; // align: -1 left, 0 centred, 1 right
};
// Widths for the usual texts: the whole list fits the dialog's 920 pixels.
const Column kColumns[] = {
    {"FInterID", "INTERID", 0, -1},    {"FEntryID", "ENTRYID", 0, -1},
    {"FCHECK", "选择", 40, 0},         {"fcs", "客户", 90, -1},
    {"FDate", "日期", 80, -1},         {"fbillno", "单号", 100, -1},
    {"fcontractno", "合同号", 64, -1}, {"fxinghao", "产品名称", 96, -1},
    {"fguige", "规格", 64, -1},        {"fcolor", "颜色", 40, -1},
    {"fpack", "包装", 40, -1},         {"fqty", "数量", 64, 1},
    {"ffenduan", "分段", 40, -1},      {"funit", "单位", 40, 0},
    {"leftqty", "未出数量", 64, 1},
};

} // namespace

TfrmImportSale::TfrmImportSale(QWidget *parent) : TfrmPickLines(importSaleDef(), parent)
{
    edcs = filterBox;
    edcs->installEventFilter(this);
}

void TfrmImportSale::showEvent(QShowEvent *event)
{
    // The title follows the mode the caller set before showing the dialog.
    if (l_type == 1)
        pResult->setText(QStringLiteral(" 从送货单引入"));
    else if (l_type == 2)
        pResult->setText(QStringLiteral(" 从退货单引入"));
    TfrmPickLines::showEvent(event);
}

void TfrmImportSale::layoutGrid(Db &)
{
    DataGrid &g = *advgrid;
    g.clear();
    // Column 0 is a 30-pixel margin, and the fields start at column 1, so FCOLID runs 1 to 15 as
    // in the header's column list.
    g.setColCount(int(std::size(kColumns)) + 1);
    g.setColWidth(0, 30);
    int c = 0;
    for (const Column &col : kColumns) {
        ++c;
        TCols settings;
        settings.FCOLID = c;
        settings.ffieldname = QString::fromLatin1(col.field);
        settings.fshowname = QString::fromUtf8(col.caption);
        settings.fwidth = col.width;
        settings.falign = col.align;
        g.setColSettings(c, settings);
        // Row 0 holds the captions, centred whatever the column's own alignment.
        g.setCells(c, 0, settings.fshowname);
        g.setCellAlignment(c, 0, Qt::AlignCenter);
        g.setColWidth(c, col.width);
    }
}

PickListing TfrmImportSale::listLines(Db &db, const DateRange &range, const QString &filterText)
{
    return OpenSaleLines(db, l_type, range.from, range.to, filterText);
}

void TfrmImportSale::edcsKeyPress()
{
    dtpfrom->setFocus();
}

void TfrmImportSale::edcsExit()
{
    sprefreshClick();
}

bool TfrmImportSale::eventFilter(QObject *watched, QEvent *event)
{
    // A focus loss while the dialog is hidden, for example as it closes, does not refresh the
    // list. Errors of the refresh are reported here rather than leaving the event filter, and the
    // event always goes on to the base filter.
    if (watched == edcs && event->type() == QEvent::FocusOut && isVisible())
        ReportErrors(this, [this] { edcsExit(); });
    return TfrmPickLines::eventFilter(watched, event);
}

} // namespace vorda
