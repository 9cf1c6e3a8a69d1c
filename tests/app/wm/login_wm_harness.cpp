// The login window on a real X display, for login_frame.sh to drive as a user does. The window
// runs modally for real. What a user would see is written to a state file (VORDA_WM_STATE)
// whenever it changes: whether the window is shown and active, where it and its controls are on
// the screen, its native window; requests come through a command file (VORDA_WM_COMMANDS):
// "shot NAME" writes the whole screen, window manager frames included, to
// VORDA_SCREENSHOT_DIR/NAME.png. The test ends when the window has ended, by its exit button.
#include "support/TestDb.h"

#include "app/frmlogin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace vorda;

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString globalRect(const QWidget *w)
{
    return rectText(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

} // namespace

TEST(LoginUnderWindowManager, TheFrameHasNoButtonsAndOnlyTheExitButtonEndsIt)
{
    const QString statePath = qEnvironmentVariable("VORDA_WM_STATE");
    const QString commandPath = qEnvironmentVariable("VORDA_WM_COMMANDS");
    const QString shots = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
    ASSERT_FALSE(statePath.isEmpty()) << "started by login_frame.sh";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    test::TempProgramFolder folder;

    std::map<QString, QString> state;
    QString written;
    TFRMLOGIN login;
    bool ended = false;
    const auto report = [&] {
        state["login"] = ended                   ? QStringLiteral("ended")
                         : login.isActiveWindow() ? QStringLiteral("active")
                         : login.isVisible()      ? QStringLiteral("shown")
                                                  : QStringLiteral("none");
        if (login.isVisible()) {
            state["login.window"] = QString::number(login.winId());
            state["login.geometry"] = rectText(login.geometry());
            state["lcaption"] = globalRect(login.findChild<QLabel *>(QStringLiteral("lcaption")));
            state["btnclose"] = globalRect(login.btnclose);
            state["edPassword"] = globalRect(login.edPassword);
        }
        QString text;
        for (const auto &[k, v] : state)
            text += k + QLatin1Char('=') + v + QLatin1Char('\n');
        if (text == written)
            return;
        QSaveFile f(statePath);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(text.toUtf8());
            if (f.commit())
                written = text;
        }
    };
    const auto command = [&] {
        QFile f(commandPath);
        if (commandPath.isEmpty() || !f.open(QIODevice::ReadOnly))
            return;
        const QStringList words = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char(' '));
        f.close();
        QFile::remove(commandPath);
        if (words.size() == 2 && words[0] == QLatin1String("shot")) {
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            const bool ok =
                !shots.isEmpty() && QDir().mkpath(shots) &&
                screen.save(shots + QLatin1Char('/') + words[1] + QStringLiteral(".png"));
            state["shot"] = words[1] + (ok ? QString() : QStringLiteral(" failed"));
        }
    };
    QTimer poll;
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        command();
        report();
    });
    poll.start();

    const TFRMLOGIN::Outcome outcome = login.execLogin();
    ended = true;
    poll.stop();
    report();
    EXPECT_EQ(outcome, TFRMLOGIN::Outcome::Exited);
}
