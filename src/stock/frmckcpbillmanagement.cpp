/*
 * Lists past goods-in or goods-out bills through BillListWindow. sbsearchClick checks the open
 * right of the kind chosen in edtype, loads the grid columns of that kind's list member for the
 * view set by BILLSHOWSTYLE, starts the list reading and records the kind in shownKind_. Opening,
 * re-opening, voiding and deleting read the current row's bill id and work on shownKind_, not on
 * edtype, so changing the box after a search does not redirect them. A refused, failed or
 * view-less search empties the list and clears shownKind_, so currentBill returns 0 and these
 * actions do nothing. New bill, export and grid settings follow the kind chosen in edtype instead.
 */
#include "stock/frmckcpbillmanagement.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "bills/BillStatusService.h"
#include "bills/ui_StatusCommand.h"
#include "lists/ui_BillListGrid.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>

namespace vorda {

namespace {

// The operation log entries of this window name the kind's caption text, so goods-in and goods-out
// searches and opens are logged apart.
QString logModule(StockListKind kind)
{
    return StockListKindOf(kind).traits().captionText();
}

} // namespace

// The kinds are offered In first, then Out; kind() reads index 1 as Out, so this order must stay
// as it is.
Tfrmckcpbillmanagement::Tfrmckcpbillmanagement(QWidget *parent)
    : BillListWindow({.objectName = "Tfrmckcpbillmanagement",
                      .windowTitle = "查找历史单据(仓存-产品)",
                      .title = " 仓存历史单据 - 查找",
                      .dateMenuName = "pm",
                      .kinds = {QString::fromUtf8(StockListKindOf(StockListKind::In).caption),
                                QString::fromUtf8(StockListKindOf(StockListKind::Out).caption)},
                      .subtotals = true,
                      .footer = true},
                     parent)
{
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    pm = spkuaijie->popupMenu();
    nfanshen = addMenuItem("nfanshen", "反审(标记为未打印)");
    nzuofei = addMenuItem("nzuofei", "作废");
    pmmore->addSeparator();
    ngridsetting = addMenuItem("ngridsetting", "表格属性设置");
    nsavegridproperty = addMenuItem("nsavegridproperty", "保存表格宽度和列顺序");
    connect(nfanshen, &QAction::triggered, this, &Tfrmckcpbillmanagement::nfanshenClick);
    connect(nzuofei, &QAction::triggered, this, &Tfrmckcpbillmanagement::nzuofeiClick);
    connect(ngridsetting, &QAction::triggered, this, &Tfrmckcpbillmanagement::ngridsettingClick);
    connect(nsavegridproperty, &QAction::triggered, this,
            &Tfrmckcpbillmanagement::nsavegridpropertyClick);
}

StockListKind Tfrmckcpbillmanagement::kind() const
{
    // Any other index, including -1 when nothing is chosen, reads as In.
    return edtype->currentIndex() == 1 ? StockListKind::Out : StockListKind::In;
}

std::optional<StockListView> Tfrmckcpbillmanagement::view() const
{
    // "0" lists one row per bill line and "1" one row per bill, blanks around the value aside; any
    // other value gives no view, so a search only empties the list and grid settings do nothing.
    const QString style = SysParas.BILLSHOWSTYLE.trimmed();
    if (style == QLatin1String("0"))
        return StockListView::Lines;
    if (style == QLatin1String("1"))
        return StockListView::Bills;
    return std::nullopt;
}

qint64 Tfrmckcpbillmanagement::currentBill() const
{
    const int row = advgrid->row();
    // Rows before 1 and past the last data row, such as the footer, give 0. So does any row once a
    // refused search has cleared shownKind_.
    if (!shownKind_ || row < 1 || row > advgrid->lastDataRow())
        return 0;
    return advgrid->rowKey(row);
}

QString Tfrmckcpbillmanagement::billField(StockListKind kind, const QString &field, qint64 id) const
{
    // Both the id and the kind's ftype must match, so an id read under one kind never reads a line
    // of the other kind.
    return GetFieldValue(frmData->db(), QStringLiteral("cqstockbill"), field,
                         QStringLiteral(" where FInterID=? and ftype=?"),
                         {id, StockListKindOf(kind).traits().fType});
}

void Tfrmckcpbillmanagement::emptyList()
{
    // The reading still under way is stopped before the grid is cleared.
    listReading().stop();
    shownKind_.reset();
    DataGrid::UpdateScope update(*advgrid);
    advgrid->clear();
    advgrid->setFooterVisible(true);
    advgrid->setRowCount(3);
}

void Tfrmckcpbillmanagement::FormShow()
{
    dtpfrom->setFocus();
    edsearchtext->clear();
    fillSearchItems([](Db &db) { return StockListSearchItems(db); });
    startList(0);
}

void Tfrmckcpbillmanagement::sbsearchClick()
{
    const StockListKind k = kind();
    const StockListKindDef &def = StockListKindOf(k);
    if (!CheckPermissionOrTell(def.right(BillActionOpen), this)) {
        // The rows of the kind searched before would otherwise stay under the other kind.
        emptyList();
        return;
    }
    // Without a view the list is emptied, but the search is still logged below.
    const auto v = view();
    if (v) {
        const ListMember &member = StockListMember(k, *v);
        const DateRange range{dtpfrom->date(), dtpto->date()};
        const QString words = edsearchtext->currentText().trimmed();
        // Subtotals are asked for only when the box is ticked and the list member has subtotal
        // passes to run.
        const bool subtotals = cbshowxiaoji->isChecked() && !member.subtotalPasses.empty();
        const bool filled = ReportErrors(this, [&] {
            Db &db = frmData->db();
            listReading().stop();
            LoadGridColumns(db, *advgrid, QString::fromUtf8(member.gridKey), 3);
            // The first screen of lines shows at once, the rest while the user looks.
            listReading().start(db, member, range, words, std::nullopt, subtotals);
        });
        // shownKind_ changes only when loading the columns and starting the reading raised no
        // error; otherwise the rows of the previous search are dropped with it.
        if (filled)
            shownKind_ = k;
        else
            emptyList();
    } else {
        emptyList();
    }
    // A search refused for lack of the right has returned above and is not logged.
    ReportErrors(this, [&] { WriteOperationLog(logModule(k), QStringLiteral("查询"), QString()); });
}

void Tfrmckcpbillmanagement::advgridDblClick()
{
    const qint64 id = currentBill();
    if (id <= 0)
        return;
    // currentBill returned a positive id, which it only does while shownKind_ is set.
    const StockListKindDef &def = StockListKindOf(*shownKind_);
    // The bill number is read only when the registered-bill opening asks for it, through the
    // lambda; the id goes along as text.
    openRegisteredBill(
        def.editor, def.caption, def.right(BillActionOpen), logModule(def.kind),
        [&] { return billField(def.kind, QStringLiteral("fbillno"), id); }, QString::number(id));
}

void Tfrmckcpbillmanagement::sbnewbillClick()
{
    const StockListKindDef &def = StockListKindOf(kind());
    newBill(def.right(BillActionEdit), def.editor, def.caption, logModule(def.kind));
}

ListedBillTable Tfrmckcpbillmanagement::listedTable(StockListKind kind) const
{
    // The listed rows are the cqstockbill lines keyed by FInterID and restricted to the kind's
    // ftype.
    return {"cqstockbill", "FInterID", StockListKindOf(kind).traits().fType};
}

void Tfrmckcpbillmanagement::runStatusCommand(BillStatusCommand command)
{
    const qint64 id = currentBill();
    if (id <= 0)
        return;
    const StockListKind k = *shownKind_;
    const BillTraits &traits = StockListKindOf(k).traits();
    // The row is taken before the command runs, so the stored bill is shown again on the row that
    // was current when the action started.
    const int row = advgrid->row();
    const ShownBill listed = listedBill(id);
    ReportErrors(this, [&] {
        QString refused;
        // Any refusal text the command produces is handed to showStoredBill with the row.
        RunAskedStatusCommand(this, traits, command, listed, &refused);
        // The row shows what is stored now; its colour stays until the next search.
        showStoredBill(row, listed, listedTable(k), true, refused);
    });
}

void Tfrmckcpbillmanagement::nfanshenClick()
{
    runStatusCommand(BillStatusCommand::Reopen);
}

void Tfrmckcpbillmanagement::nzuofeiClick()
{
    runStatusCommand(BillStatusCommand::Void);
}

void Tfrmckcpbillmanagement::sbdeleteClick()
{
    const qint64 id = currentBill();
    if (id <= 0)
        return;
    const StockListKind k = *shownKind_;
    const StockListKindDef &def = StockListKindOf(k);
    const ShownBill listed = listedBill(id);
    // The first lambda builds the question: a refusal by status or by right is told here and gives
    // an empty question. Otherwise the question reads the delete question, the trimmed bill
    // number, "-", the bill's warehouse and "】吗？".
    confirmDelete(
        listed, listedTable(k),
        [&] {
            // The status is told before the right, as it always was.
            const QString refusal =
                ListDeleteRefusal(billField(k, QStringLiteral("FBillStatus"), id), false);
            if (!refusal.isEmpty()) {
                Msg::info(refusal, this);
                return QString();
            }
            if (!CheckPermissionOrTell(def.right(BillActionDelete), this))
                return QString();
            return QString::fromUtf8(def.deleteQuestion) + listed.billNo.trimmed() +
                   QLatin1Char('-') + billField(k, QStringLiteral("fstock"), id) +
                   QStringLiteral("】吗？");
        },
        [&] { return DeleteStockListBill(frmData->db(), k, listed); });
}

void Tfrmckcpbillmanagement::sbexcelClick()
{
    // Exporting needs the print right of the kind chosen in edtype.
    exportList(StockListKindOf(kind()).right(BillActionPrint));
}

void Tfrmckcpbillmanagement::ngridsettingClick()
{
    const auto v = view();
    if (!v)
        return;
    const StockListKindDef &def = StockListKindOf(kind());
    QString caption = QString::fromUtf8(def.settingCaption);
    // The per-bill view's setting caption ends in "2", so it is told apart from the per-line
    // view's caption.
    if (*v == StockListView::Bills)
        caption += QLatin1Char('2');
    openListGridSetting(caption, QString::fromUtf8(StockListMember(kind(), *v).gridKey));
}

void Tfrmckcpbillmanagement::nsavegridpropertyClick()
{
    saveListLayout(QStringLiteral("仓存查单"), nsavegridproperty->text());
}

} // namespace vorda
