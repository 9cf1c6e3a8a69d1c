// The login window driven as a user drives it: typing into the boxes, pressing Enter, clicking
// the buttons. The database is the engine under test, named in setting.ini.

#include "app/frmlogin.h"
#include "base/Connection.h"
#include "base/DataModule.h"
#include "base/Ini.h"
#include "base/LoginThrottle.h"
#include "base/Password.h"
#include "base/SysParas.h"
#include "ui/Msg.h"
#include "ui/WindowFrame.h"

#include "support/TestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vorda {
namespace {

const QString kAdmin = QStringLiteral("系统管理员");
const QString kWrongLogin = QStringLiteral(" 用户名或密码不正确！");
const QString kConnectFailed = QStringLiteral("连接账套失败！ ");

// A program folder, a data module and a scripted Msg; the window is created by each test.
class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = frmData;
        frmData = &data_;
        SysParas = TSysParas();
    }
    void TearDown() override
    {
        frmData = previous_;
        data_.close();
        SysParas = TSysParas();
    }

    // setting.ini pointing at a fresh database of the engine under test.
    void useTestDatabase()
    {
        database_ = std::make_unique<test::TestDatabase>(test::TestDatabase::Content::Schema);
        auto db = database_->connect();
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                                "FDescription) values (?,?,?,?,?,?)"),
                 {QStringLiteral("002"), QStringLiteral("Zhang"),
                  HashPassword(QStringLiteral("pw")), 1, 0, QString()});
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                                "FDescription) values (?,?,?,?,?,?)"),
                 {QStringLiteral("003"), QStringLiteral("wang"), HashPassword(QStringLiteral("pw")),
                  0, 0, QString()});
        WriteIniString(IniKeys::NetType, QStringLiteral("0"));
        WriteIniString(IniKeys::DataPath, database_->description());
    }

    std::unique_ptr<Db> connect() { return database_->connect(); }

    // Types like a user: ASCII by keys, Chinese as the input method commits it.
    void typeInto(QWidget *w, const QString &text)
    {
        QWidget *target = w;
        if (auto *combo = qobject_cast<QComboBox *>(w))
            target = combo->lineEdit();
        if (auto *edit = qobject_cast<QLineEdit *>(target))
            edit->clear();
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(target, c.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(target, &commit);
            }
        }
    }

    void login(TFRMLOGIN &w, const QString &user, const QString &password)
    {
        typeInto(w.edUser, user);
        typeInto(w.edPassword, password);
        QTest::mouseClick(w.btnLogin, Qt::LeftButton);
    }

    test::TempProgramFolder folder_;
    std::unique_ptr<test::TestDatabase> database_;
    TfrmData data_;
    TfrmData *previous_ = nullptr;
    Msg::Script msg_;
};

TEST_F(LoginWindowTest, LayoutTextsAndTheSettingsItShows)
{
    WriteIniString(IniKeys::DataUserName, QStringLiteral("张三"));
    WriteIniString(IniKeys::SystemUserList, QStringLiteral("系统管理员,张三,李四"));
    WriteIniString(IniKeys::UpdateDate, QStringLiteral("12/31/2023"));

    TFRMLOGIN w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("登录系统"));
    // Only a title: no system menu, no minimise, maximise or close button. The window shows the
    // title itself above its client area of 420 x 222, and asks the window manager for no title
    // bar, which some managers draw with buttons whatever a window asks for.
    EXPECT_EQ(w.size(), QSize(420, 222 + kOwnCaptionHeight));
    auto *caption = w.findChild<QLabel *>(QStringLiteral("lcaption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), QStringLiteral("登录系统"));
    EXPECT_EQ(caption->geometry(), QRect(0, 0, 420, kOwnCaptionHeight));
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowCloseButtonHint,
                                Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(w.windowFlags() & hint) << std::hex << int(hint);
    EXPECT_EQ(w.property("HelpKeyword").toString(), QStringLiteral("VORDA"));

    struct Label {
        const char *name;
        QString text;
    };
    for (const Label &l : {Label{"lver", QStringLiteral("VORDA 2014 标准版")},
                           Label{"Label7", QStringLiteral("用户名称：")},
                           Label{"Label5", QStringLiteral("登录密码：")},
                           Label{"lpasswordhint", QStringLiteral("初次使用无需密码")}}) {
        auto *label = w.findChild<QLabel *>(QLatin1String(l.name));
        ASSERT_TRUE(label) << l.name;
        EXPECT_EQ(label->text(), l.text) << l.name;
    }
    // The header shows the program's own picture across the whole window.
    auto *image1 = w.findChild<QLabel *>(QStringLiteral("Image1"));
    ASSERT_TRUE(image1);
    EXPECT_FALSE(image1->pixmap().isNull());
    EXPECT_EQ(image1->pixmap().size(), QSize(420, 64));
    EXPECT_EQ(image1->geometry(), QRect(0, kOwnCaptionHeight, 420, 64));
    auto *edUser = w.findChild<QComboBox *>(QStringLiteral("edUser"));
    auto *edPassword = w.findChild<QLineEdit *>(QStringLiteral("edPassword"));
    ASSERT_TRUE(edUser && edPassword);
    EXPECT_EQ(w.findChild<QPushButton *>(QStringLiteral("btnLogin"))->text(),
              QStringLiteral("登录(&L)"));
    EXPECT_EQ(w.findChild<QPushButton *>(QStringLiteral("btnclose"))->text(),
              QStringLiteral("退出(&E)"));

    EXPECT_TRUE(edUser->isEditable());
    EXPECT_EQ(edUser->currentText(), QStringLiteral("张三"));
    QStringList items;
    for (int i = 0; i < edUser->count(); ++i)
        items << edUser->itemText(i);
    EXPECT_EQ(items, (QStringList{kAdmin, QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_EQ(edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(
        edPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edPassword),
        int('#'));
    EXPECT_TRUE(edPassword->text().isEmpty());

    EXPECT_EQ(SysParas.UserName, QStringLiteral("张三"));
    EXPECT_EQ(SysParas.UPDATEDATE, QStringLiteral("12/31/2023"));
    EXPECT_EQ(SysParas.SoftName, QStringLiteral("衡舟科技 - 销售管理系统"));
    EXPECT_EQ(SysParas.SimpName, QStringLiteral("衡舟销售管理系统"));
    EXPECT_EQ(SysParas.EngName, QStringLiteral("HENZO BILL MANAGEMENT"));
    EXPECT_EQ(SysParas.ExePath, folder_.path());

    // Neither Escape nor a close request ends it: only its two buttons do.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::Pending);
    EXPECT_TRUE(msg_.records().empty());
}

TEST_F(LoginWindowTest, DefaultsWhenSettingIniIsMissing)
{
    ASSERT_FALSE(QFileInfo::exists(SettingIniPath()));
    TFRMLOGIN w;
    w.show();
    // A new program folder proposes the one user a new database has.
    EXPECT_EQ(w.edUser->currentText(), kAdmin);
    ASSERT_EQ(w.edUser->count(), 1);
    EXPECT_EQ(w.edUser->itemText(0), kAdmin);
    EXPECT_EQ(SysParas.UPDATEDATE, QStringLiteral("05/08/2013"));
}

TEST_F(LoginWindowTest, SuccessfulLoginFillsTheSessionAndRemembersTheName)
{
    useTestDatabase();
    TFRMLOGIN w;
    w.show();
    login(w, QStringLiteral("  ") + kAdmin + QStringLiteral(" "), QString());

    EXPECT_TRUE(msg_.records().empty()) << msg_.lastText().toStdString();
    EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::LoggedIn);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(data_.LoginOK);
    ASSERT_TRUE(data_.connected());

    auto db = connect();
    EXPECT_EQ(SysParas.UserName, kAdmin);
    EXPECT_EQ(
        SysParas.UserID,
        db->scalarText(QStringLiteral("select FUserID from cq_user where FUserName=?"), {kAdmin}));
    EXPECT_EQ(SysParas.IfAdmin, QStringLiteral("1"));
    EXPECT_TRUE(SysParas.Password.isEmpty()) << "no password or hash is kept in the session";
    EXPECT_EQ(ReadIniString(IniKeys::DataUserName), kAdmin);

    EXPECT_FALSE(data_.ConnString.isEmpty());
    if (test::testingPostgres()) {
        EXPECT_TRUE(data_.DBFilePath.isEmpty());
        EXPECT_TRUE(data_.DBFolder.isEmpty());
    } else {
        EXPECT_EQ(data_.DBFilePath, database_->description());
        EXPECT_EQ(data_.DBFolder,
                  QFileInfo(database_->description()).absolutePath() + QLatin1Char('/'));
        EXPECT_EQ(data_.ConnString, data_.DBFilePath);
    }
    // The shipped legacy digest of the empty password is now an Argon2id hash.
    EXPECT_TRUE(
        db->scalarText(QStringLiteral("select FPassword from cq_user where FUserName=?"), {kAdmin})
            .startsWith(QLatin1String("$argon2id$")));
}

TEST_F(LoginWindowTest, RefusedLoginsLeaveTheWindowOpenForAnotherTry)
{
    useTestDatabase();
    TFRMLOGIN w;
    w.show();

    struct Case {
        QString user;
        QString password;
    };
    const Case refused[] = {
        {QStringLiteral("Zhang"), QStringLiteral("wrong")},
        {QStringLiteral("Zhang"), QStringLiteral(" pw")}, // a password is never trimmed
        {QStringLiteral("wang"), QStringLiteral("pw")},   // a user who may not log in
        {QStringLiteral("nobody"), QString()},
        {QStringLiteral("x' or '1'='1"), QString()}, // the administrator has no password
        {QStringLiteral("x' or '1'='1"), QStringLiteral("x' or '1'='1")},
    };
    for (const Case &c : refused) {
        msg_.clear();
        typeInto(w.edUser, c.user);
        typeInto(w.edPassword, c.password);
        w.edPassword->setFocus();
        QTest::mouseClick(w.btnLogin, Qt::LeftButton);
        ASSERT_EQ(msg_.records().size(), 1u) << c.user.toStdString();
        EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Error);
        EXPECT_EQ(msg_.records()[0].text, kWrongLogin);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::Pending);
        EXPECT_FALSE(data_.LoginOK);
        EXPECT_TRUE(w.focusWidget() == w.edUser || w.focusWidget() == w.edUser->lineEdit())
            << c.user.toStdString();
        EXPECT_EQ(w.edPassword->text(), c.password) << "the password box keeps its text";
    }
    EXPECT_TRUE(SysParas.UserID.isEmpty());
    EXPECT_NE(ReadIniString(IniKeys::DataUserName), QStringLiteral("nobody"));

    // A user name in another letter case is the same user; the name is kept as typed.
    msg_.clear();
    login(w, QStringLiteral(" zHANG "), QStringLiteral("pw"));
    EXPECT_TRUE(msg_.records().empty()) << msg_.lastText().toStdString();
    EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::LoggedIn);
    EXPECT_EQ(SysParas.UserName, QStringLiteral("zHANG"));
    EXPECT_EQ(SysParas.IfAdmin, QStringLiteral("0"));
    EXPECT_EQ(ReadIniString(IniKeys::DataUserName), QStringLiteral("zHANG"));
}

// After repeated failures the next attempt waits, unchecked even with the right password, and
// the wait runs out on the window's clock; the last administrator still gets in from a
// workstation of his own while his name is being guessed at elsewhere.
TEST_F(LoginWindowTest, RepeatedFailuresMakeTheNextAttemptWait)
{
    useTestDatabase();
    QDateTime now(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());
    TFRMLOGIN w;
    w.setLoginThrottle(QStringLiteral("counter"), [&now] { return now; });
    w.show();
    for (int i = 0; i < kLoginFreeFailuresPerName; ++i)
        login(w, QStringLiteral("Zhang"), QStringLiteral("guess%1").arg(i));
    ASSERT_EQ(msg_.records().size(), size_t(kLoginFreeFailuresPerName));
    EXPECT_EQ(msg_.lastText(), kWrongLogin);

    msg_.clear();
    now = now.addSecs(12);
    login(w, QStringLiteral("Zhang"), QStringLiteral("pw"));
    ASSERT_EQ(msg_.records().size(), 1u);
    EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Warning);
    EXPECT_EQ(msg_.records()[0].text, QStringLiteral("登录失败次数过多，请在18秒后再试。"));
    EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::Pending);
    EXPECT_FALSE(data_.LoginOK);

    // Someone guessing at the administrator's name on another workstation.
    {
        auto db = connect();
        LoginThrottle elsewhere(*db, QStringLiteral("attic"), [&now] { return now; });
        for (int i = 0; i < 30; ++i)
            elsewhere.recordFailure(kAdmin);
    }
    TFRMLOGIN own;
    own.setLoginThrottle(QStringLiteral("office"), [&now] { return now; });
    own.show();
    msg_.clear();
    login(own, kAdmin, QString());
    EXPECT_TRUE(msg_.records().empty()) << msg_.lastText().toStdString();
    EXPECT_EQ(own.outcome(), TFRMLOGIN::Outcome::LoggedIn);

    now = now.addSecs(18);
    login(w, QStringLiteral("Zhang"), QStringLiteral("pw"));
    EXPECT_TRUE(msg_.records().empty()) << msg_.lastText().toStdString();
    EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::LoggedIn);
}

TEST_F(LoginWindowTest, EnterMovesOnAndEnterInThePasswordBoxLogsIn)
{
    useTestDatabase();
    TFRMLOGIN w;
    w.show();
    QApplication::setActiveWindow(&w);
    typeInto(w.edUser, QStringLiteral("Zhang"));
    w.edUser->setFocus();
    QWidget *typingIn = w.focusWidget();
    ASSERT_TRUE(typingIn == w.edUser || typingIn == w.edUser->lineEdit());
    QTest::keyClick(typingIn, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.edPassword);
    EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::Pending) << "Enter in the name box logs nobody in";

    QTest::keyClicks(w.edPassword, QStringLiteral("pw"));
    QTest::keyClick(w.edPassword, Qt::Key_Enter);
    EXPECT_TRUE(msg_.records().empty()) << msg_.lastText().toStdString();
    EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::LoggedIn);
    EXPECT_EQ(SysParas.UserName, QStringLiteral("Zhang"));
}

TEST_F(LoginWindowTest, LegacyDigestRowLogsInOnceAndIsThenArgon2id)
{
    useTestDatabase();
    auto db = connect();
    db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                            "FDescription) values (?,?,?,?,?,?)"),
             {QStringLiteral("004"), QStringLiteral("li"), PasswordDigest(QStringLiteral("abzz")),
              1, 0, QString()});

    {
        TFRMLOGIN w;
        w.show();
        login(w, QStringLiteral("li"), QStringLiteral("abzz"));
        ASSERT_EQ(w.outcome(), TFRMLOGIN::Outcome::LoggedIn) << msg_.lastText().toStdString();
    }
    EXPECT_TRUE(db->scalarText(QStringLiteral("select FPassword from cq_user where FUserName=?"),
                               {QStringLiteral("li")})
                    .startsWith(QLatin1String("$argon2id$")));

    TFRMLOGIN w;
    w.show();
    login(w, QStringLiteral("li"), QStringLiteral("abcd"));
    EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::Pending) << "the other half no longer matters";
    EXPECT_EQ(msg_.lastText(), kWrongLogin);
}

TEST_F(LoginWindowTest, MissingTypeUsesTheBuiltInDatabaseAndCreatesIt)
{
    const QString file = folder_.path() + QStringLiteral("data/vorda.db");
    ASSERT_FALSE(QFileInfo::exists(file));
    {
        TFRMLOGIN w;
        w.show();
        login(w, kAdmin, QString());
        EXPECT_TRUE(msg_.records().empty()) << msg_.lastText().toStdString();
        EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::LoggedIn);
    }
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(data_.DBFilePath, file);
    EXPECT_EQ(data_.DBFolder, folder_.path() + QStringLiteral("data/"));
    EXPECT_EQ(SysParas.IfAdmin, QStringLiteral("1"));
    const QStringList leftovers =
        QDir(folder_.path() + QStringLiteral("data")).entryList({QStringLiteral("*.new-*")});
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();

    // The next start opens the same file: what the first login stored is still there.
    data_.close();
    TFRMLOGIN again;
    again.show();
    login(again, kAdmin, QStringLiteral("wrong"));
    EXPECT_EQ(msg_.lastText(), kWrongLogin);
    login(again, kAdmin, QString());
    EXPECT_EQ(again.outcome(), TFRMLOGIN::Outcome::LoggedIn);
}

TEST_F(LoginWindowTest, ConnectionFailureEndsTheProgram)
{
    struct Case {
        const char *what;
        QString path;
    };
    const QString missing = folder_.path() + QStringLiteral("nowhere/vorda.db");
    QFile junk(folder_.path() + QStringLiteral("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    for (const Case &c :
         {Case{"no PATH", QString()}, Case{"missing file", missing},
          Case{"a folder", folder_.path()}, Case{"not a database", junk.fileName()}}) {
        msg_.clear();
        WriteIniString(IniKeys::NetType, QStringLiteral("0"));
        WriteIniString(IniKeys::DataPath, c.path);
        TFRMLOGIN w;
        w.show();
        login(w, kAdmin, QString());
        ASSERT_EQ(msg_.records().size(), 1u) << c.what;
        EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Warning) << c.what;
        EXPECT_EQ(msg_.records()[0].text, kConnectFailed) << c.what;
        // Why it failed goes with the message, for whoever sets the database up.
        EXPECT_FALSE(msg_.records()[0].detail.isEmpty()) << c.what;
        EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::ConnectionFailed) << c.what;
        EXPECT_NE(w.exitCode(), 0) << c.what;
        EXPECT_FALSE(w.isVisible()) << c.what;
        EXPECT_FALSE(data_.LoginOK) << c.what;
        EXPECT_FALSE(data_.connected()) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(missing)) << "a missing file is not created";
    EXPECT_FALSE(QFileInfo::exists(folder_.path() + QStringLiteral("data/vorda.db")));
}

TEST_F(LoginWindowTest, ExitButtonEndsWithoutLogin)
{
    TFRMLOGIN w;
    w.show();
    QTest::mouseClick(w.btnclose, Qt::LeftButton);
    EXPECT_EQ(w.outcome(), TFRMLOGIN::Outcome::Exited);
    EXPECT_EQ(w.exitCode(), 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(data_.LoginOK);
    EXPECT_FALSE(data_.connected());
    EXPECT_TRUE(msg_.records().empty());
}

TEST_F(LoginWindowTest, ChosenSkinIsLoadedWhenPresent)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_TRUE(app);
    const QString sheet = QStringLiteral("QDialog { background: #eef; }");
    QDir().mkpath(folder_.path() + QStringLiteral("skin"));
    QFile skin(folder_.path() + QStringLiteral("skin/skin03.qss"));
    ASSERT_TRUE(skin.open(QIODevice::WriteOnly));
    skin.write(sheet.toUtf8());
    skin.close();

    struct Case {
        QString useSkin;
        QString name;
        QString expected;
    };
    for (const Case &c : {Case{QStringLiteral("1"), QStringLiteral("skin03.qss"), sheet},
                          Case{QStringLiteral("1"), QStringLiteral("skin03.skn"), sheet},
                          Case{QStringLiteral("0"), QStringLiteral("skin03.qss"), QString()},
                          Case{QStringLiteral("1"), QStringLiteral("skin09.qss"), QString()}}) {
        app->setStyleSheet(QString());
        WriteIniString(IniKeys::DataUseSkin, c.useSkin);
        WriteIniString(IniKeys::DataSkinName, c.name);
        TFRMLOGIN w;
        w.show();
        EXPECT_EQ(app->styleSheet(), c.expected) << c.useSkin.toStdString() << c.name.toStdString();
        EXPECT_EQ(w.edUser->count(), 1) << "the user list follows the skin step";
    }
    app->setStyleSheet(QString());
}

TEST(DatabaseLocation, PostgresPasswordsInSettingIniAreNeverUsed)
{
    test::TempProgramFolder folder;
    struct Case {
        QString path;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("host=db1 port=5432 password=s3cret dbname=vorda"),
         QStringLiteral("host=db1 port=5432 dbname=vorda")},
        {QStringLiteral("host=db1 password='a b' user=u"), QStringLiteral("host=db1 user=u")},
        {QStringLiteral("host=db1 passfile=/home/u/.pgpass"),
         QStringLiteral("host=db1 passfile=/home/u/.pgpass")},
        {QStringLiteral("postgresql://u:s3cret@db1/vorda?password=s3cret&sslmode=require"),
         QStringLiteral("postgresql://u@db1/vorda?sslmode=require")},
        // Any letter case: libpq would take these as well.
        {QStringLiteral("host=db1 PASSWORD=s3cret dbname=vorda"),
         QStringLiteral("host=db1 dbname=vorda")},
        {QStringLiteral("postgresql://db1/vorda?Password=s3cret"),
         QStringLiteral("postgresql://db1/vorda")},
    };
    WriteIniString(IniKeys::NetType, QStringLiteral("0"));
    for (const Case &c : cases) {
        WriteIniString(IniKeys::DataPath, c.path);
        const DatabaseLocation where = LocateDatabase();
        EXPECT_TRUE(where.postgres);
        EXPECT_EQ(where.description, c.expected);
    }
}

} // namespace
} // namespace vorda
