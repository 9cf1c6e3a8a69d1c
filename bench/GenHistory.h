#pragma once
// A three-year history database made by vorda_gen, for the benchmarks that need one. The
// program's path comes from the build (VORDA_GEN_EXECUTABLE).

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "db/Upgrade.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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

// The history a benchmark of windows runs on: the SQLite file VORDA_BENCH_HISTORY names, else
// one generated once for the run in a temporary folder.
inline QString HistoryFile()
{
    if (!qEnvironmentVariableIsEmpty("VORDA_BENCH_HISTORY"))
        return qEnvironmentVariable("VORDA_BENCH_HISTORY");
    static QTemporaryDir dir;
    return GenerateHistory(dir.path() + QStringLiteral("/history.db"));
}

// The history (or a copy of it, `file`) opened as the program opens its database (a history made
// by an older program gets what this one reads), the parameters loaded and the administrator
// logged in.
inline void OpenHistory(vorda::TfrmData &data, const QString &file = HistoryFile())
{
    using namespace vorda;
    data.setConnection(Db::open(file));
    frmData = &data;
    RunDatabaseUpgrade(data.db());
    SysParas = TSysParas{};
    InitProgramTexts();
    LoadSysParas(data.db());
    SysParas.UserName = QStringLiteral("系统管理员");
    SysParas.IfAdmin = QStringLiteral("1");
    // Rights are read from the user's row at every check.
    SysParas.UserID = data.db().scalarText(
        QStringLiteral("select FUserID from cq_user where FUserName=?"), {SysParas.UserName});
}
