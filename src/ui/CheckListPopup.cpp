#include "ui/CheckListPopup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vorda {

namespace {

constexpr int kVisibleRows = 12;

} // namespace

CheckListPopup::CheckListPopup(QWidget *box)
    : QFrame(box, Qt::Popup), box_(box), list_(new QListWidget(this))
{
    setObjectName(box->objectName() + QStringLiteral("Popup"));
    setWindowTitle(objectName());
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(list_);
    list_->setObjectName(box->objectName() + QStringLiteral("List"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->installEventFilter(this);
    // The items are not checkable by the view itself: it would tick on the release over the box
    // and the click would then untick again. Every click on an item ticks here, once.
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { toggle(list_->row(item)); });
}

void CheckListPopup::clear()
{
    list_->clear();
}

void CheckListPopup::addItem(const QString &text)
{
    auto *item = new QListWidgetItem(text, list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
}

int CheckListPopup::count() const
{
    return list_->count();
}

QString CheckListPopup::itemText(int item) const
{
    const QListWidgetItem *i = list_->item(item);
    return i ? i->text() : QString();
}

bool CheckListPopup::isChecked(int item) const
{
    const QListWidgetItem *i = list_->item(item);
    return i && i->checkState() == Qt::Checked;
}

void CheckListPopup::setChecked(int item, bool checked)
{
    if (QListWidgetItem *i = list_->item(item))
        i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CheckListPopup::toggle(int item)
{
    if (item < 0 || item >= count())
        return;
    setChecked(item, !isChecked(item));
    emit toggled(item);
}

void CheckListPopup::open()
{
    setAttribute(Qt::WA_NoMouseReplay, false);
    // Measured as the list will be drawn: its style and font first.
    ensurePolished();
    list_->ensurePolished();
    const int row =
        list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : fontMetrics().height() + 4;
    const int rows = std::clamp(count(), 1, kVisibleRows);
    const int frames = 2 * (frameWidth() + 1);
    const int scrollBar =
        count() > kVisibleRows ? list_->verticalScrollBar()->sizeHint().width() : 0;
    const int width = std::max(box_->width(), list_->sizeHintForColumn(0) + frames + scrollBar + 8);
    const int height = rows * row + frames;
    QPoint at = box_->mapToGlobal(QPoint(0, box_->height()));
    if (const QScreen *screen = box_->screen()) {
        // Above the box when there is no room below it, as a combo box's list.
        const QRect room = screen->availableGeometry();
        if (at.y() + height > room.bottom() && at.y() - box_->height() - height >= room.top())
            at.setY(at.y() - box_->height() - height);
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width)));
    }
    setGeometry(QRect(at, QSize(width, height)));
    if (list_->currentRow() < 0 && count() > 0)
        list_->setCurrentRow(0);
    show();
    raise();
    list_->setFocus(Qt::PopupFocusReason);
}

void CheckListPopup::mousePressEvent(QMouseEvent *event)
{
    // A press on the box closes the list, and must not reach the box again afterwards: it would
    // open the list at once.
    const QPoint onBox = box_->mapFromGlobal(event->globalPosition().toPoint());
    if (!rect().contains(event->position().toPoint()) && box_->rect().contains(onBox))
        setAttribute(Qt::WA_NoMouseReplay);
    // A frame that is a popup closes itself on a press outside it.
    QFrame::mousePressEvent(event);
}

void CheckListPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit closed();
}

bool CheckListPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        switch (key->key()) {
        case Qt::Key_Space:
            toggle(list_->currentRow());
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_F4:
            hide();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (alt) {
                hide();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace vorda
