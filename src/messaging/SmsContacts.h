#pragma once
// SMS contacts and their groups, in one table (SMS_Linker): group rows have FParentID 0,
// contacts point to their group. Groups and contacts share one key range (max + 1). A group
// name occurs once among the groups, a phone number once in the table; a group holding contacts,
// and the last group, cannot be deleted. Every rule is checked again inside the writing
// transaction, so two workstations cannot break it between check and write.
//
// A refused save or delete throws UserActionRefused (db/Users.h) with the text the user sees.

#include "base/Db.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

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
};

// The first check that refuses the contact before any write, or empty; `field` gets the
// objectName of the edit that takes the focus.
QString CheckSmsContact(Db &db, const SmsContactInput &input, QString *field = nullptr);
// Saves the contact (all texts trimmed) with its log entry; returns its key.
QString SaveSmsContact(Db &db, const SmsContactInput &input);
void DeleteSmsContact(Db &db, qint64 id);
// Moves a contact to another group, with the log entry (module, "更改短信联系人分组", memo).
void ChangeSmsContactGroup(Db &db, qint64 contact, qint64 group, const QString &logModule,
                           const QString &logMemo);

// Saves a group name: a new group when classId is empty; returns its key.
QString SaveSmsGroup(Db &db, const QString &classId, const QString &name);
// Deletes a group that holds no contact and is not the last one.
void DeleteSmsGroup(Db &db, qint64 id, const QString &name);

} // namespace vorda
