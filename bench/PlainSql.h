#pragma once
// The plain side of the benchmarks that compare the program with the engine: a statement run
// straight on the engine's own client library (sqlite3 / libpq), every value of every row read
// as text; and the alternation of a program run and a plain run, so a busy machine slows both
// alike. The time of a case is the program's; the counters give both means (ms, wall clock and
// this thread's CPU time) and the ratio of the wall-clock means.

#include "base/SqliteWords.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorda::bench {

// Opens the engine's own client on the history the program reads: the SQLite file when
// `sqliteFile` is given, else the PostgreSQL database VORDA_BENCH_PG describes (libpq takes the
// "host=… dbname=…" form and the URL form alike). Returns what the program is to open, or an
// empty text when VORDA_BENCH_PG is not set; throws when the client cannot connect.
inline QString OpenPlainClient(const QString &sqliteFile, sqlite3 *&lite, PGconn *&pg)
{
    if (!sqliteFile.isEmpty()) {
        if (sqlite3_open_v2(sqliteFile.toUtf8().constData(), &lite, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(lite));
        sqlite3_busy_timeout(lite, 10000);
        // The program's statements search words with its own function, which the plain
        // client runs as the program's connection does.
        RegisterSqliteWords(lite);
        return sqliteFile;
    }
    const QString description = qEnvironmentVariable("VORDA_BENCH_PG");
    if (description.isEmpty())
        return {};
    pg = PQconnectdb(description.toUtf8().constData());
    if (PQstatus(pg) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(pg));
    return description;
}

// '?' placeholders in the program's statements; libpq numbers them.
inline std::string pgText(const QString &sql)
{
    QString out;
    int n = 0;
    for (QChar c : sql)
        out += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(c);
    return out.toStdString();
}

inline long long PlainRun(sqlite3 *lite, PGconn *pg, const QString &sql, const QStringList &params)
{
    long long values = 0;
    if (lite) {
        sqlite3_stmt *st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(lite, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(lite));
        std::vector<QByteArray> bound;
        for (int i = 0; i < params.size(); ++i) {
            bound.push_back(params[i].toUtf8());
            sqlite3_bind_text(st, i + 1, bound.back().constData(), int(bound.back().size()),
                              SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int i = 0; i < n; ++i)
                values += sqlite3_column_text(st, i) != nullptr;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(lite));
        return values;
    }
    std::vector<QByteArray> bound;
    std::vector<const char *> ptrs;
    for (const QString &p : params)
        bound.push_back(p.toUtf8());
    for (const QByteArray &b : bound)
        ptrs.push_back(b.constData());
    PGresult *r = PQexecParams(pg, pgText(sql).c_str(), int(ptrs.size()), nullptr, ptrs.data(),
                               nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(message);
    }
    for (int row = 0; row < PQntuples(r); ++row)
        for (int col = 0; col < PQnfields(r); ++col)
            values += PQgetvalue(r, row, col)[0] != '\0';
    PQclear(r);
    return values;
}

struct Side {
    std::function<void()> run;
    std::function<void()> before, after; // untimed
};

inline Side timedOnly(std::function<void()> run)
{
    Side side;
    side.run = std::move(run);
    return side;
}

// Runs each side once, untimed, before the pairs are timed. The program runs first in every
// pair, and after other work (another case, a copy of the history, a build) the first read of
// the pages comes from disk or from outside the server's small shared buffers: that wait fell
// on the program alone (the year's goods-in lines on SQLite read 121 MB from disk in their
// first run, 2.9 times the plain's time against 1.09 warm).
template <typename Program, typename Plain>
void WarmBoth(const QString &skipReason, Program &&program, Plain &&plain)
{
    if (!skipReason.isEmpty())
        return;
    program();
    plain();
}

// The mean wall time of `runs` runs, in milliseconds: a statement timed after a case, beside
// it, for reference.
inline double MeanWallMs(int runs, const std::function<void()> &run)
{
    double took = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        took += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    return took / runs * 1e3;
}

inline void RunAlternately(benchmark::State &state, const QString &skipReason, const Side &program,
                           const Side &plain)
{
    if (!skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(skipReason));
        return;
    }
    using Clock = std::chrono::steady_clock;
    // CPU time of this thread as well: SQLite works in it, so on a busy machine its CPU time
    // shows the work where the wall-clock time also shows the wait for a processor.
    auto cpuNow = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    };
    struct Took {
        double wall, cpu;
    };
    auto timed = [&](const Side &side) {
        if (side.before)
            side.before();
        const double c0 = cpuNow();
        const auto t0 = Clock::now();
        side.run();
        const Took took{std::chrono::duration<double>(Clock::now() - t0).count(), cpuNow() - c0};
        if (side.after)
            side.after();
        return took;
    };
    Took programTotal{0, 0}, plainTotal{0, 0};
    try {
        for (auto _ : state) {
            const Took t = timed(program);
            const Took p = timed(plain);
            programTotal.wall += t.wall;
            programTotal.cpu += t.cpu;
            plainTotal.wall += p.wall;
            plainTotal.cpu += p.cpu;
            state.SetIterationTime(t.wall);
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    const double n = double(state.iterations());
    state.counters["program_ms"] = programTotal.wall / n * 1e3;
    state.counters["plain_ms"] = plainTotal.wall / n * 1e3;
    state.counters["program_cpu_ms"] = programTotal.cpu / n * 1e3;
    state.counters["plain_cpu_ms"] = plainTotal.cpu / n * 1e3;
    state.counters["ratio"] = plainTotal.wall > 0 ? programTotal.wall / plainTotal.wall : 0;
}

} // namespace vorda::bench
