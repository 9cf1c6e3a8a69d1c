#include "base/Balances.h"

#include "base/BillStatus.h"
#include "base/Numbers.h"
#include "base/SysParas.h"

#include <QDate>

#include <optional>
#include <stdexcept>

namespace vorda {

namespace {

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    if (!d.isValid())
        throw std::invalid_argument(
            (QStringLiteral("'") + text + QStringLiteral("' is not a valid date")).toStdString());
    return d;
}

QString iso(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The condition of one mode on one of the two tables, after the void exclusion. The date
// bound is "fdate < the next day": a plain comparison of the stored date that an index on the
// date serves, and that would also take a stored time of day on the last date.
struct Condition {
    QString sql;
    Params params;
};

std::optional<Condition> modeCondition(int mode, bool receipts, const QString &key,
                                       const QDate &date)
{
    const Params dated = {iso(date.addDays(1))};
    switch (mode) {
    case ReceivableAll:
        return Condition{QStringLiteral("fdate<? and 1=1"), dated};
    case ReceivableCustomer:
        return Condition{QStringLiteral("fcs=?"), {key}};
    case ReceivableContract:
        return Condition{QStringLiteral("fcontractno=?"), {key}};
    case ReceivableInvoice:
        return Condition{QStringLiteral("finvoiceno=?"), {key}};
    case ReceivableBill:
        return Condition{receipts ? QStringLiteral("foutstockno=?") : QStringLiteral("fbillno=?"),
                         {key}};
    case ReceivableCustomerTo:
        return Condition{QStringLiteral("fdate<? and fcs=?"), {dated.first(), key}};
    default:
        return std::nullopt;
    }
}

// sum(expr) of the table's documents that are not void and meet `where`; 0 when none.
double sumOf(Db &db, const QString &table, const QString &expr, const QString &where,
             const Params &params)
{
    Params all = {QString::fromUtf8(kStatusVoid)};
    all += params;
    const QVariant v =
        db.scalar(QStringLiteral("select sum(") + expr + QStringLiteral(") as amount from ") +
                      table + QStringLiteral(" where FBillStatus<>? and ") + where,
                  all);
    return v.isNull() ? 0.0 : v.toDouble();
}

QString money(double value)
{
    return FormatFloat(SysParas.jineround, value);
}

enum class Part { Both, Receipts, Sales };

QString receivable(Db &db, const QString &key, int mode, const QString &date, Part part)
{
    if (key.isEmpty())
        return QStringLiteral("0");
    const QDate d = parseDate(date);
    const auto sale = modeCondition(mode, false, key, d);
    const auto receipt = modeCondition(mode, true, key, d);
    if (!sale || !receipt)
        return QStringLiteral("0");
    const double sales = part == Part::Receipts
                             ? 0.0
                             : sumOf(db, QStringLiteral("cqsalebill"), QStringLiteral("FAmount"),
                                     sale->sql, sale->params);
    const double receipts = part == Part::Sales
                                ? 0.0
                                : sumOf(db, QStringLiteral("cqsaleshoukuan"),
                                        QStringLiteral("FAmount"), receipt->sql, receipt->params);
    const double value = part == Part::Receipts ? receipts : sales - receipts;
    return money(value);
}

} // namespace

QString GetReceivableBalance(Db &db, const QString &key, int mode, const QString &date)
{
    return receivable(db, key, mode, date, Part::Both);
}

QString GetReceivableBalance2(Db &db, const QString &key, int mode, const QString &date)
{
    return receivable(db, key, mode, date, Part::Receipts);
}

QString GetReceivableBalance3(Db &db, const QString &key, int mode, const QString &date)
{
    return receivable(db, key, mode, date, Part::Sales);
}

QString GetCustomerOpeningBalance(Db &db, const QString &customer, const QString &date)
{
    const QString before = iso(parseDate(date));
    const double sales = sumOf(db, QStringLiteral("cqsalebill"), QStringLiteral("FAmount"),
                               QStringLiteral("fcs=? and fdate<?"), {customer, before});
    const double receipts =
        sumOf(db, QStringLiteral("cqsaleshoukuan"), QStringLiteral("FAmount"),
              QStringLiteral("ftype=1 and fcs=? and fdate<?"), {customer, before});
    // Opening receivables are stored negated and count whatever their date.
    const double opening = sumOf(db, QStringLiteral("cqsaleshoukuan"), QStringLiteral("FAmount*-1"),
                                 QStringLiteral("ftype=2 and fcs=?"), {customer});
    return money(sales + opening - receipts);
}

QString GetAccountBalance(Db &db, const QString &account, const QString &date)
{
    const QString before = iso(parseDate(date));
    const double start = StrToNum(db.scalarText(
        QStringLiteral("select FBALANCE from cqcwaccount where faccount=?"), {account}));
    auto abs = [&](const QString &table, const QString &extra) {
        return sumOf(db, table, QStringLiteral("abs(famount)"),
                     extra + QStringLiteral("faccount=? and fdate<?"), {account, before});
    };
    const double in = abs(QStringLiteral("cqsaleshoukuan"), QString());
    const double out = abs(QStringLiteral("cqcgfukuan"), QString());
    const double income = abs(QStringLiteral("piperfinance"), QStringLiteral("ftype=1 and "));
    const double expense = abs(QStringLiteral("piperfinance"), QStringLiteral("ftype=2 and "));
    return money(start + in - out + income - expense);
}

} // namespace vorda
