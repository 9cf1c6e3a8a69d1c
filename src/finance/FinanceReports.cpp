#include "finance/FinanceReports.h"

#include "base/Balances.h"
#include "base/BillStatus.h"
#include "base/CarriedTotals.h"
#include "base/Numbers.h"
#include "base/RowReader.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorda {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

QString iso(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString voidStatus()
{
    return QString::fromUtf8(kStatusVoid);
}

// Sums of sums leave remainders where amounts cancel: rounded as Balances rounds them, so a
// balance of 0 is 0 and the two agree to the last digit shown.
double settled(double value)
{
    return std::round(value * 1e6) / 1e6 + 0.0;
}

// "key -> sum" of a two-column grouped statement.
QHash<QString, double> sums(Db &db, const QString &sql, const Params &params)
{
    QHash<QString, double> out;
    Query q = db.query(sql, params);
    while (q.next())
        out[q.text(0)] += q.value(1).toDouble();
    return out;
}

// The running balance in grid order and the totals: "in" adds, "out" subtracts.
void runBalances(Ledger &ledger)
{
    double running = 0;
    for (LedgerLine &line : ledger.lines) {
        if (!std::isnan(line.in)) {
            running += line.in;
            ledger.totalIn += line.in;
        }
        if (!std::isnan(line.out)) {
            running -= line.out;
            ledger.totalOut += line.out;
        }
        line.balance = settled(running);
    }
    ledger.balance = settled(running);
}

LedgerLine openingLine(const QDate &from, double opening)
{
    LedgerLine line{QStringLiteral("1"), QString(), QString(), QString(),
                    QString(),           opening,   kNone,     0,
                    QString(),           0};
    line.date = QStringLiteral(" 期初(截至") + iso(from) + QLatin1Char(')');
    return line;
}

// One line of a statement selecting id, date, number, text, amount, memo: the amount goes to
// "in" or "out".
LedgerLine lineOf(const RowView &row, const QString &type, bool in, double amount,
                  const QString &fixedText, int billType)
{
    return LedgerLine{type,
                      row.text(0),
                      row.text(1),
                      row.text(2),
                      fixedText.isNull() ? row.text(3) : fixedText,
                      in ? amount : kNone,
                      in ? kNone : amount,
                      0,
                      row.text(5),
                      billType};
}

// Appends the lines of one statement selecting id, date, number, text, amount, memo
// [, bill type]; the amount goes to "in" or "out", absolute when asked.
void appendLines(Db &db, Ledger &ledger, const QString &sql, const Params &params,
                 const QString &type, bool in, bool absolute, const QString &fixedText = QString())
{
    // A ledger runs to thousands of lines: read without a value object per cell.
    qsizetype fields = -1;
    EachRow(db, sql, params, [&](const RowView &row) {
        if (fields < 0)
            fields = row.fieldNames().size();
        const double amount = absolute ? std::fabs(row.number(4)) : row.number(4);
        ledger.lines.push_back(lineOf(row, type, in, amount, fixedText,
                                      fields > 6 ? static_cast<int>(row.integer(6)) : 0));
    });
}

QStringList column(Db &db, const QString &sql, const Params &params = {})
{
    QStringList out;
    Query q = db.query(sql, params);
    while (q.next())
        out << q.text(0);
    return out;
}

} // namespace

// --- customers ---

std::vector<ReceivableBalanceRow> ReceivableSummary(Db &db, const QDate &to, const QString &key,
                                                    bool hideZero)
{
    const QString k = key.trimmed();
    Params nameParams;
    auto part = [&](const QString &select, const char *col, const Params &params = {}) {
        nameParams += params;
        if (k.isEmpty())
            return select;
        nameParams << LikeContains(k);
        return select + QStringLiteral(" and ") + SqlLikeNoCase(QLatin1String(col));
    };
    // Every name on a document that is not void is in the carried totals, a few rows per
    // customer and month; the void documents' names come from the status index. Together the
    // same names as every line of both tables, without reading every line. The totals also keep
    // the months of a name that no line carries any more (its lines renamed or deleted), at
    // zero: each name of theirs is looked up in the documents, through their customer index.
    // One after the other: the values are bound in the order the parts are written.
    const Params isVoid = {voidStatus()};
    QString names =
        part(QStringLiteral("select fname as n from picuslink where fparentid<>0"), "fname");
    names += QStringLiteral(" union select t.n from (") +
             part(QStringLiteral("select distinct FCS as n from ") +
                      QLatin1String(kCustomerTotals) + QStringLiteral(" where FNulls=0"),
                  "FCS") +
             QStringLiteral(") t where exists (select 1 from cqsalebill s where s.fcs=t.n) or "
                            "exists (select 1 from cqsaleshoukuan r where r.fcs=t.n)");
    for (const char *table : {"cqsalebill", "cqsaleshoukuan"})
        names += QStringLiteral(" union ") +
                 part(QStringLiteral("select fcs as n from ") + QLatin1String(table) +
                          QStringLiteral(" where FBillStatus=? and fcs is not null"),
                      "fcs", isVoid);
    names += QStringLiteral(" order by 1");

    // As GetReceivableBalance (mode 11): the months before the last one from the carried
    // totals, the days of that month from the lines, everything before the day after `to`.
    const QString next = iso(to.addDays(1));
    const QString month = MonthOf(next);
    QHash<QString, double> balance;
    {
        Query q = db.query(QStringLiteral("select FCS, FSource, sum(FAmount) from ") +
                               QLatin1String(kCustomerTotals) +
                               QStringLiteral(" where FNulls=0 and FMonth<>'' and FMonth<? "
                                              "group by FCS, FSource"),
                           {month});
        while (q.next())
            balance[q.text(0)] += (q.value(1).toInt() == 1 ? 1 : -1) * q.value(2).toDouble();
    }
    const Params days = {voidStatus(), month + QStringLiteral("-01"), next};
    for (const auto &[table, sign] : {std::pair{"cqsalebill", 1.0}, {"cqsaleshoukuan", -1.0}}) {
        const QHash<QString, double> s =
            sums(db,
                 QStringLiteral("select fcs, sum(FAmount) from ") + QLatin1String(table) +
                     QStringLiteral(" where FBillStatus<>? and fdate>=? and fdate<? and fcs is "
                                    "not null group by fcs"),
                 days);
        for (auto it = s.begin(); it != s.end(); ++it)
            balance[it.key()] += sign * it.value();
    }

    std::vector<ReceivableBalanceRow> rows;
    QSet<QString> seen;
    for (const QString &name : column(db, names, nameParams)) {
        // An empty name is nobody's: GetReceivableBalance has no balance for it either.
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        const double b = settled(balance.value(name));
        if (hideZero && StrToNum(FormatFloat(SysParas.jineround, b)) == 0.0)
            continue;
        rows.push_back({name, b});
    }
    return rows;
}

Ledger CustomerLedger(Db &db, const DateRange &range, const QString &customer)
{
    Ledger ledger;
    ledger.lines.push_back(openingLine(
        range.from, StrToNum(GetCustomerOpeningBalance(db, customer, iso(range.from)))));
    const Params period = {voidStatus(), iso(range.from), iso(range.to.addDays(1)), customer};
    appendLines(db, ledger,
                QStringLiteral("select FInterID, FDate, fbillno, finvoiceno, sum(FAmount), fmemo, "
                               "FType from cqsalebill where FBillStatus<>? and fdate>=? and "
                               "fdate<? and fcs=? group by FInterID, fbillno, finvoiceno, FDate, "
                               "fmemo, FType order by FDate asc, FInterID asc"),
                period, QStringLiteral("1"), true, false);
    appendLines(db, ledger,
                QStringLiteral("select FInterID, FDate, fbillno, finvoiceno, sum(FAmount), fmemo "
                               "from cqsaleshoukuan where FBillStatus<>? and fdate>=? and "
                               "fdate<? and fcs=? and ftype=1 group by FInterID, fbillno, "
                               "finvoiceno, FDate, fmemo order by FDate asc, FInterID asc"),
                period, QStringLiteral("2"), false, false);
    runBalances(ledger);
    return ledger;
}

// --- accounts ---

std::vector<AccountBalanceRow> AccountSummary(Db &db, const QString &account)
{
    const QString a = account.trimmed();
    const QString only = a.isEmpty() ? QString() : QStringLiteral(" and faccount=?");
    const Params onlyParams = a.isEmpty() ? Params{} : Params{a};

    std::vector<AccountBalanceRow> rows;
    QSet<QString> listed;
    // Per account number: the opening balance (of two registered rows, the smaller one), then
    // receipts - payments + income - expense vouchers, each table grouped once.
    QHash<QString, double> balance;
    {
        Query q =
            db.query(QStringLiteral("select FNAME, FBANK, FACCOUNT, FBALANCE from cqcwaccount "
                                    "where 1=1") +
                         only + QStringLiteral(" order by FItemID"),
                     onlyParams);
        QHash<QString, double> opening;
        while (q.next()) {
            const QString number = q.text(2);
            rows.push_back({q.text(0), q.text(1), number, 0});
            listed.insert(number);
            const QVariant v = q.value(3);
            if (v.isNull())
                continue;
            const auto it = opening.constFind(number);
            if (it == opening.constEnd() || v.toDouble() < it.value())
                opening.insert(number, v.toDouble());
        }
        balance = opening;
    }
    Params p = {voidStatus()};
    p += onlyParams;
    const auto absSums = [&](const char *table) {
        return sums(db,
                    QStringLiteral("select faccount, sum(abs(famount)) from ") +
                        QLatin1String(table) +
                        QStringLiteral(" where FBillStatus<>? and faccount<>''") + only +
                        QStringLiteral(" group by faccount"),
                    p);
    };
    const QHash<QString, double> in = absSums("cqsaleshoukuan");
    const QHash<QString, double> out = absSums("cqcgfukuan");
    for (auto it = in.begin(); it != in.end(); ++it)
        balance[it.key()] += it.value();
    for (auto it = out.begin(); it != out.end(); ++it)
        balance[it.key()] -= it.value();
    {
        // Income vouchers (ftype 1) add, expense vouchers (ftype 2) take off.
        Query q =
            db.query(QStringLiteral("select faccount, ftype, sum(abs(famount)) from "
                                    "piperfinance where FBillStatus<>? and faccount<>''") +
                         only + QStringLiteral(" and ftype in (1, 2) group by faccount, ftype"),
                     p);
        while (q.next())
            balance[q.text(0)] += (q.value(1).toInt() == 1 ? 1 : -1) * q.value(2).toDouble();
    }
    // The numbers receipts and payments carry that nobody registered, those of receipts first,
    // each once: the keys of their sums.
    for (const QHash<QString, double> *movements : {&in, &out}) {
        QStringList numbers = movements->keys();
        numbers.sort();
        for (const QString &number : numbers) {
            if (listed.contains(number))
                continue;
            listed.insert(number);
            rows.push_back({QString(), QString(), number, 0});
        }
    }
    for (AccountBalanceRow &row : rows)
        row.balance = settled(balance.value(row.account));
    return rows;
}

Ledger AccountLedger(Db &db, const DateRange &range, const QString &account)
{
    Ledger ledger;
    ledger.lines.push_back(
        openingLine(range.from, StrToNum(GetAccountBalance(db, account, iso(range.from)))));
    const QString from = iso(range.from);
    const QString next = iso(range.to.addDays(1));
    // Both kinds of vouchers in one statement, income (1) before expense (2), each by date.
    EachRow(db,
            QStringLiteral("select FItemID, FDate, FBillNo, fstyle, famount, fmemo, ftype from "
                           "piperfinance where FBillStatus<>? and ftype in (1, 2) and faccount=? "
                           "and fdate>=? and fdate<? order by ftype, FDate, FItemID asc"),
            {voidStatus(), account, from, next}, [&](const RowView &row) {
                const bool income = row.integer(6) == 1;
                ledger.lines.push_back(lineOf(row,
                                              income ? QStringLiteral("1") : QStringLiteral("2"),
                                              income, std::fabs(row.number(4)), QString(), 0));
            });
    const auto money = [&](const char *table, const char *type, bool in, const char *text) {
        appendLines(db, ledger,
                    QStringLiteral("select FInterID, FDate, fbillno, '' as t, sum(FAmount), fmemo "
                                   "from ") +
                        QLatin1String(table) +
                        QStringLiteral(" where FBillStatus<>? and ftype=1 and faccount=? and "
                                       "fdate>=? and fdate<? group by FInterID, fbillno, FDate, "
                                       "fmemo order by FDate asc, FInterID asc"),
                    {voidStatus(), account, from, next}, QLatin1String(type), in, true,
                    QString::fromUtf8(text));
    };
    money("cqsaleshoukuan", "3", true, "应收-收款");
    money("cqcgfukuan", "4", false, "应付-付款");
    runBalances(ledger);
    return ledger;
}

// --- income and expense ---

namespace {

const char *keyColumn(VoucherGrouping grouping)
{
    return grouping == VoucherGrouping::Item ? "fstyle" : "fjingshou";
}

} // namespace

std::vector<VoucherGroupRow> VoucherSummary(Db &db, VoucherKind kind, VoucherGrouping grouping,
                                            const DateRange &range, const QString &item,
                                            const QString &handler)
{
    const QString key = QStringLiteral("coalesce(%1,'')").arg(QLatin1String(keyColumn(grouping)));
    QString sql = QStringLiteral("select ") + key +
                  QStringLiteral(", sum(famount) from piperfinance where FBillStatus<>? and "
                                 "ftype=? and fdate>=? and fdate<?");
    Params p = {voidStatus(), static_cast<int>(kind), iso(range.from), iso(range.to.addDays(1))};
    for (const auto &[text, col] :
         {std::pair{item.trimmed(), "fstyle"}, {handler.trimmed(), "fjingshou"}}) {
        if (text.isEmpty())
            continue;
        sql += QStringLiteral(" and ") + SqlLikeNoCase(QLatin1String(col));
        p << LikeContains(text);
    }
    sql += QStringLiteral(" group by ") + key + QStringLiteral(" order by 1 asc");
    std::vector<VoucherGroupRow> rows;
    Query q = db.query(sql, p);
    while (q.next())
        rows.push_back({q.text(0), std::fabs(settled(q.value(1).toDouble()))});
    return rows;
}

std::vector<VoucherLine> VoucherDetail(Db &db, VoucherKind kind, VoucherGrouping grouping,
                                       const DateRange &range, const QString &key)
{
    std::vector<VoucherLine> lines;
    Query q = db.query(
        QStringLiteral("select FItemID, FDate, FBillNo, FZBBillNo, fstyle, famount, fjingshou, "
                       "fzhidan, faccount, fmemo from piperfinance where FBillStatus<>? and "
                       "ftype=? and fdate>=? and fdate<? and ") +
            QLatin1String(keyColumn(grouping)) + QStringLiteral("=? order by FDate, FItemID asc"),
        {voidStatus(), static_cast<int>(kind), iso(range.from), iso(range.to.addDays(1)), key});
    while (q.next())
        lines.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4),
                         std::fabs(q.value(5).toDouble()), q.text(6), q.text(7), q.text(8),
                         q.text(9)});
    return lines;
}

QStringList VoucherKeys(Db &db, VoucherKind kind, VoucherGrouping grouping)
{
    const QString col = QLatin1String(keyColumn(grouping));
    return column(db,
                  QStringLiteral("select distinct ") + col +
                      QStringLiteral(" from piperfinance where ftype=? and ") + col +
                      QStringLiteral("<>'' order by 1"),
                  {static_cast<int>(kind)});
}

QStringList RegisteredAccounts(Db &db)
{
    return column(db, QStringLiteral("select FACCOUNT from cqcwaccount order by FItemID"));
}

QStringList VisibleCustomers(Db &db)
{
    return column(db, QStringLiteral("select distinct fname from picuslink where FParentID<>0 "
                                     "and FHide=0 order by fname"));
}

} // namespace vorda
