#pragma once
// Amounts in Chinese capital figures, as financial documents require them.

#include <QString>
#include <QStringList>

namespace vorda {

// 1234.56 → "壹仟贰佰叁拾肆元伍角陆分"; 0 → "零元"; above 9999999999999.99 → "". A negative
// amount (a return total) is written as "负" followed by the text of its absolute value.
// Amounts are taken to two decimals.
QString MoneyToChineseUpper(double amount);

// One entry per position from 分位 up to 亿位: the capital digit, "," and the position name
// ("伍,分位", "零,角位", "肆,个位", …). Decimals beyond the second are cut, digits above 亿位 get
// no entry; 0 gives "零,个位", "零,角位", "零,分位". A negative amount gives the list of its
// absolute value.
QStringList MoneyToChineseDigitList(double amount);

} // namespace vorda
