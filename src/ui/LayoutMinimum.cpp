#include "ui/LayoutMinimum.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace vorda {

namespace {

class LayoutMinimum : public QObject {
public:
    LayoutMinimum(QWidget *window, QSize floor) : QObject(window), window_(window), floor_(floor)
    {
        window->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_) {
            switch (event->type()) {
            case QEvent::LayoutRequest:
            case QEvent::Show:
            case QEvent::StyleChange:
            case QEvent::FontChange:
                apply();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void apply()
    {
        QSize minimum = floor_;
        if (QLayout *layout = window_->layout())
            minimum = minimum.expandedTo(layout->totalMinimumSize());
        if (window_->minimumSize() != minimum)
            window_->setMinimumSize(minimum);
    }

    QWidget *window_;
    QSize floor_;
};

} // namespace

void KeepLayoutMinimum(QWidget *window, QSize floor)
{
    new LayoutMinimum(window, floor);
}

} // namespace vorda
