// Amounts in Chinese capitals: the one-line text and the per-position digit list.
#include "base/MoneyText.h"

#include <gtest/gtest.h>

using namespace vorda;

namespace {

std::string s(const QString &t)
{
    return t.toStdString();
}

} // namespace

TEST(MoneyText, UpperFollowsTheWorkedTable)
{
    const struct {
        double amount;
        const char *text;
    } cases[] = {
        {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
        {100, "壹佰元整"},
        {1001, "壹仟零壹元整"},
        {100100, "壹拾万零壹佰元整"},
        {1000000, "壹佰万元整"},
        {100000001, "壹亿零壹元整"},
        {1.05, "壹元零伍分"},
        {10.5, "壹拾元零伍角整"},
        {10000.01, "壹万元零壹分"},
        {0.5, "伍角整"},
        {0.05, "伍分"},
        {0, "零元"},
        {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {1e13, ""},
        {20000000.5, "贰仟万元零伍角整"},
        // Amounts whose cents are not exact in binary must not lose a fen.
        {0.29, "贰角玖分"},
        {1.15, "壹元壹角伍分"},
        {4.35, "肆元叁角伍分"},
        {100000000, "壹亿元整"},
        {1000000000000, "壹万亿元整"},
        {100010000, "壹亿零壹万元整"},
        {10010, "壹万零壹拾元整"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(MoneyToChineseUpper(c.amount)), c.text) << c.amount;
}

TEST(MoneyText, NegativeTotalsAreWrittenWithFu)
{
    // Return totals are negative: they read as 负 and the text of the amount itself.
    const struct {
        double amount;
        const char *text;
    } cases[] = {
        {-1234.56, "负壹仟贰佰叁拾肆元伍角陆分"},
        {-100, "负壹佰元整"},
        {-0.05, "负伍分"},
        {-0.001, "零元"}, // rounds to nothing: no sign on zero
        {-1e13, ""},      // beyond the largest amount, as for positive amounts
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(MoneyToChineseUpper(c.amount)), c.text) << c.amount;
}

TEST(MoneyText, DigitListHasOneEntryPerPosition)
{
    const struct {
        double amount;
        QStringList entries;
    } cases[] = {
        {0, {"零,个位", "零,角位", "零,分位"}},
        {1234.5, {"零,分位", "伍,角位", "肆,个位", "叁,十位", "贰,百位", "壹,千位"}},
        {1.239, {"叁,分位", "贰,角位", "壹,个位"}}, // cut, not rounded
        {0.05, {"伍,分位", "零,角位", "零,个位"}},
        {7, {"零,分位", "零,角位", "柒,个位"}},
        {1234567890,
         {"零,分位", "零,角位", "零,个位", "玖,十位", "捌,百位", "柒,千位", "陆,万位", "伍,十万位",
          "肆,百万位", "叁,千万位", "贰,亿位"}}, // no entry above 亿位
        {-1234.5, {"零,分位", "伍,角位", "肆,个位", "叁,十位", "贰,百位", "壹,千位"}},
        {-0.05, {"伍,分位", "零,角位", "零,个位"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MoneyToChineseDigitList(c.amount), c.entries) << c.amount;
}
