/*
 * Lists past delivery notes, sales returns and sales orders and runs the row and menu actions on
 * them. The kind chosen in edtype drives everything: kind() maps the combo index to a
 * SaleListKind, and SaleListKindOf gives that kind's table, rights, editor, caption and log
 * module. Most actions then follow one pattern: check a right, take the current row's bill id,
 * capture the row as listed (listedBill), run the dialog or service inside ReportErrors, and
 * finally redraw the row from what is stored. The batch windows get the list's dates and are
 * created, shown modally and deleted within openBatch.
 */
#include "salelists/frmsalebillmanagement.h"

#include "base/DataModule.h"
#include "base/DurableFiles.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "bills/BillStatusService.h"
#include "bills/BillStore.h"
#include "bills/BillTraits.h"
#include "bills/ui_StatusCommand.h"
#include "db/frmgridsetting.h"
#include "lists/ReportRows.h"
#include "lists/ui_BillListGrid.h"
#include "printing/frmbillprintselect.h"
#include "salelists/frmsalebatch.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"
#include "ui/TitleBand.h"
#include "ui/TitlePictures.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace vorda {

namespace {

QString headerPicturePath()
{
    // A wrapper so the save in aptitleDblClick writes to the path the title picture is loaded
    // from.
    return QueryTitlePicturePath();
}

} // namespace

Tfrmsalebillmanagement::Tfrmsalebillmanagement(QWidget *parent)
    : BillListWindow({.objectName = "Tfrmsalebillmanagement",
                      .windowTitle = "查找历史单据(销售)",
                      .title = " 销售历史单据 - 查找",
                      .dateMenuName = "pmdate",
                      .kinds = {QString::fromUtf8(SaleListKindOf(SaleListKind::Delivery).caption),
                                QString::fromUtf8(SaleListKindOf(SaleListKind::Return).caption),
                                QString::fromUtf8(SaleListKindOf(SaleListKind::Order).caption)},
                      .subtotals = true,
                      .footer = true},
                     parent)
{
    // The quick-date button's popup menu is kept as pmdate. The items below are added through
    // addMenuItem, and separators go straight onto pmmore.
    pmdate = spkuaijie->popupMenu();
    nprint = addMenuItem("nprint", "打印 - 送货单");
    nqianhui = addMenuItem("nqianhui", "签回 - 送货单");
    nbatchprint = addMenuItem("nbatchprint", "批量打印 - 送货单");
    nbatchqianhui = addMenuItem("nbatchqianhui", "批量签回 - 送货单");
    // The batch sign-back item is still created and connected, but it stays hidden unless
    // something else makes it visible.
    nbatchqianhui->setVisible(false);
    nbatchupdatestatus = addMenuItem("nbatchupdatestatus", "批量更改单据状态 - 送货单");
    pmmore->addSeparator();
    ngridsetting = addMenuItem("ngridsetting", "表格属性设置");
    nsavegridproperty = addMenuItem("nsavegridproperty", "保存表格宽度和列顺序");
    pmmore->addSeparator();
    nfanshen = addMenuItem("nfanshen", "反审(标记为未打印)");
    nshoukuan = addMenuItem("nshoukuan", "标记为已收款(送货单有效)");
    nzuofei = addMenuItem("nzuofei", "作废");
    pmmore->addSeparator();
    nlabelprint = addMenuItem("nlabelprint", "特殊应用：批量标签打印");

    // The title band has no double-click signal, so the filter below turns a double-click on it
    // into aptitleDblClick.
    aptitle->installEventFilter(this);
    connect(nprint, &QAction::triggered, this, &Tfrmsalebillmanagement::nprintClick);
    connect(nlabelprint, &QAction::triggered, this, &Tfrmsalebillmanagement::nlabelprintClick);
    connect(nqianhui, &QAction::triggered, this, &Tfrmsalebillmanagement::nqianhuiClick);
    connect(nshoukuan, &QAction::triggered, this, &Tfrmsalebillmanagement::nshoukuanClick);
    connect(nfanshen, &QAction::triggered, this, &Tfrmsalebillmanagement::nfanshenClick);
    connect(nzuofei, &QAction::triggered, this, &Tfrmsalebillmanagement::nzuofeiClick);
    connect(nbatchprint, &QAction::triggered, this, &Tfrmsalebillmanagement::nbatchprintClick);
    connect(nbatchqianhui, &QAction::triggered, this, &Tfrmsalebillmanagement::nbatchqianhuiClick);
    connect(nbatchupdatestatus, &QAction::triggered, this,
            &Tfrmsalebillmanagement::nbatchupdatestatusClick);
    connect(ngridsetting, &QAction::triggered, this, &Tfrmsalebillmanagement::ngridsettingClick);
    connect(nsavegridproperty, &QAction::triggered, this,
            &Tfrmsalebillmanagement::nsavegridpropertyClick);
}

bool Tfrmsalebillmanagement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == aptitle && event->type() == QEvent::MouseButtonDblClick) {
        aptitleDblClick();
        // Returning true consumes the double-click so BillListWindow never sees it.
        return true;
    }
    return BillListWindow::eventFilter(watched, event);
}

SaleListKind Tfrmsalebillmanagement::kind() const
{
    const int i = edtype->currentIndex();
    // Index 1 is Return and 2 is Order, matching the order of .kinds in the constructor. Index 0
    // and any other value, including -1 for an empty combo, fall back to Delivery.
    return i == 1 ? SaleListKind::Return : i == 2 ? SaleListKind::Order : SaleListKind::Delivery;
}

QString Tfrmsalebillmanagement::currentBillId() const
{
    return ListRowBillId(*advgrid, advgrid->row());
}

ListedBillTable Tfrmsalebillmanagement::listedTable() const
{
    const SaleListKindDef &k = SaleListKindOf(kind());
    return {k.table, "FInterID", k.fType};
}

QString Tfrmsalebillmanagement::billField(const QString &field, const QString &id) const
{
    const SaleListKindDef &k = SaleListKindOf(kind());
    // A non-numeric id becomes 0 through toLongLong, so the lookup then asks for FInterID=0.
    return GetFieldValue(frmData->db(), QLatin1String(k.table), field,
                         QStringLiteral(" where FInterID=?"), {id.toLongLong()});
}

void Tfrmsalebillmanagement::FormShow()
{
    dtpfrom->setFocus();
    edsearchtext->clear();
    // The search box offers the distinct fname values of picuslink rows that have a parent and are
    // not hidden, sorted by name.
    fillSearchItems([](Db &db) {
        return FirstColumnValues(db, QStringLiteral("select distinct fname from picuslink where "
                                                    "FParentID<>0 and FHide=0 order by fname"));
    });
    startList(0);
}

void Tfrmsalebillmanagement::sbsearchClick()
{
    const SaleListKind k = kind();
    const SaleListKindDef &def = SaleListKindOf(k);
    // The footer is made visible before the right is checked, so it shows even when the search is
    // refused.
    advgrid->setFooterVisible(true);
    if (!CheckPermissionOrTell(def.right(10), this))
        return;
    // Only styles "0" (one row per line) and "1" (one row per bill) load a list. Any other value
    // skips loading, but the query is still logged below.
    const QString style = SysParas.BILLSHOWSTYLE.trimmed();
    if (style == QLatin1String("0") || style == QLatin1String("1")) {
        const SaleListView view =
            style == QLatin1String("0") ? SaleListView::Lines : SaleListView::Bills;
        const ListMember &member = SaleListMember(k, view);
        const DateRange range{dtpfrom->date(), dtpto->date()};
        const QString words = edsearchtext->currentText().trimmed();
        // Subtotals need both the check box and at least one subtotal pass defined for the chosen
        // list member.
        const bool subtotals = cbshowxiaoji->isChecked() && !member.subtotalPasses.empty();
        ReportErrors(this, [&] {
            Db &db = frmData->db();
            // The running read is stopped first, so an earlier search cannot keep filling a grid
            // whose columns are about to be reloaded.
            listReading().stop();
            LoadGridColumns(db, *advgrid, QString::fromUtf8(member.gridKey), 3);
            // Order lines are ticked for labels in 选择, which the shipped layout hides.
            const int check = FindGridCol(*advgrid, QStringLiteral("FCHECK"));
            // FindGridCol gives a value of 0 or less when the column is missing. Only a found
            // FCHECK column with zero width is widened to 45.
            if (check > 0 && advgrid->colWidth(check) == 0)
                advgrid->setColWidth(check, 45);
            // Without this right, SaleListMaker limits the list to what SysParas.UserName may see.
            const bool seesAll = CheckPermission(kSeeOtherMakersRight);
            // The first screen of lines shows at once, the rest while the user looks.
            listReading().start(db, member, range, words,
                                SaleListMaker(k, seesAll, SysParas.UserName), subtotals);
        });
    }
    // This is a separate ReportErrors, so the query is logged even when loading the list raised an
    // error.
    ReportErrors(this, [&] {
        WriteOperationLog(BillParas.*def.logModule, QStringLiteral("查询"), QString());
    });
}

void Tfrmsalebillmanagement::advgridDblClick()
{
    const QString id = currentBillId();
    if (id.isEmpty())
        return;
    const SaleListKindDef &def = SaleListKindOf(kind());
    // The bill number is passed as a lambda, so it is only read from the table if
    // openRegisteredBill asks for it.
    openRegisteredBill(
        def.editor, def.caption, kNoRight, BillParas.*def.logModule,
        [&] { return billField(QStringLiteral("fbillno"), id); }, id);
}

void Tfrmsalebillmanagement::sbnewbillClick()
{
    const SaleListKindDef &def = SaleListKindOf(kind());
    newBill(def.right(11), def.editor, def.caption, BillParas.*def.logModule);
}

void Tfrmsalebillmanagement::sbdeleteClick()
{
    const QString id = currentBillId();
    if (id.isEmpty())
        return;
    const SaleListKind k = kind();
    const SaleListKindDef &def = SaleListKindOf(k);
    if (!CheckPermissionOrTell(def.right(12), this))
        return;
    // The bill is captured as listed before the question, so confirmDelete and DeleteListedBill
    // work on what the user saw in the row.
    const ShownBill listed = listedBill(id.toLongLong());
    confirmDelete(
        listed, listedTable(),
        [&] {
            // The status is read fresh from the table. When SaleListDeleteRefusal gives a reason,
            // it is shown and the question comes back empty.
            const QString refusal =
                SaleListDeleteRefusal(k, billField(QStringLiteral("FBillStatus"), id));
            if (!refusal.isEmpty()) {
                Msg::info(refusal, this);
                return QString();
            }
            // The question is the kind's deleteQuestion text followed by the bill number, a dash,
            // the stored customer and the closing "】吗？".
            return QString::fromUtf8(def.deleteQuestion) + listed.billNo.trimmed() +
                   QLatin1Char('-') + billField(QStringLiteral("fcs"), id) +
                   QStringLiteral("】吗？");
        },
        [&] { return DeleteListedBill(frmData->db(), k, listed); });
}

void Tfrmsalebillmanagement::sbexcelClick()
{
    exportList(SaleListKindOf(kind()).right(13));
}

void Tfrmsalebillmanagement::nprintClick()
{
    // Printing from a row needs an FInterID column in the grid and the Delivery kind; otherwise it
    // returns with no message.
    if (FindGridCol(*advgrid, QStringLiteral("FInterID")) <= 0 || kind() != SaleListKind::Delivery)
        return;
    if (!CheckPermissionOrTell(110213, this))
        return;
    const QString id = currentBillId();
    if (id.isEmpty())
        return;
    // The row and the listed bill are captured before the modal dialog, so the redraw below
    // targets the row that was printed.
    const int row = advgrid->row();
    const ShownBill listed = listedBill(id.toLongLong());
    ReportErrors(this, [&] {
        Tfrmbillprintselect dialog(this);
        dialog.l_InterID = id;
        dialog.l_Shown = {listed};
        dialog.l_GongnengID = 103;
        dialog.l_IfPreview = 1;
        dialog.l_Log = PrintLog{BillParas.BillName_ss, QStringLiteral("打印"), listed.billNo};
        ModalDialogs::exec(dialog);
    });
    // The redraw has its own ReportErrors, so it still runs when the print dialog raised an error.
    ReportErrors(this, [&] {
        // Whatever the dialog did, the row shows what is stored now.
        showStoredBill(row, listed, listedTable());
    });
}

void Tfrmsalebillmanagement::nlabelprintClick()
{
    if (!CheckPermissionOrTell(110113, this))
        return;
    if (kind() != SaleListKind::Order) {
        Msg::info(QStringLiteral("只能在销售订单查询中才能进行批量打印标签！"), this);
        return;
    }
    // Style "1" shows one row per bill, which has no order lines to tick. Labels need the
    // one-row-per-line layout.
    if (SysParas.BILLSHOWSTYLE.trimmed() == QLatin1String("1")) {
        Msg::info(QStringLiteral("请在参数设置中将数据展示方式更改为“直列方式”，才能选择订单项进行"
                                 "标签打印！"),
                  this);
        return;
    }
    const int idCol = FindGridCol(*advgrid, QStringLiteral("FINTERID"));
    const int lineCol = FindGridCol(*advgrid, QStringLiteral("FENTRYID"));
    const int checkCol = FindGridCol(*advgrid, QStringLiteral("FCHECK"));
    std::vector<std::pair<qint64, int>> lines;
    std::vector<ShownBill> orders; // as listed: the run prints their lines only while so stored
    // If any of the three columns is missing, nothing is collected, and the message below about
    // empty selection is shown.
    if (idCol > 0 && lineCol > 0 && checkCol > 0) {
        for (int r = 1; r <= advgrid->lastDataRow(); ++r) {
            // Rows without a check box (subtotals, the footer) and unticked rows are skipped. Rows
            // whose ids do not parse are also left out.
            if (!advgrid->hasCheckBox(checkCol, r) || !advgrid->isChecked(checkCol, r))
                continue;
            const auto id = KeyFromText(advgrid->cells(idCol, r));
            const auto line = KeyFromText(advgrid->cells(lineCol, r));
            if (!id || !line)
                continue;
            lines.emplace_back(*id, static_cast<int>(*line));
            // Each order is listed once. For example, ticking lines (5,1), (5,2) and (7,1) gives
            // three lines but only orders 5 and 7.
            if (std::none_of(orders.begin(), orders.end(),
                             [&](const ShownBill &o) { return o.id == *id; }))
                orders.push_back(listedBill(*id));
        }
    }
    if (lines.empty()) {
        Msg::info(QStringLiteral("您没有选择需要打印标签的订单项，或者没有录入标签数量，请检查！"),
                  this);
        return;
    }
    ReportErrors(this, [&] {
        Tfrmbillprintselect dialog(this);
        dialog.l_OrderLines = lines;
        dialog.l_Shown = orders;
        // The id "0" is passed because the print works from the l_OrderLines pairs, not from one
        // bill.
        dialog.l_InterID = QStringLiteral("0");
        dialog.l_GongnengID = 102;
        dialog.l_IfPreview = 1;
        dialog.l_IfPrintLabel = 1;
        dialog.l_Log = PrintLog{BillParas.BillName_sd, QStringLiteral("标签打印"),
                                QStringLiteral("销售查单功能")};
        ModalDialogs::exec(dialog);
    });
}

void Tfrmsalebillmanagement::ngridsettingClick()
{
    const QString style = SysParas.BILLSHOWSTYLE.trimmed();
    if (style != QLatin1String("0") && style != QLatin1String("1"))
        return;
    const SaleListView view =
        style == QLatin1String("0") ? SaleListView::Lines : SaleListView::Bills;
    const SaleListKindDef &def = SaleListKindOf(kind());
    QString caption = QString::fromUtf8(def.settingCaption);
    if (view == SaleListView::Bills)
        caption += QLatin1Char('2');
    openListGridSetting(caption, QString::fromUtf8(SaleListMember(kind(), view).gridKey));
}

void Tfrmsalebillmanagement::nsavegridpropertyClick()
{
    saveListLayout(QStringLiteral("销售查单"), nsavegridproperty->text());
}

void Tfrmsalebillmanagement::aptitleDblClick()
{
    if (!CheckPermissionOrTell(0, this))
        return;
    const QString path = FileDialogs::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                                      QStringLiteral("JPG图片格式 (*.JPG *.jpg)"));
    // A cancelled dialog gives an empty path, and a file that vanished in the meantime is ignored.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile file(path);
    QByteArray bytes;
    // A file that cannot be opened leaves the bytes empty. QImage::fromData then gives a null
    // image, so the user gets the "not a picture" message.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (QImage::fromData(bytes).isNull()) {
        Msg::info(QStringLiteral("所选文件不是图片，标题图片没有更换。"), this);
        return;
    }
    // The right may have been withdrawn while the file was being chosen.
    if (!CheckPermissionOrTell(0, this))
        return;
    // Written beside the old picture and renamed over it: a failure leaves the old one whole.
    QDir().mkpath(SysParas.ExePath + QStringLiteral("resource"));
    const QString error = WriteFileDurably(headerPicturePath(), bytes);
    if (!error.isEmpty()) {
        Msg::warning(QStringLiteral("标题图片保存失败。"), error, this);
        return;
    }
    loadTitlePicture();
}

// The status actions on the bill of the current row, through the status service with the traits
// of the listed kind: its rights, refusals and question, and a void that takes the kind's own
// generated stock bill along (an order has none).
void Tfrmsalebillmanagement::statusAction(int which)
{
    // The int is cast back to the command that the n*Click handlers passed in.
    const auto command = static_cast<BillStatusCommand>(which);
    if (FindGridCol(*advgrid, QStringLiteral("FInterID")) <= 0)
        return;
    const SaleListKind k = kind();
    // Sign-back and mark-paid apply to delivery notes only. For other kinds they return with no
    // message.
    const bool deliveryOnly =
        command == BillStatusCommand::SignBack || command == BillStatusCommand::MarkPaid;
    if (deliveryOnly && k != SaleListKind::Delivery)
        return;
    const BillTraits &traits = k == SaleListKind::Return  ? ReturnTraits()
                               : k == SaleListKind::Order ? OrderTraits()
                                                          : DeliveryNoteTraits();
    // The right checked is the one the kind's traits give for this command's action.
    if (!CheckPermissionOrTell(traits.right(StatusCommandDef(command).action), this))
        return;
    const QString id = currentBillId();
    if (id.isEmpty())
        return;
    const int row = advgrid->row();
    const ShownBill listed = listedBill(id.toLongLong());
    ReportErrors(this, [&] {
        QString refused;
        // When the service refuses the command, it fills `refused`, and showStoredBill receives
        // that reason together with the stored state.
        RunAskedStatusCommand(this, traits, command, listed, &refused);
        // The row shows what is stored now, also when another workstation got there first.
        showStoredBill(row, listed, listedTable(), true, refused);
    });
}

void Tfrmsalebillmanagement::nqianhuiClick()
{
    statusAction(static_cast<int>(BillStatusCommand::SignBack));
}

void Tfrmsalebillmanagement::nshoukuanClick()
{
    statusAction(static_cast<int>(BillStatusCommand::MarkPaid));
}

void Tfrmsalebillmanagement::nfanshenClick()
{
    statusAction(static_cast<int>(BillStatusCommand::Reopen));
}

void Tfrmsalebillmanagement::nzuofeiClick()
{
    statusAction(static_cast<int>(BillStatusCommand::Void));
}

// type 1, 2: TfrmSaleBatch in that mode; 3: the batch status change. Delivery notes only.
void Tfrmsalebillmanagement::openBatch(int right, int type, const char *caption)
{
    // Any kind other than delivery notes returns with no message, whatever the type.
    if (kind() != SaleListKind::Delivery)
        return;
    if (!CheckPermissionOrTell(right, this))
        return;
    // The opening is logged as every function's is; what the window prints, signs back or
    // changes is logged by the run that does it, and only when it did.
    ReportErrors(this, [&] {
        WriteOperationLog(QString::fromUtf8(caption), QStringLiteral("进入功能"), QString());
    });
    ReportErrors(this, [&] {
        // The window is owned here and deleted when the lambda ends, after the modal run returns.
        std::unique_ptr<SaleBatchWindow> window;
        if (type == 3) {
            window = std::make_unique<TfrmSaleBatchUpdateStatus>(this);
        } else {
            auto batch = std::make_unique<TfrmSaleBatch>(this);
            batch->l_TYPE = type;
            window = std::move(batch);
        }
        // The batch window starts from this list's dates. Its own FormShow and search run when it
        // is shown.
        window->dtpfrom->setDate(dtpfrom->date());
        window->dtpto->setDate(dtpto->date());
        ModalDialogs::exec(*window);
    });
}

void Tfrmsalebillmanagement::nbatchprintClick()
{
    openBatch(110213, 1, "批量打印");
}

void Tfrmsalebillmanagement::nbatchqianhuiClick()
{
    openBatch(110216, 2, "批量签回");
}

void Tfrmsalebillmanagement::nbatchupdatestatusClick()
{
    openBatch(110219, 3, "批量更改单据状态");
}

} // namespace vorda
