// The shared routines and the year queries on a three-year history, each beside the same SQL
// run straight on the engine's own client library (sqlite3 / libpq) without the program:
//   - GetReceivableBalance, mode 1, for the customer with the most lines;
//   - UpdateOrderOutQty for the orders the newest order-quoting delivery note quotes (as a
//     save runs it), and for the whole order table;
//   - GetCustomerOpeningBalance at the start of the last year, and GetProductStockBefore for the
//     product with the most stock lines, both over the whole history;
//   - the year queries: sales per customer, sales per product and month, receivables per
//     customer (before the year, in it), stock per product (before the year, movements in it).
//     The history-wide parts read the carried totals for the months before the year's first
//     month and the lines for the rest; the *FromLines cases sum every line since the first
//     day, as before the totals were kept, for comparison.
// Program and plain runs alternate, so a busy machine slows both alike. The time of a case is
// the program's; the counters give both means (ms, wall clock and this thread's CPU time) and
// the ratio of the wall-clock means.
//
// Run: bench_routines [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history made
// by vorda_gen (else one is made first, which takes a minute); VORDA_BENCH_PG a PostgreSQL
// description of a database filled by vorda_gen (else the PostgreSQL cases are skipped).
// Writing cases roll back: the databases stay as they were.

#include "BenchSupport.h"
#include "base/Balances.h"
#include "base/BillStatus.h"
#include "base/Db.h"
#include "base/OutQty.h"
#include "base/SmallSortScope.h"
#include "base/SysParas.h"
#include "bills/SaleLineRules.h"
#include "db/Upgrade.h"

#include "GenHistory.h"
#include "PlainSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace vorda;

namespace {

enum Which { SQLite = 0, PostgreSQL = 1 };

// One history database, reached both through the program and through the plain client.
struct History {
    std::unique_ptr<Db> db;
    sqlite3 *lite = nullptr;
    PGconn *pg = nullptr;
    QString customer;   // most lines
    qint64 note = 0;    // newest delivery note that quotes an order
    QString from, to;   // the last year of the history: from <= fdate < to
    QString skipReason; // why the engine is not available
};

QString generateSqliteHistory()
{
    static QTemporaryDir dir;
    return GenerateHistory(dir.path() + QStringLiteral("/history.db"));
}

History *openHistory(int which)
{
    auto h = std::make_unique<History>();
    try {
        if (which == SQLite) {
            QString file = qEnvironmentVariable("VORDA_BENCH_HISTORY");
            if (file.isEmpty())
                file = generateSqliteHistory();
            h->db = Db::openSqliteFile(bench::OpenPlainClient(file, h->lite, h->pg));
        } else {
            const QString description = bench::OpenPlainClient(QString(), h->lite, h->pg);
            if (description.isEmpty()) {
                h->skipReason = QStringLiteral("VORDA_BENCH_PG is not set");
                return h.release();
            }
            h->db = Db::openPostgres(description);
        }
        Db &db = *h->db;
        // A history made by an older program gets what this one reads (the carried totals).
        RunDatabaseUpgrade(db);
        h->customer = db.scalarText(QStringLiteral(
            "select fcs from cqsalebill group by fcs order by count(*) desc limit 1"));
        h->note = db.scalar(QStringLiteral("select max(FInterID) from cqsalebill where "
                                           "FQuoteInterID>0 and FQuoteEntryID>0"))
                      .toLongLong();
        const QDate last = QDate::fromString(
            db.scalarText(QStringLiteral("select max(fdate) from cqsalebill")), "yyyy-MM-dd");
        h->to = last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        h->from = last.addDays(1).addYears(-1).toString(QStringLiteral("yyyy-MM-dd"));
    } catch (const std::exception &e) {
        h->skipReason = QString::fromUtf8(e.what());
    }
    return h.release();
}

History &history(int which)
{
    static History *engines[2] = {nullptr, nullptr};
    if (!engines[which])
        engines[which] = openHistory(which);
    return *engines[which];
}

// --- the plain client: every value of every row read as text -------------------------------

long long plainRun(History &h, const QString &sql, const QStringList &params)
{
    return bench::PlainRun(h.lite, h.pg, sql, params);
}

// --- the program: the statement through Db, every value read as the windows read it ---------

long long programRun(Db &db, const QString &sql, const QStringList &params)
{
    Params bound;
    for (const QString &p : params)
        bound << p;
    Query q = db.query(sql, bound);
    long long values = 0;
    const int n = q.fieldCount();
    while (q.next())
        for (int i = 0; i < n; ++i)
            values += !q.text(i).isEmpty();
    return values;
}

// --- one case: program and plain alternately -----------------------------------------------

using bench::Side;
using bench::timedOnly;

// Each side runs once, untimed, first (bench::WarmBoth): without it SQLite's stock by product
// took 313 ms of wall time for 252 ms of processor time, against the plain's 221 / 221.
void runAlternately(benchmark::State &state, History &h, const Side &program, const Side &plain)
{
    const auto untimed = [](const Side &side) {
        if (side.before)
            side.before();
        side.run();
        if (side.after)
            side.after();
    };
    bench::WarmBoth(
        h.skipReason, [&] { untimed(program); }, [&] { untimed(plain); });
    bench::RunAlternately(state, h.skipReason, program, plain);
}

std::string label(int which, const QString &more)
{
    return std::string(which == SQLite ? "SQLite" : "PostgreSQL") + ", " + more.toStdString();
}

QString voidText()
{
    return QString::fromUtf8(kStatusVoid);
}

// --- cases -----------------------------------------------------------------------------------

void BM_ReceivableBalanceMode1(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    SysParas.jineround = QStringLiteral("#0.00");
    QString result;
    Side program =
        timedOnly([&] { result = GetReceivableBalance(*h.db, h.customer, 1, "2013-05-07"); });
    Side plain = timedOnly([&] {
        for (const char *table : {"cqsalebill", "cqsaleshoukuan"})
            plainRun(h,
                     QStringLiteral("select sum(FAmount) as amount from %1 where FBillStatus<>? "
                                    "and fcs=?")
                         .arg(QLatin1String(table)),
                     {voidText(), h.customer});
    });
    runAlternately(state, h, program, plain);
    state.SetLabel(label(which, h.customer + " " + result));
}

// A customer's balance before the last year, and a product's stock before it, each against the
// plain sums over every line since the first day.
void BM_CustomerOpeningBalance(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    SysParas.jineround = QStringLiteral("#0.00");
    QString result;
    Side program =
        timedOnly([&] { result = GetCustomerOpeningBalance(*h.db, h.customer, h.from); });
    Side plain = timedOnly([&] {
        plainRun(h,
                 QStringLiteral("select sum(FAmount) from cqsalebill where FBillStatus<>? and "
                                "fcs=? and fdate<?"),
                 {voidText(), h.customer, h.from});
        plainRun(h,
                 QStringLiteral("select sum(case when ftype=1 and fdate<? then FAmount else 0 "
                                "end), sum(case when ftype=2 then -FAmount else 0 end) from "
                                "cqsaleshoukuan where FBillStatus<>? and fcs=?"),
                 {h.from, voidText(), h.customer});
    });
    runAlternately(state, h, program, plain);
    state.SetLabel(label(which, h.customer + " " + h.from + " " + result));
}

// The product of the most lines of the table (that meet `where`), found once per engine.
void mostFrequentProduct(History &h, const QString &table, const QString &where,
                         const Params &params, QString &name, QString &guige)
{
    if (!name.isEmpty())
        return;
    Query q = h.db->query(QStringLiteral("select fxinghao, fguige from ") + table + where +
                              QStringLiteral(" group by fxinghao, fguige order by count(*) desc "
                                             "limit 1"),
                          params);
    if (q.next()) {
        name = q.text(0);
        guige = q.text(1);
    }
}

void BM_ProductStockBefore(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    static QString name[2], guige[2];
    mostFrequentProduct(h, QStringLiteral("cqstockbill"), QString(), {}, name[which], guige[which]);
    ProductStock result;
    Side program = timedOnly(
        [&] { result = GetProductStockBefore(*h.db, name[which], guige[which], h.from); });
    Side plain = timedOnly([&] {
        plainRun(h,
                 QStringLiteral("select sum(fqty), sum(famount) from cqstockbill where "
                                "FBillStatus<>? and fxinghao=? and fguige=? and fdate<?"),
                 {voidText(), name[which], guige[which], h.from});
    });
    runAlternately(state, h, program, plain);
    state.SetLabel(label(which, name[which] + " " + guige[which] + " " + h.from + " " +
                                    QString::number(result.qty)));
}

// The last five prices of the product the customer bought most often, as the note shows them
// on every line the user enters (warm: the same product again).
void BM_RecentPrices(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    static QString name[2], guige[2];
    mostFrequentProduct(h, QStringLiteral("cqsalebill"), QStringLiteral(" where fcs=?"),
                        {h.customer}, name[which], guige[which]);
    SysParas.SHOW5CUSPRICE = QStringLiteral("1");
    SysParas.priceround = QStringLiteral("#0.00");
    QString result;
    Side program = timedOnly([&] {
        result =
            RecentPricesText(*h.db, name[which], guige[which], QStringLiteral("12.5"), h.customer);
    });
    Side plain = timedOnly([&] {
        plainRun(h,
                 QStringLiteral("select distinct fdate,fprice from cqsalebill where "
                                "upper(fxinghao)=upper(?) and coalesce(upper(fguige),'')=upper(?) "
                                "and upper(fcs)=upper(?) order by fdate desc limit 5"),
                 {name[which], guige[which], h.customer});
    });
    runAlternately(state, h, program, plain);
    state.SetLabel(label(which, name[which] + " " + guige[which] + " " +
                                    QString::number(result.count(QLatin1Char('\n')))));
}

// Each side works in a transaction of its own connection that is rolled back afterwards; the
// order lines are spoilt first, so that the recomputation has something to write.
void orderCase(benchmark::State &state, bool wholeTable)
{
    const int which = int(state.range(0));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    QStringList ids;
    for (qint64 id : QuotedOrderIds(*h.db, h.note))
        ids << QString::number(id);
    const QString spoil = QStringLiteral("update cqorderbill set FOutQty=0, FNoOutQty=0 where ") +
                          (wholeTable ? QStringLiteral("FInterID % 10 = 0")
                                      : QStringLiteral("FInterID in (%1)").arg(ids.join(',')));
    std::optional<Db::Transaction> tx;
    Side program;
    program.before = [&] {
        tx.emplace(*h.db);
        h.db->exec(spoil);
    };
    program.after = [&] { tx.reset(); };
    program.run = [&] {
        if (wholeTable)
            UpdateOrderOutQty(*h.db);
        else
            UpdateOrderOutQty(*h.db, QuotedOrderIds(*h.db, h.note));
    };
    Side plain;
    plain.before = [&] {
        plainRun(h, QStringLiteral("BEGIN"), {});
        plainRun(h, spoil, {});
    };
    plain.after = [&] { plainRun(h, QStringLiteral("ROLLBACK"), {}); };
    plain.run = [&] {
        if (wholeTable) {
            for (const auto &[sql, values] : UpdateOrderOutQtySql(std::nullopt))
                plainRun(h, sql, values);
            return;
        }
        // The plain side finds the orders the same way.
        plainRun(h,
                 QStringLiteral("select distinct FQuoteInterID from cqsalebill where FInterID=? "
                                "and FQuoteInterID>0 and FQuoteEntryID>0"),
                 {QString::number(h.note)});
        for (const QString &id : ids)
            for (const auto &[sql, values] : UpdateOrderOutQtySql(id.toLongLong()))
                plainRun(h, sql, values);
    };
    runAlternately(state, h, program, plain);
    state.SetLabel(label(
        which, wholeTable ? QStringLiteral("whole table")
                          : QStringLiteral("note %1, orders %2").arg(h.note).arg(ids.join(','))));
}

void BM_UpdateOrderOutQty(benchmark::State &state)
{
    orderCase(state, false);
}

void BM_UpdateOrderOutQtyWholeTable(benchmark::State &state)
{
    orderCase(state, true);
}

// --- the year queries --------------------------------------------------------------------------

struct Statement {
    QString sql;
    QStringList params;
};

void yearCase(benchmark::State &state, const std::function<std::vector<Statement>(History &)> &make)
{
    const int which = int(state.range(0));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    const std::vector<Statement> statements = make(h);
    long long values = 0;
    Side program = timedOnly([&] {
        values = 0;
        // As the report windows run their searches.
        const SmallSortScope sorting(*h.db);
        for (const Statement &s : statements)
            values += programRun(*h.db, s.sql, s.params);
    });
    Side plain = timedOnly([&] {
        for (const Statement &s : statements)
            plainRun(h, s.sql, s.params);
    });
    runAlternately(state, h, program, plain);
    state.SetLabel(
        label(which, QStringLiteral("%1 to %2, %3 values").arg(h.from, h.to).arg(values)));
}

void BM_YearSalesByCustomer(benchmark::State &state)
{
    yearCase(state, [](History &h) -> std::vector<Statement> {
        return {{"select fcs, sum(fqty) as fqty, sum(famount) as famount from cqsalebill "
                 "where FBillStatus<>? and ftype=1 and fdate>=? and fdate<? "
                 "group by fcs order by fcs",
                 {voidText(), h.from, h.to}}};
    });
}

void BM_YearSalesByProductMonth(benchmark::State &state)
{
    yearCase(state, [](History &h) -> std::vector<Statement> {
        const QString month = h.db->sqlMonth(QStringLiteral("fdate"));
        return {{"select fxinghao, fguige, " + month +
                     " as fmonth, sum(fqty) as fqty, sum(famount) as famount from cqsalebill "
                     "where FBillStatus<>? and fdate>=? and fdate<? group by fxinghao, fguige, " +
                     month + " order by fxinghao, fguige, fmonth",
                 {voidText(), h.from, h.to}}};
    });
}

// The first day of the month of a "yyyy-MM-dd" date.
QString monthStart(const QString &date)
{
    return date.left(8) + QStringLiteral("01");
}

// Per customer: sales before the year and in it; receipts before the year and in it, and the
// opening receivables (stored negated), whatever their date. The months before the year's first
// month from the carried totals.
void BM_YearReceivablesByCustomer(benchmark::State &state)
{
    yearCase(state, [](History &h) -> std::vector<Statement> {
        const QString customer = QStringLiteral("case when FNulls=1 then null else FCS end");
        const QString month = h.from.left(7), first = monthStart(h.from);
        return {{"select fcs, sum(fbefore) as fbefore, sum(fsales) as fsales from ("
                 "select " +
                     customer +
                     " as fcs, sum(FAmount) as fbefore, 0 as fsales from "
                     "cqcustomertotal where FSource=1 and FMonth<>'' and FMonth<? group by " +
                     customer +
                     " union all select fcs, sum(case when fdate<? then famount else 0 end), "
                     "sum(case when fdate>=? then famount else 0 end) from cqsalebill "
                     "where FBillStatus<>? and fdate>=? and fdate<? group by fcs) x "
                     "group by fcs order by fcs",
                 {month, h.from, h.from, voidText(), first, h.to}},
                {"select fcs, sum(fbefore) as fbefore, sum(freceived) as freceived, "
                 "sum(fopening) as fopening from (select " +
                     customer +
                     " as fcs, sum(case when FType=1 and FMonth<? then FAmount else 0 end) as "
                     "fbefore, 0 as freceived, sum(case when FType=2 and FMonth<? then -FAmount "
                     "else 0 end) as fopening from cqcustomertotal where FSource=2 and "
                     "FMonth<>'' group by " +
                     customer +
                     " union all select fcs, sum(case when ftype=1 and fdate<? then famount "
                     "else 0 end), sum(case when ftype=1 and fdate>=? then famount else 0 end), "
                     "sum(case when ftype=2 and fdate>=? then -famount else 0 end) from "
                     "cqsaleshoukuan where FBillStatus<>? and ((ftype=1 and fdate>=?) or "
                     "(ftype=2 and fdate>=?)) and fdate<? group by fcs) x "
                     "group by fcs order by fcs",
                 {month, h.to.left(7), h.from, h.from, monthStart(h.to), voidText(), first,
                  monthStart(h.to), h.to}}};
    });
}

// Per product: stock before the year (the months before its first month from the carried
// totals), and receipts and issues (by stock bill type) in it. PostgreSQL reads the whole
// months of the year from the carried totals and the days of its first and last month from the
// lines (a product whose lines of a month were all removed may show a row of zeros the lines
// would not); SQLite walks the year's lines product by product in the order of an index that
// holds them, several times faster than both parts.
void BM_YearStockByProduct(benchmark::State &state)
{
    yearCase(state, [](History &h) -> std::vector<Statement> {
        const Statement opening = {
            "select fxinghao, fguige, sum(fqty) as fqty, sum(famount) as famount from ("
            "select FXinghao as fxinghao, FGuige as fguige, sum(FQty) as fqty, "
            "sum(FAmount) as famount from cqstockflowtotal where FMonth<? "
            "group by FXinghao, FGuige union all select coalesce(fxinghao,''), "
            "coalesce(fguige,''), sum(fqty), sum(famount) from cqstockbill where "
            "coalesce(FBillStatus,'')<>? and fdate>=? and fdate<? group by fxinghao, fguige) x "
            "group by fxinghao, fguige order by fxinghao, fguige",
            {h.from.left(7), voidText(), monthStart(h.from), h.from}};
        if (!h.db->isPg())
            return {opening,
                    {"select fxinghao, fguige, ftype, sum(fqty) as fqty, sum(famount) as famount "
                     "from cqstockbill where FBillStatus<>? and fdate>=? and fdate<? "
                     "group by fxinghao, fguige, ftype order by fxinghao, fguige, ftype",
                     {voidText(), h.from, h.to}}};
        const QDate from = QDate::fromString(h.from, Qt::ISODate);
        const QDate wholeFrom =
            from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
        const QString wholeTo = monthStart(h.to);
        return {opening,
                {"select fxinghao, fguige, ftype, sum(fqty) as fqty, sum(famount) as famount "
                 "from (select FXinghao as fxinghao, FGuige as fguige, "
                 "case when FType=-1 then null else FType end as ftype, sum(FQty) as fqty, "
                 "sum(FAmount) as famount from cqstockflowtotal where FMonth>=? and FMonth<? "
                 "group by FXinghao, FGuige, FType union all select coalesce(fxinghao,''), "
                 "coalesce(fguige,''), ftype, sum(fqty), sum(famount) from cqstockbill where "
                 "coalesce(FBillStatus,'')<>? and (fdate>=? and fdate<? or fdate>=? and "
                 "fdate<?) group by fxinghao, fguige, ftype) x group by fxinghao, fguige, ftype "
                 "order by fxinghao, fguige, ftype",
                 {wholeFrom.toString(Qt::ISODate).left(7), wholeTo.left(7), voidText(), h.from,
                  wholeFrom.toString(Qt::ISODate), wholeTo, h.to}}};
    });
}

void BM_YearReceivablesByCustomerFromLines(benchmark::State &state)
{
    yearCase(state, [](History &h) -> std::vector<Statement> {
        return {{"select fcs, sum(case when fdate<? then famount else 0 end) as fbefore, "
                 "sum(case when fdate>=? then famount else 0 end) as fsales from cqsalebill "
                 "where FBillStatus<>? and fdate<? group by fcs order by fcs",
                 {h.from, h.from, voidText(), h.to}},
                {"select fcs, sum(case when ftype=1 and fdate<? then famount else 0 end) as "
                 "fbefore, sum(case when ftype=1 and fdate>=? then famount else 0 end) as "
                 "freceived, sum(case when ftype=2 then -famount else 0 end) as fopening "
                 "from cqsaleshoukuan where FBillStatus<>? and fdate<? group by fcs order by fcs",
                 {h.from, h.from, voidText(), h.to}}};
    });
}

void BM_YearStockByProductFromLines(benchmark::State &state)
{
    yearCase(state, [](History &h) -> std::vector<Statement> {
        return {{"select fxinghao, fguige, sum(fqty) as fqty, sum(famount) as famount "
                 "from cqstockbill where FBillStatus<>? and fdate<? "
                 "group by fxinghao, fguige order by fxinghao, fguige",
                 {voidText(), h.from}},
                {"select fxinghao, fguige, ftype, sum(fqty) as fqty, sum(famount) as famount "
                 "from cqstockbill where FBillStatus<>? and fdate>=? and fdate<? "
                 "group by fxinghao, fguige, ftype order by fxinghao, fguige, ftype",
                 {voidText(), h.from, h.to}}};
    });
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgName("engine")
        ->Arg(SQLite)
        ->Arg(PostgreSQL)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReceivableBalanceMode1)->Apply(engines)->Iterations(30);
BENCHMARK(BM_UpdateOrderOutQty)->Apply(engines)->Iterations(30);
BENCHMARK(BM_UpdateOrderOutQtyWholeTable)->Apply(engines)->Iterations(2);
BENCHMARK(BM_YearSalesByCustomer)->Apply(engines)->Iterations(5);
BENCHMARK(BM_YearSalesByProductMonth)->Apply(engines)->Iterations(5);
BENCHMARK(BM_YearReceivablesByCustomer)->Apply(engines)->Iterations(5);
BENCHMARK(BM_YearStockByProduct)->Apply(engines)->Iterations(5);
BENCHMARK(BM_YearReceivablesByCustomerFromLines)->Apply(engines)->Iterations(3);
BENCHMARK(BM_YearStockByProductFromLines)->Apply(engines)->Iterations(3);
BENCHMARK(BM_CustomerOpeningBalance)->Apply(engines)->Iterations(30);
BENCHMARK(BM_ProductStockBefore)->Apply(engines)->Iterations(30);
BENCHMARK(BM_RecentPrices)->Apply(engines)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithCoreApplication(argc, argv);
}
