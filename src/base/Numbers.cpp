/*
 * Reads and writes numbers as text using decimal digits rather than binary fractions. roundDecimal
 * produces rounded digit strings, and RoundTo, FormatFloat and FloatToStr build their results on
 * them. maskSections and parseSection turn a Delphi-style mask into MaskSections that FormatFloat
 * applies. plainFigure is the quick path of StrToNum for text as the grids write it, and the
 * colour routines convert colour names and $00BBGGRR numbers to Rgb and back.
 */
#include "base/Numbers.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace vorda {

namespace {

// |value| rounded half away from zero at `decimals`, as decimal digit strings: the integer part
// (no leading zeros, "0" when zero) and exactly `decimals` fraction digits.
struct Decimal {
    QString intPart;
    QString fracPart;
    // Used so that a negative value rounding to all zeros is written without a minus sign.
    bool isZero() const
    {
        for (QChar c : intPart + fracPart)
            if (c != QLatin1Char('0'))
                return false;
        return true;
    }
};

// Example: 1.005 at 2 decimals has the digits 100500000000000 with exponent 0. Point is 1 and keep
// is 3, so digits[3] is '5' and "100" rounds up to "101": intPart "1", fracPart "01". For 0.004,
// the exponent is -3, so two zeros are prepended and the result is "0" and "00".
Decimal roundDecimal(double value, int decimals)
{
    Decimal out;
    const double a = std::fabs(value);
    if (!std::isfinite(a) || a == 0.0) {
        out.intPart = QStringLiteral("0");
        out.fracPart = QString(decimals, QLatin1Char('0'));
        return out;
    }
    // 15 significant digits: the precision a double holds for certain. Worked on plain
    // characters: lists and reports format many thousand cells.
    char e[40];
    // Precision 14 in scientific form gives one digit before the point and 14 after: 15
    // significant digits.
    const auto r = std::to_chars(e, e + sizeof e, a, std::chars_format::scientific, 14);
    // d.dddddddddddddde±XX
    const char *ePos = std::find(e, r.ptr, 'e');
    std::string digits;
    digits.reserve(64);
    digits += e[0];
    // e[1] is the decimal point; it is skipped so `digits` holds the mantissa digits only.
    digits.append(static_cast<const char *>(e + 2), ePos);
    int exponent = 0;
    // from_chars does not accept a leading '+', so it is stepped over; a '-' is read as part of
    // the exponent.
    std::from_chars(ePos + 1 + (ePos[1] == '+' ? 1 : 0), r.ptr, exponent);
    // digits[i] has weight 10^(exponent - i). Keep those with weight >= 10^-decimals.
    int point = exponent + 1; // digits before the decimal point
    // Zeros are prepended so that a value below 1 lines up, with point at 0 and the first digit
    // standing for tenths.
    if (point < 0) {
        digits.insert(0, size_t(-point), '0');
        point = 0;
    }
    const int keep = point + decimals;
    // The digits are padded so that digits[keep], the first dropped digit that decides the
    // rounding, always exists.
    if (int(digits.size()) < keep + 1)
        digits.append(size_t(keep + 1 - int(digits.size())), '0');
    const bool roundUp = digits[size_t(keep)] >= '5';
    std::string kept = digits.substr(0, size_t(keep));
    if (roundUp) {
        int i = int(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[size_t(i)] == '9') {
                kept[size_t(i)] = '0';
            } else {
                ++kept[size_t(i)];
                break;
            }
        }
        // The carry has run through every kept digit: 9.995 at 2 decimals turns "999" into "000",
        // gets a leading '1' and one more integer digit, and becomes "10" and "00".
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            ++point;
        }
    }
    size_t lead = 0;
    // Leading zeros are dropped, but at least one integer digit is kept.
    while (lead + 1 < size_t(point) && kept[lead] == '0')
        ++lead;
    out.intPart = point > 0
                      ? QString::fromLatin1(kept.data() + lead, qsizetype(size_t(point) - lead))
                      : QStringLiteral("0");
    out.fracPart = QString::fromLatin1(kept.data() + point, qsizetype(kept.size()) - point);
    return out;
}

// prefix and suffix are the literal text around the digit core. minInt counts the '0's before the
// point. minFrac is the position of the last fraction '0', and maxFrac that of the last fraction
// '0' or '#'. "#,##0.0#" gives thousands, minInt 1, minFrac 1 and maxFrac 2.
struct MaskSection {
    QString prefix;
    QString suffix;
    bool thousands = false;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
};

bool isDigitChar(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
           c == QLatin1Char('.');
}

// Splits a mask on ';' outside quotes.
QStringList maskSections(const QString &mask)
{
    // Quote characters stay in the section text, so parseSection can still tell quoted text from
    // mask characters; a ';' inside quotes does not split.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

QString unquote(const QString &s)
{
    // An unclosed quote runs to the end of the text.
    QString out;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

MaskSection parseSection(const QString &section)
{
    MaskSection m;
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (isDigitChar(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A section with no digit characters is prefix only; FormatFloat then writes the rounded whole
    // number after it.
    if (first < 0) {
        m.prefix = unquote(section);
        return m;
    }
    m.prefix = unquote(section.left(first));
    m.suffix = unquote(section.mid(last + 1));
    const QString core = section.mid(first, last - first + 1);
    const int dot = core.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? core : core.left(dot);
    const QString fracPart = dot < 0 ? QString() : core.mid(dot + 1);
    m.thousands = core.contains(QLatin1Char(','));
    // '#' digits before the point add no limit: FormatFloat writes the integer digits in full and
    // uses minInt only for left padding with zeros.
    m.minInt = int(intPart.count(QLatin1Char('0')));
    for (int i = 0; i < fracPart.size(); ++i) {
        if (fracPart[i] == QLatin1Char('0')) {
            m.minFrac = i + 1;
            m.maxFrac = i + 1;
        } else if (fracPart[i] == QLatin1Char('#')) {
            m.maxFrac = i + 1;
        }
    }
    return m;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes before each digit whose count of following digits is a multiple of three:
        // "1234567" becomes "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

} // namespace

namespace {

// A figure as the grids and masks write it ("-1,234.50": a minus first, digits, group commas, one
// point) read straight from its characters: reports read thousands of displayed cells back. Any
// other text (blanks around, a sign '+', an exponent, words) gives nullopt and takes QString's
// reader; both round to the nearest double, so the two agree on every text read here.
std::optional<double> plainFigure(const QString &text)
{
    constexpr qsizetype kLongest = 40;
    const qsizetype n = text.size();
    // Each character adds at most one char, so the text length also bounds the use of `chars`.
    if (n == 0 || n > kLongest)
        return std::nullopt;
    std::array<char, kLongest> chars{};
    int length = 0;
    bool digit = false;
    bool point = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            chars[length++] = char(c);
            digit = true;
        } else if (c == u'.' && !point) {
            chars[length++] = '.';
            point = true;
        } else if (c == u'-' && i == 0) {
            chars[length++] = '-';
        } else if (c != u',') {
            return std::nullopt;
        }
    }
    // Text with no digits, such as "-" or ".", goes to QString's reader.
    if (!digit)
        return std::nullopt;
    double value = 0;
    const auto r = std::from_chars(chars.data(), chars.data() + length, value);
    if (r.ec != std::errc() || r.ptr != chars.data() + length || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

double StrToNum(const QString &text, bool *ok)
{
    if (const std::optional<double> figure = plainFigure(text)) {
        if (ok)
            *ok = true;
        return *figure;
    }
    // This fallback takes what plainFigure refused: blanks around the number, a '+' or an
    // exponent. " 1,234 " reads as 1234.
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) {
        if (ok)
            *ok = true;
        return 0.0;
    }
    bool good = false;
    const double d = t.toDouble(&good);
    if (ok)
        *ok = good && std::isfinite(d);
    return good && std::isfinite(d) ? d : 0.0;
}

std::optional<double> StrToFloatStrict(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    // QString::toDouble reads the C form only and refuses group separators.
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double RoundTo(double value, int decimals)
{
    const Decimal d = roundDecimal(value, decimals);
    // The rounded decimal text is read back and the sign restored afterwards. A negative value
    // that rounds to 0 gives 0, not -0.
    const QString s = d.intPart + (decimals > 0 ? QStringLiteral(".") + d.fracPart : QString());
    const double r = s.toDouble();
    return (value < 0 && r != 0.0) ? -r : r;
}

int MaskDecimals(const QString &mask)
{
    // Only the first section is read: a negative section's decimals do not count.
    return parseSection(maskSections(mask).value(0)).maxFrac;
}

QString FormatFloat(const QString &mask, double value)
{
    if (std::isnan(value))
        value = 0.0;
    // An empty precision parameter is the general number format.
    if (mask.trimmed().isEmpty())
        return FloatToStr(value);
    // A report formats many thousand cells with the same few masks: each mask is read once.
    struct ParsedMask {
        QString mask;
        MaskSection positive;
        std::optional<MaskSection> negative;
    };
    // Each thread keeps four parsed masks, so no lock is needed. A mask not found overwrites the
    // slots in turn, so a fifth mask replaces the oldest. A slot whose mask is null never matches.
    thread_local std::array<ParsedMask, 4> parsed;
    thread_local size_t nextSlot = 0;
    const ParsedMask *p = nullptr;
    for (const ParsedMask &candidate : parsed)
        if (!candidate.mask.isNull() && candidate.mask == mask)
            p = &candidate;
    if (!p) {
        ParsedMask &slot = parsed[nextSlot++ % parsed.size()];
        const QStringList sections = maskSections(mask);
        slot.mask = mask;
        slot.positive = parseSection(sections.at(0));
        slot.negative.reset();
        // An empty negative section counts as none, so negatives use the positive section with a
        // minus.
        if (sections.size() > 1 && !sections.at(1).isEmpty())
            slot.negative = parseSection(sections.at(1));
        p = &slot;
    }
    const bool negative = value < 0;
    const bool useNegSection = negative && p->negative.has_value();
    const MaskSection &m = useNegSection ? *p->negative : p->positive;

    const Decimal d = roundDecimal(value, m.maxFrac);
    // An integer part of "0" is written only if a '0' asks for it: "#.00" writes 0.5 as ".50" and
    // "0.00" as "0.50".
    QString intDigits = d.intPart == QLatin1String("0") ? QString() : d.intPart;
    if (intDigits.size() < m.minInt)
        intDigits = QString(m.minInt - intDigits.size(), QLatin1Char('0')) + intDigits;
    QString frac = d.fracPart;
    // Trailing zeros beyond minFrac come off. With "#,##0.##", 1234.5 rounds to "1234" and "50",
    // loses the final zero and is grouped as "1,234.5".
    while (frac.size() > m.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (m.thousands)
        intDigits = groupThousands(intDigits);

    QString body = intDigits;
    if (!frac.isEmpty())
        body += QLatin1Char('.') + frac;
    QString out = m.prefix + body + m.suffix;
    // A negative section writes no minus of its own: its literal text stands for the sign.
    if (negative && !useNegSection && !d.isZero())
        out.prepend(QLatin1Char('-'));
    return out;
}

namespace {

// Most stored numbers (prices, quantities) have a short exact decimal form. When the shortest
// text that reads back as the same value has at most 15 significant digits, it is the 15-digit
// rounding itself, and FloatToStr writes it: its length in `buf`, else -1. Lists show many
// thousands of such cells.
int shortDecimalForm(double value, char (&buf)[64])
{
    // The range matches the one in which FloatToStr writes no exponent.
    const double a = std::fabs(value);
    if (!(a >= 1e-5 && a < 1e15))
        return -1;
    // Fixed form without a precision gives the shortest text that reads back as the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return -1;
    int significant = 0;
    bool leading = true;
    for (const char *p = buf; p < r.ptr; ++p) {
        // Zeros before the first non-zero digit are not counted; zeros after it are, so 1000000000
        // has 10 significant digits.
        if (*p < '0' || *p > '9' || (leading && *p == '0'))
            continue;
        leading = false;
        ++significant;
    }
    // 0.1 + 0.2 writes 0.30000000000000004, with 17 significant digits, so -1 is returned and
    // FloatToStr rounds it to "0.3".
    return significant <= 15 ? static_cast<int>(r.ptr - buf) : -1;
}

} // namespace

int FloatToStrLength(double value)
{
    char buf[64];
    // The result equals FloatToStr(value).size(); the text is built only when the short form does
    // not apply.
    const int length = std::isfinite(value) && value != 0.0 ? shortDecimalForm(value, buf) : -1;
    return length >= 0 ? length : static_cast<int>(FloatToStr(value).size());
}

QString FloatToStr(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0.0)
        return QStringLiteral("0");
    const double a = std::fabs(value);
    if (a >= 1e-5 && a < 1e15) {
        char buf[64];
        const int length = shortDecimalForm(value, buf);
        if (length >= 0)
            return QString::fromLatin1(buf, length);
        // Rounding to 15 decimals first, then counting 15 significant digits from the first
        // non-zero digit, keeps small values precise.
        const Decimal d = roundDecimal(value, 15);
        // Keep 15 significant digits only.
        QString all = d.intPart == QLatin1String("0") ? QString() : d.intPart;
        QString frac = d.fracPart;
        const int significantInt = int(all.size());
        // An integer part that already has 15 digits leaves no room for fraction digits.
        if (significantInt >= 15) {
            frac.clear();
        } else {
            // Leading zeros of the fraction do not count when there is no integer part.
            int lead = 0;
            if (significantInt == 0)
                while (lead < frac.size() && frac[lead] == QLatin1Char('0'))
                    ++lead;
            // For 0.000123456789012345678 the fraction has 3 leading zeros, so keep is 18 and the
            // value is rounded again at 18 decimals.
            const int keep = lead + 15 - significantInt;
            if (frac.size() > keep) {
                // Round the 15-digit form again at its last kept digit.
                const Decimal r = roundDecimal(value, keep);
                all = r.intPart == QLatin1String("0") ? QString() : r.intPart;
                frac = r.fracPart;
            }
        }
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        QString out = all.isEmpty() ? QStringLiteral("0") : all;
        if (!frac.isEmpty())
            out += QLatin1Char('.') + frac;
        if (value < 0 && out != QLatin1String("0"))
            out.prepend(QLatin1Char('-'));
        return out;
    }
    // Outside the plain range the exponent form is in upper case without '+': 1e20 gives "1E20".
    return QString::number(value, 'g', 15)
        .toUpper()
        .replace(QLatin1String("E+"), QLatin1String("E"));
}

std::optional<Rgb> ColorFromText(const QString &text)
{
    static const QHash<QString, Rgb> named = {
        {QStringLiteral("clblack"), Rgb{0, 0, 0}},
        {QStringLiteral("clmaroon"), Rgb{128, 0, 0}},
        {QStringLiteral("clgreen"), Rgb{0, 128, 0}},
        {QStringLiteral("clolive"), Rgb{128, 128, 0}},
        {QStringLiteral("clnavy"), Rgb{0, 0, 128}},
        {QStringLiteral("clpurple"), Rgb{128, 0, 128}},
        {QStringLiteral("clteal"), Rgb{0, 128, 128}},
        {QStringLiteral("clgray"), Rgb{128, 128, 128}},
        {QStringLiteral("clsilver"), Rgb{192, 192, 192}},
        {QStringLiteral("clred"), Rgb{255, 0, 0}},
        {QStringLiteral("cllime"), Rgb{0, 255, 0}},
        {QStringLiteral("clyellow"), Rgb{255, 255, 0}},
        {QStringLiteral("clblue"), Rgb{0, 0, 255}},
        {QStringLiteral("clfuchsia"), Rgb{255, 0, 255}},
        {QStringLiteral("claqua"), Rgb{0, 255, 255}},
        {QStringLiteral("clwhite"), Rgb{255, 255, 255}},
        {QStringLiteral("clltgray"), Rgb{192, 192, 192}},
        {QStringLiteral("cldkgray"), Rgb{128, 128, 128}},
        {QStringLiteral("clmoneygreen"), Rgb{192, 220, 192}},
        {QStringLiteral("clskyblue"), Rgb{166, 202, 240}},
        {QStringLiteral("clcream"), Rgb{255, 251, 240}},
        {QStringLiteral("clmedgray"), Rgb{160, 160, 164}},
        // System colours, as the classic desktop scheme paints them.
        {QStringLiteral("clbtnface"), Rgb{240, 240, 240}},
        {QStringLiteral("clwindow"), Rgb{255, 255, 255}},
        {QStringLiteral("clwindowtext"), Rgb{0, 0, 0}},
        {QStringLiteral("clbtntext"), Rgb{0, 0, 0}},
        {QStringLiteral("clhighlight"), Rgb{0, 120, 215}},
        {QStringLiteral("clhighlighttext"), Rgb{255, 255, 255}},
        {QStringLiteral("clinfobk"), Rgb{255, 255, 225}},
        {QStringLiteral("clinfotext"), Rgb{0, 0, 0}},
        {QStringLiteral("clgraytext"), Rgb{109, 109, 109}},
        {QStringLiteral("clbtnshadow"), Rgb{160, 160, 160}},
        {QStringLiteral("clbtnhighlight"), Rgb{255, 255, 255}},
        {QStringLiteral("clmenu"), Rgb{240, 240, 240}},
        {QStringLiteral("clmenutext"), Rgb{0, 0, 0}},
        {QStringLiteral("clactivecaption"), Rgb{153, 180, 209}},
        {QStringLiteral("clinactivecaption"), Rgb{191, 205, 219}},
        {QStringLiteral("clcaptiontext"), Rgb{0, 0, 0}},
        {QStringLiteral("clappworkspace"), Rgb{171, 171, 171}},
        {QStringLiteral("clbackground"), Rgb{0, 0, 0}},
        {QStringLiteral("clwindowframe"), Rgb{100, 100, 100}},
        {QStringLiteral("cl3ddkshadow"), Rgb{105, 105, 105}},
        {QStringLiteral("cl3dlight"), Rgb{227, 227, 227}},
    };
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The lookup ignores case, so "ClWhite" matches as well.
    const auto it = named.constFind(t.toLower());
    if (it != named.constEnd())
        return it.value();
    bool ok = false;
    qlonglong n = 0;
    if (t.startsWith(QLatin1Char('$')))
        n = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = t.mid(2).toLongLong(&ok, 16);
    else
        n = t.toLongLong(&ok, 10);
    // The highest byte is accepted but ignored: only the three low bytes give the colour.
    if (!ok || n < 0 || n > 0xFFFFFFFFLL)
        return std::nullopt;
    // TColor keeps red in the low byte: $00BBGGRR.
    const int r = int(n & 0xFF), g = int((n >> 8) & 0xFF), b = int((n >> 16) & 0xFF);
    return Rgb{r, g, b};
}

const std::vector<NamedColor> &NamedColors()
{
    // The order is the one the colour box shows. clLtGray and clDkGray, read by ColorFromText, are
    // not listed here, so their colours are written as clSilver and clGray.
    static const std::vector<NamedColor> colors = {
        {"clBlack", {0, 0, 0}},
        {"clMaroon", {128, 0, 0}},
        {"clGreen", {0, 128, 0}},
        {"clOlive", {128, 128, 0}},
        {"clNavy", {0, 0, 128}},
        {"clPurple", {128, 0, 128}},
        {"clTeal", {0, 128, 128}},
        {"clGray", {128, 128, 128}},
        {"clSilver", {192, 192, 192}},
        {"clRed", {255, 0, 0}},
        {"clLime", {0, 255, 0}},
        {"clYellow", {255, 255, 0}},
        {"clBlue", {0, 0, 255}},
        {"clFuchsia", {255, 0, 255}},
        {"clAqua", {0, 255, 255}},
        {"clWhite", {255, 255, 255}},
        {"clMoneyGreen", {192, 220, 192}},
        {"clSkyBlue", {166, 202, 240}},
        {"clCream", {255, 251, 240}},
        {"clMedGray", {160, 160, 164}},
    };
    return colors;
}

QString ColorToText(const Rgb &rgb)
{
    // The first name with that colour is used.
    for (const NamedColor &c : NamedColors())
        if (c.rgb == rgb)
            return QString::fromLatin1(c.name);
    // Each part is cut to its low byte. Rgb{240, 240, 240}, which has no name here, gives
    // "$00F0F0F0".
    const uint value = uint(rgb.r & 0xFF) | (uint(rgb.g & 0xFF) << 8) | (uint(rgb.b & 0xFF) << 16);
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace vorda
