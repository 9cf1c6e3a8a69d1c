/*
 * Helpers the report windows share: the default period from the look-back parameter, a figure
 * rounded as a masked cell reads it (with a fast path that skips formatting), the total row's
 * decimals, a UTF-16 text pool, the bound values of a day range and the names of the line tables.
 */
#include "lists/ReportRows.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace vorda {

int AutoSearchDays(const QString &parameter)
{
    bool ok = false;
    const int days = parameter.trimmed().toInt(&ok);
    // A negative count also falls back, so the period never starts after today.
    return ok && days >= 0 ? days : kDefaultAutoSearchDays;
}

DateRange DefaultReportRange(const QDate &today, const QString &autoSearchDay)
{
    return {today.addDays(-AutoSearchDays(autoSearchDay)),
            QDate(today.year(), today.month(), today.daysInMonth())};
}

double ShownFigure(double value, int decimals, double scale)
{
    if (decimals < 0)
        return value;
    const double x = value * scale;
    const double a = std::fabs(x);
    // Beyond 1e12 the scaled value may no longer hold its fraction exactly, so the fast path is
    // skipped.
    if (a < 1e12) {
        const double fraction = a - std::floor(a);
        // The tolerance grows with the size of the value. For example, 2.344 at 2 decimals scales
        // to 234.4, clear of the half, and rounds to 2.34; 2.345 scales to about 234.5, so RoundTo
        // decides.
        if (std::fabs(fraction - 0.5) > 1e-9 + 1e-13 * std::max(1.0, a))
            return std::round(x) / scale;
    }
    return RoundTo(value, decimals);
}

ShownInMask::ShownInMask(const QString &mask)
    : mask_(mask), decimals_(MaskDecimals(mask)), scale_(std::pow(10.0, decimals_))
{
    // The mask must be non-empty and made only of '#', '0', ',' and '.'; any other character reads
    // the figure back through FormatFloat.
    plain_ = !mask.trimmed().isEmpty();
    for (const QChar c : mask)
        plain_ = plain_ && (c == QLatin1Char('#') || c == QLatin1Char('0') ||
                            c == QLatin1Char(',') || c == QLatin1Char('.'));
}

double ShownInMask::operator()(double value) const
{
    return plain_ ? ShownFigure(value, decimals_, scale_) : StrToNum(FormatFloat(mask_, value));
}

int TotalDecimals(const QString &qtyMask, const QString &priceMask)
{
    return std::max(2, static_cast<int>(std::max(qtyMask.size(), priceMask.size())) - 2);
}

void AppendToTextPool(std::vector<char16_t> &pool, const QString &text)
{
    const size_t at = pool.size();
    const size_t n = static_cast<size_t>(text.size());
    // Capacity grows to at least 65536 characters and otherwise doubles, so many short cells cost
    // few reallocations.
    if (pool.capacity() < at + n)
        pool.reserve(std::max({at + n, 2 * pool.capacity(), size_t(1) << 16}));
    // Copied in at the end, not first filled with zeros and then overwritten.
    const auto *chars = reinterpret_cast<const char16_t *>(text.constData());
    pool.insert(pool.end(), chars, chars + n);
}

Params DayRangeParams(const DateRange &range)
{
    // Bound as dates ("yyyy-MM-dd"): a text date column compares its ISO text with them and a
    // date column converts them, and either way the column's index finds the period.
    return {range.from, range.to.addDays(1)};
}

QString ReportTableName(ReportTable table)
{
    if (table == ReportTable::Stock)
        return QStringLiteral("cqstockbill");
    if (table == ReportTable::Products)
        return QStringLiteral("cqproduct");
    return table == ReportTable::Orders ? QStringLiteral("cqorderbill")
                                        : QStringLiteral("cqsalebill");
}

} // namespace vorda
