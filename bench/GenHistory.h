#pragma once
// A three-year history database made by vorda_gen, for the benchmarks that need one. The
// program's path comes from the build (VORDA_GEN_EXECUTABLE).

#include <QProcess>
#include <QString>

#include <cstdio>

// Writes the history into `file` (a SQLite file, which must not exist yet) and returns `file`;
// a failure ends the benchmark program.
inline QString GenerateHistory(const QString &file)
{
    std::fprintf(stderr, "generating a three-year history with vorda_gen ...\n");
    QProcess gen;
    gen.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gen.start(QStringLiteral(VORDA_GEN_EXECUTABLE),
              {QStringLiteral("--years"), QStringLiteral("3"), file});
    if (!gen.waitForFinished(-1) || gen.exitStatus() != QProcess::NormalExit || gen.exitCode() != 0)
        qFatal("vorda_gen failed");
    return file;
}
