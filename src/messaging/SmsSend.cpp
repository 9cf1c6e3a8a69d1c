/*
 * Turns a memo of numbers and a text into gateway posts, history rows and one summary for the
 * user. PrepareSmsAccount finds the gateway address and opens the stored password, and it returns
 * a problem text instead of an account when either step fails. SendSmsBatches splits the numbers
 * into posts of kSmsNumbersPerPost. For each post it writes a pending history row, posts, and then
 * settles or removes the row, counting numbers as sent, failed or not sent. SmsSendSummary turns
 * that report into one message.
 */
#include "messaging/SmsSend.h"

#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "messaging/SmsHistory.h"
#include "messaging/SmsSecret.h"

#include <QRegularExpression>

namespace vorda {

QStringList SmsNumbersOfMemo(const QString &memo)
{
    QStringList numbers;
    // CRLF becomes LF first, so a Windows line break splits once instead of leaving an empty line.
    // A lone CR also splits, and lines that are blank after trimming are dropped.
    const QStringList lines = QString(memo)
                                  .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                  .split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (const QString &line : lines) {
        const QString n = TrimBlanks(line);
        if (!n.isEmpty())
            numbers << n;
    }
    return numbers;
}

QString SmsTextToSend(const QString &content, const QString &signature)
{
    return TrimBlanks(content) + signature;
}

QString SmsCharacterCountText(const QString &content, const QString &signature)
{
    // Both parts are counted after trimming, in UTF-16 units as QString::size gives them.
    return QStringLiteral("字数(含签名): ") +
           QString::number(TrimBlanks(content).size() + TrimBlanks(signature).size());
}

QString SmsWithoutSignature(const QString &text, const QString &signature)
{
    if (signature.isEmpty())
        return text;
    // Every case-sensitive occurrence of the signature is removed, wherever it stands in the text.
    return QString(text).remove(signature, Qt::CaseSensitive);
}

SmsPreparedAccount PrepareSmsAccount(const QString &account, const QString &storedPassword,
                                     const QString &productId)
{
    SmsPreparedAccount p;
    p.address = ReadSmsGatewayAddress();
    // The host is checked before the password, so a missing host is reported first and the
    // password is never opened then.
    if (p.address.host.isEmpty()) {
        p.problem = QString::fromUtf8(kSmsNoHostText);
        return p;
    }
    const std::optional<QString> password = OpenSmsPassword(storedPassword);
    if (!password) {
        p.problem = QString::fromUtf8(kSmsPasswordUnreadableText);
        return p;
    }
    p.account = {account, *password, productId};
    return p;
}

SmsPreparedAccount PrepareStoredSmsAccount()
{
    return PrepareSmsAccount(SysParas.SMS_ACCOUNT, SysParas.SMS_PASSWORD, SysParas.SMS_PRODUCTID);
}

SmsSendReport SendSmsBatches(Db &db, const SmsPreparedAccount &prepared, const QString &memo,
                             const QString &text,
                             const std::function<bool(int post, int batches)> &proceed)
{
    SmsSendReport report;
    const QStringList numbers = SmsNumbersOfMemo(memo);
    // This is ceiling division: at 100 numbers per post, 250 numbers give (250+99)/100 = 3
    // batches. No numbers give no batches, and the loop does not run.
    report.batches =
        static_cast<int>((numbers.size() + kSmsNumbersPerPost - 1) / kSmsNumbersPerPost);
    // Every number starts as not sent and moves out only when its batch may have reached the
    // gateway.
    report.notSent = static_cast<int>(numbers.size());
    for (int b = 0; b < report.batches; ++b) {
        // proceed is asked before each batch, before its row is written, so a refusal leaves no
        // pending row.
        if (proceed && !proceed(b, report.batches))
            break;
        const QStringList batch = numbers.mid(b * kSmsNumbersPerPost, kSmsNumbersPerPost);
        // A single batch records the memo as typed, blank lines included. Several batches record
        // each batch's numbers, one per line.
        const QString phones = report.batches == 1 ? memo.trimmed() : batch.join(QLatin1Char('\n'));
        // The row goes in before the post: whatever happens while the answer is awaited, the
        // history shows that this post may have reached the gateway. A post whose row cannot be
        // written is not made.
        QString row;
        try {
            row = AddPendingSendHistory(db, phones, text);
        } catch (const std::exception &e) {
            report.historyError = ErrorText(e);
            break;
        }
        const SmsExchange exchange =
            SmsSendPost(prepared.address, prepared.account, batch.join(QLatin1Char(',')), text);
        ++report.posts;
        const SmsOutcome outcome = SmsSendOutcome(exchange);
        report.outcomes.push_back(outcome);
        // Only NotSent proves nothing left. Failed still counts its numbers as failed or unknown,
        // and its row is kept.
        const bool mayHaveArrived = exchange.kind != SmsExchange::Kind::NotSent;
        if (mayHaveArrived) {
            report.notSent -= static_cast<int>(batch.size());
            (outcome.success ? report.sent : report.failed) += static_cast<int>(batch.size());
        }
        try {
            if (!mayHaveArrived)
                RemovePendingSendHistory(db, row);
            else if (outcome.historyResult)
                SetSendHistoryResult(db, row, *outcome.historyResult, outcome.success);
        } catch (const std::exception &e) {
            report.historyError = ErrorText(e);
            break;
        }
        // The loop stops after the first batch that was not sent or did not succeed, and the
        // remaining numbers stay counted as not sent.
        if (!mayHaveArrived || !outcome.success)
            break;
    }
    return report;
}

SmsOutcome SmsSendSummary(const SmsSendReport &report)
{
    SmsOutcome summary;
    // No outcomes means nothing was posted, because of a cancel or a history write failing before
    // the first post. This is told as information, not as an error.
    if (report.outcomes.empty()) {
        summary.success = false;
        summary.error = false;
        summary.message = QStringLiteral("短信未发送：共 %1 个号码。").arg(report.notSent);
    } else {
        summary = report.outcomes.back();
    }
    // Several batches succeed only when no number failed or stayed unsent and the history was
    // written.
    if (report.batches > 1 && !report.outcomes.empty()) {
        const SmsOutcome &last = report.outcomes.back();
        summary.success =
            report.failed == 0 && report.notSent == 0 && report.historyError.isEmpty();
        // A send the user cancelled after successful posts is no error.
        summary.error = !last.success || report.failed > 0;
        const QString counts =
            QStringLiteral("成功发送 %1 个号码，失败或结果未知 %2 个，未发送 %3 个。")
                .arg(report.sent)
                .arg(report.failed)
                .arg(report.notSent);
        summary.message = summary.success ? QStringLiteral("发送成功！") + counts
                                          : last.message + QLatin1Char('\n') + counts;
    }
    // A history error is added to every summary, whatever the outcome of the posts.
    if (!report.historyError.isEmpty()) {
        summary.error = true;
        summary.message += QStringLiteral("\n发送记录未能保存");
        summary.detail = report.historyError;
    }
    return summary;
}

} // namespace vorda
