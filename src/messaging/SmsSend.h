#pragma once
// Sending one text to many numbers: the numbers of the send dialog's memo, the text with its
// signature, the checks before any request, and the posts in batches with their history rows.

#include "base/Db.h"
#include "messaging/SmsGateway.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vorda {

// The most numbers one post carries (the send dialog tells the user the same).
inline constexpr int kSmsNumbersPerPost = 500;

// The numbers of the memo: each line trimmed, the empty ones left out, in line order. Blanks
// inside a line stay.
QStringList SmsNumbersOfMemo(const QString &memo);
// The text sent: the trimmed content directly followed by the signature as stored.
QString SmsTextToSend(const QString &content, const QString &signature);
// "字数(含签名): " + the UTF-16 units of the trimmed content and of the trimmed signature.
QString SmsCharacterCountText(const QString &content, const QString &signature);
// The text with every occurrence of the signature taken out (an empty signature takes nothing).
QString SmsWithoutSignature(const QString &text, const QString &signature);

// The gateway address and the account of the stored settings, ready for a post; or the reason
// why nothing may be posted (no gateway host, a password that does not open).
struct SmsPreparedAccount {
    SmsGatewayAddress address;
    SmsAccount account;
    QString problem; // empty when ready
};
SmsPreparedAccount PrepareSmsAccount(const QString &account, const QString &storedPassword,
                                     const QString &productId);
// The same from SysParas.
SmsPreparedAccount PrepareStoredSmsAccount();

// How a send went.
struct SmsSendReport {
    int batches = 0; // posts the numbers needed
    int posts = 0;   // posts made
    int sent = 0;    // numbers the gateway accepted
    int failed = 0;  // numbers of refused posts, or of posts with an unknown result
    int notSent = 0; // numbers never posted (cancelled, stopped after a failure)
    std::vector<SmsOutcome> outcomes; // one per post made
    QString historyError; // the database's words when a history row could not be written
};

// Posts the text to the numbers of the memo, at most kSmsNumbersPerPost a post, in order. Before
// each post proceed(post index from 0, batches) may stop the send. Each post gets its history
// row "结果未知" before it is made (a single post keeps the memo's trimmed text with its line
// breaks; a post of a longer send its own numbers, one a line), then the result; a success also
// its log entry. A post that never left loses its row again. The first post that does not
// succeed, or whose row cannot be written, stops the send; a post whose row cannot be written
// first is not made.
SmsSendReport SendSmsBatches(Db &db, const SmsPreparedAccount &prepared, const QString &memo,
                             const QString &text,
                             const std::function<bool(int post, int batches)> &proceed = {});

// The message of a send: a single post's outcome as it is; a longer send also counts the numbers
// sent, failed and not sent. A history row that could not be written adds "发送记录未能保存"
// with the database's words as the detail.
SmsOutcome SmsSendSummary(const SmsSendReport &report);

} // namespace vorda
