// One running program per user and program folder: the guard itself, then the real program
// started twice against the same folder.
#include "app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace vorda;

namespace {

QString readTrace(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Waits, while serving this process's events, until the trace holds the text.
bool waitForTrace(const QString &path, const QString &text, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (readTrace(path).contains(text))
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

TEST(SingleInstance, NamesDifferByProgramFolder)
{
    QTemporaryDir a, b;
    EXPECT_EQ(SingleInstance::serverName(a.path()),
              SingleInstance::serverName(a.path() + QStringLiteral("/")));
    EXPECT_NE(SingleInstance::serverName(a.path()), SingleInstance::serverName(b.path()));
    EXPECT_TRUE(SingleInstance::serverName(a.path()).contains(QLatin1String(kInstanceGuid)));
}

TEST(SingleInstance, SecondGuardOfTheSameFolderNeverWaitsLong)
{
    QTemporaryDir folder, other;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.start(), SingleInstance::Role::Primary);

    // The running one cannot answer here (this thread is busy asking): the asker gives up in
    // bounded time instead of waiting for ever.
    SingleInstance second(folder.path());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(second.start(300), SingleInstance::Role::NoAnswer);
    EXPECT_LT(t.elapsed(), 1500);

    SingleInstance elsewhere(other.path());
    EXPECT_EQ(elsewhere.start(300), SingleInstance::Role::Primary);
}

TEST(SingleInstance, FolderIsFreeAgainWhenTheFirstEnds)
{
    QTemporaryDir folder;
    {
        SingleInstance first(folder.path());
        ASSERT_EQ(first.start(), SingleInstance::Role::Primary);
    }
    SingleInstance next(folder.path());
    EXPECT_EQ(next.start(300), SingleInstance::Role::Primary);
}

// The program itself, twice against one program folder: the first waits at its login window;
// the second must end within 2 s, and the first brings its login window to the front.
TEST(SingleInstance, SecondProgramEndsAndTheFirstComesToTheFront)
{
    QTemporaryDir home;
    const QString trace = home.path() + QStringLiteral("/instance.trace");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORDA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VORDA_INSTANCE_TRACE"), trace);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VORDA_EXECUTABLE), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(waitForTrace(trace, QStringLiteral("primary"), 10000)) << readTrace(trace);
    // Wait until it answers from its login window (the guard's own question, as a second start
    // asks it).
    QElapsedTimer up;
    up.start();
    while (SingleInstance::askRunning(home.path(), 1000) != SingleInstance::Role::Secondary)
        ASSERT_LT(up.elapsed(), 20000) << "the first program never showed its login window";
    ASSERT_EQ(readTrace(trace).count(QStringLiteral("activated FRMLOGIN")), 1) << readTrace(trace);

    QProcess second;
    second.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    second.start(QStringLiteral(VORDA_EXECUTABLE), {});
    ASSERT_TRUE(second.waitForStarted(5000));
    const bool ended = second.waitForFinished(2000);
    const qint64 took = t.elapsed();
    if (!ended)
        second.kill();
    EXPECT_TRUE(ended) << "the second program still ran after " << took << " ms";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The first brought its login window to the front for the second start.
    QElapsedTimer answered;
    answered.start();
    while (readTrace(trace).count(QStringLiteral("activated FRMLOGIN")) < 2 &&
           answered.elapsed() < 2000)
        QThread::msleep(20);
    EXPECT_EQ(readTrace(trace).count(QStringLiteral("activated FRMLOGIN")), 2) << readTrace(trace);
    EXPECT_EQ(readTrace(trace).count(QStringLiteral("primary")), 1);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(5000);
}
