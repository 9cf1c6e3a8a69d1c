// Contents of the generated reading tables: what the stored codes of existing databases rely on.
#include "base/Pinyin.h"
#include "base/PinyinTables.h"

#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace vorda;
using namespace vorda::pinyin;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

unsigned gbkCode(QChar ch)
{
    QStringEncoder encoder("GBK");
    const QByteArray b = encoder.encode(QString(ch));
    return b.size() == 2 ? std::uint8_t(b[0]) * 256u + std::uint8_t(b[1]) : 0u;
}

QString decodeGbk(unsigned lead, unsigned trail)
{
    QStringDecoder decoder("GBK");
    const char bytes[2] = {char(lead), char(trail)};
    return decoder.decode(QByteArrayView(bytes, 2));
}

std::uint16_t syllableAt(unsigned lead, unsigned trail)
{
    return kGbkSyllables[(lead - kGbkLeadFirst) * kGbkTrailCount + (trail - kGbkTrailFirst)];
}

} // namespace

TEST(PinyinTables, SyllableList)
{
    QSet<QString> seen;
    int longest = 0;
    for (int n = 1; n <= kSyllableCount; ++n) {
        const QString s = QString::fromLatin1(kSyllables[n]);
        EXPECT_FALSE(seen.contains(s)) << n << " " << kSyllables[n];
        seen.insert(s);
        EXPECT_EQ(s, s.toLower()) << n;
        longest = std::max(longest, int(s.size()));
    }
    EXPECT_EQ(longest, 6);
    const struct {
        int number;
        const char *syllable;
    } fixed[] = {
        {1, "a"},      {25, "cang"},  {26, "cao"},   {50, "cu"},   {75, "e"},    {92, "ji"},
        {100, "guan"}, {127, "qiao"}, {128, "jiao"}, {165, "lia"}, {177, "lue"}, {219, "nue"},
        {220, "yao"},  {222, "o"},    {300, "sun"},  {351, "yo"},  {393, "zuo"}, {394, ""},
        {395, "ei"},   {396, "m"},    {397, "n"},    {398, "dia"}, {399, "cen"}, {400, "nou"},
        {401, "jv"},   {402, "qv"},   {403, "xv"},   {404, "lv"},  {405, "nv"},
    };
    for (const auto &f : fixed)
        EXPECT_STREQ(kSyllables[f.number], f.syllable) << f.number;
}

TEST(PinyinTables, InitialKeysAreTheLevel2CharactersAndSixMore)
{
    ASSERT_TRUE(std::is_sorted(kInitialKeys, kInitialKeys + kInitialCount));
    EXPECT_EQ(std::adjacent_find(kInitialKeys, kInitialKeys + kInitialCount),
              kInitialKeys + kInitialCount);
    EXPECT_EQ(kInitialKeys[0], 0x4E0C);
    EXPECT_EQ(kInitialKeys[kInitialCount - 1], 0x9FA0);
    EXPECT_EQ(std::strlen(kInitialLetters), size_t(kInitialCount));

    // Every level-2 code decodes, through the codec the routines use, to a key of the table.
    QSet<char16_t> keys(kInitialKeys, kInitialKeys + kInitialCount);
    int level2 = 0;
    for (unsigned lead = 0xD8; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const QString ch = decodeGbk(lead, trail);
            ASSERT_EQ(ch.size(), 1) << std::hex << lead << trail;
            EXPECT_TRUE(keys.remove(ch.at(0).unicode())) << std::hex << lead << trail;
            ++level2;
        }
    }
    EXPECT_EQ(level2, 3008);
    QSet<char16_t> rest;
    for (const QChar ch : u("啫噁媞焗癥后"))
        rest.insert(ch.unicode());
    EXPECT_EQ(keys, rest);
}

TEST(PinyinTables, LetterTotalsAndUpperCaseSet)
{
    QMap<char, int> totals;
    QString upper;
    for (int i = 0; i < kInitialCount; ++i) {
        const char letter = kInitialLetters[i];
        ASSERT_TRUE((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) << i;
        ++totals[char(QChar::toUpper(char16_t(letter)))];
        if (letter >= 'A' && letter <= 'Z')
            upper += QChar(kInitialLetters[i]) + QString(QChar(kInitialKeys[i]));
    }
    // Every character takes the initial of its common reading, so the totals are what those
    // readings give. The historic table, which filed a few dozen characters under rare readings,
    // had A 34, B 130, C 193, D 142, E 30, F 81, G 141, H 144, J 227, K 98, L 204, M 154, N 77,
    // O 5, P 106, Q 164, R 40, S 185, T 116, W 83, X 171, Y 268, Z 221.
    const QMap<char, int> expected = {
        {'A', 34},  {'B', 132}, {'C', 194}, {'D', 143}, {'E', 28},  {'F', 82},
        {'G', 144}, {'H', 146}, {'J', 235}, {'K', 96},  {'L', 225}, {'M', 134},
        {'N', 76},  {'O', 5},   {'P', 101}, {'Q', 163}, {'R', 42},  {'S', 183},
        {'T', 113}, {'W', 85},  {'X', 168}, {'Y', 267}, {'Z', 218},
    };
    EXPECT_EQ(totals, expected);
    EXPECT_FALSE(totals.contains('I') || totals.contains('U') || totals.contains('V'));

    // The 124 characters stored with an upper-case initial, each with its letter.
    const char *rows[] = {
        "A桉螯铵",
        "B吡孢檗缤苄萆葆铋",
        "C苁豉",
        "D哚啶喋甙癜窦菪酊黛",
        "E莪噁",
        "F呋芙茯",
        "G呱枸胍胱膈苷钴",
        "H斛琥癀茴荟藿诃",
        "J婧槿橘肼蚧焗",
        "K匮喹",
        "L啉癃缧膦苓莨蓼蛎蠊靓",
        "M咪嘧茉莓蝥蟆鳗",
        "N喃脲萘",
        "P哌嘌杷枇泮珀癖螵",
        "Q嗪巯杞瞿祛羟芩芪荞",
        "R髯",
        "S噻痧羧鲨麝",
        "T佗肽媞",
        "W肟",
        "X溴缬芎逍酰醑鑫馨鳕",
        "Y吲妍怡橼瘀翳龈",
        "Z唑栀楂甾竺腙蟑赭跖酯啫癥",
    };
    QSet<QString> expectedUpper;
    for (const char *row : rows) {
        const QString r = u(row);
        for (qsizetype i = 1; i < r.size(); ++i)
            expectedUpper.insert(r.at(0) + QString(r.at(i)));
    }
    EXPECT_EQ(expectedUpper.size(), 124);
    QSet<QString> actualUpper;
    for (qsizetype i = 0; i < upper.size(); i += 2)
        actualUpper.insert(upper.mid(i, 2));
    EXPECT_EQ(actualUpper, expectedUpper);
}

TEST(PinyinTables, OnlyTheFiveOEntries)
{
    QString o;
    for (int i = 0; i < kInitialCount; ++i) {
        if (kInitialLetters[i] == 'o' || kInitialLetters[i] == 'O')
            o += QChar(kInitialKeys[i]);
    }
    QString expected = u("噢怄瓯耦讴");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(o, expected);
}

TEST(PinyinTables, SyllableRowsAndCounts)
{
    int nonZero = 0;
    QSet<int> used;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const int n = syllableAt(lead, trail);
            ASSERT_LE(n, kSyllableCount);
            if (n == 0)
                continue;
            ++nonZero;
            used.insert(n);
            const bool symbolRow = lead >= 0xA1 && lead <= 0xA9;
            const bool userArea = (lead >= 0xAA && lead <= 0xAF) || (lead >= 0xF8 && lead <= 0xFD);
            EXPECT_FALSE(symbolRow || lead == 0xFE || (userArea && trail >= 0xA1) || trail == 0x7F)
                << std::hex << lead << trail;
            // Only Chinese characters carry a syllable.
            const QString ch = decodeGbk(lead, trail);
            ASSERT_EQ(ch.size(), 1) << std::hex << lead << trail;
            EXPECT_TRUE(ch.at(0).unicode() >= 0x3400 && ch.at(0).unicode() <= 0x9FFF)
                << std::hex << lead << trail;
        }
    }
    // The historic table had 20,745: Unihan gives readings to 130 GBK characters that it left
    // without one.
    EXPECT_EQ(nonZero, 20875);
    // The syllable n is spelled but unused: 嗯 reads en, and 唔 its common wú.
    EXPECT_EQ(used.size(), 399);
    EXPECT_FALSE(used.contains(397)) << kSyllables[397];
    for (int never : {165, 394, 401, 402, 403})
        EXPECT_FALSE(used.contains(never)) << kSyllables[never];
}

TEST(PinyinTables, EveryGb2312CharacterButTwoHasASyllable)
{
    // 给 (gěi) and 谁 (shéi) read syllables that the list does not spell.
    QString without;
    for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            if ((lead == 0xD7 && trail > 0xF9) || syllableAt(lead, trail))
                continue;
            without += decodeGbk(lead, trail);
        }
    }
    EXPECT_EQ(without, u("给谁"));
}

TEST(PinyinTables, SearchCodeAndFullPinyinAgreeOnLevel1Initials)
{
    // GB 2312 sorts its level-1 characters by reading, so a level-1 character's syllable starts
    // with its range letter; only the four characters whose stored reading is another one
    // differ (行 sorts under xíng, 长 cháng, 厦 xià, 曾 zēng).
    QString differ;
    for (unsigned lead = 0xB0; lead <= 0xD7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const int n = syllableAt(lead, trail);
            if (n == 0)
                continue;
            const char bytes[2] = {char(lead), char(trail)};
            if (GetPYInitial(QByteArray(bytes, 2)) !=
                char(QChar::toUpper(char16_t(kSyllables[n][0]))))
                differ += decodeGbk(lead, trail);
        }
    }
    QString expected = u("行长厦曾");
    std::sort(expected.begin(), expected.end(),
              [](QChar a, QChar b) { return gbkCode(a) < gbkCode(b); });
    EXPECT_EQ(differ, expected);
}

TEST(PinyinTables, EveryCharacterSearchCodeBeginsItsFullPinyin)
{
    // A search code and a full pinyin are two spellings of one reading: wherever a character
    // has both, they begin with the same letter. Apart from the extension characters inside
    // the level-1 ranges, which take the range's letter whatever they read, only the characters
    // whose stored syllable is another reading than the one their initial comes from differ:
    // 行 长 厦 曾 (filed under xíng, cháng, xià, zēng) and 嗯 (ń, stored as en).
    QString differ;
    int compared = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const unsigned code = lead * 256 + trail;
            if (trail < 0xA1 && code >= 0xB0A1 && code <= 0xD7F9)
                continue;
            const QString ch = decodeGbk(lead, trail);
            if (ch.size() != 1 || ch == QStringLiteral("\uFFFD"))
                continue;
            const QString initial = GetPYIndexStr(ch);
            const QString syllable = GetFullPinyin(ch, 0, 255);
            if (initial == ch || syllable.isEmpty())
                continue;
            ++compared;
            if (initial.toUpper() != syllable)
                differ += ch;
        }
    }
    EXPECT_GT(compared, 6700);
    QString expected = u("行长厦曾嗯");
    std::sort(expected.begin(), expected.end(),
              [](QChar a, QChar b) { return gbkCode(a) < gbkCode(b); });
    EXPECT_EQ(differ, expected);
}
