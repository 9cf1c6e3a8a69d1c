// Start-up times as the user sees them:
//   - process start to the login window shown: the program started as its own process; it
//     counts as shown when the running program answers a request to come to the front, which
//     it does from the login window's event loop (the single-instance guard's own protocol);
//   - login to the main window shown: from the click on 登录 (connect, check the user) through
//     the start-up after the login (plugins, database upgrade step, system parameters, timers,
//     pictures) to the maximised main window after its first round of events.
// Each on a new database and on a three-year history made by vorda_gen; the login case also
// on a first start, where the login creates the database. With VORDA_BENCH_PG (a PostgreSQL
// database filled by vorda_gen) also on that history, over the server's local socket and over
// an emulated link of 20 ms round-trip time (bench/LinkProxy.h).
//   - BM_LoginPhases: the login's steps one by one, as the login and the start-up after it run
//     them, each with its wall time, this thread's processor time and its round trips
//     (counters <phase>_ms, <phase>_cpu_ms, <phase>_trips; the window's share of
//     BM_LoginToMainWindow is what the phases leave of its time).
//
// Run: bench_startup [--benchmark_filter=...]. The platform is offscreen unless QT_QPA_PLATFORM
// says otherwise. VORDA_BENCH_HISTORY names an existing history database (SQLite file) to use
// instead of generating one first.

#include "BenchSupport.h"
#include "LinkProxy.h"
#include "WallCauses.h"
#include "app/DatabaseSetup.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/frmlogin.h"
#include "app/frmmain2.h"
#include "base/DataModule.h"
#include "base/LoginThrottle.h"
#include "base/Password.h"
#include "base/SysParas.h"
#include "ui/Msg.h"

#include "GenHistory.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

using namespace vorda;

namespace {

enum DatabaseKind { FirstStart = 0, NewDatabase = 1, History = 2, PgHistory = 3, PgLink = 4 };

const char *kindName(int kind)
{
    switch (kind) {
    case FirstStart:
        return "first start";
    case NewDatabase:
        return "new database";
    case History:
        return "3 years";
    case PgHistory:
        return "3 years, PostgreSQL";
    default:
        return "3 years, PostgreSQL over a 20 ms link";
    }
}

// The PostgreSQL description of VORDA_BENCH_PG reached through the 20 ms link, one proxy for
// the run.
QString throughLink(const QString &description)
{
    static std::unique_ptr<bench::LinkProxy> proxy;
    static QString where;
    if (!proxy) {
        where = bench::ThroughLink(description, proxy);
        bench::AtRunEnd([] { proxy.reset(); });
    }
    return where;
}

bool isPg(int kind)
{
    return kind == PgHistory || kind == PgLink;
}

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A new database as the program itself creates it on a first start: one login in an empty
// program folder.
QString createNewDatabase(const QString &file)
{
    QTemporaryDir home;
    qputenv("VORDA_HOME", home.path().toLocal8Bit());
    {
        TfrmData data;
        frmData = &data;
        TFRMLOGIN login;
        login.show();
        login.edUser->setEditText(QStringLiteral("系统管理员"));
        login.btnLoginClick();
        frmData = nullptr;
    }
    if (!QFile::copy(home.path() + QStringLiteral("/data/vorda.db"), file))
        qFatal("the first login made no database");
    return file;
}

// The database file a program folder of the kind starts from; empty for a first start.
QString databaseFile(int kind)
{
    if (kind == FirstStart)
        return QString();
    if (isPg(kind)) {
        const QString pg = qEnvironmentVariable("VORDA_BENCH_PG");
        return kind == PgLink ? throughLink(pg) : pg;
    }
    if (kind == History && !qEnvironmentVariableIsEmpty("VORDA_BENCH_HISTORY"))
        return qEnvironmentVariable("VORDA_BENCH_HISTORY");
    static const QString newDb = createNewDatabase(scratch().path() + QStringLiteral("/new.db"));
    if (kind == NewDatabase)
        return newDb;
    static const QString history =
        GenerateHistory(scratch().path() + QStringLiteral("/history.db"));
    return history;
}

// A program folder whose setting.ini names the database of the kind (none yet for a first
// start, which creates data/vorda.db) and proposes the administrator as the user.
std::unique_ptr<QTemporaryDir> makeHome(int kind)
{
    auto home = std::make_unique<QTemporaryDir>();
    QByteArray ini = "[DATA]\nUSERNAME=系统管理员\n";
    const QString database = databaseFile(kind);
    if (!database.isEmpty())
        ini += "PATH=" + database.toUtf8() + "\n[NET]\nTYPE=0\n";
    QFile file(home->path() + QStringLiteral("/setting.ini"));
    if (file.open(QIODevice::WriteOnly))
        file.write(ini);
    return home;
}

// PostgreSQL kinds without a server to run on are skipped.
bool usable(benchmark::State &state, int kind)
{
    if (isPg(kind) && qEnvironmentVariableIsEmpty("VORDA_BENCH_PG")) {
        state.SkipWithError("VORDA_BENCH_PG is not set");
        return false;
    }
    return true;
}

void BM_ProcessStartToLogin(benchmark::State &state)
{
    const int kind = int(state.range(0));
    if (!usable(state, kind))
        return;
    const auto home = makeHome(kind);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORDA_HOME"), home->path());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    double programCpu = 0; // the started program's own processor time
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        program.start(QStringLiteral(VORDA_EXECUTABLE), {});
        bool shown = false;
        while (!shown && t.elapsed() < 30000) {
            shown =
                SingleInstance::askRunning(home->path(), 5000) == SingleInstance::Role::Secondary;
            if (!shown)
                QThread::usleep(500);
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        programCpu += bench::ProcessCpuSeconds(program.processId());
        if (!shown)
            state.SkipWithError("the login window did not appear");
        program.kill();
        program.waitForFinished();
    }
    state.counters["program_cpu_ms"] = programCpu / double(state.iterations()) * 1e3;
    state.SetLabel(kindName(kind));
}
BENCHMARK(BM_ProcessStartToLogin)
    ->Arg(NewDatabase)
    ->Arg(History)
    ->Arg(PgHistory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_LoginToMainWindow(benchmark::State &state)
{
    const int kind = int(state.range(0));
    if (!usable(state, kind))
        return;
    Msg::Script noBoxes; // a message would be a failure here; it must not wait
    std::unique_ptr<QTemporaryDir> home;
    for (auto _ : state) {
        if (!home || kind == FirstStart)
            home = makeHome(kind);
        qputenv("VORDA_HOME", home->path().toLocal8Bit());
        SysParas = TSysParas{};
        TfrmData data;
        frmData = &data;
        bool ok = false;
        double seconds = 0;
        {
            // As the program entry has them: the main window made, the login shown.
            TfrmMain2 main;
            TFRMLOGIN login;
            login.show();
            QCoreApplication::processEvents();
            login.edUser->setEditText(QStringLiteral("系统管理员"));
            login.edPassword->clear();

            QElapsedTimer t;
            t.start();
            login.btnLoginClick();
            ok = login.outcome() == TFRMLOGIN::Outcome::LoggedIn && main.StartAfterLogin();
            main.showMaximized();
            QCoreApplication::processEvents();
            seconds = double(t.nsecsElapsed()) / 1e9;
            ok = ok && main.isVisible();
            main.FormDestroy();
        }
        frmData = nullptr;
        state.SetIterationTime(seconds);
        if (!ok || !noBoxes.records().empty()) {
            state.SkipWithError(noBoxes.records().empty() ? "the login failed"
                                                          : qPrintable(noBoxes.lastText()));
            break;
        }
    }
    state.SetLabel(kindName(kind));
}
BENCHMARK(BM_LoginToMainWindow)
    ->Arg(FirstStart)
    ->Arg(NewDatabase)
    ->Arg(History)
    ->Arg(PgHistory)
    ->Arg(PgLink)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One step of the login: its wall time, this thread's processor time and the round trips of the
// connection, summed over the iterations.
struct Phase {
    const char *name;
    double wall = 0, cpu = 0, trips = 0;
};

class PhaseClock {
public:
    explicit PhaseClock(std::vector<Phase> &phases) : phases_(phases) {}
    template <typename Step> void run(const char *name, Db *db, Step &&step)
    {
        Phase *phase = nullptr;
        for (Phase &p : phases_)
            if (std::string_view(p.name) == name)
                phase = &p;
        if (!phase)
            phase = &phases_.emplace_back(Phase{name});
        const quint64 tripsBefore = db ? db->roundTrips() : 0;
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer t;
        t.start();
        step();
        phase->wall += double(t.nsecsElapsed()) / 1e9;
        phase->cpu += threadCpuSeconds() - cpuBefore;
        // The connection is made by the first step: its own statements count from zero.
        Db *after = db ? db : (frmData && frmData->connected() ? &frmData->db() : nullptr);
        phase->trips += double((after ? after->roundTrips() : 0) - tripsBefore);
    }

private:
    std::vector<Phase> &phases_;
};

void BM_LoginPhases(benchmark::State &state)
{
    const int kind = int(state.range(0));
    if (!usable(state, kind))
        return;
    std::unique_ptr<QTemporaryDir> home = makeHome(kind);
    qputenv("VORDA_HOME", home->path().toLocal8Bit());
    const QString user = QStringLiteral("系统管理员");
    std::vector<Phase> phases;
    double total = 0, totalCpu = 0;
    for (auto _ : state) {
        SysParas = TSysParas{};
        InitProgramTexts();
        TfrmData data;
        frmData = &data;
        PhaseClock clock(phases);
        bool known = false;
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer t;
        t.start();
        clock.run("connect", nullptr, [&] {
            QString detail;
            if (!OpenProgramDatabase(data, &detail))
                qFatal("no connection: %s", qUtf8Printable(detail));
        });
        Db &db = data.db();
        std::optional<LoginThrottle> throttle;
        clock.run("throttle", &db, [&] {
            throttle.emplace(db);
            if (throttle->secondsToWait(user) > 0)
                qFatal("the administrator must wait after failed logins");
        });
        clock.run("password", &db, [&] { known = CheckLogin(db, user, QString()).has_value(); });
        clock.run("success", &db, [&] { throttle->recordSuccess(user); });
        clock.run("upgrade", &db, [&] { UpgradeDatabaseAtStart(db); });
        clock.run("parameters", &db, [&] { LoadSysParas(db); });
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        total += seconds;
        totalCpu += threadCpuSeconds() - cpuBefore;
        state.SetIterationTime(seconds);
        frmData = nullptr;
        if (!known) {
            state.SkipWithError("the administrator cannot log in");
            break;
        }
    }
    const double n = double(state.iterations());
    for (const Phase &p : phases) {
        state.counters[std::string(p.name) + "_ms"] = p.wall / n * 1e3;
        state.counters[std::string(p.name) + "_cpu_ms"] = p.cpu / n * 1e3;
        state.counters[std::string(p.name) + "_trips"] = p.trips / n;
    }
    state.counters["login_ms"] = total / n * 1e3;
    state.counters["login_cpu_ms"] = totalCpu / n * 1e3;
    state.SetLabel(kindName(kind));
}
BENCHMARK(BM_LoginPhases)
    ->Arg(History)
    ->Arg(PgHistory)
    ->Arg(PgLink)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
