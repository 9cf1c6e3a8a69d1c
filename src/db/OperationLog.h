#pragma once
// Reading and deleting the operation log (piOperation) by a range of days and a user name, as
// the operation log viewer does. The search and the delete share one condition, so what is
// deleted is exactly what a search of the same filter would find (all of it, not only the rows
// shown).

#include "base/DateRange.h"
#include "base/Db.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vorda {

// The viewer shows at most this many entries of a range, the newest first.
inline constexpr int kOperationLogShown = 2000;

struct OperationLogFilter {
    DateRange days; // both ends included; a first day after the last finds nothing
    // Entries whose user name contains this text, letters compared without regard to case;
    // every user when empty. Taken literally: "%", "_" and "\" match only themselves.
    QString userName;
};

struct OperationLogEntry {
    QString itemId;
    QString dateTime; // "yyyy-MM-dd HH:mm:ss"
    QString userName;
    QString module;
    QString function;
    QString memo;
};

// The entries of the filter with the highest FItemID, at most `limit`, highest first.
std::vector<OperationLogEntry> ReadOperationLog(Db &db, const OperationLogFilter &filter,
                                                int limit = kOperationLogShown);

// Deletes every entry of the filter as one write action (base/WriteAction.h); returns how many
// went.
int DeleteOperationLog(Db &db, const OperationLogFilter &filter);

// The user names offered by the viewer's user box: every name of cq_user once, in order.
QStringList OperationLogUserNames(Db &db);

} // namespace vorda
