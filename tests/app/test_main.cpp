// The main window: start-up after the login, navigation through the function table, the view
// switches, the timers and the exit. MainWindowTest builds on SchemaDbTest, so every case runs
// on SQLite and on PostgreSQL.
#include "MainWindowTest.h"

#include "app/Startup.h"
#include "app/frmlogin.h"
#include "base/Ini.h"
#include "base/ProgramFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kRefused = QStringLiteral("您没有权限进行此操作！请咨询系统管理员。");

// Searches every QAction under the given widget, not only those in the menu bar, and returns the
// first one whose object name matches. It returns nullptr when none matches, so callers that
// dereference the result directly rely on the item existing.
QAction *menuItem(QWidget *main, const QString &name)
{
    for (QAction *a : main->findChildren<QAction *>())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Counts only sub windows that are not hidden. A sub window that has been closed and hidden but is
// still in the list is therefore not counted, which the F12 check relies on.
int visibleChildren(QMdiArea *area)
{
    int n = 0;
    for (QMdiSubWindow *sub : area->subWindowList())
        n += sub->isHidden() ? 0 : 1;
    return n;
}

} // namespace

// Adds nothing to the fixture; the cases only need their own suite name.
class MainTest : public MainWindowTest {};

TEST_F(MainTest, StartUpAfterLoginSetsUpTheWindow)
{
    // Functions whose window is not registered get no button or menu item, so registration must
    // come before makeMain.
    registerAllFunctions();
    makeMain();
    // StartAfterLogin reports success as a bool; a false result ends start-up, as the case that
    // drops the parameter table shows.
    ASSERT_TRUE(main->StartAfterLogin());

    EXPECT_EQ(main->windowTitle(),
              QStringLiteral("衡舟科技 - 销售管理系统 - HENZO BILL MANAGEMENT"));
    EXPECT_EQ(main->LUSERNAME->text(), QStringLiteral("系统管理员"));
    // Status panel 3 shows the connection string on PostgreSQL and the database file path on
    // SQLite.
    EXPECT_EQ(main->statusPanel(3)->text(), db->isPg() ? data.ConnString : data.DBFilePath);
    // Panel 1 is collapsed to zero width rather than hidden.
    EXPECT_EQ(main->statusPanel(1)->width(), 0);
    EXPECT_TRUE(main->btnsale->isChecked());
    EXPECT_TRUE(main->PSALE->isVisibleTo(main->PMAIN));
    EXPECT_FALSE(main->PREPORT->isVisibleTo(main->PMAIN));
    // TodayText is a global that start-up fills in the month/day/year form.
    EXPECT_EQ(TodayText, QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    EXPECT_TRUE(main->TimerHint->isActive());
    // The hint timer ticks once a minute (60000 ms), and the auto-show timer ticks every 300 ms;
    // the later cases call both handlers directly instead of waiting.
    EXPECT_EQ(main->TimerHint->interval(), 60000);
    EXPECT_TRUE(main->AutoShowTimer->isActive());
    EXPECT_EQ(main->AutoShowTimer->interval(), 300);
    // The parameters are loaded: the exit question names the program.
    EXPECT_EQ(SysParas.SHOWFUNCTION, QStringLiteral("1"));
    // Without plugins the plugin menu and its separator stay hidden.
    EXPECT_FALSE(main->MenuExtplugins->menuAction()->isVisible());
    // NCJL is the separator action whose text is a single bar.
    EXPECT_FALSE(main->NCJL->isVisible());
}

TEST_F(MainTest, GroupsAndMenusAsLaidOut)
{
    registerAllFunctions();
    makeMain();

    // Pairs each group button's object name with its caption; every group button must also be 170
    // by 50.
    const std::pair<const char *, const char *> groupButtons[] = {
        {"btnsale", "销售管理"},   {"btnfinance", "财务管理"}, {"btnstock", "仓库管理"},
        {"btnsystem", "系统管理"}, {"btnreport", "统计报表"},
    };
    for (const auto &[name, text] : groupButtons) {
        auto *b = main->findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(text));
        EXPECT_EQ(b->size(), QSize(170, 50));
    }
    // Every function of a group lies in its panel, in the panel's order, with its caption.
    main->show();
    // FunctionGroups gives each group's button, its panel and its rows of handlers. Clicking the
    // button must show the panel, and processEvents lets the click's layout and visibility changes
    // take effect first.
    for (const FunctionGroup &group : FunctionGroups()) {
        main->findChild<QToolButton *>(group.button)->click();
        QCoreApplication::processEvents();
        auto *panel = main->findChild<QFrame *>(group.panel);
        ASSERT_TRUE(panel && panel->isVisible()) << group.panel;
        // Rows must run top to bottom and buttons within a row left to right. Each row is compared
        // with the one above it only by the y of its last button.
        int lastY = -1;
        for (const auto &row : group.rows) {
            int lastX = -1;
            int y = -1;
            for (const QString &handler : row) {
                auto *b = panel->findChild<QToolButton *>(handler);
                ASSERT_TRUE(b) << handler;
                EXPECT_EQ(b->text(), FindFunction(handler)->caption);
                // Report buttons are 120 wide and all others 100, with every function button 100
                // high.
                EXPECT_EQ(b->size(),
                          QSize(group.panel == QLatin1String("PREPORT") ? 120 : 100, 100));
                EXPECT_GT(b->x(), lastX) << handler;
                lastX = b->x();
                y = b->y();
            }
            EXPECT_GT(y, lastY) << group.panel;
            lastY = y;
        }
    }

    // Object name and expected text of each menu item; "&" marks the mnemonic letter.
    const std::pair<const char *, const char *> items[] = {
        {"nsys", "系统管理(&M)"},
        {"N18", "显示/隐藏左侧功能栏"},
        {"mini", "数据初始化"},
        {"mcleardata", "清空内置数据(初始化)"},
        {"NYINGSHOUYUE", "应收账款余额(初始化)"},
        {"NPRODUCTBALANCE", "产品盘点数据(初始化)"},
        {"nclosesys", "退出系统"},
        {"NSALE", "销售管理(&S)"},
        {"N5", "销售送货"},
        {"N4", "销售订单"},
        {"N6", "销售退货"},
        {"N7", "销售查单"},
        {"N13", "对 账 单"},
        {"NFINANCE", "财务管理(&F)"},
        {"N9", "销售收款"},
        {"N10", "收 入 单"},
        {"N11", "支 出 单"},
        {"N12", "财务查单"},
        {"NSTOCK", "仓库管理(&C)"},
        {"N19", "产品进仓"},
        {"N20", "产品出仓"},
        {"N21", "仓库查单"},
        {"N23", "存货查询"},
        {"NBASE", "基础资料(&B)"},
        {"mniN13", "产品资料"},
        {"mniN14", "客户资料"},
        {"mniN15", "职员资料"},
        {"nwindows", "窗口管理(&W)"},
        {"NCLOSEWINDOWS", "关闭当前窗口"},
        {"mshowstautsbar", "显示/隐藏状态栏"},
        {"nhelp", "帮助(&H)"},
        {"nabout", "关于软件"},
        {"nuse", "了解我们"},
        {"N15", "定制开发服务"},
        {"NCJL", "|"},
        {"MenuExtplugins", "插件"},
    };
    for (const auto &[name, text] : items) {
        QAction *a = menuItem(main.get(), QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->text(), QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(menuItem(main.get(), QStringLiteral("NCLOSEWINDOWS"))->shortcut(),
              QKeySequence(Qt::Key_F12));
    // Top-level order of the main menu.
    QStringList order;
    // The top-level order is taken from the menu bar's own actions, so the separator and the
    // plugin menu are checked in place as well.
    for (QAction *a : main->menuBar()->actions())
        order << a->objectName();
    EXPECT_EQ(order, QStringList({"nsys", "NSALE", "NFINANCE", "NSTOCK", "NBASE", "nwindows",
                                  "nhelp", "NCJL", "MenuExtplugins"}));
    // The administrator logged in by default sees the settings item.
    EXPECT_TRUE(main->systemsetting->isVisibleTo(main.get()));
    EXPECT_EQ(main->systemsetting->text(), QStringLiteral("参数设置"));
    EXPECT_EQ(main->mmodifypwd->text(), QStringLiteral("修改密码"));
}

TEST_F(MainTest, FunctionsWithoutTheirWindowStayOut)
{
    // Only the order window is registered, so btnX1 and N4 are the only function entries that
    // should exist.
    registerModal(QStringLiteral("TfrmOrderBill"));
    makeMain();

    EXPECT_TRUE(main->findChild<QToolButton *>(QStringLiteral("btnX1")));
    EXPECT_TRUE(menuItem(main.get(), QStringLiteral("N4")));
    for (const char *absent : {"btnX2", "btnB1", "btnR01", "btnF1"})
        EXPECT_FALSE(main->findChild<QToolButton *>(QString::fromLatin1(absent))) << absent;
    // Unregistered functions get neither a button nor a menu item.
    for (const char *absent : {"N5", "mniN13", "N9", "mcleardata", "nabout", "nbackup", "skin01"})
        EXPECT_FALSE(menuItem(main.get(), QString::fromLatin1(absent))) << absent;
    // A menu keeps its visibility only while it still holds an item. The sales menu stays because
    // it keeps N4, while the emptied menus below are hidden.
    EXPECT_TRUE(menuItem(main.get(), QStringLiteral("NSALE"))->isVisible());
    for (const char *empty : {"NFINANCE", "NSTOCK", "NBASE", "mini", "npifu"})
        EXPECT_FALSE(menuItem(main.get(), QString::fromLatin1(empty))->isVisible()) << empty;
    // Settings and password items are kept as actions but hidden when their windows are absent.
    EXPECT_FALSE(main->systemsetting->isVisibleTo(main.get()));
    EXPECT_FALSE(main->mmodifypwd->isVisibleTo(main.get()));
}

TEST_F(MainTest, ListOpenedTwiceIsOneWindowWithTwoLogEntries)
{
    // A list window opens as an MDI sub window rather than as a modal dialog.
    registerMdi(QStringLiteral("TfrmProduct"));
    makeMain();
    main->show();
    auto *button = main->findChild<QToolButton *>(QStringLiteral("btnB1"));
    ASSERT_TRUE(button);

    // The second click reuses the open window, but every opening is still logged, giving one
    // window and two entries.
    button->click();
    button->click();
    ASSERT_EQ(main->mdiArea->subWindowList().size(), 1);
    QMdiSubWindow *sub = main->mdiArea->subWindowList().front();
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(sub->widget()->objectName(), QStringLiteral("TfrmProduct"));
    // A list window opens maximised and hides the function panel PMAIN that lies over the MDI
    // area.
    EXPECT_FALSE(main->PMAIN->isVisible());
    EXPECT_EQ(logCount(QStringLiteral("产品资料"), QStringLiteral("进入功能")), 2);

    // A minimised list brought back by its menu item comes back maximised, still one window;
    // the item logs with the button's caption.
    sub->showMinimized();
    // The menu item opens the same function as btnB1, restores the minimised window to maximised,
    // activates it, and logs under the button's caption.
    menuItem(main.get(), QStringLiteral("mniN13"))->trigger();
    ASSERT_EQ(main->mdiArea->subWindowList().size(), 1);
    EXPECT_TRUE(main->mdiArea->subWindowList().front()->isMaximized());
    EXPECT_EQ(main->mdiArea->activeSubWindow(), main->mdiArea->subWindowList().front());
    EXPECT_EQ(logCount(QStringLiteral("产品资料"), QStringLiteral("进入功能")), 3);

    // Closed, it is gone; the next click opens a new one.
    sub->close();
    // Flushing deferred deletes destroys the closed sub window, so it leaves the list before the
    // next click opens a fresh one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    button->click();
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
}

TEST_F(MainTest, BothSmsButtonsShareOneWindow)
{
    registerMdi(QStringLiteral("TfrmSMS"));
    makeMain();
    // Both handlers open TfrmSMS. The open window is reused by window, not by handler, and each
    // opening logs under the same module.
    main->OpenFunction(QStringLiteral("btnX6"));
    main->OpenFunction(QStringLiteral("btnB9"));
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
    EXPECT_EQ(logCount(QStringLiteral("短信群发"), QStringLiteral("进入功能")), 2);
}

TEST_F(MainTest, RefusedPermissionOpensNothingAndLogsNothing)
{
    registerAllFunctions();
    // This user holds only right 110210, so every other function with a right must be refused,
    // including those that need right 0.
    addUser(QStringLiteral("张三"), {110210});
    loginAs(QStringLiteral("张三"));
    makeMain();

    for (const FunctionDef &def : FunctionTable()) {
        // Functions without a right are never checked, and 110210 is the one this user holds.
        if (!def.permission || def.permission == 110210)
            continue;
        // Msg::Script captures the messages shown while it is in scope, so each function is
        // checked on its own.
        Msg::Script script;
        main->OpenFunction(def.handler);
        // A refusal shows exactly one Info message with the fixed refusal text and opens nothing.
        ASSERT_EQ(script.records().size(), 1u) << def.handler;
        EXPECT_EQ(script.records()[0].kind, Msg::Kind::Info);
        EXPECT_EQ(script.lastText(), kRefused) << def.handler;
    }
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    EXPECT_TRUE(shownModal.isEmpty());
    // Refused openings write no log entry.
    EXPECT_EQ(logCount(), 0);

    // The one right granted opens its function.
    Msg::Script script;
    // btnX2 needs right 110210 and opens the delivery note dialog with no message.
    main->OpenFunction(QStringLiteral("btnX2"));
    EXPECT_TRUE(script.records().empty());
    EXPECT_EQ(shownModal, QStringList{QStringLiteral("TfrmSaleBill")});
    EXPECT_EQ(logCount(QStringLiteral("开送货单"), QStringLiteral("进入功能")), 1);
}

TEST_F(MainTest, WhoMayOpenWhat)
{
    registerAllFunctions();
    // Every right a module uses, but not the administrators' 0.
    std::vector<int> all;
    for (const FunctionDef &def : FunctionTable())
        if (def.permission && *def.permission != 0)
            all.push_back(*def.permission);
    addUser(QStringLiteral("李四"), {});
    // The not-exists guard keeps a right used by several functions from being granted twice to the
    // same user.
    for (int right : all)
        db->exec(
            QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) select "
                           "FUserID,? from cq_user where FUserName=? and not exists "
                           "(select 1 from cq_UserPermission p where p.FUserID=cq_user.FUserID "
                           "and p.FPermissionID=?)"),
            {right, QStringLiteral("李四"), right});
    // One user gets no rights at all and another gets only right 0.
    addUser(QStringLiteral("王五"), {});
    addUser(QStringLiteral("赵六"), {0});

    struct Case {
        const char *handler;
        bool withAllRights; // 李四: every right but 0
        bool withNoRights;  // 王五
        bool withRight0;    // 赵六: only 0
    };
    const Case cases[] = {
        // administrators only
        {"btnB4", false, false, true},
        {"btnB7", false, false, true},
        {"systemsetting", false, false, true},
        {"mcleardata", false, false, true},
        // no check at all
        {"btnX4", true, true, true},
        {"btnF4", true, true, true},
        {"btnS11", true, true, true},
        {"mmodifypwd", true, true, true},
        {"nabout", true, true, true},
        {"N15", true, true, true},
        // an ordinary right
        {"btnB1", true, false, false},
        {"btnX1", true, false, false},
        {"NPRODUCTBALANCE", true, false, false},
    };
    // An empty user name means the default administrator account. A fresh main window is built for
    // every call so nothing carries over from the previous login, and an opening must coincide
    // with no message shown.
    auto opens = [&](const QString &user, const QString &handler) {
        if (user.isEmpty())
            loginAs(QStringLiteral("系统管理员"));
        else
            loginAs(user);
        makeMain();
        shownModal.clear();
        Msg::Script script;
        main->OpenFunction(handler);
        const bool opened = !shownModal.isEmpty() || !main->mdiArea->subWindowList().isEmpty();
        EXPECT_EQ(opened, script.records().empty()) << handler << " " << user;
        return opened;
    };
    for (const Case &c : cases) {
        const QString h = QString::fromLatin1(c.handler);
        // The administrator account opens every function. A user holding only right 0 still cannot
        // open functions that need an ordinary right.
        EXPECT_TRUE(opens(QString(), h)) << c.handler << " administrator";
        EXPECT_EQ(opens(QStringLiteral("李四"), h), c.withAllRights) << c.handler;
        EXPECT_EQ(opens(QStringLiteral("王五"), h), c.withNoRights) << c.handler;
        EXPECT_EQ(opens(QStringLiteral("赵六"), h), c.withRight0) << c.handler;
    }
}

TEST_F(MainTest, LogEntryOfEachWayOfOpening)
{
    registerAllFunctions();
    makeMain();

    struct Case {
        const char *handler;
        // The module is the caption with its outer spaces trimmed, as the log stores it.
        const char *module;   // trimmed caption
        const char *action;   // "" for none
        // -1 marks a list window, checked as the active sub window. 1 means the entry is written
        // before the dialog shows, and 0 means it is written only after the dialog returns.
        int loggedWhileShown; // modal rows: entries present while the window is shown
        const char *window;
    };
    const Case cases[] = {
        {"btnX5", "对 账 单", "进入报表", -1, "TfrmRptSale11"},
        {"btnR01", "客户销售汇总明细表", "进入报表", -1, "TfrmRptSale01"},
        {"btnR21", "销售利润统计分析表", "进入报表", -1, "TfrmRptSale10"},
        {"btnR44", "库存存货警戒报表", "进入报表", -1, "TfrmRptCKCP04"},
        {"btnR20", "销售订单统计分析表", "进入功能", -1, "TfrmRptSale07"},
        {"btnR30", "帐户余额统计报表", "进入功能", -1, "TfrmRptFinance01"},
        {"btnR31", "收入统计分析报表", "进入功能", -1, "TfrmRptFinance02"},
        {"btnR32", "支出统计分析报表", "进入功能", -1, "TfrmRptFinance03"},
        {"btnR33", "客户应收账款统计表", "进入功能", -1, "TfrmRptSale08"},
        {"btnX1", "销售订单", "进入功能", 1, "TfrmOrderBill"},
        {"btnF2", "收 入 单", "进入功能", 1, "TfrmShouRuDan"},
        {"btnX10", "批量打印", "进入功能", 1, "TfrmSaleBatch"},
        {"btnX11", "批量签回", "进入功能", 1, "TfrmSaleBatchUpdateStatus"},
        {"btnB4", "权限管理", "进入功能", 0, "TfrmUser"},
        {"systemsetting", "参数设置", "进入功能", 0, "TFRMSYSSETTING"},
        {"mmodifypwd", "修改密码", "进入功能", 0, "TfrmModPWD"},
        {"mcleardata", "清空内置数据(初始化)", "进入功能", 0, "TfrmClearData"},
        {"NPRODUCTBALANCE", "产品盘点数据(初始化)", "进入功能", 1, "TfrmInStockBill"},
        {"nabout", "关于软件", "", 0, "TFRMABOUT"},
        {"N15", "定制开发服务", "", 0, "TFRMDINGZHI"},
    };
    for (const Case &c : cases) {
        // The log table is emptied for each case so the counts below belong to this opening only.
        db->exec(QStringLiteral("delete from piOperation"));
        shownModal.clear();
        int duringShow = -1;
        // The fixture calls onModal with the dialog while it is shown, so duringShow holds the log
        // count at that moment.
        onModal = [&](QDialog &) { duringShow = logCount(); };
        main->OpenFunction(QString::fromLatin1(c.handler));
        const QString window = QString::fromLatin1(c.window);
        if (c.loggedWhileShown >= 0) {
            EXPECT_EQ(shownModal, QStringList{window}) << c.handler;
            EXPECT_EQ(duringShow, c.loggedWhileShown) << c.handler;
        } else {
            ASSERT_TRUE(main->mdiArea->activeSubWindow()) << c.handler;
            EXPECT_EQ(main->mdiArea->activeSubWindow()->widget()->objectName(), window);
        }
        // An empty action string means the opening must not be logged.
        if (*c.action) {
            EXPECT_EQ(logCount(), 1) << c.handler;
            EXPECT_EQ(logCount(QString::fromUtf8(c.module), QString::fromUtf8(c.action)), 1)
                << c.handler;
            // The entry records the logged-in user's name.
            EXPECT_EQ(db->scalarText(QStringLiteral("select FUserName from piOperation")),
                      QStringLiteral("系统管理员"));
        } else {
            EXPECT_EQ(logCount(), 0) << c.handler;
        }
    }
}

TEST_F(MainTest, ModalWindowsAreFreedAfterUse)
{
    registerModal(QStringLiteral("TfrmOrderBill"));
    makeMain();
    QPointer<QDialog> shown;
    // A QPointer becomes null once its dialog is deleted.
    onModal = [&](QDialog &d) { shown = &d; };
    main->OpenFunction(QStringLiteral("btnX1"));
    ASSERT_EQ(shownModal.size(), 1);
    // After OpenFunction returns, the modal dialog it created has been deleted.
    EXPECT_TRUE(shown.isNull());

    // A window that deletes itself on closing is not deleted twice.
    RegisterModalWindow(QStringLiteral("TfrmOrderBill"), [] {
        auto *d = new QDialog;
        d->setAttribute(Qt::WA_DeleteOnClose);
        return d;
    });
    // The dialog is closed and destroyed while still inside the modal call. OpenFunction must then
    // not delete it again, and the case passes by not crashing while still counting the showing.
    onModal = [](QDialog &d) {
        d.show();
        d.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    main->OpenFunction(QStringLiteral("btnX1"));
    EXPECT_EQ(shownModal.size(), 2);
}

TEST_F(MainTest, MenuItemOpensItsButtonsFunction)
{
    registerModal(QStringLiteral("TfrmSaleBill"));
    makeMain();
    // N5 runs btnX2's function, so the entry carries the button's caption, not the menu text.
    menuItem(main.get(), QStringLiteral("N5"))->trigger();
    EXPECT_EQ(shownModal, QStringList{QStringLiteral("TfrmSaleBill")});
    EXPECT_EQ(logCount(QStringLiteral("开送货单"), QStringLiteral("进入功能")), 1);
    EXPECT_EQ(logCount(QStringLiteral("销售送货"), QStringLiteral("进入功能")), 0);
}

TEST_F(MainTest, DeliveryNoteThatCannotStartShowsItsMessage)
{
    // Both window factories throw instead of returning a dialog.
    RegisterModalWindow(QStringLiteral("TfrmSaleBill"),
                        []() -> QDialog * { throw std::runtime_error("engine missing"); });
    track(QStringLiteral("TfrmSaleBill"));
    RegisterModalWindow(QStringLiteral("TfrmOrderBill"),
                        []() -> QDialog * { throw std::runtime_error("order editor failed"); });
    track(QStringLiteral("TfrmOrderBill"));
    makeMain();

    Msg::Script script;
    // The delivery note's failure shows one Error message that begins with a fixed prefix.
    main->OpenFunction(QStringLiteral("btnX2"));
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].kind, Msg::Kind::Error);
    EXPECT_TRUE(script.lastText().startsWith(
        QStringLiteral("启动时产生异常，一般是由于COM组件注册失败造成！")));

    // Any other opening that fails is reported and the program goes on.
    main->OpenFunction(QStringLiteral("btnX1"));
    EXPECT_EQ(script.lastText(), QStringLiteral("order editor failed"));
    // Neither failed opening wrote a log entry.
    EXPECT_EQ(logCount(), 0);
}

TEST_F(MainTest, ExitQuestionAnsweredNoWritesNothing)
{
    QTemporaryDir backups;
    // The hook lambda captures nothing, so it reaches its counters through statics. They are reset
    // here because statics keep their values across runs.
    static int backupsMade = 0;
    static QString backupFolder;
    backupsMade = 0;
    SetAutoBackupHook([](Db &, const QString &folder) {
        ++backupsMade;
        backupFolder = folder;
    });
    makeMain();
    ASSERT_TRUE(main->StartAfterLogin());
    // The spaces around the folder show it is trimmed before use, since the hook receives the bare
    // path.
    SysParas.AUTOBACKUP = QStringLiteral(" ") + backups.path() + QStringLiteral(" ");
    main->show();
    const QString ini = ProgramFolder() + QStringLiteral("setting.ini");
    // Removing the ini first means its existence afterwards shows the close wrote it.
    QFile::remove(ini);

    {
        Msg::Script script;
        // Answering no cancels the close: the window stays, no settings are written and no backup
        // is made.
        script.answer(false);
        EXPECT_FALSE(main->close());
        EXPECT_EQ(script.texts(),
                  QStringList{QStringLiteral("确实要退出【衡舟销售管理系统】吗？")});
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(QFile::exists(ini));
        EXPECT_EQ(backupsMade, 0);
    }
    {
        Msg::Script script;
        script.answer(true);
        // Answering yes saves the logged-in user into the ini user list and backs up once into the
        // trimmed folder.
        EXPECT_TRUE(main->close());
        EXPECT_EQ(ReadIniString(IniKeys::SystemUserList.section, IniKeys::SystemUserList.key,
                                QStringLiteral("<none>")),
                  QStringLiteral("系统管理员"));
        EXPECT_EQ(backupsMade, 1);
        EXPECT_EQ(backupFolder, backups.path());
    }

    // A backup folder that does not exist makes no backup and no message.
    main->show();
    SysParas.AUTOBACKUP = backups.path() + QStringLiteral("/missing");
    {
        Msg::Script script;
        script.answer(true);
        EXPECT_TRUE(main->close());
        // The single message is the exit question. A missing backup folder silently skips the
        // backup.
        EXPECT_EQ(script.records().size(), 1u);
        EXPECT_EQ(backupsMade, 1);
    }
    // Clearing the hook keeps it from firing in later cases.
    SetAutoBackupHook(nullptr);
}

TEST_F(MainTest, ShutdownEmptiesWorkingFoldersAndClosesTheConnection)
{
    makeMain();
    ASSERT_TRUE(main->StartAfterLogin());
    // Puts a file in each working subfolder so emptying them can be observed.
    for (const char *sub : {"tmp", "gif"}) {
        QFile f(ProgramSubfolder(QString::fromLatin1(sub)) + QStringLiteral("x.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // FormDestroy empties both folders, closes the database connection and stops both timers.
    main->FormDestroy();
    EXPECT_TRUE(QDir(ProgramFolder() + QStringLiteral("tmp")).isEmpty());
    EXPECT_TRUE(QDir(ProgramFolder() + QStringLiteral("gif")).isEmpty());
    EXPECT_FALSE(data.connected());
    EXPECT_FALSE(main->TimerHint->isActive());
    EXPECT_FALSE(main->AutoShowTimer->isActive());
}

TEST_F(MainTest, StatusBarFollowsSetting)
{
    struct Case {
        const char *value; // nullptr: no key
        bool visible;
    };
    // A missing key shows the bar and the value is trimmed; only "1" after trimming, or no key at
    // all, shows it, while "0" and empty hide it.
    const Case cases[] = {{nullptr, true}, {"1", true}, {" 1 ", true}, {"0", false}, {"", false}};
    for (const Case &c : cases) {
        // Each case starts from an empty ini so an earlier value does not leak into it.
        QFile::remove(ProgramFolder() + QStringLiteral("setting.ini"));
        if (c.value)
            WriteIniString(QStringLiteral("FORMSHOW"), QStringLiteral("SHOWSTATUSBAR"),
                           QString::fromUtf8(c.value));
        makeMain();
        ASSERT_TRUE(main->StartAfterLogin());
        EXPECT_EQ(main->SB->isVisibleTo(main.get()), c.visible) << (c.value ? c.value : "none");
    }

    // The menu item toggles the bar and writes its state.
    main->mshowstautsbarClick();
    EXPECT_TRUE(main->SB->isVisibleTo(main.get()));
    EXPECT_EQ(ReadIniString(IniKeys::FormShowStatusBar), QStringLiteral("1"));
    main->mshowstautsbarClick();
    EXPECT_FALSE(main->SB->isVisibleTo(main.get()));
    EXPECT_EQ(ReadIniString(IniKeys::FormShowStatusBar), QStringLiteral("0"));
}

TEST_F(MainTest, StatusHintOnlyWhileTheBarIsVisible)
{
    makeMain();
    ASSERT_TRUE(main->StartAfterLogin());
    main->show();
    // Some ticks may leave the hint empty, so the handler is called up to 50 times until a hint
    // appears.
    for (int i = 0; i < 50 && main->statusPanel(2)->text().isEmpty(); ++i)
        main->TimerHintTimer();
    const QString hint = main->statusPanel(2)->text();
    EXPECT_FALSE(hint.isEmpty());
    // The hint is shown without surrounding spaces.
    EXPECT_EQ(hint, hint.trimmed());
    main->SB->hide();
    // With the bar hidden, the tick must leave panel 2 untouched.
    main->statusPanel(2)->setText(QStringLiteral("unchanged"));
    main->TimerHintTimer();
    EXPECT_EQ(main->statusPanel(2)->text(), QStringLiteral("unchanged"));
}

TEST_F(MainTest, PicturesFollowTheirParameters)
{
    struct Case {
        const char *value;
        bool visible;
    };
    // Both picture parameters take the same value in every case, and only "0" hides the picture
    // and the logo.
    const Case cases[] = {{"0", false}, {"1", true}, {"2", true}};
    for (const Case &c : cases) {
        for (const char *name : {"显示主界面图片", "显示主界面LOGO"})
            db->exec(QStringLiteral("update pisysparameter set fparameter=? where fname=?"),
                     {QString::fromLatin1(c.value), QString::fromUtf8(name)});
        makeMain();
        ASSERT_TRUE(main->StartAfterLogin());
        EXPECT_EQ(main->AP2->isVisibleTo(main.get()), c.visible) << c.value;
        EXPECT_EQ(main->ilogo->isVisibleTo(main.get()), c.visible) << c.value;
    }
}

TEST_F(MainTest, FunctionPanelComesBackBySHOWFUNCTION)
{
    registerMdi(QStringLiteral("TfrmProduct"));
    // The hidden login form stays alive and counts as one program form, so a count of 1 means no
    // other form is open.
    TFRMLOGIN login; // stays in memory, hidden, and always counts as one
    struct Case {
        const char *value;
        bool shownAgain;
    };
    const Case cases[] = {{"1", true}, {"0", false}, {"", false}, {"x", false}, {"2", true}};
    for (const Case &c : cases) {
        makeMain();
        ASSERT_TRUE(main->StartAfterLogin());
        SysParas.SHOWFUNCTION = QString::fromLatin1(c.value);
        main->OpenFunction(QStringLiteral("btnB1"));
        ASSERT_FALSE(main->PMAIN->isVisibleTo(main.get()));
        // The login form plus the open list window.
        EXPECT_EQ(main->CountProgramForms(), 2);
        // With "2" the panel returns even while a list window is open. With "1" it returns only
        // once the count is back to 1, and the remaining values never bring it back.
        main->AutoShowTimerTimer();
        // "2" already allows the open list window.
        EXPECT_EQ(main->PMAIN->isVisibleTo(main.get()), QByteArray(c.value) == "2") << c.value;

        // Hides the panel and closes the list, then flushes deferred deletes so the closed window
        // no longer counts.
        main->PMAIN->hide();
        main->mdiArea->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(main->CountProgramForms(), 1);
        main->AutoShowTimerTimer();
        EXPECT_EQ(main->PMAIN->isVisibleTo(main.get()), c.shownAgain) << c.value;
    }
}

TEST_F(MainTest, ViewSwitches)
{
    registerMdi(QStringLiteral("TfrmProduct"));
    registerMdi(QStringLiteral("TfrmCustomer"));
    makeMain();
    main->show();

    // F12 without an open list does nothing; with two it closes the active one only.
    menuItem(main.get(), QStringLiteral("NCLOSEWINDOWS"))->trigger();
    main->OpenFunction(QStringLiteral("btnB1"));
    main->OpenFunction(QStringLiteral("btnB2"));
    ASSERT_EQ(main->mdiArea->subWindowList().size(), 2);
    main->activateWindow();
    // The window must be active before the key reaches its shortcut.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // F12 closes only the active sub window, the customer list opened last, and leaves the product
    // list.
    QTest::keyClick(main->mdiArea->activeSubWindow()->widget(), Qt::Key_F12);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(visibleChildren(main->mdiArea), 1);
    EXPECT_EQ(main->mdiArea->subWindowList().front()->widget()->objectName(),
              QStringLiteral("TfrmProduct"));

    // The left column: menu item and double-click on the top-left panel.
    ASSERT_TRUE(main->panelfunction->isVisible());
    // N18 hides the left column, and a double-click on the top-left panel shows it again.
    menuItem(main.get(), QStringLiteral("N18"))->trigger();
    EXPECT_FALSE(main->panelfunction->isVisible());
    QTest::mouseDClick(main->toppanel_left, Qt::LeftButton);
    EXPECT_TRUE(main->panelfunction->isVisible());

    // A group button shows the function panel over the list windows.
    main->btnreportClick();
    EXPECT_TRUE(main->PMAIN->isVisible());
    EXPECT_TRUE(main->PREPORT->isVisible());
    EXPECT_FALSE(main->PSALE->isVisible());
    EXPECT_TRUE(main->btnreport->isChecked());
}

// The window menu lists the open windows; the one chosen comes out from under the function panel
// a group button showed over them, restored when it was minimised, and is the active window.
TEST_F(MainTest, TheWindowChosenInTheWindowMenuIsShown)
{
    registerMdi(QStringLiteral("TfrmProduct"));
    registerMdi(QStringLiteral("TfrmCustomer"));
    makeMain();
    main->show();
    main->OpenFunction(QStringLiteral("btnB1"));
    main->OpenFunction(QStringLiteral("btnB2"));
    ASSERT_EQ(main->mdiArea->subWindowList().size(), 2);
    const struct {
        const char *window;
        bool minimised;
    } cases[] = {{"TfrmProduct", false}, {"TfrmCustomer", true}, {"TfrmProduct", true}};
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.window);
        QMdiSubWindow *chosen = nullptr;
        for (QMdiSubWindow *sub : main->mdiArea->subWindowList())
            if (sub->widget()->objectName() == name)
                chosen = sub;
        ASSERT_TRUE(chosen);
        if (c.minimised)
            chosen->showMinimized();
        // The sales button puts the function panel over the windows before each choice.
        main->btnsaleClick();
        ASSERT_TRUE(main->PMAIN->isVisible());

        // Emitting aboutToShow makes the window menu fill itself with one item per open window,
        // each ending in a space and the window's object name.
        emit main->nwindows->aboutToShow();
        QAction *item = nullptr;
        for (QAction *a : main->nwindows->actions())
            if (a->text().endsWith(QLatin1Char(' ') + name))
                item = a;
        ASSERT_TRUE(item) << c.window;
        // Choosing the item hides the panel, restores a minimised window and makes it active.
        item->trigger();
        EXPECT_FALSE(main->PMAIN->isVisible()) << c.window;
        EXPECT_EQ(main->mdiArea->activeSubWindow(), chosen) << c.window;
        EXPECT_FALSE(chosen->isMinimized()) << c.window;
        EXPECT_TRUE(chosen->isVisible()) << c.window;
    }
}

TEST_F(MainTest, StartUpThatCannotLoadParametersEnds)
{
    makeMain();
    // Dropping the parameter table makes loading the parameters fail.
    db->exec(QStringLiteral("drop table pisysparameter"));
    Msg::Script script;
    EXPECT_FALSE(main->StartAfterLogin());
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].kind, Msg::Kind::Error);
    // The user's words first; the database's own text goes with it as detail.
    EXPECT_EQ(script.lastText(), QStringLiteral("系统启动失败，程序将退出。"));
    EXPECT_TRUE(
        script.records()[0].detail.contains(QStringLiteral("pisysparameter"), Qt::CaseInsensitive))
        << script.records()[0].detail.toStdString();
    // The hint timer is not started when start-up fails.
    EXPECT_FALSE(main->TimerHint->isActive());
}

TEST_F(MainTest, BringToFrontRestoresAMinimisedWindow)
{
    makeMain();
    main->showMaximized();
    main->showMinimized();
    ASSERT_TRUE(main->isMinimized());
    // When the window was minimised, BringToFront restores it to its earlier maximised state and
    // says so in its result; otherwise it returns only the name.
    EXPECT_EQ(main->BringToFront(), QStringLiteral("frmMain2 restored"));
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(main->BringToFront(), QStringLiteral("frmMain2"));
}
