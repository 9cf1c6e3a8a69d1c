#pragma once
// What the benchmark programs share: the process's peak memory for the counters, and a main
// that runs the cases inside a QCoreApplication, or a QApplication on the offscreen platform for
// the benchmarks of windows.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace vorda::bench {

// The engine a benchmark case runs on, as its argument.
enum EngineArg { SQLite = 0, PostgreSQL = 1 };

// The PostgreSQL server the benchmarks make their databases on: VORDA_BENCH_PG, else the test
// cluster of VORDA_TEST_PG.
inline QString pgServer()
{
    const QString bench = qEnvironmentVariable("VORDA_BENCH_PG");
    return bench.isEmpty() ? qEnvironmentVariable("VORDA_TEST_PG") : bench;
}

// The process's peak resident memory so far, in MB.
inline double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Runs the cases named on the command line; the application object must exist.
inline int runSpecified(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int runWithCoreApplication(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runSpecified(argc, argv);
}

inline int runWithApplication(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runSpecified(argc, argv);
}

} // namespace vorda::bench
