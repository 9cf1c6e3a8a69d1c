// Search codes (initials) and full pinyin of names.
#include "base/Pinyin.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace vorda;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray gbk(const char *utf8)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(u(utf8));
}

unsigned gbkCode(const char *utf8)
{
    const QByteArray b = gbk(utf8);
    return b.size() == 2 ? std::uint8_t(b[0]) * 256u + std::uint8_t(b[1]) : 0u;
}

struct TextCase {
    const char *text;
    const char *expected;
};

} // namespace

TEST(PinyinInitials, SearchCodesOfTexts)
{
    const TextCase cases[] = {
        {"", ""},
        {"ABC-12 xyz", "ABC-12 xyz"},
        {"学", "X"},
        {"选", "X"},
        {"迅", "X"},
        {"压", "Y"},
        {"啊", "A"},
        {"座", "Z"},
        {"亍", "c"},
        {"张亍", "Zc"},
        {"张琥", "ZH"},
        {"后", "H"}, // level 1: the ranges answer before the table's h
        {"张三Ａ", "ZSＡ"},
        {"😀", "😀"},
        {"张😀三", "Z😀S"},
        {"衡舟科技有限公司", "HZKJYXGS"},
        {"M8×30 不锈钢螺丝", "M8×30 BXGLS"},
        {"啫噁媞焗癥", "ZETJZ"}, // GBK characters outside GB 2312
        {"（北京）", "（BJ）"},
    };
    for (const TextCase &c : cases) {
        const QString text = u(c.text);
        const QString code = GetPYIndexStr(text);
        EXPECT_EQ(code, u(c.expected)) << c.text;
        EXPECT_EQ(code.size(), text.size()) << c.text;
    }
}

TEST(PinyinInitials, CodesOfTheEdgeCharactersAreTheDocumentedOnes)
{
    // The codec must be real GBK, or every range test below tests nothing.
    EXPECT_EQ(gbkCode("啊"), 45217u);
    EXPECT_EQ(gbkCode("学"), 53671u);
    EXPECT_EQ(gbkCode("选"), 53665u);
    EXPECT_EQ(gbkCode("迅"), 53688u);
    EXPECT_EQ(gbkCode("压"), 53689u);
    EXPECT_EQ(gbkCode("座"), 55289u);
    EXPECT_EQ(gbkCode("亍"), 0xD8A1u);
    EXPECT_EQ(gbkCode("后"), 0xBAF3u);
}

TEST(PinyinInitials, FirstAndLastCharacterOfEveryLevel1Range)
{
    const struct {
        const char *first, *last;
        unsigned firstCode, lastCode;
        char letter;
    } ranges[] = {
        {"啊", "澳", 45217, 45252, 'A'}, {"芭", "怖", 45253, 45760, 'B'},
        {"擦", "错", 45761, 46317, 'C'}, {"搭", "堕", 46318, 46825, 'D'},
        {"蛾", "贰", 46826, 47009, 'E'}, {"发", "咐", 47010, 47296, 'F'},
        {"噶", "过", 47297, 47613, 'G'}, {"哈", "祸", 47614, 48118, 'H'},
        {"击", "骏", 48119, 49061, 'J'}, {"喀", "阔", 49062, 49323, 'K'},
        {"垃", "络", 49324, 49895, 'L'}, {"妈", "穆", 49896, 50370, 'M'},
        {"拿", "诺", 50371, 50613, 'N'}, {"哦", "沤", 50614, 50621, 'O'},
        {"啪", "瀑", 50622, 50905, 'P'}, {"期", "群", 50906, 51386, 'Q'},
        {"然", "弱", 51387, 51445, 'R'}, {"撒", "所", 51446, 52217, 'S'},
        {"塌", "唾", 52218, 52697, 'T'}, {"挖", "误", 52698, 52979, 'W'},
        {"昔", "迅", 52980, 53688, 'X'}, {"压", "孕", 53689, 54480, 'Y'},
        {"匝", "座", 54481, 55289, 'Z'},
    };
    for (const auto &r : ranges) {
        EXPECT_EQ(gbkCode(r.first), r.firstCode) << r.first;
        EXPECT_EQ(gbkCode(r.last), r.lastCode) << r.last;
        EXPECT_EQ(GetPYIndexStr(u(r.first)), QString(QChar(r.letter))) << r.first;
        EXPECT_EQ(GetPYIndexStr(u(r.last)), QString(QChar(r.letter))) << r.last;
        EXPECT_EQ(GetPYInitial(gbk(r.first)), r.letter) << r.first;
        EXPECT_EQ(GetPYInitial(gbk(r.last)), r.letter) << r.last;
    }
}

TEST(PinyinInitials, InitialOfGbkBytes)
{
    const struct {
        QByteArray bytes;
        char expected;
    } cases[] = {
        {QByteArray(), ' '},
        {QByteArray("A"), ' '},        // code 0x4100 misses every range
        {QByteArray("\xB0\xA1"), 'A'}, // 啊
        {QByteArray("\xB0\xA1\xB0\xA1"), 'A'},
        {QByteArray("\xB0\xA0"), ' '}, // just below the first range, not in the table
        {QByteArray("\xD7\xF9"), 'Z'}, // 座, the last level-1 code
        {QByteArray("\xD8\xA1"), 'c'}, // 亍, level 2, from the table
        {QByteArray("\xE7\xFA"), 'H'}, // 琥, stored in upper case
        {QByteArray("\xBA\xF3"), 'H'}, // 后 from the ranges
        {QByteArray("\xB1\x40"), 'B'}, // an extension character inside the B range
        {QByteArray("\x86\xA8"), 'Z'}, // 啫, outside GB 2312
        {QByteArray("\x81\x40"), ' '}, // 丂: an extension character the table lacks
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetPYInitial(c.bytes), c.expected) << c.bytes.toHex().constData();
    // The extension character inside a range takes the range's letter in a text as well.
    QStringDecoder decoder("GBK");
    const QString b140 = decoder.decode(QByteArray("\xB1\x40"));
    ASSERT_EQ(b140.size(), 1);
    EXPECT_EQ(GetPYIndexStr(b140), "B");
}

TEST(PinyinInitials, CodeOfCharLooksAtTheFirstCodeUnitOnly)
{
    const TextCase cases[] = {
        {"", " "},   {"A", " "},  {"啊", " "}, // level 1 is not in the table
        {"后", "h"}, {"琥", "H"}, {"亍", "c"}, {"亍A", "c"}, {"A亍", " "}, {"丌", "j"}, {"兀", "w"},
        {"丐", "g"}, {"廿", "n"}, {"卅", "s"}, {"噩", "e"},  {"匕", "b"},  {"胤", "y"}, {"馗", "k"},
        {"瑷", "a"}, {"璇", "x"}, {"噢", "o"}, {"怄", "o"},  {"瓯", "o"},  {"耦", "o"}, {"讴", "o"},
        {"啫", "Z"}, {"噁", "E"}, {"媞", "T"}, {"焗", "J"},  {"癥", "Z"},  {"Ｚ", " "}, {"😀", " "},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(GetPYCodeOfChar(u(c.text)), c.expected[0]) << c.text;
}

TEST(PinyinInitials, TellingLevel2CharactersInAText)
{
    // Lower case except the characters stored in upper case.
    EXPECT_EQ(GetPYIndexStr(u("亍丌兀丐廿卅噩匕胤馗瑷璇")), "cjwgnsebykax");
    EXPECT_EQ(GetPYIndexStr(u("噢怄瓯耦讴")), "ooooo");
    EXPECT_EQ(GetPYIndexStr(u("桉吡苁哚莪呋呱斛婧匮啉咪喃哌嗪髯噻佗肟溴吲唑")),
              "ABCDEFGHJKLMNPQRSTWXYZ");
}

TEST(PinyinInitials, PlaceAndPersonNamesGiveTheInitialsUsersType)
{
    // Each name holds level-2 characters, which take the initial of their common reading in
    // lower case; level-1 characters take their range's upper-case letter, and the characters
    // stored in upper case keep it (瞿 Q, 靓 L, 琥 H, 婧 J).
    const TextCase cases[] = {
        {"东莞", "Dg"},    {"汶川", "wC"}, {"婺源", "wY"},    {"濂溪", "lX"},    {"逯", "l"},
        {"濡", "r"},       {"亳州", "bZ"}, {"泸州", "lZ"},    {"衢州", "qZ"},    {"漯河", "lH"},
        {"鄱阳", "pY"},    {"岷县", "mX"}, {"泗洪", "sH"},    {"歙县", "sX"},    {"黟县", "yX"},
        {"儋州", "dZ"},    {"崂山", "lS"}, {"邳州", "pZ"},    {"盱眙", "xy"},    {"睢宁", "sN"},
        {"沭阳", "sY"},    {"邗江", "hJ"}, {"珲春", "hC"},    {"缙云", "jY"},    {"嵊州", "sZ"},
        {"诸暨", "Zj"},    {"鄞州", "yZ"}, {"溧阳", "lY"},    {"郓城", "yC"},    {"莒县", "jX"},
        {"涿州", "zZ"},    {"邛崃", "ql"}, {"濮存昕", "pCx"}, {"芮", "r"},       {"佘太君", "sTJ"},
        {"郦道元", "lDY"}, {"晁盖", "cG"}, {"蔺相如", "lXR"}, {"岑参", "cC"},    {"笪", "d"},
        {"逄", "p"},       {"亓", "q"},    {"幺", "y"},       {"瞿秋白", "QQB"}, {"张靓颖", "ZLY"},
        {"婧", "J"},       {"琥珀", "HP"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(GetPYIndexStr(u(c.text)), u(c.expected)) << c.text;
}

TEST(PinyinInitials, SurrogatesAndIgnorableCharactersComeThroughUnchanged)
{
    // A lone half of a pair, a zero-width joiner (no GBK bytes at all), a private-use
    // character: none has an initial, each stays as it was.
    const QString text =
        QString(QChar(0xD83D)) + u("张") + QChar(0x200D) + QChar(0xE000) + QChar(0xDE00);
    const QString expected =
        QString(QChar(0xD83D)) + u("Z") + QChar(0x200D) + QChar(0xE000) + QChar(0xDE00);
    EXPECT_EQ(GetPYIndexStr(text), expected);
}

TEST(FullPinyin, ConvertsTexts)
{
    const struct {
        const char *text;
        int flags;
        int maxLen;
        const char *expected;
    } cases[] = {
        {"张三", 1, 255, "ZHANGSAN"},
        {"张三", 0, 255, "ZS"},
        {"广州市白云区", 0, 255, "GZSBYQ"},
        {"abc-12", 1, 255, "ABC12"},
        {"ab c-12", 1, 255, "ABC12"},
        {"abc-12", 5, 255, "ABC-12"},
        {"ab c-12", 5, 255, "AB C-12"},
        {"给力", 1, 255, "LI"},
        {"给力", 3, 255, "?LI"},
        {"行长重乐", 1, 255, "HANGZHANGZHONGLE"},
        {"女绿略", 1, 255, "NVLVLUE"},
        {"ＡＢａｂ１", 1, 255, "ABab1"},
        {"（ＡＢ）", 1, 255, "AB"},
        {"（ＡＢ）", 4, 255, "(AB)"},
        {"①⑽Ⅻ", 1, 255, "11012"},
        {"ⅰⅹ⒈⒛⑴⒇①⑩㈠㈩ⅠⅫ", 0, 255, "110120120110110112"},
        {"αθΩ", 1, 255, "ATHO"},
        {"αθΩ", 0, 255, "ATHO"}, // Greek is transcribed whole, with or without syllables
        {"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", 1, 255, "ABGDEZETHIKLMNXOPRSTUPHKHPSO"},
        {"αβγδεζηθικλμνξοπρστυφχψω", 1, 255, "ABGDEZETHIKLMNXOPRSTUPHKHPSO"},
        {"︵", 1, 255, ""},
        {"︵", 3, 255, "?"},
        {"、", 1, 255, ""}, // symbol rows hold no syllables
        {"、", 2, 255, "?"},
        {"张三李四", 1, 5, "ZHANG"},
        {"张三李四", 1, 0, ""},
        {"张三李四", 1, -1, ""},
        {"", 1, 255, ""},
        {"床庄双", 1, 255, "CHUANGZHUANGSHUANG"},
        {"a.b", 4, 255, "A.B"},
        {"a€", 4, 255, "A€"}, // the one single-byte character above ASCII
        {"a€", 1, 255, "A"},
        // An emoji has no GBK form and becomes the single byte "?": kept only with flag 4,
        // never marked as an unmapped double-byte character.
        {"张😀三", 1, 255, "ZHANGSAN"},
        {"张😀三", 3, 255, "ZHANGSAN"},
        {"张😀三", 5, 255, "ZHANG?SAN"},
        {"衡舟科技 Co.,Ltd", 1, 255, "HENGZHOUKEJICOLTD"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetFullPinyin(u(c.text), c.flags, c.maxLen), u(c.expected))
            << c.text << " flags " << c.flags << " maxLen " << c.maxLen;
    }
}

TEST(FullPinyin, TellingCharacters)
{
    const TextCase cases[] = {
        {"行", "HANG"}, {"长", "ZHANG"}, {"重", "ZHONG"}, {"乐", "LE"},   {"曾", "CENG"},
        {"单", "DAN"},  {"解", "JIE"},   {"朴", "PU"},    {"仇", "CHOU"}, {"区", "QU"},
        {"覃", "TAN"},  {"缪", "MIU"},   {"厦", "SHA"},   {"番", "FAN"},  {"俩", "LIANG"},
        {"女", "NV"},   {"绿", "LV"},    {"略", "LUE"},   {"嗯", "EN"},   {"诶", "EI"},
        {"嗲", "DIA"},  {"岑", "CEN"},   {"耨", "NOU"},   {"桥", "QIAO"}, {"焦", "JIAO"},
        {"击", "JI"},   {"压", "YA"},    {"要", "YAO"},   {"给", ""},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(GetFullPinyin(u(c.text), PinyinSyllables, 255), u(c.expected)) << c.text;
        // Without whole syllables, the first letter of the same syllable.
        EXPECT_EQ(GetFullPinyin(u(c.text), 0, 255), u(c.expected).left(1)) << c.text;
    }
}

TEST(FullPinyin, CutCountsCharactersOfTheResult)
{
    const QString name = u("上海衡舟科技有限公司");
    const QString whole = GetFullPinyin(name, PinyinSyllables, 255);
    EXPECT_EQ(whole, "SHANGHAIHENGZHOUKEJIYOUXIANGONGSI");
    for (int len = 0; len <= whole.size() + 1; ++len)
        EXPECT_EQ(GetFullPinyin(name, PinyinSyllables, len), whole.left(len)) << len;
}
