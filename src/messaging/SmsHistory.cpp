/*
 * Keeps the send history table and its operation log entries in step with the database through Db.
 * ReadSendHistory turns a day range and keyword words into one select and hands each row to a
 * callback, and the list form only collects those rows. Every write runs inside RunWriteAction, so
 * a row change and its log entry go in together. A send first stores a pending row whose result is
 * kSmsUnknownResult, then either sets its result or deletes it, and the delete matches only while
 * the result is still that pending text.
 */
#include "messaging/SmsHistory.h"

#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "messaging/SmsGateway.h"

#include <QDateTime>

namespace vorda {

namespace {

const QString kTable = QStringLiteral("SMS_SendDuanxin");

SmsHistoryRow rowOf(const Query &q)
{
    // The indexes follow the column order of kColumns: key, time, numbers, text, result. The shown
    // row pairs the numeric key with time and numbers, the two columns kSmsHistoryNaming names.
    SmsHistoryRow r{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)};
    // The columns of kSmsHistoryNaming, as read.
    r.shown = ShownRow{q.value(0).toLongLong(), {r.sendTime, r.phones}};
    return r;
}

const char *const kColumns = "select FItemID, FSendTime, FSendPhone, FSendContent, FSendResult "
                             "from SMS_SendDuanxin";

} // namespace

void ReadSendHistory(Db &db, const SmsHistoryFilter &filter,
                     const std::function<void(const SmsHistoryRow &)> &row)
{
    // Whole days, half-open on the stored value: bound as dates, the bounds compare right with a
    // stored date and with a stored date-time alike, on both engines.
    QString sql =
        QString::fromLatin1(kColumns) + QStringLiteral(" where FSendDate >= ? and FSendDate < ?");
    // The upper bound is the day after the last day, so a range from day D to day D gives
    // FSendDate >= D and < D+1, exactly one whole day.
    Params params{filter.days.from.toString(QStringLiteral("yyyy-MM-dd")),
                  filter.days.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
    const QString words = filter.keywords.trimmed();
    if (!words.isEmpty()) {
        // Each word adds its own parenthesised group joined with "and", so every word must match.
        // Inside a group the four column tests are joined with "or", and one LikeContains pattern
        // is bound per test, four per word, in the same order as the tests.
        for (const QString &w : SplitBySpace(words)) {
            // An empty piece adds no group, so it never narrows the result.
            if (w.isEmpty())
                continue;
            QStringList tests;
            for (const char *column : {"FSendTime", "FSendPhone", "FSendContent", "FSendResult"}) {
                tests << SqlLikeNoCase(QString::fromLatin1(column));
                params << LikeContains(w);
            }
            sql += QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
        }
    }
    sql += QStringLiteral(" order by FItemID desc");
    Query q = db.query(sql, params);
    while (q.next())
        row(rowOf(q));
}

std::vector<SmsHistoryRow> ReadSendHistory(Db &db, const SmsHistoryFilter &filter)
{
    std::vector<SmsHistoryRow> rows;
    ReadSendHistory(db, filter, [&](const SmsHistoryRow &r) { rows.push_back(r); });
    return rows;
}

QString AddSendHistory(Db &db, const QString &phones, const QString &content, const QString &result,
                       bool logSuccess)
{
    QString key;
    const QDateTime now = QDateTime::currentDateTime();
    // The key is drawn inside the same write action as the insert, and it reaches the caller
    // through the captured reference.
    RunWriteAction(db, [&] {
        key = GetNextID(db, kTable, QStringLiteral("FItemID"), QString());
        // FSendTime holds the moment as text, while FSendDate is bound as the date-time value that
        // ReadSendHistory filters on.
        db.exec(QStringLiteral("insert into SMS_SendDuanxin(FItemID, FSendTime, FSendDate, "
                               "FSendPhone, FSendContent, FSendResult) values (?, ?, ?, ?, ?, ?)"),
                {key.toLongLong(), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), now,
                 NotNullText(phones.trimmed()), NotNullText(content.trimmed()),
                 NotNullText(result.trimmed())});
        if (logSuccess)
            WriteOperationLog(db, QStringLiteral("短信群发"), QStringLiteral("发送短信-成功发送！"),
                              QString());
    });
    return key;
}

QString AddPendingSendHistory(Db &db, const QString &phones, const QString &content)
{
    return AddSendHistory(db, phones, content, QString::fromUtf8(kSmsUnknownResult));
}

void SetSendHistoryResult(Db &db, const QString &itemId, const QString &result, bool logSuccess)
{
    RunWriteAction(db, [&] {
        db.exec(QStringLiteral("update SMS_SendDuanxin set FSendResult = ? where FItemID = ?"),
                {NotNullText(result.trimmed()), itemId.toLongLong()});
        if (logSuccess)
            WriteOperationLog(db, QStringLiteral("短信群发"), QStringLiteral("发送短信-成功发送！"),
                              QString());
    });
}

void RemovePendingSendHistory(Db &db, const QString &itemId)
{
    RunWriteAction(db, [&] {
        // The result condition leaves alone a row whose result SetSendHistoryResult has already
        // set.
        db.exec(QStringLiteral("delete from SMS_SendDuanxin where FItemID = ? and FSendResult = ?"),
                {itemId.toLongLong(), QString::fromUtf8(kSmsUnknownResult)});
    });
}

std::optional<SmsHistoryRow> ReadStoredMessage(Db &db, const QString &itemId)
{
    // A text that KeyFromText cannot turn into a key ends here, before any query is made.
    const auto key = KeyFromText(itemId);
    if (!key)
        return std::nullopt;
    Query q =
        db.query(QString::fromLatin1(kColumns) + QStringLiteral(" where FItemID = ?"), {*key});
    if (!q.next())
        return std::nullopt;
    return rowOf(q);
}

QString DeleteSendHistory(Db &db, const ShownRow &listed)
{
    // The lambda runs only after WriteShownRow has matched the listed row against the stored one
    // by kSmsHistoryNaming.
    return WriteShownRow(db, kSmsHistoryNaming, listed, RowAct::Delete, [&] {
        db.exec(QStringLiteral("delete from SMS_SendDuanxin where FItemID = ?"), {listed.key});
        WriteOperationLog(db, QStringLiteral("短信群发"), QString(),
                          QStringLiteral("删除历史短信"));
    });
}

} // namespace vorda
