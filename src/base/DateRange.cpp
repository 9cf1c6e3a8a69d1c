/*
 * Turns a quick-date kind and a given day into an inclusive range of dates, serves the fixed menu
 * table in display order, and converts an inclusive range into half-open UTC moments for filtering
 * date-time columns.
 */
#include "base/DateRange.h"

#include <QTime>

namespace vorda {

namespace {

QDate firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

DateRange wholeMonth(const QDate &first)
{
    // Adding a month and stepping back one day lands on the month's last day whatever its length,
    // 28 to 31.
    return {first, first.addMonths(1).addDays(-1)};
}

} // namespace

DateRange QuickDateRange(QuickDate kind, const QDate &today)
{
    switch (kind) {
    case QuickDate::Today:
        return {today, today};
    case QuickDate::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case QuickDate::TwoDays:
        return {today.addDays(-1), today};
    case QuickDate::ThreeDays:
        return {today.addDays(-2), today};
    case QuickDate::ThisWeek: {
        // A Thursday (4) steps back three days to Monday; a Sunday (7) steps back six.
        const QDate monday = today.addDays(1 - today.dayOfWeek()); // Qt: Monday 1 … Sunday 7
        return {monday, monday.addDays(6)};
    }
    case QuickDate::ThisMonth:
        return wholeMonth(firstOfMonth(today));
    case QuickDate::LastMonth:
        return wholeMonth(firstOfMonth(today).addMonths(-1));
    case QuickDate::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case QuickDate::LastYear:
        return wholeMonth(firstOfMonth(today).addMonths(-12));
    }
    // Reached only by a value outside the enumeration; it falls back to today alone.
    return {today, today};
}

const std::array<QuickDateItem, 9> &QuickDateItems()
{
    static const std::array<QuickDateItem, 9> items = {{
        {QuickDate::Today, "ntoday", "今日"},
        {QuickDate::Yesterday, "ntoyestory", "昨天"},
        {QuickDate::TwoDays, "ntotwoday", "近两日"},
        {QuickDate::ThreeDays, "ntothreeday", "近三日"},
        {QuickDate::ThisWeek, "ntoweek", "今周"},
        {QuickDate::ThisMonth, "ntomonth", "今月"},
        {QuickDate::LastMonth, "nlastmonth", "上月"},
        {QuickDate::ThisYear, "ntoyear", "今年"},
        {QuickDate::LastYear, "nlastyear", "去年"},
    }};
    return items;
}

bool InShortQuickDateMenu(QuickDate kind)
{
    return kind != QuickDate::LastMonth && kind != QuickDate::LastYear;
}

QDateTime DayRangeStart(const QDate &from)
{
    return QDateTime(from, QTime(0, 0), Qt::UTC);
}

QDateTime DayRangeEnd(const QDate &to)
{
    // addDays(1) carries over month and year ends, so a last day of December ends at the next
    // January's first.
    return QDateTime(to.addDays(1), QTime(0, 0), Qt::UTC);
}

} // namespace vorda
