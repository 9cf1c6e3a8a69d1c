#pragma once
// Locating and opening the program's database, as setting.ini describes it.
//
// [NET] TYPE "1" (or missing): the SQLite file data/vorda.db in the program folder. Any other
// TYPE: [DATA] PATH names an existing SQLite file, or a PostgreSQL server ("postgresql://…" or
// "host=…"). A PostgreSQL password is taken from libpq's own sources (PGPASSWORD, the password
// file) and never from setting.ini: one written there is ignored, in any letter case.
//
// This only opens what is there. Creating the database of a first start belongs to the
// program's start-up (app/DatabaseSetup.h).

#include "base/DataModule.h"

#include <QString>

namespace vorda {

struct DatabaseLocation {
    QString description; // SQLite file path or PostgreSQL description, without any password
    bool postgres = false;
    bool builtIn = false; // data/vorda.db of the program folder, created when missing
    // Set when setting.ini exists but cannot be used: then nothing is located, since the
    // defaults would silently lead to another (new, empty) database.
    QString problem;
};

// Where setting.ini puts the database. Reads only; opens nothing.
DatabaseLocation LocateDatabase();

// The built-in database file: ProgramFolder() + "data/vorda.db".
QString BuiltInDatabasePath();

// Folder part of a file path with a trailing "/"; empty when the path has no folder part.
QString DatabaseFolderOf(const QString &filePath);

// Closes the data module's connection, opens the database at `where` and fills DBFilePath,
// DBFolder and ConnString. A SQLite file must exist. False when the database cannot be opened;
// the data module is then left without a connection and *detail (when given) says why, without
// any password.
bool ConnectDatabase(TfrmData &data, const DatabaseLocation &where, QString *detail = nullptr);
// The same at LocateDatabase().
bool ConnectDatabase(TfrmData &data, QString *detail = nullptr);

} // namespace vorda
