// The customer statement on a three-year history, each case beside the plain SQL of the same
// answer run straight on the engine's own client library (PlainSql.h), alternating:
//   - the search from the click on "生成报表" to the filled grid: a month and a year without
//     words, a year of the busiest customer's name, a year with that name and a product word;
//   - the balance panel of that customer for the year (beside its eight sums);
//   - the paid amounts written before a print for that customer's year (beside one plain update
//     writing the same values). This case WRITES: run it on a copy of the history.
// Targets: each at most 1.3 times its plain SQL, under 0.5 s where the plain SQL is; a year's
// grid within 1 GB of peak memory (the counter program_peak_mb: the process's peak during the
// program's first search of the case, before the plain client ran; peak_mb is the whole run's).
// The grid reads only the columns it shows, so a search has two plain statements beside it
// (argument plain): 0 reads the same columns, 1 every column of the statement.
//
// The first screen of a year's statement with a word typed, read beside the window as the
// program reads it (BM_StatementFirstScreen): from the click to the first line in the grid (or
// to the end of a read that finds none), each beside the plain statement of its whole answer in
// the same run (all_rows_ms: to the last line read). The words (argument typed): the name of the
// year's customer that sorts first, of the one in the middle and of the last; a word found
// nowhere; the newest bill's number and the newest line's product code that the first customer
// did not buy, each typed in small letters; the first two characters of the middle customer's
// name. Target: within 0.5 s for each, never slower than the plain statement.
//
// Run: bench_salestatement [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history
// made by vorda_gen (else one is made first); VORDA_BENCH_PG a PostgreSQL description of a
// database filled by vorda_gen (else the PostgreSQL cases are skipped).

#include "BenchSupport.h"
#include "base/BackgroundRead.h"
#include "base/BillStatus.h"
#include "base/DataModule.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "finance/SaleStatement.h"
#include "finance/frmrptsale11.h"
#include "lists/ReportRows.h"
#include "lists/ui_BillListGrid.h"
#include "ui/DataGrid.h"

#include "GenHistory.h"
#include "PlainSql.h"
#include "SaleHistory.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vorda;
using vorda::bench::EngineArg;
using vorda::bench::History;
using vorda::bench::history;
using vorda::bench::runUntil;

namespace {

QStringList texts(const Params &params)
{
    QStringList out;
    for (const QVariant &v : params)
        out << v.toString();
    return out;
}

enum Search { MonthAll = 0, YearAll = 1, YearCustomer = 2, YearTwoWords = 3 };

// The plain statement set beside the program's search: the same columns as the program reads
// for the grid (the shipped layout's shown columns and what the window needs), or every column
// of the statement (what a print reads).
enum Plain { SameColumns = 0, EveryColumn = 1 };

// engine, search, plain
void BM_StatementSearch(benchmark::State &state)
{
    const int which = int(state.range(0));
    const auto search = Search(state.range(1));
    const auto plainKind = Plain(state.range(2));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    const FixedToday today(h.last);
    TfrmRptSale11 w;
    w.show(); // the opening search
    DateRange range{h.last.addYears(-1).addDays(1), h.last};
    if (search == MonthAll)
        range.from = h.last.addMonths(-1).addDays(1);
    QString words;
    if (search == YearCustomer || search == YearTwoWords)
        words = h.customer;
    if (search == YearTwoWords)
        words += QLatin1Char(' ') + h.product.left(2);
    w.dtpfrom->setDate(range.from);
    w.dtpend->setDate(range.to);
    w.edsearchcontent->setEditText(words);

    const SqlCondition plain =
        plainKind == SameColumns
            ? SaleStatementSql(range, words, w.readFields(), frmData->db().engine())
            : SaleStatementSql(range, words, frmData->db().engine());
    const QStringList plainParams = texts(plain.params);
    // Each side's own peak: the plain client holds a whole result of its own.
    bench::PeakRss programPeak, plainPeak;
    bench::Side program = bench::timedOnly([&] { w.sbsearch->click(); });
    program.before = [&] { programPeak.start(); };
    program.after = [&] { programPeak.stop(); };
    bench::Side plainSide =
        bench::timedOnly([&] { bench::PlainRun(h.lite, h.pg, plain.sql, plainParams); });
    plainSide.before = [&] { plainPeak.start(); };
    plainSide.after = [&] { plainPeak.stop(); };
    bench::RunAlternately(state, QString(), program, plainSide);
    state.counters["rows"] = w.advgrid->lastDataRow();
    state.counters["columns_read"] = double(w.readFields().size());
    state.counters["program_peak_mb"] = programPeak.first();
    state.counters["plain_peak_mb"] = plainPeak.first();
    state.counters["peak_mb"] = bench::peakRssMb();
    state.SetLabel(std::string(which == EngineArg::SQLite ? "SQLite" : "PostgreSQL") + ", " +
                   words.toStdString());
}

// engine: the panel of the busiest customer's year.
void BM_StatementPanel(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    const DateRange range{h.last.addYears(-1).addDays(1), h.last};
    const QString end = range.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString from = range.from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString v = QString::fromUtf8(kStatusVoid);
    // The same figures summed straight from the lines.
    const QString plain = QStringLiteral(
        "select (select sum(famount) from cqsalebill where fcs=? and FBillStatus<>? and fdate<?), "
        "(select sum(famount) from cqsaleshoukuan where fcs=? and FBillStatus<>? and fdate<?), "
        "(select sum(famount) from cqsalebill where fcs=? and FBillStatus<>? and fdate<?), "
        "(select sum(famount) from cqsaleshoukuan where fcs=? and FBillStatus<>? and fdate<?)");
    const QStringList params = {h.customer, v, from, h.customer, v, from,
                                h.customer, v, end,  h.customer, v, end};
    bench::RunAlternately(state, QString(), bench::timedOnly([&] {
                              StatementBalances(h.data.db(), range, h.customer);
                          }),
                          bench::timedOnly([&] { bench::PlainRun(h.lite, h.pg, plain, params); }));
    state.SetLabel(std::string(which == EngineArg::SQLite ? "SQLite" : "PostgreSQL"));
}

// engine: the paid amounts of the busiest customer's year (writes). The plain side writes the
// same two values on line 1 of that customer's bills of the year in one statement, the engine
// summing the receipts itself, so both sides pay for the same rows written.
void BM_StatementPaidAmounts(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    const DateRange range{h.last.addYears(-1).addDays(1), h.last};
    const std::vector<StatementBill> bills =
        ListedStatementBills(SearchSaleStatement(h.data.db(), range, h.customer));
    const QString amount = which == EngineArg::SQLite
                               ? QStringLiteral("printf('%.2f', sum(r.FAmount))")
                               : QStringLiteral("to_char(sum(r.FAmount), 'FM999999999990.00')");
    const QString plain =
        QStringLiteral("update cqsalebill set FAleadyPayAmount=coalesce((select ") + amount +
        QStringLiteral(
            " from cqsaleshoukuan r where r.FBillStatus<>? and r.foutstockno=cqsalebill.fbillno), "
            "'0.00'), FLastPayDate=coalesce((select cast(max(r.fdate) as text) from cqsaleshoukuan "
            "r where r.FBillStatus<>? and r.foutstockno=cqsalebill.fbillno), '') where fcs=? and "
            "fdate>=? and fdate<? and FEntryID=1 and FBillStatus<>? and fbillno<>''");
    const QString v = QString::fromUtf8(kStatusVoid);
    const QStringList params = {v,
                                v,
                                h.customer,
                                range.from.toString(QStringLiteral("yyyy-MM-dd")),
                                range.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")),
                                v};
    bench::RunAlternately(state, QString(),
                          bench::timedOnly([&] { WriteStatementPaidAmounts(h.data.db(), bills); }),
                          bench::timedOnly([&] { bench::PlainRun(h.lite, h.pg, plain, params); }));
    state.counters["bills"] = double(bills.size());
    state.SetLabel(std::string(which == EngineArg::SQLite ? "SQLite" : "PostgreSQL"));
}

// The window's read still runs: its progress shows.
bool reading(const QWidget &w)
{
    const auto labels = w.findChildren<QLabel *>(QStringLiteral("readprogress"));
    return std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return !l->isHidden(); });
}

// What is typed into the keyword box of the first-screen case.
enum Typed {
    SortsFirst = 0,  // the name of the year's customer that sorts first
    SortsMiddle = 1, // … that sorts in the middle
    SortsLast = 2,   // … that sorts last
    FoundNowhere = 3,
    BillNumber = 4,   // the newest bill's number, typed in small letters
    ProductCode = 5,  // the newest line's product code that the first customer did not buy that
                      // year (its first screen waits for the pass), typed in small letters
    TwoCharacters = 6 // the first two characters of the middle customer's name (its city)
};
const char *const kTypedNames[] = {"sorts first", "sorts middle", "sorts last",    "found nowhere",
                                   "bill number", "product code", "two characters"};

QString typedWord(Db &db, Typed typed, const DateRange &year)
{
    const Params period = Params{QString::fromUtf8(kStatusVoid)} + DayRangeParams(year);
    const QString lines =
        QStringLiteral(" from cqsalebill where FBillStatus<>? and fdate>=? and fdate<?");
    std::vector<QString> customers;
    Query q = db.query(QStringLiteral("select fcs") + lines +
                           QStringLiteral(" and fcs is not null group by fcs order by fcs"),
                       period);
    while (q.next())
        customers.push_back(q.text(0));
    if (customers.empty())
        return QString();
    const QString newest = QStringLiteral(" order by FInterID desc, FEntryID limit 1");
    switch (typed) {
    case SortsFirst:
        return customers.front();
    case SortsMiddle:
        return customers[customers.size() / 2];
    case SortsLast:
        return customers.back();
    case FoundNowhere:
        return QStringLiteral("无此单号");
    case BillNumber:
        return db.scalarText(QStringLiteral("select fbillno") + lines + newest, period).toLower();
    case ProductCode:
        return db
            .scalarText(QStringLiteral("select fbianma from cqsalebill t where "
                                       "FBillStatus<>? and fdate>=? and fdate<? and "
                                       "fbianma<>'' and not exists (select 1") +
                            lines + QStringLiteral(" and fcs=? and fbianma=t.fbianma)") + newest,
                        Params(period) << period << customers.front())
            .toLower();
    case TwoCharacters:
        return customers[customers.size() / 2].left(2);
    }
    return QString();
}

// engine, typed: the first screen of the year with a word typed.
void BM_StatementFirstScreen(benchmark::State &state)
{
    const int which = int(state.range(0));
    const auto typed = Typed(state.range(1));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    const FixedToday today(h.last);
    const DateRange year{h.last.addYears(-1).addDays(1), h.last};
    Db &db = h.data.db();
    const QString words = typedWord(db, typed, year);
    BackgroundReader::setReadsBeside(true);
    TfrmRptSale11 w;
    w.show(); // the opening search
    runUntil([&] { return !reading(w); });
    w.dtpfrom->setDate(year.from);
    w.dtpend->setDate(year.to);
    w.edsearchcontent->setEditText(words);
    const SqlCondition plain = SaleStatementSql(year, words, w.readFields(), db.engine());
    const QStringList plainParams = texts(plain.params);

    QElapsedTimer clock;
    double allMs = 0;
    bench::Side program = bench::timedOnly([&] {
        clock.start();
        w.sbsearch->click();
        // The search lays the grid out afresh: its first row is empty until lines come.
        runUntil([&] { return !ListRowBillId(*w.advgrid, 1).isEmpty() || !reading(w); });
    });
    program.after = [&] {
        runUntil([&] { return !reading(w); });
        allMs += double(clock.nsecsElapsed()) / 1e6;
    };
    bench::Side plainSide =
        bench::timedOnly([&] { bench::PlainRun(h.lite, h.pg, plain.sql, plainParams); });
    bench::WarmBoth(QString(), program.run, plainSide.run);
    program.after();
    allMs = 0;
    bench::RunAlternately(state, QString(), program, plainSide);
    BackgroundReader::setReadsBeside(false);
    state.counters["all_rows_ms"] =
        allMs / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    // Lines found (the grid shows one empty row when there is none).
    const int rows = w.advgrid->lastDataRow();
    state.counters["rows"] = rows == 1 && ListRowBillId(*w.advgrid, 1).isEmpty() ? 0 : rows;
    state.SetLabel(std::string(which == EngineArg::SQLite ? "SQLite, " : "PostgreSQL, ") +
                   kTypedNames[typed] + ", " + words.toStdString());
}

void searches(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine", "search", "plain"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        for (int search : {MonthAll, YearAll, YearCustomer, YearTwoWords})
            for (int plain : {SameColumns, EveryColumn})
                b->Args({engine, search, plain});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        b->Args({engine});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_StatementSearch)->Apply(searches);
BENCHMARK(BM_StatementPanel)->Apply(engines);
BENCHMARK(BM_StatementFirstScreen)->Apply([](benchmark::internal::Benchmark *b) {
    b->ArgNames({"engine", "typed"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        for (int typed = SortsFirst; typed <= TwoCharacters; ++typed)
            b->Args({engine, typed});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
});
BENCHMARK(BM_StatementPaidAmounts)->Apply(engines);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
