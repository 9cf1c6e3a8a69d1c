// The database part of every start on a database that is already current: the upgrade, and the
// upgrade with the loading of the system parameters that follows it. Over a shared PostgreSQL
// database on a slow line each statement is a round trip, so the count matters as much as the
// time: both are reported ("statements" per start).
//
// Each case runs on SQLite and, when VORDA_BENCH_PG (or VORDA_TEST_PG) describes a PostgreSQL
// server where a database may be created, on PostgreSQL too. For comparison,
// BM_ParameterRowsOneByOne is the start-up step as it was: one check per parameter row.
//
// Run: bench_upgrade [--benchmark_filter=...].

#include "BenchSupport.h"
#include "ScratchDatabase.h"
#include "app/Startup.h"
#include "base/SysParas.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;
using vorda::bench::EngineArg;
using vorda::bench::pgServer;
using vorda::bench::PostgreSQL;
using vorda::bench::SQLite;

namespace {

// A current database of the engine, made once per program run.
class CurrentDatabase {
public:
    explicit CurrentDatabase(EngineArg engine)
        : scratch_(engine, QStringLiteral("vorda_bench_upgrade"), QStringLiteral("current.db"))
    {
        auto db = Db::open(scratch_.description());
        CreateDatabase(*db);
    }
    std::unique_ptr<Db> connect() const { return Db::open(scratch_.description()); }

private:
    bench::ScratchDatabase scratch_;
};

// Dropped before the application object goes, while the database drivers are still there.
std::unique_ptr<CurrentDatabase> databases[2];

CurrentDatabase *current(EngineArg engine)
{
    if (!databases[engine])
        databases[engine] = std::make_unique<CurrentDatabase>(engine);
    return databases[engine].get();
}

template <typename Step> void runStart(benchmark::State &state, Step step)
{
    const auto engine = EngineArg(state.range(0));
    if (engine == PostgreSQL && pgServer().isEmpty()) {
        state.SkipWithError("no PostgreSQL server: set VORDA_BENCH_PG");
        return;
    }
    QTemporaryDir home; // LoadSysParas makes the working folders under the program folder
    qputenv("VORDA_HOME", home.path().toLocal8Bit());
    auto db = current(engine)->connect();
    qint64 statements = 0;
    db->setStatementObserver([&](const QString &) { ++statements; });
    for (auto _ : state)
        step(*db);
    state.counters["statements"] =
        benchmark::Counter(double(statements), benchmark::Counter::kAvgIterations);
    state.SetLabel(engine == PostgreSQL ? "PostgreSQL" : "SQLite");
}

void BM_UpgradeAtStart(benchmark::State &state)
{
    runStart(state, [](Db &db) { UpgradeDatabaseAtStart(db); });
}
BENCHMARK(BM_UpgradeAtStart)->Arg(SQLite)->Arg(PostgreSQL)->Unit(benchmark::kMillisecond);

// What the database costs between the login and the main window.
void BM_UpgradeAndParameters(benchmark::State &state)
{
    runStart(state, [](Db &db) {
        UpgradeDatabaseAtStart(db);
        LoadSysParas(db);
    });
}
BENCHMARK(BM_UpgradeAndParameters)->Arg(SQLite)->Arg(PostgreSQL)->Unit(benchmark::kMillisecond);

void BM_ParameterRowsOneByOne(benchmark::State &state)
{
    runStart(state, [](Db &db) { InsertDefaultSysParameters(db); });
}
BENCHMARK(BM_ParameterRowsOneByOne)->Arg(SQLite)->Arg(PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const int result = vorda::bench::runWithCoreApplication(argc, argv);
    for (auto &d : databases)
        d.reset();
    return result;
}
