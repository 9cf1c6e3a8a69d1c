// The quick-date periods and the bounds of a range of days.
#include "base/DateRange.h"
#include "base/Db.h"

#include <gtest/gtest.h>

using namespace vorda;

namespace {

QDate d(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

TEST(QuickDates, PeriodsOnTheDaysThatMatter)
{
    using Q = QuickDate;
    struct Case {
        const char *today;
        QuickDate kind;
        const char *from;
        const char *to;
    };
    const Case cases[] = {
        // An ordinary Friday.
        {"2024-03-15", Q::Today, "2024-03-15", "2024-03-15"},
        {"2024-03-15", Q::Yesterday, "2024-03-14", "2024-03-14"},
        {"2024-03-15", Q::TwoDays, "2024-03-14", "2024-03-15"},
        {"2024-03-15", Q::ThreeDays, "2024-03-13", "2024-03-15"},
        {"2024-03-15", Q::ThisWeek, "2024-03-11", "2024-03-17"},
        {"2024-03-15", Q::ThisMonth, "2024-03-01", "2024-03-31"},
        {"2024-03-15", Q::LastMonth, "2024-02-01", "2024-02-29"},
        {"2024-03-15", Q::ThisYear, "2024-01-01", "2024-12-31"},
        // 去年 is the same calendar month a year back, not the whole year.
        {"2024-03-15", Q::LastYear, "2023-03-01", "2023-03-31"},
        // The last day of a month: the previous month is shorter, whatever the day.
        {"2024-03-31", Q::LastMonth, "2024-02-01", "2024-02-29"},
        {"2023-03-31", Q::LastMonth, "2023-02-01", "2023-02-28"},
        {"2024-05-31", Q::LastMonth, "2024-04-01", "2024-04-30"},
        // Weeks run Monday to Sunday: a Sunday belongs to the week of the Monday six days
        // before, a Monday starts its own.
        {"2024-03-31", Q::ThisWeek, "2024-03-25", "2024-03-31"},
        {"2024-03-11", Q::ThisWeek, "2024-03-11", "2024-03-17"},
        // Across the turn of the year.
        {"2024-01-01", Q::Yesterday, "2023-12-31", "2023-12-31"},
        {"2024-01-01", Q::ThreeDays, "2023-12-30", "2024-01-01"},
        {"2024-01-01", Q::LastMonth, "2023-12-01", "2023-12-31"},
        {"2024-01-01", Q::LastYear, "2023-01-01", "2023-01-31"},
        {"2024-12-31", Q::ThisWeek, "2024-12-30", "2025-01-05"},
        {"2024-12-31", Q::ThisYear, "2024-01-01", "2024-12-31"},
        {"2025-01-15", Q::LastMonth, "2024-12-01", "2024-12-31"},
        // Leap years: February of a leap year a year back is an ordinary one.
        {"2024-02-29", Q::ThisMonth, "2024-02-01", "2024-02-29"},
        {"2024-02-29", Q::LastYear, "2023-02-01", "2023-02-28"},
        {"2025-02-10", Q::LastYear, "2024-02-01", "2024-02-29"},
        {"2000-03-01", Q::LastMonth, "2000-02-01", "2000-02-29"},
        {"2100-03-01", Q::LastMonth, "2100-02-01", "2100-02-28"},
    };
    for (const Case &c : cases) {
        const DateRange r = QuickDateRange(c.kind, d(c.today));
        EXPECT_EQ(r, (DateRange{d(c.from), d(c.to)}))
            << c.today << " item " << static_cast<int>(c.kind) << ": got "
            << r.from.toString(Qt::ISODate).toStdString() << " .. "
            << r.to.toString(Qt::ISODate).toStdString();
    }
}

TEST(QuickDates, MenuItemsInOrderAndTheShortMenu)
{
    QStringList names, captions, shortMenu;
    for (const QuickDateItem &item : QuickDateItems()) {
        names << QString::fromLatin1(item.name);
        captions << QString::fromUtf8(item.caption);
        if (InShortQuickDateMenu(item.kind))
            shortMenu << QString::fromUtf8(item.caption);
    }
    EXPECT_EQ(names, QStringList({"ntoday", "ntoyestory", "ntotwoday", "ntothreeday", "ntoweek",
                                  "ntomonth", "nlastmonth", "ntoyear", "nlastyear"}));
    EXPECT_EQ(captions, QStringList({"今日", "昨天", "近两日", "近三日", "今周", "今月", "上月",
                                     "今年", "去年"}));
    EXPECT_EQ(shortMenu, QStringList({"今日", "昨天", "近两日", "近三日", "今周", "今月", "今年"}));
}

TEST(DayRange, BoundsAreTheFirstMomentsOfTheFirstDayAndOfTheDayAfter)
{
    // As bound to a statement, whatever the time zone of the workstation.
    EXPECT_EQ(valueText(DayRangeStart(d("2024-03-01"))), "2024-03-01 00:00:00");
    EXPECT_EQ(valueText(DayRangeEnd(d("2024-03-31"))), "2024-04-01 00:00:00");
    EXPECT_EQ(valueText(DayRangeEnd(d("2024-12-31"))), "2025-01-01 00:00:00");
    EXPECT_EQ(valueText(DayRangeEnd(d("2024-02-28"))), "2024-02-29 00:00:00");
}

} // namespace
