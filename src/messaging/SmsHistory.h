#pragma once
// The send history (SMS_SendDuanxin): one row per post that reached, or may have reached, the
// gateway, with the numbers, the text sent and the result text.

#include "base/DateRange.h"
#include "base/Db.h"
#include "base/ShownRow.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vorda {

// A history row is known by its time and its numbers.
inline constexpr RowNaming kSmsHistoryNaming{"SMS_SendDuanxin", "FItemID", "FSendTime,FSendPhone"};

struct SmsHistoryRow {
    QString itemId;
    QString sendTime; // "yyyy-MM-dd HH:mm:ss"
    QString phones;   // one number per line
    QString content;  // the text sent, signature included
    QString result;
    ShownRow shown{}; // the row as read (its texts shared with the two above, not copied)
};

struct SmsHistoryFilter {
    DateRange days; // whole days, both ends included
    // Blank-separated words; a row matches when every word occurs in its time, numbers, text or
    // result (letters compared without regard to case). Taken literally: "%" and "_" match only
    // themselves.
    QString keywords;
};

// The rows of the filter, the newest first, handed one by one to `row` as they are read (a
// year of history goes straight into the grid, never held twice). Database errors propagate.
void ReadSendHistory(Db &db, const SmsHistoryFilter &filter,
                     const std::function<void(const SmsHistoryRow &)> &row);
// The same rows in a list.
std::vector<SmsHistoryRow> ReadSendHistory(Db &db, const SmsHistoryFilter &filter);

// Writes one history row as one write action, its key drawn inside; with logSuccess the
// operation log's "发送短信-成功发送！" entry goes with it. FSendTime and FSendDate both hold the
// moment of sending.
// Returns the key. Database errors propagate (nothing written).
QString AddSendHistory(Db &db, const QString &phones, const QString &content, const QString &result,
                       bool logSuccess = false);

// Before a post: its row with the result "结果未知", written and committed on its own, so that a
// send whose answer never comes (the program killed or the machine down while it waits) still
// leaves its trace. Returns the key. Database errors propagate (nothing written).
QString AddPendingSendHistory(Db &db, const QString &phones, const QString &content);
// After the post: the row's result, with the success log entry when logSuccess, as one write
// action.
void SetSendHistoryResult(Db &db, const QString &itemId, const QString &result,
                          bool logSuccess = false);
// A post that never left: its row goes, as nothing can have been sent.
void RemovePendingSendHistory(Db &db, const QString &itemId);

// The stored row of a key; nothing when it is gone.
std::optional<SmsHistoryRow> ReadStoredMessage(Db &db, const QString &itemId);

// Deletes the row as the list read it, with its log entry ("删除历史短信"), as one write action:
// the refusal when it is gone or stored otherwise since (nothing deleted, nothing logged), ""
// when deleted.
QString DeleteSendHistory(Db &db, const ShownRow &listed);

} // namespace vorda
