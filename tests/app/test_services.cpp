// The main window's services that open no business function: skins, help, the online update
// check (against a small HTTP server of the test's own), the replaceable pictures, and the two
// information windows of the help menu. Links handed to the desktop are caught by URL handlers
// of the test, so no browser ever starts. MainWindowTest builds on SchemaDbTest, so the cases
// run on SQLite and on PostgreSQL.
#include "MainWindowTest.h"
#include "app/frmprogramwindows.h"

#include "app/Skins.h"
#include "app/Startup.h"
#include "app/frmabout.h"
#include "app/frmlogin.h"
#include "base/Ini.h"
#include "base/ProgramFolder.h"
#include "ui/ClickLabel.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace vorda;
using namespace vorda::test;

namespace {

// The refusal text the main window shows when the current user lacks the right to an action.
const QString kRefused = QStringLiteral("您没有权限进行此操作！请咨询系统管理员。");

// Takes the links the program hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // The links in the order the program handed them over.
    QList<QUrl> urls;

public slots:
    // setUrlHandler takes the slot by the name "open", so renaming it breaks the redirection. It
    // also needs Q_OBJECT and the moc include at the end of the file.
    void open(const QUrl &url) { urls << url; }
};

// One answer for every request, and the request lines it was asked.
class TinyHttpServer {
public:
    TinyHttpServer()
    {
        // Port 0 lets the system pick a free port; url() reads the chosen one back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // Drains every waiting connection, since one signal can stand for several of them.
            while (QTcpSocket *socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    // The status and body stay in effect for every later request until the next call.
    void answer(int status, const QByteArray &body)
    {
        status_ = status;
        body_ = body;
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    // The first line of each request, such as "GET /a.inf HTTP/1.1", in arrival order.
    QStringList requests;

private:
    void serve(QTcpSocket *socket)
    {
        // Bytes are gathered per socket until the blank line that ends the headers, because a
        // request can arrive over several readyRead signals. The buffer is freed when the socket
        // disconnects.
        auto *received = new QByteArray;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            if (!received->contains("\r\n\r\n"))
                return;
            requests << QString::fromLatin1(received->left(received->indexOf("\r\n")));
            // Any status other than 200 is labelled "Not Found", which is enough for the 404 case
            // the tests use.
            const QByteArray reason = status_ == 200 ? "OK" : "Not Found";
            // Content-Length and "Connection: close" let the client know when the body is
            // complete.
            socket->write("HTTP/1.1 " + QByteArray::number(status_) + " " + reason +
                          "\r\nContent-Type: text/plain\r\nContent-Length: " +
                          QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" +
                          body_);
            // disconnectFromHost closes only after pending data has been written, so the answer
            // still goes out.
            socket->disconnectFromHost();
        });
        // The socket is the context object, so both lambdas go away with it. deleteLater postpones
        // the deletion until control is back in the event loop, outside the socket's own signal.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
            delete received;
            socket->deleteLater();
        });
    }

    QTcpServer server_;
    int status_ = 200;
    QByteArray body_;
};

// Searches every action under the window by object name and returns nullptr if none matches;
// trigger() turns that into a failed assertion.
QAction *menuItem(QWidget *main, const QString &name)
{
    for (QAction *a : main->findChildren<QAction *>())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // True only if the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Where the windows are saved as pictures for a look at them (VORDA_SCREENSHOT_DIR), if at all.
void keepPicture(QWidget *w, const char *name)
{
    // Without the variable, no picture is saved.
    const QString folder = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        w->grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

} // namespace

class ServicesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Sends every http, https and mailto link to the recorder, so it is recorded and no
        // browser starts.
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &links, "open");
        // Windows opened from the menus must be registered before any case triggers one.
        RegisterProgramWindows();
    }

    void TearDown() override
    {
        // The handlers point at the links member, so they are removed here, before the member is
        // destroyed.
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // A style sheet applied during a case would otherwise colour the windows of the cases that
        // follow.
        qApp->setStyleSheet(QString());
        SetAutoBackupHook(nullptr);
        MainWindowTest::TearDown();
    }

    void startMain()
    {
        makeMain();
        ASSERT_TRUE(main->StartAfterLogin());
    }

    void trigger(const char *item)
    {
        QAction *a = menuItem(main.get(), QString::fromLatin1(item));
        ASSERT_TRUE(a) << item;
        a->trigger();
    }

    UrlRecorder links;
};

// ---------------------------------------------------------------------------------------------
// Skins

TEST(ShippedSkins, NineDistinctStyleSheetsThatQtReads)
{
    // A message handler is a plain function pointer, so the lambda cannot capture anything and
    // uses this static list instead. Clearing it keeps repeated runs apart.
    static QStringList problems;
    problems.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { problems << text; });
    QStringList sheets;
    for (int n = 1; n <= kSkinCount; ++n) {
        QFile f(QStringLiteral(VORDA_SKIN_DIR "/") + SkinFileName(n));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString sheet = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(sheet.contains(SkinCaption(n))) << n;
        EXPECT_TRUE(sheet.contains(QLatin1String("#toppanel"))) << n;
        sheets << sheet;

        // Applying the sheet to a shown window that has a panel named "toppanel" with a button
        // inside makes Qt parse and use the sheet. Any parse complaint then reaches the handler
        // above.
        qApp->setStyleSheet(sheet);
        QMainWindow window;
        auto *panel = new QFrame(&window);
        panel->setObjectName(QStringLiteral("toppanel"));
        new QPushButton(QStringLiteral("确定"), panel);
        window.setCentralWidget(panel);
        window.show();
        QCoreApplication::processEvents();
    }
    qApp->setStyleSheet(QString());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(problems.filter(QStringLiteral("parse"), Qt::CaseInsensitive).isEmpty())
        << problems.join(QLatin1Char('\n')).toStdString();
    // If no two sheets are the same, the list keeps all kSkinCount entries after duplicates are
    // removed.
    sheets.removeDuplicates();
    EXPECT_EQ(sheets.size(), kSkinCount);
}

TEST_F(ServicesTest, SkinItems)
{
    startMain();
    struct Case {
        const char *useSkin;
        int item;
        bool inSkinFolder;
        bool inProgramFolder;
        const char *written; // SKINNAME afterwards; nullptr: not written
        const char *message; // nullptr: none
    };
    const char *off = kSkinsOffText;
    const char *chosen = kSkinChosenText;
    // Each case gives USESKIN, the item, where the skin file lies, the SKINNAME expected
    // afterwards and the message. With "0", nothing is written and the "off" text is shown. An
    // empty USESKIN acts like "1". For item 3, only a copy in the skin folder counts. For items 7
    // and 9, a copy in the program folder counts. With no file anywhere, nothing is written and
    // nothing is said.
    const Case cases[] = {
        {"0", 3, true, false, nullptr, off},         {"1", 3, true, false, "skin03.qss", chosen},
        {"", 3, true, false, "skin03.qss", chosen},  {"1", 7, false, true, "skin07.qss", chosen},
        {"1", 9, false, true, "skin09.qss", chosen}, {"1", 3, false, true, nullptr, nullptr},
        {"1", 5, false, false, nullptr, nullptr},
    };
    const QString ini = SettingIniPath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // Every case starts with no setting.ini and no skin file in either place, so one case's
        // files cannot satisfy the next.
        QFile::remove(ini);
        QDir(ProgramFolder() + QStringLiteral("skin")).removeRecursively();
        for (int n = 1; n <= kSkinCount; ++n)
            QFile::remove(ProgramFolder() + SkinFileName(n));
        if (c.inSkinFolder) {
            ASSERT_TRUE(writeFile(ProgramFolder() + QStringLiteral("skin/") + SkinFileName(c.item),
                                  "QWidget {}"));
        }
        if (c.inProgramFolder) {
            ASSERT_TRUE(writeFile(ProgramFolder() + SkinFileName(c.item), "QWidget {}"));
        }
        SysParas.USESKIN = QString::fromLatin1(c.useSkin);

        Msg::Script messages;
        trigger(qPrintable(SkinItemName(c.item)));
        EXPECT_EQ(ReadIniString(IniKeys::DataSkinName.section, IniKeys::DataSkinName.key,
                                QStringLiteral("<none>")),
                  c.written ? QString::fromLatin1(c.written) : QStringLiteral("<none>"));
        // Every message a skin item shows must be of kind Info.
        EXPECT_EQ(messages.texts(),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        for (const Msg::Record &r : messages.records())
            EXPECT_EQ(r.kind, Msg::Kind::Info);
    }
    // The skin in use does not change before the next start.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

// The skin chosen in the menu is the one the login applies, and it colours the main window.
TEST_F(ServicesTest, ChosenSkinColoursTheProgramAtTheNextStart)
{
    QFile shipped(QStringLiteral(VORDA_SKIN_DIR "/skin03.qss"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray sheet = shipped.readAll();
    ASSERT_TRUE(writeFile(ProgramFolder() + QStringLiteral("skin/skin03.qss"), sheet));
    WriteIniString(IniKeys::DataUseSkin, QStringLiteral("1"));
    WriteIniString(IniKeys::DataSkinName, QStringLiteral("skin03.qss"));

    // The login window applies the skin named in setting.ini. It must be exactly the shipped sheet
    // that was written into the skin folder.
    TFRMLOGIN login;
    login.FormShow();
    EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(sheet));

    registerAllFunctions();
    startMain();
    main->resize(1024, 700);
    main->show();
    QCoreApplication::processEvents();
    // The panel has no style sheet of its own, so any colour it shows comes from the sheet the
    // login applied.
    EXPECT_TRUE(main->toppanel->styleSheet().isEmpty());
    // The top panel's left end shows the skin's first colour, not the window's own blue.
    const QImage top = main->toppanel->grab().toImage();
    // Samples a point two pixels from the panel's left edge, halfway down.
    const QColor left = top.pixelColor(2, top.height() / 2);
    // The sum of the three channel differences from a fixed colour must stay under 30, which
    // allows for small rendering differences.
    EXPECT_LT(qAbs(left.red() - 0x23) + qAbs(left.green() - 0x27) + qAbs(left.blue() - 0x2e), 30)
        << left.name().toStdString();
    keepPicture(main.get(), "main-skin03.png");
}

// ---------------------------------------------------------------------------------------------
// Help and update

TEST_F(ServicesTest, HelpOpensTheHelpPageInTheBrowser)
{
    startMain();
    trigger("nhelpfile");
    ASSERT_EQ(links.urls.size(), 1);
    // Only the path and scheme are checked, so the host may change without breaking the case.
    EXPECT_EQ(links.urls.front().path(), QStringLiteral("/vordathelpdoc.html"));
    EXPECT_EQ(links.urls.front().scheme(), QStringLiteral("https"));
}

TEST_F(ServicesTest, UpdateCheckAgainstTheInformationFile)
{
    startMain();
    TinyHttpServer server;
    const QString infoPath = QStringLiteral("/soft/vordaupdate/vordaupdate.inf");
    struct Case {
        int status;
        const char *body;
        bool yes;           // the answer to the question, when one is asked
        const char *prompt; // the one message
        const char *opened; // the page handed to the browser; "" for one relative to the file
        bool recorded;      // [UPDATE] DATE written: never, opening a page installs nothing
        // The value of UPDATEDATE at the start of each case. Most cases keep the default.
        const char *installed = "05/08/2013"; // [UPDATE] DATE as read at the login
    };
    // The date in the prompt is written year-month-day, whatever form the file used.
    const char *newer = "发现新版本（发布日期：2014-03-01）。\n是否打开下载页面？";
    const char *current = "当前已是最新版本，无需升级。";
    const char *bad = "升级信息文件的内容无法识别。";
    // The first three cases hold a newer date: the answer yes opens the page, CRLF lines with the
    // answer no open nothing, and a BOM, a ";" comment, an ISO date and a page relative to the
    // file all still work. The next four cases hold a date not newer than the program's release or
    // the installed update, so they get the "current" text. A page without its DATE=/PAGE= lines,
    // a file: page or a missing PAGE are all unreadable. A 404 has its own text.
    const Case cases[] = {
        {200, "[VORDA]\nDATE=03/01/2014\nPAGE=https://www.vorda.example/download.html\n", true,
         newer, "https://www.vorda.example/download.html", false},
        {200, "[VORDA]\r\nDATE=03/01/2014\r\nPAGE=https://www.vorda.example/download.html\r\n",
         false, newer, nullptr, false},
        {200, "\xEF\xBB\xBF; comment\nPAGE=download.html\nDATE=2014-03-01\n", true, newer, "",
         false},
        // The program's own release counts, whatever older date setting.ini holds; a later
        // installed update counts too.
        {200, "DATE=05/08/2013\nPAGE=https://www.vorda.example/download.html\n", true, current,
         nullptr, false, "01/01/2010"},
        {200, "DATE=03/01/2014\nPAGE=https://www.vorda.example/download.html\n", true, current,
         nullptr, false, "03/01/2014"},
        {200, "DATE=05/08/2013\nPAGE=https://www.vorda.example/download.html\n", true, current,
         nullptr, false},
        {200, "DATE=2013-01-02\nPAGE=https://www.vorda.example/download.html\n", true, current,
         nullptr, false},
        {200, "<html>welcome</html>", true, bad, nullptr, false},
        {200, "DATE=03/01/2014\nPAGE=file:///etc/passwd\n", true, bad, nullptr, false},
        {200, "DATE=03/01/2014\n", true, bad, nullptr, false},
        {404, "not here", true, "升级服务器上没有找到升级信息文件。", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        // setting.ini is removed each time, so reading it back below would show a date this check
        // wrote.
        QFile::remove(SettingIniPath());
        links.urls.clear();
        server.requests.clear();
        server.answer(c.status, QByteArray(c.body));
        SysParas.UPDATEINF = server.url(infoPath);
        SysParas.UPDATEDATE = QString::fromLatin1(c.installed);
        // With today fixed, a recorded date would be exactly "12/30/2013".
        TodayText = QStringLiteral("12/30/2013");

        Msg::Script messages;
        messages.answer(c.yes);
        trigger("NUPDATE");
        // Each check fetches the information file exactly once, with a plain HTTP/1.1 GET.
        EXPECT_EQ(server.requests,
                  QStringList{QStringLiteral("GET ") + infoPath + QStringLiteral(" HTTP/1.1")});
        ASSERT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.prompt)});
        if (!c.opened) {
            EXPECT_TRUE(links.urls.isEmpty());
        } else {
            // An empty "opened" means a page relative to the file, resolved against the file's own
            // folder on the test server.
            const QString page = *c.opened ? QString::fromLatin1(c.opened)
                                           : server.url(QStringLiteral("/soft/vordaupdate/"
                                                                       "download.html"));
            EXPECT_EQ(links.urls, QList<QUrl>{QUrl(page)});
        }
        EXPECT_EQ(ReadIniString(IniKeys::UpdateDate.section, IniKeys::UpdateDate.key,
                                QStringLiteral("<none>")),
                  c.recorded ? QStringLiteral("12/30/2013") : QStringLiteral("<none>"));
        // The date in memory must also stay as it was, since opening a download page installs
        // nothing.
        EXPECT_EQ(SysParas.UPDATEDATE,
                  c.recorded ? QStringLiteral("12/30/2013") : QString::fromLatin1(c.installed));
    }
}

TEST_F(ServicesTest, UpdateServerOutOfReach)
{
    startMain();
    quint16 port = 0;
    {
        // A port that was free a moment ago: nobody answers there.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        // The probe server closes at the end of the block, so a connection to this port is
        // refused.
        port = probe.serverPort();
    }
    SysParas.UPDATEINF = QStringLiteral("http://127.0.0.1:%1/vordaupdate.inf").arg(port);
    Msg::Script messages;
    trigger("NUPDATE");
    ASSERT_EQ(messages.texts(),
              QStringList{QStringLiteral("无法连接升级服务器，请检查网络连接后再试。")});
    // Being out of reach is an Error, not an Info, and carries a non-empty detail text for the
    // user.
    EXPECT_EQ(messages.records().front().kind, Msg::Kind::Error);
    EXPECT_FALSE(messages.records().front().detail.isEmpty());
    EXPECT_TRUE(links.urls.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The main window's pictures

TEST_F(ServicesTest, OnlyAnAdministratorReplacesThePictures)
{
    addUser(QStringLiteral("李四"), {});
    loginAs(QStringLiteral("李四"));
    startMain();
    // Double-clicking either picture asks for the right before any file dialog opens, so a refused
    // user never sees one.
    for (QLabel *image : {main->ilogo, main->AP2}) {
        FileDialogs::Script dialogs;
        Msg::Script messages;
        QTest::mouseDClick(image, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{kRefused}) << image->objectName().toStdString();
        EXPECT_TRUE(dialogs.titles().isEmpty());
    }
    // The pictures are stored under these names; neither may exist after the refusals.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cq_doc_photo where "
                                        "upper(FName) in ('MAINLOGO.PNG','11.PNG')"))
                  .toInt(),
              0);
}

TEST_F(ServicesTest, ReplacedPictureIsShownAndStoredForTheNextStart)
{
    // Both parameters are set before the start so that the window shows both pictures.
    for (const char *name : {"显示主界面图片", "显示主界面LOGO"})
        db->exec(QStringLiteral("update pisysparameter set fparameter='1' where fname=?"),
                 {QString::fromUtf8(name)});
    startMain();
    QTemporaryDir pictures;
    const QString logo = QDir(pictures.path()).filePath(QStringLiteral("logo.png"));
    QImage red(220, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(logo));
    // A file that looks like a picture by its name but cannot be read as one.
    const QString notAPicture = QDir(pictures.path()).filePath(QStringLiteral("x.png"));
    ASSERT_TRUE(writeFile(notAPicture, "not a picture"));

    // The names are compared in upper case on both sides, so "mainlogo.PNG" matches however the
    // program stored it.
    const auto stored = [this](const char *name) {
        return db
            ->scalar(QStringLiteral("select count(*) from cq_doc_photo where upper(FName)="
                                    "upper(?)"),
                     {QString::fromLatin1(name)})
            .toInt();
    };
    {
        // An administrator who loses the right at another workstation while he chooses the
        // picture stores nothing, and the window keeps the picture it showed.
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,"
                                "FIfAdmin) values('经理','经理','',1,1)"));
        loginAs(QStringLiteral("经理"));
        const QImage shown = main->ilogo->pixmap().toImage();
        FileDialogs::Script dialogs;
        dialogs.answer(logo);
        // onOpened runs while the dialog is open, so the right is withdrawn between the click and
        // the choice. The program must check the right again after the choice.
        dialogs.onOpened([&](const QString &) {
            db->exec(QStringLiteral("update cq_user set FIfAdmin=0 where FUserName='经理'"));
        });
        Msg::Script messages;
        QTest::mouseDClick(main->ilogo, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{kRefused});
        EXPECT_EQ(main->ilogo->pixmap().toImage(), shown);
        EXPECT_EQ(stored("mainlogo.PNG"), 0);
        // The next blocks need the administrator again.
        loginAs(QStringLiteral("系统管理员"));
    }
    {
        FileDialogs::Script dialogs;
        Msg::Script messages;
        // The answers are used in order, one per double-click. Cancelling says nothing, so the one
        // message comes from the unreadable file.
        dialogs.answer(QString());   // cancelled
        dialogs.answer(notAPicture); // not readable
        QTest::mouseDClick(main->ilogo, Qt::LeftButton);
        QTest::mouseDClick(main->ilogo, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("所选文件不是可以读取的图片。")});
        EXPECT_EQ(stored("mainlogo.PNG"), 0);
    }
    {
        FileDialogs::Script dialogs;
        Msg::Script messages;
        dialogs.answer(logo);
        QTest::mouseDClick(main->ilogo, Qt::LeftButton);
        EXPECT_TRUE(messages.records().empty());
        // The new picture appears at once at its own size, and exactly one row is stored.
        EXPECT_EQ(main->ilogo->pixmap().size(), QSize(220, 80));
        EXPECT_EQ(stored("mainlogo.PNG"), 1);
        dialogs.answer(logo);
        QTest::mouseDClick(main->AP2, Qt::LeftButton);
        EXPECT_EQ(stored("11.PNG"), 1);
    }
    // A new start reads the stored picture back, which shows it was saved and not only displayed.
    startMain();
    EXPECT_EQ(main->ilogo->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_FALSE(main->AP2->pixmap().isNull());
}

// ---------------------------------------------------------------------------------------------
// The about and customisation-service windows

TEST_F(ServicesTest, AboutWindowFromTheHelpMenu)
{
    addUser(QStringLiteral("张三"), {});
    loginAs(QStringLiteral("张三"));
    startMain();
    SysParas.COMPANYNAME = QStringLiteral("杭州衡舟贸易有限公司");
    bool checked = false;
    // The hook is given the dialog instead of a blocking run, so the checks happen here. checked
    // shows below that the hook really ran.
    onModal = [&](QDialog &dialog) {
        auto *about = qobject_cast<TFRMABOUT *>(&dialog);
        ASSERT_TRUE(about);
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("关于 - 衡舟科技   (版本号 : 3.2)"));
        EXPECT_EQ(dialog.size(), QSize(381, 359));
        EXPECT_EQ(about->luser->text(), QStringLiteral("【张三】"));
        EXPECT_TRUE(about->luser->styleSheet().contains(QLatin1String("bold")));
        EXPECT_TRUE(about->luser->styleSheet().contains(QLatin1String("#800000")));
        EXPECT_EQ(about->pcompany->text(), QStringLiteral("杭州衡舟贸易有限公司"));
        // The second line is indented by 21 spaces so that it lines up under the text after the
        // colon.
        EXPECT_EQ(about->linfo3->text(),
                  QStringLiteral("  使用范围: 中小微型企业商户、个体户用来管理\n") +
                      QString(21, QLatin1Char(' ')) +
                      QStringLiteral("销售流程以及管理商品进出、收款"));
        EXPECT_EQ(about->Label6->text(), QStringLiteral("本系统要求的最低屏幕分辨率1024*768"));
        // Without resource/logo.gif the window keeps its own logo.
        EXPECT_EQ(about->ilogo->pixmap().toImage(),
                  QPixmap(QStringLiteral(":/pictures/aboutlogo.png")).toImage());
        // Every text fits: nothing is cut off.
        for (QLabel *l : dialog.findChildren<QLabel *>()) {
            // Hidden labels and picture labels have no text to fit.
            if (!l->isVisible() || !l->pixmap().isNull())
                continue;
            // A word-wrapped label needs at least its minimum width and the height that its
            // current width calls for. Other labels need their full size hint.
            const QSize needed(l->wordWrap() ? l->minimumSizeHint().width() : l->sizeHint().width(),
                               l->wordWrap() ? l->heightForWidth(l->width())
                                             : l->sizeHint().height());
            EXPECT_GE(l->width(), needed.width()) << l->objectName().toStdString();
            EXPECT_GE(l->height(), needed.height()) << l->objectName().toStdString();
        }
        keepPicture(&dialog, "about.png");
        // Escape closes the window as rejected.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        checked = true;
    };
    trigger("nabout");
    EXPECT_TRUE(checked);
    // The window is opened by its registered name, exactly once.
    EXPECT_EQ(shownModal, QStringList{QStringLiteral("FRMABOUT")});
    // No right asked, nothing logged.
    EXPECT_EQ(logCount(), 0);
}

TEST_F(ServicesTest, AboutWindowLogoFromTheResourceFolder)
{
    // A 1 x 1 GIF.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff2c0000000001"
                                               "0001000002024401003b");
    // The logo is looked for under the program path in resource/logo.gif.
    ASSERT_TRUE(writeFile(SysParas.ExePath + QStringLiteral("resource/logo.gif"), gif));
    TFRMABOUT about;
    about.show();
    // The pixmap has the file's own 1 x 1 size, which shows the file replaced the built-in logo.
    EXPECT_EQ(about.ilogo->pixmap().size(), QSize(1, 1));
}

TEST_F(ServicesTest, AboutWindowClicks)
{
    // The widgets that open a link when clicked. Any other widget closes the window and opens
    // nothing.
    const std::map<QString, QString> links_ = {
        {QStringLiteral("LWEB"), QStringLiteral("https://www.vorda.example/")},
        {QStringLiteral("QQCONSULT"),
         QStringLiteral("https://wpa.qq.com/msgrd?v=3&uin=800010001&site=qq&menu=yes")},
        {QStringLiteral("LMAIL"), QStringLiteral("mailto:service@vorda.example")},
        {QStringLiteral("QQTECH"),
         QStringLiteral("https://wpa.qq.com/msgrd?v=3&uin=800010003&site=qq&menu=yes")},
    };
    for (const char *name :
         {"LWEB", "QQCONSULT", "LMAIL", "QQTECH", "LCORPORATION", "Label1", "Label6", "luser",
          "linfo1", "linfo2", "linfo3", "ilogo", "pcompany", "Panel1", "Panel2"}) {
        SCOPED_TRACE(name);
        links.urls.clear();
        // A new window for each name, since a click on a widget without a link closes it.
        TFRMABOUT about;
        about.show();
        QCoreApplication::processEvents();
        auto *target = about.findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_TRUE(target);
        // A point of the widget that no child covers.
        QPoint at(2, 2);
        // For Panel2, a point three pixels inside its bottom-right corner is used.
        if (name == QLatin1String("Panel2"))
            at = QPoint(target->width() - 3, target->height() - 3);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        const auto link = links_.find(QString::fromLatin1(name));
        if (link == links_.end()) {
            EXPECT_FALSE(about.isVisible());
            EXPECT_TRUE(links.urls.isEmpty());
        } else {
            EXPECT_TRUE(about.isVisible());
            EXPECT_EQ(links.urls, QList<QUrl>{QUrl(link->second)});
        }
    }
}

TEST_F(ServicesTest, CustomisationServiceWindow)
{
    startMain();
    onModal = [&](QDialog &dialog) {
        auto *w = qobject_cast<TFRMDINGZHI *>(&dialog);
        ASSERT_TRUE(w);
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("定制开发服务"));
        EXPECT_EQ(dialog.size(), QSize(617, 516));
        EXPECT_FALSE(w->ITITLE->pixmap().isNull());
        EXPECT_FALSE(w->ILIUCHENG->pixmap().isNull());
        EXPECT_TRUE(w->Label4->text().startsWith(QStringLiteral("电子邮件:")));
        EXPECT_TRUE(w->lzixunqq1->text().startsWith(QStringLiteral("咨询QQ1: ")));
        EXPECT_TRUE(w->lzixunqq2->text().startsWith(QStringLiteral("咨询QQ2: ")));
        EXPECT_TRUE(w->Label5->text().startsWith(QStringLiteral("咨询电话:")));
        // Three line breaks give four lines of phone text.
        EXPECT_EQ(w->Label5->text().count(QLatin1Char('\n')), 3);
        EXPECT_EQ(w->btnexit->text(), QStringLiteral("退出(&C)"));
        keepPicture(&dialog, "dingzhi.png");

        QTest::mouseClick(w->Label4, Qt::LeftButton);
        QTest::mouseClick(w->lzixunqq1, Qt::LeftButton);
        QTest::mouseClick(w->lzixunqq2, Qt::LeftButton);
        QTest::mouseClick(w->Label5, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        // Four clicks but three links: the mail label and two chat labels open one each, and the
        // phone label opens none. The window stays open throughout.
        ASSERT_EQ(links.urls.size(), 3);
        EXPECT_EQ(links.urls[0], QUrl(QStringLiteral("mailto:service@vorda.example")));
        EXPECT_TRUE(links.urls[1].toString().contains(QLatin1String("uin=800010001")));
        EXPECT_TRUE(links.urls[2].toString().contains(QLatin1String("uin=800010002")));
        w->btnexit->click();
        EXPECT_FALSE(dialog.isVisible());
    };
    // The customisation window is opened by its registered name.
    trigger("N15");
    EXPECT_EQ(shownModal, QStringList{QStringLiteral("FRMDINGZHI")});

    TFRMDINGZHI again;
    again.show();
    // Built directly and not through the menu, the window also closes on Escape.
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(logCount(), 0);
}

#include "test_services.moc"
