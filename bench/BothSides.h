#pragma once
// A history as the comparing benchmarks read it: through the program (its data module) and
// through the engine's own client, opened once per engine and run.

#include "BenchSupport.h"
#include "base/DataModule.h"

#include "GenHistory.h"
#include "PlainSql.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vorda::bench {

struct BothSidesHistory {
    TfrmData data;
    sqlite3 *lite = nullptr;
    PGconn *pg = nullptr;
    QString skipReason; // why the engine's cases are skipped
};

// Opens both sides on engine `which` (the SQLite history file, or the PostgreSQL database of
// VORDA_BENCH_PG), then `pick` chooses what the cases need. Whatever fails, the reason is kept
// in skipReason instead.
template <class H, class Pick> H *OpenBothSides(int which, Pick pick)
{
    auto h = std::make_unique<H>();
    try {
        const QString description =
            OpenPlainClient(which == EngineArg::SQLite ? HistoryFile() : QString(), h->lite, h->pg);
        if (description.isEmpty()) {
            h->skipReason = QStringLiteral("VORDA_BENCH_PG is not set");
            return h.release();
        }
        OpenHistory(h->data, description);
        pick(*h);
    } catch (const std::exception &e) {
        h->skipReason = QString::fromUtf8(e.what());
    }
    return h.release();
}

// Engine `which`'s history, opened by `open` on first use; the data module is pointed at it.
template <class H> H &CachedHistory(int which, H *(*open)(int))
{
    static H *engines[2] = {nullptr, nullptr};
    if (!engines[which])
        engines[which] = open(which);
    frmData = &engines[which]->data;
    return *engines[which];
}

// The statements one search sends (the report's, the log row's, the transaction's), counted on
// an untimed search after the timed ones; VORDA_BENCH_SHOW_SQL=1 prints them, each with the
// milliseconds from its start to the next one's (or to the end of the search): the statement
// and what the program did with its rows.
inline int StatementsOf(Db &db, const std::function<void()> &search)
{
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<Clock::time_point, QString>> seen;
    db.setStatementObserver(
        [&](const QString &sql) { seen.emplace_back(Clock::now(), sql.simplified().left(160)); });
    const auto start = Clock::now();
    search();
    const auto end = Clock::now();
    db.setStatementObserver({});
    if (qEnvironmentVariableIntValue("VORDA_BENCH_SHOW_SQL") == 1) {
        const auto ms = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        fprintf(stderr, "  %.2f ms before the first statement\n",
                ms(start, seen.empty() ? end : seen.front().first));
        for (size_t i = 0; i < seen.size(); ++i)
            fprintf(stderr, "  %8.2f ms sql: %s\n",
                    ms(seen[i].first, i + 1 < seen.size() ? seen[i + 1].first : end),
                    qPrintable(seen[i].second));
    }
    return int(seen.size());
}

} // namespace vorda::bench
