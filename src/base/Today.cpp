/*
 * Today() gives a static fixed day while one is valid, and the system date otherwise.
 */
#include "base/Today.h"

namespace vorda {

namespace {
QDate &fixedDay()
{
    static QDate day;
    return day;
}
} // namespace

QDate Today()
{
    const QDate &fixed = fixedDay();
    return fixed.isValid() ? fixed : QDate::currentDate();
}

// The old day is kept first so that nested fixings unwind in order.
FixedToday::FixedToday(const QDate &day) : previous_(fixedDay())
{
    fixedDay() = day;
}

FixedToday::~FixedToday()
{
    fixedDay() = previous_;
}

} // namespace vorda
