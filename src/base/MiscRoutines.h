#pragma once
// Small shared routines: the print parameters every print statement starts with, the random
// status-bar hint, emptying a working folder, and what is left of the platform routines.

#include "base/Db.h"

#include <QHash>
#include <QString>

namespace vorda {

// The select-list fragment that gives every print query one constant column per print
// parameter: "'' as 空白内容," followed by one "cast(? as text) as "name"," per cqprintpara row
// (in the order the database returns them), ending with a comma. The values travel in `params`
// (bind them first, before the print query's own); each name is a quoted identifier, so no
// parameter name or value can change the statement. Rows with a blank name are left out.
// A name longer than a column alias may be (PostgreSQL cuts them at 63 bytes, 21 Chinese
// characters) goes as a short generated alias instead; `renamed` maps it back to the name, and
// the print data use the name.
struct PrintParaSql {
    QString sql;
    Params params;
    QHash<QString, QString> renamed; // alias -> parameter name
    // The parameter name a column of the print query stands for (the column's own name when it
    // was not renamed).
    QString columnName(const QString &field) const { return renamed.value(field, field); }
};
PrintParaSql GetPrintParaSQL(Db &db);

// One hint of cqfriendhint, trimmed: the row numbered n for a random n from 0 to the number of
// hints, both ends included; "" when no row has that number (always for 0).
QString GetRandomFriendHint(Db &db);

// Deletes every file of the folder (hidden ones and links to folders included); subfolders and
// their contents stay. Failures are ignored.
void ClearFolder(const QString &folder);

// The program writes and reads dates as kShortDateFormat ("yyyy-MM-dd") everywhere; the user's
// operating-system settings are never changed, so there is nothing to set here.
void SetShortDateFormat(const QString &format);

// There is no Windows system folder: "".
QString GetSystemDir();

// The report engine is part of the program: it is always there, and registering it is done
// without loading anything.
bool IsReportEngineRegistered();
bool RegisterActiveXDll(const QString &libraryPath, bool registerFlag);

} // namespace vorda
