#include "reports/ReportRows.h"

#include <algorithm>

namespace vorda {

int AutoSearchDays(const QString &parameter)
{
    bool ok = false;
    const int days = parameter.trimmed().toInt(&ok);
    return ok && days >= 0 ? days : kDefaultAutoSearchDays;
}

DateRange DefaultReportRange(const QDate &today, const QString &autoSearchDay)
{
    return {today.addDays(-AutoSearchDays(autoSearchDay)),
            QDate(today.year(), today.month(), today.daysInMonth())};
}

int TotalDecimals(const QString &qtyMask, const QString &priceMask)
{
    return std::max(2, static_cast<int>(std::max(qtyMask.size(), priceMask.size())) - 2);
}

void AppendToTextPool(std::vector<char16_t> &pool, const QString &text)
{
    const size_t at = pool.size();
    const size_t n = static_cast<size_t>(text.size());
    if (pool.capacity() < at + n)
        pool.reserve(std::max({at + n, 2 * pool.capacity(), size_t(1) << 16}));
    // Appended as one copy, without first filling the new room with zeros.
    const char16_t *first = reinterpret_cast<const char16_t *>(text.utf16());
    pool.insert(pool.end(), first, first + n);
}

Params DayRangeParams(const DateRange &range)
{
    // Bound as dates ("yyyy-MM-dd"): a text date column compares its ISO text with them and a
    // date column converts them, and either way the column's index finds the period.
    return {range.from, range.to.addDays(1)};
}

} // namespace vorda
