/*
 * Writes an amount in Chinese capital figures and as a list of capital digits with their position
 * names. MoneyToChineseUpper handles NaN, the sign and the range, rounds to whole fen and hands a
 * positive fen count to upperOfFen. upperOfFen walks the decimal digits from the highest down,
 * pairing each with the unit of its position and collapsing runs of zeros.
 */
#include "base/MoneyText.h"

#include <cmath>

namespace vorda {

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Index i is the unit of the digit i places left of the last digit of a fen count (0 is 分, 2 is 元,
// 6 is 万, 10 is 亿). Its 15 entries bound kMaxFen to 15 digits.
const QString kUnits = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
const QChar kZero = QChar(0x96F6);  // 零
const QChar kWhole = QChar(0x6574); // 整
const QChar kYi = QChar(0x4EBF);    // 亿
const QChar kWan = QChar(0x4E07);   // 万
const QChar kYuan = QChar(0x5143);  // 元
const QChar kFen = QChar(0x5206);   // 分

// 9999999999999.99 in fen: the largest amount with a unit for every digit.
constexpr qint64 kMaxFen = 999999999999999LL;

bool endsWith(const QString &s, QChar c)
{
    return !s.isEmpty() && s.back() == c;
}

// 1005 fen traces as 壹拾, then 元 with a pending 零, a zero 角 adding nothing, then 伍分: "壹拾元零伍分". For
// 100000 fen, the zero 佰 leaves a 零 that is dropped at 元, and the zero 分 turns the pending 零 into
// 整: "壹仟元整".
QString upperOfFen(qint64 fen)
{
    const QString s = QString::number(fen);
    const qsizetype len = s.size();
    QString r;
    for (qsizetype i = 0; i < len; ++i) {
        const int d = s.at(i).digitValue();
        const QChar u = kUnits.at(len - 1 - i);
        if (d != 0) {
            r += kDigits.at(d);
            r += u;
        } else if (u == kYi || u == kWan || u == kYuan) {
            if (endsWith(r, kZero))
                r.chop(1);
            // Directly after 亿 no 万 is written. For 1亿 (10000000000 fen) the zero 万 adds only 零
            // and the zero 元 adds 元零, which the zero 分 turns into "壹亿元整".
            if (endsWith(r, kYi)) {
                if (u == kYuan)
                    r += QString(kYuan) + kZero;
                else if (u == kWan)
                    r += kZero;
            } else {
                r += u;
                r += kZero;
            }
        } else {
            // A run of zero digits writes one 零 only: a 零 is added only when the text does not
            // already end with one.
            QString digitText = endsWith(r, kZero) ? QString() : QString(kZero);
            // A zero 分 ends the text with 整, either replacing the pending 零 or appended. It never
            // leaves a 零 at the end.
            if (u == kFen) {
                if (endsWith(r, kZero))
                    r.back() = kWhole;
                else
                    r += kWhole;
                digitText.clear();
            }
            r += digitText;
        }
    }
    if (r.endsWith(QString(kZero) + kWhole)) {
        r.chop(2);
        r += kWhole;
    }
    return r;
}

} // namespace

QString MoneyToChineseUpper(double amount)
{
    if (std::isnan(amount))
        return QString();
    // Return totals are negative; they are written as 负 and the text of the amount itself.
    if (amount < 0) {
        const QString positive = MoneyToChineseUpper(-amount);
        // A negative amount that rounds to no fen gives "零元" without 负, and one out of range gives
        // "".
        if (positive.isEmpty() || positive == QStringLiteral("零元"))
            return positive;
        return QStringLiteral("负") + positive;
    }
    if (amount > 9999999999999.99)
        return QString();
    // Bill totals carry two decimals; taking the amount to whole fen keeps a binary fraction
    // such as 1234.56 * 100 = 123455.99999999999 from losing a fen.
    const qint64 fen = std::llround(amount * 100.0);
    if (fen == 0)
        return QStringLiteral("零元");
    // This catches an amount that passes the check above but rounds to more fen than kUnits has
    // units for.
    if (fen > kMaxFen)
        return QString();
    return upperOfFen(fen);
}

QStringList MoneyToChineseDigitList(double amount)
{
    static const char *const kPositions[] = {"个位",   "十位",   "百位",   "千位", "万位",
                                             "十万位", "百万位", "千万位", "亿位"};
    QStringList list;
    if (std::isnan(amount))
        amount = 0;
    amount = std::fabs(amount);
    if (amount == 0) {
        list << QStringLiteral("零,个位") << QStringLiteral("零,角位") << QStringLiteral("零,分位");
        return list;
    }
    // Fifteen significant digits avoid binary tails. A tiny or huge value that 'g' writes with an
    // exponent is written in fixed form instead, so 1e-7 gives "0.00".
    QString text = QString::number(amount, 'g', 15);
    if (text.contains(QLatin1Char('e')))
        text = QString::number(amount, 'f', 2);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? text : text.left(point);
    // Decimals are cut, not rounded, and padded to two. 12.5 gives fraction "50" and the list 零,分位
    // / 伍,角位 / 贰,个位 / 壹,十位.
    QString fraction = point < 0 ? QStringLiteral("00") : text.mid(point + 1, 2).trimmed();
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');

    auto capital = [](QChar c) { return kDigits.at(c.digitValue()); };
    list << QString(capital(fraction.at(1))) + QStringLiteral(",分位");
    list << QString(capital(fraction.at(0))) + QStringLiteral(",角位");
    // Only the nine lowest integer digits get an entry, since kPositions ends at 亿位.
    for (qsizetype k = 0; k < integer.size() && k < 9; ++k)
        list << QString(capital(integer.at(integer.size() - 1 - k))) + QLatin1Char(',') +
                    QString::fromUtf8(kPositions[k]);
    return list;
}

} // namespace vorda
