/*
 * Supplies the cell editors of DataGrid and the multi-column list of its drop-down cells. The
 * delegate builds an editor widget for the EditorKind the grid reports for a cell, fills it from
 * the grid's cell text, and hands the edited text back through the grid's storeEdit. Its event
 * filter turns Enter, Tab and the arrows typed inside an editor into a finished edit, leaving the
 * key in the grid's pendingKey_. The drop-down frame lists the grid's drop-down items that match
 * the typed text and keeps the grid's dropSelected_ on the highlighted item. Model indexes count
 * data cells from 0, so grid coordinates are always index + 1.
 */
#include "ui/DataGridEditors.h"

#include "ui/CalendarPopup.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolButton>

namespace vorda {

namespace {

// Dynamic property naming the outermost editor widget. It is set on the editor and on a composite
// editor's inner line edit, so topEditor maps any part back to the whole editor.
const char *const kTopEditor = "vordaGridEditor";
const char *const kDateFormat = "yyyy-MM-dd";

// Only the four numeric kinds reach this function; PositiveNumber takes the default. Every part of
// each pattern is optional, so "", "-" and "." pass while typing. Float accepts "-1,234.5";
// PositiveFloat rejects the minus; Number allows "-12" but no point or comma; the default allows
// digits only.
QRegularExpression numberPattern(DataGrid::EditorKind kind)
{
    switch (kind) {
    case DataGrid::EditorKind::Float:
        return QRegularExpression(QStringLiteral("-?[0-9,]*\\.?[0-9]*"));
    case DataGrid::EditorKind::PositiveFloat:
        return QRegularExpression(QStringLiteral("[0-9,]*\\.?[0-9]*"));
    case DataGrid::EditorKind::Number:
        return QRegularExpression(QStringLiteral("-?[0-9]*"));
    default:
        return QRegularExpression(QStringLiteral("[0-9]*"));
    }
}

// True for kinds edited in a single line edit (Default, the numeric kinds, EditBtn, GridDropDown).
// The event filter lets only these end the edit on Up and Down; the other editors keep the arrows,
// for example to step a date or choose a combo item. Custom counts as false even when the factory
// made nothing and a plain line edit stands in.
bool isLineKind(DataGrid::EditorKind kind)
{
    switch (kind) {
    case DataGrid::EditorKind::Date:
    case DataGrid::EditorKind::Combo:
    case DataGrid::EditorKind::ComboList:
    case DataGrid::EditorKind::Custom:
        return false;
    default:
        return true;
    }
}

// The formats are tried in order on the trimmed text, so a month or day written with one digit
// fails the first format and matches the second. A text with a time of day is matched last. The
// result is an invalid QDate when nothing matches, and setEditorData then shows today's date.
QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    const QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.isValid() ? dt.date() : QDate();
}

// Typing while the list of a combo cell with free text is open (a click opened it) goes to the
// cell's text, as it does with the list closed: the list closes and the key replaces what the
// cell held. Without this the key would only search the list, and Enter then take the item the
// list had chosen over what was typed.
class TypingClosesList : public QObject {
public:
    // Parented to the combo box, so the filter is deleted with the editor.
    explicit TypingClosesList(QComboBox *combo) : QObject(combo), combo_(combo) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only printable keys without Ctrl or Alt count; navigation keys, Enter and shortcuts
        // still go to the list.
        if (event->type() != QEvent::KeyPress || !combo_->lineEdit())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        combo_->hidePopup();
        // Selecting everything first makes the resent key replace the cell's text rather than add
        // to it.
        combo_->lineEdit()->selectAll();
        // A copy is sent to the line edit because the original event is bound for the list and is
        // swallowed by returning true.
        QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), text);
        QCoreApplication::sendEvent(combo_->lineEdit(), &typed);
        return true;
    }

private:
    QComboBox *combo_;
};

} // namespace

// --- ellipsis edit ---

DataGridEllipsisEdit::DataGridEllipsisEdit(QWidget *parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this))
{
    // Zero margins and spacing make the line edit and button fill the cell exactly.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_->setFrame(false);
    button_->setText(QStringLiteral("..."));
    // With NoFocus, clicking the button leaves the focus and the text cursor in the line edit.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    // The focus the view gives the editor lands in its line edit.
    setFocusProxy(edit_);
    // Paints the editor's own background so the cell text behind it does not show through.
    setAutoFillBackground(true);
    connect(button_, &QToolButton::clicked, this, &DataGridEllipsisEdit::buttonClicked);
}

QString DataGridEllipsisEdit::text() const
{
    return edit_->text();
}
void DataGridEllipsisEdit::setText(const QString &text)
{
    edit_->setText(text);
}

// --- delegate ---

DataGridDelegate::DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

void DataGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // Model column 0 is grid column 1, since the grid's row-number column is not in the model.
    const int col = index.column() + 1;
    const QString text = index.data(Qt::DisplayRole).toString();
    // Only cells of a button column that hold a text become buttons; empty cells there paint as
    // ordinary cells.
    if (!grid_->isButtonColumn(col) || text.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A button as wide as the cell, its caption centred: drawn, not a widget, so a report of
    // many thousand rows costs nothing more.
    QStyleOptionButton button;
    // Leaves the cell's bottom pixel row uncovered.
    button.rect = option.rect.adjusted(0, 0, 0, -1);
    button.text = text;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.fontMetrics = option.fontMetrics;
    button.palette = option.palette;
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

// Check boxes are toggled here instead of by the base class. A plain click is a press and a
// release, so it toggles once. A double click arrives as press, release, double-click, release, so
// it toggles twice and ends where it began.
bool DataGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const Qt::ItemFlags flags = model->flags(index);
    const QEvent::Type type = event->type();
    if ((flags & Qt::ItemIsUserCheckable) && (flags & Qt::ItemIsEnabled) &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseButtonRelease)) {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        // Right clicks and clicks outside the cell are refused without being taken.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        // Pressed and double-clicked: taken, so that only the release ticks, once per click.
        if (type != QEvent::MouseButtonRelease)
            return true;
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Writes the opposite state; the model's answer is the result.
        return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget *DataGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    // The grid is asked for the kind first and then told an editor is opening, before any widget
    // is built.
    const DataGrid::EditorKind kind = grid_->editorKind(col, row);
    grid_->editorOpened(col, row);
    QWidget *editor = nullptr;
    QLineEdit *line = nullptr;
    // Reports live text to editChange. Each kind connects it to a signal that fires on user
    // changes, and setEditorData blocks signals while filling, so loading the cell's text reports
    // nothing.
    auto changed = [this, col, row](const QString &text) {
        emit grid_->editChange(col, row, text);
    };

    switch (kind) {
    case DataGrid::EditorKind::Date: {
        auto *d = new QDateEdit(parent);
        d->setDisplayFormat(QLatin1String(kDateFormat));
        UseCalendarPopup(d);
        d->setFrame(false);
        connect(d, &QDateEdit::dateChanged, d, [changed](const QDate &date) {
            changed(date.toString(QLatin1String(kDateFormat)));
        });
        editor = d;
        break;
    }
    case DataGrid::EditorKind::Combo:
    case DataGrid::EditorKind::ComboList: {
        auto *c = new QComboBox(parent);
        // Combo allows free text; ComboList only allows choosing among the items.
        c->setEditable(kind == DataGrid::EditorKind::Combo);
        c->setFrame(false);
        // Enter on typed text does not add that text to the list.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(16);
        if (c->isEditable())
            c->view()->installEventFilter(new TypingClosesList(c));
        connect(c, &QComboBox::currentTextChanged, c, changed);
        editor = c;
        break;
    }
    case DataGrid::EditorKind::EditBtn: {
        auto *e = new DataGridEllipsisEdit(parent);
        connect(e, &DataGridEllipsisEdit::buttonClicked, grid_,
                [this, col, row] { emit grid_->ellipsClick(col, row); });
        // The validator, change reports and filters below go to the inner line edit, not the
        // composite editor.
        line = e->lineEdit();
        editor = e;
        break;
    }
    case DataGrid::EditorKind::Custom:
        if (grid_->editorFactoryFn_)
            editor = grid_->editorFactoryFn_(parent, col, row);
        // A factory returning null falls back to a plain line edit, which keeps its frame.
        if (!editor)
            editor = line = new QLineEdit(parent);
        break;
    default:
        line = new QLineEdit(parent);
        line->setFrame(false);
        editor = line;
        break;
    }
    if (line) {
        if (kind == DataGrid::EditorKind::Float || kind == DataGrid::EditorKind::PositiveFloat ||
            kind == DataGrid::EditorKind::Number || kind == DataGrid::EditorKind::PositiveNumber)
            line->setValidator(new QRegularExpressionValidator(numberPattern(kind), line));
        connect(line, &QLineEdit::textEdited, line, changed);
        // The line points to the whole editor, so the filter below and topEditor treat keys and
        // focus in the line as belonging to the composite editor.
        line->setProperty(kTopEditor, QVariant::fromValue<QObject *>(editor));
        line->setProperty("vordaLineKind", isLineKind(kind));
        // The view installs the delegate's filter on the editor widget itself; an inner line edit
        // needs it installed separately.
        if (line != editor)
            line->installEventFilter(const_cast<DataGridDelegate *>(this));
        // Only GridDropDown cells get the list, and only when the grid has a drop-down frame.
        if (kind == DataGrid::EditorKind::GridDropDown && grid_->dropDown_)
            grid_->dropDown_->attach(line);
    }
    editor->setProperty(kTopEditor, QVariant::fromValue<QObject *>(editor));
    editor->setProperty("vordaLineKind", isLineKind(kind));
    editor->setProperty("vordaEditorKind", static_cast<int>(kind));
    Q_UNUSED(option);
    return editor;
}

void DataGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    // The text comes from the grid's cells, not from the model index's data.
    const QString text = grid_->cells(col, row);
    if (auto *d = qobject_cast<QDateEdit *>(editor)) {
        const QDate date = parseDate(text);
        QSignalBlocker block(d);
        d->setDate(date.isValid() ? date : QDate::currentDate());
    } else if (auto *c = qobject_cast<QComboBox *>(editor)) {
        QSignalBlocker block(c);
        // The items are reloaded on every edit, so a refill made in onGetEditorType for this cell
        // takes effect.
        c->clear();
        c->addItems(grid_->comboItems());
        if (c->isEditable()) {
            c->setCurrentIndex(c->findText(text));
            // findText gives -1 for a text not in the list; the edit text is then set anyway, so
            // the cell's own text shows even when it is not an item.
            c->setEditText(text);
            // Typing replaces the cell, as in a cell of text: the view selects the text of a
            // line edit it opens, not the one inside a combo box.
            c->lineEdit()->selectAll();
        } else {
            c->setCurrentIndex(c->findText(text));
        }
    } else if (auto *e = qobject_cast<DataGridEllipsisEdit *>(editor)) {
        e->setText(text);
    } else if (auto *l = qobject_cast<QLineEdit *>(editor)) {
        l->setText(text);
    } else {
        // Custom editors are filled through the base class, which writes their user property.
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

// Reads the kinds in the same order setEditorData fills them. A custom widget gives its user
// property as text, or an empty text when it has none.
QString DataGridDelegate::editorText(QWidget *editor)
{
    if (auto *d = qobject_cast<QDateEdit *>(editor))
        return d->date().toString(QLatin1String(kDateFormat));
    if (auto *c = qobject_cast<QComboBox *>(editor))
        return c->currentText();
    if (auto *e = qobject_cast<DataGridEllipsisEdit *>(editor))
        return e->text();
    if (auto *l = qobject_cast<QLineEdit *>(editor))
        return l->text();
    const QMetaProperty p = editor->metaObject()->userProperty();
    return p.isValid() ? p.read(editor).toString() : QString();
}

void DataGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    Q_UNUSED(model);
    // A validation that moves the current cell makes the view commit again: once is enough.
    if (storing_)
        return;
    storing_ = true;
    // The grid's storeEdit validates and stores the text; the model argument is unused.
    grid_->storeEdit(index.column() + 1, index.row() + 1, editorText(editor));
    storing_ = false;
}

void DataGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    Q_UNUSED(index);
    // The editor covers the cell's rectangle exactly.
    editor->setGeometry(option.rect);
}

QWidget *DataGridDelegate::topEditor(QObject *object) const
{
    if (!object)
        return nullptr;
    QObject *top = object->property(kTopEditor).value<QObject *>();
    // A widget without the property is its own top editor; a non-widget gives null.
    return qobject_cast<QWidget *>(top ? top : object);
}

void DataGridDelegate::release(QWidget *editor) const
{
    auto *self = const_cast<DataGridDelegate *>(this);
    editor->removeEventFilter(self);
    // The filter was installed on the inner line edit too, so every child widget is cleared.
    for (QWidget *part : editor->findChildren<QWidget *>())
        part->removeEventFilter(self);
}

void DataGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // The editor is deleted later, possibly after the grid: the line of a text-and-button cell
    // would still tell this delegate of the focus leaving it on its way out.
    release(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

void DataGridDelegate::finish(QWidget *editor)
{
    // The text is committed before the editor is closed, so storeEdit sees it. NoHint leaves
    // moving the current cell to the grid, which has the ending key in pendingKey_.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool DataGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    QWidget *editor = topEditor(object);
    // Nothing to steer once the grid has let the editor go: while the view closes it, its inner
    // parts still see the focus leave before the editor is released.
    if (!editor || grid_->editCol_ < 0)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool lineKind = editor->property("vordaLineKind").toBool();
        DataGridDropDown *drop = grid_->dropDown_;
        const bool dropOpen = drop && drop->isOpen();
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (dropOpen) {
                // PageUp and PageDown move the list by ten rows, the arrows by one; moveSelection
                // clamps the result.
                const int step = key->key() == Qt::Key_Up       ? -1
                                 : key->key() == Qt::Key_Down   ? 1
                                 : key->key() == Qt::Key_PageUp ? -10
                                                                : 10;
                drop->moveSelection(step);
                return true;
            }
            // Line editors end the edit on Up and Down so the grid can move rows. Other editors,
            // and PageUp or PageDown with no list open, keep the key.
            if (lineKind && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                grid_->pendingKey_ = key->key();
                grid_->pendingModifiers_ = key->modifiers();
                finish(editor);
                return true;
            }
            return false;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Enter:
        case Qt::Key_Return:
            // Tab and Backtab always finish the edit; Enter finishes it unless a combo list is
            // open.
            if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
                // Enter in an open combo list picks the item; the list handles it.
                if (auto *c = qobject_cast<QComboBox *>(editor); c && c->view()->isVisible())
                    return false;
            }
            grid_->pendingKey_ = key->key();
            grid_->pendingModifiers_ = key->modifiers();
            finish(editor);
            return true;
        case Qt::Key_Escape:
            // A first Escape only closes an open drop-down and forgets its highlighted item; the
            // next one reverts the edit.
            if (dropOpen) {
                drop->hide();
                grid_->dropSelected_ = -1;
                return true;
            }
            // No pending key, so closing with RevertModelCache commits nothing and moves no cell.
            grid_->pendingKey_ = 0;
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::FocusOut && object != editor) {
        // The inner line edit of a composite editor: only leaving the whole editor counts.
        return QStyledItemDelegate::eventFilter(editor, event);
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// --- drop-down ---

DataGridDropDownModel::DataGridDropDownModel(DataGrid *grid, QObject *parent)
    : QAbstractTableModel(parent), grid_(grid)
{
}

// Rows hold indexes into the grid's drop-down items, in the order dropDownMatches lists them.
void DataGridDropDownModel::setRows(std::vector<int> items)
{
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

// The columns are read from the grid on every call, so a reset makes new drop-down columns take
// effect.
void DataGridDropDownModel::reset()
{
    beginResetModel();
    endResetModel();
}

// Linear search; -1 when the item is not listed.
int DataGridDropDownModel::rowOf(int item) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item)
            return static_cast<int>(i);
    return -1;
}

int DataGridDropDownModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int DataGridDropDownModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(grid_->dropDownColumns().size());
}

QVariant DataGridDropDownModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(items_.size()))
        return QVariant();
    const int item = items_[index.row()];
    const auto &cols = grid_->dropDownColumns();
    // A column marked as image shows the item's icon and no text; a text column shows no icon.
    const bool image = index.column() < cols.size() && cols[index.column()].image;
    if (role == Qt::DisplayRole && !image)
        return grid_->dropDownItemText(item, index.column());
    if (role == Qt::DecorationRole && image)
        return grid_->image(grid_->dropDownItemImage(item));
    return QVariant();
}

QVariant DataGridDropDownModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const auto &cols = grid_->dropDownColumns();
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < cols.size())
        return cols[section].header;
    return QVariant();
}

// A frameless tool-tip window that takes no focus, so the cell's editor keeps the keyboard while
// the list is shown.
DataGridDropDown::DataGridDropDown(DataGrid *grid)
    : QFrame(grid, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      grid_(grid), view_(new QTableView(this)), model_(new DataGridDropDownModel(grid, this))
{
    setObjectName(QStringLiteral("dropdown"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(view_);
    view_->setModel(model_);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    // A click picks the row under the mouse and announces it through picked.
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex &i) {
        select(i.row());
        emit picked();
    });
    // The grid's selected item follows every change of the current row, whether made by keys,
    // clicks or select.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                grid_->dropSelected_ = model_->itemAt(current.row());
            });
}

void DataGridDropDown::attach(QLineEdit *edit)
{
    edit_ = edit;
    // Typing refilters only while the list is open; a closed list is filtered when open runs.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (isOpen())
            filter(text);
    });
    // The list goes away with the line edit it serves.
    connect(edit, &QObject::destroyed, this, [this] { hide(); });
}

void DataGridDropDown::detach()
{
    if (edit_)
        disconnect(edit_, nullptr, this, nullptr);
    edit_ = nullptr;
    hide();
}

// Sizes, filters and places the list. Example: with column widths 64, 0 and 120 the width is 4 +
// 64 + 120 = 188 plus a scroll bar, and the middle column is hidden. It is never narrower than the
// cell. With the default heights the list is 12 × 18 + 20 + 4 = 240 pixels tall.
void DataGridDropDown::open()
{
    if (!edit_)
        return;
    model_->reset();
    const auto &cols = grid_->dropDownColumns();
    int width = 4;
    for (int i = 0; i < cols.size(); ++i) {
        view_->setColumnHidden(i, cols[i].width <= 0);
        if (cols[i].width > 0) {
            view_->setColumnWidth(i, cols[i].width);
            width += cols[i].width;
        }
    }
    view_->verticalHeader()->setDefaultSectionSize(grid_->dropDownRowHeight());
    // A header height of 1 or less hides the header and adds nothing to the height.
    view_->horizontalHeader()->setVisible(grid_->dropDownHeaderHeight() > 1);
    if (grid_->dropDownHeaderHeight() > 1)
        view_->horizontalHeader()->setFixedHeight(grid_->dropDownHeaderHeight());
    filter(edit_->text());
    const int rows = 12;
    const int height = rows * grid_->dropDownRowHeight() +
                       (grid_->dropDownHeaderHeight() > 1 ? grid_->dropDownHeaderHeight() : 0) + 4;
    // The composite editor when the line sits inside one, else the line itself, whose parent is
    // then the viewport.
    QWidget *cell = edit_->parentWidget() && edit_->parentWidget() != grid_->viewport()
                        ? edit_->parentWidget()
                        : static_cast<QWidget *>(edit_.data());
    QPoint below = cell->mapToGlobal(QPoint(0, cell->height()));
    resize(std::max(width + view_->verticalScrollBar()->sizeHint().width(), cell->width()), height);
    // The list stays on the screen: left of a cell near its right edge, above one near the
    // bottom.
    if (const QScreen *screen = cell->screen()) {
        const QRect area = screen->availableGeometry();
        // A list that would cross the right edge is shifted left until it ends at the edge, but
        // never past the screen's left edge.
        if (below.x() + this->width() > area.right())
            below.setX(std::max(area.left(), area.right() + 1 - this->width()));
        // A list that would cross the bottom edge is placed just above the cell instead.
        if (below.y() + height > area.bottom())
            below.setY(cell->mapToGlobal(QPoint(0, 0)).y() - height);
    }
    move(below);
    show();
    raise();
}

void DataGridDropDown::filter(const QString &text)
{
    int selected = -1;
    // Unless the list is empty, selected is a row of the new list; -1 clears the selection through
    // select.
    model_->setRows(grid_->dropDownMatches(text, &selected));
    select(selected);
}

void DataGridDropDown::select(int row)
{
    // An out-of-range row, -1 included, leaves nothing current and no item picked.
    if (row < 0 || row >= model_->rowCount()) {
        view_->selectionModel()->clearCurrentIndex();
        view_->clearSelection();
        grid_->dropSelected_ = -1;
        return;
    }
    const QModelIndex i = model_->index(row, 0);
    view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    view_->scrollTo(i);
    grid_->dropSelected_ = model_->itemAt(row);
}

void DataGridDropDown::moveSelection(int delta)
{
    const int n = model_->rowCount();
    if (n == 0)
        return;
    // With no current row, Down gives 0 and Up is clamped to 0, so either key selects the first
    // row. For example, with 5 rows and row 3 current, PageDown gives clamp(13, 0, 4) = 4.
    const int current = view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
    select(std::clamp(current + delta, 0, n - 1));
}

} // namespace vorda
