/*
 * Steps a whole number in a line edit with two auto-repeating arrow buttons and the Up and Down
 * keys, which an event filter on the edit catches. Each step starts from the edit's number when it
 * parses, else from the kept position, clamps to the range and writes the result back.
 */
#include "ui/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorda {

UpDown::UpDown(QLineEdit *associate, int minimum, int maximum, QWidget *parent)
    : QWidget(parent), edit_(associate), min_(minimum), max_(std::max(minimum, maximum)),
      position_(minimum)
{
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *b : {up_, down_}) {
        b->setArrowType(b == up_ ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        // The buttons take no focus, so typing stays in the edit while they are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
        b->setIconSize(QSize(7, 5));
        layout->addWidget(b);
    }
    setFixedWidth(16);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    if (edit_)
        edit_->installEventFilter(this);
}

void UpDown::setPosition(int position)
{
    position_ = std::clamp(position, min_, max_);
}

void UpDown::step(int delta)
{
    int from = position_;
    if (edit_) {
        bool ok = false;
        // With " 7 " in the edit and the range 0 to 9, a step up gives 8; "abc" fails to parse,
        // and the step starts from position_.
        const int typed = edit_->text().trimmed().toInt(&ok);
        if (ok)
            from = typed;
    }
    // Widened: a typed number at the end of int's range must not wrap around.
    setPosition(int(std::clamp<qint64>(qint64(from) + delta, min_, max_)));
    if (edit_)
        edit_->setText(QString::number(position_));
}

bool UpDown::eventFilter(QObject *watched, QEvent *event)
{
    // A disabled UpDown lets the keys pass to the edit.
    if (watched == edit_ && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // Returning true consumes the key, so the edit never receives it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorda
