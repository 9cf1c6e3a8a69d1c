/*
 * Two small event filters, each a child of the widget it watches, so Qt deletes it together with
 * that widget; the public functions create them with new and keep no pointer. LayoutMinimum
 * recomputes the window's minimum size on layout requests, on show and on style and font changes.
 * TextWhole recomputes a line edit's minimum width whenever its text, font or style changes. Both
 * set a size only when it differs from the current one.
 */
#include "ui/LayoutMinimum.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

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
        // Returning false passes every event on, so the window still handles it as usual.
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

class TextWhole : public QObject {
public:
    TextWhole(QLineEdit *box, QString sample) : QObject(box), box_(box), sample_(std::move(sample))
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &TextWhole::apply);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == box_ &&
            (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
            apply();
        return false;
    }

private:
    void apply()
    {
        const QFontMetrics metrics(box_->font());
        // The frame and the text margins of a line edit.
        constexpr int kMargins = 12;
        // The wider of the sample and the current text wins, so an empty or short number still
        // gets the sample's width and a longer one widens the box.
        const int width =
            std::max(metrics.horizontalAdvance(sample_), metrics.horizontalAdvance(box_->text())) +
            kMargins;
        if (box_->minimumWidth() != width)
            box_->setMinimumWidth(width);
    }

    QLineEdit *box_;
    QString sample_;
};

} // namespace

void KeepBillNumberWhole(QLineEdit *box)
{
    // While the box is empty, only this sample sets its width.
    new TextWhole(box, QStringLiteral("XS-0000000000000"));
}

void KeepLayoutMinimum(QWidget *window, QSize floor)
{
    new LayoutMinimum(window, floor);
}

} // namespace vorda
