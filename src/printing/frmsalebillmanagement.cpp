/*
 * Searches stored sales bills (delivery notes, returns or orders) by date range and search words
 * and lists them in a grid, from which a row's bill is opened, created, deleted, exported, printed
 * or given a status command. The constructor builds the title bands, the search row, the tool bar,
 * the "more" menu and the grid, and the first show runs FormShow, which fills the search
 * suggestions, resets the kind and dates and searches once. The edtype index, read through kind(),
 * picks the SaleListKindDef that every action takes its table, rights, editor and log module from.
 * BILLSHOWSTYLE "0" or "1" picks the line or bill view of the list. Prints go through a modal
 * Tfrmbillprintselect, and status changes go through the status service, after which the row's
 * status cell is read again from the database.
 */
#include "printing/frmsalebillmanagement.h"

#include "base/DataModule.h"
#include "base/DurableFiles.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "bills/BillStatusService.h"
#include "bills/BillTraits.h"
#include "db/frmgridsetting.h"
#include "printing/frmbillprintselect.h"
#include "printing/frmsalebatch.h"
#include "printing/ui_BillListGrid.h"
#include "reports/ReportRows.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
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
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace vorda {

namespace {

// One hint, shown both as the search box's tooltip and as its placeholder text.
const char *const kSearchHint = "录入单据上的内容试试吧。可输入多个条件，以空格分隔";

using PictureBand = TitleBand;

// Buttons take a Latin-1 object name and a UTF-8 caption and tooltip, with auto-default turned
// off.
QPushButton *newButton(const char *name, const char *text, const char *hint, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setAutoDefault(false);
    return b;
}

// Items appear in the menu in the order of these calls, so the order of the newItem calls in the
// constructor is the menu's order.
QAction *newItem(QMenu *menu, const char *name, const char *caption)
{
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The file that aptitleDblClick overwrites with the chosen picture.
QString headerPicturePath()
{
    return QueryTitlePicturePath();
}

QString tell(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// WA_DeleteOnClose deletes the window when it closes, so no one may keep a plain pointer to it
// after that.
Tfrmsalebillmanagement::Tfrmsalebillmanagement(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tfrmsalebillmanagement"));
    setWindowTitle(QStringLiteral("查找历史单据(销售)"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(kMinWidth);
    resize(1000, 600);

    // Header: the title band, then the search fields.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("pheader"));
    aptitle = new PictureBand(header);
    aptitle->setObjectName(QStringLiteral("aptitle"));
    aptitle->setFixedHeight(34);
    auto *title = new QLabel(QStringLiteral(" 销售历史单据 - 查找"), aptitle);
    title->setObjectName(QStringLiteral("ltitle"));
    // The title font is the label's own font, 4 points larger and bold.
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    auto *topRow = new QHBoxLayout(aptitle);
    topRow->setContentsMargins(8, 0, 8, 0);
    topRow->addWidget(title);
    topRow->addStretch(1);

    aptitle2 = new PictureBand(header);
    aptitle2->setObjectName(QStringLiteral("aptitle2"));
    aptitle2->setFixedHeight(38);
    edsearchtext = new QComboBox(aptitle2);
    edsearchtext->setObjectName(QStringLiteral("edsearchtext"));
    // Editable with NoInsert: typed words never join the drop-down list, which holds only the
    // names loaded in FormShow.
    edsearchtext->setEditable(true);
    edsearchtext->setInsertPolicy(QComboBox::NoInsert);
    edsearchtext->setMinimumWidth(260);
    edsearchtext->setToolTip(tell(kSearchHint));
    edsearchtext->lineEdit()->setPlaceholderText(tell(kSearchHint));
    dtpfrom = NewDatePicker(QStringLiteral("dtpfrom"), aptitle2);
    dtpto = NewDatePicker(QStringLiteral("dtpto"), aptitle2);
    // The quick-date button sets both pickers, and its picked signal runs a search.
    spkuaijie = new QuickDateButton(dtpfrom, dtpto, QuickDateButton::Items::All, aptitle2,
                                    QStringLiteral("spkuaijie"));
    pmdate = spkuaijie->popupMenu();
    pmdate->setObjectName(QStringLiteral("pmdate"));
    sbsearch = newButton("sbsearch", "搜索(刷新)", "搜索", aptitle2);
    auto *searchRow = new QHBoxLayout(aptitle2);
    searchRow->setContentsMargins(8, 2, 8, 2);
    searchRow->setSpacing(4);
    searchRow->addWidget(new QLabel(QStringLiteral("检索内容:"), aptitle2));
    searchRow->addWidget(edsearchtext, 1);
    searchRow->addWidget(new QLabel(QStringLiteral("从"), aptitle2));
    searchRow->addWidget(dtpfrom);
    searchRow->addWidget(new QLabel(QStringLiteral("到"), aptitle2));
    searchRow->addWidget(dtpto);
    searchRow->addWidget(spkuaijie);
    searchRow->addWidget(sbsearch);

    aptitle3 = new PictureBand(header);
    aptitle3->setObjectName(QStringLiteral("aptitle3"));
    aptitle3->setFixedHeight(4);

    // Tool bar above the grid.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ptool"));
    auto *barCaption = new QLabel(QStringLiteral("   单据列表 (双击打开单据)"), bar);
    edtype = new QComboBox(bar);
    edtype->setObjectName(QStringLiteral("edtype"));
    // The item order is what kind() maps back: index 0 Delivery, 1 Return, 2 Order. Reordering
    // these items means changing kind() too.
    for (SaleListKind k : {SaleListKind::Delivery, SaleListKind::Return, SaleListKind::Order})
        edtype->addItem(QString::fromUtf8(SaleListKindOf(k).caption));
    cbshowxiaoji = new QCheckBox(QStringLiteral("显示小计"), bar);
    cbshowxiaoji->setObjectName(QStringLiteral("cbshowxiaoji"));
    sbnewbill = newButton("sbnewbill", "新增", "新增单据", bar);
    sbdelete = newButton("sbdelete", "删除", "删除选中的单据", bar);
    sbexcel = newButton("sbexcel", "导出", "导出EXCEL", bar);
    sbmore = newButton("sbmore", "更多", "更多其它功能", bar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 2, 4, 2);
    barRow->setSpacing(4);
    barRow->addWidget(barCaption);
    barRow->addSpacing(12);
    barRow->addWidget(new QLabel(QStringLiteral("单据类型:"), bar));
    barRow->addWidget(edtype);
    barRow->addWidget(cbshowxiaoji);
    barRow->addStretch(1);
    barRow->addWidget(sbnewbill);
    barRow->addWidget(sbdelete);
    barRow->addWidget(sbexcel);
    barRow->addWidget(sbmore);

    pmmore = new QMenu(this);
    pmmore->setObjectName(QStringLiteral("pmmore"));
    nprint = newItem(pmmore, "nprint", "打印 - 送货单");
    nqianhui = newItem(pmmore, "nqianhui", "签回 - 送货单");
    nbatchprint = newItem(pmmore, "nbatchprint", "批量打印 - 送货单");
    nbatchqianhui = newItem(pmmore, "nbatchqianhui", "批量签回 - 送货单");
    // The batch sign-back item stays connected to its handler but is not shown in the menu.
    nbatchqianhui->setVisible(false);
    nbatchupdatestatus = newItem(pmmore, "nbatchupdatestatus", "批量更改单据状态 - 送货单");
    pmmore->addSeparator();
    ngridsetting = newItem(pmmore, "ngridsetting", "表格属性设置");
    nsavegridproperty = newItem(pmmore, "nsavegridproperty", "保存表格宽度和列顺序");
    pmmore->addSeparator();
    nfanshen = newItem(pmmore, "nfanshen", "反审(标记为未打印)");
    nshoukuan = newItem(pmmore, "nshoukuan", "标记为已收款(送货单有效)");
    nzuofei = newItem(pmmore, "nzuofei", "作废");
    pmmore->addSeparator();
    nlabelprint = newItem(pmmore, "nlabelprint", "特殊应用：批量标签打印");

    // The grid is read-only and selects whole rows. Its footer carries totals, and sbsearchClick
    // switches it back on on every search.
    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are aligned as their column's layout row says (falign).
    advgrid->setAlignFromSettings(true);
    advgrid->setFooterVisible(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bands = new QVBoxLayout(header);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);
    bands->addWidget(aptitle);
    bands->addWidget(aptitle2);
    bands->addWidget(aptitle3);
    layout->addWidget(header);
    layout->addWidget(bar);
    layout->addWidget(advgrid, 1);

    // The filter turns a double-click on the title band into a picture change and Enter in the end
    // date into a search.
    aptitle->installEventFilter(this);
    dtpto->installEventFilter(this);
    connect(sbsearch, &QPushButton::clicked, this, &Tfrmsalebillmanagement::sbsearchClick);
    connect(spkuaijie, &QuickDateButton::picked, this, [this] { sbsearchClick(); });
    // Every change of kind reloads the list, which is why FormShow blocks this signal while it
    // resets the index.
    connect(edtype, &QComboBox::currentIndexChanged, this, [this] { sbsearchClick(); });
    connect(sbnewbill, &QPushButton::clicked, this, &Tfrmsalebillmanagement::sbnewbillClick);
    connect(sbdelete, &QPushButton::clicked, this, &Tfrmsalebillmanagement::sbdeleteClick);
    connect(sbexcel, &QPushButton::clicked, this, &Tfrmsalebillmanagement::sbexcelClick);
    connect(sbmore, &QPushButton::clicked, this, [this] { pmmore->popup(QCursor::pos()); });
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
    // Data rows start at 1 (the label run reads rows 1 to lastDataRow), so a double-click on row 0
    // opens nothing.
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        if (row >= 1)
            advgridDblClick();
    });
}

// shown_ makes FormShow run on the first show only. A later show, such as after a restore, keeps
// the user's search.
void Tfrmsalebillmanagement::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

// Returning true consumes the event, so the title band never sees that double-click and the date
// edit never gets that Enter key.
bool Tfrmsalebillmanagement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == aptitle && event->type() == QEvent::MouseButtonDblClick) {
        aptitleDblClick();
        return true;
    }
    if (watched == dtpto && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            sbsearchClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Any other index, including -1 for an empty box, is taken as Delivery.
SaleListKind Tfrmsalebillmanagement::kind() const
{
    const int i = edtype->currentIndex();
    return i == 1 ? SaleListKind::Return : i == 2 ? SaleListKind::Order : SaleListKind::Delivery;
}

// An empty id means the current row has no bill, and every caller then does nothing.
QString Tfrmsalebillmanagement::currentBillId() const
{
    return ListRowBillId(*advgrid, advgrid->row());
}

// Reads one field of the bill's row in the current kind's table, matched on FInterID. A
// non-numeric id converts to 0.
QString Tfrmsalebillmanagement::billField(const QString &field, const QString &id) const
{
    const SaleListKindDef &k = SaleListKindOf(kind());
    return GetFieldValue(frmData->db(), QLatin1String(k.table), field,
                         QStringLiteral(" where FInterID=?"), {id.toLongLong()});
}

void Tfrmsalebillmanagement::loadTitlePicture()
{
    LoadQueryTitlePicture({aptitle, aptitle2, aptitle3});
}

// Focus goes to the start date first, so a user can type a date right away.
void Tfrmsalebillmanagement::FormShow()
{
    dtpfrom->setFocus();
    // A failed suggestion query is reported but does not stop the rest of the setup. The names
    // come sorted and without duplicates, and only rows with FParentID<>0 and FHide=0 are taken.
    ReportErrors(this, [this] {
        Query q = frmData->db().query(QStringLiteral(
            "select distinct fname from picuslink where FParentID<>0 and FHide=0 order by fname"));
        QStringList names;
        while (q.next())
            names << q.text(0);
        edsearchtext->clear();
        edsearchtext->addItems(names);
        // Clearing the edit text leaves the box empty instead of showing the first loaded name.
        edsearchtext->setEditText(QString());
    });
    loadTitlePicture();
    if (width() < kMinWidth)
        resize(kMinWidth, height());
    {
        // Without the blocker, setting index 0 would search with the old dates. This way the
        // single search at the end uses the new range.
        const QSignalBlocker quiet(edtype);
        edtype->setCurrentIndex(0);
    }
    // The range ends today and starts AutoSearchDays(...) days earlier, so a result of 30 on the
    // 31st of a month starts it on the 1st.
    dtpfrom->setDate(Today().addDays(-AutoSearchDays(SysParas.AutoSearchDay)));
    dtpto->setDate(Today());
    sbsearchClick();
}

// Reloads the list for the current kind, view, date range and words, then logs a query entry.
void Tfrmsalebillmanagement::sbsearchClick()
{
    const SaleListKind k = kind();
    const SaleListKindDef &def = SaleListKindOf(k);
    advgrid->setFooterVisible(true);
    if (!CheckPermissionOrTell(def.right(10), this))
        return;
    // With a style other than "0" or "1" the grid is left as it is, but the query is still logged.
    const QString style = SysParas.BILLSHOWSTYLE.trimmed();
    if (style == QLatin1String("0") || style == QLatin1String("1")) {
        const SaleListView view =
            style == QLatin1String("0") ? SaleListView::Lines : SaleListView::Bills;
        const ListMember &member = SaleListMember(k, view);
        const DateRange range{dtpfrom->date(), dtpto->date()};
        const QString words = edsearchtext->currentText().trimmed();
        // Subtotals are shown only when the box is ticked and the member has subtotal passes. With
        // none, the tick is ignored.
        const bool subtotals = cbshowxiaoji->isChecked() && !member.subtotalPasses.empty();
        ReportErrors(this, [&] {
            Db &db = frmData->db();
            LoadGridColumns(db, *advgrid, QString::fromUtf8(member.gridKey), 3);
            // Order lines are ticked for labels in 选择, which the shipped layout hides.
            const int check = FindGridCol(*advgrid, QStringLiteral("FCHECK"));
            if (check > 0 && advgrid->colWidth(check) == 0)
                advgrid->setColWidth(check, 45);
            // Whether the user may see bills made by others. It is passed to the search together
            // with SysParas.UserName.
            const bool seesAll = CheckPermission(kSeeOtherMakersRight);
            FillListGrid(*advgrid,
                         SearchSaleList(db, k, view, range, words, seesAll, SysParas.UserName),
                         subtotals);
        });
    }
    // The log is written in its own ReportErrors, so a failed grid load still logs the query.
    ReportErrors(this, [&] {
        WriteOperationLog(BillParas.*def.logModule, QStringLiteral("查询"), QString());
    });
}

// Opens the current row's bill in the editor registered under the kind's editor name, logging the
// edit with its bill number first.
void Tfrmsalebillmanagement::advgridDblClick()
{
    const QString id = currentBillId();
    if (id.isEmpty())
        return;
    const SaleListKindDef &def = SaleListKindOf(kind());
    const BillOpener *opener = FindBillOpener(QLatin1String(def.editor));
    // No opener is registered for this kind, so the user is told the bill cannot be opened here.
    if (!opener) {
        Msg::info(QStringLiteral("本程序不含%1窗口，无法打开这张单据。")
                      .arg(QString::fromUtf8(def.caption)),
                  this);
        return;
    }
    ReportErrors(this, [&] {
        WriteOperationLog(BillParas.*def.logModule, QStringLiteral("编辑"),
                          billField(QStringLiteral("fbillno"), id));
        (*opener)(id, this);
    });
}

// Opens the kind's editor empty, to enter a new bill, after checking the kind's right.
void Tfrmsalebillmanagement::sbnewbillClick()
{
    const SaleListKindDef &def = SaleListKindOf(kind());
    if (!CheckPermissionOrTell(def.right(11), this))
        return;
    const ModalWindowFactory *factory = FindModalWindow(QLatin1String(def.editor));
    if (!factory) {
        Msg::info(
            QStringLiteral("本程序不含%1窗口，无法新增单据。").arg(QString::fromUtf8(def.caption)),
            this);
        return;
    }
    ReportErrors(this, [&] {
        // QPointer turns null if the editor destroys itself during exec, so the guard then deletes
        // nothing. Otherwise the guard deletes it, also when exec throws.
        QPointer<QDialog> editor((*factory)());
        const auto free = qScopeGuard([&editor] { delete editor.data(); });
        WriteOperationLog(BillParas.*def.logModule, QStringLiteral("新增"), QString());
        ModalDialogs::exec(*editor);
    });
}

// Deletes the current row's bill after the status check and a confirmation, then reloads the list.
void Tfrmsalebillmanagement::sbdeleteClick()
{
    const QString id = currentBillId();
    if (id.isEmpty())
        return;
    const SaleListKind k = kind();
    const SaleListKindDef &def = SaleListKindOf(k);
    if (!CheckPermissionOrTell(def.right(12), this))
        return;
    QString question;
    // The question stays empty when the bill's status is refused, and asked is false when reading
    // the fields failed. In both cases the user is not asked.
    const bool asked = ReportErrors(this, [&] {
        const QString refusal =
            SaleListDeleteRefusal(k, billField(QStringLiteral("FBillStatus"), id));
        if (!refusal.isEmpty()) {
            Msg::info(refusal, this);
            return;
        }
        // The question is the kind's delete text, then the bill number, '-', the fcs field and the
        // closing words.
        question = QString::fromUtf8(def.deleteQuestion) +
                   billField(QStringLiteral("fbillno"), id) + QLatin1Char('-') +
                   billField(QStringLiteral("fcs"), id) + QStringLiteral("】吗？");
    });
    if (!asked || question.isEmpty())
        return;
    if (Msg::ask(question, this)) {
        ReportErrors(this, [&] {
            // A non-empty result is the reason the delete was refused, and it is shown to the
            // user.
            const QString refused = DeleteListedBill(frmData->db(), k, id.toLongLong());
            if (!refused.isEmpty())
                Msg::info(refused, this);
        });
    }
    // The list is reloaded whether the user confirmed or not, and whether the delete succeeded or
    // not.
    sbsearchClick();
}

// Exports the grid as shown, titled with the kind's caption, after checking the kind's export
// right.
void Tfrmsalebillmanagement::sbexcelClick()
{
    const SaleListKindDef &def = SaleListKindOf(kind());
    if (!CheckPermissionOrTell(def.right(13), this))
        return;
    ExportBillList(this, sbexcel, *advgrid, edtype->currentText());
}

// Prints or previews the current delivery note through the print dialog (kind 103, preview set).
// It needs a FInterID column and the Delivery list.
void Tfrmsalebillmanagement::nprintClick()
{
    if (FindGridCol(*advgrid, QStringLiteral("FInterID")) <= 0 || kind() != SaleListKind::Delivery)
        return;
    if (!CheckPermissionOrTell(110213, this))
        return;
    const QString id = currentBillId();
    if (id.isEmpty())
        return;
    // The row is saved before the dialog opens, so the status cell written afterwards belongs to
    // this bill even if the current row has moved.
    const int row = advgrid->row();
    ReportErrors(this, [&] {
        Tfrmbillprintselect dialog(this);
        // Only l_InterID is set, so the dialog takes the bill as shown with no stamp and no
        // number.
        dialog.l_InterID = id;
        dialog.l_GongnengID = 103;
        dialog.l_IfPreview = 1;
        ModalDialogs::exec(dialog);
    });
    // This second block runs even when the dialog failed, so the row is refreshed and the print is
    // logged in every case.
    ReportErrors(this, [&] {
        // Whatever the dialog did, the row shows the status the bill has now.
        const int status = FindGridCol(*advgrid, QStringLiteral("FBillStatus"));
        if (status > 0)
            advgrid->setCells(status, row, billField(QStringLiteral("FBillStatus"), id));
        WriteOperationLog(BillParas.BillName_ss, QStringLiteral("打印"),
                          billField(QStringLiteral("fbillno"), id));
    });
}

// Sends the ticked order lines to the print dialog as a label run of kind 102.
void Tfrmsalebillmanagement::nlabelprintClick()
{
    if (!CheckPermissionOrTell(110113, this))
        return;
    if (kind() != SaleListKind::Order) {
        Msg::info(QStringLiteral("只能在销售订单查询中才能进行批量打印标签！"), this);
        return;
    }
    // The bill view "1" has one row per bill, and lines can only be ticked in the line view.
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
    // A row counts only if it has a tick box that is ticked and both of its keys parse. For
    // example, ticked rows 1 and 3 holding 501/1 and 501/2 give {(501,1),(501,2)}.
    if (idCol > 0 && lineCol > 0 && checkCol > 0) {
        for (int r = 1; r <= advgrid->lastDataRow(); ++r) {
            if (!advgrid->hasCheckBox(checkCol, r) || !advgrid->isChecked(checkCol, r))
                continue;
            const auto id = KeyFromText(advgrid->cells(idCol, r));
            const auto line = KeyFromText(advgrid->cells(lineCol, r));
            if (id && line)
                lines.emplace_back(*id, static_cast<int>(*line));
        }
    }
    // Nothing was ticked, or no ticked row had readable keys.
    if (lines.empty()) {
        Msg::info(QStringLiteral("您没有选择需要打印标签的订单项，或者没有录入标签数量，请检查！"),
                  this);
        return;
    }
    ReportErrors(this, [&] {
        Tfrmbillprintselect dialog(this);
        dialog.l_OrderLines = lines;
        // l_InterID is "0" because the lines carry their own bill ids.
        dialog.l_InterID = QStringLiteral("0");
        dialog.l_GongnengID = 102;
        dialog.l_IfPreview = 1;
        dialog.l_IfPrintLabel = 1;
        ModalDialogs::exec(dialog);
        // The log sits in the same ReportErrors after exec, so a dialog that throws leaves the
        // label run unlogged.
        WriteOperationLog(BillParas.BillName_sd, QStringLiteral("标签打印"),
                          QStringLiteral("销售查单功能"));
    });
}

// Opens the grid settings of the current kind and view. The bill view's caption gets a '2'
// appended, so a caption X becomes X2.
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
    ReportErrors(this, [&] {
        OpenGridSetting(this, caption, QString::fromUtf8(SaleListMember(kind(), view).gridKey),
                        QStringLiteral("REPORT"));
    });
}

// Reports its own failure with the exception's text, and shows the success message only after both
// the save and the log succeeded.
void Tfrmsalebillmanagement::nsavegridpropertyClick()
{
    // The layout is shared by every user: only an administrator changes it.
    if (!CheckPermissionOrTell(0, this))
        return;
    try {
        SaveGridColumnLayout(frmData->db(), *advgrid);
        WriteOperationLog(QStringLiteral("销售查单"), QStringLiteral("其它"),
                          nsavegridproperty->text());
        Msg::info(QStringLiteral("表格的宽度和列顺序保存成功。"), this);
    } catch (const std::exception &e) {
        Msg::warning(QStringLiteral("表格的宽度和列顺序保存失败。"), ErrorText(e), this);
    }
}

// Replaces the title picture with a chosen JPG after a right check (0), then reloads the bands.
void Tfrmsalebillmanagement::aptitleDblClick()
{
    if (!CheckPermissionOrTell(0, this))
        return;
    const QString path = FileDialogs::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                                      QStringLiteral("JPG图片格式 (*.JPG *.jpg)"));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // A file that cannot be opened leaves bytes empty, which decodes to a null image and is
    // refused below like a non-picture.
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (QImage::fromData(bytes).isNull()) {
        Msg::info(QStringLiteral("所选文件不是图片，标题图片没有更换。"), this);
        return;
    }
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
    // The command travels as an int and is cast back here, so the int must be a BillStatusCommand
    // value.
    const auto command = static_cast<BillStatusCommand>(which);
    if (FindGridCol(*advgrid, QStringLiteral("FInterID")) <= 0)
        return;
    const SaleListKind k = kind();
    // Sign-back and mark-paid are for delivery notes only, and on any other list they do nothing.
    const bool deliveryOnly =
        command == BillStatusCommand::SignBack || command == BillStatusCommand::MarkPaid;
    if (deliveryOnly && k != SaleListKind::Delivery)
        return;
    const BillTraits &traits = k == SaleListKind::Return  ? ReturnTraits()
                               : k == SaleListKind::Order ? OrderTraits()
                                                          : DeliveryNoteTraits();
    // The right checked is the command's action in the chosen kind's traits.
    if (!CheckPermissionOrTell(traits.right(StatusCommandDef(command).action), this))
        return;
    const QString id = currentBillId();
    if (id.isEmpty())
        return;
    const int row = advgrid->row();
    ReportErrors(this, [&] {
        Db &db = frmData->db();
        // The decision is made before anything changes: Refused shows its message and stops, Ask
        // stops if the user declines, and any other kind runs at once.
        const BillStatusDecision decision = DecideStatusCommand(db, traits, command, id);
        if (decision.kind == BillStatusDecision::Refused) {
            Msg::info(decision.message, this);
            return;
        }
        if (decision.kind == BillStatusDecision::Ask && !Msg::ask(decision.message, this))
            return;
        const QString refusal = RunStatusCommand(db, traits, command, id);
        // A refused run still goes on to reread the status below.
        if (!refusal.isEmpty())
            Msg::info(refusal, this);
        // The row shows what the bill holds now, also when another workstation got there first.
        const int status = FindGridCol(*advgrid, QStringLiteral("FBillStatus"));
        if (status > 0)
            advgrid->setCells(status, row, billField(QStringLiteral("FBillStatus"), id));
    });
}

// Each of these four menu handlers passes its own command to statusAction.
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
void Tfrmsalebillmanagement::openBatch(int right, int type, const char *action, const char *memo)
{
    // Batch windows are for delivery notes only, and on another list these items do nothing.
    if (kind() != SaleListKind::Delivery)
        return;
    if (!CheckPermissionOrTell(right, this))
        return;
    ReportErrors(this, [&] {
        // The window lives in this unique_ptr and is deleted when the lambda ends, after exec
        // returns or throws.
        std::unique_ptr<SaleBatchWindow> window;
        if (type == 3) {
            window = std::make_unique<TfrmSaleBatchUpdateStatus>(this);
        } else {
            auto batch = std::make_unique<TfrmSaleBatch>(this);
            batch->l_TYPE = type;
            window = std::move(batch);
        }
        // The batch window starts with the list's current date range.
        window->dtpfrom->setDate(dtpfrom->date());
        window->dtpto->setDate(dtpto->date());
        ModalDialogs::exec(*window);
    });
    // The action is logged in a separate block, so it is logged even if the window failed to open.
    ReportErrors(this, [&] {
        WriteOperationLog(BillParas.BillName_ss, QString::fromUtf8(action),
                          QString::fromUtf8(memo));
    });
}

void Tfrmsalebillmanagement::nbatchprintClick()
{
    openBatch(110213, 1, "打印", "批量打印");
}

void Tfrmsalebillmanagement::nbatchqianhuiClick()
{
    openBatch(110216, 2, "签回", "批量签回");
}

void Tfrmsalebillmanagement::nbatchupdatestatusClick()
{
    openBatch(110219, 3, "其它", "批量更改单据状态");
}

} // namespace vorda
