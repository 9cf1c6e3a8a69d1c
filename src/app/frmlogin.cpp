/*
 * Implements the login dialog. A non-spontaneous show resets the outcome, reloads the product
 * texts and ini settings, applies the skin and fills the list of known users. The login button
 * opens the program database, applies the failed-login throttle, checks name and password, and
 * ends the dialog through finish. Only finish sets ending_, and reject and closeEvent refuse to
 * close while it is false, so the window ends only through its two buttons. An event filter turns
 * Enter in the name into a move to the password, and Enter in the password into a click on the
 * login button.
 */
#include "app/frmlogin.h"

#include "app/DatabaseSetup.h"
#include "ui/WindowRegistry.h"

#include "base/DataModule.h"
#include "base/Ini.h"
#include "base/Password.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "ui/Msg.h"
#include "ui/TitlePictures.h"
#include "ui/WindowFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vorda {

namespace {

const char *const kConnectFailed = "连接账套失败！ ";
const char *const kWrongLogin = " 用户名或密码不正确！";

// Only key presses count, and Return and the keypad's Enter are treated alike.
bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The skin file named in setting.ini: first in skin/, then in the program folder itself. Skins
// are style sheets now; a name kept from the old ".skn" files finds its ".qss" successor.
QString findSkinFile(const QString &name)
{
    // The name as written is tried before its ".qss" twin, and skin/ before the program folder:
    // "blue.skn" is looked for as skin/blue.skn, skin/blue.qss, blue.skn, then blue.qss. The
    // suffix test ignores case, so "BLUE.SKN" also finds "BLUE.qss".
    QStringList names{name};
    if (name.endsWith(QLatin1String(".skn"), Qt::CaseInsensitive))
        names << name.chopped(4) + QStringLiteral(".qss");
    for (const QString &folder : {SysParas.ExePath + QStringLiteral("skin/"), SysParas.ExePath}) {
        for (const QString &n : names) {
            if (QFileInfo(folder + n).isFile())
                return folder + n;
        }
    }
    // An empty result means no file was found; applySkin has already cleared the old style sheet
    // by then.
    return QString();
}

} // namespace

TFRMLOGIN::TFRMLOGIN(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMLOGIN"));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    setWindowTitle(QStringLiteral("登录系统"));
    // A title without buttons: no system menu, no close box. The window shows the title itself,
    // above its client area: a window manager that draws a title bar draws its buttons too.
    QWidget *caption = SetOwnCaptionFrame(this);
    // The caption strip's height is added to the client area's 222 pixels, so the fields keep
    // their room whatever kOwnCaptionHeight is.
    setFixedSize(420, 222 + kOwnCaptionHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    ShowTitlePicture(Image1, TitleKind::Login);

    lver = new QLabel(this);
    lver->setObjectName(QStringLiteral("lver"));
    lver->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Label7 = new QLabel(QStringLiteral("用户名称："), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    edUser = new QComboBox(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    edUser->setEditable(true);
    // Typing must never add to the list, and the name keeps the letter case it was typed in.
    edUser->setInsertPolicy(QComboBox::NoInsert);
    edUser->completer()->setCaseSensitivity(Qt::CaseSensitive);
    Label7->setBuddy(edUser);

    Label5 = new QLabel(QStringLiteral("登录密码："), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
    edPassword->setMaxLength(32767);
    Label5->setBuddy(edPassword);

    lpasswordhint = new QLabel(QStringLiteral("初次使用无需密码"), this);
    lpasswordhint->setObjectName(QStringLiteral("lpasswordhint"));

    btnLogin = new QPushButton(QStringLiteral("登录(&L)"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnclose = new QPushButton(QStringLiteral("退出(&E)"), this);
    btnclose->setObjectName(QStringLiteral("btnclose"));

    auto *fields = new QGridLayout;
    fields->setContentsMargins(40, 0, 40, 0);
    fields->setHorizontalSpacing(8);
    fields->addWidget(Label7, 0, 0);
    fields->addWidget(edUser, 0, 1);
    fields->addWidget(Label5, 1, 0);
    fields->addWidget(edPassword, 1, 1);
    fields->addWidget(lpasswordhint, 2, 1);
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 40, 0);
    buttons->addStretch(1);
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnclose);

    // The outer layout has no margins, so the caption strip spans the whole width; the inner
    // layout below it keeps the 12-pixel foot above the buttons.
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(caption);
    auto *layout = new QVBoxLayout;
    frame->addLayout(layout);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(6);
    layout->addWidget(Image1);
    auto *versionRow = new QHBoxLayout;
    versionRow->setContentsMargins(0, 0, 12, 0);
    versionRow->addWidget(lver);
    layout->addLayout(versionRow);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    setTabOrder(edUser, edPassword);
    setTabOrder(edPassword, btnLogin);
    setTabOrder(btnLogin, btnclose);

    // Both the combo box and its inner line edit are filtered, because key presses reach whichever
    // of them has focus.
    edUser->installEventFilter(this);
    edUser->lineEdit()->installEventFilter(this);
    edPassword->installEventFilter(this);
    connect(btnLogin, &QPushButton::clicked, this, &TFRMLOGIN::btnLoginClick);
    connect(btnclose, &QPushButton::clicked, this, &TFRMLOGIN::btncloseClick);
}

TFRMLOGIN::Outcome TFRMLOGIN::execLogin()
{
    // exec blocks until finish calls done, and finish sets outcome_ first, so the value returned
    // is the one for the button that ended the window.
    exec();
    return outcome_;
}

void TFRMLOGIN::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimised; only
    // the program's own show centres the window and resets its fields, so a restore keeps what was
    // typed.
    if (event->spontaneous())
        return;
    // Centres on the available area of the screen the dialog is on; a dialog without a screen
    // keeps its position.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TFRMLOGIN::FormShow()
{
    // A dialog shown again starts as pending and closable only through finish.
    outcome_ = Outcome::Pending;
    ending_ = false;
    // The product texts and the last user's name must be in SysParas before lver and edUser are
    // filled from them below.
    InitProgramTexts();
    SysParas.UserName = ReadIniString(IniKeys::DataUserName);
    SysParas.UPDATEDATE = ReadIniString(IniKeys::UpdateDate);
    applySkin();

    // The list is rebuilt from the comma-separated SystemUserList at each showing, so a second
    // showing adds no duplicates; the last user's name is then put in the edit, whether or not it
    // is in the list.
    edUser->clear();
    edUser->addItems(SplitString(ReadIniString(IniKeys::SystemUserList), QLatin1Char(',')));
    edPassword->clear();
    edUser->setEditText(SysParas.UserName);
    lver->setText(SysParas.Version);
    edUser->setFocus();
}

void TFRMLOGIN::applySkin()
{
    // Only the exact value "1" turns skins on; any other value, like an empty skin name, leaves
    // the current style sheet as it is.
    if (ReadIniString(IniKeys::DataUseSkin) != QLatin1String("1"))
        return;
    const QString name = ReadIniString(IniKeys::DataSkinName);
    if (name.trimmed().isEmpty())
        return;
    // The sheet is set on the QApplication so that every window follows it; without a widget
    // application nothing is changed.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // The old sheet is cleared before the file is looked for, so a named skin that cannot be found
    // leaves no style sheet at all rather than the previous one.
    app->setStyleSheet(QString());
    const QString path = findSkinFile(name);
    if (path.isEmpty())
        return;
    QFile file(path);
    // An unreadable skin only costs the looks; the login goes on without it.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        app->setStyleSheet(QString::fromUtf8(file.readAll()));
}

void TFRMLOGIN::btnLoginClick()
{
    QString detail;
    QStringList notices;
    // A missing data module counts as a failed connection; either way the dialog ends with
    // ConnectionFailed, which exitCode turns into 1.
    if (!frmData || !OpenProgramDatabase(*frmData, &detail, &notices)) {
        if (!detail.isEmpty())
            qWarning("database connection failed: %s", qUtf8Printable(detail));
        if (frmData)
            frmData->LoginOK = false;
        Msg::warning(QString::fromUtf8(kConnectFailed), detail, this);
        finish(Outcome::ConnectionFailed);
        return;
    }
    // Notices from opening the database are shown one by one before the login is checked.
    for (const QString &notice : notices)
        Msg::warning(notice, this);

    std::optional<LoginUser> user;
    // Built at each click on the database just opened, with the workstation name and clock from
    // setLoginThrottle, or the default members when it was never called.
    LoginThrottle throttle(frmData->db(), throttleWorkstation_, throttleClock_);
    // The name is used as typed, letter case included, and this one string keys both the wait and
    // the recorded success or failure.
    const QString typedName = edUser->currentText();
    try {
        // An attempt within the wait is not checked at all: guessing gains nothing by it.
        if (const int wait = throttle.secondsToWait(typedName); wait > 0) {
            Msg::warning(LoginWaitText(wait), this);
            edPassword->setFocus();
            return;
        }
        // An empty optional means name or password did not match; a failure to read the user data
        // arrives as an exception instead.
        user = CheckLogin(frmData->db(), typedName, edPassword->text());
    } catch (const DbError &e) {
        // A database without the user table, or one that went away: say so and stay open.
        Msg::error(e.kind() == DbErrorKind::Other ? QStringLiteral("读取用户信息失败，请检查账套。")
                                                  : e.userText(),
                   e.dbMessage(), this);
        return;
    } catch (const std::exception &e) {
        Msg::error(QStringLiteral("读取用户信息失败，请检查账套。"), QString::fromUtf8(e.what()),
                   this);
        return;
    }
    try {
        // Only a completed check is recorded: a throttled click returned before reaching here, so
        // waiting out the delay adds no failure.
        if (user)
            throttle.recordSuccess(typedName);
        else
            throttle.recordFailure(typedName);
    } catch (const std::exception &e) {
        // The count of failures only slows guessing down; the login itself has been decided.
        qWarning("failed logins not counted: %s", e.what());
    }
    // A wrong login keeps the window open and puts focus back on the name; the typed password
    // stays in its field.
    if (!user) {
        Msg::error(QString::fromUtf8(kWrongLogin), this);
        edUser->setFocus();
        return;
    }

    // LoginOK is set first so the main window's check after execLogin sees it; a failed ini write
    // below does not undo the login.
    frmData->LoginOK = true;
    try {
        WriteIniString(IniKeys::DataUserName, user->UserName);
    } catch (const IniWriteError &) {
        // A read-only program folder only loses the proposed name of the next start.
    }
    // SysParas takes the name, ID and admin flag from the record CheckLogin returned, not from the
    // text in edUser.
    SysParas.UserName = user->UserName;
    SysParas.UserID = user->UserID;
    SysParas.IfAdmin = user->IfAdmin;
    // The password and its stored form stay in the database; the password window checks there.
    SysParas.Password.clear();
    finish(Outcome::LoggedIn);
}

void TFRMLOGIN::btncloseClick()
{
    if (frmData)
        frmData->LoginOK = false;
    finish(Outcome::Exited);
}

void TFRMLOGIN::finish(Outcome outcome)
{
    // outcome_ and ending_ are set before done, so the close that follows is let through by reject
    // and closeEvent and execLogin returns this outcome; the password field is emptied whichever
    // way the window ends.
    outcome_ = outcome;
    ending_ = true;
    edPassword->clear();
    done(outcome == Outcome::LoggedIn ? QDialog::Accepted : QDialog::Rejected);
}

void TFRMLOGIN::reject()
{
    if (ending_)
        QDialog::reject();
}

void TFRMLOGIN::closeEvent(QCloseEvent *event)
{
    // A close request that comes before finish, such as one from the window system, is ignored.
    if (ending_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

bool TFRMLOGIN::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the name moves on to the password; Enter in the password clicks the login button,
    // so the whole login runs from the keyboard. Both cases consume the key; all other events go
    // on to the default handling.
    if (isEnter(event)) {
        if (watched == edUser || watched == edUser->lineEdit()) {
            edPassword->setFocus();
            return true;
        }
        if (watched == edPassword) {
            btnLogin->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vorda
