#pragma once
// How a grid fits a column to its texts without measuring every one of them.
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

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

// Of the rows `first` to `last`, those whose rough widths `rough(row)` are the kMeasuredTexts
// largest (every row when there are no more), of equal widths any: the texts a fit measures.
template <typename Rough> std::vector<int> RoughlyWidestRows(int first, int last, Rough &&rough)
{
    std::vector<int> rows;
    if (last < first)
        return rows;
    const auto count = static_cast<size_t>(last - first + 1);
    rows.reserve(std::min(count, size_t(kMeasuredTexts)));
    if (count <= size_t(kMeasuredTexts)) {
        for (int r = first; r <= last; ++r)
            rows.push_back(r);
        return rows;
    }
    // The widths counted by size, all from kWide on together: nearly every text is narrower, so
    // the least width kept is found by counting down, and the rows are then taken in one sweep.
    constexpr quint32 kWide = 255;
    std::vector<quint32> widths(count);
    std::array<int, kWide + 1> counts{};
    for (size_t i = 0; i < count; ++i) {
        widths[i] = static_cast<quint32>(rough(first + static_cast<int>(i)));
        ++counts[std::min(widths[i], kWide)];
    }
    quint32 least = kWide;
    int wider = 0; // rows wider than `least`
    for (; least > 0 && wider + counts[least] < kMeasuredTexts; --least)
        wider += counts[least];
    if (least == kWide) {
        // Many wide texts: the widest of them by (width << 32 | row), one number to compare.
        std::vector<quint64> candidates;
        for (size_t i = 0; i < count; ++i)
            if (widths[i] >= kWide)
                candidates.push_back(quint64(widths[i]) << 32 | quint32(first + int(i)));
        std::nth_element(candidates.begin(), candidates.begin() + kMeasuredTexts, candidates.end(),
                         std::greater<>());
        for (int k = 0; k < kMeasuredTexts; ++k)
            rows.push_back(static_cast<int>(candidates[size_t(k)] & 0xFFFFFFFFu));
        return rows;
    }
    int ofLeast = kMeasuredTexts - wider; // rows of width `least` taken
    for (size_t i = 0; i < count; ++i)
        if (widths[i] > least || (widths[i] == least && ofLeast-- > 0))
            rows.push_back(first + static_cast<int>(i));
    return rows;
}

// About the same of a text held as UTF-8, without decoding it: each character by its first byte,
// from U+0800 on as wide (a character beyond U+FFFF, two UTF-16 units, as two wide ones). Eight
// bytes are counted at a time: a byte 10xxxxxx continues a character, 111xxxxx starts a wide
// one and 1111xxxx one beyond U+FFFF.
inline int RoughUtf8Width(const char *bytes, qsizetype length)
{
    constexpr quint64 kHigh = 0x8080808080808080ull;
    // The bytes whose high bit `marks` sets, added up by one multiplication.
    const auto marked = [](quint64 marks) {
        return static_cast<int>(((marks >> 7) * 0x0101010101010101ull) >> 56);
    };
    const auto count = [&](quint64 x) {
        const quint64 continuation = x & ~(x << 1) & kHigh;
        const quint64 wide = x & (x << 1) & (x << 2) & kHigh;
        const quint64 beyond = wide & (x << 3);
        return -marked(continuation) + marked(wide) + 2 * marked(beyond);
    };
    int w = static_cast<int>(length);
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 x;
        std::memcpy(&x, bytes + i, 8);
        w += count(x);
    }
    // The last bytes, fewer than eight: zero bytes count nothing beyond themselves. A copy of
    // fewer than eight bytes into a word read back at once stalls the processor, and most texts
    // are that short: a long text's last eight bytes are read whole and those counted already
    // shifted out; a short one's are gathered in a register.
    const qsizetype rest = length - i;
    if (rest > 0 && length >= 8) {
        quint64 x;
        std::memcpy(&x, bytes + length - 8, 8);
        const int counted = static_cast<int>(8 - rest) * 8;
        if constexpr (std::endian::native == std::endian::little)
            x >>= counted;
        else
            x <<= counted;
        w += count(x);
    } else if (rest > 0) {
        quint64 x = 0;
        for (qsizetype k = 0; k < rest; ++k)
            x |= quint64(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
        w += count(x);
    }
    return w;
}

// The advances of the texts grids have measured, by font. A search repeated with other dates or
// another key shows mostly texts an earlier one measured (names, products, dates, figures), and
// shaping a text costs microseconds: a fit of a few thousand texts took a third of a short
// report's processor time. The same text in the same font has the same advance, so the widths are
// those measured afresh; a text repeated down a column is measured once. Fits run on the GUI
// thread only.
class KnownAdvances {
public:
    explicit KnownAdvances(const QFont &font) : metrics_(font), known_(byFont()[font.key()])
    {
        if (known_.size() > kKept)
            known_.clear();
    }
    int operator()(const QString &text)
    {
        const auto found = known_.constFind(text);
        if (found != known_.cend())
            return *found;
        return *known_.insert(text, metrics_.horizontalAdvance(text));
    }
    // The widest of `texts`, and at least `atLeast` (the caption's).
    int widest(const QStringList &texts, int atLeast)
    {
        for (const QString &text : texts)
            atLeast = std::max(atLeast, (*this)(text));
        return atLeast;
    }

private:
    static constexpr qsizetype kKept = 50000; // texts per font; then measured afresh
    // A map, not a hash: each fit holds the texts of several fonts at once, and a map's
    // elements stay where they are when another font is added.
    static std::map<QString, QHash<QString, int>> &byFont()
    {
        static std::map<QString, QHash<QString, int>> advances;
        return advances;
    }
    QFontMetrics metrics_;
    QHash<QString, int> &known_;
};

} // namespace vorda
