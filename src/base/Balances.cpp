#include "base/Balances.h"

#include "base/BillStatus.h"
#include "base/CarriedTotals.h"
#include "base/MasterIdentity.h"
#include "base/Numbers.h"
#include "base/SysParas.h"

#include <QDate>

#include <cmath>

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

// "column in (?, ?…)" of the texts, each an equality the column's index serves.
Condition oneOf(const QString &column, const QStringList &texts)
{
    Condition c{column + QStringLiteral(" in ("), {}};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        c.sql += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
        c.params << texts[i];
    }
    c.sql += QLatin1Char(')');
    return c;
}

std::optional<Condition> modeCondition(int mode, bool receipts, const QString &key,
                                       const QStringList &spellings, const QDate &date)
{
    const Params dated = {iso(date.addDays(1))};
    switch (mode) {
    case ReceivableAll:
        return Condition{QStringLiteral("fdate<? and 1=1"), dated};
    case ReceivableCustomer:
        return oneOf(QStringLiteral("fcs"), spellings);
    case ReceivableContract:
        return Condition{QStringLiteral("fcontractno=?"), {key}};
    case ReceivableInvoice:
        return Condition{QStringLiteral("finvoiceno=?"), {key}};
    case ReceivableBill:
        return Condition{receipts ? QStringLiteral("foutstockno=?") : QStringLiteral("fbillno=?"),
                         {key}};
    case ReceivableCustomerTo: {
        Condition c = oneOf(QStringLiteral("fcs"), spellings);
        c.sql.prepend(QStringLiteral("fdate<? and "));
        c.params.prepend(dated.first());
        return c;
    }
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

// The carried totals of one customer source (1 sales, 2 cqsaleshoukuan) meeting `where`.
double carried(Db &db, int source, const QString &where, const Params &params)
{
    Params all = {source};
    all += params;
    const QVariant v =
        db.scalar(QStringLiteral("select sum(FAmount) from ") + QLatin1String(kCustomerTotals) +
                      QStringLiteral(" where FSource=? and ") + where,
                  all);
    return v.isNull() ? 0.0 : v.toDouble();
}

// The amounts of one customer source dated before `beforeDate`: the months before its month
// from the carried totals, the days of its month before it from the lines (an index on the
// customer or on the date serves them). Without `customer`, every customer's documents;
// `typeFilter` ("ftype=?" or empty) holds for both.
double before(Db &db, int source, const QString &table, const QString &typeFilter,
              const Params &typeParams, const QStringList *customer, const QString &beforeDate)
{
    const QString month = MonthOf(beforeDate);
    QString totalsWhere = QStringLiteral("FMonth<>'' and FMonth<?");
    Params totalsParams = {month};
    QString linesWhere = QStringLiteral("fdate>=? and fdate<?");
    Params linesParams = {month + QStringLiteral("-01"), beforeDate};
    if (customer) {
        const Condition totals = oneOf(QStringLiteral("FCS"), *customer);
        totalsWhere += QStringLiteral(" and ") + totals.sql + QStringLiteral(" and FNulls=0");
        totalsParams += totals.params;
        const Condition lines = oneOf(QStringLiteral("fcs"), *customer);
        linesWhere.prepend(lines.sql + QStringLiteral(" and "));
        linesParams = lines.params + linesParams;
    }
    if (!typeFilter.isEmpty()) {
        totalsWhere += QStringLiteral(" and ") + typeFilter;
        totalsParams += typeParams;
        linesWhere.prepend(typeFilter + QStringLiteral(" and "));
        linesParams = typeParams + linesParams;
    }
    return carried(db, source, totalsWhere, totalsParams) +
           sumOf(db, table, QStringLiteral("FAmount"), linesWhere, linesParams);
}

QString money(double value)
{
    // Sums of monthly sums leave rounding remainders where the amounts cancel out: a balance
    // of 0 is shown as 0, never "-0.00".
    return FormatFloat(SysParas.jineround, std::round(value * 1e6) / 1e6 + 0.0);
}

enum class Part { Both, Receipts, Sales };

QString receivable(Db &db, const QString &key, int mode, const QString &date, Part part)
{
    if (key.isEmpty())
        return QStringLiteral("0");
    const QDate d = parseDate(date);
    const bool byCustomer = mode == ReceivableCustomer || mode == ReceivableCustomerTo;
    const QStringList spellings = byCustomer ? CustomerSpellings(db, key) : QStringList{key};
    const auto sale = modeCondition(mode, false, key, spellings, d);
    const auto receipt = modeCondition(mode, true, key, spellings, d);
    if (!sale || !receipt)
        return QStringLiteral("0");
    // Over a customer's whole history, or everything up to a date: the carried totals.
    const auto sum = [&](int source, const QString &table, const Condition &c) {
        const QString next = iso(d.addDays(1));
        switch (mode) {
        case ReceivableAll:
            return before(db, source, table, QString(), {}, nullptr, next);
        case ReceivableCustomerTo:
            return before(db, source, table, QString(), {}, &spellings, next);
        case ReceivableCustomer: {
            const Condition totals = oneOf(QStringLiteral("FCS"), spellings);
            return carried(db, source, totals.sql + QStringLiteral(" and FNulls=0"), totals.params);
        }
        default:
            return sumOf(db, table, QStringLiteral("FAmount"), c.sql, c.params);
        }
    };
    const double sales = part == Part::Receipts ? 0.0 : sum(1, QStringLiteral("cqsalebill"), *sale);
    const double receipts =
        part == Part::Sales ? 0.0 : sum(2, QStringLiteral("cqsaleshoukuan"), *receipt);
    const double value = part == Part::Receipts ? receipts : sales - receipts;
    return money(value);
}

} // namespace

QStringList CustomerSpellings(Db &db, const QString &name)
{
    QStringList spellings = {name};
    // Every name of a document that is not void is in the carried totals, a few rows per
    // customer and month: far fewer than the lines. The database's case-folding may reach
    // beyond ASCII; the rule is checked on each spelling found.
    const QString wanted = CustomerIdentityKey(name);
    Query q = db.query(QStringLiteral("select FCS from ") + QLatin1String(kCustomerTotals) +
                           QStringLiteral(" where FNulls=0 and upper(FCS)=upper(?) group by FCS"),
                       {name});
    while (q.next()) {
        const QString spelling = q.text(0);
        if (spelling != name && CustomerIdentityKey(spelling) == wanted)
            spellings << spelling;
    }
    return spellings;
}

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
    const QString beforeDate = iso(parseDate(date));
    const QStringList asStored = {customer};
    const double sales =
        before(db, 1, QStringLiteral("cqsalebill"), QString(), {}, &asStored, beforeDate);
    const double receipts = before(db, 2, QStringLiteral("cqsaleshoukuan"),
                                   QStringLiteral("ftype=?"), {1}, &asStored, beforeDate);
    // Opening receivables are stored negated and count whatever their date.
    const double opening =
        -carried(db, 2, QStringLiteral("FType=2 and FCS=? and FNulls=0"), {customer});
    return money(sales + opening - receipts);
}

ProductStock GetProductStockBefore(Db &db, const QString &name, const QString &guige,
                                   const QString &date)
{
    const QString beforeDate = iso(parseDate(date));
    const QString month = MonthOf(beforeDate);
    ProductStock stock;
    // The whole months before the date's month from the stock flow totals (a line whose date is
    // empty text comes before every date, one without a date after all of them), the rest from
    // the lines. Both count as stock on hand counts: a NULL status is not void, and a NULL name
    // or size is an empty one.
    Query months = db.query(QStringLiteral("select sum(FQty), sum(FAmount) from ") +
                                QLatin1String(kStockFlowTotals) +
                                QStringLiteral(" where FXinghao=? and FGuige=? and FMonth<?"),
                            {name, guige, month});
    if (months.next()) {
        stock.qty = months.value(0).toDouble();
        stock.amount = months.value(1).toDouble();
    }
    Query days = db.query(
        QStringLiteral("select sum(fqty), sum(famount) from cqstockbill where "
                       "(fxinghao=? or fxinghao is null and ?='') and "
                       "(fguige=? or fguige is null and ?='') and fdate>=? and fdate<? and "
                       "coalesce(FBillStatus,'')<>?"),
        {name, name, guige, guige, month + QStringLiteral("-01"), beforeDate,
         QString::fromUtf8(kStatusVoid)});
    if (days.next()) {
        stock.qty += days.value(0).toDouble();
        stock.amount += days.value(1).toDouble();
    }
    return stock;
}

QString GetAccountBalance(Db &db, const QString &account, const QString &date)
{
    const QString before = iso(parseDate(date));
    const QString notVoid = QString::fromUtf8(kStatusVoid);
    // The four sums as sumOf writes them, with the opening balance, in one statement: the
    // ledgers and the entry windows ask for it at every change of account.
    const auto sum = [](const char *table, const char *extra) {
        return QStringLiteral("(select sum(abs(famount)) from ") + QLatin1String(table) +
               QStringLiteral(" where FBillStatus<>? and ") + QLatin1String(extra) +
               QStringLiteral("faccount=? and fdate<?)");
    };
    Query q =
        db.query(QStringLiteral("select (select FBALANCE from cqcwaccount where faccount=? "
                                "limit 1), ") +
                     sum("cqsaleshoukuan", "") + QStringLiteral(", ") + sum("cqcgfukuan", "") +
                     QStringLiteral(", ") + sum("piperfinance", "ftype=1 and ") +
                     QStringLiteral(", ") + sum("piperfinance", "ftype=2 and "),
                 {account, notVoid, account, before, notVoid, account, before, notVoid, account,
                  before, notVoid, account, before});
    if (!q.next())
        return money(0);
    const auto amount = [&](int i) {
        const QVariant v = q.value(i);
        return v.isNull() ? 0.0 : v.toDouble();
    };
    const double start = StrToNum(q.text(0));
    return money(start + amount(1) - amount(2) + amount(3) - amount(4));
}

} // namespace vorda
