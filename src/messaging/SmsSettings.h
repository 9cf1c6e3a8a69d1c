#pragma once
// The gateway settings: the account is proven with a balance query before the four parameter
// rows are stored, together, with the password sealed for this workstation and the copies of the
// other workstations kept (messaging/SmsSecret.h).

#include "base/Db.h"
#include "messaging/SmsGateway.h"

#include <QString>

namespace vorda {

struct SmsSettingsInput {
    QString account;
    QString password; // as typed
    QString signature;
    QString productId;
};

// Reads the four settings into SysParas as the database holds them now. Every workstation of a
// database shares them, and another may have stored them since this one started: the SMS windows
// read them when they open and before they use them, so that none shows or posts older ones, or
// invites the user to overwrite the shared account. Database errors propagate.
void ReloadSmsSettings(Db &db);

// What the settings dialog shows: the stored values, the password opened (empty when it cannot
// be opened here).
SmsSettingsInput StoredSmsSettings();

// An account is stored with a password, but no copy that this workstation can open: the
// password must be entered once here (kSmsPasswordUnreadableText).
bool SmsPasswordMissingHere();

// The first check that refuses the input, in the dialog's order, or empty. `field` gets the
// objectName of the edit that takes the focus.
QString CheckSmsSettings(const SmsSettingsInput &input, QString *field = nullptr);

// The balance query with the typed account, password and product id. Success: the settings may
// be stored; the message says so with the balance.
SmsOutcome ProveSmsSettings(const SmsSettingsInput &input);

// Stores the four rows in one write action with the "短信设置" log entry; SysParas takes the
// stored values after the commit, and keeps its old ones when anything fails. Database errors
// propagate.
void StoreSmsSettings(Db &db, const SmsSettingsInput &input);

} // namespace vorda
