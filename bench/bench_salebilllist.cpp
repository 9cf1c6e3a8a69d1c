// The sales bill list window's search on a three-year history, from the click on "搜索(刷新)" to
// the filled grid, each beside the plain SQL of the same rows run straight on the engine's own
// client library (sqlite3 / libpq), program and plain runs alternating (PlainSql.h):
//   - the opening search (the default period of the last AutoSearchDay days), a month, a year;
//   - one row per line and one row per bill;
//   - no search word, one, two.
// Targets: each at most 1.3 times its plain SQL, and under 0.5 s where the plain SQL is; a year
// per line within 1 GB of peak memory (the counter program_peak_mb: the process's peak during
// the program's first search of the case, before the plain client ran; peak_mb is the whole
// run's, the plain client's results included).
//
// Run: bench_salebilllist [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history
// made by vorda_gen (else one is made first); VORDA_BENCH_PG a PostgreSQL description of a
// database filled by vorda_gen (else the PostgreSQL cases are skipped).

#include "BenchSupport.h"
#include "base/DataModule.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "salelists/frmsalebillmanagement.h"
#include "ui/DataGrid.h"

#include "GenHistory.h"
#include "PlainSql.h"
#include "SaleHistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace vorda;
using vorda::bench::EngineArg;
using vorda::bench::History;
using vorda::bench::history;

namespace {

enum Period { Opening = 0, Month = 1, Year = 2 };

// engine, period, view (0 lines, 1 bills), words (0, 1, 2)
void BM_SaleBillList(benchmark::State &state)
{
    const int which = int(state.range(0));
    const auto period = Period(state.range(1));
    const auto view = state.range(2) == 0 ? SaleListView::Lines : SaleListView::Bills;
    const int wordCount = int(state.range(3));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    SysParas.BILLSHOWSTYLE =
        view == SaleListView::Lines ? QStringLiteral("0") : QStringLiteral("1");
    const FixedToday today(h.last);
    Tfrmsalebillmanagement w;
    w.show(); // the opening search
    DateRange range{w.dtpfrom->date(), w.dtpto->date()};
    if (period == Month)
        range = {h.last.addMonths(-1).addDays(1), h.last};
    else if (period == Year)
        range = {h.last.addYears(-1).addDays(1), h.last};
    w.dtpfrom->setDate(range.from);
    w.dtpto->setDate(range.to);
    QStringList words;
    if (wordCount >= 1)
        words << h.customer.left(2);
    if (wordCount >= 2)
        words << h.product.left(2);
    w.edsearchtext->setEditText(words.join(QLatin1Char(' ')));

    const SqlCondition plain =
        MemberStatement(SaleListMember(SaleListKind::Delivery, view), range,
                      words.join(QLatin1Char(' ')), std::nullopt, frmData->db().engine());
    QStringList params;
    for (const QVariant &v : plain.params)
        params << v.toString();
    // Each side's own peak as well: the plain client holds a whole result of its own.
    bench::PeakRss programPeak, plainPeak;
    // Statements the search sends (on PostgreSQL each is a round trip): the list's own, the
    // rights read at every test, the layout, the log entry.
    quint64 tripsBefore = 0, trips = 0;
    bench::Side program = bench::timedOnly([&] { w.sbsearch->click(); });
    program.before = [&] {
        programPeak.start();
        tripsBefore = frmData->db().roundTrips();
    };
    program.after = [&] {
        programPeak.stop();
        trips = frmData->db().roundTrips() - tripsBefore;
    };
    bench::Side plainSide =
        bench::timedOnly([&] { bench::PlainRun(h.lite, h.pg, plain.sql, params); });
    plainSide.before = [&] { plainPeak.start(); };
    plainSide.after = [&] { plainPeak.stop(); };
    bench::RunAlternately(state, QString(), program, plainSide);
    state.counters["program_peak_mb"] = programPeak.first();
    state.counters["round_trips"] = double(trips);
    state.counters["plain_peak_mb"] = plainPeak.first();
    state.counters["rows"] = w.advgrid->rowCount() - 2;
    state.counters["columns"] = w.advgrid->colCount();
    state.counters["peak_mb"] = bench::peakRssMb();
    state.SetLabel(std::string(which == EngineArg::SQLite ? "SQLite" : "PostgreSQL") +
                   (view == SaleListView::Lines ? ", per line" : ", per bill") + ", " +
                   words.join(QLatin1Char(' ')).toStdString());
}

void cases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine", "period", "bills", "words"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        for (int period : {Opening, Month, Year})
            for (int bills : {0, 1})
                for (int words : {0, 1, 2})
                    b->Args({engine, period, bills, words});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_SaleBillList)->Apply(cases);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
