#pragma once
// The SMS send history of a history database: `count` sends spread evenly over the `years` up
// to `end`, in the shapes the send dialog writes (numbers one a line, the text with its
// signature, the result texts in the proportions a busy office sees). vorda_gen writes it with
// the rest of the history; the SMS benchmarks write it into a database of their own.

#include "base/Db.h"

#include <QDate>
#include <QStringList>

namespace vorda::bench {

inline void WriteSmsHistory(Db &db, const QDate &end, int years, int count)
{
    static const char *const results[] = {"发送成功", "发送成功",
                                          "发送成功", "发送成功",
                                          "发送成功", "发送成功",
                                          "发送成功", "发送失败：余额不足",
                                          "结果未知", "发送失败：短信中包含敏感词或非法字符"};
    static const char *const texts[] = {"您订购的货物已发出，请注意查收。",
                                        "本月对账单已寄出，请核对。", "新品到货，欢迎选购！",
                                        "国庆放假通知：10月1日至7日休息。"};
    const QDate start = end.addYears(-years).addDays(1);
    const qint64 days = start.daysTo(end) + 1;
    Db::Transaction t(db);
    for (int i = 0; i < count; ++i) {
        const QDate day = start.addDays(days * i / count);
        const int seconds = 8 * 3600 + (i * 7919) % (10 * 3600);
        const QString time = day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                             QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
        QStringList numbers;
        for (int n = 0; n < 1 + i % 5; ++n)
            numbers << QStringLiteral("13%1").arg((i * 104729LL + n * 7) % 1000000000LL, 9, 10,
                                                  QLatin1Char('0'));
        db.exec(QStringLiteral("insert into SMS_SendDuanxin(FItemID, FSendTime, FSendDate, "
                               "FSendPhone, FSendContent, FSendResult) values (?, ?, ?, ?, ?, ?)"),
                {i + 1, time, day, numbers.join(QLatin1Char('\n')),
                 QString::fromUtf8(texts[i % 4]) + QStringLiteral("【衡舟】"),
                 QString::fromUtf8(results[i % 10])});
    }
    t.commit();
}

} // namespace vorda::bench
