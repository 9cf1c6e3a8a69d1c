#pragma once
// The one "today" of the date filters: default date ranges and the quick dates read it, so a
// test can fix the day a window believes it is and still check the dates it proposes.

#include <QDate>

namespace vorda {

// The system date, unless a day is fixed.
QDate Today();

// Fixes the day Today() gives while it lives; the previous day (or none) comes back after.
class FixedToday {
public:
    explicit FixedToday(const QDate &day);
    ~FixedToday();
    FixedToday(const FixedToday &) = delete;
    FixedToday &operator=(const FixedToday &) = delete;

private:
    QDate previous_;
};

} // namespace vorda
