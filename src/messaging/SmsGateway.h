#pragma once
// The SMS gateway: its form posts and how its replies are read.
//
// The gateway is a plain HTTP server on port 60002 of a host named in setting.ini [SMS]. A send
// posts one text to a comma-separated list of numbers to "/jk.aspx"; a balance query posts to
// "/jkyy.aspx". The form body is encoded byte for byte as the gateway has always received it
// (EncodeSmsFormValue), and the reply is a result code, optionally followed by ":" and a text.
//
// Messages cost money and a post may arrive even when its answer is lost: every failure says
// whether the request can have reached the gateway (SmsExchange::Kind), so a caller never
// reports as unsent what may have been sent. The password travels only in the form body; it is
// never part of an address, a message or a reason.

#include "base/Http.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorda {

inline constexpr int kSmsGatewayPort = 60002;
inline constexpr const char *kSmsSendPath = "/jk.aspx";
inline constexpr const char *kSmsBalancePath = "/jkyy.aspx";
// Each post waits at most this long for its whole answer, and reads at most this much of it.
inline constexpr int kSmsTimeoutMs = 30000;
inline constexpr qint64 kSmsReplyLimit = 64 * 1024;
// The code of a reply whose head is not a whole number.
inline constexpr int kSmsUnreadableCode = -9999;

// The value of one form line, percent-encoded from its UTF-8 bytes: A-Z a-z 0-9 and
// ! $ ' ( ) , - . / : ; ? @ _ ~ pass unchanged, a blank becomes "%20", every other byte "%"
// and two upper-case hexadecimal digits.
QByteArray EncodeSmsFormValue(const QString &value);
// The body of form lines "key=value": each line cut at its first "=", the key sent unchanged
// (so keys written "&mm" keep their "&"), the value encoded; the lines joined with "&".
QByteArray BuildSmsFormBody(const QStringList &lines);
// The request headers of every post: content type, Accept and User-Agent.
HttpHeaders SmsRequestHeaders();

// Where the gateway is: setting.ini [SMS] HOST, with SCHEME (http) and PORT (60002) when set.
struct SmsGatewayAddress {
    QString scheme = QStringLiteral("http");
    QString host;
    int port = kSmsGatewayPort;
    int timeoutMs = kSmsTimeoutMs;
    // The address of a path, invalid when no host is set.
    QUrl url(const char *path) const;
};
SmsGatewayAddress ReadSmsGatewayAddress();
// Said when setting.ini names no gateway host; nothing is posted then.
inline constexpr const char *kSmsNoHostText =
    "未设置短信网关地址，请在程序目录的 setting.ini 的 [SMS] 节中填写 HOST！";

// A reply read by the rule of the gateway: the body as UTF-8, trimmed of blanks and line breaks,
// cut at its first ":" into head and tail (no ":": all head); the code is the head as a decimal
// whole number, kSmsUnreadableCode when it is not one.
struct SmsReply {
    int code = kSmsUnreadableCode;
    QString head;
    QString tail;
    QString text; // the whole trimmed reply
};
SmsReply ParseSmsReply(const QByteArray &body);

// Account, password (in the clear, as the gateway wants it) and product id of one exchange.
struct SmsAccount {
    QString account;
    QString password;
    QString productId;
};

struct SmsExchange {
    enum class Kind {
        Answered, // a reply came back with a 2xx status
        NotSent,  // the request never left (refused connection, unknown host, no host set)
        Failed,   // time-out, dropped connection, error status, oversized reply: it may have
                  // reached the gateway
    };
    Kind kind = Kind::NotSent;
    SmsReply reply; // when answered
    QString reason; // otherwise, in the network's own words
};

// One post of form lines to a path of the gateway.
SmsExchange SmsPost(const SmsGatewayAddress &address, const char *path, const QStringList &lines);
// The send: numbers joined with ",", text with its signature.
SmsExchange SmsSendPost(const SmsGatewayAddress &address, const SmsAccount &account,
                        const QString &numbers, const QString &text);
// The balance query.
SmsExchange SmsBalancePost(const SmsGatewayAddress &address, const SmsAccount &account);

// "短信套餐购买热线：" + telephone + "，或QQ：" + messenger number + " "; the send's
// wrong-password message has "，QQ：" in the middle.
QString SmsPurchaseHint(bool wrongPasswordForm = false);

inline constexpr const char *kSmsNetworkFailedText =
    "网络通讯失败，请检查资料是否正确，或请稍后再试！";
inline constexpr const char *kSmsUnknownReplyText = "短信网关返回了无法识别的结果：";
inline constexpr const char *kSmsUnknownResult = "结果未知";
inline constexpr const char *kSmsSentResult = "发送成功";

// What the user is told about an exchange, and what the send history records.
struct SmsOutcome {
    bool success = false;
    bool error = true; // error icon, else information
    QString message;
    QString detail; // the network's words after a failure
    // The result text of the history row; none when nothing can have been sent.
    std::optional<QString> historyResult;
};

// One line of an outcome table: a code, what the tail must be, the message and the history text.
struct SmsOutcomeRule {
    enum class Tail { Any, Empty, NotEmpty };
    int code;
    Tail tail;
    const char *message;
    enum class Hint { None, Plain, WrongPassword } hint;
    const char *history; // send table only
};
// The send table and the balance table (codes below 0; a balance of 0 or more is a count).
const std::vector<SmsOutcomeRule> &SmsSendRules();
const std::vector<SmsOutcomeRule> &SmsBalanceRules();

SmsOutcome SmsSendOutcome(const SmsExchange &exchange);
// The balance query's outcome; success with a count of 0 or more, said by `countText`
// ("您的短信余额：" for the query, the settings dialog's longer text for its check).
SmsOutcome SmsBalanceOutcome(const SmsExchange &exchange,
                             const QString &countText = QStringLiteral("您的短信余额："));

} // namespace vorda
