#include "ui/DataGrid.h"

#include "base/Numbers.h"
#include "ui/DataGridEditors.h"
#include "ui/DataGridModel.h"
#include "ui/Msg.h"
#include "ui/TextWidths.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

namespace vorda {

// The footer row below the data: painted over the same column positions as the cells, so it
// follows resizing, moving and horizontal scrolling. A column the user can see is widened to
// its footer text (DataGrid::widenForFooter): a cut total reads as a wrong figure. Where the
// text still does not fit (the row numbers' cell), it is cut at its end with "…", never losing
// its sign or leading digits unseen, and the tooltip of the cell gives the whole text.
class DataGridFooter : public QWidget {
public:
    explicit DataGridFooter(DataGrid *grid) : QWidget(grid), grid_(grid)
    {
        setObjectName(QStringLiteral("footer"));
        setAutoFillBackground(false);
    }

    // The text of the footer cell of column `col` as its width shows it, wherever the grid is
    // scrolled; empty when the column is hidden.
    QString shownText(int col) const
    {
        const int row = grid_->footerRow();
        QHeaderView *hh = grid_->horizontalHeader();
        if (row < 0 || col < 0 || col > hh->count())
            return QString();
        int w = dataLeft();
        if (col > 0) {
            const int logical = col - 1;
            if (hh->isSectionHidden(logical))
                return QString();
            w = hh->sectionSize(logical);
            const int merged = grid_->mergedCells(col, row);
            for (int k = 1; k < merged && logical + k < hh->count(); ++k)
                if (!hh->isSectionHidden(logical + k))
                    w += hh->sectionSize(logical + k);
        }
        return w > 0 ? fitted(QRect(0, 1, w, height() - 1), col).first : QString();
    }

    // The width of a cell that shows the footer text of column `col` whole.
    int need(int col) const
    {
        const QString text = grid_->cells(col, grid_->footerRow());
        if (text.isEmpty())
            return 0;
        // The text's margins, the cell's right line and a pixel of rounding.
        return QFontMetrics(fontOf(col)).horizontalAdvance(text) + 6 + 2;
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip)
            return QWidget::event(e);
        const QPoint pos = static_cast<QHelpEvent *>(e)->pos();
        QString whole;
        QRect where;
        eachCell([&](const QRect &r, int col) {
            if (!r.contains(pos))
                return;
            const auto [shown, text] = fitted(r, col);
            if (shown != text) {
                whole = text;
                where = r;
            }
        });
        if (whole.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), whole, this, where);
        return true;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int row = grid_->footerRow();
        const QColor own = row > 0 ? grid_->gridModel()->rowColor(row) : QColor();
        p.fillRect(rect(), own.isValid() ? QBrush(own) : palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        if (row < 0)
            return;
        const int x0 = dataLeft();
        eachCell([&](const QRect &r, int col) {
            p.setClipRect(col == 0 ? rect() : QRect(x0, 0, width() - x0, height()));
            const auto [shown, text] = fitted(r, col);
            if (!shown.isEmpty()) {
                p.setFont(fontOf(col));
                const DataGridModel::CellAttrs a = grid_->gridModel()->cellAttrs(col, row);
                p.setPen(a.foreground.isValid() ? a.foreground : palette().buttonText().color());
                p.drawText(textRect(r), alignmentOf(col), shown);
            }
            p.setPen(palette().mid().color());
            p.drawLine(r.topRight(), r.bottomRight());
        });
    }

private:
    int dataLeft() const
    {
        QHeaderView *vh = grid_->verticalHeader();
        return vh->isVisible() ? vh->width() : 0;
    }

    static QRect textRect(const QRect &r) { return r.adjusted(3, 0, -3, 0); }

    QFont fontOf(int col) const
    {
        const DataGridModel::CellAttrs a = grid_->gridModel()->cellAttrs(col, grid_->footerRow());
        QFont f = font();
        f.setBold(a.bold);
        f.setItalic(a.italic);
        return f;
    }

    int alignmentOf(int col) const
    {
        return int(col == 0 ? Qt::AlignCenter : grid_->cellAlignment(col, grid_->footerRow()));
    }

    // The cell's text as shown in `r`, and its whole text.
    std::pair<QString, QString> fitted(const QRect &r, int col) const
    {
        const QString text = grid_->cells(col, grid_->footerRow());
        if (text.isEmpty())
            return {text, text};
        const QFontMetrics m(fontOf(col));
        return {m.elidedText(text, Qt::ElideRight, std::max(0, textRect(r).width())), text};
    }

    // Each footer cell in its place: (its rectangle, its column), the row numbers' first.
    template <typename F> void eachCell(F &&f) const
    {
        const int row = grid_->footerRow();
        if (row < 0)
            return;
        const int x0 = dataLeft();
        if (x0 > 0)
            f(QRect(0, 1, x0, height() - 1), 0);
        QHeaderView *hh = grid_->horizontalHeader();
        int covered = 0; // columns still inside the last merged cell
        for (int logical = 0; logical < hh->count(); ++logical) {
            if (covered > 0) {
                --covered;
                continue;
            }
            if (hh->isSectionHidden(logical))
                continue;
            int w = hh->sectionSize(logical);
            const int merged = grid_->mergedCells(logical + 1, row);
            for (int k = 1; k < merged && logical + k < hh->count(); ++k)
                if (!hh->isSectionHidden(logical + k))
                    w += hh->sectionSize(logical + k);
            covered = merged - 1;
            const int x = x0 + hh->sectionViewportPosition(logical);
            if (w <= 0 || x + w < x0 || x > width())
                continue;
            f(QRect(x, 1, w, height() - 1), logical + 1);
        }
    }

    DataGrid *grid_;
};

// The captions, with a row of group captions above them when the grid has header groups: each
// section paints its own part of its group's cell, so the group reads as one across them.
class DataGridHeader : public QHeaderView {
public:
    explicit DataGridHeader(DataGrid *grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
    {
        setObjectName(QStringLiteral("captions"));
        setSectionsClickable(true);
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        if (!grid_->headerGroups().isEmpty())
            s.setHeight(s.height() * 2);
        return s;
    }

protected:
    // The table asks for the header's size hint at every change of its shape, and the hint lays
    // out the captions of up to 200 sections with the font engine: a list of 78 columns laid
    // out again at each search paid more for its captions than for reading 200 lines. A
    // caption's size follows from its text, the font, the style and the sort indicator alone
    // when the model gives it no size, font or icon of its own, so each text is measured once.
    QSize sectionSizeFromContents(int logical) const override
    {
        const QAbstractItemModel *m = model();
        const Qt::Orientation o = orientation();
        if (!m || m->headerData(logical, o, Qt::SizeHintRole).isValid() ||
            m->headerData(logical, o, Qt::FontRole).isValid() ||
            m->headerData(logical, o, Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logical);
        if (measuredStyle_ != style() || measuredFont_ != font() ||
            measuredWithIndicator_ != isSortIndicatorShown() || measured_.size() > 4096) {
            measured_.clear();
            measuredStyle_ = style();
            measuredFont_ = font();
            measuredWithIndicator_ = isSortIndicatorShown();
        }
        const QString text = m->headerData(logical, o, Qt::DisplayRole).toString();
        auto it = measured_.constFind(text);
        if (it == measured_.cend())
            it = measured_.insert(text, QHeaderView::sectionSizeFromContents(logical));
        return *it;
    }

    void changeEvent(QEvent *event) override
    {
        // A style sheet, palette or state may change what the style adds around a caption.
        measured_.clear();
        QHeaderView::changeEvent(event);
    }

    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        const DataGrid::HeaderGroup *group = grid_->headerGroupOf(logical + 1);
        if (!group) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        const int half = rect.height() / 2;
        QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), logical);
        int left = sectionViewportPosition(group->col - 1);
        int width = 0;
        for (int c = group->col; c < group->col + group->cols && c - 1 < count(); ++c)
            if (!isSectionHidden(c - 1))
                width += sectionSize(c - 1);
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(left, rect.top(), width, half);
        opt.text = group->caption;
        opt.textAlignment = Qt::AlignCenter;
        opt.section = logical;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        painter->save();
        painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    }

private:
    DataGrid *grid_;
    mutable QHash<QString, QSize> measured_; // caption -> its section's size from contents
    mutable const QStyle *measuredStyle_ = nullptr;
    mutable QFont measuredFont_;
    mutable bool measuredWithIndicator_ = false;
};

// A change of more rows than this repaints the whole row header.
constexpr int kRowSpanRepainted = 256;

// The row numbers' header keeps the fixed column's width. The table asks for its size hint at
// every change of its shape, and the hint of a header measures the contents of a few hundred of
// its sections (every grid with more rows pays that on each fill); a fixed width needs none of it.
class RowNumberHeader : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the table's own row header is made.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override
    {
        if (minimumWidth() != maximumWidth())
            return QHeaderView::sizeHint();
        return QSize(maximumWidth(), defaultSectionSize());
    }
};

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), model_(new DataGridModel(this)), delegate_(new DataGridDelegate(this)),
      footer_(new DataGridFooter(this))
{
    setHorizontalHeader(new DataGridHeader(this));
    setVerticalHeader(new RowNumberHeader(this));
    setModel(model_);
    // Qt's header looks up the place of every section a change names, one by one, to repaint
    // their span: a long list reports a change of all its rows at each slice it takes in, which
    // would cost a look-up per row read so far, slice after slice. A change of many rows
    // repaints the whole header instead, which is what that span comes to.
    disconnect(model_, SIGNAL(headerDataChanged(Qt::Orientation,int,int)), verticalHeader(),
               SLOT(headerDataChanged(Qt::Orientation,int,int)));
    connect(model_, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation != Qt::Vertical)
                    return;
                QHeaderView *rows = verticalHeader();
                if (last - first < kRowSpanRepainted) {
                    rows->headerDataChanged(orientation, first, last);
                } else {
                    // Its size hint is measured again, as after any change.
                    rows->headerDataChanged(orientation, first, first);
                    rows->viewport()->update();
                }
            });
    setItemDelegate(delegate_);
    dropDown_ = new DataGridDropDown(this);
    dropDown_->hide();
    connect(dropDown_, &DataGridDropDown::picked, this, [this] {
        if (QWidget *editor = indexWidget(currentIndex()))
            delegate_->finish(editor);
        else if (editCol_ >= 0)
            delegate_->finish(indexWidget(model_->index(editRow_ - 1, editCol_ - 1)));
    });

    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setTabKeyNavigation(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *vh = verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(21);
    vh->setDefaultAlignment(Qt::AlignCenter);
    vh->setFixedWidth(30);
    QHeaderView *hh = horizontalHeader();
    hh->setSectionsMovable(true);
    hh->setDefaultAlignment(Qt::AlignCenter);
    hh->setHighlightSections(false);
    hh->setMinimumSectionSize(0);
    hh->setDefaultSectionSize(64);

    connect(model_, &DataGridModel::columnStatesChanged, this, &DataGrid::applyColumnStates);
    // Whatever changes the texts or the rows on screen has their figures measured again before
    // the next paint.
    connect(model_, &QAbstractItemModel::dataChanged, this, &DataGrid::figuresChanged);
    connect(model_, &QAbstractItemModel::headerDataChanged, this, &DataGrid::figuresChanged);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGrid::figuresChanged);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::figuresChanged);
    connect(model_, &QAbstractItemModel::columnsInserted, this, &DataGrid::figuresChanged);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, &DataGrid::figuresChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::figuresChanged);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &DataGrid::figuresChanged);
    connect(model_, &DataGridModel::footerChanged, footer_, qOverload<>(&QWidget::update));
    connect(model_, &DataGridModel::footerChanged, this, [this] {
        if (widenForFooter())
            applyColumnStates();
    });
    connect(model_, &DataGridModel::checkBoxToggled, this, &DataGrid::checkBoxClicked);
    connect(hh, &QHeaderView::sectionMoved, this, &DataGrid::onSectionMoved);
    connect(hh, &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    connect(hh, &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
    connect(hh, &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { emit dblClickCell(section + 1, 0); });
    connect(vh, &QHeaderView::sectionClicked, this,
            [this](int section) { emit clickCell(0, section + 1); });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &i) {
        emit clickCell(i.column() + 1, i.row() + 1);
        if (isButtonColumn(i.column() + 1) && !cells(i.column() + 1, i.row() + 1).isEmpty())
            emit buttonClick(i.column() + 1, i.row() + 1);
        else
            dropOnClick(i);
    });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { emit dblClickCell(i.column() + 1, i.row() + 1); });
    setColCount(2);
    setRowCount(2);
    applyColumnStates();
}

DataGrid::~DataGrid()
{
    // The grid's window, which set the hooks and receives the signals, is gone or going by now,
    // and the editors, the model and the headers die after the grid (its children): an edit
    // still open is dropped unstored, the drop-down list (which reads the grid's items) goes
    // first, and nothing is announced while the rest goes.
    blockSignals(true);
    discardEdit();
    delete dropDown_;
    dropDown_ = nullptr;
}

// --- shape ---

int DataGrid::rowCount() const
{
    return model_->gridRowCount();
}
void DataGrid::setRowCount(int n)
{
    model_->setGridRowCount(n);
}
int DataGrid::colCount() const
{
    return model_->gridColCount();
}
void DataGrid::setColCount(int n)
{
    model_->setGridColCount(n);
}
void DataGrid::addRow()
{
    model_->setGridRowCount(rowCount() + 1);
}
void DataGrid::insertRows(int row, int n)
{
    model_->insertGridRows(row, n);
}
void DataGrid::removeRows(int row, int n)
{
    model_->removeGridRows(row, n);
}

void DataGrid::moveColumn(int from, int to)
{
    if (from < 1 || to < 1 || from >= colCount() || to >= colCount() || from == to)
        return;
    const int current = col();
    const int r = row();
    model_->moveGridColumn(from, to);
    if (current == from && currentIndex().isValid())
        setCurrentCell(to, r);
    emit columnMoved(from, to);
}

// --- cells ---

QString DataGrid::cells(int col, int row) const
{
    return model_->cell(col, row);
}
void DataGrid::setCells(int col, int row, const QString &text)
{
    model_->setCell(col, row, text);
}
void DataGrid::clear()
{
    model_->clearAll();
}
void DataGrid::clearRows(int row, int n)
{
    model_->clearRows(row, n);
}
qint64 DataGrid::rowKey(int row) const
{
    return model_->rowKey(row);
}
void DataGrid::setRowKey(int row, qint64 key)
{
    model_->setRowKey(row, key);
}

// --- columns ---

int DataGrid::colWidth(int col) const
{
    return col >= 0 && col < colCount() ? model_->column(col).width : 0;
}

void DataGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= colCount())
        return;
    model_->column(col).width = std::max(width, 0);
    applyColumnStates();
}

void DataGrid::autoSizeColumns()
{
    // Only the roughly widest texts of a column are measured (kMeasuredTexts).
    KnownAdvances cells(font());
    KnownAdvances captions(horizontalHeader()->font());
    KnownAdvances numbers(verticalHeader()->font());
    // The room a section or cell keeps around its text (frame and margins on both sides).
    const int padding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 8;
    const int rows = rowCount();
    QStringList texts;
    for (int c = 0; c < colCount(); ++c) {
        DataGridModel::Column &k = model_->column(c);
        if (k.hidden || k.width <= 0)
            continue;
        KnownAdvances &advance = c == 0 ? numbers : cells;
        texts.clear();
        for (const int r : RoughlyWidestRows(
                 1, rows - 1, [&](int r) { return RoughTextWidth(model_->cellRef(c, r)); }))
            texts << model_->cellRef(c, r);
        k.width = advance.widest(texts, captions(k.caption)) + padding;
    }
    applyColumnStates();
}

void DataGrid::hideColumn(int col)
{
    if (col < 0 || col >= colCount())
        return;
    model_->column(col).hidden = true;
    applyColumnStates();
}

void DataGrid::unhideColumn(int col)
{
    if (col < 0 || col >= colCount())
        return;
    model_->column(col).hidden = false;
    applyColumnStates();
}

bool DataGrid::isColumnHidden(int col) const
{
    return col >= 0 && col < colCount() && model_->column(col).hidden;
}

bool DataGrid::isColumnShown(int col) const
{
    return col >= 1 && col < colCount() && !isColumnHidden(col) && colWidth(col) >= kNarrowColumn;
}

int DataGrid::lastShownCol() const
{
    for (int c = colCount() - 1; c >= 1; --c)
        if (isColumnShown(c))
            return c;
    return 0;
}

const TCols *DataGrid::colSettings(int col) const
{
    if (col < 0 || col >= colCount() || !model_->column(col).settings)
        return nullptr;
    return &*model_->column(col).settings;
}

TCols *DataGrid::colSettings(int col)
{
    if (col < 0 || col >= colCount() || !model_->column(col).settings)
        return nullptr;
    return &*model_->column(col).settings;
}

void DataGrid::setColSettings(int col, const TCols &settings)
{
    if (col < 0 || col >= colCount())
        return;
    model_->column(col).settings = settings;
    model_->columnChanged(col);
}

void DataGrid::clearColSettings(int col)
{
    if (col < 0 || col >= colCount())
        return;
    model_->column(col).settings.reset();
    model_->columnChanged(col);
}

void DataGrid::resetColumn(int col)
{
    if (col < 1 || col >= colCount())
        return;
    model_->column(col) = DataGridModel::Column();
    model_->columnChanged(col);
}

void DataGrid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= colCount())
        return;
    model_->column(col).alignment = alignment;
    model_->columnChanged(col);
}

void DataGrid::setColReadOnly(int col, bool readOnly)
{
    if (col < 0 || col >= colCount())
        return;
    model_->column(col).readOnly = readOnly;
    model_->columnChanged(col);
}

bool DataGrid::colReadOnly(int col) const
{
    return model_->columnReadOnly(col);
}

void DataGrid::setColColor(int col, const QColor &background)
{
    if (col < 0 || col >= colCount())
        return;
    model_->column(col).background = background;
    model_->columnChanged(col);
}

// --- colours, alignment, check boxes ---

void DataGrid::setRowColor(int row, const QColor &background, const QColor &foreground)
{
    model_->setRowColor(row, background, foreground);
}

QColor DataGrid::rowColor(int row) const
{
    return model_->rowColor(row);
}

void DataGrid::setCellColor(int col, int row, const QColor &background, const QColor &foreground)
{
    DataGridModel::CellAttrs a = model_->cellAttrs(col, row);
    a.background = background;
    a.foreground = foreground;
    model_->setCellAttrs(col, row, a);
}

QColor DataGrid::cellColor(int col, int row) const
{
    if (col < 0 || col >= colCount() || row < 0 || row >= rowCount())
        return QColor();
    return model_->cellBackground(col, row);
}

void DataGrid::setCellAlignment(int col, int row, Qt::Alignment alignment)
{
    DataGridModel::CellAttrs a = model_->cellAttrs(col, row);
    a.alignment = alignment;
    model_->setCellAttrs(col, row, a);
}

Qt::Alignment DataGrid::cellAlignment(int col, int row) const
{
    if (col < 0 || col >= colCount() || row < 0 || row >= rowCount())
        return Qt::AlignLeft | Qt::AlignVCenter;
    return model_->cellAlignment(col, row);
}

void DataGrid::addCheckBox(int col, int row, bool checked)
{
    DataGridModel::CellAttrs a = model_->cellAttrs(col, row);
    a.check = checked ? 1 : 0;
    model_->setCellAttrs(col, row, a);
}

void DataGrid::removeCheckBox(int col, int row)
{
    DataGridModel::CellAttrs a = model_->cellAttrs(col, row);
    a.check = -1;
    model_->setCellAttrs(col, row, a);
}

bool DataGrid::hasCheckBox(int col, int row) const
{
    return model_->cellAttrs(col, row).check >= 0;
}
bool DataGrid::isChecked(int col, int row) const
{
    return model_->cellAttrs(col, row).check == 1;
}

void DataGrid::setChecked(int col, int row, bool checked)
{
    if (hasCheckBox(col, row))
        addCheckBox(col, row, checked);
}

// --- footer ---

QString DataGrid::footerShownText(int col) const
{
    return footer_->shownText(col);
}

void DataGrid::setFooterVisible(bool on)
{
    model_->setFooterVisible(on);
    updateGeometries();
}

bool DataGrid::footerVisible() const
{
    return model_->footerVisible();
}
int DataGrid::footerRow() const
{
    return model_->footerRow();
}
int DataGrid::lastDataRow() const
{
    return model_->lastDataRow();
}

void DataGrid::setFloatFormat(const QString &format)
{
    static const QRegularExpression pattern(QStringLiteral("^%\\.(\\d{1,2})f$"));
    const QRegularExpressionMatch m = pattern.match(format);
    if (m.hasMatch()) {
        floatFormat_ = format;
        floatDecimals_ = m.captured(1).toInt();
    } else {
        floatFormat_ = QStringLiteral("%.2f");
        floatDecimals_ = 2;
    }
}

QString DataGrid::floatFormat() const
{
    return floatFormat_;
}

QString DataGrid::formatFloat(double value) const
{
    return QString::number(value, 'f', floatDecimals_);
}

double DataGrid::columnSum(int col, int fromRow, int toRow) const
{
    double sum = 0;
    if (col < 0 || col >= colCount())
        return 0;
    fromRow = std::max(fromRow, 1);
    toRow = std::min(toRow, rowCount() - 1);
    for (int r = fromRow; r <= toRow; ++r) {
        bool ok = false;
        const double v = GridCellNumber(model_->cellRef(col, r), &ok);
        if (ok)
            sum += v;
    }
    return sum;
}

void DataGrid::setFooterSum(int col)
{
    const int footer = footerRow();
    if (footer < 0)
        return;
    setCells(col, footer, formatFloat(columnSum(col, 1, lastDataRow())));
}

// --- editing ---

void DataGrid::setEditable(bool on)
{
    model_->setEditable(on);
    model_->columnChanged(0);
}

bool DataGrid::isEditable() const
{
    return model_->editable();
}
void DataGrid::setAlignFromSettings(bool on)
{
    model_->setAlignFromSettings(on);
}
void DataGrid::setReadOnlyFromSettings(bool on)
{
    model_->setReadOnlyFromSettings(on);
}
bool DataGrid::canEditCell(int col, int row) const
{
    return model_->canEditCell(col, row);
}
bool DataGrid::isEditing() const
{
    return state() == QAbstractItemView::EditingState;
}

void DataGrid::setOnCanEditCell(CanEditCellFn fn)
{
    model_->hooks().canEditCell = std::move(fn);
}

void DataGrid::setOnGetCellColor(CellColorFn fn)
{
    model_->hooks().cellColor = std::move(fn);
    viewport()->update();
}

void DataGrid::setOnGetAlignment(AlignmentFn fn)
{
    model_->hooks().alignment = std::move(fn);
    viewport()->update();
}

DataGrid::EditorKind DataGrid::editorKind(int col, int row) const
{
    if (clickedKind_ && clickedKind_->col == col && clickedKind_->row == row)
        return clickedKind_->kind;
    return editorTypeFn_ ? editorTypeFn_(col, row) : EditorKind::Default;
}

void DataGrid::editCell(int col, int row)
{
    if (!canEditCell(col, row))
        return;
    setCurrentCell(col, row);
    edit(model_->index(row - 1, col - 1));
}

void DataGrid::editorOpened(int col, int row)
{
    editCol_ = col;
    editRow_ = row;
    pendingKey_ = 0;
    dropSelected_ = -1;
    dropDown_->detach();
}

void DataGrid::storeEdit(int col, int row, const QString &text)
{
    QString value = text;
    bool valid = true;
    if (cellValidateFn_) {
        // The hook runs inside the view's event handling: a failure there (a database look-up)
        // is reported, keeps the old text and must not leave the grid validating for ever.
        validating_ = true;
        try {
            cellValidateFn_(col, row, value, valid);
        } catch (const std::exception &e) {
            valid = false;
            Msg::failure(e, this);
        }
        validating_ = false;
    }
    if (valid)
        setCells(col, row, value);
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const int c = editCol_;
    const int r = editRow_;
    const int key = pendingKey_;
    const Qt::KeyboardModifiers modifiers = pendingModifiers_;
    editCol_ = editRow_ = -1;
    pendingKey_ = 0;
    dropDown_->detach();
    QTableView::closeEditor(editor, hint);
    if (c < 0 || hint == QAbstractItemDelegate::RevertModelCache)
        return;
    // A validation that moved the current cell decides where it is; so does editingDone.
    const int movedCol = pendingCol_;
    const int movedRow = pendingRow_;
    pendingCol_ = pendingRow_ = -1;
    if (movedCol >= 0)
        setCurrentCell(movedCol, movedRow);
    emit editingDone(c, r);
    if (key && movedCol < 0 && col() == c && row() == r)
        editKey(key, modifiers);
}

void DataGrid::editKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (navigationKeyFn_ && navigationKeyFn_(key, modifiers))
        return;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        advance(modifiers & Qt::ShiftModifier);
        break;
    case Qt::Key_Backtab:
        advance(true);
        break;
    case Qt::Key_Up:
        if (row() > 1)
            setRow(row() - 1);
        break;
    case Qt::Key_Down:
        if (row() < lastDataRow())
            setRow(row() + 1);
        break;
    default:
        break;
    }
}

void DataGrid::advance(bool backwards)
{
    int c = col();
    int r = row();
    const int step = backwards ? -1 : 1;
    for (;;) {
        c += step;
        if (c >= colCount()) {
            if (r >= lastDataRow())
                return;
            ++r;
            c = 1;
        } else if (c < 1) {
            if (r <= 1)
                return;
            --r;
            c = colCount() - 1;
        }
        if (isColumnShown(c))
            break;
    }
    setCurrentCell(c, r);
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (!next.isValid() || isColumnShown(next.column() + 1))
        return next;
    // The view passes hidden columns by, not the narrow ones a layout hides with its width: go
    // on the way the key goes, and stay where there is no column the user can see.
    int step = 0;
    switch (action) {
    case MoveLeft:
    case MovePrevious:
    case MoveEnd:
        step = -1;
        break;
    case MoveRight:
    case MoveNext:
    case MoveHome:
        step = 1;
        break;
    default:
        return next;
    }
    for (int c = next.column() + 1 + step; c >= 1 && c < colCount(); c += step)
        if (isColumnShown(c))
            return model_->index(next.row(), c - 1);
    return currentIndex();
}

// --- drop-down ---

void DataGrid::setDropDownColumns(const QList<DropDownColumn> &columns)
{
    dropColumns_ = columns;
}

void DataGrid::clearDropDownItems()
{
    dropItems_.clear();
    dropSelected_ = -1;
}

void DataGrid::addDropDownItem(const QStringList &texts, int imageIndex)
{
    dropItems_.push_back({texts, imageIndex});
}

QString DataGrid::dropDownItemText(int item, int column) const
{
    if (item < 0 || item >= dropDownItemCount())
        return QString();
    return dropItems_[item].texts.value(column);
}

std::vector<int> DataGrid::dropDownMatches(const QString &typed, int *selected) const
{
    const QString needle = typed.trimmed();
    std::vector<int> rows;
    int firstPrefix = -1;
    const int n = dropDownItemCount();
    if (needle.isEmpty()) {
        rows.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            rows[size_t(i)] = i;
    } else {
        for (int i = 0; i < n; ++i) {
            const QStringList &texts = dropItems_[size_t(i)].texts;
            const QString lookup = texts.value(dropLookup_);
            bool found = lookup.contains(needle, Qt::CaseInsensitive);
            if (found && firstPrefix < 0 && lookup.startsWith(needle, Qt::CaseInsensitive))
                firstPrefix = static_cast<int>(rows.size());
            for (qsizetype c = 0; !found && c < dropAlsoMatched_.size(); ++c)
                found = texts.value(dropAlsoMatched_[c]).contains(needle, Qt::CaseInsensitive);
            if (found)
                rows.push_back(i);
        }
    }
    if (selected)
        *selected = rows.empty() ? -1 : (firstPrefix >= 0 ? firstPrefix : 0);
    return rows;
}

int DataGrid::dropDownItemImage(int item) const
{
    return item >= 0 && item < dropDownItemCount() ? dropItems_[item].image : -1;
}

void DataGrid::openDropDown()
{
    if (editCol_ >= 0 && editorKind(editCol_, editRow_) == EditorKind::GridDropDown)
        dropDown_->open();
}

void DataGrid::closeDropDown()
{
    dropDown_->hide();
}
bool DataGrid::isDropDownOpen() const
{
    return dropDown_->isOpen();
}

QIcon DataGrid::image(int index) const
{
    return index >= 0 && index < images_.size() ? images_[index] : QIcon();
}

// --- current cell ---

int DataGrid::col() const
{
    if (validating_ && pendingCol_ >= 0)
        return pendingCol_;
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 1;
}

int DataGrid::row() const
{
    if (validating_ && pendingRow_ >= 0)
        return pendingRow_;
    const QModelIndex i = currentIndex();
    if (i.isValid())
        return i.row() + 1;
    return noCurrentRow_ ? 0 : 1;
}

void DataGrid::setCol(int col)
{
    setCurrentCell(col, row());
}
void DataGrid::setRow(int row)
{
    setCurrentCell(col(), row);
}

void DataGrid::setCurrentCell(int col, int row)
{
    const QModelIndex i = model_->index(row - 1, col - 1);
    if (!i.isValid())
        return;
    if (validating_) {
        // The editor is being stored: move once it has closed.
        pendingCol_ = col;
        pendingRow_ = row;
        return;
    }
    // Moving away from an open editor stores it first, as a click elsewhere does.
    commitEdit();
    setCurrentIndex(i);
}

void DataGrid::clearCurrentRow()
{
    commitEdit();
    setCurrentIndex(QModelIndex());
    clearSelection();
    noCurrentRow_ = true;
}

void DataGrid::commitEdit()
{
    if (editCol_ < 0 || !isEditing() || validating_)
        return;
    if (QWidget *editor = indexWidget(model_->index(editRow_ - 1, editCol_ - 1))) {
        pendingKey_ = 0;
        delegate_->finish(editor);
    }
}

void DataGrid::discardEdit()
{
    QWidget *editor =
        editCol_ >= 0 ? indexWidget(model_->index(editRow_ - 1, editCol_ - 1)) : nullptr;
    pendingCol_ = pendingRow_ = -1;
    if (!editor || !isEditing()) {
        editCol_ = editRow_ = -1;
        return;
    }
    const QSignalBlocker quiet(this);
    // Neither the editor nor a part of it reports to the delegate from here on, so the focus
    // leaving it stores nothing; the focus goes to no other widget of a window being taken
    // down, whose handlers may be gone. (It may be in the editor's open list, a window of its
    // own.)
    delegate_->release(editor);
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (w == editor) {
            focus->clearFocus();
            break;
        }
    }
    pendingKey_ = 0;
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid()) {
        noCurrentRow_ = false;
        emit currentCellChanged(current.column() + 1, current.row() + 1);
    }
}

// --- sorting ---

void DataGrid::sortRows(int col, Qt::SortOrder order)
{
    completeRows();
    model_->sortRows(col, order);
    sortColumn_ = col;
    sortOrder_ = order;
}

void DataGrid::onHeaderClicked(int section)
{
    emit clickCell(section + 1, 0);
    if (!sortOnClick_)
        return;
    const int c = section + 1;
    const Qt::SortOrder order = sortColumn_ == c && sortOrder_ == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    sortRows(c, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(section, order);
}

// --- update batching ---

void DataGrid::beginUpdate()
{
    model_->beginUpdate();
    setUpdatesEnabled(false);
}

void DataGrid::endUpdate()
{
    model_->endUpdate();
    if (!model_->updating()) {
        setUpdatesEnabled(true);
        viewport()->update();
        footer_->update();
    }
}

// --- columns in the header ---

void DataGrid::applyColumnStates()
{
    widenForFooter();
    figuresStale_ = true; // a column may have become narrower, or shown again
    applyingColumns_ = true;
    QHeaderView *hh = horizontalHeader();
    for (int c = 1; c < colCount() && c - 1 < hh->count(); ++c) {
        const DataGridModel::Column &k = model_->column(c);
        if (hh->isSectionHidden(c - 1) != k.hidden)
            hh->setSectionHidden(c - 1, k.hidden);
        if (!k.hidden && hh->sectionSize(c - 1) != k.width)
            hh->resizeSection(c - 1, k.width);
    }
    const DataGridModel::Column &fixed = model_->column(0);
    QHeaderView *vh = verticalHeader();
    if (fixed.hidden || fixed.width <= 0) {
        vh->hide();
    } else {
        vh->setFixedWidth(fixed.width);
        vh->show();
    }
    applyingColumns_ = false;
    updateGeometries();
    footer_->update();
}

void DataGrid::onSectionMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    if (applyingColumns_)
        return;
    // Column numbers are display positions: undo the header's own move and move the data.
    applyingColumns_ = true;
    horizontalHeader()->moveSection(newVisual, oldVisual);
    applyingColumns_ = false;
    moveColumn(oldVisual + 1, newVisual + 1);
}

void DataGrid::onSectionResized(int logical, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    if (!applyingColumns_ && !horizontalHeader()->isSectionHidden(logical) &&
        logical + 1 < colCount()) {
        model_->column(logical + 1).width = newSize;
        figuresStale_ = true;
        // A column the user narrows keeps the width of its footer total.
        if (widenForFooter())
            applyColumnStates();
    }
    footer_->update();
}

// --- keyboard and geometry ---

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (!isEditing()) {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (navigationKeyFn_ && navigationKeyFn_(event->key(), event->modifiers())) {
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Tab:
            advance(event->modifiers() & Qt::ShiftModifier);
            event->accept();
            return;
        case Qt::Key_Backtab:
            advance(true);
            event->accept();
            return;
        case Qt::Key_Escape:
            // Left to the window: lists close on Escape.
            event->ignore();
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

bool DataGrid::isBelowRows(const QPoint &pos) const
{
    const int last = model_->rowCount() - 1;
    return last < 0 || pos.y() >= rowViewportPosition(last) + rowHeight(last);
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !isEditable() || !isBelowRows(at))
        return;
    // The view keeps its current cell for a click on no cell, and the next key would edit it.
    const int logical = columnAt(at.x());
    const int col = logical >= 0 ? logical + 1 : 0;
    if (clickBelowRowsFn_)
        clickBelowRowsFn_(col);
    else
        clearCurrentRow();
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFooter();
}

int DataGrid::footerNeed(int col) const
{
    return footer_->need(col);
}

bool DataGrid::widenForFooter()
{
    const int row = footerRow();
    if (row < 0)
        return false;
    bool widened = false;
    for (int c = 1; c < colCount(); ++c) {
        const int merged = mergedCells(c, row);
        const int need = isColumnShown(c) ? footerNeed(c) : 0;
        if (need > 0) {
            int have = 0;
            for (int k = 0; k < merged && c + k < colCount(); ++k)
                if (isColumnShown(c + k))
                    have += colWidth(c + k);
            if (have < need) {
                model_->column(c).width += need - have;
                widened = true;
            }
        }
        c += merged - 1;
    }
    return widened;
}

void DataGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        figuresStale_ = true;
    if (event->type() == QEvent::FontChange && widenForFooter())
        applyColumnStates();
}

void DataGrid::dropOnClick(const QModelIndex &index)
{
    const int c = index.column() + 1;
    const int r = index.row() + 1;
    if (isEditing() || !canEditCell(c, r) || hasCheckBox(c, r))
        return;
    const EditorKind kind = editorKind(c, r);
    if (kind != EditorKind::Combo && kind != EditorKind::ComboList &&
        kind != EditorKind::GridDropDown)
        return;
    // The kind just chosen (and the list it filled) serves the editor about to open: the list
    // is not read twice.
    clickedKind_ = {c, r, kind};
    editCell(c, r);
    clickedKind_.reset();
    if (!isEditing() || editCol_ != c || editRow_ != r)
        return;
    if (auto *combo = qobject_cast<QComboBox *>(indexWidget(index)))
        combo->showPopup();
    else if (kind == EditorKind::GridDropDown)
        dropDown_->open();
}

void DataGrid::placeFooter()
{
    const int height = footerVisible() ? verticalHeader()->defaultSectionSize() : 0;
    const QMargins m = viewportMargins();
    if (m.bottom() != height)
        setViewportMargins(m.left(), m.top(), m.right(), height);
    if (height == 0) {
        footer_->hide();
        return;
    }
    const QRect vp = viewport()->geometry();
    const int left = vp.left() - viewportMargins().left();
    footer_->setGeometry(left, vp.bottom() + 1, vp.right() + 1 - left, height);
    footer_->show();
    footer_->raise();
}

// --- report grids ---

void DataGrid::setButtonColumn(int col, bool on)
{
    if (on)
        buttonColumns_.insert(col);
    else
        buttonColumns_.remove(col);
    viewport()->update();
}

void DataGrid::setCellFont(int col, int row, bool bold, bool italic)
{
    DataGridModel::CellAttrs a = model_->cellAttrs(col, row);
    a.bold = bold;
    a.italic = italic;
    model_->setCellAttrs(col, row, a);
}

void DataGrid::mergeCells(int col, int row, int cols)
{
    if (col < 1 || row < 1 || row >= rowCount() || cols < 1)
        return;
    cols = std::min(cols, colCount() - col);
    if (row == footerRow()) {
        if (cols > 1)
            footerMerges_.insert(col, cols);
        else
            footerMerges_.remove(col);
        if (widenForFooter())
            applyColumnStates();
        footer_->update();
        return;
    }
    if (cols > 1 || columnSpan(row - 1, col - 1) > 1)
        setSpan(row - 1, col - 1, 1, cols);
}

int DataGrid::mergedCells(int col, int row) const
{
    if (row >= 1 && row == footerRow())
        return footerMerges_.value(col, 1);
    if (col < 1 || row < 1 || row > lastDataRow())
        return 1;
    return std::max(1, columnSpan(row - 1, col - 1));
}

void DataGrid::clearMerges()
{
    clearSpans();
    footerMerges_.clear();
    footer_->update();
}

void DataGrid::setRowNumbersVisible(bool on)
{
    verticalHeader()->setVisible(on);
    figuresStale_ = true;
    placeFooter();
}

bool DataGrid::rowNumbersVisible() const
{
    return !verticalHeader()->isHidden();
}

bool DataGrid::isCellClipped(int col, int row) const
{
    if (col < 1 || row < 1 || row > lastDataRow())
        return false;
    const QString text = cells(col, row);
    if (text.isEmpty())
        return false;
    QFont f = font();
    const QVariant own = model_->data(model_->index(row - 1, col - 1), Qt::FontRole);
    if (own.isValid())
        f = own.value<QFont>();
    const int width = visualRect(model_->index(row - 1, col - 1)).width();
    // The cell's margins as the style draws the text.
    return QFontMetrics(f).horizontalAdvance(text) + 6 > width;
}

void DataGrid::setHeaderGroup(int col, int cols, const QString &caption)
{
    headerGroups_.removeIf([&](const HeaderGroup &g) {
        return g.col < col + cols && col < g.col + g.cols; // overlapping groups give way
    });
    if (col >= 1 && cols >= 1)
        headerGroups_.append({col, cols, caption});
    horizontalHeader()->updateGeometry();
    updateGeometries();
    horizontalHeader()->viewport()->update();
}

void DataGrid::clearHeaderGroups()
{
    if (headerGroups_.isEmpty())
        return;
    headerGroups_.clear();
    horizontalHeader()->updateGeometry();
    updateGeometries();
    horizontalHeader()->viewport()->update();
}

const DataGrid::HeaderGroup *DataGrid::headerGroupOf(int col) const
{
    for (const HeaderGroup &g : headerGroups_)
        if (col >= g.col && col < g.col + g.cols)
            return &g;
    return nullptr;
}

bool DataGrid::isFigure(const QString &text)
{
    // Digits with what writes numbers, dates and times among them; a letter makes a name or a
    // code, which may be cut.
    bool digit = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c != u' ' && c != u'+' && c != u'-' && c != u'.' && c != u',' && c != u':' &&
                 c != u'/' && c != u'%')
            return false;
    }
    return digit;
}

void DataGrid::widenForFigures()
{
    const int top = rowAt(0);
    if (top < 0 || model_->rowCount() == 0)
        return;
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = model_->rowCount() - 1;
    const int first = top + 1;
    const int last = bottom + 1;
    int from = first;
    int to = last;
    if (!figuresStale_) {
        if (first >= figuresFirst_ && last <= figuresLast_)
            return;
        // Scrolled: only the rows that came into view are new.
        if (first < figuresFirst_ && last >= figuresFirst_ && last <= figuresLast_)
            to = figuresFirst_ - 1;
        else if (last > figuresLast_ && first >= figuresFirst_ && first <= figuresLast_)
            from = figuresLast_ + 1;
    }
    figuresStale_ = false;
    figuresFirst_ = first;
    figuresLast_ = last;

    KnownAdvances plain(font());
    KnownAdvances numbers(verticalHeader()->font());
    // As the footer measures its totals: the text's margins, the cell's right line and a pixel
    // of rounding; the row numbers as autoSizeColumns fits them.
    constexpr int kCellRoom = 6 + 2;
    const int headerRoom = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 8;
    bool widened = false;
    for (int c = 0; c < colCount(); ++c) {
        DataGridModel::Column &k = model_->column(c);
        const bool shown = c == 0 ? !k.hidden && k.width > 0 && rowNumbersVisible()
                                  : isColumnShown(c) && !isButtonColumn(c);
        if (!shown)
            continue;
        int need = 0;
        for (int r = from; r <= to; ++r) {
            const QString text = model_->cellRef(c, r);
            if (!isFigure(text))
                continue;
            if (c == 0) {
                need = std::max(need, numbers(text) + headerRoom);
                continue;
            }
            if (columnSpan(r - 1, c - 1) > 1)
                continue; // a merged cell shows a caption over several columns
            int width = 0;
            if (model_->rowHasAttrs(r)) {
                const DataGridModel::CellAttrs a = model_->cellAttrs(c, r);
                if (a.check >= 0)
                    continue;
                if (a.bold || a.italic) {
                    QFont f = font();
                    f.setBold(a.bold);
                    f.setItalic(a.italic);
                    width = QFontMetrics(f).horizontalAdvance(text);
                }
            }
            if (width == 0)
                width = plain(text);
            need = std::max(need, width + kCellRoom);
        }
        if (need > k.width) {
            k.width = need;
            widened = true;
            if (c > 0) {
                // The section takes its width before the rows are painted.
                applyingColumns_ = true;
                horizontalHeader()->resizeSection(c - 1, need);
                applyingColumns_ = false;
            }
        }
    }
    if (!widened || figuresLayoutQueued_)
        return;
    // The rest of the layout (scroll range, the row numbers' header, the footer) follows right
    // after the paint, which must not move the viewport it paints.
    figuresLayoutQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            figuresLayoutQueued_ = false;
            applyColumnStates();
            viewport()->update();
        },
        Qt::QueuedConnection);
}

bool DataGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint)
        widenForFigures();
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex i = indexAt(help->pos());
        if (i.isValid() && isCellClipped(i.column() + 1, i.row() + 1))
            QToolTip::showText(help->globalPos(), cells(i.column() + 1, i.row() + 1), viewport(),
                               visualRect(i));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        footer_->update();
}

} // namespace vorda
