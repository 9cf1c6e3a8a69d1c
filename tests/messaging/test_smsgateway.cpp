// The gateway client against a fake gateway on 127.0.0.1: exact form bodies and headers, the
// reply rule, the send and balance outcome tables, and what each network fault leads to.

#include "FakeSmsGateway.h"

#include "messaging/SmsGateway.h"
#include "messaging/SmsSend.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// Calls the SMS gateway client functions directly against FakeSmsGateway, a local server that
// records each request and replies as told. Form bodies are built from an account, the numbers
// parsed from a memo and the content with a signature. Each body is posted and compared byte for
// byte, together with its path and headers. ParseSmsReply splits a reply into code, head and tail,
// and SmsSendOutcome and SmsBalanceOutcome map each exchange to the message, error flag and
// history result the dialogs use. The last test makes each post meet a server or connection fault
// and checks which exchange kind, message and history result follow.
const SmsAccount kAccount{QStringLiteral("a b"), QStringLiteral("p&=+"), QStringLiteral("9")};
// The memo has a blank line and padding around the second number. kAccount's name holds a space
// and its password reserved characters, so both must be escaped in the body.
const QString kMemo = QStringLiteral("13800000000\n\n 13900000000 ");
const QString kContent = QStringLiteral("你好 & = + * #");
const QString kSignature = QStringLiteral("【衡舟】");

} // namespace

TEST(SmsGateway, SendAndBalancePostExactBodiesAndHeaders)
{
    FakeSmsGateway gateway;
    ASSERT_TRUE(gateway.listening());
    // SmsNumbersOfMemo drops the blank line and trims the spaces, giving
    // "13800000000,13900000000".
    const QString numbers = SmsNumbersOfMemo(kMemo).join(QLatin1Char(','));
    // SmsTextToSend puts the signature after the content.
    SmsSendPost(gateway.address(), kAccount, numbers, SmsTextToSend(kContent, kSignature));
    SmsBalancePost(gateway.address(), kAccount);
    ASSERT_EQ(gateway.requests.size(), 2u);

    // The send carries account, password, numbers, text and type, while the balance query carries
    // only account, password and type. kAccount's third field shows up as sms_type=9.
    const struct {
        QByteArray path;
        QByteArray body;
    } expected[] = {
        {"/jk.aspx",
         "zh=a%20b&&mm=p%26%3D%2B&&hm=13800000000,13900000000&&nr=%E4%BD%A0%E5%A5%BD%20%26%20%3D%"
         "20%2B%20%2A%20%23%E3%80%90%E8%A1%A1%E8%88%9F%E3%80%91&&sms_type=9"},
        {"/jkyy.aspx", "zh=a%20b&&mm=p%26%3D%2B&&sms_type=9"},
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto &r = gateway.requests[i];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, expected[i].path);
        EXPECT_EQ(r.body, expected[i].body);
        EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(r.header("accept"), "text/html, */*");
        EXPECT_EQ(r.header("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
        // The host header carries the fake gateway's port, which differs from run to run.
        EXPECT_EQ(r.header("host"), "127.0.0.1:" + QByteArray::number(gateway.port()));
    }
}

TEST(SmsGateway, FormValuesKeepTheUnreservedSetAndEscapeTheRestInUpperCaseHex)
{
    // The first case lists every character kept as it is. Any other byte becomes % with two
    // upper-case hex digits, and non-ASCII text is encoded from its UTF-8 bytes, so é becomes two
    // escapes.
    const struct {
        const char *value;
        QByteArray encoded;
    } cases[] = {
        {"AZaz09!$'(),-./:;?@_~", "AZaz09!$'(),-./:;?@_~"},
        {" ", "%20"},
        {"*<>#%\"{}|\\^[]`&=+", "%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60%26%3D%2B"},
        {"\t\n", "%09%0A"},
        {"é", "%C3%A9"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EncodeSmsFormValue(QString::fromUtf8(c.value)), c.encoded) << c.value;
    // Keys pass unchanged, values are cut at their first "=", lines joined with "&".
    EXPECT_EQ(BuildSmsFormBody({QStringLiteral("zh=x=y"), QStringLiteral("&mm=")}),
              QByteArray("zh=x%3Dy&&mm="));
}

TEST(SmsGateway, ReplyRule)
{
    // Without a colon the whole reply is trimmed and must be an integer. With one, the head is the
    // untrimmed text before the first colon, so "0 :x" is unreadable, and the tail keeps any later
    // colons. A number too large such as 99999999999, a bare minus sign and an empty reply are
    // unreadable too.
    const struct {
        QByteArray body;
        int code;
        const char *head;
        const char *tail;
    } cases[] = {
        {"0", 0, "0", ""},
        {"0:ok", 0, "0", "ok"},
        {" 0 \r\n", 0, "0", ""},
        {"-2:敏感词", -2, "-2", "敏感词"},
        {"-2:a:b", -2, "-2", "a:b"},
        {"88", 88, "88", ""},
        {"abc", kSmsUnreadableCode, "abc", ""},
        {"", kSmsUnreadableCode, "", ""},
        {"5x", kSmsUnreadableCode, "5x", ""},
        {"0 :x", kSmsUnreadableCode, "0 ", "x"},
        {"99999999999", kSmsUnreadableCode, "99999999999", ""},
        {"-", kSmsUnreadableCode, "-", ""},
    };
    for (const auto &c : cases) {
        const SmsReply r = ParseSmsReply(c.body);
        EXPECT_EQ(r.code, c.code) << c.body.constData();
        EXPECT_EQ(r.head, QString::fromUtf8(c.head)) << c.body.constData();
        EXPECT_EQ(r.tail, QString::fromUtf8(c.tail)) << c.body.constData();
    }
}

TEST(SmsGateway, SendOutcomes)
{
    // SmsPurchaseHint(true) is the variant appended after a wrong password; the checks pin only
    // its shape, not its full text.
    const QString hint = SmsPurchaseHint();
    const QString wrongHint = SmsPurchaseHint(true);
    ASSERT_TRUE(hint.startsWith(QStringLiteral("短信套餐购买热线：")));
    ASSERT_TRUE(hint.contains(QStringLiteral("，或QQ：")) && hint.endsWith(QLatin1Char(' ')));
    ASSERT_TRUE(wrongHint.contains(QStringLiteral("，QQ：")) &&
                !wrongHint.contains(QStringLiteral("或")));
    const QString unknown = QStringLiteral("短信网关返回了无法识别的结果：");
    // A bare -2 means low balance, but -2 with a tail means sensitive words. Codes not in the
    // table, such as -7, and unparsable replies count as unknown. The message then quotes at most
    // 100 characters of the reply.
    const struct {
        QByteArray reply;
        QString message;
        bool error;
        const char *row; // nullptr: no row
    } cases[] = {
        {"0", QStringLiteral("发送成功！"), false, "发送成功"},
        {"0:ok", QStringLiteral("发送成功！"), false, "发送成功"},
        {" 0 \r\n", QStringLiteral("发送成功！"), false, "发送成功"},
        {"-1", QStringLiteral("用户名或者密码不正确！") + wrongHint, true,
         "发送失败：用户名或密码不正确"},
        {"-2", QStringLiteral("账户余额不够，请充值后再发送！") + hint, true, "发送失败：余额不足"},
        {"-2:敏感词", QStringLiteral("发送失败：短信中包含敏感词或非法字符！"), true,
         "发送失败：短信中包含敏感词或非法字符"},
        {"-3", QStringLiteral("账户通道余额不够，请充值后再发送！") + hint, true,
         "发送失败：余额不足"},
        {"-8", QStringLiteral("该账户未开通接口HTTP请求权限！"), true,
         "发送失败：该账户未开通接口HTTP请求权限"},
        {"-999", QStringLiteral("返回值异常！"), true, "发送失败：返回值异常"},
        {"abc", unknown + QStringLiteral("abc"), true, "结果未知"},
        {"", unknown, true, "结果未知"},
        {"5x", unknown + QStringLiteral("5x"), true, "结果未知"},
        {"-7", unknown + QStringLiteral("-7"), true, "结果未知"},
        {"0 :x", unknown + QStringLiteral("0 :x"), true, "结果未知"},
        {QByteArray(150, 'z'), unknown + QString(100, QLatin1Char('z')), true, "结果未知"},
    };
    FakeSmsGateway gateway;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.left(20).constData());
        gateway.answer(c.reply);
        const SmsOutcome o =
            SmsSendOutcome(SmsSendPost(gateway.address(), kAccount, QStringLiteral("1"), kContent));
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(o.success, !c.error);
        // Every reply that reached the gateway yields a history result here.
        ASSERT_EQ(o.historyResult.has_value(), c.row != nullptr);
        if (c.row) {
            EXPECT_EQ(*o.historyResult, QString::fromUtf8(c.row));
        }
    }
    // Each case posts exactly one request.
    EXPECT_EQ(gateway.requests.size(), std::size(cases));
}

TEST(SmsGateway, BalanceOutcomes)
{
    const QString hint = SmsPurchaseHint();
    const QString failed = QStringLiteral("查询失败，请稍后再试！");
    // A zero or positive code is the balance, read from the head, so "88:x" still shows 88. "-2:x"
    // falls to the generic failure, unlike a bare -2, and balance outcomes never carry a history
    // result.
    const struct {
        QByteArray reply;
        QString message;
        bool success;
    } cases[] = {
        {"42", QStringLiteral("您的短信余额：42条"), true},
        {" 88 ", QStringLiteral("您的短信余额：88条"), true},
        {"88:x", QStringLiteral("您的短信余额：88条"), true},
        {"0", QStringLiteral("您的短信余额：0条"), true},
        {"-1", QStringLiteral("用户名或者密码不正确，请重新设置！") + hint, false},
        {"-2", QStringLiteral("账户余额已经用光了！") + hint, false},
        {"-2:x", failed, false},
        {"-3", QStringLiteral("账户通道余额已经用光了！") + hint, false},
        {"-8", QStringLiteral("该账户未开通接口HTTP请求权限！"), false},
        {"-999", QStringLiteral("返回值异常！"), false},
        {"abc", failed, false},
        {"", failed, false},
        {"-7", failed, false},
    };
    FakeSmsGateway gateway;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.constData());
        gateway.answer(c.reply);
        const SmsOutcome o = SmsBalanceOutcome(SmsBalancePost(gateway.address(), kAccount));
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.success, c.success);
        EXPECT_EQ(o.error, !c.success);
        EXPECT_FALSE(o.historyResult.has_value());
    }
}

TEST(SmsGateway, NetworkFaults)
{
    const QString network = QStringLiteral("网络通讯失败，请检查资料是否正确，或请稍后再试！");
    enum Fault { Status500, Dropped, TooSlow, Huge, ClosedPort, NoHost };
    const struct {
        Fault fault;
        SmsExchange::Kind kind;
        const char *row;
        size_t requests;
    } cases[] = {
        {Status500, SmsExchange::Kind::Failed, "结果未知", 1},
        {Dropped, SmsExchange::Kind::Failed, "结果未知", 1},
        {TooSlow, SmsExchange::Kind::Failed, "结果未知", 1},
        {Huge, SmsExchange::Kind::Failed, "结果未知", 1},
        {ClosedPort, SmsExchange::Kind::NotSent, nullptr, 0},
        {NoHost, SmsExchange::Kind::NotSent, nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        FakeSmsGateway gateway;
        SmsGatewayAddress address = gateway.address();
        // Each of the two posts meets the fault.
        const auto arm = [&] {
            switch (c.fault) {
            case Status500:
                gateway.answer("0", 500);
                break;
            case Dropped:
                gateway.closeWithoutReply();
                break;
            case TooSlow:
                // The lowered timeout makes the client give up after 300 ms.
                gateway.neverAnswer();
                address.timeoutMs = 300;
                break;
            case Huge:
                // A reply of one MiB of digits counts as a fault, not as a code.
                gateway.answer(QByteArray(1024 * 1024, '0'));
                break;
            case ClosedPort:
                address.port = FakeSmsGateway::closedPort();
                break;
            case NoHost:
                address.host.clear();
                break;
            }
        };
        arm();
        const SmsExchange e = SmsSendPost(address, kAccount, QStringLiteral("1"), kContent);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_FALSE(e.reason.isEmpty());
        // The reason text never includes the account password.
        EXPECT_FALSE(e.reason.contains(kAccount.password));
        const SmsOutcome o = SmsSendOutcome(e);
        // An empty host has its own message and no detail; every other fault shows the network
        // text with the reason as detail.
        EXPECT_EQ(o.message, c.fault == NoHost ? QString::fromUtf8(kSmsNoHostText) : network);
        EXPECT_TRUE(o.error);
        EXPECT_EQ(o.detail, c.fault == NoHost ? QString() : e.reason);
        ASSERT_EQ(o.historyResult.has_value(), c.row != nullptr);
        if (c.row) {
            EXPECT_EQ(*o.historyResult, QString::fromUtf8(c.row));
        }
        arm();
        const SmsOutcome b = SmsBalanceOutcome(SmsBalancePost(address, kAccount));
        EXPECT_EQ(b.message, c.fault == NoHost ? QString::fromUtf8(kSmsNoHostText) : network);
        // Let the fake gateway take what is still on its way before it is counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(gateway.requests.size(), c.requests * 2);
    }
}
