// One running program per user and program folder: the guard itself, then the real program
// started twice against the same folder.
#include "app/SingleInstance.h"

#include "support/AsAnotherUser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

// The program itself, started against one temporary program folder that records its trace.
class ProgramFolderRuns {
public:
    QString trace() const { return home_.path() + QStringLiteral("/instance.trace"); }
    QString home() const { return home_.path(); }
    bool start(QProcess &p) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORDA_HOME"), home_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VORDA_INSTANCE_TRACE"), trace());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VORDA_EXECUTABLE), {});
        return p.waitForStarted(5000);
    }
    // Until the program running there answers from its login window (the guard's own
    // question, as a second start asks it).
    bool waitUntilAnswering() const
    {
        QElapsedTimer up;
        up.start();
        while (SingleInstance::askRunning(home_.path(), 1000) != SingleInstance::Role::Secondary)
            if (up.elapsed() > 20000)
                return false;
        return true;
    }

private:
    QTemporaryDir home_;
};

// A guard that became the running program in a folder of its own, counting the requests to
// come to the front it served.
struct CountingGuard {
    explicit CountingGuard(const SingleInstance::Limits &limits = {})
    {
        guard.setLimits(limits);
        guard.setActivationHandler([this] {
            ++activations;
            return QString();
        });
        primary = guard.start() == SingleInstance::Role::Primary;
    }
    QString name() const { return SingleInstance::serverName(folder.path()); }

    QTemporaryDir folder;
    SingleInstance guard{folder.path()};
    int activations = 0;
    bool primary = false;
};

// A plain client socket, as any local process can make one; non-blocking once connected.
int rawConnect(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Reads what has arrived; true when the other side has closed the connection.
bool drain(int fd, QByteArray *into = nullptr)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            return true;
        if (n < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
        if (into)
            into->append(buffer, n);
    }
}

} // namespace

TEST(SingleInstance, NamesDifferByProgramFolder)
{
    QTemporaryDir a, b;
    EXPECT_EQ(SingleInstance::serverName(a.path()),
              SingleInstance::serverName(a.path() + QStringLiteral("/")));
    EXPECT_NE(SingleInstance::serverName(a.path()), SingleInstance::serverName(b.path()));
    EXPECT_TRUE(SingleInstance::serverName(a.path()).contains(QLatin1String(kInstanceGuid)));

    // The names lie in a folder that only this user can enter.
    const QString folder = QFileInfo(SingleInstance::serverName(a.path())).path();
    EXPECT_EQ(folder, SingleInstance::privateFolder());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

// A runtime folder that is not safely this user's is not used.
TEST(SingleInstance, AnUnsafeRuntimeFolderIsPassedOver)
{
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    QTemporaryDir runtime, elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), runtime.path() + QStringLiteral("/vorda")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = SingleInstance::privateFolder();
    if (had)
        qputenv("XDG_RUNTIME_DIR", previous);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(folder.startsWith(runtime.path())) << folder.toStdString();
    EXPECT_FALSE(folder.startsWith(elsewhere.path())) << folder.toStdString();
}

TEST(SingleInstance, PeerCredentialsTellTheUserApart)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(SingleInstance::peerIsCurrentUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);

    if (::geteuid() != 0)
        GTEST_SKIP() << "a connection from another user needs root to make";
    // A listener anyone may reach; the connection comes from the user "nobody".
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0777);
    const QString path = open.path() + QStringLiteral("/open.sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(),
                 sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::chmod(address.sun_path, 0777);
    ASSERT_EQ(::listen(listener, 4), 0);
    const int code = vorda::test::AsAnotherUser([&] {
        const int fd = rawConnect(path);
        return fd >= 0 ? 0 : 1;
    });
    ASSERT_EQ(code, 0);
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_FALSE(SingleInstance::peerIsCurrentUser(accepted));
    ::close(accepted);
    ::close(listener);
}

// Another user can neither reach the running program nor make it do anything.
TEST(SingleInstance, AnotherUserCannotReachTheRunningProgram)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running as another user needs root";
    CountingGuard first;
    ASSERT_TRUE(first.primary);
    const QString name = first.name();
    const int code = vorda::test::AsAnotherUser([&] {
        const int fd = rawConnect(name);
        if (fd >= 0) {
            ::send(fd, "ACTIVATE\n", 9, MSG_NOSIGNAL);
            return 1;
        }
        return errno == EACCES ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(first.activations, 0);
}

// What one local process can do to the running program is bounded: a request that never ends,
// a connection that stays silent, many connections at once.
TEST(SingleInstance, FloodsSilenceAndCrowdsAreCutOff)
{
    SingleInstance::Limits limits;
    limits.idleMs = 300;
    limits.maxConnections = 3;
    CountingGuard first(limits);
    ASSERT_TRUE(first.primary);
    const QString name = first.name();

    // A request of a megabyte without an end.
    {
        const int fd = rawConnect(name);
        ASSERT_GE(fd, 0);
        const QByteArray chunk(64 * 1024, 'A');
        qint64 sent = 0;
        bool cut = false;
        QElapsedTimer t;
        t.start();
        while (!cut && sent < 1024 * 1024 && t.elapsed() < 20000) {
            const ssize_t n =
                ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += n;
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
                cut = true;
            else
                QTest::qWait(5);
            cut = cut || drain(fd);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return cut || (cut = drain(fd)); }, 20000))
            << "the flood was still read after " << sent << " bytes";
        ::close(fd);
    }

    // A connection that says nothing.
    {
        const int fd = rawConnect(name);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return drain(fd); }, 20000));
        ::close(fd);
    }

    // More connections than allowed: the ones beyond the limit are closed at once.
    {
        SingleInstance::Limits patient = limits;
        patient.idleMs = 60000;
        first.guard.setLimits(patient);
        std::vector<int> fds;
        for (int i = 0; i < 5; ++i) {
            fds.push_back(rawConnect(name));
            ASSERT_GE(fds.back(), 0);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return drain(fds[3]) && drain(fds[4]); }, 20000));
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(drain(fds[size_t(i)])) << "connection " << i << " is within the limit";
        for (const int fd : fds)
            ::close(fd);
        first.guard.setLimits(limits);
    }

    // The program still answers a proper request.
    EXPECT_EQ(first.activations, 0);
    QByteArray answer;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const int fd = rawConnect(name);
            if (fd < 0)
                return false;
            ::send(fd, "ACTIVATE\n", 9, MSG_NOSIGNAL);
            answer.clear();
            const bool ended =
                QTest::qWaitFor([&] { return drain(fd, &answer) || answer.contains('\n'); }, 5000);
            ::close(fd);
            return ended && answer == "OK\n";
        },
        20000))
        << answer.toStdString();
    EXPECT_GE(first.activations, 1);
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

// Another local user who creates the guard's folder name in the shared temporary folder first
// neither stops the program nor gets its socket: the folder in the home folder serves; with no
// folder of its own at all the guard says it is unavailable, and the program starts anyway.
TEST(SingleInstance, AFolderTakenByAnotherUserFirstStopsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder owned by another user";
    // Short names: a socket's path must fit in 107 bytes.
    QTemporaryDir tmp(QStringLiteral("/tmp/t-XXXXXX")), home(QStringLiteral("/tmp/h-XXXXXX"));
    QTemporaryDir program;
    const QString squatted = tmp.path() + QStringLiteral("/vorda-%1").arg(::geteuid());
    ASSERT_EQ(::mkdir(QFile::encodeName(squatted).constData(), 0777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(squatted).constData(), 65534, 65534), 0);
    const QString othersHome = tmp.path() + QStringLiteral("/nobody");
    ASSERT_EQ(::mkdir(QFile::encodeName(othersHome).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(othersHome).constData(), 65534, 65534), 0);

    struct Saved {
        const char *name;
        bool had;
        QByteArray value;
    };
    std::vector<Saved> saved;
    for (const char *n : {"XDG_RUNTIME_DIR", "HOME", "TMPDIR"})
        saved.push_back({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    struct Case {
        const char *what;
        QString home;
        QString folder; // empty: none to be had
    };
    const Case cases[] = {
        {"own home folder", home.path(), home.path() + QStringLiteral("/.vorda-run")},
        {"home folder of another user", othersHome, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("HOME", QFile::encodeName(c.home));
        EXPECT_EQ(SingleInstance::privateFolder(), c.folder);
        SingleInstance guard(program.path());
        const SingleInstance::Role role = guard.start(300);
        if (c.folder.isEmpty()) {
            EXPECT_EQ(role, SingleInstance::Role::Unavailable);
            EXPECT_TRUE(guard.messageFor(role).contains(QStringLiteral("程序仍然启动")));
        } else {
            EXPECT_EQ(role, SingleInstance::Role::Primary);
            EXPECT_TRUE(SingleInstance::serverName(program.path()).startsWith(c.folder));
        }
    }
    for (const Saved &v : saved)
        v.had ? qputenv(v.name, v.value) : qunsetenv(v.name);
    // Nothing was made inside the folder the other user owns.
    EXPECT_TRUE(QDir(squatted).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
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
    ProgramFolderRuns runs;
    const QString trace = runs.trace();
    QProcess first;
    ASSERT_TRUE(runs.start(first));
    ASSERT_TRUE(waitForTrace(trace, QStringLiteral("primary"), 10000)) << readTrace(trace);
    // On a busy machine a question may time out and be asked again, so activations are
    // counted from here on, not from the start.
    ASSERT_TRUE(runs.waitUntilAnswering()) << "the first program never showed its login window";
    ASSERT_GE(readTrace(trace).count(QStringLiteral("activated FRMLOGIN")), 1) << readTrace(trace);

    // Activations traced so far, once no question of ours is still on its way.
    const int before = readTrace(trace).count(QStringLiteral("activated FRMLOGIN"));

    QProcess second;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(runs.start(second));
    const bool ended = second.waitForFinished(5000);
    const qint64 took = t.elapsed();
    if (!ended)
        second.kill();
    EXPECT_TRUE(ended) << "the second program still ran after " << took << " ms";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The first brought its login window to the front for the second start.
    QElapsedTimer answered;
    answered.start();
    while (readTrace(trace).count(QStringLiteral("activated FRMLOGIN")) <= before &&
           answered.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_GT(readTrace(trace).count(QStringLiteral("activated FRMLOGIN")), before)
        << readTrace(trace);
    EXPECT_EQ(readTrace(trace).count(QStringLiteral("primary")), 1);
    EXPECT_FALSE(readTrace(trace).contains(QStringLiteral("message "))) << readTrace(trace);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(5000);
}

// The running program is stopped (hung): a second start does not end in silence but says so.
TEST(SingleInstance, ASecondStartThatGetsNoAnswerSaysSo)
{
    ProgramFolderRuns runs;
    const QString trace = runs.trace();
    QProcess first;
    ASSERT_TRUE(runs.start(first));
    ASSERT_TRUE(runs.waitUntilAnswering()) << "the first program never showed its login window";
    ::kill(pid_t(first.processId()), SIGSTOP);

    QProcess second;
    ASSERT_TRUE(runs.start(second));
    // It shows its message (and waits for the user): the trace says which.
    EXPECT_TRUE(waitForTrace(
        trace, QStringLiteral("message 衡舟销售管理系统已经在运行，但它没有响应"), 20000))
        << readTrace(trace);
    second.kill();
    second.waitForFinished(5000);
    ::kill(pid_t(first.processId()), SIGCONT);
    first.kill();
    first.waitForFinished(5000);
}
