// The send dialog offscreen against the fake gateway: checks before any request, one request
// per click, sends in batches under the progress dialog, sending a stored message again, the
// pickers, and the password nowhere.

// On both engines: the fixture is a LoggedInDbTest.

#include "SmsWindowTest.h"

#include "messaging/SmsHistory.h"
#include "messaging/frmsmslinker.h"
#include "messaging/frmsmsmuban.h"
#include "messaging/frmsmssend.h"
#include "ui/DataGrid.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>

using namespace vorda;
using namespace vorda::test;

namespace {

// Drives the send dialog offscreen through its buttons and checks what the fake gateway receives,
// which messages appear, and which history and operation-log rows reach the database. The fixture
// builds and shows a fresh TfrmSMSSend only after the base SmsWindowTest is set up. It destroys
// the dialog before the base teardown runs, so the dialog is gone before the base fixture's own
// cleanup. Each test fills the two memos, clicks a button, then reads back the gateway requests,
// message texts and row counts. Pickers and other dialogs the buttons open are answered through
// onDialog.
class SendDialogTest : public SmsWindowTest {
protected:
    void SetUp() override
    {
        SmsWindowTest::SetUp();
        send = std::make_unique<TfrmSMSSend>();
        send->show();
    }
    void TearDown() override
    {
        send.reset();
        SmsWindowTest::TearDown();
    }
    std::unique_ptr<TfrmSMSSend> send;
};

} // namespace

TEST_F(SendDialogTest, ControlsAndTheCount)
{
    // Each control is looked up by object name, so a renamed control fails here with its name in
    // the output.
    for (const char *name : {"Label1", "mSendNos", "btnTXL", "Label2", "mSendContent", "btnDXMB",
                             "lstringcount", "btnSendGWA", "btnBalanceGWA", "btnNO"})
        EXPECT_NE(send->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(send->windowTitle(), QStringLiteral("短信群发"));
    // Signature "【衡舟】" (4) + content (2); a character outside the basic plane counts 2.
    const struct {
        QString content;
        const char *count;
    } cases[] = {{QString(), "字数(含签名): 4"},
                 {QStringLiteral(" 你好 "), "字数(含签名): 6"},
                 {QStringLiteral("😀"), "字数(含签名): 6"}};
    // An empty memo leaves only the signature's 4. The spaces around the greeting are not counted,
    // since " 你好 " gives 4 + 2 = 6, so the count is taken of the trimmed text.
    for (const auto &c : cases) {
        // Setting the text alone refreshes the label; no button is pressed.
        send->mSendContent->setPlainText(c.content);
        EXPECT_EQ(send->lstringcount->text(), QString::fromUtf8(c.count));
    }
}

TEST_F(SendDialogTest, NothingIsPostedWithoutNumbersTextOrAccount)
{
    // In the second case both memos are blank, yet only the number message appears. So numbers are
    // checked before the text, and lines holding only whitespace count as no numbers.
    const struct {
        QString numbers;
        QString text;
        QString account;
        const char *message;
        const char *focus;
    } cases[] = {
        {QString(), QStringLiteral("x"), QStringLiteral("acc"), "请输入短信接收号码！", "mSendNos"},
        {QStringLiteral(" \n \n"), QString(), QStringLiteral("acc"), "请输入短信接收号码！",
         "mSendNos"},
        {QStringLiteral("139"), QStringLiteral("  \n"), QStringLiteral("acc"),
         "请输入短信发送内容！", "mSendContent"},
    };
    for (const auto &c : cases) {
        messages->clear();
        send->mSendNos->setPlainText(c.numbers);
        send->mSendContent->setPlainText(c.text);
        send->btnSendGWA->click();
        EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(c.message)});
        // Focus moves to the memo whose check failed; an empty name here means no widget in the
        // dialog holds focus.
        EXPECT_EQ(send->focusWidget() ? send->focusWidget()->objectName() : QString(),
                  QString::fromLatin1(c.focus));
    }
    // No account stored.
    messages->clear();
    // With both memos valid, only the missing account stops the send. No request reaches the
    // gateway and no history row is written, so the account check also comes before anything is
    // posted or stored.
    WriteSysParameter(*db, &TSysParas::SMS_ACCOUNT, QString());
    send->mSendNos->setPlainText(QStringLiteral("139"));
    send->mSendContent->setPlainText(QStringLiteral("x"));
    send->btnSendGWA->click();
    EXPECT_EQ(messages->texts(), QStringList{SmsNoAccountText()});
    EXPECT_TRUE(gateway.requests.empty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from SMS_SendDuanxin")), 0);
}

TEST_F(SendDialogTest, OneRequestPerClickEvenWhenClickedAgainMeanwhile)
{
    send->mSendNos->setPlainText(QStringLiteral("13800000000\n\n 13900000000 "));
    send->mSendContent->setPlainText(QStringLiteral("你好 & = + * #"));
    // A second click arrives while the post is on its way.
    gateway.onRequest([this](const FakeSmsGateway::Request &) {
        const QPoint centre = send->btnSendGWA->rect().center();
        // The press and release are queued with postEvent, not delivered. They reach the button
        // only when the event loop runs, during the post or at processEvents below. The single
        // request asserted afterwards shows they start no second send.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                send->btnSendGWA, new QMouseEvent(t, centre, send->btnSendGWA->mapToGlobal(centre),
                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    });
    send->btnSendGWA->click();
    // Flushes any queued clicks still waiting, so a second send they caused would be counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(gateway.requests.size(), 1u);
    // The numbers are taken one per nonblank line, trimmed and joined with commas. The content is
    // percent-encoded with the signature after it, and fields are separated by "&&".
    EXPECT_EQ(
        gateway.requests[0].body,
        "zh=acc&&mm=p%26%3D%2Bsecret&&hm=13800000000,13900000000&&nr=%E4%BD%A0%E5%A5%BD%20%26%"
        "20%3D%20%2B%20%2A%20%23%E3%80%90%E8%A1%A1%E8%88%9F%E3%80%91&&sms_type=1");
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("发送成功！")});
    // The button is usable again once the send has finished.
    EXPECT_TRUE(send->btnSendGWA->isEnabled());
    // The history row keeps the memo trimmed only at its ends: the trailing space goes and the
    // empty line inside stays.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SMS_SendDuanxin where FSendResult=? and "
                                   "FSendPhone=?"),
                    {QStringLiteral("发送成功"), QStringLiteral("13800000000\n\n 13900000000")}),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation where FFunction=?"),
                    {QStringLiteral("发送短信-成功发送！")}),
              1);
    // The dialog stays open with numbers and text as they were.
    EXPECT_EQ(send->mSendContent->toPlainText(), QStringLiteral("你好 & = + * #"));
    expectPasswordNowhere();
}

TEST_F(SendDialogTest, FaultsShowTheirMessageAndKeepThePasswordHidden)
{
    send->mSendNos->setPlainText(QStringLiteral("139"));
    send->mSendContent->setPlainText(QStringLiteral("x"));
    // Each answer applies to the click after it: a wrong-password code, a success code sent with
    // status 500, and a reply that is no code.
    gateway.answer("-1");
    send->btnSendGWA->click();
    gateway.answer("0", 500);
    send->btnSendGWA->click();
    gateway.answer("abc");
    send->btnSendGWA->click();
    const auto &r = messages->records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].text.startsWith(QStringLiteral("用户名或者密码不正确！")));
    // The status-500 reply is reported as a network fault, with the exchange's reason kept as the
    // detail rather than in the message.
    EXPECT_EQ(r[1].text, QStringLiteral("网络通讯失败，请检查资料是否正确，或请稍后再试！"));
    EXPECT_FALSE(r[1].detail.isEmpty());
    EXPECT_EQ(r[2].text, QStringLiteral("短信网关返回了无法识别的结果：abc"));
    for (const auto &m : r)
        EXPECT_EQ(m.kind, Msg::Kind::Error);
    // Every attempt leaves a history row, failed ones included, while the operation log counts
    // only successful sends.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SMS_SendDuanxin")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation where FFunction=?"),
                    {QStringLiteral("发送短信-成功发送！")}),
              0);
    expectPasswordNowhere();
}

TEST_F(SendDialogTest, ALongSendCancelledAfterTheFirstBatch)
{
    QStringList numbers;
    // 1201 numbers with a four-digit suffix from 0000 to 1200, more than one batch can carry.
    for (int i = 0; i < 1201; ++i)
        numbers << QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'));
    send->mSendNos->setPlainText(numbers.join(QLatin1Char('\n')));
    send->mSendContent->setPlainText(QStringLiteral("x"));
    bool progressShown = false;
    // Runs during the first request. The progress dialog must already be visible there, and
    // cancelling it stops the batches that would follow.
    gateway.onRequest([&](const FakeSmsGateway::Request &) {
        QProgressDialog *p = send->progress();
        progressShown = p && p->isVisible();
        if (p)
            p->cancel();
    });
    send->btnSendGWA->click();
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(gateway.requests.size(), 1u);
    // The progress dialog is released once the cancelled send ends.
    EXPECT_EQ(send->progress(), nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) from SMS_SendDuanxin")), 1);
    ASSERT_EQ(messages->records().size(), 1u);
    // 1201 numbers with 701 reported unsent means the first batch carried 500. Only that one
    // request went out, leaving one history row and one closing message.
    EXPECT_TRUE(messages->lastText().contains(QStringLiteral("未发送 701 个")))
        << messages->lastText().toStdString();
}

TEST_F(SendDialogTest, AStoredMessageIsSentAgainWithTheCurrentSignature)
{
    // The stored content already ends in the signature.
    const QString key = AddSendHistory(*db, QStringLiteral("139\n138"),
                                       QStringLiteral("见面【衡舟】"), QStringLiteral("发送成功"));
    TfrmSMSSend again;
    // The key is set before show(), and after show() the test expects the memos filled from the
    // stored row.
    again.l_ItemID = key;
    again.show();
    EXPECT_EQ(again.mSendNos->toPlainText(), QStringLiteral("139\n138"));
    // The trailing signature is stripped on loading, so the send below appends the current
    // signature once rather than twice.
    EXPECT_EQ(again.mSendContent->toPlainText(), QStringLiteral("见面"));
    again.btnSendGWA->click();
    ASSERT_EQ(gateway.requests.size(), 1u);
    EXPECT_TRUE(gateway.requests[0].body.contains(
        "&&hm=139,138&&nr=%E8%A7%81%E9%9D%A2%E3%80%90%E8%A1%A1%E8%88%9F%E3%80%91&&"));

    // A key that is gone leaves both memos empty.
    TfrmSMSSend gone;
    // A key with no stored row.
    gone.l_ItemID = QStringLiteral("999");
    gone.show();
    EXPECT_TRUE(gone.mSendNos->toPlainText().isEmpty());
    EXPECT_TRUE(gone.mSendContent->toPlainText().isEmpty());
}

TEST_F(SendDialogTest, PickersReplaceTheNumbersAndTheText)
{
    // One group with parent 0 and three people under it. The second person's phone field holds two
    // numbers separated by a space.
    db->exec(QStringLiteral("insert into SMS_Linker(FItemID,FParentID,FName) values(1,0,'组')"));
    const char *phones[] = {"131", "132 133", "134"};
    for (int i = 0; i < 3; ++i)
        db->exec(QStringLiteral(
                     "insert into SMS_Linker(FItemID,FParentID,FName,FPhone) values(?,1,?,?)"),
                 {i + 2, QStringLiteral("人%1").arg(i), QString::fromLatin1(phones[i])});
    db->exec(QStringLiteral(
        "insert into SMS_Muban(FItemID,FContent) values(1,'第一'),(2,'第二【衡舟】')"));

    send->mSendNos->setPlainText(QStringLiteral("old"));
    // onDialog receives the picker the button opens, so the test ticks rows and confirms from
    // inside it.
    onDialog = [](QDialog *d) {
        auto *list = qobject_cast<TfrmSMSLinker *>(d);
        ASSERT_NE(list, nullptr);
        // Ticks column 1 of grid rows 1 to 3, the three people. The result replaces "old" entirely
        // and splits "132 133" into two lines.
        for (int row = 1; row <= 3; ++row)
            list->advgrid->setChecked(1, row, true);
        list->btnYES->click();
    };
    send->btnTXL->click();
    EXPECT_EQ(send->mSendNos->toPlainText(), QStringLiteral("131\n132\n133\n134"));

    // Closed without a choice: the numbers stay.
    onDialog = [](QDialog *d) { d->reject(); };
    send->btnTXL->click();
    EXPECT_EQ(send->mSendNos->toPlainText(), QStringLiteral("131\n132\n133\n134"));

    // Two templates one after the other: the second text, without the signature.
    for (int row : {1, 2}) {
        // Row 1 and then row 2 are chosen. The second choice replaces the first rather than adding
        // to it, and the signature stored in the template is cut off.
        onDialog = [row](QDialog *d) {
            auto *list = qobject_cast<TfrmSMSMuban *>(d);
            ASSERT_NE(list, nullptr);
            list->advgrid->setRow(row);
            list->btnYES->click();
        };
        send->btnDXMB->click();
    }
    EXPECT_EQ(send->mSendContent->toPlainText(), QStringLiteral("第二"));
    // Neither picker posts anything.
    EXPECT_TRUE(gateway.requests.empty());
}

TEST_F(SendDialogTest, BalanceQueryNeedsTheManagementRight)
{
    // The reply has spaces around the number, and the shown balance has them trimmed.
    gateway.answer(" 88 ");
    send->btnBalanceGWA->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("您的短信余额：88条")});
    ASSERT_EQ(gateway.requests.size(), 1u);
    // Balance queries go to a different path from sends.
    EXPECT_EQ(gateway.requests[0].path, "/jkyy.aspx");

    messages->clear();
    // A clerk holding only the listed right codes lacks the right the balance query needs. The
    // refusal comes before any request, so the count stays at 1.
    loginAsClerk({180010, 180017});
    send->btnBalanceGWA->click();
    EXPECT_EQ(messages->texts(),
              QStringList{QStringLiteral("您没有权限进行此操作！请咨询系统管理员。")});
    EXPECT_EQ(gateway.requests.size(), 1u);
}
