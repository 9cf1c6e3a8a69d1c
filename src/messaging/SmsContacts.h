#pragma once
// SMS contacts and their groups, in one table (SMS_Linker): group rows have FParentID 0,
// contacts point to their group. Groups and contacts share one key range (max + 1). A group
// name occurs once among the groups, a phone number once in the table; a group holding contacts,
// and the last group, cannot be deleted. Every rule is checked again inside the writing
// transaction, so two workstations cannot break it between check and write.
//
// A refused save or delete throws UserActionRefused (db/Users.h) with the text the user sees.
// A delete, a save or a group change of a stored row acts on it only while it is still the row
// its list or editor read (base/ShownRow.h).

#include "base/Db.h"
#include "base/ShownRow.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// A group is known by its name, a contact by its name and number.
inline constexpr RowNaming kSmsGroupNaming{"SMS_Linker", "FItemID", "FName"};
inline constexpr RowNaming kSmsContactNaming{"SMS_Linker", "FItemID", "FName,FPhone"};

struct SmsGroup {
    qint64 id = 0;
    QString name;
};

struct SmsContact {
    QString id;
    QString name;
    QString phone;
    QString company;
    QString address;
    QString postCode;
    ShownRow shown{}; // the contact as read
};

// The groups in key order.
std::vector<SmsGroup> ReadSmsGroups(Db &db);
// The contacts of a group (keywords not applied), or of every group matching every blank-
// separated keyword in one of name, phone, company, address or post code.
std::vector<SmsContact> ReadSmsContacts(Db &db, std::optional<qint64> group,
                                        const QString &keywords);
std::optional<SmsContact> ReadSmsContact(Db &db, qint64 id);

struct SmsContactInput {
    QString itemId = QStringLiteral("0"); // "0": a new contact
    QString parentId;                     // the group of a new contact
    QString name;
    QString phone;
    QString company;
    QString address;
    QString postCode;
    ShownRow read{}; // a stored contact as its editor read it
};

// The first check that refuses the contact before any write, or empty; `field` gets the
// objectName of the edit that takes the focus (empty for a stored contact that is no longer the
// one read).
QString CheckSmsContact(Db &db, const SmsContactInput &input, QString *field = nullptr);
// Saves the contact (all texts trimmed; a new one under a key never given before) with its log
// entry; returns its key.
QString SaveSmsContact(Db &db, const SmsContactInput &input);
// Deletes the contact as the list read it, in one write action: the refusal when it is gone or
// stored otherwise since (nothing deleted), "" when deleted.
QString DeleteSmsContact(Db &db, const ShownRow &listed);
// Moves the contact as the dialog read it to another group, with the log entry (module,
// "更改短信联系人分组", memo).
void ChangeSmsContactGroup(Db &db, const ShownRow &contact, qint64 group, const QString &logModule,
                           const QString &logMemo);

// Saves a group name: a new group when classId is empty, else the group `read` (as its list read
// it) renamed; returns its key.
QString SaveSmsGroup(Db &db, const QString &classId, const QString &name,
                     const ShownRow &read = {});
// Deletes the group as the list read it when it holds no contact and is not the last one. The
// refusal when the group is gone or stored otherwise since, "" when deleted; a group's rule
// refuses with UserActionRefused.
QString DeleteSmsGroup(Db &db, const ShownRow &listed);

} // namespace vorda
