// The program's start as main() runs it, on the program folder of VORDA_HOME, played by a first
// user: when the login window shows, it prints the name offered ("offered <name>") and the names
// of the list ("list <a,b>") and presses Enter in the empty password box; once the main window's
// start-up has finished it prints "main window <user>" (or "no main window <exit code>").
// Message boxes would wait for a user who is not there: each is printed ("message <text>") and
// answered No instead.
#include "app/frmlogin.h"
#include "app/frmmain2.h"
#include "app/frmprogramwindows.h"
#include "base/DataModule.h"
#include "base/SysParas.h"
#include "support/ProbeOutput.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

using namespace vorda;
using test::say;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    RegisterProgramWindows();
    TfrmData data;
    frmData = &data;
    Msg::Script messages;
    int result = 0;
    {
        TfrmMain2 main;
        // The login window is modal: it is looked for from the event loop it runs.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&poll] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *login = qobject_cast<TFRMLOGIN *>(w);
                if (!login || !login->isVisible())
                    continue;
                poll.stop();
                say(QStringLiteral("offered ") + login->edUser->currentText());
                QStringList names;
                for (int i = 0; i < login->edUser->count(); ++i)
                    names << login->edUser->itemText(i);
                say(QStringLiteral("list ") + names.join(QLatin1Char(',')));
                login->edPassword->setFocus();
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(login->edPassword, &enter);
                return;
            }
        });
        poll.start();
        const bool shown = main.FormShow();
        poll.stop();
        for (const QString &text : messages.texts())
            say(QStringLiteral("message ") + text);
        if (shown)
            say(QStringLiteral("main window ") + SysParas.UserName);
        else
            say(QStringLiteral("no main window ") + QString::number(main.exitCode()));
        result = shown ? 0 : 1;
        main.FormDestroy();
    }
    frmData = nullptr;
    return result;
}
