#pragma once
// The data module: owner of the program's one database connection and of the connection
// facts the login establishes. Windows reach the database through frmData->db().

#include "base/Db.h"

#include <memory>

namespace vorda {

class TfrmData {
public:
    bool connected() const { return connection_ != nullptr; }
    // Throws DbError when no connection is open.
    Db &db();
    void setConnection(std::unique_ptr<Db> db) { connection_ = std::move(db); }
    void close() { connection_.reset(); }

    QString DBFilePath; // SQLite file, or empty for PostgreSQL
    QString DBFolder;   // its folder with a trailing "/"
    QString
        ConnString; // what setting.ini names: the file or the PostgreSQL description (no password)
    bool LoginOK = false;

private:
    std::unique_ptr<Db> connection_;
};

// Created by the program entry before the main window; tests create their own.
extern TfrmData *frmData;

} // namespace vorda
