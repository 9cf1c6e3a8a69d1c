#pragma once
// The groups of business tables that can be emptied to start a database afresh. Each group is
// cleared as one action: all of its tables are emptied, or none is when a statement fails. The
// clear leaves one operation-log entry naming the group and the acting user (written in the same
// transaction, so a clear without its entry cannot happen), also when the group is the log.

#include "base/Db.h"

#include <QString>

#include <vector>

namespace vorda {

// One delete of a group: the whole table, or the rows of one value of one column.
struct ClearStatement {
    const char *table;
    const char *whereColumn = nullptr; // nullptr: every row
    int whereValue = 0;
};

struct ClearDataGroup {
    const char *button;                     // objectName of its button
    const char *caption;                    // the button's caption (UTF-8)
    const char *question;                   // first line of the question
    const char *warning;                    // second line
    std::vector<ClearStatement> statements; // in order
};

// The nine groups, in the order of their buttons.
const std::vector<ClearDataGroup> &ClearDataGroups();
// The group of that button, or nullptr.
const ClearDataGroup *FindClearDataGroup(const QString &button);

// The module text of the log entry a clear writes (the clear-data window's caption).
inline constexpr const char *kClearDataCaption = "清空账套数据(账套初始化)";

// Runs the group's deletes in order and writes the log entry (module kClearDataCaption, action
// the button's caption), as one write action (base/WriteAction.h): a busy database is waited
// out; any other failure propagates with nothing changed.
void ClearData(Db &db, const ClearDataGroup &group);

} // namespace vorda
