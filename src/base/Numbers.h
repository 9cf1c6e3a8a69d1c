#pragma once
// Numbers as the windows show them: cells and edits hold text. One tolerant reader and one
// mask formatter serve every window, so "1,234.50" typed in a cell and "#,##0.00" in the
// settings mean the same everywhere.

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// Reads a number from a cell or an edit: trimmed, every "," removed, empty text is 0.
// Text that is not a number gives 0 with *ok false (empty text is a valid 0).
double StrToNum(const QString &text, bool *ok = nullptr);

// Reads a number typed into an entry field as a value of its own (a price, a weight): an
// optional sign, digits with an optional decimal point and exponent ("1e3"); no thousands
// separators ("1,5" is refused), no blanks inside, nothing that is not finite. Empty text is no
// number. Callers trim first.
std::optional<double> StrToFloatStrict(const QString &text);

// Rounds half away from zero to the given decimals, on the value's 15-digit decimal form, so
// 1.005 rounds to 1.01 as it reads, not as the binary fraction happens to fall.
double RoundTo(double value, int decimals);

// Formats with a Delphi-style mask: "#0.00", "#,##0.000", "0.00", "#0", "#,##0.##".
// "0" digits are always written, "#" digits only when significant, "," groups thousands,
// text in quotes is copied; a ";" section, when present, is used for negative values.
// A value that rounds to zero is written without a minus sign; an empty mask writes FloatToStr.
QString FormatFloat(const QString &mask, double value);

// Decimals a mask writes at most ("#0.00" -> 2, "#0" -> 0).
int MaskDecimals(const QString &mask);

// The shortest usual text of a number: up to 15 significant digits, no exponent for
// magnitudes from 1e-5 up to 1e15, no trailing zeros ("1234.5", "0.3", "1000000000").
QString FloatToStr(double value);
// FloatToStr(value).size(), mostly without forming the text.
int FloatToStrLength(double value);

// A colour as stored by the original windows: "clWhite", "clBtnFace", "$00BBGGRR" (hex, blue
// first), or the decimal form of the same number. Empty when the text is neither. (QColor lives
// in the GUI library; windows build one from the three parts.)
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb &) const = default;
};
std::optional<Rgb> ColorFromText(const QString &text);

// The colour names a colour box offers, in its order, with their colours: the sixteen standard
// colours and four more ("clBlack" … "clWhite", "clMoneyGreen", "clSkyBlue", "clCream",
// "clMedGray").
struct NamedColor {
    const char *name;
    Rgb rgb;
};
const std::vector<NamedColor> &NamedColors();

// The colour as text the way ColorFromText reads it back: its name when NamedColors() has one
// ("clWhite"), otherwise "$00BBGGRR" (hex digits, blue first).
QString ColorToText(const Rgb &rgb);

} // namespace vorda
