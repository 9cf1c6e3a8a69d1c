#pragma once
// What the benchmark programs of windows share: the process's peak memory for the counters, and
// a main that runs the cases inside a QApplication on the offscreen platform.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace vorda::bench {

// The process's peak resident memory so far, in MB.
inline double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0; // kilobytes on Linux
}

inline int runWithApplication(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vorda::bench
