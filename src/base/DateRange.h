#pragma once
// Date ranges of the list and report filters: the common periods of the quick-date menu, and the
// moments that bound a range of whole days.
//
// A range of days is both ends included. Against a date-time column it is tested half-open,
// "column >= start and column < end", with start the first moment of the first day and end the
// first moment of the day after the last: an entry at 23:59:59 on the last day is in, the
// column's index stays usable, and a first day after the last day yields nothing.

#include <QDate>
#include <QDateTime>

#include <array>

namespace vorda {

struct DateRange {
    QDate from;
    QDate to;
    friend bool operator==(const DateRange &, const DateRange &) = default;
};

// The quick dates, in menu order.
enum class QuickDate {
    Today,     // 今日
    Yesterday, // 昨天
    TwoDays,   // 近两日: yesterday and today
    ThreeDays, // 近三日: the day before yesterday to today
    ThisWeek,  // 今周: Monday to Sunday
    ThisMonth, // 今月
    LastMonth, // 上月: the whole calendar month before this one
    ThisYear,  // 今年
    LastYear,  // 去年: the same calendar month one year back, not the whole year
};

// The period of a quick date on the given day. Months are stepped back as calendar months and
// then taken whole, so the day of `today` never matters for 上月 and 去年.
DateRange QuickDateRange(QuickDate kind, const QDate &today);

// One item of the quick-date menu: the menu item's name and its caption.
struct QuickDateItem {
    QuickDate kind;
    const char *name;
    const char *caption; // UTF-8
};

// Every item, in menu order.
const std::array<QuickDateItem, 9> &QuickDateItems();
// Some windows offer a short menu of seven items: all but 上月 and 去年.
bool InShortQuickDateMenu(QuickDate kind);

// The first moment of `from`, and the first moment of the day after `to`: the bounds of the
// half-open test of a date-time column. They are wall-clock moments (bound as their text), kept
// in UTC only so that a day whose midnight a daylight-saving change skips is not moved.
QDateTime DayRangeStart(const QDate &from);
QDateTime DayRangeEnd(const QDate &to);

} // namespace vorda
