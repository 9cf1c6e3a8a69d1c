#include "base/Pinyin.h"

#include "base/PinyinTables.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace vorda {

namespace {

using namespace vorda::pinyin;

// GB 2312 level-1 characters are sorted by reading, so their initials are code ranges. The
// ranges join without gaps; a GBK extension code that falls inside one takes its letter too.
struct Level1Range {
    char letter;
    std::uint16_t first, last;
};
constexpr Level1Range kLevel1Ranges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};

char level1Initial(unsigned code)
{
    if (code < kLevel1Ranges[0].first || code > std::end(kLevel1Ranges)[-1].last)
        return 0;
    auto it = std::lower_bound(std::begin(kLevel1Ranges), std::end(kLevel1Ranges), code,
                               [](const Level1Range &r, unsigned c) { return r.last < c; });
    return it->letter;
}

// Number forms of GBK row 0xA2 by trail byte: each run counts up from 1. Trail bytes outside
// the runs are unassigned and give an empty text.
struct NumberRun {
    std::uint8_t first, last;
};
constexpr NumberRun kNumberRuns[] = {
    {0xA1, 0xAA}, // ⅰ..ⅹ
    {0xB1, 0xC4}, // ⒈..⒛
    {0xC5, 0xD8}, // ⑴..⒇
    {0xD9, 0xE2}, // ①..⑩
    {0xE5, 0xEE}, // ㈠..㈩
    {0xF1, 0xFC}, // Ⅰ..Ⅻ
};

int numberForm(unsigned trail)
{
    for (const NumberRun &r : kNumberRuns) {
        if (trail >= r.first && trail <= r.last)
            return int(trail - r.first) + 1;
    }
    return 0;
}

// Latin transcriptions of the Greek alphabet, shared by GBK 0xA6A1.. (upper) and 0xA6C1.. (lower).
constexpr const char *kGreek[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i",  "k",  "l",  "m",
                                    "n", "x", "o", "p", "r", "s", "t", "u",  "ph", "kh", "ps", "o"};

// The converters keep state between calls (a lone high surrogate waits for its partner), so
// each thread has its own and every conversion starts from a reset. Qt finds GBK through ICU;
// without it every code would come out blank and be stored so, hence the hard failure.
[[noreturn]] void noGbkCodec()
{
    throw std::runtime_error("The GBK text codec is not available (Qt built without ICU)");
}

QByteArray toGbk(QStringView text)
{
    thread_local QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        noGbkCodec();
    encoder.resetState();
    return encoder.encode(text);
}

QString fromGbk(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        noGbkCodec();
    decoder.resetState();
    return decoder.decode(bytes);
}

// The initial of every UTF-16 code unit, 0 for none: each code unit converted by itself, as the
// search code is defined. Built once; a search code is then one look-up per code unit.
const std::array<char, 0x10000> &unitInitials()
{
    static const std::unique_ptr<const std::array<char, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<char, 0x10000>>();
        for (unsigned u = 0; u < 0x10000; ++u) {
            const char16_t unit = char16_t(u);
            // Half a surrogate pair has no GBK form of its own.
            const QByteArray gbk =
                QChar::isSurrogate(unit) ? QByteArray("?") : toGbk(QStringView(&unit, 1));
            const char initial = GetPYInitial(gbk);
            (*t)[u] = (initial == ' ' || initial == 0) ? 0 : initial;
        }
        return t;
    }();
    return *table;
}

bool isKept(unsigned ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

QChar upperAscii(unsigned ch)
{
    return QChar(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}

} // namespace

char GetPYCodeOfChar(const QString &text)
{
    if (text.isEmpty())
        return ' ';
    const char16_t unit = text.at(0).unicode();
    const char16_t *end = kInitialKeys + kInitialCount;
    const char16_t *it = std::lower_bound(kInitialKeys, end, unit);
    if (it == end || *it != unit)
        return ' ';
    return kInitialLetters[it - kInitialKeys];
}

char GetPYInitial(const QByteArray &gbkText)
{
    const unsigned first = gbkText.isEmpty() ? 0 : std::uint8_t(gbkText.at(0));
    const unsigned second = gbkText.size() > 1 ? std::uint8_t(gbkText.at(1)) : 0;
    if (const char letter = level1Initial(first * 256 + second))
        return letter;
    return GetPYCodeOfChar(fromGbk(gbkText));
}

QString GetPYIndexStr(const QString &text)
{
    const std::array<char, 0x10000> &initials = unitInitials();
    QString code(text.size(), Qt::Uninitialized);
    QChar *out = code.data();
    for (const QChar ch : text) {
        const char initial = initials[ch.unicode()];
        *out++ = initial ? QChar(initial) : ch;
    }
    return code;
}

QString GetFullPinyin(const QString &text, int flags, int maxLen)
{
    if (maxLen <= 0)
        return {};
    const bool syllables = flags & PinyinSyllables;
    const bool markUnmapped = flags & PinyinMarkUnmapped;
    const bool keepAll = flags & PinyinKeepAll;

    const QByteArray gbk = toGbk(text);
    const auto byteAt = [&](qsizetype i) -> unsigned {
        return i < gbk.size() ? std::uint8_t(gbk.at(i)) : 0;
    };
    QString result;
    result.reserve(std::min<qsizetype>(maxLen, gbk.size() * 3));
    const auto unmapped = [&] {
        if (markUnmapped)
            result += QLatin1Char('?');
    };

    for (qsizetype i = 0; i < gbk.size() && result.size() < maxLen;) {
        const unsigned lead = byteAt(i);
        const unsigned trail = byteAt(i + 1);
        if (lead < 0x81 || trail < 0x40) {
            if (lead < 0x80) {
                if (keepAll || isKept(lead))
                    result += upperAscii(lead);
            } else if (keepAll) {
                result += fromGbk(QByteArrayView(gbk).sliced(i, 1)).toUpper();
            }
            ++i;
            continue;
        }
        i += 2;
        if (lead == 0xA2) {
            if (trail > 0xA0) {
                if (const int n = numberForm(trail))
                    result += QString::number(n);
            } else {
                unmapped();
            }
        } else if (lead == 0xA3) {
            // Full-width ASCII sits at its ASCII code + 0x80; the rest of the row is
            // user-defined and has no ASCII form.
            if (trail >= 0xA1 && trail <= 0xFE) {
                const unsigned ch = trail - 0x80;
                if (keepAll || isKept(ch))
                    result += QChar(ch);
            } else {
                unmapped();
            }
        } else if (lead == 0xA6) {
            const char *greek = nullptr;
            if (trail >= 0xA1 && trail <= 0xB8)
                greek = kGreek[trail - 0xA1];
            else if (trail >= 0xC1 && trail <= 0xD8)
                greek = kGreek[trail - 0xC1];
            if (greek) {
                for (const char *p = greek; *p; ++p)
                    result += upperAscii(std::uint8_t(*p));
            } else {
                unmapped();
            }
        } else {
            const unsigned number = trail <= 0xFE
                                        ? kGbkSyllables[(lead - kGbkLeadFirst) * kGbkTrailCount +
                                                        (trail - kGbkTrailFirst)]
                                        : 0;
            if (number == 0) {
                unmapped();
                continue;
            }
            const char *syllable = kSyllables[number];
            for (int k = 0; syllable[k] && k < (syllables ? 6 : 1); ++k)
                result += upperAscii(std::uint8_t(syllable[k]));
        }
    }
    result.truncate(maxLen);
    return result;
}

} // namespace vorda
