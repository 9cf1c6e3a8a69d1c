/*
 * A bill editing dialog, shaped by a BillTraits and a list of HeaderFieldDef, that shows a title
 * bar, header fields, a line grid and a bottom panel of totals and an optional receipt panel. On
 * first show FormShow loads the grid columns and drop-down data once, then GetBillStatus reads
 * l_InterID: a stored id loads that bill in view mode, "0" prepares a new numbered bill in edit
 * mode. SetEditState switches every control between view and edit through applyEditState, after
 * CheckEditGate allows it. work_ is marked saved after each load or reset, and close, new bill and
 * previous/next first go through mayDropTypedWork, which may save through SaveBill. Grid hooks
 * send typed cells to cellValidate and refresh the totals.
 */
#include "bills/frmbilleditor.h"

#include "base/DataModule.h"
#include "base/MoneyText.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "base/SysParas.h"
#include "bills/BillStore.h"
#include "bills/BillTitles.h"
#include "bills/LineEditors.h"
#include "db/frmgridsetting.h"
#include "db/frmtitlesetting.h"
#include "ui/CalendarPopup.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/LayoutMinimum.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/TitlePictures.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// Date text for header date fields, used on first show and again when a new bill resets the
// header.
const char *const kDateFormat = "yyyy-MM-dd";
// Background the cell colour hook returns for data cells of columns whose FReadOnly setting is 0.
const QColor kReadOnlyShade(233, 236, 237);

// Shown when CheckEditGate answers Void, and the window stays in its current mode.
const char *const kVoidNoEdit = "本单在【已作废】状态，不能再次编辑！";
// Shown by moveToBill when GetPreNextBill finds no earlier bill; kLastBill is the same for the
// later side.
const char *const kFirstBill = "已到第一张单据！";
const char *const kLastBill = "已到最后一张单据！";
// Both the menu item's caption and the title passed to SaveGridColumnLayoutAsked, so the question
// names the item the user chose.
const char *const kSaveLayoutItem = "保存表格宽度和列顺序";

// Turns the UTF-8 message literals above into QString for the message boxes.
QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// One-to-one mapping from the line rules' editor kinds to the grid's; Default, and any value not
// listed, gives the grid's Default editor.
DataGrid::EditorKind gridEditor(LineEditorKind kind)
{
    switch (kind) {
    case LineEditorKind::Float:
        return DataGrid::EditorKind::Float;
    case LineEditorKind::Date:
        return DataGrid::EditorKind::Date;
    case LineEditorKind::EditBtn:
        return DataGrid::EditorKind::EditBtn;
    case LineEditorKind::Combo:
        return DataGrid::EditorKind::Combo;
    case LineEditorKind::GridDropDown:
        return DataGrid::EditorKind::GridDropDown;
    case LineEditorKind::Default:
        break;
    }
    return DataGrid::EditorKind::Default;
}

// Each total is a sunken, right-aligned label with a minimum width; the object name lets findChild
// locate it later.
QLabel *totalPanel(const char *name, QWidget *parent, int width)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// --- the grid as line cells ---

int GridLineCells::colCount() const
{
    // GridLineCells lets the line rules read and write the grid: each call forwards to grid_, so
    // nothing is cached between calls.
    return grid_.colCount();
}
int GridLineCells::lastRow() const
{
    return grid_.lastDataRow();
}
QString GridLineCells::fieldName(int col) const
{
    // Column 0 holds the line numbers and has no settings, so it, and any column without settings,
    // reports an empty field name.
    const TCols *s = col >= 1 ? grid_.colSettings(col) : nullptr;
    return s ? s->ffieldname : QString();
}
QString GridLineCells::cell(int col, int row) const
{
    return grid_.cells(col, row);
}
void GridLineCells::setCell(int col, int row, const QString &text)
{
    grid_.setCells(col, row, text);
}
qint64 GridLineCells::lineKey(int row) const
{
    // The row key is the stored line's entry id, kept outside the cells; forgetStoredLine sets it
    // back to 0.
    return grid_.rowKey(row);
}
void GridLineCells::setLineKey(int row, qint64 key)
{
    grid_.setRowKey(row, key);
}

// --- construction ---

TfrmBillEditor::TfrmBillEditor(const BillTraits &traits, const std::vector<HeaderFieldDef> &header,
                               QWidget *parent)
    : QDialog(parent), traits_(traits), header_(header)
{
    // The caption comes from the traits, so every bill kind shares this one class.
    setWindowTitle(QString::fromUtf8(traits.windowTitle));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    // At least 900 × 550, and never smaller than its controls need (a larger font, a skin).
    KeepLayoutMinimum(this, QSize(900, 550));
    // The opening size is larger than the 900 × 550 floor, leaving room for the grid.
    resize(1000, 660);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // buildMenus comes after buildGrid because it attaches the grid's context menu to advgrid, and
    // buildBottom reads header_ to decide whether a receipt panel exists.
    buildTitleBar();
    buildHeader();
    buildGrid();
    buildBottom();
    buildMenus();
    // Stacked top to bottom; only the grid has a stretch factor, so it takes all spare height when
    // the window grows.
    layout->addWidget(aptitle);
    layout->addWidget(ptitle);
    layout->addWidget(advgrid, 1);
    layout->addWidget(apbottom);

    // Maps each lower-cased database column to its definition; the pointers point into the member
    // header_, so they hold as long as header_ is not changed. Definitions without a column are
    // left out.
    for (const HeaderFieldDef &d : header_)
        if (d.column)
            byColumn_[QString::fromLatin1(d.column).toLower()] = &d;
    connectBarcodeBox();

    // The function keys act wherever the focus is.
    auto key = [this](Qt::Key k, std::function<void()> f) {
        // Each key gets a window-wide shortcut whose action runs under guarded, like the buttons
        // and menu items.
        auto *s = new QShortcut(QKeySequence(k), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, f] { guarded(f); });
    };
    // The keys click the title bar buttons, so a key does exactly what its button's click handler
    // does, checks included.
    key(Qt::Key_F2, [this] { titleButton(QStringLiteral("spnewbill"))->click(); });
    key(Qt::Key_F3, [this] { titleButton(QStringLiteral("spsavebill"))->click(); });
    key(Qt::Key_F7, [this] { titleButton(QStringLiteral("sppreviewbill"))->click(); });
    key(Qt::Key_F8, [this] { titleButton(QStringLiteral("sbprintbill"))->click(); });
    // F12 starts a new bill as F2 does. (A typed "{" is text, never a command.)
    key(Qt::Key_F12, [this] { titleButton(QStringLiteral("spnewbill"))->click(); });
    // F9 focuses the first of the two barcode boxes that exists and is visible; when neither is,
    // nothing happens.
    key(Qt::Key_F9, [this] {
        // The barcode box: edtiaoma of the delivery note, edsearch of the other bill windows.
        for (const char *box : {"edtiaoma", "edsearch"})
            if (QWidget *w = headerControl(QString::fromLatin1(box)); w && w->isVisible()) {
                w->setFocus();
                return;
            }
    });
}

TfrmBillEditor::~TfrmBillEditor()
{
    // Focus moving while the window is taken down must not reach the handlers: a cell being
    // edited is dropped (hiding the window would store it, through the line rules, into a window
    // half gone), and the customer drop-down goes.
    advgrid->discardEdit();
    delete customerDropDown_;
}

Db &TfrmBillEditor::db() const
{
    return frmData->db();
}

// Every handler wired in this window runs through here, so it runs under ReportErrors with this
// window as parent.
void TfrmBillEditor::guarded(const std::function<void()> &f)
{
    ReportErrors(this, f);
}

// Applies the sales parameters, each switched on by the text "1": barcode mode renames the search
// caption and shows the tools strip, and the recent prices, capitals and weight panels each follow
// their own flag.
void TfrmBillEditor::showSalesBars(QFrame *tools, QWidget *recentPrices)
{
    const bool barcode = SysParas.tiaomastart == QLatin1String("1");
    if (barcode) {
        if (auto *label = findChild<QLabel *>(QStringLiteral("lsearch")))
            label->setText(QStringLiteral("条码(F9):"));
        if (QWidget *search = headerControl(QStringLiteral("edsearch")))
            search->setToolTip(QStringLiteral("请录入或扫入条码"));
    }
    // The header is fixed at 82 pixels high in the sales layout.
    ptitle->setFixedHeight(82);
    apbottom->show();
    recentPrices->setVisible(SysParas.IFSHOW5PRICE == QLatin1String("1"));
    PlaceRecentPricesPanel(recentPrices);
    pdaxieparent->setVisible(SysParas.showdaxie == QLatin1String("1"));
    pweightparent->setVisible(SysParas.SHOWWEIGHT == QLatin1String("1"));
    tools->setVisible(barcode);
}

// Moves existing header controls into two new strips: the function strip gets edzhidan on the left
// and edyewuyuan on the right, and the tools strip gets the search box and two buttons.
TfrmBillEditor::SalesBars TfrmBillEditor::buildSalesBars()
{
    const auto strip = [this](const char *name) {
        auto *f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::StyledPanel);
        auto *row = new QHBoxLayout(f);
        row->setContentsMargins(6, 2, 6, 2);
        row->setSpacing(4);
        return f;
    };
    SalesBars bars;
    bars.function = strip("pfunction");
    moveHeaderField("edzhidan", bars.function->layout());
    // The stretch pushes Panel4, and so edyewuyuan, to the right end of the strip.
    static_cast<QHBoxLayout *>(bars.function->layout())->addStretch(1);
    auto *panel4 = new QWidget(bars.function);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto *right = new QHBoxLayout(panel4);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(4);
    moveHeaderField("edyewuyuan", right);
    bars.function->layout()->addWidget(panel4);

    bars.tools = strip("ptools");
    bars.barcode = new QFrame(bars.tools);
    bars.barcode->setObjectName(QStringLiteral("ptiaoma"));
    auto *barcode = new QHBoxLayout(bars.barcode);
    barcode->setContentsMargins(0, 0, 0, 0);
    barcode->setSpacing(4);
    moveHeaderField("edsearch", barcode);
    // Each tuple holds the object name, the tooltip and caption, and the member that handles the
    // click.
    for (auto [name, hint, handler] :
         {std::tuple{"sbsearch", "搜索", &TfrmBillEditor::sbsearchClick},
          std::tuple{"spselectproduct", "快捷录入产品", &TfrmBillEditor::spselectproductClick}}) {
        auto *b = new QToolButton(bars.barcode);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        // No focus, so clicking a button leaves the focus where it was, in the search box or a
        // cell.
        b->setFocusPolicy(Qt::NoFocus);
        barcode->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    }
    bars.tools->layout()->addWidget(bars.barcode);
    static_cast<QHBoxLayout *>(bars.tools->layout())->addStretch(1);
    // Return in the search box runs the same search as the search button.
    if (auto *search = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edsearch")))) {
        search->setMinimumWidth(160);
        connect(search, &QLineEdit::returnPressed, this,
                [this] { guarded([this] { sbsearchClick(); }); });
    }

    // The tools strip goes just above the grid; the function strip goes below the bottom panel, as
    // the last widget.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->insertWidget(layout->indexOf(advgrid), bars.tools);
    layout->addWidget(bars.function);

    if (auto *number = headerControl(QStringLiteral("edBillNo")))
        number->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffac; }"));

    // The sales windows hide the title text setting item of the more menu.
    if (auto *titles = pm1->findChild<QAction *>(QStringLiteral("mnititlesetting")))
        titles->setVisible(false);
    addStatusMenuItems({{"nfanshen", "反审本单(标记为未打印)", BillStatusCommand::Reopen},
                        {"nzuofei", "作废本单", BillStatusCommand::Void}});
    return bars;
}

void TfrmBillEditor::spselectproductClick()
{
    // Choosing products changes lines, so it needs the edit right.
    if (!CheckPermission(traits().right(BillActionEdit))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    // A cell being edited is finished before the picker covers the window.
    advgrid->commitEdit();
    openProductPicker();
}

void TfrmBillEditor::sbsearchClick()
{
    // Only the trimmed text is searched; with no edsearch line edit nothing happens.
    if (auto *search = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edsearch"))))
        tiaomasearch(search->text().trimmed());
}

void TfrmBillEditor::buildGrid()
{
    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    // Alignment and read-only state of each column come from its stored settings.
    advgrid->setAlignFromSettings(true);
    advgrid->setReadOnlyFromSettings(true);
    advgrid->setEditable(true);
    // Read-only columns are shaded in both modes, so the user sees where typing is refused.
    advgrid->setOnGetCellColor([this](int col, int row) -> std::optional<QColor> {
        // The caption row and the line number column are never shaded.
        if (col < 1 || row < 1)
            return std::nullopt;
        const TCols *s = advgrid->colSettings(col);
        if (s && s->FReadOnly == 0)
            return kReadOnlyShade;
        return std::nullopt;
    });
    // Asked as a cell's editing starts, so the combo list can depend on that row's cells.
    advgrid->setOnGetEditorType([this](int col, int row) {
        if (col < 1)
            return DataGrid::EditorKind::Default;
        const TCols *s = advgrid->colSettings(col);
        if (!s)
            return DataGrid::EditorKind::Default;
        const LineEditorKind kind = lineEditor(*s);
        if (kind == LineEditorKind::Combo) {
            // The list is read anew at each edit; a failure leaves it empty and the editor
            // open for free text.
            advgrid->clearComboItems();
            try {
                advgrid->setComboItems(LineComboItems(db(), s->ffieldname, lineComboContext(row)));
            } catch (...) {
            }
        }
        return gridEditor(kind);
    });
    // The outcome can move the cursor to another column, warn, and refresh the totals.
    advgrid->setOnCellValidate([this](int col, int row, QString &value, bool &valid) {
        Q_UNUSED(valid); // every edit is accepted
        const CellValidateOutcome out = cellValidate(col, row, value);
        // A positive moveToCol sends the cursor to that column of the line.
        if (out.moveToCol > 0)
            moveToLineCell(out.moveToCol);
        if (!out.warning.isEmpty())
            Msg::warning(out.warning, this);
        if (out.refreshTotals) {
            try {
                // The totals count the text just typed: the grid stores it after this hook,
                // so it is stored first here.
                advgrid->setCells(col, row, value);
                RefreshTotals();
                // The window's own line follow-up runs after the totals are updated.
                afterCellValidate(row);
            } catch (...) {
            }
        }
    });
    // Key handling is left to advgridNavigationKey, which decides from the key and modifiers.
    advgrid->setOnNavigationKey([this](int key, Qt::KeyboardModifiers modifiers) {
        return advgridNavigationKey(key, modifiers);
    });
    // A click in the empty area below the last row goes to clickBelowLines with the clicked
    // column.
    advgrid->setOnClickBelowRows([this](int col) { guarded([=, this] { clickBelowLines(col); }); });
    // Blocks of lines can be selected to move them up or down together.
    advgrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(advgrid, &DataGrid::dblClickCell, this,
            [this](int col, int row) { guarded([=, this] { advgridDblClickCell(col, row); }); });
    connect(advgrid, &DataGrid::ellipsClick, this,
            [this](int col, int row) { guarded([=, this] { advgridEllipsClick(col, row); }); });
    connect(advgrid, &DataGrid::editChange, this,
            [this](int col, int row, const QString &) { advgridEditChange(col, row); });
    connect(advgrid, &DataGrid::editingDone, this,
            [this](int col, int row) { advgridEditingDone(col, row); });
}

void TfrmBillEditor::buildBottom()
{
    // The bottom panel: a block of totals on the left, and the receipt panel on the right when
    // header_ defines one.
    apbottom = new QFrame(this);
    apbottom->setObjectName(QStringLiteral("apbottom"));
    apbottom->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(apbottom);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(12);
    auto caption = [](const char *name, const char *text, QWidget *parent) {
        auto *l = new QLabel(QString::fromUtf8(text), parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    // The totals: quantity, amount and weight above, the amount in capitals below.
    auto *totals = new QGridLayout;
    totals->setHorizontalSpacing(4);
    totals->setVerticalSpacing(3);
    totals->addWidget(caption("lpqty", "合计数量:", apbottom), 0, 0);
    pqty = totalPanel("pqty", apbottom, 80);
    totals->addWidget(pqty, 0, 1);
    totals->addWidget(caption("lpamount", "合计金额:", apbottom), 0, 2);
    pamount = totalPanel("pamount", apbottom, 100);
    totals->addWidget(pamount, 0, 3);
    // The weight and capitals sit in their own frames, so showSalesBars can hide each with its
    // caption as one unit.
    pweightparent = new QFrame(apbottom);
    pweightparent->setObjectName(QStringLiteral("pweightparent"));
    auto *weight = new QHBoxLayout(pweightparent);
    weight->setContentsMargins(0, 0, 0, 0);
    weight->setSpacing(4);
    weight->addWidget(caption("lpweight", "合计重量:", pweightparent));
    pweight = totalPanel("pweight", pweightparent, 80);
    weight->addWidget(pweight);
    totals->addWidget(pweightparent, 0, 4);
    pdaxieparent = new QFrame(apbottom);
    pdaxieparent->setObjectName(QStringLiteral("pdaxieparent"));
    auto *capitals = new QHBoxLayout(pdaxieparent);
    capitals->setContentsMargins(0, 0, 0, 0);
    capitals->setSpacing(4);
    capitals->addWidget(caption("lpdaxie", "大写金额:", pdaxieparent));
    pdaxie = totalPanel("pdaxie", pdaxieparent, 260);
    pdaxie->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    capitals->addWidget(pdaxie, 1);
    // The capitals span all five columns of the second row.
    totals->addWidget(pdaxieparent, 1, 0, 1, 5);
    row->addLayout(totals);
    row->addStretch(1);

    // Only when some definition belongs to the Receipt panel is pkuan created here.
    bool hasReceipt = false;
    for (const HeaderFieldDef &d : header_)
        hasReceipt = hasReceipt || d.panel == HeaderPanel::Receipt;
    if (!hasReceipt)
        return;
    // The receipt panel: label and control pairs, two a row.
    pkuan = new QFrame(apbottom);
    pkuan->setObjectName(QStringLiteral("pkuan"));
    pkuan->setFrameShape(QFrame::StyledPanel);
    pkuan->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    receiptLayout_ = new QGridLayout(pkuan);
    receiptLayout_->setContentsMargins(6, 3, 6, 3);
    receiptLayout_->setHorizontalSpacing(4);
    receiptLayout_->setVerticalSpacing(3);
    for (const HeaderFieldDef &d : header_) {
        if (d.panel != HeaderPanel::Receipt)
            continue;
        // Two pairs per row, each pair taking a label column and a control column: pair 0 goes to
        // row 0, columns 0 and 1; pair 1 to row 0, columns 2 and 3; pair 3 to row 1, columns 2 and
        // 3.
        const int r = d.pair / 2;
        const int c = (d.pair % 2) * 2;
        if (d.label)
            receiptLayout_->addWidget(caption(d.label, d.caption, pkuan), r, c);
        QWidget *control = makeControl(d);
        // makeControl's widget is moved into pkuan, so it is laid out and enabled with the receipt
        // panel.
        control->setParent(pkuan);
        control->setMinimumWidth(100);
        receiptLayout_->addWidget(control, r, c + 1);
    }
    row->addWidget(pkuan);
}

void TfrmBillEditor::buildMenus()
{
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    // Each item gets an object name so it can be found later with findChild; a null handler leaves
    // the item unconnected.
    auto item = [this](QMenu *menu, const char *name, const char *caption,
                       void (TfrmBillEditor::*handler)()) {
        QAction *a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (handler)
            connect(a, &QAction::triggered, this,
                    [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    using E = TfrmBillEditor;
    item(pm1, "mprevious", "上一张", &E::mpreviousClick);
    item(pm1, "mnext", "下一张", &E::mnextClick);
    pm1->addSeparator();
    item(pm1, "naddrow", "增加行(&A)", &E::naddrowClick);
    item(pm1, "ndeleterow", "删除当前行(&D)", &E::ndeleterowClick);
    item(pm1, "nmoveup", "上移当前行(&S)", &E::nmoveupClick);
    item(pm1, "nmovedown", "下移当前行(&X)", &E::nmovedownClick);
    item(pm1, "mniN5", "复制上一格(&F)", &E::mniN5Click);
    item(pm1, "mniN4", "复制上一行(&H)", &E::mniN4Click);
    pm1->addSeparator();
    item(pm1, "nexcel", "导出表格数据", &E::nexcelClick);
    item(pm1, "ngripropertyset", "表格属性设置", &E::ngripropertysetClick);
    item(pm1, "nsavegridproperty", kSaveLayoutItem, &E::nsavegridpropertyClick);
    // The two grid layout items are shown only for bill kinds whose traits allow editing the grid
    // layout.
    for (const char *layoutItem : {"ngripropertyset", "nsavegridproperty"})
        if (QAction *a = pm1->findChild<QAction *>(QString::fromLatin1(layoutItem)))
            a->setVisible(traits_.editsGridLayout);
    pm1->addSeparator();
    item(pm1, "mnititlesetting", "单据标题文字设置", &E::mnititlesettingClick);
    pm1->addSeparator();
    item(pm1, "ncopy", "拷贝", &E::ncopyClick);

    pmgrid = new QMenu(this);
    pmgrid->setObjectName(QStringLiteral("pmgrid"));
    item(pmgrid, "N7", "增加行", &E::N7Click);
    item(pmgrid, "N8", "删除当前行", &E::N8Click);
    item(pmgrid, "mni1", "复制上一格", &E::mni1Click);
    item(pmgrid, "mni2", "复制上一行", &E::mni2Click);
    // The grid menu opens at the clicked point, mapped from viewport coordinates to the screen.
    advgrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(advgrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmgrid->popup(advgrid->viewport()->mapToGlobal(at)); });
}

// --- opening ---

void TfrmBillEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog is shown again after being hidden or restored, but FormShow runs on the first show
    // only.
    if (shown_)
        return;
    shown_ = true;
    guarded([this] { FormShow(); });
}

int TfrmBillEditor::defaultRowCount() const
{
    // The number of grid rows, caption row included.
    bool ok = false;
    // DefRowCount "5" gives 5 rows; "1", empty or non-numeric text gives 2, the smallest allowed,
    // a caption row and one empty line.
    const int n = SysParas.DefRowCount.trimmed().toInt(&ok);
    return ok && n >= 2 ? n : 2;
}

// Clears all data rows and sizes the grid to the given lines plus defaultRowCount: with 3 lines
// and DefRowCount 5 the grid has 8 rows, a caption row, 3 lines and 4 spares.
void TfrmBillEditor::layOutLines(int lines)
{
    DataGrid::UpdateScope update(*advgrid);
    const int lastRow = advgrid->lastDataRow();
    if (lastRow >= 1)
        advgrid->clearRows(1, lastRow);
    advgrid->setRowCount(std::max(0, lines) + defaultRowCount());
    renumberLines();
}

// Fills the grid with imported lines: write gets the grid row and the index in the import, row
// being index + 1. The update scope ends before the quoted bills and totals are set.
void TfrmBillEditor::takeImportedLines(int count,
                                       const std::function<void(int row, int index)> &write,
                                       const std::vector<ShownBill> &quoted)
{
    {
        DataGrid::UpdateScope update(*advgrid);
        layOutLines(count);
        for (int i = 0; i < count; ++i)
            write(i + 1, i);
    }
    setQuotedBills(quoted);
    RefreshTotals();
}

// Column 0 holds each line's number, 1 to the last data row.
void TfrmBillEditor::renumberLines()
{
    for (int r = 1; r <= advgrid->lastDataRow(); ++r)
        advgrid->setCells(0, r, QString::number(r));
}

// Drops the stored identity of a line, its row key and its FINTERID and FENTRYID cells where those
// columns exist.
void TfrmBillEditor::forgetStoredLine(int row)
{
    advgrid->setRowKey(row, 0);
    for (const char *field : {"FINTERID", "FENTRYID"})
        if (const int col = FindGridCol(*advgrid, QLatin1String(field)); col > 0)
            advgrid->setCells(col, row, QString());
}

void TfrmBillEditor::FormShow()
{
    // The grid columns, drop-down data, title and header defaults are prepared once; later calls
    // only read the bill status again.
    if (!prepared_) {
        prepared_ = true;
        Db &d = db();
        LoadGridColumns(d, *advgrid, QString::fromLatin1(traits_.gridKey), 2);
        AppendHiddenGridColumns(d, *advgrid, QString::fromLatin1(traits_.gridKey));
        LOADPRODUCTDROPDOWNDATA();
        LOADCUSTOMERDROPDOWNDATA();
        ShowBillTitle();
        advgrid->setColWidth(0, 0); // the line numbers are kept, not shown

        // Date fields start at today and label fields empty.
        for (const HeaderFieldDef &def : header_) {
            if (def.kind == HeaderControlKind::Date)
                setControlText(def, QDate::currentDate().toString(QLatin1String(kDateFormat)));
            else if (def.kind == HeaderControlKind::Label)
                setControlText(def, QString());
        }
        // The title picture is optional: with no file the title bar keeps its look.
        const QString picture = ProgramFolder() + QStringLiteral("resource/billtop.jpg");
        if (QFileInfo::exists(picture))
            setTitlePicture(QPixmap(picture));
        prepareHeader();
        layOutLines(0);
        setHeaderText(QStringLiteral("fzhidan"), SysParas.UserName);
    }
    // Runs on every call, loading the bill named by l_InterID or preparing a new one.
    GetBillStatus();
    if (customerDropDown_) {
        LoadCustomerGrid();
        advcsgrid->hide();
    }
    afterOpening();
    // What was just shown counts as saved, so closing at once asks nothing.
    work_.markSaved();
}

void TfrmBillEditor::GetBillStatus()
{
    if (!prepared_) {
        // Called before the window is shown: prepare it as the show handler would, once.
        FormShow();
        return;
    }
    // l_InterID "0" means a new bill; any other id is loaded and shown in view mode.
    if (l_InterID.trimmed() != QLatin1String("0")) {
        pResult->setText(traits_.modeCaption(BillMode::View));
        LoadBill();
        if (isVisible())
            if (QWidget *memo = headerControl(QStringLiteral("edmemo")))
                memo->setFocus();
        // A loaded bill is already stored, so its next save is not a first save.
        b_IfFirstSave = false;
        SetEditState(1);
        work_.markSaved();
        return;
    }
    // The number is made from the customer name in the box at this point, before the default
    // customer is written below.
    setHeaderText(QStringLiteral("edBillNo"), NewBillNumber(db(), traits_, customerName()));
    setHeaderText(QStringLiteral("edcs"), customerForNewBill());
    if (isVisible())
        if (QWidget *customer = headerControl(QStringLiteral("edcs")))
            customer->setFocus();
    b_IfFirstSave = true;
    SetEditState(0);
    pResult->setText(traits_.modeCaption(BillMode::New));
    work_.markSaved();
}

void TfrmBillEditor::LoadBill()
{
    // Bill number and save stamp of the loaded bill are kept alongside its header values.
    const StoredBill bill = LoadStoredBill(db(), traits_, l_InterID);
    loadedBillNo_ = bill.headerValue(QStringLiteral("fbillno"));
    loadedStamp_ = bill.headerValue(QStringLiteral("FSaveStamp"));
    quoted_ = bill.quoted;
    // Each header control with a database column shows that column's stored value.
    for (const HeaderFieldDef &d : header_)
        if (d.column)
            setControlText(d, bill.headerValue(QString::fromLatin1(d.column)));

    DataGrid::UpdateScope update(*advgrid);
    const int lastRow = advgrid->lastDataRow();
    if (lastRow >= 1)
        advgrid->clearRows(1, lastRow);
    // One row per stored line plus the caption row, never fewer than 2: 3 lines give 4 rows, no
    // lines give 2.
    advgrid->setRowCount(std::max<int>(2, int(bill.lines.size()) + 1));
    std::vector<int> columns;
    columns.reserve(size_t(bill.lineFields.size()));
    // Each stored line field is matched to its grid column once; a field with no column gets 0 and
    // its values are skipped below.
    for (const QString &field : bill.lineFields)
        columns.push_back(FindGridCol(*advgrid, field));
    for (size_t i = 0; i < bill.lines.size(); ++i) {
        const int r = int(i) + 1;
        advgrid->setCells(0, r, QString::number(r));
        // The stored line's identity, outside the cells: a copy of the line is a new line.
        advgrid->setRowKey(r, bill.entries[i]);
        const std::vector<QString> &line = bill.lines[i];
        for (size_t f = 0; f < columns.size(); ++f)
            if (columns[f] > 0)
                advgrid->setCells(columns[f], r, line[f]);
    }
    // A bill without lines still shows line number 1 in its single empty row.
    if (bill.lines.empty())
        advgrid->setCells(0, 1, QStringLiteral("1"));
    // The recent prices belonged to a line of the bill shown before.
    if (l5price)
        l5price->clear();
    RefreshTotals();
    // Leaving the name box the load filled is no customer entry.
    if (customerDropDown_)
        customerDropDown_->loaded();
    afterLoading();
}

void TfrmBillEditor::RefreshTotals()
{
    // A field without a grid column gives an empty total.
    auto total = [this](const char *field, int kind) {
        const int col = FindGridCol(*advgrid, QString::fromLatin1(field));
        return col > 0 ? GetGridColumnTotal(*advgrid, col, kind) : QString();
    };
    pqty->setText(total("FQTY", 1));
    pamount->setText(total("FAMOUNT", 3));
    pweight->setText(total("FWEIGHT", 4));
    bool ok = false;
    const double amount = StrToNum(pamount->text(), &ok);
    // Capitals are shown only when the amount text is non-empty and parses as a number.
    pdaxie->setText(ok && !pamount->text().isEmpty() ? MoneyToChineseUpper(amount) : QString());
}

void TfrmBillEditor::applyEditState(bool edit)
{
    // Only Title panel fields are handled here; the receipt panel is switched as a whole below.
    for (const HeaderFieldDef &d : header_) {
        if (d.panel != HeaderPanel::Title)
            continue;
        QWidget *w = headerControl(QString::fromLatin1(d.control));
        auto *line = qobject_cast<QLineEdit *>(w);
        // Fixed settings win over the mode: ReadOnly fields stay read-only, DisabledReadOnly
        // fields stay disabled and read-only.
        if (d.fixed == HeaderFixed::ReadOnly) {
            if (line)
                line->setReadOnly(true);
            continue;
        }
        if (d.fixed == HeaderFixed::DisabledReadOnly) {
            w->setEnabled(false);
            if (line)
                line->setReadOnly(true);
            continue;
        }
        // In edit mode every other field is enabled and, for a line edit, writable.
        if (edit) {
            w->setEnabled(true);
            if (line)
                line->setReadOnly(false);
            continue;
        }
        // In view mode each field follows its own view setting; Unchanged keeps what edit mode
        // left.
        switch (d.view) {
        case HeaderViewMode::ReadOnly:
            if (line)
                line->setReadOnly(true);
            break;
        case HeaderViewMode::Disabled:
            w->setEnabled(false);
            break;
        case HeaderViewMode::DisabledReadOnly:
            w->setEnabled(false);
            if (line)
                line->setReadOnly(true);
            break;
        case HeaderViewMode::Unchanged:
            break;
        }
    }
    setReceiptPanelEditable(edit);
    advgrid->setEditable(edit);
}

void TfrmBillEditor::setReceiptPanelEditable(bool editable)
{
    // Only when the receipt panel exists and is shown inside this window.
    if (pkuan && pkuan->isVisibleTo(this))
        pkuan->setEnabled(editable);
}

void TfrmBillEditor::SetEditState(int state)
{
    // State 1 is view mode and is always allowed; any other value asks CheckEditGate first.
    if (state == 1) {
        applyEditState(false);
        b_IfEdit = false;
        pResult->setText(traits_.modeCaption(BillMode::View));
        return;
    }
    // A refusal shows its message and leaves the window in the mode it had.
    switch (CheckEditGate(db(), traits_, l_InterID)) {
    case EditGate::NoReopenRight:
        Msg::info(str(kNoPermissionText), this);
        return;
    case EditGate::Void:
        Msg::info(str(kVoidNoEdit), this);
        return;
    case EditGate::Allowed:
        break;
    }
    applyEditState(true);
    // What view mode showed (a print stamp included) is where typing starts from.
    if (!b_IfEdit)
        work_.markSaved();
    b_IfEdit = true;
    pResult->setText(traits_.modeCaption(BillMode::Edit));
}

// --- title bar commands ---

void TfrmBillEditor::speditbillClick()
{
    // Editing an open bill needs the same edit right as a new one.
    if (!CheckPermission(traits_.right(BillActionEdit))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    SetEditState(0);
    if (QWidget *own = headerControl(QStringLiteral("edzbbillno")))
        own->setFocus();
}

void TfrmBillEditor::spcloseClick()
{
    close();
}

void TfrmBillEditor::closeEvent(QCloseEvent *event)
{
    // Closing is refused when the user chooses to keep unsaved work, or saving it fails.
    bool mayClose = true;
    guarded([&] { mayClose = mayDropTypedWork(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QString TfrmBillEditor::typedWork() const
{
    // Header values are sorted by column, so hash order never changes the snapshot.
    QStringList parts;
    const QHash<QString, QString> header = headerValues();
    QStringList columns = header.keys();
    columns.sort();
    for (const QString &c : columns)
        parts << c + QLatin1Char('=') + header.value(c);
    // Empty rows are no work: adding or removing one changes nothing worth a question.
    for (int r = 1; r <= advgrid->lastDataRow(); ++r) {
        QStringList line;
        bool empty = true;
        // Column 0 is skipped, so renumbering the lines alone changes nothing.
        for (int c = 1; c < advgrid->colCount(); ++c) {
            line << advgrid->cells(c, r);
            empty = empty && line.back().trimmed().isEmpty();
        }
        if (!empty)
            parts << line.join(QChar(0x1e));
    }
    // The receipt panel's editor texts are part of the work too.
    if (pkuan)
        parts << EditorTexts(*pkuan);
    return parts.join(QChar(0x1f));
}

bool TfrmBillEditor::mayDropTypedWork()
{
    // In view mode nothing can have been typed.
    if (!b_IfEdit)
        return true;
    // A cell still being edited is stored first, so its text counts.
    advgrid->commitEdit();
    // work_ decides whether the work may be dropped, with SaveBill as the way to keep it.
    return work_.mayDrop(this, [this] { return SaveBill(); });
}

void TfrmBillEditor::spmoreClick()
{
    pm1->popup(QCursor::pos());
}

QString TfrmBillEditor::customerForNewBill() const
{
    // A new bill's customer is the default customer from the system parameters.
    return SysParas.DefaultCS;
}

LineComboContext TfrmBillEditor::lineComboContext(int row) const
{
    // The combo list depends on the line table, two parameters, the bill's customer, and the row's
    // FNAME and FXINGHAO cells.
    LineComboContext c;
    c.lineTable = QString::fromLatin1(traits_.table);
    c.xsdqslzy = SysParas.xsdqslzy;
    c.remSaleMemo = SysParas.REMSALEMEMO;
    c.customer = customerName();
    GridLineCells cells(*advgrid);
    c.description = cells.text(QStringLiteral("FNAME"), row).trimmed();
    c.productName = cells.text(QStringLiteral("FXINGHAO"), row).trimmed();
    return c;
}

LineEditorKind TfrmBillEditor::lineEditor(const TCols &settings) const
{
    // The editor follows the column's editor type, its field name and the REMSALEMEMO parameter.
    return ChooseLineEditor(settings.FEDITORTYPE, settings.ffieldname, SysParas.REMSALEMEMO);
}

void TfrmBillEditor::resetHeaderForNewBill()
{
    const QString customer = customerForNewBill();
    const QString today = QDate::currentDate().toString(QLatin1String(kDateFormat));
    for (const HeaderFieldDef &d : header_) {
        // Fields outside the title panel, without a column or marked keptByNew keep their values.
        if (d.panel != HeaderPanel::Title || !d.column || d.keptByNew)
            continue;
        QWidget *w = headerControl(QString::fromLatin1(d.control));
        if (d.kind == HeaderControlKind::Date) {
            setControlText(d, today);
        } else if (d.kind == HeaderControlKind::DropList) {
            auto *c = qobject_cast<QComboBox *>(w);
            // A drop list goes to its first item, or to no item when empty.
            c->setCurrentIndex(c->count() > 0 ? 0 : -1);
        } else {
            setControlText(d, QString());
        }
    }
    // Written after the loop, these three override whatever the loop left in them.
    setHeaderText(QStringLiteral("fzhidan"), SysParas.UserName);
    setHeaderText(QStringLiteral("FBillStatus"), QStringLiteral("未打印"));
    setHeaderText(QStringLiteral("edcs"), customer);
}

void TfrmBillEditor::spnewbillClick()
{
    if (!CheckPermission(traits_.right(BillActionEdit))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    // Typed work is offered for saving first; keeping it cancels the new bill.
    if (!mayDropTypedWork())
        return;
    startNewBill();
}

void TfrmBillEditor::startNewBill()
{
    // "0" marks the window as holding a new bill, as GetBillStatus reads it.
    l_InterID = QStringLiteral("0");
    quoted_.clear();
    // SetEditState runs its edit gate on id "0", before any field is reset.
    SetEditState(0);
    if (QWidget *first = headerControl(newBillFocus(false)))
        first->setFocus();
    pResult->setText(traits_.modeCaption(BillMode::New));
    layOutLines(0);
    resetHeaderForNewBill();
    // The focus given to the customer box above, and the default customer written into it,
    // drop its list: a new bill opens ready to type, as a fresh window does.
    if (customerDropDown_)
        advcsgrid->hide();
    // The number is made after the header reset, so it uses the default customer just written.
    setHeaderText(QStringLiteral("edBillNo"), NewBillNumber(db(), traits_, customerName()));
    pqty->clear();
    pamount->clear();
    pweight->clear();
    pdaxie->clear();
    // The recent prices belong to a line of the bill just left.
    if (l5price)
        l5price->clear();
    resetForNewBill();
    // The fresh empty bill is the saved state, so leaving it at once asks nothing.
    work_.markSaved();
}

// kind is 1 for the previous bill and 2 for the next; unsaved work is offered first and a refusal
// keeps the window as it is.
void TfrmBillEditor::moveToBill(int kind, const char *noneMessage)
{
    if (!mayDropTypedWork())
        return;
    const QString id = GetPreNextBill(kind);
    // GetPreNextBill returns kNoPreNextBill when there is no bill on that side, and l_InterID
    // stays unchanged.
    if (id == QLatin1String(kNoPreNextBill)) {
        Msg::info(str(noneMessage), this);
        return;
    }
    l_InterID = id;
    GetBillStatus();
}

void TfrmBillEditor::mpreviousClick()
{
    moveToBill(1, kFirstBill);
}

void TfrmBillEditor::mnextClick()
{
    moveToBill(2, kLastBill);
}

QString TfrmBillEditor::GetPreNextBill(int kind) const
{
    // Looks up the neighbour of the current bill in the database for this bill kind.
    return vorda::GetPreNextBill(db(), traits_, kind, l_InterID);
}

// --- grid settings, layout and title texts ---

void TfrmBillEditor::ngripropertysetClick()
{
    // The dialog refuses anyone but an administrator itself. The open window keeps its layout:
    // the changed settings show the next time a bill window lays its grid out.
    OpenGridSetting(this, QStringLiteral("表格设置-") + traits_.captionText(),
                    QString::fromLatin1(traits_.gridKey), QString());
}

void TfrmBillEditor::nsavegridpropertyClick()
{
    // Column layouts are shared by every workstation: only administrators change them, as in
    // the grid settings.
    SaveGridColumnLayoutAsked(this, db(), *advgrid, traits_.captionText(), str(kSaveLayoutItem));
}

// --- opening a stored bill from elsewhere ---

bool OpenBillEditor(TfrmBillEditor *editor, const QString &interId)
{
    // The editor is owned here and deleted on every return, whether refused or after the dialog
    // closes.
    std::unique_ptr<TfrmBillEditor> owned(editor);
    if (!CheckPermission(editor->traits().right(BillActionOpen))) {
        Msg::info(str(kNoPermissionText), editor->parentWidget());
        return false;
    }
    // An id belonging to another bill kind is refused.
    if (HoldsOtherKind(frmData->db(), editor->traits(), interId)) {
        Msg::info(str(kOtherKindNoOpen), editor->parentWidget());
        return false;
    }
    // Set before the dialog opens, so the first show's GetBillStatus loads this bill.
    editor->l_InterID = interId;
    ModalDialogs::exec(*editor);
    return true;
}

} // namespace vorda
