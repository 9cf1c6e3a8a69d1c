// The user list and its dialogs, driven as an administrator drives them: who may be deleted or
// disabled, names unique in any letter case, passwords that work at the real login window, and
// copies of rights that replace. Nothing of a password or its hash reaches the log or a message.

#include "app/frmlogin.h"
#include "app/frmprogramwindows.h"
#include "base/DataModule.h"
#include "base/Ini.h"
#include "base/Password.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "db/ModulePermissions.h"
#include "db/Users.h"
#include "db/frmmodpwd.h"
#include "db/frmmodule.h"
#include "db/frmpermissioncopy.h"
#include "db/frmuser.h"
#include "db/frmuseredit.h"
#include "ui/ClassTree.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include "support/TestDb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vorda {
namespace {

// Drives the user list, its edit, password and copy dialogs, the real login window and the
// permission window against a seeded test database, then checks what they left in cq_user,
// cq_UserPermission, cq_ModulePermission and piOperation. The fixture stands in for a login by
// filling SysParas through actAs, and each window reads the acting user from there. Message boxes
// are captured by msg_, and dialogs are driven by ModalDialogs::Script callbacks that run while
// the dialog is open, so each script is built before the click that opens its dialog. kAdmin is
// the one user the seeded database starts with, and SetUp acts as it.
const QString kAdmin = QStringLiteral("系统管理员");

// Each test starts logged in as kAdmin with its own program folder; the helpers read and write the
// user tables in SQL, so setting up a case never goes through the windows under test.
class UserWindowsTest : public test::DataModuleDbTest {
protected:
    void SetUp() override
    {
        // actAs needs the db the base SetUp provides, so it runs only after it.
        DataModuleDbTest::SetUp();
        actAs(kAdmin);
    }
    void TearDown() override
    {
        // SysParas is global state: resetting it before the base TearDown keeps the next test from
        // starting with this test's login.
        SysParas = TSysParas();
        DataModuleDbTest::TearDown();
    }

    // The logged-in user, as the login leaves it (the name as typed).
    void actAs(const QString &typedName)
    {
        // The name is stored as typed, while the id and the admin flag are matched in any letter
        // case; acting as "CLERK" therefore still finds Clerk's id, which the deletion cases rely
        // on.
        SysParas.UserName = typedName;
        SysParas.UserID = QString::number(id(typedName));
        SysParas.IfAdmin = db->scalarText(
            QStringLiteral("select FIfAdmin from cq_user where upper(FUserName)=upper(?)"),
            {typedName});
    }

    // Writes the row in SQL and reads its id back by name; the code column is derived from the
    // name, e.g. "Clerk" gets "C-Clerk". A row the database refuses throws DbError, which the
    // uniqueness test expects at its end.
    qint64 addUser(const QString &name, bool admin = false, bool valid = true,
                   const QString &password = QString())
    {
        // valid and admin are stored as 1 or 0, which field() later reads back as the texts "1"
        // and "0".
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                                "FDescription) values (?,?,?,?,?,?)"),
                 {QStringLiteral("C-") + name, name, hashOf(password), valid ? 1 : 0, admin ? 1 : 0,
                  QString()});
        return id(name);
    }
    // Hashing takes its time on purpose: the empty password is hashed once.
    static QString hashOf(const QString &password)
    {
        // A function-local static: hashed on first use and then shared by every test in the
        // process.
        static const QString empty = HashPassword(QString());
        return password.isEmpty() ? empty : HashPassword(password);
    }
    qint64 id(const QString &name)
    {
        // Matches in any letter case; the helpers treat a result of 0 as no such user, which is
        // how exists() decides.
        return db
            ->scalar(QStringLiteral("select FUserID from cq_user where upper(FUserName)=upper(?)"),
                     {name})
            .toLongLong();
    }
    bool exists(const QString &name) { return id(name) != 0; }
    QString field(const QString &name, const char *column)
    {
        // Unlike id(), this matches the exact spelling, and the column name is spliced into the
        // SQL, so only literal column names are passed in.
        return db->scalarText(QStringLiteral("select ") + QLatin1String(column) +
                                  QStringLiteral(" from cq_user where FUserName=?"),
                              {name});
    }
    void grant(qint64 user, std::initializer_list<int> ids)
    {
        // One cq_UserPermission row per id, written without the permission window.
        for (int p : ids)
            db->exec(QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) "
                                    "values (?,?)"),
                     {user, p});
    }
    QList<int> rights(qint64 user)
    {
        QList<int> ids;
        // Sorted by id so comparisons with a literal list do not depend on the order rows were
        // written.
        Query q = db->query(QStringLiteral("select FPermissionID from cq_UserPermission "
                                           "where FUserID=? order by FPermissionID"),
                            {user});
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
    // "action memo" of every log entry, oldest first.
    QStringList logEntries()
    {
        QStringList entries;
        // Each entry joins user, module, function and memo with '|', e.g.
        // "系统管理员|用户权限管理|删除用户|用户【Boss】".
        Query q = db->query(QStringLiteral("select FUserName,FModule,FFunction,FMemo "
                                           "from piOperation order by FItemID"));
        while (q.next())
            entries << q.text(0) + QLatin1Char('|') + q.text(1) + QLatin1Char('|') + q.text(2) +
                           QLatin1Char('|') + q.text(3);
        return entries;
    }

    // Logs in through the real login window; true when it let the user in.
    bool login(const QString &user, const QString &password)
    {
        // Resetting SysParas first means a LoggedIn outcome can only come from this window filling
        // it in; messages shown so far move to seen_ so the secret scan still sees them.
        SysParas = TSysParas();
        clearMessages();
        TFRMLOGIN l;
        l.show();
        l.edUser->setEditText(user);
        QTest::keyClicks(l.edPassword, password);
        QTest::mouseClick(l.btnLogin, Qt::LeftButton);
        // Any outcome other than LoggedIn, such as a refused password, gives false.
        return l.outcome() == TFRMLOGIN::Outcome::LoggedIn;
    }

    std::unique_ptr<TfrmUser> openList()
    {
        // A fresh window on each call, so it reads the users and SysParas as they are now; the
        // unique_ptr closes it when the caller's scope ends.
        auto w = std::make_unique<TfrmUser>();
        w->show();
        return w;
    }
    static int rowOf(TfrmUser &w, const QString &name)
    {
        // Grid rows start at 1 because row 0 holds the captions; -1 means the name is not listed,
        // which the deletion cases use to check a user left the grid.
        for (int r = 1; r <= w.advgrid->lastDataRow(); ++r)
            if (w.advgrid->cells(TfrmUser::colName, r) == name)
                return r;
        return -1;
    }
    static void select(TfrmUser &w, const QString &name)
    {
        const int r = rowOf(w, name);
        // An ASSERT inside a void helper returns only from this helper; the calling test goes on,
        // so a missing name shows as this failure plus later mismatches.
        ASSERT_GT(r, 0) << name.toStdString();
        // The list's actions work on the current row, so selecting the name cell is enough to aim
        // them.
        w.advgrid->setCurrentCell(TfrmUser::colName, r);
    }

    // Clears the recorded messages, keeping their texts in seen_.
    void clearMessages()
    {
        // seen_ keeps every text shown during the test, even after msg_ has been cleared several
        // times, for the closing secret scan.
        seen_ << msg_.texts();
        msg_.clear();
    }

    // Its own program folder per test; the export test writes its file into it.
    test::TempProgramFolder folder_;
    // Texts already cleared from msg_, kept for the secret scan.
    QStringList seen_;
    // Records each message box shown and supplies the queued answer when a question is asked.
    Msg::Script msg_;
};

TEST_F(UserWindowsTest, ListShowsEveryUserWithItsStateAndType)
{
    // Besides the seeded administrator, one disabled ordinary user, so the grid shows both states
    // and both types.
    addUser(QStringLiteral("zhang"), false, false);
    auto w = openList();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("用户权限管理"));
    EXPECT_EQ(w->property(kHelpKeywordProperty).toString(), QStringLiteral("VORDA"));
    // Entry 0 is never compared: the loop below starts at grid column 1.
    const QStringList captions = {
        QString(), QStringLiteral("FUserID"), "用户编码", "用户名称", "是否生效", "用户类型",
        "说明"};
    for (int c = 1; c < TfrmUser::colCount; ++c)
        EXPECT_EQ(w->advgrid->cells(c, 0), captions[c]) << c;
    // The id column exists but has zero width; a row with nothing in it is treated as no user (see
    // the empty-row test).
    EXPECT_EQ(w->advgrid->colWidth(TfrmUser::colId), 0);
    ASSERT_EQ(w->advgrid->lastDataRow(), 2);
    EXPECT_EQ(w->advgrid->cells(TfrmUser::colName, 1), kAdmin);
    EXPECT_TRUE(w->advgrid->isChecked(TfrmUser::colValid, 1));
    EXPECT_EQ(w->advgrid->cells(TfrmUser::colType, 1), QStringLiteral("系统管理员"));
    EXPECT_EQ(w->advgrid->cells(TfrmUser::colName, 2), QStringLiteral("zhang"));
    EXPECT_FALSE(w->advgrid->isChecked(TfrmUser::colValid, 2));
    EXPECT_EQ(w->advgrid->cells(TfrmUser::colType, 2), QStringLiteral("普通用户"));
    // The box shows the state; clicking it changes nothing.
    EXPECT_FALSE(w->advgrid->gridModel()->setData(
        w->advgrid->model()->index(1, TfrmUser::colValid - 1), Qt::Checked, Qt::CheckStateRole));
    // Model rows and columns are 0-based while the grid's are 1-based, so model index (1, colValid
    // - 1) is grid row 2, zhang's; setData refused it and zhang stays unticked.
    EXPECT_FALSE(w->advgrid->isChecked(TfrmUser::colValid, 2));

    struct Item {
        QAction *action;
        const char *text;
    };
    // Each context-menu action is checked by its caption.
    for (const Item &i :
         {Item{w->N4, "清除当前用户密码（设置为空密码）"}, Item{w->N6, "设置当前用户为生效"},
          Item{w->N7, "设置当前用户为失效"}, Item{w->N9, "关闭"}, Item{w->nfenpeiper, "分配权限"},
          Item{w->ncopyper, "权限复制"}, Item{w->nmodiusername, "更改用户名称"}})
        EXPECT_EQ(i.action->text(), QString::fromUtf8(i.text));
    // The buttons are found by object name, so renaming one in the form fails this check.
    for (const char *b : {"snnew", "sbdelete", "sbexcel", "sbexit"})
        EXPECT_TRUE(w->findChild<QPushButton *>(QLatin1String(b))) << b;

    // The program offers the list and the password window.
    RegisterProgramWindows();
    // After RegisterProgramWindows both windows can be found by their class names.
    EXPECT_TRUE(FindModalWindow(QStringLiteral("TfrmUser")));
    EXPECT_TRUE(FindModalWindow(QStringLiteral("TfrmModPWD")));
}

TEST_F(UserWindowsTest, WhoMayBeDeleted)
{
    // Clerk holds two rights so the end of the test can check they went with the user.
    const qint64 clerk = addUser(QStringLiteral("Clerk"));
    grant(clerk, {110210, 110211});
    addUser(QStringLiteral("Boss"), true);
    addUser(QStringLiteral("Old"), true, false); // a disabled administrator

    // answer is the reply to the confirmation question; it is not used when refusal is non-empty,
    // because then no question is asked.
    struct Case {
        const char *actingAs; // as typed at login
        const char *target;
        bool answer;
        const char *refusal; // "" when the question is asked
        bool deleted;
    };
    // The cases run in order against one database, so each meets the users the earlier ones left;
    // the log check below lists the three deletions in this order.
    const Case cases[] = {
        // Never oneself, whatever the letter case of the login.
        {"CLERK", "Clerk", true, "当前登录用户不能删除！", false},
        {"clerk", "Clerk", true, "当前登录用户不能删除！", false},
        // An administrator goes while another enabled one remains.
        {"Clerk", "Boss", false, "", false},
        {"系统管理员", "Boss", true, "", true},
        // Now 系统管理员 is the last enabled administrator: the disabled one does not count.
        {"Clerk", "系统管理员", true, "系统管理员不能删除！", false},
        {"系统管理员", "Old", true, "", true},
        {"系统管理员", "Clerk", true, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.actingAs) + " deletes " + c.target);
        actAs(QString::fromUtf8(c.actingAs));
        // A fresh list per case, so its grid shows earlier deletions and its checks use the new
        // SysParas.
        auto w = openList();
        select(*w, QString::fromUtf8(c.target));
        // Drops anything shown while opening, so the count below covers only the delete click.
        msg_.clear();
        // An answer is queued only when a question is expected.
        if (!*c.refusal)
            msg_.answer(c.answer);
        QTest::mouseClick(w->sbdelete, Qt::LeftButton);
        // Exactly one message: either the refusal or the question, never both.
        ASSERT_EQ(msg_.records().size(), 1u);
        if (*c.refusal) {
            EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Info);
            EXPECT_EQ(msg_.lastText(), QString::fromUtf8(c.refusal));
        } else {
            EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Question);
            EXPECT_EQ(msg_.lastText(), QStringLiteral("确实要删除用户【") +
                                           QString::fromUtf8(c.target) + QStringLiteral("】吗？"));
        }
        // Both the table and the grid are checked, so a deletion must also refresh the list.
        EXPECT_EQ(exists(QString::fromUtf8(c.target)), !c.deleted);
        EXPECT_EQ(rowOf(*w, QString::fromUtf8(c.target)) > 0, !c.deleted);
    }
    // The user went with its rights, and the deletions are on record.
    EXPECT_TRUE(rights(clerk).isEmpty());
    // Only the three completed deletions are logged; refused and declined ones leave no entry.
    const QStringList log = logEntries();
    EXPECT_EQ(log, (QStringList{"系统管理员|用户权限管理|删除用户|用户【Boss】",
                                "系统管理员|用户权限管理|删除用户|用户【Old】",
                                "系统管理员|用户权限管理|删除用户|用户【Clerk】"}));
}

TEST_F(UserWindowsTest, EnablingAndDisablingKeepAnAdministratorAndTheOwnAccount)
{
    addUser(QStringLiteral("Boss"), true);
    addUser(QStringLiteral("Clerk"));
    // Only Boss is an enabled administrator.
    db->exec(QStringLiteral("update cq_user set FValid=0 where FUserName=?"), {kAdmin});

    struct Case {
        const char *actingAs;
        const char *target;
        bool enable;
        const char *refusal;
        // The FValid text expected after the case, e.g. "0" once Boss has disabled Clerk.
        const char *validAfter;
    };
    // The first three are refused before any question: changing the seeded administrator,
    // disabling the last enabled administrator, and disabling oneself even when the login was
    // typed in lower case.
    const Case cases[] = {
        {"Clerk", "系统管理员", true, "系统管理员不允许进行此设置！", "0"},
        {"Clerk", "Boss", false, "至少要保留一个生效的系统管理员！", "1"},
        {"clerk", "Clerk", false, "当前登录用户不能设置为失效！", "1"},
        {"Boss", "Clerk", false, "", "0"},
        {"Boss", "Clerk", true, "", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.actingAs) + (c.enable ? " enables " : " disables ") + c.target);
        actAs(QString::fromUtf8(c.actingAs));
        auto w = openList();
        select(*w, QString::fromUtf8(c.target));
        msg_.clear();
        // A confirmed question is the only path to a change here; the action below is the enable
        // one (N6) or the disable one (N7).
        if (!*c.refusal)
            msg_.answer(true);
        (c.enable ? w->N6 : w->N7)->trigger();
        ASSERT_EQ(msg_.records().size(), 1u);
        if (*c.refusal) {
            EXPECT_EQ(msg_.lastText(), QString::fromUtf8(c.refusal));
        } else {
            EXPECT_EQ(msg_.lastText(),
                      QStringLiteral("确实要使用户【") + QString::fromUtf8(c.target) +
                          QString::fromUtf8(c.enable ? "】生效吗？" : "】失效吗？"));
        }
        EXPECT_EQ(field(QString::fromUtf8(c.target), "FValid"), QString::fromUtf8(c.validAfter));
        // The grid's box must follow the table after the change.
        EXPECT_EQ(w->advgrid->isChecked(TfrmUser::colValid, rowOf(*w, QString::fromUtf8(c.target))),
                  *c.validAfter == '1');
    }

    // Editing cannot take the last enabled administrator away either.
    actAs(QStringLiteral("Clerk"));
    // Both ways of losing Boss through the edit dialog: index 0 of the type box, the ordinary user
    // as the new-user test shows by storing FIfAdmin 0, or unticking valid.
    for (const bool demote : {true, false}) {
        // The callback runs while the edit dialog is open, inside the trigger call below.
        ModalDialogs::Script edit([&](QDialog &d) {
            auto &e = static_cast<TfrmUserEdit &>(d);
            EXPECT_EQ(e.windowTitle(), QStringLiteral("编辑用户"));
            if (demote)
                e.cbtype->setCurrentIndex(0);
            else
                e.cbvalid->setChecked(false);
            msg_.clear();
            QTest::mouseClick(e.btnYES, Qt::LeftButton);
            EXPECT_EQ(msg_.texts(), QStringList{"至少要保留一个生效的系统管理员！"});
            // The refusal keeps the dialog open, with nothing written.
            EXPECT_TRUE(e.isVisible());
        });
        auto w = openList();
        select(*w, QStringLiteral("Boss"));
        w->nmodiusername->trigger();
        // Exactly one dialog per pass, proving the callback ran.
        EXPECT_EQ(edit.count(), 1);
    }
    // Neither attempt wrote, so Boss keeps both flags.
    EXPECT_EQ(field(QStringLiteral("Boss"), "FIfAdmin"), QStringLiteral("1"));
    EXPECT_EQ(field(QStringLiteral("Boss"), "FValid"), QStringLiteral("1"));
    EXPECT_EQ(logEntries(), (QStringList{"Boss|用户权限管理|设置用户失效|用户【Clerk】",
                                         "Boss|用户权限管理|设置用户生效|用户【Clerk】"}));
}

TEST_F(UserWindowsTest, NamesAreUniqueInAnyCaseAndAnEditKeepsItsOwn)
{
    addUser(QStringLiteral("zhang"));
    addUser(QStringLiteral("Wang"));
    auto w = openList();

    // editing names the user whose dialog is opened; an empty refusal means the dialog must close.
    struct Case {
        const char *editing; // "" for a new user
        const char *name;
        const char *refusal;
    };
    // The cases share one database and one list: the fifth renames zhang to Zhang, the spelling
    // the description check below reads, and the last adds the fourth user.
    const Case cases[] = {
        {"", "ZHANG", "【用户名称】已经使用，请重新输入！"},
        {"", "  ", "必须输入用户名称！"},
        {"Wang", "Zhang", "【用户名称】已经使用，请重新输入！"},
        {"zhang", "zhang", ""}, // the same name, kept
        {"zhang", "Zhang", ""}, // its own name in another case
        {"", " 李四 ", ""},     // stored trimmed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.editing) + " -> " + c.name);
        ModalDialogs::Script edit([&](QDialog &d) {
            auto &e = static_cast<TfrmUserEdit &>(d);
            e.edusername->setText(QString::fromUtf8(c.name));
            e.eddescription->setText(QStringLiteral("说明"));
            e.cbtype->setCurrentIndex(0);
            // Drops earlier messages so the check sees only this click's.
            msg_.clear();
            QTest::mouseClick(e.btnYES, Qt::LeftButton);
            if (*c.refusal) {
                EXPECT_EQ(msg_.texts(), QStringList{QString::fromUtf8(c.refusal)});
                EXPECT_TRUE(e.isVisible());
                // A refused name puts the focus back on the name field.
                EXPECT_EQ(e.focusWidget(), e.edusername);
            } else {
                EXPECT_TRUE(msg_.records().empty()) << msg_.lastText().toStdString();
                EXPECT_FALSE(e.isVisible());
            }
        });
        // An existing user goes through the rename action, a new one through the new button.
        if (*c.editing) {
            select(*w, QString::fromUtf8(c.editing));
            w->nmodiusername->trigger();
        } else {
            QTest::mouseClick(w->snnew, Qt::LeftButton);
        }
        EXPECT_EQ(edit.count(), 1);
    }
    // Every accepted case wrote the description; zhang is read under its final spelling.
    EXPECT_EQ(field(QStringLiteral("Zhang"), "FDescription"), QStringLiteral("说明"));
    EXPECT_TRUE(exists(QStringLiteral("李四")));
    EXPECT_EQ(field(QStringLiteral("李四"), "FIfAdmin"), QStringLiteral("0"));
    // The seeded administrator, Zhang, Wang and 李四: no refused case added a row.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cq_user")).toInt(), 4);
    EXPECT_GT(rowOf(*w, QStringLiteral("李四")), 0); // the list was reloaded

    // The database itself refuses a second spelling.
    EXPECT_THROW(addUser(QStringLiteral("WANG")), DbError);
}

TEST_F(UserWindowsTest, PasswordsWorkAtTheRealLoginWindow)
{
    // The login window is given the test database through the ini.
    WriteIniString(IniKeys::NetType, QStringLiteral("0"));
    WriteIniString(IniKeys::DataPath, database->description());

    // A new user with both password edits empty.
    {
        // Opened by the new button below; the callback runs while the dialog is up.
        ModalDialogs::Script edit([&](QDialog &d) {
            auto &e = static_cast<TfrmUserEdit &>(d);
            EXPECT_EQ(e.windowTitle(), QStringLiteral("新增用户"));
            // A new user is an ordinary user until made an administrator.
            EXPECT_EQ(e.cbtype->currentText(), QStringLiteral("普通用户"));
            // A new user starts enabled.
            EXPECT_TRUE(e.cbvalid->isChecked());
            EXPECT_EQ(e.edpw1->echoMode(), QLineEdit::Password);
            QTest::keyClicks(e.edusercode, QStringLiteral("007"));
            QTest::keyClicks(e.edusername, QStringLiteral("lisi"));
            e.cbtype->setCurrentIndex(0);
            // Mismatched passwords first.
            QTest::keyClicks(e.edpw1, QStringLiteral("abc"));
            // Only the first password field holds "abc", so the two fields differ and the save is
            // refused.
            QTest::mouseClick(e.btnYES, Qt::LeftButton);
            EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Error);
            EXPECT_EQ(msg_.lastText(), QStringLiteral("两次输入的密码不相同，请重新输入。"));
            EXPECT_EQ(e.focusWidget(), e.edpw1);
            // With both password fields empty they match, so this click saves a user with the
            // empty password.
            e.edpw1->clear();
            QTest::mouseClick(e.btnYES, Qt::LeftButton);
        });
        auto w = openList();
        QTest::mouseClick(w->snnew, Qt::LeftButton);
    }
    // The column holds an Argon2id encoded hash, never the typed text.
    const QString stored = field(QStringLiteral("lisi"), "FPassword");
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_EQ(field(QStringLiteral("lisi"), "FUsreCode"), QStringLiteral("007"));

    // The empty password logs in.
    ASSERT_TRUE(login(QStringLiteral("lisi"), QString()));
    EXPECT_EQ(SysParas.UserName, QStringLiteral("lisi"));
    // IfAdmin comes back as the text "0".
    EXPECT_EQ(SysParas.IfAdmin, QStringLiteral("0"));

    // The user changes the own password; the checks come first.
    struct Step {
        const char *old;
        const char *pw1;
        const char *pw2;
        const char *message; // "" when the window closes
    };
    // In order: a wrong old password, then two new passwords that differ, then a valid change; the
    // old password is empty because lisi was created without one.
    const Step steps[] = {
        {"wrong", "n3w-Secret", "n3w-Secret", "原密码有误，请正确输入原来的密码。"},
        {"", "n3w-Secret", "other", "两次输入的密码不相同，请重新输入。"},
        {"", "n3w-Secret", "n3w-Secret", ""},
    };
    for (const Step &s : steps) {
        // A fresh window per step; it fills the user name from the login and does not let it be
        // edited.
        TfrmModPWD p;
        p.show();
        EXPECT_EQ(p.edusername->text(), QStringLiteral("lisi"));
        EXPECT_FALSE(p.edusername->isEnabled());
        QTest::keyClicks(p.foldpw, QString::fromUtf8(s.old));
        QTest::keyClicks(p.edpw1, QString::fromUtf8(s.pw1));
        QTest::keyClicks(p.edpw2, QString::fromUtf8(s.pw2));
        // Moves earlier texts into seen_ before the click.
        clearMessages();
        QTest::mouseClick(p.btnYES, Qt::LeftButton);
        if (*s.message) {
            EXPECT_EQ(msg_.texts(), QStringList{QString::fromUtf8(s.message)});
            EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Error);
            EXPECT_TRUE(p.isVisible());
        } else {
            EXPECT_TRUE(msg_.records().empty());
            EXPECT_FALSE(p.isVisible());
            // A successful change leaves the password fields empty.
            EXPECT_TRUE(p.foldpw->text().isEmpty() && p.edpw1->text().isEmpty());
        }
    }

    // The old empty password now fails, with the login window's own message.
    EXPECT_FALSE(login(QStringLiteral("lisi"), QString()));
    EXPECT_EQ(msg_.lastText(), QStringLiteral(" 用户名或密码不正确！"));
    // "LISI" logs in: the name matches in any letter case.
    ASSERT_TRUE(login(QStringLiteral("LISI"), QStringLiteral("n3w-Secret")));

    // Renamed meanwhile: the change is reported as failed, nothing is written.
    db->exec(QStringLiteral("update cq_user set FUserName='lisi2' where FUserName='lisi'"));
    // The hash kept in the table before the change is attempted, to show below that nothing was
    // written.
    const QString before = field(QStringLiteral("lisi2"), "FPassword");
    {
        TfrmModPWD p;
        p.show();
        QTest::keyClicks(p.foldpw, QStringLiteral("n3w-Secret"));
        QTest::keyClicks(p.edpw1, QStringLiteral("x"));
        QTest::keyClicks(p.edpw2, QStringLiteral("x"));
        clearMessages();
        QTest::mouseClick(p.btnYES, Qt::LeftButton);
        EXPECT_EQ(msg_.texts(),
                  QStringList{"密码更改失败：当前登录用户已被更名或删除，请重新登录。"});
        // The window stays open after the failed change.
        EXPECT_TRUE(p.isVisible());
    }
    EXPECT_EQ(field(QStringLiteral("lisi2"), "FPassword"), before);

    // Clearing stores the hash of the empty password, which logs in again.
    actAs(kAdmin);
    {
        // Clearing is an administrator action, confirmed by a question.
        auto w = openList();
        select(*w, QStringLiteral("lisi2"));
        clearMessages();
        msg_.answer(true);
        w->N4->trigger();
        EXPECT_EQ(msg_.texts(), QStringList{"确实要清除用户【lisi2】的密码吗？"});
    }
    // Read after the clear, both to check it and to scan for it below.
    const QString cleared = field(QStringLiteral("lisi2"), "FPassword");
    EXPECT_TRUE(cleared.startsWith(QStringLiteral("$argon2id$")));
    // The column holds a fresh hash that verifies against the empty string, not an empty column.
    EXPECT_TRUE(VerifyPassword(cleared, QString()));
    ASSERT_TRUE(login(QStringLiteral("lisi2"), QString()));

    // Neither a password nor any stored form of one is in the log or a message.
    const QStringList secrets = {
        QStringLiteral("n3w-Secret"), QStringLiteral("abc"), stored, before, cleared,
        PasswordDigest(QString())};
    // The scan covers every log entry and every message text of the test, including those moved to
    // seen_ by clearMessages and login.
    const QStringList log = logEntries();
    // The user's own change is logged with an empty memo.
    EXPECT_TRUE(log.contains(QStringLiteral("lisi|更改密码|更改密码|")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("系统管理员|用户权限管理|新增用户|用户【lisi】普通用户,生效")));
    EXPECT_TRUE(log.contains(QStringLiteral("系统管理员|用户权限管理|清除用户密码|用户【lisi2】")));
    // The secrets include PasswordDigest of the empty string, so no derived form of the empty
    // password may appear either.
    for (const QString &secret : secrets) {
        for (const QString &entry : log)
            EXPECT_FALSE(entry.contains(secret)) << entry.toStdString();
        for (const QString &text : seen_ + msg_.texts())
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    }
}

// Blanks at either end belong to the password: the user windows store it as typed, as the login
// window and the password window compare it.
TEST_F(UserWindowsTest, PasswordsWithBlanksAreTakenAsTyped)
{
    // As in the test above, the login window reaches the test database through the ini.
    WriteIniString(IniKeys::NetType, QStringLiteral("0"));
    WriteIniString(IniKeys::DataPath, database->description());
    {
        ModalDialogs::Script edit([&](QDialog &d) {
            auto &e = static_cast<TfrmUserEdit &>(d);
            QTest::keyClicks(e.edusername, QStringLiteral("wangwu"));
            e.cbtype->setCurrentIndex(0);
            // " ab c " against "ab c" differ only by blanks, and must be refused as different.
            QTest::keyClicks(e.edpw1, QStringLiteral(" ab c "));
            QTest::keyClicks(e.edpw2, QStringLiteral("ab c"));
            QTest::mouseClick(e.btnYES, Qt::LeftButton);
            EXPECT_EQ(msg_.lastText(), QStringLiteral("两次输入的密码不相同，请重新输入。"));
            // The second field typed again exactly, blanks included.
            e.edpw2->clear();
            QTest::keyClicks(e.edpw2, QStringLiteral(" ab c "));
            QTest::mouseClick(e.btnYES, Qt::LeftButton);
        });
        auto w = openList();
        QTest::mouseClick(w->snnew, Qt::LeftButton);
    }
    ASSERT_TRUE(exists(QStringLiteral("wangwu")));
    // The trimmed form fails; only the form as typed logs in.
    EXPECT_FALSE(login(QStringLiteral("wangwu"), QStringLiteral("ab c")));
    ASSERT_TRUE(login(QStringLiteral("wangwu"), QStringLiteral(" ab c ")));

    struct Step {
        const char *old, *pw1, *pw2, *message; // message "" when the window closes
    };
    // First the old password without its blanks is wrong, then " x" and "x" differ, then " x" is
    // saved.
    const Step steps[] = {
        {"ab c", "x ", "x ", "原密码有误，请正确输入原来的密码。"},
        {" ab c ", " x", "x", "两次输入的密码不相同，请重新输入。"},
        {" ab c ", " x", " x", ""},
    };
    for (const Step &s : steps) {
        TfrmModPWD p;
        p.show();
        QTest::keyClicks(p.foldpw, QString::fromUtf8(s.old));
        QTest::keyClicks(p.edpw1, QString::fromUtf8(s.pw1));
        QTest::keyClicks(p.edpw2, QString::fromUtf8(s.pw2));
        clearMessages();
        QTest::mouseClick(p.btnYES, Qt::LeftButton);
        // For the last step the expected text is empty, standing for no message at all.
        EXPECT_EQ(msg_.lastText(), QString::fromUtf8(s.message)) << s.old << "|" << s.pw1;
    }
    // After the change only " x" logs in: neither the trimmed "x" nor the old password.
    EXPECT_FALSE(login(QStringLiteral("wangwu"), QStringLiteral("x")));
    EXPECT_FALSE(login(QStringLiteral("wangwu"), QStringLiteral(" ab c ")));
    EXPECT_TRUE(login(QStringLiteral("wangwu"), QStringLiteral(" x")));
}

TEST_F(UserWindowsTest, CopyReplacesTheTargetsRightsAndNeverTargetsAdministrators)
{
    const qint64 source = addUser(QStringLiteral("Source"));
    const qint64 target = addUser(QStringLiteral("Target"));
    addUser(QStringLiteral("Boss"), true);
    grant(source, {110210, 110211});
    // Target's own right 130010 must be gone after the copy, showing it replaces rather than
    // merges.
    grant(target, {130010});

    auto w = openList();
    select(*w, kAdmin);
    w->ncopyper->trigger();
    // The seeded administrator as source is refused before any dialog opens.
    EXPECT_EQ(msg_.texts(), QStringList{"系统管理员权限不允许复制！"});

    // Counts the dialog's openings: the first checks the refusals, the second copies.
    int step = 0;
    ModalDialogs::Script dialogs([&](QDialog &d) {
        auto &c = static_cast<TfrmPermissionCopy &>(d);
        EXPECT_EQ(c.windowTitle(), QStringLiteral("权限复制"));
        EXPECT_EQ(c.lHINT->text(), QStringLiteral("将用户【Source】的权限复制到:"));
        // Source is the source and Boss and the seeded administrator are administrators, so Target
        // is the only name offered.
        ASSERT_EQ(c.LB->count(), 1); // neither the source nor an administrator
        EXPECT_EQ(c.LB->item(0)->text(), QStringLiteral("Target"));
        msg_.clear();
        // The first opening confirms with nothing chosen, then declines the question.
        if (step++ == 0) {
            QTest::mouseClick(c.btnYES, Qt::LeftButton);
            EXPECT_EQ(msg_.texts(), QStringList{"请选择一个用户！"});
            c.LB->setCurrentRow(0);
            // answer(false) declines the confirmation question.
            msg_.answer(false);
            QTest::mouseClick(c.btnYES, Qt::LeftButton);
            EXPECT_TRUE(c.isVisible());
            return;
        }
        // The second opening chooses Target and confirms.
        c.LB->setCurrentRow(0);
        msg_.answer(true);
        QTest::mouseClick(c.btnYES, Qt::LeftButton);
        EXPECT_EQ(msg_.texts(), (QStringList{"将用户【Source】的权限复制到用户【Target】。\n"
                                             "注意：复制过程将清空用户【Target】原有的权限！\n"
                                             "确实要复制吗？",
                                             "权限复制成功。"}));
        EXPECT_FALSE(c.isVisible());
    });
    select(*w, QStringLiteral("Source"));
    w->ncopyper->trigger();
    // After the declined first attempt Target still holds only its own right.
    EXPECT_EQ(rights(target), (QList<int>{130010}));
    w->ncopyper->trigger();
    EXPECT_EQ(dialogs.count(), 2);
    // Target now holds exactly Source's rights, and Source is unchanged.
    EXPECT_EQ(rights(target), (QList<int>{110210, 110211}));
    EXPECT_EQ(rights(source), (QList<int>{110210, 110211}));
    // Only the completed copy is logged.
    EXPECT_EQ(logEntries(), QStringList{"系统管理员|用户权限管理|权限复制|"
                                        "用户【Source】的权限复制到用户【Target】"});

    // A target that became an administrator meanwhile is refused by the copy itself.
    db->exec(QStringLiteral("update cq_user set FIfAdmin=1 where FUserID=?"), {target});
    // CopyUserPermissions checks the target itself, not only the dialog's list, and throws
    // UserActionRefused.
    EXPECT_THROW(CopyUserPermissions(*db, source, target), UserActionRefused);
    // The refused copy left Target's rights as they were.
    EXPECT_EQ(rights(target), (QList<int>{110210, 110211}));
}

TEST_F(UserWindowsTest, ActionsOnTheCaptionRowOrAnEmptyRowDoNothing)
{
    const qint64 clerk = addUser(QStringLiteral("Clerk"));
    grant(clerk, {110210});
    auto w = openList();
    // A script without a callback, used only to count and name the dialogs that open.
    ModalDialogs::Script dialogs;

    // A double-click on the caption row assigns nothing.
    emit w->advgrid->horizontalHeader()->sectionDoubleClicked(TfrmUser::colName - 1);
    // Header sections are 0-based, hence colName - 1.
    EXPECT_EQ(dialogs.count(), 0);

    // A row without an id, as the list leaves below its users.
    w->advgrid->setRowCount(w->advgrid->rowCount() + 1);
    // lastDataRow now points at the blank row just added, which has no id.
    w->advgrid->setCurrentCell(TfrmUser::colName, w->advgrid->lastDataRow());
    // Queued anyway, so a question asked by mistake would be answered yes and its change would
    // show in the counts below.
    msg_.answer(true);
    QTest::mouseClick(w->sbdelete, Qt::LeftButton);
    for (QAction *a : {w->N4, w->N6, w->N7, w->nfenpeiper, w->ncopyper, w->nmodiusername})
        a->trigger();
    // No message at all: each action returns silently on a row without an id.
    EXPECT_TRUE(msg_.records().empty()) << msg_.lastText().toStdString();
    EXPECT_EQ(dialogs.count(), 0);
    // The seeded administrator and Clerk remain.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cq_user")).toInt(), 2);
    EXPECT_EQ(rights(clerk), QList<int>{110210});
    EXPECT_TRUE(logEntries().isEmpty());

    // A double-click on a user's row opens its rights; an administrator needs none.
    select(*w, QStringLiteral("Clerk"));
    // The grid's row and column are 1-based and the model's 0-based, hence the minus ones.
    const QModelIndex cell =
        w->advgrid->model()->index(rowOf(*w, QStringLiteral("Clerk")) - 1, TfrmUser::colName - 1);
    emit w->advgrid->doubleClicked(cell);
    // The double-click opened the permission dialog, frmModule, and nothing else.
    EXPECT_EQ(dialogs.names(), QStringList{"frmModule"});
    select(*w, kAdmin);
    // On an administrator the assign action explains instead of opening.
    w->nfenpeiper->trigger();
    EXPECT_EQ(msg_.texts(), QStringList{"系统管理员无须分配权限。"});
}

TEST_F(UserWindowsTest, EnterMovesOnInTheEntryDialogs)
{
    TfrmUserEdit e;
    e.show();
    e.edusercode->setFocus();
    QTest::keyClick(e.edusercode, Qt::Key_Return);
    // Return and Enter move the focus to the next field instead of accepting the dialog.
    EXPECT_EQ(e.focusWidget(), e.edusername);
    QTest::keyClick(e.edusername, Qt::Key_Enter);
    EXPECT_EQ(e.focusWidget(), e.cbtype);
    EXPECT_TRUE(e.isVisible());

    TfrmModPWD p;
    p.show();
    p.foldpw->setFocus();
    QTest::keyClick(p.foldpw, Qt::Key_Return);
    EXPECT_EQ(p.focusWidget(), p.edpw1);
    // On a button, Enter presses it.
    p.btnNO->setFocus();
    // On the cancel button Return presses it, which closes the window.
    QTest::keyClick(p.btnNO, Qt::Key_Return);
    EXPECT_FALSE(p.isVisible());
}

TEST_F(UserWindowsTest, ExportWritesTheListAndEnablesTheWindowAgain)
{
    auto w = openList();
    FileDialogs::Script files;
    const QString path = folder_.path() + QStringLiteral("users.xlsx");
    // The file-dialog script answers the save path, so the export runs without a real dialog.
    files.answer(path);
    QTest::mouseClick(w->sbexcel, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(path));
    // After the export the button and the grid are enabled again.
    EXPECT_TRUE(w->sbexcel->isEnabled());
    EXPECT_TRUE(w->advgrid->isEnabled());
    ASSERT_EQ(files.dirs().size(), 1);
    // The folder offered to the file dialog contains 用户及权限管理.
    EXPECT_TRUE(files.dirs()[0].contains(QStringLiteral("用户及权限管理")));
}

// The permission window of one ordinary user.
class ModuleWindowTest : public UserWindowsTest {
protected:
    void SetUp() override
    {
        UserWindowsTest::SetUp();
        // Added after the base SetUp, which still acts as kAdmin.
        clerk = addUser(QStringLiteral("Clerk"));
    }

    std::unique_ptr<TfrmModule> openModules()
    {
        auto w = std::make_unique<TfrmModule>();
        // Set before show, since the window builds its title and grid for this user.
        w->l_UserID = QString::number(clerk);
        w->l_UserName = QStringLiteral("Clerk");
        w->show();
        return w;
    }
    static QTreeWidgetItem *node(TfrmModule &w, int moduleId)
    {
        // Walks every item of the tree, children included, and matches the class id stored on the
        // item; nullptr when none matches.
        for (QTreeWidgetItemIterator it(w.tvproduct); *it; ++it)
            if (ClassTreeNodeData(*it).FClassID == moduleId)
                return *it;
        return nullptr;
    }
    static void selectModule(TfrmModule &w, int moduleId)
    {
        QTreeWidgetItem *n = node(w, moduleId);
        ASSERT_TRUE(n) << moduleId;
        w.tvproduct->setCurrentItem(n);
    }
    // (id, ticked) of the grid's rows.
    static QList<QPair<qint64, bool>> shown(TfrmModule &w)
    {
        QList<QPair<qint64, bool>> rows;
        // Rows with an empty id cell are skipped, so blank rows below the rights do not count.
        for (int r = 1; r <= w.advgrid->lastDataRow(); ++r)
            if (!w.advgrid->cells(TfrmModule::colId, r).isEmpty())
                rows.append({w.advgrid->cells(TfrmModule::colId, r).toLongLong(),
                             w.advgrid->isChecked(TfrmModule::colGranted, r)});
        return rows;
    }
    static void tick(TfrmModule &w, qint64 permission, bool on)
    {
        for (int r = 1; r <= w.advgrid->lastDataRow(); ++r)
            if (w.advgrid->cells(TfrmModule::colId, r) == QString::number(permission)) {
                w.advgrid->setChecked(TfrmModule::colGranted, r, on);
                return;
            }
        // ADD_FAILURE marks the test failed without stopping it when the right is not listed.
        ADD_FAILURE() << "no row " << permission;
    }
    QList<qint64> definitions(const QString &where, const Params &params = {})
    {
        QList<qint64> ids;
        // Reads rights in the order the window lists them: by module, then by FIndex. The where
        // text is spliced into the SQL, values go through params.
        Query q = db->query(QStringLiteral("select p.FPerssionID from cq_ModulePermission p "
                                           "join cq_Module m on m.FModuleID=p.FModuleID where ") +
                                where + QStringLiteral(" order by p.FModuleID, p.FIndex"),
                            params);
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }

    // Clerk's user id, set in SetUp.
    qint64 clerk = 0;
};

TEST_F(ModuleWindowTest, SelectingAModuleListsItsRightsTickedAsHeld)
{
    grant(clerk, {110210, 115013});
    auto w = openModules();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("权限设置 - 【Clerk】"));
    // The generator panel stays hidden until the header is double-clicked (see the generator
    // test).
    EXPECT_FALSE(w->pqxgn->isVisible());
    EXPECT_EQ(
        w->tvproduct->topLevelItemCount(),
        db->scalar(QStringLiteral("select count(*) from cq_Module where FParentID=0")).toInt());
    // The second root starts expanded.
    EXPECT_TRUE(w->tvproduct->topLevelItem(1)->isExpanded());
    const QStringList captions = {"权限ID", "是/否", "权限名称"};
    // Here index c - 1: this grid has no empty first caption.
    for (int c = 1; c < TfrmModule::colCount; ++c)
        EXPECT_EQ(w->advgrid->cells(c, 0), captions[c - 1]);

    // A root: every right of its sub-modules, by module and then by FIndex.
    selectModule(*w, 2);
    // The expected list comes from the same tables the window reads, in the same order.
    const QList<qint64> sales = definitions(QStringLiteral("m.FParentID=?"), {2});
    // More than twenty rights keeps the comparison from passing on an empty or trivial list.
    ASSERT_GT(sales.size(), 20);
    QList<QPair<qint64, bool>> expected;
    for (qint64 id : sales)
        expected.append({id, id == 110210 || id == 115013});
    EXPECT_EQ(shown(*w), expected);

    // A sub-module: its own rights only.
    selectModule(*w, 1102);
    expected.clear();
    for (qint64 id : definitions(QStringLiteral("m.FModuleID=?"), {1102}))
        expected.append({id, id == 110210});
    EXPECT_EQ(shown(*w), expected);
    // A right's name joins the module's name and its own with a hyphen, e.g. 销售送货 and 查看 give
    // 销售送货-查看.
    EXPECT_EQ(w->advgrid->cells(TfrmModule::colName, 1), QStringLiteral("销售送货-查看"));
    // Ids and names cannot be edited, the boxes can.
    EXPECT_FALSE(w->advgrid->canEditCell(TfrmModule::colId, 1));
    EXPECT_FALSE(w->advgrid->canEditCell(TfrmModule::colName, 1));
    EXPECT_TRUE(w->advgrid->canEditCell(TfrmModule::colGranted, 1));

    // A root without sub-modules leaves the grid as it was.
    db->exec(QStringLiteral("insert into cq_Module(FModuleID,FParentID,FName,FICON1,FICON2,FIndex) "
                            "values (8,0,'空模块',0,0,9)"));
    // A fresh window so the new root 8 is in the tree; 1102 fills the grid first, then the empty
    // root 8 must leave it so.
    w = openModules();
    selectModule(*w, 1102);
    selectModule(*w, 8);
    EXPECT_EQ(shown(*w), expected);
}

TEST_F(ModuleWindowTest, GrantingWritesOneRowPerTickedRightAndAppliesAtOnce)
{
    grant(clerk, {130010});
    // What the clerk may do, tested as the clerk's own workstation tests it; the administrator
    // grants.
    const auto clerkMay = [this](int right) {
        // Switches SysParas to the clerk only for the check and back to kAdmin, because the
        // windows act as SysParas says.
        actAs(QStringLiteral("Clerk"));
        const bool may = CheckPermission(right);
        actAs(kAdmin);
        return may;
    };
    EXPECT_FALSE(clerkMay(110211));

    auto w = openModules();
    // Nothing selected: nothing written, success all the same.
    QTest::mouseClick(w->sbedit, Qt::LeftButton);
    // Saving with no module selected still reports success and changes nothing.
    EXPECT_EQ(msg_.texts(), QStringList{"权限分配成功。"});
    EXPECT_EQ(rights(clerk), QList<int>{130010});

    selectModule(*w, 1102);
    tick(*w, 110210, true);
    tick(*w, 110211, true);
    // Saved twice: saving the same ticks again must not add rows.
    for (int i = 0; i < 2; ++i) {
        msg_.clear();
        QTest::mouseClick(w->sbedit, Qt::LeftButton);
        EXPECT_EQ(msg_.texts(), QStringList{"权限分配成功。"});
        EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Info);
        // 130010 belongs to another module and stays, so a save touches only the rights of the
        // module shown.
        EXPECT_EQ(rights(clerk), (QList<int>{110210, 110211, 130010}));
    }
    // The rights read before the grant are not kept.
    EXPECT_TRUE(clerkMay(110211));

    // Unticking and saving revokes the one right.
    tick(*w, 110211, false);
    QTest::mouseClick(w->sbedit, Qt::LeftButton);
    EXPECT_EQ(rights(clerk), (QList<int>{110210, 130010}));
    EXPECT_FALSE(clerkMay(110211));
    // Only saves that change something are logged, with the granted or revoked ids; the repeated
    // save and the empty one wrote nothing.
    EXPECT_EQ(logEntries(),
              (QStringList{"系统管理员|权限设置|分配权限|用户【Clerk】 授予:110210,110211",
                           "系统管理员|权限设置|分配权限|用户【Clerk】 撤销:110211"}));
}

TEST_F(ModuleWindowTest, AFailureMidGrantLeavesThePreviousRightsWhole)
{
    grant(clerk, {110210});
    auto w = openModules();
    selectModule(*w, 1102);
    tick(*w, 110210, false);
    tick(*w, 110211, true);
    // One revoke and two grants in a single save.
    tick(*w, 110212, true);
    int inserts = 0;
    // Throws on the second insert into cq_UserPermission, failing the save midway.
    frmData->db().setStatementObserver([&](const QString &sql) {
        if (sql.startsWith(QStringLiteral("insert into cq_UserPermission")) && ++inserts == 2)
            throw DbError(sql, QStringLiteral("injected failure"));
    });
    QTest::mouseClick(w->sbedit, Qt::LeftButton);
    // Removed before the checks so their queries are not watched.
    frmData->db().setStatementObserver({});
    // Exactly two inserts were tried: the failure stopped the save.
    EXPECT_EQ(inserts, 2);
    ASSERT_EQ(msg_.records().size(), 1u);
    EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Error);
    EXPECT_TRUE(msg_.lastText().contains(QStringLiteral("injected failure")));
    // The revoke and the first insert were both undone, so the save is all or nothing.
    EXPECT_EQ(rights(clerk), QList<int>{110210});
    // A failed save writes no log entry.
    EXPECT_TRUE(logEntries().isEmpty());
}

TEST_F(ModuleWindowTest, GeneratorRebuildsTheDefinitionsOfOneModuleForAdministratorsOnly)
{
    grant(clerk, {110211});
    auto w = openModules();
    EXPECT_FALSE(w->pqxgn->isVisible());
    QTest::mouseDClick(w->header, Qt::LeftButton);
    // Double-clicking the header shows the generator panel.
    EXPECT_TRUE(w->pqxgn->isVisible());
    // Default names of the codes counted from 10: four named, the rest blank.
    const QStringList names = {"查看", "编辑", "删除", "打印(导出)", "", "", "", "", ""};
    for (int i = 0; i < TfrmModule::kCodeCount; ++i) {
        // Object names run from P10 and edP10 on, so code = 10 + index.
        EXPECT_EQ(w->P[i]->objectName(), QStringLiteral("P%1").arg(10 + i));
        EXPECT_EQ(w->edP[i]->objectName(), QStringLiteral("edP%1").arg(10 + i));
        EXPECT_EQ(w->edP[i]->text(), names[i]);
        // All boxes cleared first, so only those ticked below count.
        w->P[i]->setChecked(false);
    }
    selectModule(*w, 1102);
    w->P[0]->setChecked(true); // 10
    w->P[3]->setChecked(true); // 13
    w->P[4]->setChecked(true); // 14 without a name: nothing

    // An ordinary user may not.
    actAs(QStringLiteral("Clerk"));
    // The right is checked against SysParas at click time, not when the window opened.
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    EXPECT_EQ(msg_.texts(), QStringList{QString::fromUtf8(kNoPermissionText)});
    // Refused: module 1102 keeps its ten definitions.
    EXPECT_EQ(definitions(QStringLiteral("m.FModuleID=?"), {1102}).size(), 10);

    actAs(kAdmin);
    msg_.clear();
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    EXPECT_EQ(msg_.texts(), QStringList{"权限子项生成成功。"});
    struct Def {
        qint64 id;
        QString name;
        int index;
    };
    auto defs = [&] {
        std::vector<Def> out;
        Query q =
            db->query(QStringLiteral("select FPerssionID,FName,FIndex from cq_ModulePermission "
                                     "where FModuleID=1102 order by FIndex"));
        while (q.next())
            out.push_back({q.value(0).toLongLong(), q.text(1), q.value(2).toInt()});
        return out;
    };
    std::vector<Def> d = defs();
    // Ten definitions become two: generating replaces the module's set with the ticked, named
    // codes. Id = module * 100 + code, e.g. 1102 * 100 + 13 = 110213; FIndex = code - 9, e.g. 13
    // gives 4.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].id, 110210);
    EXPECT_EQ(d[0].name, QStringLiteral("销售送货-查看"));
    EXPECT_EQ(d[0].index, 1);
    EXPECT_EQ(d[1].id, 110213);
    EXPECT_EQ(d[1].name, QStringLiteral("销售送货-打印(导出)"));
    EXPECT_EQ(d[1].index, 4);
    // The grid refreshes at once, both unticked, because Clerk holds only 110211, which was not
    // generated.
    EXPECT_EQ(shown(*w), (QList<QPair<qint64, bool>>{{110210, false}, {110213, false}}));

    // The user's grant of a right generated again shows again.
    EXPECT_EQ(rights(clerk), QList<int>{110211});
    // Adds code 11 back and names code 14, still ticked from before; the name is stored trimmed,
    // as 销售送货-收款 shows.
    w->P[1]->setChecked(true);
    w->edP[4]->setText(QStringLiteral(" 收款 "));
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    d = defs();
    ASSERT_EQ(d.size(), 4u);
    // 1102 * 100 + 14.
    EXPECT_EQ(d[3].id, 110214);
    EXPECT_EQ(d[3].name, QStringLiteral("销售送货-收款"));
    // 110211 shows ticked again: Clerk's grant row outlived its definition.
    EXPECT_EQ(shown(*w), (QList<QPair<qint64, bool>>{
                             {110210, false}, {110211, true}, {110213, false}, {110214, false}}));
    // One entry per generation, its memo the module's name.
    EXPECT_EQ(logEntries().size(), 2);
    EXPECT_EQ(logEntries().front(), QStringLiteral("系统管理员|权限设置|生成权限子项|销售送货"));
}

} // namespace
} // namespace vorda
