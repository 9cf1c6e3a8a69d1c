#pragma once
// Locating and opening the program's database, as setting.ini describes it.
//
// [NET] TYPE "1" (or missing): the SQLite file data/vorda.db in the program folder. When that file
// does not exist yet it is created with the whole schema, as a new installation needs.
// Any other TYPE: [DATA] PATH names an existing SQLite file, or a PostgreSQL server
// ("postgresql://…" or "host=…"). A PostgreSQL password is taken from libpq's own sources
// (PGPASSWORD, the password file) and never from setting.ini: one written there is ignored.

#include "base/DataModule.h"

#include <QString>

namespace vorda {

struct DatabaseLocation {
    QString description; // SQLite file path or PostgreSQL description, without any password
    bool postgres = false;
    bool builtIn = false; // data/vorda.db of the program folder, created when missing
};

// Where setting.ini puts the database. Reads only; opens nothing.
DatabaseLocation LocateDatabase();

// The built-in database file: ProgramFolder() + "data/vorda.db".
QString BuiltInDatabasePath();

// Folder part of a file path with a trailing "/"; empty when the path has no folder part.
QString DatabaseFolderOf(const QString &filePath);

// Closes the data module's connection, locates the database, opens it anew and fills DBFilePath,
// DBFolder and ConnString. False when the database cannot be opened; the data module is then
// left without a connection and *detail (when given) says why, without any password.
bool ConnectDatabase(TfrmData &data, QString *detail = nullptr);

} // namespace vorda
