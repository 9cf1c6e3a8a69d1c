#pragma once
// How a grid fits a column to its texts without measuring every one of them.
#include <QFontMetrics>
#include <QSet>
#include <QString>
#include <QStringView>

#include <algorithm>

namespace vorda {

// Measuring a text costs microseconds, and a report may hold 100,000 rows of 20 columns: a
// column measures only its roughly widest texts, enough of them that letters of different widths
// cannot hide the widest.
inline constexpr int kMeasuredTexts = 200;

// A text's width in half-width characters: what decides the widest of many texts before any is
// measured. East Asian characters take two.
inline int RoughTextWidth(QStringView text)
{
    int w = 0;
    for (const QChar c : text)
        w += c.unicode() >= 0x1100 ? 2 : 1;
    return w;
}

// The widest advance of `texts` in `metrics`, and at least `atLeast` (the caption's). A text
// repeated down a column (a name, a status, a date) is measured once.
inline int WidestAdvance(const QFontMetrics &metrics, const QStringList &texts, int atLeast)
{
    QSet<QString> measured;
    for (const QString &text : texts) {
        if (!measured.contains(text)) {
            measured.insert(text);
            atLeast = std::max(atLeast, metrics.horizontalAdvance(text));
        }
    }
    return atLeast;
}

} // namespace vorda
