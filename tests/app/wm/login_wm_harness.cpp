// The login window on a real X display, for login_frame.sh to drive as a user does. The window
// runs modally for real. What a user would see is written to a state file (VORDA_WM_STATE)
// whenever it changes: whether the window is shown and active, where it and its controls are on
// the screen, its native window; requests come through a command file (VORDA_WM_COMMANDS):
// "shot NAME" writes the whole screen, window manager frames included, to
// VORDA_SCREENSHOT_DIR/NAME.png. The test ends when the window has ended, by its exit button.
#include "support/TestDb.h"

#include "app/frmlogin.h"
#include "support/WmHarness.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vorda;

TEST(LoginUnderWindowManager, TheFrameHasNoButtonsAndOnlyTheExitButtonEndsIt)
{
    const QString statePath = qEnvironmentVariable("VORDA_WM_STATE");
    const QString commandPath = qEnvironmentVariable("VORDA_WM_COMMANDS");
    const QString shots = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
    ASSERT_FALSE(statePath.isEmpty()) << "started by login_frame.sh";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    test::TempProgramFolder folder;

    test::StateFile state(statePath);
    TFRMLOGIN login;
    bool ended = false;
    const auto report = [&] {
        state.set("login", ended                    ? QStringLiteral("ended")
                           : login.isActiveWindow() ? QStringLiteral("active")
                           : login.isVisible()      ? QStringLiteral("shown")
                                                    : QStringLiteral("none"));
        if (login.isVisible()) {
            state.set("login.window", QString::number(login.winId()));
            state.set("login.geometry", test::rectText(login.geometry()));
            state.set("lcaption",
                      test::globalRect(login.findChild<QLabel *>(QStringLiteral("lcaption"))));
            state.set("btnclose", test::globalRect(login.btnclose));
            state.set("edPassword", test::globalRect(login.edPassword));
        }
        state.write();
    };
    QTimer poll;
    test::PollScript(poll, commandPath, shots, state, report);
    poll.start();

    const TFRMLOGIN::Outcome outcome = login.execLogin();
    ended = true;
    poll.stop();
    report();
    EXPECT_EQ(outcome, TFRMLOGIN::Outcome::Exited);
}
