// The operation log viewer on years of use: 1,000,000 entries over three years (about 900 a
// day). A search of a whole year (about 330,000 entries in range) shows the newest 2,000 in the
// grid; a user text makes the database test every entry of the range. BM_PlainSql* run the same
// statements without the viewer, for the ratio of the program's work to the database's.
// BM_GridAutoSize fits the columns of a 100,000-row grid, as the report windows do after a fill.
// Each case reports the process's peak memory so far (peak_rss_mb). The searches run on SQLite
// (engine:0) and on PostgreSQL (engine:1), where a database is made for the run on the server
// of VORDA_BENCH_PG (else VORDA_TEST_PG) and dropped at its end.
//
// Run: bench_operationlog [--benchmark_filter=...]

#include "BenchSupport.h"
#include "ScratchDatabase.h"
#include "base/Db.h"
#include "db/OperationLog.h"
#include "db/Schema.h"
#include "db/frmoperationrecord.h"
#include "ui/DataGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;
using vorda::bench::peakRssMb;
using vorda::bench::pgServer;
using vorda::bench::PostgreSQL;
using vorda::bench::SQLite;

namespace {

constexpr int kEntries = 1000000;

struct LogDatabase {
    bench::ScratchDatabase scratch; // before the connection, which closes first
    std::unique_ptr<Db> db;
    explicit LogDatabase(int engine)
        : scratch(vorda::bench::EngineArg(engine), QStringLiteral("vorda_bench_oplog"),
                  QStringLiteral("vorda.db"))
    {
        db = Db::open(scratch.description());
        CreateDatabase(*db);
        Db::Transaction t(*db);
        // One entry every 94 seconds from the start of 2022, in writing order.
        const QString moment =
            db->isPg() ? QStringLiteral("timestamp '2022-01-01' + i * interval '94 seconds'")
                       : QStringLiteral("datetime('2022-01-01', '+' || (i * 94) || ' seconds')");
        const QString numbers =
            db->isPg() ? QStringLiteral("generate_series(0, ?) as n(i)")
                       : QStringLiteral("(with recursive n(i) as (select 0 union all select i + "
                                        "1 from n where i < ?) select i from n) as n");
        db->exec(QStringLiteral("insert into piOperation(FDateTime, FUserName, FModule, "
                                "FFunction, FMemo) select ") +
                     moment +
                     QStringLiteral(
                         ", case i % 5 when 0 then '系统管理员' when 1 then '张三' when 2 then "
                         "'李四' when 3 then '王五' else '小张' end, "
                         "case i % 3 when 0 then '开送货单' when 1 then '产品资料' else "
                         "'销售单据查找' end, case i % 4 when 0 then '进入功能' when 1 then "
                         "'保存' when 2 then '删除' else '导出' end, 'XS' || i from ") +
                     numbers,
                 {kEntries - 1});
        t.commit();
        db->exec(QStringLiteral("analyze piOperation"));
    }
};

// Dropped before the application object goes, while the database drivers are still there.
std::unique_ptr<LogDatabase> databases[2];

// The log database of the case's engine (its argument); nullptr, the case skipped, without one.
Db *logDatabase(benchmark::State &state)
{
    const int engine = int(state.range(0));
    if (engine == PostgreSQL && pgServer().isEmpty()) {
        state.SkipWithError("no PostgreSQL server: set VORDA_BENCH_PG or VORDA_TEST_PG");
        return nullptr;
    }
    try {
        if (!databases[engine])
            databases[engine] = std::make_unique<LogDatabase>(engine);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
    return databases[engine]->db.get();
}

const OperationLogFilter kYear{{QDate(2023, 1, 1), QDate(2023, 12, 31)}, QString()};
const OperationLogFilter kYearOfZhang{{QDate(2023, 1, 1), QDate(2023, 12, 31)},
                                      QStringLiteral("张")};

void searchIntoGrid(benchmark::State &state, const OperationLogFilter &filter)
{
    Db *db = logDatabase(state);
    if (!db)
        return;
    DataGrid grid;
    for (auto _ : state) {
        InitOperationLogGrid(grid);
        LoadOperationLog(*db, grid, filter);
    }
    state.counters["rows"] = grid.rowCount() - 1;
    state.counters["peak_rss_mb"] = peakRssMb();
}

void plainSql(benchmark::State &state, const QString &userCondition, const Params &userParams)
{
    Db *db = logDatabase(state);
    if (!db)
        return;
    for (auto _ : state) {
        Params params{QStringLiteral("2023-01-01 00:00:00"), QStringLiteral("2024-01-01 00:00:00")};
        params << userParams << kOperationLogShown;
        Query q = db->query(QStringLiteral("select FItemID, FDateTime, FUserName, FModule, "
                                           "FFunction, FMemo from piOperation where FDateTime >= "
                                           "? and FDateTime < ?") +
                                userCondition +
                                QStringLiteral(" order by FDateTime desc, FItemID desc limit ?"),
                            params);
        qint64 chars = 0;
        while (q.next())
            for (int c = 0; c < 6; ++c)
                chars += q.text(c).size();
        benchmark::DoNotOptimize(chars);
    }
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgName("engine")->Arg(SQLite)->Arg(PostgreSQL)->Unit(benchmark::kMillisecond);
    b->Iterations(20);
}

void BM_SearchYear(benchmark::State &state)
{
    searchIntoGrid(state, kYear);
}
BENCHMARK(BM_SearchYear)->Apply(engines);

void BM_PlainSqlYear(benchmark::State &state)
{
    plainSql(state, QString(), {});
}
BENCHMARK(BM_PlainSqlYear)->Apply(engines);

void BM_SearchYearOfUser(benchmark::State &state)
{
    searchIntoGrid(state, kYearOfZhang);
}
BENCHMARK(BM_SearchYearOfUser)->Apply(engines);

void BM_PlainSqlYearOfUser(benchmark::State &state)
{
    plainSql(state, QStringLiteral(" and upper(FUserName) like upper(?) escape '\\'"),
             {QStringLiteral("%张%")});
}
BENCHMARK(BM_PlainSqlYearOfUser)->Apply(engines);

void BM_GridAutoSize(benchmark::State &state)
{
    DataGrid grid;
    grid.setColCount(21);
    grid.setRowCount(100001);
    for (int r = 1; r <= 100000; ++r)
        for (int c = 1; c <= 20; ++c)
            grid.setCells(c, r,
                          c % 2 ? QStringLiteral("产品%1 规格%2").arg(r % 500).arg(c)
                                : QString::number(r * 1.25 + c, 'f', 2));
    for (auto _ : state)
        grid.autoSizeColumns();
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_GridAutoSize)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = vorda::bench::runSpecified(argc, argv);
    for (auto &d : databases)
        d.reset();
    return result;
}
