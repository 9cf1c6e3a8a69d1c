#include "bills/frmcustomerdropdown.h"

#include "bills/CustomerEntry.h"
#include "bills/frmbilleditor.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace vorda {

namespace {

// Column of the customer name in the list; 2 to 6 are searched.
constexpr int kNameCol = 3;
constexpr int kFirstSearchedCol = 2;
constexpr int kLastSearchedCol = 6;

// A box is left when the user moves the focus to another control of the window. The window
// losing the focus (another window, a closing one, a popup) leaves nothing, and neither does a
// box losing it because view mode disables it: the bill being shown is no entry.
bool withinWindow(QObject *box, QEvent *event)
{
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           static_cast<QWidget *>(box)->isEnabled();
}

} // namespace

CustomerDropDown::CustomerDropDown(TfrmBillEditor *window, QLineEdit *name, QWidget *code,
                                   Hooks hooks)
    : QObject(window), w_(window), name_(name), code_(code), hooks_(std::move(hooks))
{
    grid_ = new DataGrid(window);
    grid_->setObjectName(QStringLiteral("advcsgrid"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditable(false);
    grid_->hide();
    grid_->horizontalHeader()->hide();
    grid_->setFocusPolicy(Qt::ClickFocus);
    // Coming back to the window closes the list.
    w_->installEventFilter(this);
    if (!name_)
        return;
    name_->installEventFilter(this);
    if (code_)
        code_->installEventFilter(this);
    grid_->installEventFilter(this);
    connect(name_, &QLineEdit::textChanged, this, [this](const QString &text) { change(text); });
    if (auto *button = w_->findChild<QAction *>(name_->objectName() + QStringLiteral("button")))
        connect(button, &QAction::triggered, this, [this] { clickButton(); });
    connect(grid_, &DataGrid::clickCell, this, [this](int col, int row) { clickCell(col, row); });
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timercsgrid"));
    timer_->setInterval(300);
    connect(timer_, &QTimer::timeout, this, [this] { timerTick(); });
    timer_->start();
}

CustomerDropDown::~CustomerDropDown()
{
    alive_ = false;
}

void CustomerDropDown::guard(const std::function<void()> &f)
{
    if (alive_)
        ReportErrors(w_, f);
}

bool CustomerDropDown::intoDropDown() const
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == grid_ || grid_->isAncestorOf(focus));
}

bool CustomerDropDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == w_) {
        if (event->type() == QEvent::ActivationChange && w_->isActiveWindow())
            grid_->hide();
        return false;
    }
    if (watched == grid_) {
        // Leaving the list for anything but the name box leaves the name box too.
        if (event->type() == QEvent::FocusOut && withinWindow(name_, event) &&
            QApplication::focusWidget() != name_ && hooks_.exit)
            guard(hooks_.exit);
        return false;
    }
    if (watched == code_) {
        if (event->type() == QEvent::FocusOut && withinWindow(watched, event) && hooks_.codeExit)
            guard(hooks_.codeExit);
        return false;
    }
    if (watched != name_)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // The focus coming back with the window leaves the list closed, as activation does; so
        // does the focus a dialog hands its first control while it is being shown (Qt sends it
        // as a Tab, before the window is active): the window opens ready to type, not dropped.
        if (withinWindow(watched, event) && w_->isActiveWindow())
            enter();
        break;
    case QEvent::FocusOut:
        // A click into the list is choosing, not leaving: the fill-in waits for the customer
        // chosen there instead of running on the fragment typed so far.
        if (withinWindow(watched, event) && !intoDropDown() && hooks_.exit)
            guard(hooks_.exit);
        break;
    case QEvent::MouseButtonDblClick:
        if (hooks_.pick)
            guard(hooks_.pick);
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard([this] { keyPress(); });
            return true;
        }
        // Escape closes the open list, as on every drop-down, and goes no further.
        if (key == Qt::Key_Escape && grid_->isVisible()) {
            grid_->hide();
            return true;
        }
        return keyDown(key);
    }
    default:
        break;
    }
    return false;
}

void FillCustomerDropDown(Db &db, DataGrid &grid)
{
    Query q = db.query(
        QStringLiteral("select FItemID,fbianma,fname,fphone,faddress,FQUANPIN from picuslink "
                       "where FParentID<>0 order by fname"));
    DataGrid::UpdateScope update(grid);
    grid.clear();
    grid.setRowCount(1);
    grid.setColCount(7);
    int r = 0;
    while (q.next()) {
        ++r;
        grid.setRowCount(r + 1);
        grid.setCells(0, r, QString::number(r));
        for (int c = 1; c <= 6; ++c)
            grid.setCells(c, r, q.text(c - 1));
    }
    if (r == 0)
        grid.setRowCount(2);
    const int widths[] = {30, 0, 49, 186, 92, 85, 0};
    for (int c = 0; c < 7; ++c)
        grid.setColWidth(c, widths[c]);
    grid.verticalHeader()->setDefaultSectionSize(20);
}

void CustomerDropDown::load(Db &db)
{
    FillCustomerDropDown(db, *grid_);
}

void CustomerDropDown::show()
{
    if (!name_)
        return;
    int width = 4 + grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid_->colCount(); ++c)
        width += grid_->isColumnHidden(c) ? 0 : grid_->colWidth(c);
    const QPoint below = name_->mapTo(w_, QPoint(0, name_->height()));
    const int rows = std::clamp(grid_->lastDataRow(), 1, 12);
    grid_->setGeometry(below.x(), below.y(), width,
                       std::min(w_->height() - below.y() - 4, rows * 20 + 4));
    grid_->show();
    grid_->raise();
}

void CustomerDropDown::filter(const QString &text)
{
    const int row =
        FindCustomerRow(text, kFirstSearchedCol, kLastSearchedCol, 1, grid_->lastDataRow(),
                        [this](int c, int r) { return grid_->cells(c, r); });
    if (row < 0) {
        grid_->hide();
        return;
    }
    grid_->setCurrentCell(kNameCol, row);
    show();
}

void CustomerDropDown::change(const QString &text)
{
    // Text the program writes while the focus is elsewhere does not filter.
    if (name_ && name_->hasFocus()) {
        loaded_ = false;
        filter(text.trimmed());
    }
}

bool CustomerDropDown::keyDown(int key)
{
    if (!grid_->isVisible() || (key != Qt::Key_Down && key != Qt::Key_Up))
        return false;
    const int first = 1;
    const int last = grid_->lastDataRow();
    int row = grid_->row();
    if (key == Qt::Key_Down)
        row = row >= last || row < first ? first : row + 1;
    else
        row = row <= first || row > last ? last : row - 1;
    grid_->setCurrentCell(kNameCol, row);
    // The whole name in the box filters again: the first customer holding it is highlighted.
    const QString picked = grid_->cells(kNameCol, row).trimmed();
    if (!picked.isEmpty())
        w_->setHeaderText(name_->objectName(), picked);
    return true;
}

void CustomerDropDown::keyPress()
{
    // The highlighted customer is taken before the box is left, so that the fill-in is the one
    // of the customer that ends in the box.
    if (grid_->isVisible() && grid_->row() >= 1)
        w_->setHeaderText(name_->objectName(), grid_->cells(kNameCol, grid_->row()).trimmed());
    grid_->hide();
    if (QWidget *next = w_->headerControl(hooks_.afterEnter)) {
        next->setFocus();
        return;
    }
    // Otherwise the next control that takes the focus by Tab.
    for (QWidget *next = name_->nextInFocusChain(); next && next != name_;
         next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
}

void CustomerDropDown::clickCell(int col, int row)
{
    Q_UNUSED(col);
    const QString name = row >= 1 ? grid_->cells(kNameCol, row).trimmed() : QString();
    if (name.isEmpty())
        return;
    w_->setHeaderText(name_->objectName(), name);
    name_->setFocus();
    grid_->hide();
}

void CustomerDropDown::timerTick()
{
    QWidget *focus = QApplication::focusWidget();
    const bool inside = focus && (focus == name_ || focus == grid_ || grid_->isAncestorOf(focus));
    if (!inside && grid_->isVisible())
        grid_->hide();
}

void CustomerDropDown::loaded()
{
    // The loaded bill replaced what was typed in the box; the box keeps the focus until the
    // window moves it on, and that is no entry of a customer.
    if (name_ && name_->hasFocus())
        loaded_ = true;
}

bool CustomerDropDown::takeLoaded()
{
    const bool was = loaded_;
    loaded_ = false;
    return was;
}

} // namespace vorda
