// The stock reports on a three-year history, from the click on "生成报表" to the filled grid,
// each beside the plain SQL of the same answer run straight on the engine's own client library
// (sqlite3 / libpq), grouped by the columns as stored:
//   - BM_StockFlowSummary: receipts, issues and balances of the last year (the whole months
//     from the stock flow totals, the days of the first and last month from the lines);
//   - BM_StockGoods: goods in and goods out of the last year, with and without the colour and
//     warehouse splits;
//   - BM_StockAlarm: the alarm in both modes (the products of the mode's limit and the stock on
//     hand of every name and size, from the stock flow totals).
// Targets: each search under 0.5 s and at most 1.3 times its plain SQL. Program and plain runs
// alternate (PlainSql.h).
//
// Run: bench_stockreport [--benchmark_filter=...]; VORDA_BENCH_SHOW_SQL=1 prints the statements
// of one search. VORDA_BENCH_HISTORY names a SQLite history made
// by vorda_gen (else one is made first); VORDA_BENCH_PG a PostgreSQL description of a database
// filled by vorda_gen (else the PostgreSQL cases are skipped).

#include "BenchSupport.h"
#include "BothSides.h"
#include "base/BillStatus.h"
#include "base/DataModule.h"
#include "reports/frmrptckcp.h"
#include "ui/DataGrid.h"

#include "GenHistory.h"
#include "PlainSql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace vorda;
using vorda::bench::EngineArg;

namespace {

struct History : bench::BothSidesHistory {
    QDate from, to; // the last year of the history, both days in
};

History *openHistory(int which)
{
    return bench::OpenBothSides<History>(which, [](History &h) {
        h.to = QDate::fromString(
            h.data.db().scalarText(QStringLiteral("select max(fdate) from cqstockbill")),
            QStringLiteral("yyyy-MM-dd"));
        h.from = h.to.addDays(1).addYears(-1);
    });
}

History *caseHistory(benchmark::State &state)
{
    History &h = bench::CachedHistory(int(state.range(0)), &openHistory);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return nullptr;
    }
    return &h;
}

// Each side runs once untimed first: the first run after another case reads the pages that
// case pushed out of the server's small shared buffers (PostgreSQL) or the page cache, and
// the program, run first in each pair, would pay that alone. The statements of one search are
// counted after the timed runs.
void runAlternately(benchmark::State &state, History &h, const std::function<void()> &program,
                    const QString &plainSql, const QStringList &params)
{
    const auto plain = [&] { bench::PlainRun(h.lite, h.pg, plainSql, params); };
    try {
        bench::WarmBoth(QString(), program, plain);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    bench::RunAlternately(state, h.skipReason, bench::timedOnly(program), bench::timedOnly(plain));
    state.counters["statements"] = bench::StatementsOf(h.data.db(), program);
}

std::string label(benchmark::State &state, const QString &more)
{
    return std::string(state.range(0) == EngineArg::SQLite ? "SQLite" : "PostgreSQL") + ", " +
           more.toStdString();
}

QString day(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

void BM_StockFlowSummary(benchmark::State &state)
{
    History *h = caseHistory(state);
    if (!h)
        return;
    TfrmRptCKCP01 w;
    w.show();
    w.dtpfrom->setDate(h->from);
    w.dtpto->setDate(h->to);
    w.cb11->setChecked(false);
    // The same answer as the program reads it: the whole months from the stock flow totals,
    // the days of the first and the last month from the lines.
    const QString f = day(h->from), t = day(h->to.addDays(1));
    const QString fm = f.left(7), tm = day(h->to).left(7);
    const QString firstEnd = day(QDate(h->from.year(), h->from.month(), 1).addMonths(1));
    const QString lastStart = day(QDate(h->to.year(), h->to.month(), 1));
    const QString parts =
        QStringLiteral("sum(case when %1 then %4 end) q0,sum(case when %1 then %5 end) a0,"
                       "sum(case when %2 and %6 in(1,3,5) then %4 end) q1,"
                       "sum(case when %2 and %6 in(1,3,5) then %5 end) a1,"
                       "sum(case when %2 and %6 in(2,4,6) then %4 end) q2,"
                       "sum(case when %2 and %6 in(2,4,6) then %5 end) a2 from %3");
    const QString keys = QStringLiteral("fname,fxinghao,fguige,funit");
    const QString totals = QStringLiteral("select ") + keys + QLatin1Char(',') +
                           parts.arg(QStringLiteral("FLines>0 and FMonth<?"),
                                     QStringLiteral("FLines>0 and FMonth>? and FMonth<?"),
                                     QStringLiteral("cqstockflowtotal"), QStringLiteral("FQty"),
                                     QStringLiteral("FAmount"), QStringLiteral("FType")) +
                           QStringLiteral(" group by ") + keys +
                           QStringLiteral(" having sum(FLines)>0");
    const QString lines =
        QStringLiteral("select ") + keys + QLatin1Char(',') +
        parts.arg(QStringLiteral("fdate<?"), QStringLiteral("fdate>=? and fdate<?"),
                  QStringLiteral("cqstockbill"), QStringLiteral("fqty"), QStringLiteral("famount"),
                  QStringLiteral("ftype")) +
        QStringLiteral(" where fdate>=? and fdate<? and "
                       "coalesce(FBillStatus,'')<>? group by ") +
        keys;
    const QString status = QString::fromUtf8(kStatusVoid);
    runAlternately(
        state, *h, [&] { w.sbsearch->click(); },
        QStringLiteral("select ") + keys +
            QStringLiteral(",sum(q0),sum(a0),sum(q1),sum(a1),abs(sum(q2)),abs(sum(a2)) from (") +
            totals + QStringLiteral(" union all ") + lines + QStringLiteral(" union all ") + lines +
            QStringLiteral(") u group by ") + keys + QStringLiteral(" order by fxinghao,fguige"),
        {fm,
         fm,
         fm,
         tm,
         fm,
         tm,
         fm,
         tm,
         fm,
         tm, // totals
         f,
         f,
         f,
         t,
         f,
         t,
         f,
         t,
         f,
         t,
         day(QDate(h->from.year(), h->from.month(), 1)),
         firstEnd,
         status, // first
         f,
         f,
         f,
         t,
         f,
         t,
         f,
         t,
         f,
         t,
         lastStart,
         t,
         status}); // last
    state.SetLabel(label(state, QStringLiteral("%1 rows").arg(w.advgrid->rowCount() - 2)));
}

void BM_StockGoods(benchmark::State &state)
{
    History *h = caseHistory(state);
    if (!h)
        return;
    const bool out = state.range(1) == 1;
    const bool split = state.range(2) == 1;
    TfrmRptCKCP02 w(out ? StockDirection::Out : StockDirection::In);
    w.show();
    w.dtpfrom->setDate(h->from);
    w.dtpto->setDate(h->to);
    w.cb21->setChecked(!split);
    w.cb22->setChecked(!split);
    const QString e = split ? QStringLiteral(",fcolor,fstock,fstockplace") : QString();
    const QString sum = out ? QStringLiteral("sum(abs(fqty)),sum(abs(famount))")
                            : QStringLiteral("sum(fqty),sum(famount)");
    runAlternately(
        state, *h, [&] { w.sbsearch->click(); },
        QStringLiteral("select fname,fxinghao,fguige,funit%1,%2 from cqstockbill where "
                       "FBillStatus<>? and ftype in(%3) and fdate>=? and fdate<? group by "
                       "fname,fxinghao,fguige,funit%1 order by fxinghao,fguige")
            .arg(e, sum, out ? QStringLiteral("2,4,6") : QStringLiteral("1,3,5")),
        {QString::fromUtf8(kStatusVoid), day(h->from), day(h->to.addDays(1))});
    state.SetLabel(label(state, QStringLiteral("%1%2, %3 rows")
                                    .arg(out ? QStringLiteral("out") : QStringLiteral("in"),
                                         split ? QStringLiteral(" split") : QString())
                                    .arg(w.advgrid->rowCount() - 2)));
}

// The blanks the program trims from a name or size before it matches them: every UTF-16 unit
// QString::trimmed() takes for white space.
QString trimmedBlanks()
{
    QString s;
    for (char16_t u = 1; u != 0; ++u)
        if (QChar::isSpace(u))
            s += QChar(u);
    return s;
}

// The alarm's answer in one statement: the products of the mode's limit, each name and size
// matched as the program matches them (blanks around and NULL aside, a–z as A–Z and no other
// letter: PostgreSQL's upper() folds only a–z under the "C" collation, SQLite's only a–z
// anyway), the stock of a name and size given to its first product only, in the program's
// order.
QString plainAlarm(bool pg, const QString &limit)
{
    const QString key = pg ? QStringLiteral("upper(btrim(coalesce(%1,''),?) collate \"C\")")
                           : QStringLiteral("upper(trim(coalesce(%1,''),?))");
    const QString unit = pg ? QStringLiteral("FUnit collate \"C\"") : QStringLiteral("FUnit");
    // Each product's keys are worked out once, beneath the numbering.
    return QStringLiteral(
               "select p.FXinghao,p.FGuige,p.FUnit,p.FMinStock,p.FMaxStock,"
               "case when p.n=1 then coalesce(s.qty,0) else 0 end from (select k.*,row_number() "
               "over (partition by k1,k2 order by %5,FModelID) as n from (select FXinghao,FGuige,"
               "FUnit,FMinStock,FMaxStock,FModelID,%1 as k1,%2 as k2 from cqproduct where %6>=0) "
               "k) p left join (select %3 as k1,%4 as k2,sum(qty) as qty from (select fxinghao,"
               "fguige,sum(FQty) as qty from cqstockflowtotal where FLines>0 group by fxinghao,"
               "fguige) g group by 1,2) s on s.k1=p.k1 and s.k2=p.k2 order by p.k1,p.k2,p.%5,"
               "p.FModelID")
        .arg(key.arg(QStringLiteral("FXinghao")), key.arg(QStringLiteral("FGuige")),
             key.arg(QStringLiteral("fxinghao")), key.arg(QStringLiteral("fguige")), unit, limit);
}

// The plain statement of earlier rounds, for comparison only: names and sizes matched as stored
// (no blanks trimmed, no letter folded, NULL matching nothing) and the stock given to every
// product of a name and size. On the shared history it gives the same figures, as no stored
// spelling differs from its product's.
QString exactSpellingAlarm(const QString &limit)
{
    return QStringLiteral("select p.FXinghao,p.FGuige,p.FUnit,p.FMinStock,p.FMaxStock,s.qty from "
                          "cqproduct p left join (select fxinghao,fguige,sum(FQty) as qty from "
                          "cqstockflowtotal where FLines>0 group by fxinghao,fguige) s on "
                          "s.fxinghao=p.FXinghao and s.fguige=p.FGuige where p.%1>=0 order by "
                          "p.FXinghao,p.FGuige,p.FUnit,p.FModelID")
        .arg(limit);
}

void BM_StockAlarm(benchmark::State &state)
{
    History *h = caseHistory(state);
    if (!h)
        return;
    TfrmRptCKCP04 w;
    w.show();
    w.edxx->setCurrentIndex(int(state.range(1)));
    const QString blanks = trimmedBlanks();
    const QString limit =
        state.range(1) == 0 ? QStringLiteral("FMinStock") : QStringLiteral("FMaxStock");
    runAlternately(state, *h, [&] { w.sbsearch->click(); },
                   plainAlarm(state.range(0) == EngineArg::PostgreSQL, limit),
                   {blanks, blanks, blanks, blanks});
    // The earlier plain statement's wall time, untimed by the case (3 runs after one unmeasured).
    if (!state.error_occurred()) {
        const QString exact = exactSpellingAlarm(limit);
        bench::PlainRun(h->lite, h->pg, exact, {});
        state.counters["plain_exact_ms"] =
            bench::MeanWallMs(3, [&] { bench::PlainRun(h->lite, h->pg, exact, {}); });
    }
    state.SetLabel(label(
        state,
        QStringLiteral("mode %1, %2 rows").arg(state.range(1)).arg(w.advgrid->rowCount() - 1)));
}

void engines(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

BENCHMARK(BM_StockFlowSummary)
    ->Apply(engines)
    ->ArgName("engine")
    ->Arg(EngineArg::SQLite)
    ->Arg(EngineArg::PostgreSQL);
BENCHMARK(BM_StockGoods)
    ->Apply(engines)
    ->ArgNames({"engine", "out", "split"})
    ->ArgsProduct({{EngineArg::SQLite, EngineArg::PostgreSQL}, {0, 1}, {0, 1}});
BENCHMARK(BM_StockAlarm)
    ->Apply(engines)
    ->ArgNames({"engine", "mode"})
    ->ArgsProduct({{EngineArg::SQLite, EngineArg::PostgreSQL}, {0, 1}});

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
