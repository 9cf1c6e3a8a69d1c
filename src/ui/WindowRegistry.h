#pragma once
// The registry of program windows: the windows behind the rows of the function table
// (app/FunctionTable.h), registered by form class, and the main-window menu items that open no
// window (backup, skins, update, help). A GUI service: windows of every folder look each other up
// here (by form class), and only app/ fills it, so app/ stands above every window.
//
// A function appears in the main window (button and menu item) only when the window of its form
// class is registered; so does a menu action. Registering takes one call per window, placed in
// RegisterProgramWindows() (app/frmprogramwindows.cpp), the one place that fills the registry:
//
//     RegisterModalWindow<TfrmOrderBill>("TfrmOrderBill");
//     RegisterMdiWindow<TfrmProduct>("TfrmProduct");
//     RegisterModalWindow("TfrmSaleBatch", [] {
//         auto *w = new TfrmSaleBatch;
//         w->l_TYPE = 1;
//         w->setWindowTitle(QStringLiteral("批量打印"));
//         return w;
//     });
//     RegisterMenuAction("nbackup", [](TfrmMain2 &main) { ... });
//
// Modal windows (bill editors and dialogs) are created for each opening, shown modally and
// deleted by the main window. MDI windows are created once and put into an MDI child window
// that deletes itself when it closes; while it is open, the function brings it to the front.

#include <QDialog>
#include <QString>

#include <functional>

namespace vorda {

class TfrmMain2;

using ModalWindowFactory = std::function<QDialog *()>;
using MdiWindowFactory = std::function<QWidget *()>;
using MenuAction = std::function<void(TfrmMain2 &)>;

void RegisterModalWindow(const QString &formClass, ModalWindowFactory factory);
void RegisterMdiWindow(const QString &formClass, MdiWindowFactory factory);
// A menu item of the main window's menu that opens no window of the function table, by its
// objectName ("nbackup", "skin01", "NUPDATE", "nhelpfile").
void RegisterMenuAction(const QString &menuItem, MenuAction action);
// Removes what is registered under the name (form class or menu item).
void UnregisterWindow(const QString &name);

template <class T> void RegisterModalWindow(const char *formClass)
{
    RegisterModalWindow(QString::fromLatin1(formClass), [] { return new T; });
}
template <class T> void RegisterMdiWindow(const char *formClass)
{
    RegisterMdiWindow(QString::fromLatin1(formClass), [] { return new T; });
}

// nullptr when nothing is registered.
const ModalWindowFactory *FindModalWindow(const QString &formClass);
const MdiWindowFactory *FindMdiWindow(const QString &formClass);
const MenuAction *FindMenuAction(const QString &menuItem);

// The help keyword the main window counts its program windows by (a dynamic property).
inline constexpr const char *kHelpKeywordProperty = "HelpKeyword";
inline constexpr const char *kHelpKeyword = "VORDA";

} // namespace vorda

namespace vorda {

// Opens a stored bill in its editor by the editor's form class: the editor checks its open right
// and shows the bill. Windows that show bill lines (reports, statements) open the bills through
// here, so a kind of bill whose editor this program does not hold is refused with a message
// instead of failing to build.
using BillOpener = std::function<void(const QString &interId, QWidget *parent)>;
void RegisterBillOpener(const QString &formClass, BillOpener opener);
const BillOpener *FindBillOpener(const QString &formClass);

} // namespace vorda
