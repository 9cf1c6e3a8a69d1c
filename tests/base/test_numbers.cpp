// The tolerant number reader, the mask formatter, the shortest text and VCL colour texts.
#include "base/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorda;

// Each case gives a cell text, the value StrToNum must return and the flag it must set. Commas are
// dropped wherever they stand, so "1,234.5,6" reads as 1234.56 and a lone "," as 0, while a space
// between digits, a trailing sign, a second point or "inf" fails and reads as 0.
TEST(Numbers, ReaderIsTolerantOfCellText)
{
    const struct {
        QString text;
        double value;
        bool ok;
    } cases[] = {
        {"", 0, true},
        {"   ", 0, true},
        {"0", 0, true},
        {"1,234.50", 1234.5, true},
        {" -0.005 ", -0.005, true},
        {"1e9", 1e9, true},
        {"1,000,000", 1e6, true},
        {"abc", 0, false},
        {"12abc", 0, false},
        {"1.2.3", 0, false},
        {"+7", 7, true},
        {"inf", 0, false},
        {"-,5", -5, true},
        {"1.", 1, true},
        {".5", 0.5, true},
        {"-", 0, false},
        {",", 0, true},
        {"5-", 0, false},
        {"1,234.5,6", 1234.56, true},
        {"1 234", 0, false},
    };
    for (const auto &c : cases) {
        // The flag starts as the opposite of the expected one, so the check passes only if
        // StrToNum really writes it.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(StrToNum(c.text, &ok), c.value) << c.text.toStdString();
        EXPECT_EQ(ok, c.ok) << c.text.toStdString();
    }
}

TEST(Numbers, DisplayedFiguresReadAsTheGeneralReaderReadsThem)
{
    // Reports read thousands of displayed figures back through a shortcut for the grid's own
    // form; it must give the double the general reader gives, to the last bit.
    const char *masks[] = {"#,##0.00", "#0.00", "#,##0.000", "#0", "#,##0.######"};
    // A fixed seed draws the same 20000 values on every run, so a failing text can be reproduced.
    quint64 seed = 12345;
    const auto next = [&seed] {
        // This is a 64-bit linear congruential step; the shift by 11 drops the low bits, which
        // repeat with short periods.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 11;
    };
    for (int i = 0; i < 20000; ++i) {
        // The scale is a power of ten from 1e-4 to 1e8 (next() % 13 gives 0..12, minus 4). The
        // base is an integer in -1000000..1000000 over 1000, e.g. 1234 gives 1.234, times 100
        // gives 123.4.
        const double scale = std::pow(10.0, double(next() % 13) - 4);
        const double value = (double(next() % 2000001) - 1000000.0) / 1000.0 * scale;
        const QString text = FormatFloat(masks[i % 5], value);
        bool ok = false;
        const double read = StrToNum(text, &ok);
        bool generalOk = false;
        const double general = QString(text).remove(QLatin1Char(',')).toDouble(&generalOk);
        ASSERT_TRUE(ok && generalOk) << text.toStdString();
        ASSERT_EQ(read, general) << text.toStdString();
    }
}

TEST(Numbers, MasksFormatAsTheSettingsWindowPromises)
{
    // The part after ";" formats negatives without their sign, text after the digits is kept as
    // written, and a bare "#" prints nothing for zero.
    const struct {
        const char *mask;
        double value;
        const char *text;
    } cases[] = {
        {"#0.00", 0, "0.00"},
        {"#0.00", -0.005, "-0.01"}, // half away from zero
        {"#0.00", -0.004, "0.00"},  // no "-0.00"
        {"#0.00", 1234.5, "1234.50"},
        {"#0.00", 1e9, "1000000000.00"},
        {"#0.00", 1.005, "1.01"}, // as it reads, not as the binary fraction falls
        {"#0.00", 2.675, "2.68"},
        {"#0.00", 0.125, "0.13"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -1234567.891, "-1,234,567.89"},
        {"#,##0.00", 999.995, "1,000.00"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.000", 1234.5, "1,234.500"},
        {"#0", 1234.5, "1235"},
        {"#0", -0.4, "0"},
        {"#0", 0, "0"},
        {"0.000", 0.0005, "0.001"},
        {"#0.##", 1.5, "1.5"},
        {"#0.##", 2, "2"},
        {"#,##0.##", 1234.567, "1,234.57"},
        {"#", 0, ""},
        {"#0.00元", 5, "5.00元"},
        {"#0.00;(#0.00)", -5, "(5.00)"},
        // A precision parameter left empty means the general number format, not "no decimals".
        {"", 1234.5, "1234.5"},
        {"", 0.1 + 0.2, "0.3"},
        {"  ", -2.25, "-2.25"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(c.mask, c.value), c.text) << c.mask << " " << c.value;
}

TEST(Numbers, ReaderAndFormatterAgree)
{
    // A value written with a mask reads back as the rounded value.
    const char *masks[] = {"#0.00", "#,##0.00", "#,##0.000", "#0"};
    // A text must read back as RoundTo of the value at the mask's decimals, e.g. "#0" writes
    // 1234.5 as "1235", which must equal RoundTo(1234.5, 0). MaskDecimals counts the places after
    // the point.
    const double values[] = {0, -0.005, 1234.5, 1e9, 1234567.125, -98765.4321};
    for (const char *m : masks)
        for (double v : values) {
            const QString text = FormatFloat(m, v);
            bool ok = false;
            EXPECT_DOUBLE_EQ(StrToNum(text, &ok), RoundTo(v, MaskDecimals(m))) << m << " " << v;
            EXPECT_TRUE(ok);
        }
    EXPECT_EQ(MaskDecimals("#,##0.000"), 3);
    EXPECT_EQ(MaskDecimals("#0"), 0);
}

// FloatToStr keeps at most 15 significant digits and drops trailing zeros and the sign of negative
// zero. 123456789012345 has 15 digits and stays plain, while 1e15 turns into "1E15".
TEST(Numbers, ShortestText)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1234.5, "1234.5"},
        {0.1 + 0.2, "0.3"},
        {1e9, "1000000000"},
        {-0.005, "-0.005"},
        {100, "100"},
        {1.0 / 3, "0.333333333333333"},
        {123456789.123, "123456789.123"},
        {0.00012, "0.00012"},
        {12.5, "12.5"},
        {-1, "-1"},
        {0.00001, "0.00001"},
        {123456789012345.0, "123456789012345"},
        {99999999999999.9, "99999999999999.9"},
        {1234567890.12345678, "1234567890.12346"},
        {2.0 / 3 * 1000, "666.666666666667"},
        {1e15, "1E15"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

TEST(Numbers, ColourTexts)
{
    // A name is matched in any letter case. "$" takes hex in blue-green-red order, so "$00E9ECED"
    // gives red 0xED=237, green 0xEC=236, blue 0xE9=233, and 16777215 is 0xFFFFFF, white. An empty
    // text, an unknown name or bad hex give no colour.
    const struct {
        const char *text;
        std::optional<Rgb> colour;
    } cases[] = {
        {"clWhite", Rgb{255, 255, 255}},
        {"CLRED", Rgb{255, 0, 0}},
        {"$000000FF", Rgb{255, 0, 0}}, // blue-green-red order
        {"$00FF0000", Rgb{0, 0, 255}},
        {"$00E9ECED", Rgb{237, 236, 233}},
        {"16777215", Rgb{255, 255, 255}},
        {"clBtnFace", Rgb{240, 240, 240}},
        {"", std::nullopt},
        {"clNoSuch", std::nullopt},
        {"$XYZ", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorFromText(c.text), c.colour) << c.text;
}

TEST(Numbers, ColourTextIsTheNameWhereThereIsOneAndReadsBackToTheSameColour)
{
    // ColorToText writes a name where it has one, else "$00" and blue, green, red in hex:
    // {0,128,255} becomes "$00FF8000". {240,240,240} comes out as hex even though "clBtnFace"
    // reads as that colour.
    const std::vector<std::pair<Rgb, const char *>> cases = {
        {{255, 255, 255}, "clWhite"},      {{0, 0, 0}, "clBlack"},
        {{192, 192, 192}, "clSilver"},     {{128, 128, 128}, "clGray"},
        {{192, 220, 192}, "clMoneyGreen"}, {{0, 128, 255}, "$00FF8000"},
        {{1, 2, 3}, "$00030201"},          {{240, 240, 240}, "$00F0F0F0"},
    };
    for (const auto &[rgb, text] : cases) {
        EXPECT_EQ(ColorToText(rgb), text);
        EXPECT_EQ(ColorFromText(QString::fromLatin1(text)), rgb) << text;
    }
    // Every entry of NamedColors must read back from its name to its own colour.
    for (const NamedColor &c : NamedColors())
        EXPECT_EQ(ColorFromText(QString::fromLatin1(c.name)), c.rgb) << c.name;
}
