#include "ui/SearchField.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace vorda {

namespace {

// Watches one list (a popup window) of a field for the press that closes it.
class PressPastList : public QObject {
public:
    PressPastList(QWidget &list, QComboBox &box, std::function<void()> close)
        : QObject(&list), list_(list), box_(&box), close_(std::move(close))
    {
        list.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &list_ || event->type() != QEvent::MouseButtonPress || !list_.isVisible() ||
            !box_)
            return false;
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint at = press->globalPosition().toPoint();
        if (list_.rect().contains(list_.mapFromGlobal(at)))
            return false;
        QWidget *target = QApplication::widgetAt(at);
        if (!target || target == box_ || box_->isAncestorOf(target))
            return false;
        QWidget *window = target->window();
        const QWidget *modal = QApplication::activeModalWidget();
        const bool blocked = modal && window != modal && !modal->isAncestorOf(window);
        // A platform that replays the press itself after a popup closes would give it twice.
        list_.setAttribute(Qt::WA_NoMouseReplay);
        close_();
        QWindow *handle = window->windowHandle();
        if (blocked || !handle)
            return true;
        if (!window->isActiveWindow())
            window->activateWindow();
        // Through the window, as the window system gives a press: the widget under the pointer
        // takes it (focus, grab) and the release that follows, as any other press.
        const QPointF local = window->mapFromGlobal(press->globalPosition());
        QMouseEvent replay(QEvent::MouseButtonPress, local, local, press->globalPosition(),
                           press->button(), press->buttons(), press->modifiers(),
                           press->pointingDevice());
        replay.setTimestamp(press->timestamp());
        QCoreApplication::sendEvent(handle, &replay);
        return true;
    }

private:
    QWidget &list_;
    QPointer<QComboBox> box_;
    std::function<void()> close_;
};

} // namespace

QComboBox *NewSearchField(QWidget *parent, const QString &name, FieldList list)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    if (list == FieldList::WhileTyping) {
        auto *completer = new QCompleter(box->model(), box);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        box->setCompleter(completer);
    }
    LetPressesPastLists(*box);
    return box;
}

void LetPressesPastLists(QComboBox &box)
{
    // The box's own list lies in a popup frame around its view; the box closes it, so that its
    // arrow and its state follow.
    QPointer<QComboBox> owner(&box);
    new PressPastList(*box.view()->window(), box, [owner] {
        if (owner)
            owner->hidePopup();
    });
    QCompleter *completer = box.completer();
    if (completer && completer->completionMode() != QCompleter::InlineCompletion) {
        // The completer's list is its own popup window; the completer filters it too, and a
        // filter installed later is asked first.
        QWidget *popup = completer->popup();
        new PressPastList(*popup, box, [popup] { popup->hide(); });
    }
}

} // namespace vorda
