/*
 * Builds form-encoded HTTP posts to an SMS gateway and turns its replies into messages for the
 * user. Each request's lines become a body with their values percent-encoded, posted to a URL
 * built from the [SMS] ini settings. The reply text is split at its first colon into a numeric
 * code and a tail. The send and balance rule tables then map code and tail to a message, a
 * purchase hint and a history text. A gateway that was never reached is handled apart from one
 * that may have been.
 */
#include "messaging/SmsGateway.h"

#include "base/MakerContacts.h"
#include "base/Ini.h"

namespace vorda {

namespace {

// ASCII letters, digits and the listed punctuation go out unchanged. Every other byte, including
// space, '&', '=', '+' and '%', is percent-encoded.
bool passesUnchanged(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    static const QByteArray kept("!$'(),-./:;?@_~");
    return kept.contains(static_cast<char>(c));
}

} // namespace

QByteArray EncodeSmsFormValue(const QString &value)
{
    static const char kHex[] = "0123456789ABCDEF";
    // The encoding works on UTF-8 bytes: a Chinese character of three bytes becomes nine
    // characters, such as "%E4%B8%AD".
    const QByteArray bytes = value.toUtf8();
    QByteArray out;
    // No byte takes more than three characters, so this reserve covers the worst case.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (passesUnchanged(c)) {
            out += ch;
        } else {
            out += '%';
            // The high four bits give the first hex digit and the low four bits the second, so
            // byte 0x26 ('&') becomes "%26".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

QByteArray BuildSmsFormBody(const QStringList &lines)
{
    QByteArray body;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            body += '&';
        const QString &line = lines.at(i);
        // Only the first '=' splits name from value, and only the value is encoded: "x=a=b&c"
        // becomes "x=a%3Db%26c". A line with no '=' is copied unencoded.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            body += line.toUtf8();
            continue;
        }
        body += line.left(eq).toUtf8();
        body += '=';
        body += EncodeSmsFormValue(line.mid(eq + 1));
    }
    return body;
}

HttpHeaders SmsRequestHeaders()
{
    // The form content type matches the body that BuildSmsFormBody produces.
    return {{"Content-Type", "application/x-www-form-urlencoded"},
            {"Accept", "text/html, */*"},
            {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}};
}

QUrl SmsGatewayAddress::url(const char *path) const
{
    // A blank host gives an empty QUrl. It is not valid, so SmsPost reports NotSent without making
    // a request.
    if (host.trimmed().isEmpty())
        return QUrl();
    QUrl u;
    u.setScheme(scheme);
    u.setHost(host.trimmed());
    u.setPort(port);
    u.setPath(QString::fromLatin1(path));
    return u;
}

SmsGatewayAddress ReadSmsGatewayAddress()
{
    SmsGatewayAddress a;
    a.host = ReadIniString(QStringLiteral("SMS"), QStringLiteral("HOST"), QString()).trimmed();
    const QString scheme =
        ReadIniString(QStringLiteral("SMS"), QStringLiteral("SCHEME"), QString()).trimmed();
    // The scheme becomes https only when the ini says so, in any letter case. Any other value
    // leaves the struct's default.
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        a.scheme = QStringLiteral("https");
    bool ok = false;
    const int port = ReadIniString(QStringLiteral("SMS"), QStringLiteral("PORT"), QString())
                         .trimmed()
                         .toInt(&ok);
    // A port outside 1 to 65535, or one that is not a number, leaves the default port.
    if (ok && port > 0 && port < 65536)
        a.port = port;
    return a;
}

SmsReply ParseSmsReply(const QByteArray &body)
{
    SmsReply r;
    // The whole reply is trimmed before the split. "-2:abc" gives head "-2", tail "abc" and code
    // -2; "350" gives head "350", an empty tail and code 350.
    r.text = QString::fromUtf8(body).trimmed();
    const qsizetype colon = r.text.indexOf(QLatin1Char(':'));
    r.head = colon < 0 ? r.text : r.text.left(colon);
    r.tail = colon < 0 ? QString() : r.text.mid(colon + 1);
    // Strictly a whole number: an optional sign and digits, nothing around them.
    const QString &h = r.head;
    qsizetype digitsFrom =
        (h.startsWith(QLatin1Char('-')) || h.startsWith(QLatin1Char('+'))) ? 1 : 0;
    // A lone sign or an empty head fails here, and so does any other character, as in "5a" or "12
    // ". A number too large for int fails toInt. Each of these gives kSmsUnreadableCode.
    bool digits = h.size() > digitsFrom;
    for (qsizetype i = digitsFrom; i < h.size() && digits; ++i)
        digits = h.at(i) >= QLatin1Char('0') && h.at(i) <= QLatin1Char('9');
    bool ok = false;
    const int code = digits ? h.toInt(&ok) : 0;
    r.code = ok ? code : kSmsUnreadableCode;
    return r;
}

SmsExchange SmsPost(const SmsGatewayAddress &address, const char *path, const QStringList &lines)
{
    SmsExchange e;
    const QUrl url = address.url(path);
    if (!url.isValid()) {
        e.kind = SmsExchange::Kind::NotSent;
        // The no-host text set here is what failedOutcome later recognises.
        e.reason = QString::fromUtf8(kSmsNoHostText);
        return e;
    }
    const HttpResult r = HttpPostForm(url, BuildSmsFormBody(lines), SmsRequestHeaders(),
                                      address.timeoutMs, kSmsReplyLimit);
    // An empty error means the gateway answered. Otherwise HttpPostForm's notSent flag tells a
    // request that never left from one whose fate is unknown.
    if (r.error.isEmpty()) {
        e.kind = SmsExchange::Kind::Answered;
        e.reply = ParseSmsReply(r.body);
    } else {
        e.kind = r.notSent ? SmsExchange::Kind::NotSent : SmsExchange::Kind::Failed;
        e.reason = r.error;
    }
    return e;
}

SmsExchange SmsSendPost(const SmsGatewayAddress &address, const SmsAccount &account,
                        const QString &numbers, const QString &text)
{
    return SmsPost(address, kSmsSendPath,
                   {QStringLiteral("zh=") + account.account,
                    QStringLiteral("&mm=") + account.password, QStringLiteral("&hm=") + numbers,
                    QStringLiteral("&nr=") + text,
                    QStringLiteral("&sms_type=") + account.productId});
}

SmsExchange SmsBalancePost(const SmsGatewayAddress &address, const SmsAccount &account)
{
    return SmsPost(address, kSmsBalancePath,
                   {QStringLiteral("zh=") + account.account,
                    QStringLiteral("&mm=") + account.password,
                    QStringLiteral("&sms_type=") + account.productId});
}

QString SmsPurchaseHint(bool wrongPasswordForm)
{
    // The flag only chooses the connecting words before the QQ number.
    return QStringLiteral("短信套餐购买热线：") + QString::fromLatin1(maker::kPhoneCooperation) +
           (wrongPasswordForm ? QStringLiteral("，QQ：") : QStringLiteral("，或QQ：")) +
           QString::fromLatin1(maker::kQQConsult) + QLatin1Char(' ');
}

const std::vector<SmsOutcomeRule> &SmsSendRules()
{
    using T = SmsOutcomeRule::Tail;
    using H = SmsOutcomeRule::Hint;
    // Rules are tried in order and the first match wins. The two -2 rules differ only in whether
    // the reply has a tail. Only code 0 counts as success, and the last field is the history text.
    static const std::vector<SmsOutcomeRule> rules = {
        {0, T::Any, "发送成功！", H::None, "发送成功"},
        {-1, T::Any, "用户名或者密码不正确！", H::WrongPassword, "发送失败：用户名或密码不正确"},
        {-2, T::Empty, "账户余额不够，请充值后再发送！", H::Plain, "发送失败：余额不足"},
        {-2, T::NotEmpty, "发送失败：短信中包含敏感词或非法字符！", H::None,
         "发送失败：短信中包含敏感词或非法字符"},
        {-3, T::Any, "账户通道余额不够，请充值后再发送！", H::Plain, "发送失败：余额不足"},
        {-8, T::Any, "该账户未开通接口HTTP请求权限！", H::None,
         "发送失败：该账户未开通接口HTTP请求权限"},
        {-999, T::Any, "返回值异常！", H::None, "发送失败：返回值异常"},
    };
    return rules;
}

const std::vector<SmsOutcomeRule> &SmsBalanceRules()
{
    using T = SmsOutcomeRule::Tail;
    using H = SmsOutcomeRule::Hint;
    // These rules carry no history text. None covers a code of zero or more, since
    // SmsBalanceOutcome takes such a code as the balance before it looks here.
    static const std::vector<SmsOutcomeRule> rules = {
        {-1, T::Any, "用户名或者密码不正确，请重新设置！", H::Plain, nullptr},
        {-2, T::Empty, "账户余额已经用光了！", H::Plain, nullptr},
        {-3, T::Any, "账户通道余额已经用光了！", H::Plain, nullptr},
        {-8, T::Any, "该账户未开通接口HTTP请求权限！", H::None, nullptr},
        {-999, T::Any, "返回值异常！", H::None, nullptr},
    };
    return rules;
}

namespace {

const SmsOutcomeRule *findRule(const std::vector<SmsOutcomeRule> &rules, const SmsReply &reply)
{
    for (const SmsOutcomeRule &r : rules) {
        // A rule must match the code and pass its Tail test: Empty needs no tail, NotEmpty needs
        // one, and Any takes either.
        if (r.code != reply.code)
            continue;
        if (r.tail == SmsOutcomeRule::Tail::Empty && !reply.tail.isEmpty())
            continue;
        if (r.tail == SmsOutcomeRule::Tail::NotEmpty && reply.tail.isEmpty())
            continue;
        return &r;
    }
    return nullptr;
}

QString ruleMessage(const SmsOutcomeRule &r)
{
    QString m = QString::fromUtf8(r.message);
    // Any hint other than None appends the purchase hint, in its wrong-password form for
    // WrongPassword.
    if (r.hint != SmsOutcomeRule::Hint::None)
        m += SmsPurchaseHint(r.hint == SmsOutcomeRule::Hint::WrongPassword);
    return m;
}

// A failed exchange: the network's words go with the message; a request that may have arrived
// is recorded with an unknown result.
SmsOutcome failedOutcome(const SmsExchange &exchange, bool recordIfMaybeSent)
{
    SmsOutcome o;
    // The no-host case is recognised by its text. It shows that text alone, with no detail and no
    // history.
    if (exchange.reason == QString::fromUtf8(kSmsNoHostText)) {
        o.message = exchange.reason;
        return o;
    }
    o.message = QString::fromUtf8(kSmsNetworkFailedText);
    o.detail = exchange.reason;
    // Only a Failed exchange may have reached the gateway, so only it is recorded, with an unknown
    // result, and only when the caller records. A NotSent request never left.
    if (recordIfMaybeSent && exchange.kind == SmsExchange::Kind::Failed)
        o.historyResult = QString::fromUtf8(kSmsUnknownResult);
    return o;
}

} // namespace

SmsOutcome SmsSendOutcome(const SmsExchange &exchange)
{
    if (exchange.kind != SmsExchange::Kind::Answered)
        return failedOutcome(exchange, true);
    SmsOutcome o;
    if (const SmsOutcomeRule *r = findRule(SmsSendRules(), exchange.reply)) {
        o.success = r->code == 0;
        o.error = !o.success;
        o.message = ruleMessage(*r);
        o.historyResult = QString::fromUtf8(r->history);
        return o;
    }
    // A code with no rule shows at most the first 100 characters of the reply and is recorded with
    // an unknown result.
    o.message = QString::fromUtf8(kSmsUnknownReplyText) + exchange.reply.text.left(100);
    o.historyResult = QString::fromUtf8(kSmsUnknownResult);
    return o;
}

SmsOutcome SmsBalanceOutcome(const SmsExchange &exchange, const QString &countText)
{
    if (exchange.kind != SmsExchange::Kind::Answered)
        return failedOutcome(exchange, false);
    SmsOutcome o;
    // Any code of zero or more is the remaining count. A reply of "350" shows countText, then
    // "350", then the unit.
    if (exchange.reply.code >= 0) {
        o.success = true;
        o.error = false;
        o.message = countText + exchange.reply.head + QStringLiteral("条");
        return o;
    }
    if (const SmsOutcomeRule *r = findRule(SmsBalanceRules(), exchange.reply))
        o.message = ruleMessage(*r);
    else
        o.message = QStringLiteral("查询失败，请稍后再试！");
    return o;
}

} // namespace vorda
