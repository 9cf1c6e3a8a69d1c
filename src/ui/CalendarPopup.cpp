#include "ui/CalendarPopup.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QTableView>

#include <algorithm>

namespace vorda {

namespace {

// The navigation bar is the calendar's own, named by Qt; the rules are the widget's own style
// sheet, which outranks the application's skin inside it.
const char *const kCalendarStyle =
    "#qt_calendar_navigationbar { background: #2f6fa8; }"
    "#qt_calendar_navigationbar QToolButton { background: transparent; border: none;"
    " color: #ffffff; padding: 1px 4px; margin: 0; font-weight: bold; }"
    "#qt_calendar_navigationbar QToolButton:hover { background: #4a88c0; }"
    "#qt_calendar_navigationbar QToolButton::menu-indicator { image: none; width: 0; }"
    "#qt_calendar_navigationbar QSpinBox { background: #ffffff; color: #202020; }"
    "#qt_calendar_calendarview { border: none; margin: 0; }";

class SixWeekCalendar : public QCalendarWidget {
public:
    explicit SixWeekCalendar(QWidget *parent = nullptr) : QCalendarWidget(parent)
    {
        setObjectName(QStringLiteral("calendarPopup"));
        setStyleSheet(QString::fromLatin1(kCalendarStyle));
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        setGridVisible(false);
    }

    // Room for the navigation bar, the day names and six weeks, each row as high as its text
    // needs under the style in force; never less than the calendar's own measure.
    QSize sizeHint() const override { return withSixWeeks(QCalendarWidget::sizeHint()); }
    QSize minimumSizeHint() const override
    {
        return withSixWeeks(QCalendarWidget::minimumSizeHint());
    }

private:
    QSize withSixWeeks(QSize hint) const
    {
        auto *bar = findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        auto *view = findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        if (!bar || !view || !view->model())
            return hint;
        bar->ensurePolished();
        view->ensurePolished();
        // The rows stretch to the room they get: their own measure is what they have now, not
        // what they need. A line of the view's text with a little air is what they need.
        const int row = view->fontMetrics().height() + 8;
        const int rows = std::max(7, view->model()->rowCount());
        const int need = bar->sizeHint().height() + rows * row + 2 * view->frameWidth() + 2;
        hint.setHeight(std::max(hint.height(), need));
        return hint;
    }
};

} // namespace

void UseCalendarPopup(QDateEdit *edit)
{
    edit->setCalendarPopup(true);
    auto *calendar = new SixWeekCalendar(edit);
    calendar->setLocale(edit->locale());
    edit->setCalendarWidget(calendar);
}

QCalendarWidget *CalendarPopupOf(QDateEdit *edit)
{
    auto *calendar = edit->calendarWidget();
    return calendar && calendar->objectName() == QLatin1String("calendarPopup") ? calendar
                                                                                : nullptr;
}

} // namespace vorda
