/*
 * Builds the main window from the function table: a top panel, five group buttons, an MDI area
 * covered by the function panel PMAIN, a status bar and menus, offering only functions whose
 * window is registered. FormShow runs the login, then StartAfterLogin, which loads plugins,
 * upgrades the database, loads its parameters and starts the timers; on a false return exitCode_
 * tells the caller how to end. Buttons and menu items lead to OpenFunction, which checks the right
 * and opens an MDI child or a modal window, logging as the function's OpenWay says. Closing asks
 * first; FormDestroy then runs once.
 */
#include "app/frmmain2.h"

#include "app/Backup.h"
#include "base/MakerContacts.h"
#include "app/Skins.h"
#include "app/Startup.h"
#include "app/frmlogin.h"
#include "app/frmmainservices.h"
#include "base/DataModule.h"
#include "base/Ini.h"
#include "base/MiscRoutines.h"
#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "base/SysParas.h"
#include "db/Upgrade.h"
#include "ui/Msg.h"
#include "ui/PhotoImage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vorda {

namespace {

// Set on each MDI sub-window so that OpenMDIChild finds the window already open for a form class.
const char *const kFormClassProperty = "vordaFormClass";
const char *const kGuardedEditorFailed =
    "启动时产生异常，一般是由于COM组件注册失败造成！请与软件供应商联系，获取技术支持。";
const char *const kPluginFailed = "加载插件错误！";

// A window counts as the program's own only when its help-keyword property, trimmed, equals
// kHelpKeyword; a null widget never counts.
bool carriesHelpKeyword(const QWidget *w)
{
    return w &&
           w->property(kHelpKeywordProperty).toString().trimmed() == QLatin1String(kHelpKeyword);
}

void markProgramWindow(QWidget *w)
{
    // The keyword is set only when the property is absent, so a window that set a value of its own
    // keeps it.
    if (w->property(kHelpKeywordProperty).isNull())
        w->setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
}

// An exception that leaves a handler is reported like every other failure, in a message box;
// the program goes on.
template <class F> void reporting(QWidget *parent, F &&f)
{
    ReportErrors(parent, f);
}

QFrame *frame(const char *name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

QLabel *picture(const char *name, QSize size, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(size);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

// A function-local static shared by all callers and returned by reference, so the runner can be
// replaced for every modal window; by default it runs exec, and runModal always goes through it.
std::function<void(QDialog &)> &TfrmMain2::modalRunner()
{
    static std::function<void(QDialog &)> runner = [](QDialog &dialog) { dialog.exec(); };
    return runner;
}

TfrmMain2::TfrmMain2(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain2"));
    setWindowTitle(QStringLiteral("衡舟销售管理系统"));
    setMinimumSize(900, 650);
    resize(992, 614);

    buildLayout();
    buildFunctionPanel();
    buildMenus();

    // TimerHint refreshes the hint in status panel 2 once a minute; AutoShowTimer checks every 300
    // ms whether the function panel should come back. Neither starts before StartAfterLogin.
    TimerHint = new QTimer(this);
    TimerHint->setObjectName(QStringLiteral("TimerHint"));
    TimerHint->setInterval(60000);
    connect(TimerHint, &QTimer::timeout, this, &TfrmMain2::TimerHintTimer);
    AutoShowTimer = new QTimer(this);
    AutoShowTimer->setObjectName(QStringLiteral("AutoShowTimer"));
    AutoShowTimer->setInterval(300);
    connect(AutoShowTimer, &QTimer::timeout, this, &TfrmMain2::AutoShowTimerTimer);
}

// The program entry runs FormDestroy; a window destroyed without it (tests) leaves the data
// module's connection to its owner. Plugins are released by the host in any case.
TfrmMain2::~TfrmMain2() = default;

// ---------------------------------------------------------------------------------------------
// Layout

void TfrmMain2::buildLayout()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top panel: the program's name on the left; user, settings buttons and logo on the right.
    toppanel = frame("toppanel", central);
    toppanel->setFixedHeight(84);
    // These colours stay only without a skin: followSkin clears this sheet when the application
    // has one.
    toppanel->setStyleSheet(QStringLiteral(
        "#toppanel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, "
        "stop:1 #3a7bc8); } #toppanel QLabel { color: white; }"));
    auto *top = new QHBoxLayout(toppanel);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    toppanel_left = frame("toppanel_left", toppanel);
    auto *leftLayout = new QHBoxLayout(toppanel_left);
    leftLayout->setContentsMargins(20, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("衡舟销售管理系统"), toppanel_left);
    title->setObjectName(QStringLiteral("ltitle"));
    QFont titleFont = title->font();
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    leftLayout->addWidget(title);
    leftLayout->addStretch(1);
    // Through eventFilter, a double click on the title area hides or shows the left column.
    toppanel_left->installEventFilter(this);
    top->addWidget(toppanel_left, 1);

    toppanel_right = frame("toppanel_right", toppanel);
    auto *rightLayout = new QHBoxLayout(toppanel_right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    panelright = frame("panelright", toppanel_right);
    auto *pr = new QHBoxLayout(panelright);
    pr->setContentsMargins(8, 2, 2, 2);
    pr->setSpacing(8);
    Image2 = picture("Image2", QSize(24, 24), panelright);
    LUSERNAME = new QLabel(panelright);
    LUSERNAME->setObjectName(QStringLiteral("LUSERNAME"));
    systemsetting = new QPushButton(QStringLiteral("参数设置"), panelright);
    systemsetting->setObjectName(QStringLiteral("systemsetting"));
    mmodifypwd = new QPushButton(QStringLiteral("修改密码"), panelright);
    mmodifypwd->setObjectName(QStringLiteral("mmodifypwd"));
    auto *userBox = new QVBoxLayout;
    auto *userRow = new QHBoxLayout;
    userRow->addWidget(Image2);
    userRow->addWidget(LUSERNAME);
    userRow->addStretch(1);
    userBox->addStretch(1);
    userBox->addLayout(userRow);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(systemsetting);
    buttonRow->addWidget(mmodifypwd);
    userBox->addLayout(buttonRow);
    userBox->addStretch(1);
    pr->addLayout(userBox);
    ilogo = picture("ilogo", QSize(220, 80), panelright);
    ilogo->setToolTip(QStringLiteral("双击更换为公司LOGO图片,PNG格式,220*80"));
    // Through eventFilter, a double click on the logo replaces the picture; its size matches the
    // 220×80 of the tooltip.
    ilogo->installEventFilter(this);
    pr->addWidget(ilogo);
    rightLayout->addWidget(panelright);
    top->addWidget(toppanel_right);
    outer->addWidget(toppanel);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    // Left column: the five group buttons, the picture at the foot.
    panelfunction = frame("panelfunction", central);
    panelfunction->setFixedWidth(180);
    panelfunction->setStyleSheet(
        QStringLiteral("#panelfunction { background: #e8eef7; border-right: 1px solid #b8c6da; }"
                       "#panelfunction QToolButton { font-size: 11pt; }"
                       "#panelfunction QToolButton:checked { background: #c5d7f0; }"));
    auto *left = new QVBoxLayout(panelfunction);
    left->setContentsMargins(5, 0, 5, 0);
    left->setSpacing(4);
    AdvPanel1 = frame("AdvPanel1", panelfunction);
    AdvPanel1->setFixedHeight(18);
    left->addWidget(AdvPanel1);
    // Each entry ties a member pointer to its button, so the loop both creates the button and
    // stores it in btnsale to btnreport.
    struct GroupButton {
        QToolButton **button;
        const char *name;
        const char *caption;
        void (TfrmMain2::*click)();
    };
    const GroupButton groups[] = {
        {&btnsale, "btnsale", "销售管理", &TfrmMain2::btnsaleClick},
        {&btnfinance, "btnfinance", "财务管理", &TfrmMain2::btnfinanceClick},
        {&btnstock, "btnstock", "仓库管理", &TfrmMain2::btnstockClick},
        {&btnsystem, "btnsystem", "系统管理", &TfrmMain2::btnsystemClick},
        {&btnreport, "btnreport", "统计报表", &TfrmMain2::btnreportClick},
    };
    for (const GroupButton &g : groups) {
        auto *b = new QToolButton(panelfunction);
        b->setObjectName(QString::fromLatin1(g.name));
        b->setText(QString::fromUtf8(g.caption));
        b->setFixedSize(170, 50);
        b->setCheckable(true);
        // Auto-exclusive checkable buttons keep at most one group checked; showGroup sets the
        // checks too when a group is shown from code.
        b->setAutoExclusive(true);
        connect(b, &QToolButton::clicked, this, g.click);
        left->addWidget(b);
        *g.button = b;
    }
    left->addStretch(1);
    AP2 = picture("AP2", QSize(180, 120), panelfunction);
    AP2->setToolTip(QStringLiteral("双击更换图片,PNG格式,177*120"));
    AP2->installEventFilter(this);
    left->addWidget(AP2, 0, Qt::AlignHCenter);
    body->addWidget(panelfunction);

    // The client area: the MDI windows, with the function panel lying over them while shown.
    auto *client = new QWidget(central);
    // The MDI area and PMAIN share cell (0,0), so PMAIN covers the windows while it is visible;
    // raise puts it on top of them.
    auto *stack = new QGridLayout(client);
    stack->setContentsMargins(0, 0, 0, 0);
    mdiArea = new QMdiArea(client);
    mdiArea->setObjectName(QStringLiteral("MDIClient"));
    stack->addWidget(mdiArea, 0, 0);
    PMAIN = frame("PMAIN", client);
    PMAIN->setAutoFillBackground(true);
    PMAIN->setStyleSheet(QStringLiteral("#PMAIN { background: white; }"));
    stack->addWidget(PMAIN, 0, 0);
    PMAIN->raise();
    body->addWidget(client, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    // Panels 0 to 2 get fixed widths, panel 1 none at all; panel 3 takes the rest, at least 50
    // pixels, and later shows where the database is. Panel 2 holds the hints and the upgrade
    // notice.
    const int widths[4] = {260, 0, 450, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(SB);
        panel->setObjectName(QStringLiteral("SBPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i != 3)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        if (i == 0 || i == 2)
            panel->setAlignment(Qt::AlignCenter);
        SB->addWidget(panel, i == 3 ? 1 : 0);
        statusPanels_[i] = panel;
    }
    setStatusBar(SB);
}

void TfrmMain2::buildFunctionPanel()
{
    auto *panels = new QVBoxLayout(PMAIN);
    panels->setContentsMargins(20, 20, 20, 20);
    // One hidden panel per group from FunctionGroups, named after group.panel; each row gets only
    // the functions whose window is registered.
    for (const FunctionGroup &group : FunctionGroups()) {
        auto *panel = new QFrame(PMAIN);
        panel->setObjectName(group.panel);
        const bool report = group.panel == QLatin1String("PREPORT");
        auto *rows = new QVBoxLayout(panel);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(10);
        int rowNumber = 0;
        for (const std::vector<QString> &rowHandlers : group.rows) {
            ++rowNumber;
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            int shown = 0;
            for (const QString &handler : rowHandlers) {
                const FunctionDef *def = FindFunction(handler);
                if (!def || !isAvailable(*def))
                    continue;
                auto *b = new QToolButton(panel);
                b->setObjectName(handler);
                b->setText(def->caption);
                // Report buttons are 120 pixels wide, all others 100.
                b->setFixedSize(report ? 120 : 100, 100);
                // The handler name is captured by value; a click still goes through OpenFunction,
                // which checks availability and the right again.
                connect(b, &QToolButton::clicked, this, [this, handler] { OpenFunction(handler); });
                row->addWidget(b);
                ++shown;
            }
            row->addStretch(1);
            // In the report panel a sunken line is put above each row from the third on that has
            // at least one button.
            if (report && rowNumber >= 3 && shown > 0) {
                auto *bevel = new QFrame(panel);
                bevel->setFrameShape(QFrame::HLine);
                bevel->setFrameShadow(QFrame::Sunken);
                rows->addWidget(bevel);
            }
            // A row whose functions are all unavailable is deleted instead of added, so it takes
            // no spacing and gets no line.
            if (shown > 0)
                rows->addLayout(row);
            else
                delete row;
        }
        panels->addWidget(panel);
        panel->hide();
        groupPanels_[group.panel] = panel;
    }
    panels->addStretch(1);
    // at() throws std::out_of_range when the function table lacks one of the five panels;
    // showGroup relies on all five members.
    PSALE = groupPanels_.at(QStringLiteral("PSALE"));
    PFINANCE = groupPanels_.at(QStringLiteral("PFINANCE"));
    PSTOCK = groupPanels_.at(QStringLiteral("PSTOCK"));
    PSYSTEM = groupPanels_.at(QStringLiteral("PSYSTEM"));
    PREPORT = groupPanels_.at(QStringLiteral("PREPORT"));

    // The two top buttons are visible only when their object name is an available function, and
    // their click goes through OpenFunction.
    for (QPushButton *b : {systemsetting, mmodifypwd}) {
        const FunctionDef *def = FindFunction(b->objectName());
        b->setVisible(def && isAvailable(*def));
        const QString handler = b->objectName();
        connect(b, &QPushButton::clicked, this, [this, handler] { OpenFunction(handler); });
    }
}

void TfrmMain2::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    // The menu's own action gets the same object name as the menu, so either can be found by that
    // name.
    auto menu = [](QWidget *parentMenu, const char *name, const char *text) {
        auto *m = new QMenu(QString::fromUtf8(text), parentMenu);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        m->setSeparatorsCollapsible(true);
        if (auto *b = qobject_cast<QMenuBar *>(parentMenu))
            b->addMenu(m);
        else
            static_cast<QMenu *>(parentMenu)->addMenu(m);
        return m;
    };
    auto item = [](QMenu *m, const char *name, const QString &text) {
        QAction *a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // One of the window's own switches.
    auto own = [this, item](QMenu *m, const char *name, const char *text, void (TfrmMain2::*f)()) {
        QAction *a = item(m, name, QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, f);
        return a;
    };
    // A row of the function table that only the menu offers.
    auto function = [this, item](QMenu *m, const char *handler) {
        const FunctionDef *def = FindFunction(QString::fromLatin1(handler));
        if (!def || !isAvailable(*def))
            return;
        QAction *a = item(m, handler, def->caption);
        const QString h = def->handler;
        connect(a, &QAction::triggered, this, [this, h] { OpenFunction(h); });
    };
    // A menu item that stands for a button.
    auto link = [this, item](QMenu *m, const char *name, const char *text) {
        // The item's name is looked up in MenuButtonLinks and opens the linked button's function;
        // an unavailable function gives no item. The loop does not stop at a match, so a name
        // listed twice adds two items.
        for (const MenuButtonLink &l : MenuButtonLinks()) {
            if (l.menuItem != QLatin1String(name))
                continue;
            const FunctionDef *def = FindFunction(l.button);
            if (!def || !isAvailable(*def))
                return;
            QAction *a = item(m, name, QString::fromUtf8(text));
            const QString button = l.button;
            connect(a, &QAction::triggered, this, [this, button] { OpenFunction(button); });
        }
    };
    // A menu item whose work a module registers.
    auto action = [this, item](QMenu *m, const char *name, const char *text) -> QAction * {
        if (!FindMenuAction(QString::fromLatin1(name)))
            return nullptr;
        QAction *a = item(m, name, QString::fromUtf8(text));
        const QString n = QString::fromLatin1(name);
        connect(a, &QAction::triggered, this, [this, n] {
            if (const MenuAction *act = FindMenuAction(n))
                reporting(this, [&] { (*act)(*this); });
        });
        return a;
    };

    QMenu *nsys = menu(bar, "nsys", "系统管理(&M)");
    own(nsys, "N18", "显示/隐藏左侧功能栏", &TfrmMain2::N18Click);
    nsys->addSeparator();
    QMenu *npifu = menu(nsys, "npifu", "界面皮肤");
    // One item per skin, numbered 1 to kSkinCount; the name is passed as Latin-1 and the caption
    // as UTF-8, as action expects.
    for (int n = 1; n <= kSkinCount; ++n)
        action(npifu, SkinItemName(n).toLatin1().constData(), SkinCaption(n).toUtf8().constData());
    nsys->addSeparator();
    QMenu *mini = menu(nsys, "mini", "数据初始化");
    function(mini, "mcleardata");
    function(mini, "NYINGSHOUYUE");
    function(mini, "NPRODUCTBALANCE");
    nsys->addSeparator();
    action(nsys, "nbackup", "数据备份");
    action(nsys, "nrestore", "数据恢复");
    // The repair item exists, but only as a hidden action.
    if (QAction *repair = action(nsys, "nrepair", "压缩和修复数据(X)"))
        repair->setVisible(false);
    nsys->addSeparator();
    action(nsys, "NUPDATE", "在线升级");
    nsys->addSeparator();
    own(nsys, "nclosesys", "退出系统", &TfrmMain2::nclosesysClick);

    QMenu *nsale = menu(bar, "NSALE", "销售管理(&S)");
    link(nsale, "N5", "销售送货");
    link(nsale, "N4", "销售订单");
    link(nsale, "N6", "销售退货");
    link(nsale, "N7", "销售查单");
    link(nsale, "N13", "对 账 单");

    QMenu *nfinance = menu(bar, "NFINANCE", "财务管理(&F)");
    link(nfinance, "N9", "销售收款");
    link(nfinance, "N10", "收 入 单");
    link(nfinance, "N11", "支 出 单");
    link(nfinance, "N12", "财务查单");

    QMenu *nstock = menu(bar, "NSTOCK", "仓库管理(&C)");
    link(nstock, "N19", "产品进仓");
    link(nstock, "N20", "产品出仓");
    link(nstock, "N21", "仓库查单");
    nstock->addSeparator();
    link(nstock, "N23", "存货查询");

    QMenu *nbase = menu(bar, "NBASE", "基础资料(&B)");
    link(nbase, "mniN13", "产品资料");
    link(nbase, "mniN14", "客户资料");
    link(nbase, "mniN15", "职员资料");

    nwindows = menu(bar, "nwindows", "窗口管理(&W)");
    QAction *closeWindow =
        own(nwindows, "NCLOSEWINDOWS", "关闭当前窗口", &TfrmMain2::NCLOSEWINDOWSClick);
    closeWindow->setShortcut(QKeySequence(Qt::Key_F12));
    nwindows->addSeparator();
    own(nwindows, "mshowstautsbar", "显示/隐藏状态栏", &TfrmMain2::mshowstautsbarClick);
    connect(nwindows, &QMenu::aboutToShow, this, &TfrmMain2::fillWindowList);

    QMenu *nhelp = menu(bar, "nhelp", "帮助(&H)");
    action(nhelp, "nhelpfile", "在线帮助");
    function(nhelp, "nabout");
    own(nhelp, "nuse", "了解我们", &TfrmMain2::nuseClick);
    nhelp->addSeparator();
    function(nhelp, "N15");

    // The disabled "|" item and the plugin menu are hidden until LoadPlugins adds at least one
    // plugin.
    NCJL = bar->addAction(QStringLiteral("|"));
    NCJL->setObjectName(QStringLiteral("NCJL"));
    NCJL->setEnabled(false);
    MenuExtplugins = menu(bar, "MenuExtplugins", "插件");
    NCJL->setVisible(false);
    MenuExtplugins->menuAction()->setVisible(false);

    // A menu none of whose items exists yet is left out, as is a sub-menu.
    for (QMenu *m : {npifu, mini, nsale, nfinance, nstock, nbase}) {
        bool any = false;
        for (QAction *a : m->actions())
            any = any || (!a->isSeparator() && a->isVisible());
        m->menuAction()->setVisible(any);
    }
}

void TfrmMain2::fillWindowList()
{
    // The window list is rebuilt each time the menu opens: the previous entries and their
    // separator are removed and deleted first.
    for (QAction *a : windowListActions_) {
        nwindows->removeAction(a);
        delete a;
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    windowListActions_ << nwindows->addSeparator();
    int n = 0;
    for (QMdiSubWindow *sub : windows) {
        // Entries are numbered from 1 with an accelerator, such as "&2 " before the second
        // window's title, and the active window is checked.
        QAction *a = nwindows->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == mdiArea->activeSubWindow());
        // QPointer turns null when the window closes while the menu is open, and the entry then
        // does nothing.
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // The function panel lies over the windows: the window chosen comes out from under
            // it, as a window opened from a function button does.
            PMAIN->hide();
            if (target->isMinimized())
                target->showNormal();
            mdiArea->setActiveSubWindow(target);
        });
        windowListActions_ << a;
    }
}

bool TfrmMain2::isAvailable(const FunctionDef &def) const
{
    // A function is available only when a factory for its form class is registered in the registry
    // that matches how it opens.
    return def.isModal() ? FindModalWindow(def.formClass) != nullptr
                         : FindMdiWindow(def.formClass) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start-up

bool TfrmMain2::FormShow()
{
    // The login dialog is created once and kept, so a later call reuses it and BringToFront can
    // reach it.
    if (!login_) {
        login_ = std::make_unique<TFRMLOGIN>();
        markProgramWindow(login_.get());
    }
    const TFRMLOGIN::Outcome outcome = login_->execLogin();
    // Any outcome but LoggedIn, or a missing or not logged-in data module, ends the start with the
    // login's exit code: 1 after a failed connection, else 0.
    if (outcome != TFRMLOGIN::Outcome::LoggedIn || !frmData || !frmData->LoginOK) {
        exitCode_ = login_->exitCode();
        return false;
    }
    // A failed start after a good login always ends with 1.
    if (!StartAfterLogin()) {
        exitCode_ = 1;
        return false;
    }
    return true;
}

bool TfrmMain2::StartAfterLogin()
{
    TodayText = TodayTextOf(QDate::currentDate());

    LoadPlugins();
    try {
        // A failing registration is swallowed; the start goes on.
        if (!IsReportEngineRegistered()) {
            RegisterActiveXDll(SysParas.ExePath + QStringLiteral("gregn50.dll"), true);
            RegisterActiveXDll(SysParas.ExePath + QStringLiteral("grdes50.dll"), true);
        }
    } catch (...) {
    }
    // The sales group is the one shown first.
    btnsaleClick();
    // Panel 3 shows the database file, or the connection string when there is no file path.
    statusPanels_[3]->setText(frmData->DBFilePath.isEmpty() ? frmData->ConnString
                                                            : frmData->DBFilePath);

    // Without an up-to-date database and its parameters every window would work on wrong
    // settings: such a start is reported and ends.
    // Another workstation's upgrade is waited for; the hint panel says why nothing happens.
    SetUpgradeWaitNotice([this](bool waiting) {
        // The notice is repainted at once and events other than user input are processed, so it
        // appears while the upgrade waits without letting clicks reach the window.
        statusPanels_[2]->setText(waiting ? QString::fromUtf8(kUpgradeWaitingText) : QString());
        statusPanels_[2]->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // The guard removes the callback on every way out, the error return included, so nothing later
    // writes into the panel.
    auto noNotice = qScopeGuard([] { SetUpgradeWaitNotice({}); });
    try {
        Db &db = frmData->db();
        UpgradeDatabaseAtStart(db);
        LoadSysParas(db);
    } catch (const std::exception &e) {
        Msg::error(QStringLiteral("系统启动失败，程序将退出。"), ErrorText(e), this);
        return false;
    }
    // What backups killed midway left behind is as large as the database: gone at the next start.
    RemoveStaleBackupPartsAtStart(QDateTime::currentDateTime());

    // The rest runs inside reporting: a failure here is shown, but the start still counts as
    // successful.
    reporting(this, [this] {
        AutoShowTimer->start();
        TimerHint->start();
        setWindowTitle(SysParas.SoftName + QStringLiteral(" - ") + SysParas.EngName);
        LUSERNAME->setText(SysParas.UserName);
        statusPanels_[1]->setFixedWidth(0);
        showPicture(AP2, SysParas.SHOWPHOTO, QStringLiteral("11.PNG"));
        showPicture(ilogo, SysParas.SHOWMAINLOGO, QStringLiteral("mainlogo.PNG"));
        // The status bar is shown only when the ini value, trimmed, is exactly "1".
        SB->setVisible(ReadIniString(IniKeys::FormShowStatusBar).trimmed() == QLatin1String("1"));
        followSkin();
    });
    return true;
}

// The login applied the chosen skin to the whole program; the window's own colours of its
// panels would otherwise hide it there.
void TfrmMain2::followSkin()
{
    // Only a non-empty application style sheet clears the panels' own sheets; without a skin they
    // keep their colours.
    if (qApp->styleSheet().isEmpty())
        return;
    for (QWidget *w : {static_cast<QWidget *>(toppanel), static_cast<QWidget *>(panelfunction),
                       static_cast<QWidget *>(PMAIN)})
        w->setStyleSheet(QString());
}

void TfrmMain2::showPicture(QLabel *image, const QString &flag, const QString &storedName)
{
    // "0" hides the picture and "1" shows it and loads it from the database; any other value
    // leaves it as it is.
    if (flag == QLatin1String("0")) {
        image->hide();
    } else if (flag == QLatin1String("1")) {
        image->show();
        LoadPhotoToImage(frmData->db(), storedName, image);
    }
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TfrmMain2::showGroup(QFrame *panel)
{
    // Showing a group brings PMAIN back over the MDI windows, then shows only the chosen panel and
    // checks only its button.
    PMAIN->setVisible(true);
    PMAIN->raise();
    for (const auto &[name, p] : groupPanels_)
        p->setVisible(p == panel);
    const std::pair<QToolButton *, QFrame *> buttons[] = {{btnsale, PSALE},
                                                          {btnfinance, PFINANCE},
                                                          {btnstock, PSTOCK},
                                                          {btnsystem, PSYSTEM},
                                                          {btnreport, PREPORT}};
    for (const auto &[button, p] : buttons)
        button->setChecked(p == panel);
}

void TfrmMain2::btnsaleClick()
{
    showGroup(PSALE);
}
void TfrmMain2::btnfinanceClick()
{
    showGroup(PFINANCE);
}
void TfrmMain2::btnstockClick()
{
    showGroup(PSTOCK);
}
void TfrmMain2::btnsystemClick()
{
    showGroup(PSYSTEM);
}
void TfrmMain2::btnreportClick()
{
    showGroup(PREPORT);
}

void TfrmMain2::OpenFunction(const QString &handler)
{
    // Unknown or unregistered handlers are ignored without a message; everything else runs inside
    // reporting, so exceptions become a message box.
    const FunctionDef *def = FindFunction(handler);
    if (!def || !isAvailable(*def))
        return;
    reporting(this, [&] { runFunction(*def, def->caption); });
}

void TfrmMain2::runFunction(const FunctionDef &def, const QString &moduleText)
{
    // A function without a permission value opens for everyone.
    if (def.permission && !CheckPermission(*def.permission)) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    const QString module = moduleText.trimmed();
    if (def.way == OpenWay::Mdi) {
        const MdiWindowFactory *factory = FindMdiWindow(def.formClass);
        // The factory was found by isAvailable, which OpenFunction checked before calling here.
        OpenMDIChild(def.formClass, *factory);
        // MDI windows log after opening, and only when a log action is given; PMAIN is then hidden
        // so that the window is seen.
        if (!def.logAction.isEmpty())
            WriteOperationLog(module, def.logAction, QString());
        PMAIN->hide();
        return;
    }
    // Only GuardedEditor catches std::exception here, with its own message; for the other ways
    // exceptions go on to reporting in OpenFunction.
    if (def.way != OpenWay::GuardedEditor) {
        runModal(def, module);
        return;
    }
    try {
        runModal(def, module);
    } catch (const std::exception &) {
        Msg::error(QString::fromUtf8(kGuardedEditorFailed), this);
    }
}

void TfrmMain2::runModal(const FunctionDef &def, const QString &module)
{
    const ModalWindowFactory *factory = FindModalWindow(def.formClass);
    // A window that deletes itself on close must not be deleted a second time.
    QPointer<QDialog> window((*factory)());
    // When the dialog deleted itself the QPointer is null, and deleting a null pointer does
    // nothing.
    const auto freeWindow = qScopeGuard([&window] { delete window.data(); });
    markProgramWindow(window);
    // Editor, GuardedEditor and DialogLogBefore log before the window runs; DialogLogAfter logs
    // only after modalRunner returns, so a window that throws leaves no entry. Other ways write no
    // log here.
    const bool logBefore = def.way == OpenWay::Editor || def.way == OpenWay::GuardedEditor ||
                           def.way == OpenWay::DialogLogBefore;
    if (logBefore)
        WriteOperationLog(module, def.logAction, QString());
    modalRunner()(*window);
    if (def.way == OpenWay::DialogLogAfter)
        WriteOperationLog(module, def.logAction, QString());
}

QMdiSubWindow *TfrmMain2::OpenMDIChild(const QString &formClass, const MdiWindowFactory &factory)
{
    // A sub-window already open for the form class is reused: restored, activated, focused and
    // maximised, so no second one is made.
    for (QMdiSubWindow *sub : mdiArea->subWindowList()) {
        if (sub->property(kFormClassProperty).toString() != formClass)
            continue;
        if (sub->isMinimized())
            sub->showMaximized();
        else
            sub->show();
        mdiArea->setActiveSubWindow(sub);
        if (sub->widget())
            sub->widget()->setFocus();
        sub->showMaximized();
        sub->raise();
        return sub;
    }
    QWidget *widget = factory();
    // Marking the new window lets CountProgramForms count it.
    markProgramWindow(widget);
    QMdiSubWindow *sub = mdiArea->addSubWindow(widget);
    sub->setProperty(kFormClassProperty, formClass);
    // The sub-window and its content are deleted when closed, so the next opening builds a new
    // one.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    mdiArea->setActiveSubWindow(sub);
    return sub;
}

// ---------------------------------------------------------------------------------------------
// View switches

void TfrmMain2::N18Click()
{
    panelfunction->setVisible(panelfunction->isHidden());
}

void TfrmMain2::toppanel_leftDblClick()
{
    // The title area's double click shares the menu's toggle.
    N18Click();
}

void TfrmMain2::mshowstautsbarClick()
{
    SB->setVisible(SB->isHidden());
    // The new visibility is saved as "1" or "0"; a failed ini write is reported, but the bar stays
    // toggled.
    reporting(this, [this] {
        WriteIniString(IniKeys::FormShowStatusBar,
                       SB->isHidden() ? QStringLiteral("0") : QStringLiteral("1"));
    });
}

void TfrmMain2::NCLOSEWINDOWSClick()
{
    // With no active sub-window, F12 does nothing.
    if (QMdiSubWindow *active = mdiArea->activeSubWindow())
        active->close();
}

void TfrmMain2::nclosesysClick()
{
    // close goes through closeEvent, so the exit question is asked here too.
    close();
}

void TfrmMain2::ilogoDblClick()
{
    ReplaceMainPicture(this, ilogo, QStringLiteral("mainlogo.PNG"));
}

void TfrmMain2::AP2DblClick()
{
    ReplaceMainPicture(this, AP2, QStringLiteral("11.PNG"));
}

void TfrmMain2::nuseClick()
{
    OpenExternalLink(QUrl(QString::fromLatin1(maker::kWebSite)), this);
}

bool TfrmMain2::eventFilter(QObject *watched, QEvent *event)
{
    // Double clicks on the title area toggle the left column; on the logo or the side picture they
    // replace that picture, inside reporting. Both are consumed.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == toppanel_left) {
            toppanel_leftDblClick();
            return true;
        }
        if (watched == ilogo || watched == AP2) {
            reporting(this, [&] { watched == ilogo ? ilogoDblClick() : AP2DblClick(); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Timers

void TfrmMain2::TimerHintTimer()
{
    try {
        // The hint is read only while the status bar is shown.
        if (!SB->isHidden())
            statusPanels_[2]->setText(GetRandomFriendHint(frmData->db()).trimmed());
    } catch (...) {
        // The hint is decoration: a failing read waits for the next tick.
    }
}

void TfrmMain2::AutoShowTimerTimer()
{
    bool whole = false;
    // SHOWFUNCTION must be a whole number: with "2", two or fewer counted windows bring PMAIN back
    // at each tick, while a value that is not a number never does.
    const int limit = SysParas.SHOWFUNCTION.trimmed().toInt(&whole);
    if (whole && limit >= CountProgramForms())
        PMAIN->setVisible(true);
}

int TfrmMain2::CountProgramForms() const
{
    int n = 0;
    // topLevelWidgets includes hidden windows, so the kept login dialog, which FormShow marked, is
    // counted too; MDI windows are counted by their content widget.
    for (QWidget *w : QApplication::topLevelWidgets())
        n += carriesHelpKeyword(w) ? 1 : 0;
    for (QMdiSubWindow *sub : mdiArea->subWindowList())
        n += carriesHelpKeyword(sub->widget()) ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Plugins

QString TfrmMain2::connectionForPlugins() const
{
    // The connection's own description never carries a password.
    if (frmData && frmData->connected())
        return frmData->db().description();
    return QString();
}

void TfrmMain2::LoadPlugins()
{
    // Loading starts by unloading, so a second call does not duplicate the menu entries.
    UnloadPlugins();
    const QString folder = ProgramFolder() + QStringLiteral("plugins/");
    PluginLoadOptions options;
    options.markerFile = ProgramFolder() + QStringLiteral("plugins.loading");
    QStringList skip = ReadIniString(IniKeys::PluginsSkip).split(QLatin1Char(','));
    // Splitting an empty ini value gives one empty name; removing empty names leaves no entry to
    // skip.
    skip.removeAll(QString());
    options.skip = skip;
    const std::vector<PluginFailure> failures = plugins_.LoadPlugins(folder, qApp, options);
    const std::vector<TExtPlugin> &list = plugins_.plugins();
    // Each action captures its index into plugins(), which PluginMenuClick hands back to Call.
    for (size_t i = 0; i < list.size(); ++i) {
        QAction *a = MenuExtplugins->addAction(list[i].sCaption);
        a->setObjectName(QStringLiteral("plugin%1").arg(i));
        a->setData(int(i));
        const int index = int(i);
        connect(a, &QAction::triggered, this, [this, index] { PluginMenuClick(index); });
    }
    const bool any = !MenuExtplugins->actions().isEmpty();
    MenuExtplugins->menuAction()->setVisible(any);
    NCJL->setVisible(any);
    if (failures.empty())
        return;

    // A library that crashed the program stays out until the user takes it off the list.
    QStringList crashed;
    // Only crashed libraries join the skip list, as paths relative to the plugins folder; other
    // failures are reported and tried again at the next start.
    for (const PluginFailure &f : failures)
        if (f.crashed)
            crashed << QDir(folder).relativeFilePath(f.path);
    // listed stays false only when crashed plugins could not be written to the ini; the message
    // then leaves out the note about SKIP.
    bool listed = crashed.isEmpty();
    if (!crashed.isEmpty()) {
        try {
            WriteIniString(IniKeys::PluginsSkip, (skip + crashed).join(QLatin1Char(',')));
            listed = true;
        } catch (const IniWriteError &) {
        }
    }
    QString text = QStringLiteral("以下插件未能加载，已跳过：");
    // Every failure is listed, crashed or not, with its path and reason.
    for (const PluginFailure &f : failures)
        text +=
            QStringLiteral("\n") + f.path + QStringLiteral("（") + f.reason + QStringLiteral("）");
    if (!crashed.isEmpty() && listed)
        text += QStringLiteral("\n异常退出的插件已列入 setting.ini 的 [PLUGINS] SKIP，"
                               "以后不再加载；从中删去即可重新启用。");
    Msg::warning(text, this);
}

void TfrmMain2::PluginMenuClick(int index)
{
    // A false return from Call is shown as one generic message; the plugin gets the application
    // and the connection's description.
    if (!plugins_.Call(index, qApp, connectionForPlugins()))
        Msg::info(QString::fromUtf8(kPluginFailed), this);
}

void TfrmMain2::UnloadPlugins()
{
    for (QAction *a : MenuExtplugins->actions()) {
        MenuExtplugins->removeAction(a);
        delete a;
    }
    plugins_.UnloadPlugins();
}

// ---------------------------------------------------------------------------------------------
// Shutdown

bool TfrmMain2::FormCloseQuery()
{
    // A "no" answer keeps the window open, since closeEvent then ignores the event.
    return Msg::ask(QStringLiteral("确实要退出【") + SysParas.SimpName + QStringLiteral("】吗？"),
                    this);
}

void TfrmMain2::FormClose()
{
    try {
        SaveUserListToIni(frmData->db());
    } catch (...) {
        // A database gone or a read-only program folder costs the next login its user list.
    }
    // The automatic backup runs only while connected, with the AUTOBACKUP setting.
    if (frmData && frmData->connected())
        RunAutoBackup(frmData->db(), SysParas.AUTOBACKUP);
}

void TfrmMain2::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmMain2::FormDestroy()
{
    // destroyed_ makes every later call do nothing.
    if (destroyed_)
        return;
    destroyed_ = true;
    // Each step is independent: one that fails does not keep the connection open or the
    // plugins loaded.
    try {
        ClearFolder(ProgramFolder() + QStringLiteral("tmp"));
        // The documents written out to be shown have a folder of their own under tmp/.
        ClearFolder(ProgramFolder() + QStringLiteral("tmp/doc"));
        ClearFolder(ProgramFolder() + QStringLiteral("gif"));
    } catch (...) {
    }
    TimerHint->stop();
    AutoShowTimer->stop();
    try {
        if (frmData)
            frmData->close();
    } catch (...) {
    }
    try {
        UnloadPlugins();
    } catch (...) {
    }
}

QString TfrmMain2::BringToFront()
{
    // An open modal dialog comes first; otherwise the main window when visible, else the kept
    // login dialog, which may not exist yet. The returned object name, with " restored" when the
    // window was minimised, says what came forward; an empty result means nothing did.
    QWidget *target = QApplication::activeModalWidget();
    if (!target)
        target = isVisible() ? this : static_cast<QWidget *>(login_.get());
    if (!target)
        return QString();
    const bool minimised = target->isMinimized();
    if (minimised)
        target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
    target->show();
    target->raise();
    target->activateWindow();
    return target->objectName() + (minimised ? QStringLiteral(" restored") : QString());
}

} // namespace vorda
