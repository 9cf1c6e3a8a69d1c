#include "ui/ClickLabel.h"

#include <QMouseEvent>

namespace vorda {

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // A press that was dragged off the label is no click.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace vorda
