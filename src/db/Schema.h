#pragma once
#include "base/Db.h"
#include "db/Catalogue.h"

namespace vorda {

// Creates every table, view, index and shipped row on an empty database, in one transaction. The
// result is current: the upgrade finds nothing to add.
// Throws DbError when the database already holds tables of the system.
void CreateDatabase(Db &db);

// The rows every new database holds apart from the grid layouts and the upgrade's rows: bill
// kinds, modules and rights, system parameters, the company record, hints and the administrator.
void InsertShippedRows(Db &db);

// Creates one table of the catalogue with its indexes (the upgrade uses it for tables an older
// database lacks).
void CreateTableWithIndexes(Db &db, const TableDef &table);

// Why the program could not run on the database, or "" when it can; the reasons are the user's
// texts, one a line. Before the upgrade (`upgraded` false): a table is missing that the upgrade
// does not create, or a view of the schema was removed although the tables could hold it (a
// view an older release could not have is the upgrade's to add). After it: a table or view of
// the schema is missing, the company record is missing, or no enabled administrator is left to
// log in and set things right. For SQLite files outside any transaction.
QString UnrunnableDatabaseReason(Db &db, bool upgraded);

// After rows were written with explicit keys (max + 1) into a table whose key the database
// otherwise assigns, moves the key generator past them so the next automatic key is fresh.
// Call it in the same transaction. Nothing to do on SQLite, whose AUTOINCREMENT follows the
// largest key. Only catalogue tables and their automatic key column are accepted.
void ResyncIdentity(Db &db, const QString &table, const QString &keyColumn);

} // namespace vorda
