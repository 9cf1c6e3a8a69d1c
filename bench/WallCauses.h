#pragma once
// Where a run's wall-clock time went besides this thread's processor time: the bytes the process
// read from disk (not from the page cache) and, on PostgreSQL, the processor time of the server
// process that answered the connection (the cluster runs on the same machine). A run whose wall
// time is far above the sum of these waited for a processor on a busy machine.

#include "BenchSupport.h"

#include <QFile>
#include <QString>

#include <unistd.h>

namespace vorda::bench {

// The bytes this process has had read from storage so far, in MB.
inline double DiskReadMb()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("read_bytes:"))
            return line.mid(11).trimmed().toDouble() / (1024.0 * 1024.0);
    return 0;
}

// User and system processor time of a process of this machine, in seconds (0 when unknown).
inline double ProcessCpuSeconds(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name in parentheses; utime and stime are the 12th and 13th.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return 0;
    return (f[11].toDouble() + f[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Sums what a side of a case cost beyond its own thread: wrap its run with measure().
struct WallCauses {
    double diskMb = 0;
    double serverCpu = 0;
    template <typename Run> void measure(qint64 serverPid, Run &&run)
    {
        const double disk0 = DiskReadMb();
        const double cpu0 = ProcessCpuSeconds(serverPid);
        run();
        diskMb += DiskReadMb() - disk0;
        serverCpu += ProcessCpuSeconds(serverPid) - cpu0;
    }
    void report(benchmark::State &state, const char *side) const
    {
        const double n = state.iterations() > 0 ? double(state.iterations()) : 1;
        state.counters[std::string(side) + "_disk_mb"] = diskMb / n;
        state.counters[std::string(side) + "_server_cpu_ms"] = serverCpu / n * 1e3;
    }
};

} // namespace vorda::bench
