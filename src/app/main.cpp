// The program entry: one running program per user and program folder, the login, the main
// window and its message loop.
#include "app/SingleInstance.h"
#include "app/frmfunctionwindows.h"
#include "app/frmmain2.h"
#include "base/DataModule.h"
#include "base/ProgramFolder.h"
#include "ui/Translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORDA"));

    // A second start only asks the running program to come to the front.
    vorda::SingleInstance instance(vorda::ProgramFolder());
    switch (instance.start()) {
    case vorda::SingleInstance::Role::Primary:
        break;
    case vorda::SingleInstance::Role::Secondary:
        return 0;
    case vorda::SingleInstance::Role::NoAnswer:
        qWarning("VORDA is already running in this program folder and did not answer.");
        return 0;
    }

    // Qt's own texts (standard buttons, file dialogs) in Chinese; a second start shows nothing.
    vorda::InstallQtTranslation(app);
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
