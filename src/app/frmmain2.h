#pragma once
// TfrmMain2, the main window: the MDI frame from which every function is opened. It runs the
// start-up after the login (FormShow), the two timers, the plugin menu and the shutdown.
//
// Every function button and menu item comes from the function table (app/FunctionTable.h) and
// is shown only when its window is registered (ui/WindowRegistry.h).

#include "app/FunctionTable.h"
#include "app/PluginHost.h"
#include "ui/WindowRegistry.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;

namespace vorda {

class TFRMLOGIN;

class TfrmMain2 : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain2(QWidget *parent = nullptr);
    ~TfrmMain2() override;

    // --- start-up ---
    // The whole start-up: the login, then StartAfterLogin. False when the program is to end
    // (the login was left or failed, or the start-up failed); exitCode() then says how.
    bool FormShow();
    // Start-up steps after a successful login. False (after a message) when the database could
    // not be brought up to date or the system parameters could not be loaded: the program must
    // not run without them.
    bool StartAfterLogin();
    int exitCode() const { return exitCode_; }
    TFRMLOGIN *loginWindow() const { return login_.get(); }

    // --- navigation ---
    // The click of a function button or menu item of the function table; menu items that stand
    // for a button pass the button's handler.
    void OpenFunction(const QString &handler);
    // Opens the MDI window of a form class, or brings the open one to the front, maximised.
    QMdiSubWindow *OpenMDIChild(const QString &formClass, const MdiWindowFactory &factory);
    // Shows modal windows; tests replace it so that nothing waits (the default is exec()).
    static std::function<void(QDialog &)> &modalRunner();

    void btnsaleClick();
    void btnfinanceClick();
    void btnstockClick();
    void btnsystemClick();
    void btnreportClick();

    // --- view switches ---
    void N18Click();
    void toppanel_leftDblClick();
    void mshowstautsbarClick();
    void NCLOSEWINDOWSClick();
    void nclosesysClick();
    void nuseClick();
    // The two pictures an administrator replaces by a double-click.
    void ilogoDblClick();
    void AP2DblClick();

    // --- timers ---
    void TimerHintTimer();
    void AutoShowTimerTimer();
    int CountProgramForms() const;

    // --- plugins ---
    void LoadPlugins();
    void PluginMenuClick(int index);
    void UnloadPlugins();
    const PluginHost &plugins() const { return plugins_; }

    // --- shutdown ---
    // The exit question; true when the user confirms.
    bool FormCloseQuery();
    // After a confirmed exit: the user list and the automatic backup.
    void FormClose();
    // Empties tmp/ and gif/, stops the timers, closes the connection, releases the plugins.
    // Runs once; the program entry calls it after the message loop.
    void FormDestroy();

    // A later start of the program asks this one to come to the front: the window the user
    // works in (the login, a modal window or this one) is restored when minimised and raised.
    // Returns the objectName of that window.
    QString BringToFront();

    QLabel *statusPanel(int index) const { return statusPanels_[index]; }

    // Widgets named as in the window's layout.
    QFrame *toppanel = nullptr;
    QFrame *toppanel_left = nullptr;
    QFrame *toppanel_right = nullptr;
    QFrame *panelright = nullptr;
    QLabel *ilogo = nullptr;
    QLabel *LUSERNAME = nullptr;
    QLabel *Image2 = nullptr;
    QPushButton *systemsetting = nullptr;
    QPushButton *mmodifypwd = nullptr;
    QFrame *panelfunction = nullptr;
    QFrame *AdvPanel1 = nullptr;
    QToolButton *btnsale = nullptr;
    QToolButton *btnfinance = nullptr;
    QToolButton *btnstock = nullptr;
    QToolButton *btnsystem = nullptr;
    QToolButton *btnreport = nullptr;
    QLabel *AP2 = nullptr;
    QFrame *PMAIN = nullptr;
    QFrame *PSALE = nullptr;
    QFrame *PFINANCE = nullptr;
    QFrame *PSTOCK = nullptr;
    QFrame *PSYSTEM = nullptr;
    QFrame *PREPORT = nullptr;
    QMdiArea *mdiArea = nullptr;
    QStatusBar *SB = nullptr;
    QTimer *TimerHint = nullptr;
    QTimer *AutoShowTimer = nullptr;
    QMenu *nwindows = nullptr;
    QMenu *MenuExtplugins = nullptr;
    QAction *NCJL = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void buildFunctionPanel();
    void buildMenus();
    void showGroup(QFrame *panel);
    bool isAvailable(const FunctionDef &def) const;
    void runFunction(const FunctionDef &def, const QString &moduleText);
    void runModal(const FunctionDef &def, const QString &module);
    void fillWindowList();
    void showPicture(QLabel *image, const QString &flag, const QString &storedName);
    void followSkin();
    QString connectionForPlugins() const;

    std::unique_ptr<TFRMLOGIN> login_;
    PluginHost plugins_;
    QLabel *statusPanels_[4] = {};
    std::map<QString, QFrame *> groupPanels_;
    QList<QAction *> windowListActions_;
    bool destroyed_ = false;
    int exitCode_ = 0;
};

} // namespace vorda
