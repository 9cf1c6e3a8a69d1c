// The line entry aids of every bill window: the keys that move through the line grid, moving
// lines up and down, and the stock of a line's product on a double click.

#include "bills/frmbilleditor.h"

#include "base/Permission.h"
#include "base/SysParas.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace vorda {

namespace {

// The right to query the stock on hand.
constexpr int kStockQueryRight = 130710;
// The stock query dialog, opened with a product's name and size filled in.
const char *const kStockQueryWindow = "TfrmCPCStock";
// What a double click on a line says while the program has no stock query window.
const char *const kNoStockQueryWindow = "本程序没有库存查询窗口，无法查看产品的库存。";

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

namespace {

// Keeps the recent-prices panel in the lower right corner of its grid as the grid is resized.
class RecentPricesCorner : public QObject {
public:
    explicit RecentPricesCorner(QWidget *panel) : QObject(panel), panel_(panel) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            PlaceRecentPricesPanel(panel_);
        return false;
    }

private:
    QWidget *panel_;
};

} // namespace

void PlaceRecentPricesPanel(QWidget *panel)
{
    const QWidget *grid = panel->parentWidget();
    panel->move(grid->width() - panel->width() - 5, grid->height() - panel->height() - 20);
    panel->raise();
}

QGroupBox *NewRecentPricesPanel(QWidget *grid, QLabel *&label)
{
    auto *panel = new QGroupBox(QStringLiteral("近5次售价"), grid);
    panel->setObjectName(QStringLiteral("pjinqijiage"));
    panel->setAutoFillBackground(true);
    auto *prices = new QVBoxLayout(panel);
    prices->setContentsMargins(3, 3, 3, 3);
    label = new QLabel(panel);
    label->setObjectName(QStringLiteral("l5price"));
    label->setToolTip(QStringLiteral("价格比率：(即时价格-最近价格)/最近价格"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prices->addWidget(label);
    QFont small = label->font();
    small.setPixelSize(11);
    label->setFont(small);
    const QFontMetrics fm(small);
    panel->setFixedSize(
        std::max(110, fm.horizontalAdvance(QStringLiteral("2024-12-31【12345.67】")) + 12),
        std::max(110, fm.lineSpacing() * 7 + panel->fontMetrics().height() + 14));
    panel->hide();
    grid->installEventFilter(new RecentPricesCorner(panel));
    return panel;
}

void TfrmBillEditor::ShowRecentPrices(QLabel *label, const QString &name, const QString &guige,
                                      const QString &price)
{
    label->clear();
    label->setToolTip(QStringLiteral("价格比率：(即时价格-最近价格)/最近价格"));
    label->setText(RecentPricesText(db(), name, guige, price, customerName(), traits_.table));
}

void TfrmBillEditor::showRecentPricesOfLine(QLabel *label, int row)
{
    if (SysParas.IFSHOW5PRICE != QLatin1String("1") || row < 1)
        return;
    GridLineCells cells(*advgrid);
    const QString name = cells.text(QStringLiteral("FXINGHAO"), row).trimmed();
    const QString guige = cells.text(QStringLiteral("FGUIGE"), row).trimmed();
    if (name.isEmpty() && guige.isEmpty())
        return; // the panel keeps the prices of the last product
    ShowRecentPrices(label, name, guige, cells.text(QStringLiteral("FPRICE"), row).trimmed());
}

bool TfrmBillEditor::advgridNavigationKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (isEnter(key) && !(modifiers & Qt::ShiftModifier)) {
        enterInGrid();
        return true;
    }
    if (key == Qt::Key_Down && b_IfEdit && advgrid->row() >= advgrid->lastDataRow()) {
        // Down on the last line adds one and goes there (its line number follows at the next
        // renumbering).
        advgrid->addRow();
        advgrid->setRow(advgrid->lastDataRow());
        return true;
    }
    return false;
}

void TfrmBillEditor::enterInGrid()
{
    DataGrid &g = *advgrid;
    // The line ends at the last column the user can see: a hidden column after it (an
    // adjustment of the amount, a derived quantity) must never take what is typed next.
    const int end = g.lastShownCol();
    int c = std::max(g.col(), 1);
    int r = g.row();
    if (c < end) {
        ++c;
        while (!g.isColumnShown(c) && c < end)
            ++c;
        g.setCurrentCell(c, r);
        return;
    }
    // From the end of a line to the product of the next one, adding a line at the end of the
    // bill; a bill in view mode gets no line.
    if (r < g.lastDataRow()) {
        ++r;
    } else if (b_IfEdit) {
        g.addRow();
        renumberLines();
        r = g.lastDataRow();
    }
    g.setCurrentCell(lineStartCol(), r);
}

int TfrmBillEditor::lineStartCol() const
{
    const DataGrid &g = *advgrid;
    int target = FindGridCol(g, QStringLiteral("FBIANMA"));
    if (!g.isColumnShown(target))
        target = FindGridCol(g, QStringLiteral("FXINGHAO"));
    if (!g.isColumnShown(target)) {
        const int end = g.lastShownCol();
        target = 1;
        while (!g.isColumnShown(target) && target < end)
            ++target;
    }
    return target;
}

bool TfrmBillEditor::isEmptyLine(int row) const
{
    if (advgrid->rowKey(row) != 0)
        return false;
    for (int c = 1; c < advgrid->colCount(); ++c)
        if (!advgrid->cells(c, row).trimmed().isEmpty())
            return false;
    return true;
}

void TfrmBillEditor::clickBelowLines(int col)
{
    DataGrid &g = *advgrid;
    // A cell still being typed belongs to its line before the lines are looked at.
    g.commitEdit();
    int row = g.lastDataRow();
    while (row >= 1 && isEmptyLine(row))
        --row;
    ++row;
    if (row > g.lastDataRow()) {
        g.addRow();
        renumberLines();
        row = g.lastDataRow();
    }
    g.setCurrentCell(g.isColumnShown(col) ? col : lineStartCol(), row);
}

void TfrmBillEditor::moveToLineCell(int col)
{
    // A column the layout hides is never made current: what is typed there is lost from view
    // and may change the line unseen.
    if (advgrid->isColumnShown(col))
        advgrid->setCol(col);
}

std::pair<int, int> TfrmBillEditor::selectedLines() const
{
    int top = advgrid->row();
    int bottom = top;
    const QModelIndex current = advgrid->currentIndex();
    for (const QItemSelectionRange &range : advgrid->selectionModel()->selection()) {
        if (range.contains(current) || !current.isValid()) {
            top = range.top() + 1;
            bottom = range.bottom() + 1;
            break;
        }
    }
    return {std::max(top, 1), std::min(bottom, advgrid->lastDataRow())};
}

void TfrmBillEditor::selectLines(int top, int bottom)
{
    const int c = advgrid->col();
    advgrid->setCurrentCell(c, top);
    const QAbstractItemModel *m = advgrid->model();
    advgrid->selectionModel()->select(
        QItemSelection(m->index(top - 1, 0), m->index(bottom - 1, m->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
}

void TfrmBillEditor::nmoveupClick()
{
    if (!lineCommandAllowed())
        return;
    const auto [top, bottom] = selectedLines();
    GridLineCells cells(*advgrid);
    if (MoveLinesUp(cells, top, bottom))
        selectLines(top - 1, bottom - 1);
}

void TfrmBillEditor::nmovedownClick()
{
    if (!lineCommandAllowed())
        return;
    const auto [top, bottom] = selectedLines();
    GridLineCells cells(*advgrid);
    if (MoveLinesDown(cells, top, bottom))
        selectLines(top + 1, bottom + 1);
}

void TfrmBillEditor::showLineStock(int row)
{
    // Without the right to query stock a double click on a line simply does nothing.
    if (!CheckPermission(kStockQueryRight) || SysParas.EJECTSTOCKINFO != QLatin1String("1"))
        return;
    GridLineCells cells(*advgrid);
    const QString name = cells.text(QStringLiteral("FXINGHAO"), row).trimmed();
    const QString guige = cells.text(QStringLiteral("FGUIGE"), row).trimmed();
    if (name.isEmpty() && guige.isEmpty())
        return;
    const ModalWindowFactory *factory = FindModalWindow(QString::fromLatin1(kStockQueryWindow));
    if (!factory) {
        // A double click that does nothing looks like a fault: say why.
        Msg::info(QString::fromUtf8(kNoStockQueryWindow), this);
        return;
    }
    std::unique_ptr<QDialog> dialog((*factory)());
    dialog->setParent(this, dialog->windowFlags());
    // The dialog's own way in: how it keeps the name and size is its business.
    QMetaObject::invokeMethod(dialog.get(), "presetProduct", Q_ARG(QString, name),
                              Q_ARG(QString, guige));
    ModalDialogs::exec(*dialog);
}

void TfrmBillEditor::keyPressEvent(QKeyEvent *event)
{
    // Keys the focused control left alone arrive here: the line grid steers Enter itself, and a
    // multi-line memo keeps its own.
    if (isEnter(event->key())) {
        focusNextChild();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // A stray Escape must not close the window and drop a bill being typed.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- copying cells and rows ---

bool TfrmBillEditor::lineCommandAllowed()
{
    // In view mode the line commands do nothing, without a message.
    if (!b_IfEdit)
        return false;
    if (!CheckPermission(traits_.right(BillActionEdit))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return false;
    }
    return true;
}

void TfrmBillEditor::mni1Click()
{
    if (!lineCommandAllowed())
        return;
    const int r = advgrid->row();
    const int c = advgrid->col();
    if (r == 0)
        return;
    if (advgrid->rowCount() <= r + 1)
        advgrid->addRow();
    advgrid->setCells(c, r + 1, advgrid->cells(c, r));
}

void TfrmBillEditor::mni2Click()
{
    if (!lineCommandAllowed())
        return;
    const int r = advgrid->row();
    if (r == 0)
        return;
    if (advgrid->rowCount() <= r + 1)
        advgrid->addRow();
    for (int c = 1; c < advgrid->colCount(); ++c)
        advgrid->setCells(c, r + 1, advgrid->cells(c, r));
    // The copy is a new line, whatever line it took the place of: it keeps nothing stored.
    forgetStoredLine(r + 1);
}

void TfrmBillEditor::naddrowClick()
{
    if (!lineCommandAllowed())
        return;
    advgrid->addRow();
    renumberLines();
}

void TfrmBillEditor::ndeleterowClick()
{
    if (!lineCommandAllowed())
        return;
    const int r = advgrid->row();
    if (r < 1 || r > advgrid->lastDataRow())
        return;
    advgrid->clearRows(r, 1);
    if (advgrid->rowCount() > 2) {
        advgrid->removeRows(r, 1);
        renumberLines();
    }
    RefreshTotals();
}

// --- the line grid's events ---

void TfrmBillEditor::advgridDblClickCell(int col, int row)
{
    Q_UNUSED(col);
    if (row == 0) {
        if (traits_.editsGridLayout)
            ngripropertysetClick();
    } else if (row >= 1)
        showLineStock(row);
}

void TfrmBillEditor::advgridEllipsClick(int col, int row)
{
    Q_UNUSED(row);
    if (!CheckPermission(traits_.right(BillActionEdit))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    const TCols *s = col >= 1 ? advgrid->colSettings(col) : nullptr;
    if (!s || FieldKey(s->ffieldname) != QLatin1String("FBIANMA"))
        return;
    // The cell's edit ends before the picker covers the window.
    advgrid->commitEdit();
    openProductPicker();
}

void TfrmBillEditor::advgridEditChange(int col, int row)
{
    try {
        const TCols *s = col >= 1 && row >= 1 ? advgrid->colSettings(col) : nullptr;
        if (s && FieldKey(s->ffieldname) == QLatin1String("FXINGHAOPYM") &&
            !advgrid->isDropDownOpen())
            advgrid->openDropDown();
    } catch (...) {
    }
}

void TfrmBillEditor::advgridEditingDone(int col, int row)
{
    try {
        const TCols *s = col >= 1 && row >= 1 ? advgrid->colSettings(col) : nullptr;
        if (s && FieldKey(s->ffieldname) == QLatin1String("FXINGHAOPYM"))
            _SELECTDROPDOWN();
    } catch (...) {
        // A failed pick leaves the line as it was.
    }
}

void TfrmBillEditor::LOADPRODUCTDROPDOWNDATA()
{
    try {
        QList<DataGrid::DropDownColumn> columns;
        for (const ProductDropColumn &c : ProductDropColumns())
            columns.append({QString::fromUtf8(c.header), c.image, c.width});
        QList<QIcon> images;
        for (int i = 0; i < kProductDropImage; ++i)
            images << QIcon();
        images << style()->standardIcon(QStyle::SP_FileIcon);
        advgrid->setImageList(images);
        advgrid->setDropDownLookupColumn(kProductDropLookupColumn);
        advgrid->setDropDownAlsoMatched({kProductDropNameColumn});
        advgrid->setDropDownRowHeight(18);
        advgrid->setDropDownHeaderHeight(1);
        advgrid->setDropDownColumns(columns);
        advgrid->clearDropDownItems();
        for (const QStringList &item : LoadProductDropDownItems(
                 db(), QString::fromLatin1(traits_.table), SysParas.xsdqslzy, customerName()))
            advgrid->addDropDownItem(item, kProductDropImage);
    } catch (...) {
        // The drop-down keeps what it holds; typing in the cell still works.
    }
}

void TfrmBillEditor::_SELECTDROPDOWN()
{
    if (advgrid->dropDownItemCount() == 0)
        return;
    const int item = advgrid->dropDownSelectedItem();
    if (item < 0)
        return;
    QStringList texts;
    for (int c = 0; c < int(ProductDropColumns().size()); ++c)
        texts << advgrid->dropDownItemText(item, c);
    const int row = advgrid->row();
    if (row < 1)
        return;
    if (takeDropDownProduct(row, texts)) {
        moveToLineCell(FindGridCol(*advgrid, QStringLiteral("FQTY")));
    }
}

} // namespace vorda
