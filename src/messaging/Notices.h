#pragma once
// Notices (cq_gg) and their recipients (cq_gg_user): a notice goes to every user (one recipient
// row with FUserID 0) or to the users chosen, one row each. A save replaces the recipients whole
// in the same transaction as the notice, so a failure keeps the old notice as it was.

#include "base/Db.h"
#include "base/ShownRow.h"

#include <QList>
#include <QString>

#include <vector>

namespace vorda {

inline constexpr const char *kAllUsersText = "[所有用户]";

// A notice is known by its title.
inline constexpr RowNaming kNoticeNaming{"cq_gg", "FItemID", "FCaption"};

enum class NoticeFilter {
    All = 1,     // 所有
    Valid = 2,   // 生效: FValid 1, whatever the dates
    Invalid = 3, // 失效: FValid 0
};

struct NoticeListRow {
    QString itemId;
    QString valid;
    QString caption;
    QString begDate;
    QString endDate;
    QString content;
    // "[所有用户]" for all users, else the names joined with ","; a user that no longer exists
    // gives an empty name.
    QString recipients;
    QString createMan;
    QString createDate;
    ShownRow shown{}; // the notice as read: what a delete from the list acts on
};

// The notices of the filter in key order, their recipients read with one joined statement.
std::vector<NoticeListRow> LoadNoticeList(Db &db, NoticeFilter filter);

struct Notice {
    QString caption;
    QString content;
    QString begDate; // "yyyy-MM-dd"
    QString endDate;
    bool valid = true;
    // Empty: all users.
    QList<int> userIds;
    ShownRow shown{}; // the stored notice as read: what the save of it acts on
};

// The stored notice; false when there is none.
bool ReadNotice(Db &db, int itemId, Notice &notice);

struct NoticeUser {
    int id = 0;
    QString name;
};
// The active users by id: those a notice may be addressed to.
std::vector<NoticeUser> ActiveNoticeUsers(Db &db);

struct NoticeSave {
    int key = 0;     // the notice's key when saved
    QString refused; // ShownRowRefusal's text when the stored notice is not the one read
};

// Writes a new notice (itemId 0: a key never given before is drawn inside the transaction) or
// the notice itemId in place, with its recipients, as one write action. A stored notice is
// written only while it is still the one read (`notice.shown`): one deleted since is not brought
// back, one stored otherwise not written over; nothing is written then. The caption and text are
// stored trimmed; the editor and the date are the user given and today.
NoticeSave SaveNotice(Db &db, int itemId, const Notice &notice, const QString &userName);

// Deletes the notice as the list read it and its recipients in one write action: a notice gone
// since or stored otherwise is left and the refusal returned; "" when deleted.
QString DeleteNotice(Db &db, const ShownRow &listed);

} // namespace vorda
