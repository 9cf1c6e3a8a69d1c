// SMS on volume: a send to 10,000 numbers through a gateway on 127.0.0.1 (20 posts of 500 with
// their history rows), and a year's search of a send history of 100,000 sends over three years
// (bench/GenSms.h), read row by row and into the window's grid, against the plain SQL of the same
// search for the ratio of the program's work to the database's.
//
// Each case runs on SQLite and, when VORDA_BENCH_PG (or VORDA_TEST_PG) describes a PostgreSQL
// server where a database may be created, on PostgreSQL too.
//
// Run: bench_sms [--benchmark_filter=...]

#include "../tests/messaging/FakeSmsGateway.h"
#include "BenchSupport.h"
#include "GenSms.h"
#include "ScratchDatabase.h"
#include "base/DataModule.h"
#include "db/Schema.h"
#include "messaging/SmsHistory.h"
#include "messaging/SmsSend.h"
#include "messaging/frmsms.h"
#include "ui/DataGrid.h"

#include <QDateEdit>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;
using vorda::bench::EngineArg;
using vorda::bench::peakRssMb;
using vorda::bench::pgServer;
using vorda::bench::PostgreSQL;
using vorda::bench::SQLite;

namespace {

// The history covers three years ending on kEnd, so the 2025 searches below read about a third of
// these sends.
constexpr int kSends = 100000;
const QDate kEnd(2025, 12, 31);

class SmsDatabase {
public:
    explicit SmsDatabase(EngineArg engine)
        : scratch_(engine, QStringLiteral("vorda_bench_sms"), QStringLiteral("sms.db"))
    {
        db = Db::open(scratch_.description());
        CreateDatabase(*db);
        bench::WriteSmsHistory(*db, kEnd, 3, kSends);
        db->exec(engine == PostgreSQL ? QStringLiteral("VACUUM ANALYZE")
                                      : QStringLiteral("ANALYZE"));
    }
    const QString &description() const { return scratch_.description(); }

private:
    // Members are destroyed in reverse order of declaration, so db, declared after this, goes
    // before the scratch database.
    bench::ScratchDatabase scratch_; // before the connection, which closes first

public:
    std::unique_ptr<Db> db;
};

// Indexed by the engine argument (0 and 1, as main resets them). Each engine's database is built
// once, on its first use, and kept for every later case of the run.
std::unique_ptr<SmsDatabase> databases[2];

// Called before each case's timing loop, so building the database never counts in a measured time.
Db *database(benchmark::State &state)
{
    const auto engine = EngineArg(state.range(0));
    // The skip comes before any construction, so a run without a server never tries to reach
    // PostgreSQL.
    if (engine == PostgreSQL && pgServer().isEmpty()) {
        state.SkipWithError("no PostgreSQL server: set VORDA_BENCH_PG");
        return nullptr;
    }
    if (!databases[engine])
        databases[engine] = std::make_unique<SmsDatabase>(engine);
    state.SetLabel(engine == PostgreSQL ? "PostgreSQL" : "SQLite");
    return databases[engine]->db.get();
}

void BM_Send10000Numbers(benchmark::State &state)
{
    Db *db = database(state);
    if (!db)
        return;
    test::FakeSmsGateway gateway;
    const SmsPreparedAccount prepared{
        gateway.address(30000),
        {QStringLiteral("acc"), QStringLiteral("pw"), QStringLiteral("1")},
        {}};
    QStringList numbers;
    // Each number is 138 followed by i padded to eight digits: i = 42 gives 13800000042.
    for (int i = 0; i < 10000; ++i)
        numbers << QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
    // The numbers go to the send as one newline-separated text, the form SendSmsBatches takes them
    // in.
    const QString memo = numbers.join(QLatin1Char('\n'));
    int posts = 0;
    for (auto _ : state) {
        const SmsSendReport r = SendSmsBatches(*db, prepared, memo, QStringLiteral("通知【衡舟】"));
        posts += r.posts;
        // Any iteration that sends fewer than all 10,000 marks the case as failed.
        if (r.sent != 10000)
            state.SkipWithError("not every number was sent");
    }
    // kAvgIterations divides the sum by the iterations: 3 runs of 20 posts give 20.
    state.counters["posts"] = benchmark::Counter(posts, benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_Send10000Numbers)
    ->Arg(SQLite)
    ->Arg(PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// An empty word list leaves only the date range. The range ends on 31 December, which plainSql
// writes as FSendDate < 2026-01-01.
const SmsHistoryFilter kYear{{QDate(2025, 1, 1), QDate(2025, 12, 31)}, QString()};
// Two words separated by a space, matching the two conditions that BM_PlainSqlYearTwoWords builds.
const SmsHistoryFilter kYearWords{{QDate(2025, 1, 1), QDate(2025, 12, 31)},
                                  QStringLiteral("138 成功")};

void search(benchmark::State &state, const SmsHistoryFilter &filter)
{
    Db *db = database(state);
    if (!db)
        return;
    size_t rows = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter reports the rows of one search rather than the
        // total of all of them.
        rows = 0;
        qint64 chars = 0;
        ReadSendHistory(*db, filter, [&](const SmsHistoryRow &r) {
            ++rows;
            // Summing the lengths of every field makes each row's strings be read, and
            // DoNotOptimize keeps the sum from being dropped.
            chars += r.itemId.size() + r.sendTime.size() + r.phones.size() + r.content.size() +
                     r.result.size();
        });
        benchmark::DoNotOptimize(chars);
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_rss_mb"] = peakRssMb();
}

void plainSql(benchmark::State &state, const QString &condition, const Params &words)
{
    Db *db = database(state);
    if (!db)
        return;
    for (auto _ : state) {
        // Built anew in each iteration because the words are appended after the two dates.
        Params params{QStringLiteral("2025-01-01"), QStringLiteral("2026-01-01")};
        params << words;
        Query q = db->query(QStringLiteral("select FItemID, FSendTime, FSendPhone, FSendContent, "
                                           "FSendResult from SMS_SendDuanxin where FSendDate >= ? "
                                           "and FSendDate < ?") +
                                condition + QStringLiteral(" order by FItemID desc"),
                            params);
        qint64 chars = 0;
        // Five columns, the ones in the select list.
        while (q.next())
            for (int c = 0; c < 5; ++c)
                chars += q.text(c).size();
        benchmark::DoNotOptimize(chars);
    }
}

void BM_SearchYear(benchmark::State &state)
{
    search(state, kYear);
}
BENCHMARK(BM_SearchYear)
    ->Arg(SQLite)
    ->Arg(PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_PlainSqlYear(benchmark::State &state)
{
    plainSql(state, QString(), {});
}
BENCHMARK(BM_PlainSqlYear)
    ->Arg(SQLite)
    ->Arg(PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The window's search: the year into the history grid, columns fitted.
void BM_SearchYearIntoWindow(benchmark::State &state)
{
    Db *db = database(state);
    if (!db)
        return;
    TfrmData data;
    // The window reads through the global frmData, so it gets its own connection to the same
    // database, opened from the description.
    data.setConnection(Db::open(databases[state.range(0)]->description()));
    TfrmData *previous = frmData;
    frmData = &data;
    {
        TfrmSMS window;
        window.dtpfrom->setDate(kYear.days.from);
        window.dtpend->setDate(kYear.days.to);
        for (auto _ : state)
            window.LoadHistory();
        // One row is taken off the grid's count to compare with the rows counter of BM_SearchYear.
        state.counters["rows"] = window.advgrid->rowCount() - 1;
    }
    frmData = previous;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_SearchYearIntoWindow)
    ->Arg(SQLite)
    ->Arg(PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_SearchYearTwoWords(benchmark::State &state)
{
    search(state, kYearWords);
}
BENCHMARK(BM_SearchYearTwoWords)
    ->Arg(SQLite)
    ->Arg(PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_PlainSqlYearTwoWords(benchmark::State &state)
{
    QString condition;
    Params params;
    // Each word adds one group of four ORed likes, and the groups are ANDed together. Each group
    // needs four copies of the pattern, so two words plus the two dates make ten parameters.
    for (const char *w : {"%138%", "%成功%"}) {
        condition += QStringLiteral(" and (upper(FSendTime) like upper(?) escape '\\' or "
                                    "upper(FSendPhone) like upper(?) escape '\\' or "
                                    "upper(FSendContent) like upper(?) escape '\\' or "
                                    "upper(FSendResult) like upper(?) escape '\\')");
        for (int i = 0; i < 4; ++i)
            params << QString::fromUtf8(w);
    }
    plainSql(state, condition, params);
}
BENCHMARK(BM_PlainSqlYearTwoWords)
    ->Arg(SQLite)
    ->Arg(PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rc = bench::runSpecified(argc, argv);
    // The databases are released while QApplication still exists. As globals they would otherwise
    // be destroyed only after main returns.
    databases[0].reset();
    databases[1].reset();
    return rc;
}
