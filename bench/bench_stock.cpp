// Stock on hand and the stock bill finder on a three-year history, each beside the plain SQL of
// the same answer run straight on the engine's own client library (PlainSql.h), program and plain
// runs alternating:
//   - stock on hand: the whole stock as the query window opens (display option 2, its name and
//     size lists filled), the dialog of one product (name and size preset; name only);
//   - the finder: a year of goods in and goods out, per line and per bill, with no word or two,
//     and its search-word list as it opens.
// Targets: stock of one product under 0.5 s and at most 1.3 times its plain SQL; the whole stock
// at show under 0.5 s whatever the length of the history (it reads the carried stock totals; the
// plain grouping of the totals is timed beside it as plain_totals_ms); the finder at most 1.3
// times its plain SQL, goods in under 0.5 s (goods out reported with its peak memory); the lists
// at show under 50 ms.
//
// Run: bench_stock [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history made by
// vorda_gen; VORDA_BENCH_PG a PostgreSQL description of one (else those cases are skipped).

#include "BenchSupport.h"
#include "BothSides.h"
#include "base/DataModule.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "stock/StockBillList.h"
#include "stock/frmckcpbillmanagement.h"
#include "stock/frmquerystock.h"
#include "ui/DataGrid.h"

#include "GenHistory.h"
#include "PlainSql.h"
#include "WallCauses.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;
using vorda::bench::EngineArg;

namespace {

struct History : bench::BothSidesHistory {
    QDate last;      // the newest stock bill date
    QString xinghao; // the product with the most stock lines, and its most frequent size
    QString guige;
    qint64 programPid = 0; // the PostgreSQL server processes of the two connections
    qint64 plainPid = 0;
};

History *openHistory(int which)
{
    return bench::OpenBothSides<History>(which, [](History &h) {
        Db &db = h.data.db();
        if (h.pg) {
            h.programPid = db.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
            h.plainPid = PQbackendPID(h.pg);
        }
        h.last =
            QDate::fromString(db.scalarText(QStringLiteral("select max(fdate) from cqstockbill")),
                              QStringLiteral("yyyy-MM-dd"));
        h.xinghao = db.scalarText(QStringLiteral("select fxinghao from cqstockbill group by "
                                                 "fxinghao order by count(*) desc limit 1"));
        h.guige = db.scalarText(QStringLiteral("select fguige from cqstockbill where fxinghao=? "
                                               "group by fguige order by count(*) desc limit 1"),
                                {h.xinghao});
    });
}

History &history(int which)
{
    return bench::CachedHistory(which, &openHistory);
}

QStringList texts(const Params &params)
{
    QStringList out;
    for (const QVariant &v : params)
        out << v.toString();
    return out;
}

// The plain grouped statement of the stock windows: the option's columns, the lines of bills not
// void, name and size contained.
QString plainStock(const QStringList &columns, bool named, bool sized)
{
    const QString c = columns.join(QStringLiteral(", "));
    QString sql = QStringLiteral("select ") + c +
                  QStringLiteral(", sum(fqty) as fqty from cqstockbill where FBillStatus<>?");
    if (named)
        sql += QStringLiteral(" and fxinghao like ?");
    if (sized)
        sql += QStringLiteral(" and fguige like ?");
    return sql + QStringLiteral(" group by ") + c +
           QStringLiteral(" order by fxinghao asc, fguige asc");
}

enum StockCase { WholeAtShow = 0, ProductPreset = 1, NameOnly = 2 };

// engine, case
void BM_StockOnHand(benchmark::State &state)
{
    const int which = int(state.range(0));
    const auto kase = StockCase(state.range(1));
    History &h = history(which);
    const QStringList option2 = {"fname",    "fxinghao", "fguige",     "funit",
                                 "fbatchno", "fstock",   "fstockplace"};
    QString sql;
    QStringList params{QStringLiteral("已作废")};
    if (kase == WholeAtShow) {
        sql = plainStock(option2, false, false);
    } else {
        sql = plainStock(option2, true, kase == ProductPreset);
        params << QLatin1Char('%') + h.xinghao + QLatin1Char('%');
        if (kase == ProductPreset)
            params << QLatin1Char('%') + h.guige + QLatin1Char('%');
    }
    int rows = 0;
    auto program = [&] {
        if (kase == WholeAtShow) {
            Tfrmquerystock w;
            w.show();
            rows = w.view->advgrid->lastDataRow();
            return;
        }
        TfrmCPCStock d;
        d.presetProduct(h.xinghao, kase == ProductPreset ? h.guige : QString());
        d.show();
        rows = d.view->advgrid->lastDataRow();
    };
    auto plainRun = [&] { bench::PlainRun(h.lite, h.pg, sql, params); };
    bench::WarmBoth(h.skipReason, program, plainRun);
    bench::WallCauses programCauses, plainCauses;
    bench::RunAlternately(state, h.skipReason,
                          bench::timedOnly([&] { programCauses.measure(h.programPid, program); }),
                          bench::timedOnly([&] { plainCauses.measure(h.plainPid, plainRun); }));
    programCauses.report(state, "program");
    plainCauses.report(state, "plain");
    if (kase == WholeAtShow && h.skipReason.isEmpty()) {
        // The engine's own share of the window's answer: the carried stock totals grouped by the
        // option's columns, timed beside the case for reference.
        const QString totals =
            QStringLiteral("select ") + option2.join(QStringLiteral(", ")) +
            QStringLiteral(", sum(FQty) from cqstocktotal where FLines>0 group by ") +
            option2.join(QStringLiteral(", "));
        state.counters["plain_totals_ms"] =
            bench::MeanWallMs(3, [&] { bench::PlainRun(h.lite, h.pg, totals, {}); });
        state.counters["stock_lines"] =
            h.data.db().scalar(QStringLiteral("select count(*) from cqstockbill")).toDouble();
    }
    state.counters["rows"] = rows;
    state.counters["peak_mb"] = bench::peakRssMb();
    static const char *const names[] = {"whole stock at show", "one product (preset)", "name only"};
    state.SetLabel(std::string(which == EngineArg::SQLite ? "SQLite, " : "PostgreSQL, ") +
                   names[kase]);
}

// engine, kind (0 in, 1 out), view (0 lines, 1 bills), words (0 or 2)
void BM_StockFinder(benchmark::State &state)
{
    const int which = int(state.range(0));
    const auto kind = state.range(1) == 0 ? StockListKind::In : StockListKind::Out;
    const auto view = state.range(2) == 0 ? StockListView::Lines : StockListView::Bills;
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    SysParas.BILLSHOWSTYLE = view == StockListView::Lines ? "0" : "1";
    const DateRange range{h.last.addYears(-1).addDays(1), h.last};
    const QString words =
        state.range(3) ? h.xinghao.left(2) + QLatin1Char(' ') + h.guige.left(1) : QString();
    const FixedToday today(h.last);
    Tfrmckcpbillmanagement w;
    w.show();
    {
        const QSignalBlocker quiet(w.edtype);
        w.edtype->setCurrentIndex(kind == StockListKind::Out ? 1 : 0);
    }
    w.dtpfrom->setDate(range.from);
    w.dtpto->setDate(range.to);
    w.edsearchtext->setEditText(words);
    const SqlCondition plain = MemberStatement(StockListMember(kind, view), range, words,
                                             std::nullopt, frmData->db().engine());
    auto programRun = [&] { w.sbsearch->click(); };
    auto plainRun = [&] { bench::PlainRun(h.lite, h.pg, plain.sql, texts(plain.params)); };
    bench::WarmBoth(QString(), programRun, plainRun);
    bench::WallCauses programCauses, plainCauses;
    bench::RunAlternately(state, QString(), bench::timedOnly([&] {
                              programCauses.measure(h.programPid, programRun);
                          }),
                          bench::timedOnly([&] { plainCauses.measure(h.plainPid, plainRun); }));
    programCauses.report(state, "program");
    plainCauses.report(state, "plain");
    state.counters["rows"] = w.advgrid->rowCount() - 2;
    state.counters["peak_mb"] = bench::peakRssMb();
    state.SetLabel(std::string(which == EngineArg::SQLite ? "SQLite" : "PostgreSQL") +
                   (kind == StockListKind::In ? ", goods in" : ", goods out") +
                   (view == StockListView::Lines ? ", per line" : ", per bill") + ", words '" +
                   words.toStdString() + "'");
}

// engine: the finder's search-word list as it opens.
void BM_StockFinderLists(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    int items = 0;
    const QString plain =
        QStringLiteral("select fname from cqstock where FType=? union all select distinct "
                       "coalesce(fxinghao,'') || ' ' || coalesce(fguige,'') from cqstockbill");
    auto programRun = [&] { items = int(StockListSearchItems(h.data.db()).size()); };
    auto plainRun = [&] { bench::PlainRun(h.lite, h.pg, plain, {QStringLiteral("产品类型")}); };
    bench::WarmBoth(h.skipReason, programRun, plainRun);
    bench::WallCauses programCauses, plainCauses;
    bench::RunAlternately(state, h.skipReason, bench::timedOnly([&] {
                              programCauses.measure(h.programPid, programRun);
                          }),
                          bench::timedOnly([&] { plainCauses.measure(h.plainPid, plainRun); }));
    programCauses.report(state, "program");
    plainCauses.report(state, "plain");
    state.counters["items"] = items;
    state.SetLabel(which == EngineArg::SQLite ? "SQLite" : "PostgreSQL");
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        b->Args({engine});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

void stockCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine", "case"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        for (int kase : {WholeAtShow, ProductPreset, NameOnly})
            b->Args({engine, kase});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

void finderCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine", "out", "bills", "words"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        for (int out : {0, 1})
            for (int bills : {0, 1})
                for (int words : {0, 1})
                    b->Args({engine, out, bills, words});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_StockOnHand)->Apply(stockCases);
BENCHMARK(BM_StockFinder)->Apply(finderCases);
BENCHMARK(BM_StockFinderLists)->Apply(engines);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
