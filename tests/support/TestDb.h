#pragma once
// Test fixtures: a throw-away database on the engine under test, a temporary program folder.
//
// VORDA_TEST_ENGINE=pg selects PostgreSQL; VORDA_TEST_PG then holds the description of a server
// (e.g. "host=/tmp/pg port=5432 user=postgres dbname=postgres") on which each TestDatabase
// creates a database of its own and drops it at the end. Otherwise each TestDatabase is a
// SQLite file in a temporary folder.
//
// A database with the whole schema is a copy: the schema is created once and copied for every
// test. On PostgreSQL the original is a template database named after a fingerprint of what
// CreateDatabase builds, made once per server under an advisory lock, so test programs running
// side by side share it and a changed schema gets a template of its own. On SQLite each test
// program creates one file and copies it.

#include "base/DataModule.h"
#include "base/Db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vorda::test {

bool testingPostgres();

class TestDatabase {
public:
    enum class Content {
        Empty,  // no tables
        Schema, // every table, view, index and shipped row, as CreateDatabase makes them
    };

    explicit TestDatabase(Content content = Content::Empty);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // A new connection to this database.
    std::unique_ptr<Db> connect() const;
    // What setting.ini [DATA] PATH would hold for this database.
    QString description() const { return description_; }

private:
    QTemporaryDir dir_;
    QString pgName_;
    QString description_;
};

// Drops the PostgreSQL databases of finished tests: those nobody is connected to any more, or
// all of them (at the end of the program). Nothing to do on SQLite.
void DropTestDatabases(bool all);

// A temporary program folder: VORDA_HOME points at it while it lives.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const; // with a trailing "/"

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_;
};

// A fixture with an empty database on the engine under test.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<Db> db;
};

} // namespace vorda::test

namespace vorda::test {

// A fixture with a freshly created database (every table and shipped row) on the engine under test.
class SchemaDbTest : public DbTest {
protected:
    void SetUp() override;
};

// A freshly created database that the windows reach through the data module (frmData) on a
// connection of its own; the test's `db` is a second connection, as another workstation's.
class DataModuleDbTest : public SchemaDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    TfrmData data;

private:
    TfrmData *previous_ = nullptr;
};

// Makes the user current as the login does: UserName, UserID and IfAdmin.
void SetCurrentUser(const QString &name, const QString &id, const QString &ifAdmin);

// The data module as the program holds it after a login: a temporary program folder, the
// parameters reset and the program's texts set up, and the administrator logged in.
class LoggedInDbTest : public DataModuleDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes name the current user as the login does: UserName, UserID and IfAdmin.
    void loginAs(const QString &name);

    std::unique_ptr<TempProgramFolder> folder;
};

} // namespace vorda::test
