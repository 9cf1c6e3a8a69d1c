// The program entry: one running program per user and program folder, the login, the main
// window and its message loop.
#include "app/SingleInstance.h"
#include "app/frmmain2.h"
#include "app/frmprogramwindows.h"
#include "base/BackgroundRead.h"
#include "base/DataModule.h"
#include "base/Ini.h"
#include "base/ProcessMemory.h"
#include "base/ProgramFolder.h"
#include "ui/Msg.h"
#include "ui/Translations.h"
#include "ui/WindowRegistry.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    vorda::KeepLargeBlocksMapped();
    vorda::KeepOneMemoryPool();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORDA"));

    // A second start only asks the running program to come to the front.
    vorda::SingleInstance instance(vorda::ProgramFolder());
    const vorda::SingleInstance::Role role = instance.start();
    switch (role) {
    case vorda::SingleInstance::Role::Primary:
        break;
    case vorda::SingleInstance::Role::Secondary:
        return 0;
    case vorda::SingleInstance::Role::NoAnswer:
        instance.trace(QStringLiteral("message ") + instance.messageFor(role));
        vorda::InstallQtTranslation(app);
        vorda::Msg::warning(instance.messageFor(role));
        return 0;
    case vorda::SingleInstance::Role::Unavailable:
        // Without the guard the program still starts: the user is told, and a second start is
        // not recognised.
        instance.trace(QStringLiteral("message ") + instance.messageFor(role));
        vorda::InstallQtTranslation(app);
        vorda::Msg::warning(instance.messageFor(role));
        break;
    }

    // Qt's own texts (standard buttons, file dialogs) in Chinese; a second start shows nothing.
    vorda::InstallQtTranslation(app);
    vorda::UseChineseLocale();
    // Long lists show their first screen at once and read the rest while the user looks.
    vorda::BackgroundReader::setReadsBeside(true);

    // Without a usable setting.ini the program cannot know where its database is; it must not
    // go on with the defaults (a new, empty database) nor overwrite the file.
    const QString settingsProblem = vorda::SettingIniProblem();
    if (!settingsProblem.isEmpty()) {
        instance.trace(QStringLiteral("message ") + settingsProblem);
        vorda::Msg::error(settingsProblem);
        return 1;
    }

    vorda::RegisterProgramWindows();
    vorda::TfrmData data;
    vorda::frmData = &data;

    int result = 0;
    {
        vorda::TfrmMain2 main;
        instance.setActivationHandler([&main] { return main.BringToFront(); });
        if (main.FormShow()) {
            main.showMaximized();
            result = QApplication::exec();
        } else {
            result = main.exitCode();
        }
        main.FormDestroy();
        instance.setActivationHandler({});
    }
    vorda::frmData = nullptr;
    return result;
}
