/*
 * Builds the stock-on-hand query once, as StockQueryView, and embeds it in two frames: an MDI
 * child and a modal dialog. On the frame's first show, FormShow loads the name list (and, in the
 * MDI frame, the size list), sets the display option and runs a search. Each search rebuilds the
 * grid from StockOnHand, drops the rows whose shown quantity is zero when cb21 is ticked, hides
 * the columns the grouping ignores and totals the quantity in the footer. The grid model reads the
 * cell texts from a shared StockCells rather than from stored cells. Leaving the name box or the
 * option box refreshes the size list, and leaving the size box runs a search.
 */
#include "stock/frmquerystock.h"

#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "lists/ProductTexts.h"
#include "lists/ui_BillListGrid.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/GridExport.h"
#include "ui/Msg.h"
#include "ui/SearchField.h"
#include "ui/TitleBand.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace vorda {

namespace {

const char *const kCaption = "仓库存货查询";

struct ColumnDef {
    const char *caption;
    int width;
};
// Indexed by StockQueryView::Col; entry 0 is the row-number column.
const ColumnDef kColumns[StockQueryView::ColCount] = {
    {"", 30},     {"产品描述", 100}, {"产品名称", 100}, {"规格", 100},
    {"颜色", 50}, {"包装", 60},      {"存货量", 100},   {"单位", 50},
    {"盘号", 80}, {"仓库", 60},      {"仓位", 50},
};

// The dimension each column shows; ColQty shows the sum.
constexpr StockDim kColumnDim[StockQueryView::ColCount] = {
    StockDim::Name,    StockDim::Name,  StockDim::Xinghao,   StockDim::Guige,
    StockDim::Color,   StockDim::Pack,  StockDim::Name,      StockDim::Unit,
    StockDim::BatchNo, StockDim::Stock, StockDim::StockPlace};

const QColor kProductCellColor(205, 205, 205);
const QColor kQtyCellColor(255, 255, 155);
const QColor kStripColor(187, 187, 255);

// The display options of edxx, in the order of StockGrouping.
const char *const kGroupingItems[] = {"", "忽略: 盘号", "忽略: 包装与颜色", "忽略: 仓库与仓位",
                                      "仅统计仓库存货数量"};

// The rows a search shows: kept as read, each cell's text made when it is shown.
struct StockCells {
    // Only the rows left after the zero filter; rows[i] is grid row i + 1.
    std::vector<StockOnHandRow> rows;
    // Has the same length as rows: qty[i] is the quantity text of rows[i].
    std::vector<QString> qty; // as the quantity mask shows it
    StockGrouping grouping = StockGrouping::All;

    // Row 0 and any row past the data, such as the footer, give an empty text. Column 0 gives the
    // row number, and a column whose dimension the grouping ignores gives an empty text.
    QString text(int col, int row) const
    {
        if (row < 1 || row > static_cast<int>(rows.size()))
            return QString();
        if (col == 0)
            return QString::number(row);
        if (col == StockQueryView::ColQty)
            return qty[row - 1];
        if (col < 1 || col >= StockQueryView::ColCount)
            return QString();
        const StockDim dim = kColumnDim[col];
        return GroupsBy(grouping, dim) ? rows[row - 1].text(dim) : QString();
    }
};

// Editable boxes come from NewSearchField, and the option box is a plain QComboBox.
QComboBox *newCombo(const char *name, bool editable, int width, QWidget *parent)
{
    QComboBox *c =
        editable ? NewSearchField(parent, QString::fromLatin1(name)) : new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(width);
    return c;
}

// True for the box itself or any widget inside it, such as a combo's line edit; false for null.
bool isWithin(const QWidget *w, const QWidget *box)
{
    return w && (w == box || box->isAncestorOf(w));
}

} // namespace

StockQueryView::StockQueryView(Frame frame, QWidget *parent) : QWidget(parent), frame_(frame)
{
    setObjectName(QStringLiteral("stockquery"));
    const TitleBands title = NewTitleBands(this, QStringLiteral("ptitle"),
                                           QStringLiteral(" ") + QString::fromUtf8(kCaption));
    QWidget *header = title.header;
    aptitle = title.aptitle;
    aptitle2 = title.aptitle2;
    aptitle3 = title.aptitle3;
    ptitle = title.caption;
    edxinghao = newCombo("edxinghao", true, 180, aptitle2);
    edguige = newCombo("edguige", true, 160, aptitle2);
    sbsearch = new QPushButton(
        frame == Frame::Mdi ? QStringLiteral("搜索(刷新)") : QStringLiteral("搜索"), aptitle2);
    sbsearch->setObjectName(QStringLiteral("sbsearch"));
    sbsearch->setAutoDefault(false);
    auto *filterRow = new QHBoxLayout(aptitle2);
    filterRow->setContentsMargins(8, 2, 8, 2);
    filterRow->setSpacing(4);
    filterRow->addWidget(new QLabel(QStringLiteral("产品名称:"), aptitle2));
    filterRow->addWidget(edxinghao, 1);
    filterRow->addWidget(new QLabel(QStringLiteral("规格:"), aptitle2));
    filterRow->addWidget(edguige, 1);
    filterRow->addWidget(sbsearch);
    filterRow->addStretch(1);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setAutoFillBackground(true);
    QPalette strip = Panel3->palette();
    strip.setColor(QPalette::Window, kStripColor);
    Panel3->setPalette(strip);
    // The item index is the StockGrouping value that grouping() reads back.
    edxx = newCombo("edxx", false, 150, Panel3);
    for (const char *item : kGroupingItems)
        edxx->addItem(QString::fromUtf8(item));
    cb21 = new QCheckBox(QStringLiteral("不显示：存货数量为零的产品"), Panel3);
    cb21->setObjectName(QStringLiteral("cb21"));
    cb21->setChecked(true);
    sbexcel = new QPushButton(QStringLiteral("导出"), Panel3);
    sbexcel->setObjectName(QStringLiteral("sbexcel"));
    sbexcel->setToolTip(QStringLiteral("导出EXCEL"));
    sbexcel->setAutoDefault(false);
    auto *stripRow = new QHBoxLayout(Panel3);
    stripRow->setContentsMargins(4, 2, 4, 2);
    stripRow->setSpacing(6);
    stripRow->addWidget(new QLabel(QStringLiteral("   存货数据列表"), Panel3));
    stripRow->addSpacing(12);
    stripRow->addWidget(new QLabel(QStringLiteral("存货展示选项:"), Panel3));
    stripRow->addWidget(edxx);
    stripRow->addWidget(cb21);
    stripRow->addStretch(1);
    stripRow->addWidget(sbexcel);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setFooterVisible(true);
    advgrid->setColAlignment(ColQty, Qt::AlignRight | Qt::AlignVCenter);
    advgrid->setColAlignment(ColUnit, Qt::AlignCenter);
    // Only the header row is centred; the other rows fall back to the column alignments.
    advgrid->setOnGetAlignment([](int, int row) -> std::optional<Qt::Alignment> {
        if (row == 0)
            return Qt::AlignCenter;
        return std::nullopt;
    });
    // Only data rows are coloured, so the header and the footer keep their own colours:
    // description to size in grey, quantity in yellow.
    advgrid->setOnGetCellColor([this](int col, int row) -> std::optional<QColor> {
        if (row < 1 || row > advgrid->lastDataRow())
            return std::nullopt;
        if (col >= ColDescription && col <= ColGuige)
            return kProductCellColor;
        if (col == ColQty)
            return kQtyCellColor;
        return std::nullopt;
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(Panel3);
    layout->addWidget(advgrid, 1);

    // The line edits of the editable boxes are filtered as well, because they get the key presses.
    for (QWidget *w : {static_cast<QWidget *>(edxinghao), static_cast<QWidget *>(edguige),
                       static_cast<QWidget *>(edxx), static_cast<QWidget *>(cb21)})
        w->installEventFilter(this);
    for (QComboBox *c : {edxinghao, edguige})
        c->lineEdit()->installEventFilter(this);
    connect(sbsearch, &QPushButton::clicked, this, &StockQueryView::sbsearchClick);
    connect(sbexcel, &QPushButton::clicked, this, &StockQueryView::sbexcelClick);
    // Leaving a box, wherever the focus goes: the list of a drop-down is part of its box.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // The connection is application-wide, so focus moves are ignored while the view is hidden.
        if (!isVisible())
            return;
        // Leaving the option box also refreshes the size list, in the same way as leaving the name
        // box.
        if ((isWithin(old, edxinghao) && !isWithin(now, edxinghao)) ||
            (isWithin(old, edxx) && !isWithin(now, edxx)))
            edxinghaoExit();
        else if (isWithin(old, edguige) && !isWithin(now, edguige))
            edguigeExit();
    });
    InitStockGrid();
}

bool StockQueryView::eventFilter(QObject *watched, QEvent *event)
{
    // Enter goes on to the next control, so a name, Enter, a size and Enter run a search.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto *w = qobject_cast<QWidget *>(watched);
            // While a drop-down list is open, Enter is left to the combo so that it picks the
            // highlighted item.
            if (w && !(qobject_cast<QComboBox *>(w) && static_cast<QComboBox *>(w)->view() &&
                       static_cast<QComboBox *>(w)->view()->isVisible())) {
                focusNextChild();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

StockGrouping StockQueryView::grouping() const
{
    const int item = edxx->currentIndex();
    // Example: with the empty first item chosen, the text check returns All; item 3 with text
    // gives StockGrouping value 3.
    if (edxx->currentText().trimmed().isEmpty() || item < 0 || item > 4)
        return StockGrouping::All;
    return static_cast<StockGrouping>(item);
}

// Every column width is set again here, which restores the columns a previous search hid with
// width 0; the two rows are the header and one empty data row.
void StockQueryView::InitStockGrid()
{
    DataGrid::UpdateScope update(*advgrid);
    advgrid->clear();
    advgrid->setColCount(ColCount);
    advgrid->setRowCount(2);
    for (int c = 0; c < ColCount; ++c) {
        advgrid->setCells(c, 0, QString::fromUtf8(kColumns[c].caption));
        advgrid->setColWidth(c, kColumns[c].width);
    }
}

// The dialog keeps the typed name, which may be a preset; the MDI frame clears it and reloads the
// full size list as well.
void StockQueryView::fillNames()
{
    ProductTextLists lists(frmData->db(), ReportTable::Stock);
    const QString typed = edxinghao->currentText();
    edxinghao->clear();
    edxinghao->addItems(lists.names());
    edxinghao->setEditText(frame_ == Frame::Mdi ? QString() : typed);
    if (frame_ == Frame::Mdi)
        setGuiges(lists.guiges());
}

// Clears the typed size as well as the list.
void StockQueryView::setGuiges(const QStringList &guiges)
{
    edguige->clear();
    edguige->addItems(guiges);
    edguige->setEditText(QString());
}

void StockQueryView::FormShow()
{
    ReportErrors(this, [this] {
        if (frame_ == Frame::Mdi) {
            edxinghao->setEditText(QString());
            fillNames();
        } else {
            // The preset name and size stay for the first search; the size list stays empty.
            const QString guige = edguige->currentText();
            fillNames();
            edguige->setEditText(guige);
        }
    });
    LoadQueryTitlePicture({aptitle, aptitle2, aptitle3});
    QWidget *frame = window();
    // Only widens the frame, and only up to kMinWidth; the height is kept.
    if (frame->width() < kMinWidth)
        frame->resize(kMinWidth, frame->height());
    {
        const QSignalBlocker quiet(edxx);
        // The first search runs with the option that ignores pack and colour.
        edxx->setCurrentIndex(static_cast<int>(StockGrouping::NoPackColour));
    }
    sbsearchClick();
}

void StockQueryView::sbsearchClick()
{
    // The grid is reset outside ReportErrors, so a failed query leaves an empty grid rather than
    // the previous result.
    InitStockGrid();
    const StockGrouping g = grouping();
    ReportErrors(this, [&] {
        // Held by a shared pointer because the cell source lambda keeps a copy of it, which keeps
        // the rows alive after this call returns.
        auto cells = std::make_shared<StockCells>();
        cells->grouping = g;
        cells->rows =
            StockOnHand(frmData->db(), g, {edxinghao->currentText(), edguige->currentText()});
        // Zero rows go by the text shown: a sum the mask rounds to 0 is a zero row.
        const bool dropZero = cb21->isChecked();
        std::vector<StockOnHandRow> kept;
        for (StockOnHandRow &r : cells->rows) {
            QString shown = FormatFloat(SysParas.qtyround, r.qty);
            if (dropZero && ShownStockIsZero(shown))
                continue;
            cells->qty.push_back(std::move(shown));
            kept.push_back(std::move(r));
        }
        cells->rows = std::move(kept);
        const int n = static_cast<int>(cells->rows.size());

        DataGrid::UpdateScope update(*advgrid);
        // An empty result keeps one empty data row, unless zero rows are removed.
        const int dataRows = n > 0 ? n : (dropZero ? 0 : 1);
        advgrid->setFooterVisible(true);
        // Two more rows than the data: the header (row 0) and the footer. Example: no rows with
        // dropZero ticked gives a row count of 2.
        advgrid->setRowCount(dataRows + 2);
        // Columns of a dimension the grouping ignores are hidden by width 0; description, name,
        // size, quantity and unit always stay.
        for (const int c : {ColColor, ColPack, ColBatch, ColStock, ColPlace})
            if (!GroupsBy(g, kColumnDim[c]))
                advgrid->setColWidth(c, 0);
        for (int r = 1; r <= n; ++r)
            for (const int c : {ColDescription, ColName, ColGuige, ColQty})
                advgrid->setCellFont(c, r, true, false);
        advgrid->gridModel()->setCellSource(
            [cells](int col, int row) { return cells->text(col, row); });
        const int footer = advgrid->footerRow();
        advgrid->setRowColor(footer, kListFooterColor);
        // The footer uses %.Nf, with N taken from StockFooterDecimals of the quantity and amount
        // rounding.
        advgrid->setFloatFormat(QStringLiteral("%.%1f").arg(
            StockFooterDecimals(SysParas.qtyround, SysParas.jineround)));
        // The sum of the values, not of the rounded texts the rows show.
        double total = 0;
        for (const StockOnHandRow &r : cells->rows)
            total += r.qty;
        advgrid->setCells(ColQty, footer, advgrid->formatFloat(total));
        WriteOperationLog(ptitle->text().trimmed(), QStringLiteral("查询"),
                          QStringLiteral("库存查询"));
    });
}

void StockQueryView::edxinghaoExit()
{
    const QString name = edxinghao->currentText().trimmed();
    ReportErrors(this, [&] {
        ProductTextLists lists(frmData->db(), ReportTable::Stock);
        if (frame_ == Frame::Mdi) {
            // In the MDI frame an empty name leaves the size list as it is; a name refreshes it
            // from guigesOfNames.
            if (!name.isEmpty())
                setGuiges(lists.guigesOfNames(name));
            return;
        }
        // The dialog lists the sizes of exactly this name, and forgets a preset size.
        setGuiges(name.isEmpty() ? QStringList() : lists.guigesOfName(name));
    });
}

void StockQueryView::edguigeExit()
{
    // Leaving the size box runs a search at once.
    sbsearchClick();
}

void StockQueryView::sbexcelClick()
{
    // The button and the grid stay disabled during the export; the guard enables them again on
    // every way out of this method.
    sbexcel->setEnabled(false);
    advgrid->setEnabled(false);
    const auto restore = qScopeGuard([this] {
        sbexcel->setEnabled(true);
        advgrid->setEnabled(true);
    });
    ReportErrors(this, [&] {
        ExportGridToExcel(*advgrid, TSAVEGRID{QString(), QStringLiteral("仓库存货表")}, this);
    });
}

namespace {

// Sets the frame's title, help keyword, minimum width and a 900×560 start size, and fills it with
// a view of the given kind that the frame parents.
StockQueryView *embed(QWidget *frame, StockQueryView::Frame kind)
{
    frame->setWindowTitle(QString::fromUtf8(kCaption));
    frame->setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    frame->setMinimumWidth(StockQueryView::kMinWidth);
    frame->resize(900, 560);
    auto *view = new StockQueryView(kind, frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return view;
}

} // namespace

Tfrmquerystock::Tfrmquerystock(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tfrmquerystock"));
    // The MDI child is deleted when it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    view = embed(this, StockQueryView::Frame::Mdi);
}

void Tfrmquerystock::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow runs only on the first show, so showing the window again keeps the user's filters
    // and option and does not search again.
    if (shown_)
        return;
    shown_ = true;
    view->FormShow();
}

TfrmCPCStock::TfrmCPCStock(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmCPCStock"));
    // Adds maximize and system-menu buttons to the dialog frame.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    setSizeGripEnabled(true);
    view = embed(this, StockQueryView::Frame::Dialog);
}

// Takes effect for the first search only when it is called before the first show, since FormShow
// keeps both texts in the dialog frame; called later, it only sets the texts and no search runs.
void TfrmCPCStock::presetProduct(const QString &xinghao, const QString &guige)
{
    view->edxinghao->setEditText(xinghao);
    view->edguige->setEditText(guige);
}

void TfrmCPCStock::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    view->FormShow();
}

} // namespace vorda
