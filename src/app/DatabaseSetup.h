#pragma once
// The database of a first start: the built-in SQLite file created when it is missing, the
// schema set up in an empty PostgreSQL database. The login opens the database through here;
// base/Connection only opens what exists.

#include "base/Connection.h"

#include <QStringList>

namespace vorda {

// Makes sure the built-in SQLite database exists at path, creating it with the whole schema
// when it is missing.
//
// Several programs may start at once on a fresh folder: creation is serialised by a lock file
// beside the database, and the new file is put in place without ever replacing one. A crash or
// a full disk during creation leaves no file that a later start would take for the database:
// the file is built under a temporary name with a rollback journal, checked, synced to disk
// with its folder, and only then renamed into place. Temporaries of an interrupted creation are
// removed at the next start. Journal files ("-wal", "-shm", "-journal") left beside a missing
// database would be merged into the new file as if they were its own: they are moved aside
// under a dated name, and *notices says so.
//
// Throws DbError, with the reason in Chinese, when the database cannot be created.
void EnsureBuiltInDatabase(const QString &path, QStringList *notices = nullptr);

// A PostgreSQL database holding no table at all gets the whole schema, in one transaction
// under an advisory lock, so workstations starting together create it once. A database that
// holds tables but none of this system's is refused with a DbError saying so, untouched.
// Nothing to do on SQLite or on a database of this system.
void PrepareServerDatabase(Db &db);

// What the login runs: locates the database as setting.ini says, creates it where a first
// start needs it, and opens it (ConnectDatabase). False when that fails; *detail then says why.
// *notices receives what the user should be told even though the start goes on.
bool OpenProgramDatabase(TfrmData &data, QString *detail, QStringList *notices = nullptr);

} // namespace vorda
