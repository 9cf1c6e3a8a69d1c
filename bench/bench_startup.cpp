// Start-up times as the user sees them:
//   - process start to the login window shown: the program started as its own process; it
//     counts as shown when the running program answers a request to come to the front, which
//     it does from the login window's event loop (the single-instance guard's own protocol);
//   - login to the main window shown: from the click on 登录 (connect, check the user) through
//     the start-up after the login (plugins, database upgrade step, system parameters, timers,
//     pictures) to the maximised main window after its first round of events.
// Each on a new database and on a three-year history made by vorda_gen; the login case also
// on a first start, where the login creates the database.
//
// Run: bench_startup [--benchmark_filter=...]. The platform is offscreen unless QT_QPA_PLATFORM
// says otherwise. VORDA_BENCH_HISTORY names an existing history database (SQLite file) to use
// instead of generating one first.

#include "BenchSupport.h"
#include "app/SingleInstance.h"
#include "app/frmlogin.h"
#include "app/frmmain2.h"
#include "base/DataModule.h"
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
#include <memory>

using namespace vorda;

namespace {

enum DatabaseKind { FirstStart = 0, NewDatabase = 1, History = 2 };

const char *kindName(int kind)
{
    return kind == FirstStart ? "first start" : kind == NewDatabase ? "new database" : "3 years";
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

void BM_ProcessStartToLogin(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const auto home = makeHome(kind);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORDA_HOME"), home->path());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
        if (!shown)
            state.SkipWithError("the login window did not appear");
        program.kill();
        program.waitForFinished();
    }
    state.SetLabel(kindName(kind));
}
BENCHMARK(BM_ProcessStartToLogin)
    ->Arg(NewDatabase)
    ->Arg(History)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_LoginToMainWindow(benchmark::State &state)
{
    const int kind = int(state.range(0));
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
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
