#pragma once
// Workstations as separate processes of a probe program, for the tests that run several at once
// on one database: each is started, then waited for, and must end its output with "ok".
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace vorda::test {

// How many documents each workstation saves: `variable` from the environment for a full run,
// else the few the suite saves.
inline int ConcurrentCount(const char *variable, int suite)
{
    return qEnvironmentVariableIsEmpty(variable) ? suite : qEnvironmentVariableIntValue(variable);
}

inline std::unique_ptr<QProcess> StartWorkstation(const QString &probe, const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(probe, args);
    return p;
}

// Waits for the workstation (a last guard of minutes, for a loaded machine) and checks it said
// "ok" last.
inline void FinishWorkstation(QProcess &p)
{
    ASSERT_TRUE(p.waitForFinished(280000)) << "a workstation did not finish";
    const QString out = QString::fromUtf8(p.readAll()).trimmed();
    EXPECT_TRUE(out.endsWith(QLatin1String("ok"))) << out.toStdString();
}

} // namespace vorda::test
