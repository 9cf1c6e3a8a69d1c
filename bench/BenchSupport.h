#pragma once
// What the benchmark programs share: the process's peak memory for the counters, and a main
// that runs the cases inside a QCoreApplication, or a QApplication on the offscreen platform for
// the benchmarks of windows.

#include "base/ProcessMemory.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

// The peak resident memory of one part of a case, where the program and the plain client run
// in the same process: start() forgets the process's peak so far (Linux keeps a high-water mark
// that can be reset), stop() reads the peak since. first() is the peak of the first part run,
// before the other side ran at all: memory the other side freed may stay with the process and
// count in later peaks.
class PeakRss {
public:
    void start() { std::ofstream("/proc/self/clear_refs") << "5"; }
    void stop()
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) {
                const double mb = std::stod(line.substr(6)) / 1024.0; // kB
                if (first_ == 0)
                    first_ = mb;
                highest_ = std::max(highest_, mb);
            }
    }
    double first() const { return first_; }
    double highest() const { return highest_; }

private:
    double first_ = 0, highest_ = 0;
};

// What the cases keep for the whole run (a database above all) is let go by these, last one
// first, after the cases and while the application still exists: a database closed after the
// application is gone finds its SQL driver unloaded and crashes the program at exit.
inline std::vector<std::function<void()>> &runEndActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

inline void AtRunEnd(std::function<void()> action)
{
    runEndActions().push_back(std::move(action));
}

// Runs the cases named on the command line; the application object must exist.
inline int runSpecified(int argc, char **argv)
{
    KeepLargeBlocksMapped(); // as the program does
    KeepOneMemoryPool();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto &actions = runEndActions();
    while (!actions.empty()) {
        const std::function<void()> action = std::move(actions.back());
        actions.pop_back();
        action();
    }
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

// Runs the events of the benchmark's windows until `done`.
inline void runUntil(const std::function<bool()> &done)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    tick.start(1);
    loop.exec();
}

} // namespace vorda::bench
