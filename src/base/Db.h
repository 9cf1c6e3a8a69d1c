#pragma once
// The database connection: SQLite (a file, or in memory) or PostgreSQL, behind one small API.
//
// Every statement carries its values as bound parameters ('?' placeholders); statement text is
// built only from program constants. Errors are thrown as DbError carrying the statement and the
// database's own message. Values read back as text are the same on both engines: dates as
// "yyyy-MM-dd", date-times as "yyyy-MM-dd HH:mm:ss", numbers in their shortest form.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vorda {

using Params = QVariantList;

enum class Engine { SQLite, PostgreSQL };

class DbError : public std::runtime_error {
public:
    DbError(const QString &statement, const QString &dbMessage);
    const QString &statement() const { return statement_; }
    const QString &dbMessage() const { return dbMessage_; }

private:
    QString statement_;
    QString dbMessage_;
};

// Text form of a value as every caller sees it, whatever the engine.
QString valueText(const QVariant &v);

class Db;

// A forward-only result. Rows are read with next(); fields by name (case-insensitive) or index.
class Query {
public:
    bool next() { return q_.next(); }
    QVariant value(const QString &field) const;
    QVariant value(int index) const { return q_.value(index); }
    QString text(const QString &field) const { return valueText(value(field)); }
    QString text(int index) const { return valueText(q_.value(index)); }
    double number(const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    int fieldCount() const;
    QString fieldName(int index) const;
    QStringList fieldNames() const;
    QSqlQuery &raw() { return q_; }

private:
    friend class Db;
    explicit Query(QSqlQuery q) : q_(std::move(q)) {}
    QSqlQuery q_;
};

class Db {
public:
    // A PostgreSQL description is "postgresql://…" or "host=…"; the password comes from libpq's
    // own sources (PGPASSWORD, ~/.pgpass), never from the description stored by the program.
    static bool isPostgresDescription(const QString &description);
    static std::unique_ptr<Db> openSqliteFile(const QString &path);
    static std::unique_ptr<Db> openSqliteMemory();
    static std::unique_ptr<Db> openPostgres(const QString &conninfo);
    // SQLite file path or PostgreSQL description, as setting.ini names it.
    static std::unique_ptr<Db> open(const QString &description);

    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    Engine engine() const { return engine_; }
    bool isPg() const { return engine_ == Engine::PostgreSQL; }
    bool isSqlite() const { return engine_ == Engine::SQLite; }
    // The SQLite file, or the PostgreSQL description without any password.
    QString description() const { return description_; }
    QSqlDatabase &handle() { return db_; }

    // Runs a statement; returns the number of rows it changed.
    int exec(const QString &sql, const Params &params = {});
    // Runs a statement that yields rows.
    Query query(const QString &sql, const Params &params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const Params &params = {});
    // valueText of scalar(): "" for no row or NULL.
    QString scalarText(const QString &sql, const Params &params = {});
    // Key given to the row just inserted into a table with an automatic key.
    qint64 lastInsertId(const QString &table, const QString &keyColumn);

    bool inTransaction() const { return depth_ > 0; }

    // Sees the text of every statement before it runs (tests use it to prove that no typed
    // value ever becomes statement text).
    void setStatementObserver(std::function<void(const QString &sql)> observer)
    {
        observer_ = std::move(observer);
    }

    // Serialises writers of one table for the rest of the current transaction. SQLite's
    // BEGIN IMMEDIATE already holds the database's write lock; PostgreSQL takes a
    // transaction-scoped advisory lock named after the table.
    void lockTable(const QString &table);

    // Serialises one kind of work across workstations beyond a single transaction, until
    // unlockSession() or the end of the connection. PostgreSQL takes a session-level advisory
    // lock named after the work (the same key lockTable() would take inside a transaction);
    // SQLite has no such lock and does nothing, its writers meet at BEGIN IMMEDIATE.
    void lockSession(const QString &name);
    void unlockSession(const QString &name);

    // Every column of every table (views left out) and every index, read in one statement:
    // table and column names as the database stores them, index names lower case.
    struct SchemaObjects {
        std::vector<std::pair<QString, QString>> columns; // (table, column)
        QStringList indexes;
    };
    SchemaObjects schemaObjects();

    // Tables and views present, lower case.
    QStringList tableNames();
    bool hasTable(const QString &table);
    QStringList columnNames(const QString &table);

    // --- the few spellings that differ between the engines ---
    // Year-month text ("2024-03") of a date column.
    QString sqlMonth(const QString &dateExpr) const;
    // The date part ("yyyy-MM-dd") of a date or date-time column, comparable to a bound text.
    QString sqlDate(const QString &expr) const;
    // Current local date-time as stored in date-time columns.
    QString sqlNow() const;
    // Cast of a text expression to a number.
    QString sqlToNumber(const QString &expr) const;

    class Transaction;

private:
    Db(Engine engine, const QString &connectionName, const QString &description);
    QSqlQuery prepare(const QString &sql, const Params &params);
    void execRaw(const QString &sql);

    Engine engine_;
    QString connectionName_;
    QString description_;
    QSqlDatabase db_;
    int depth_ = 0;
    bool rollbackOnly_ = false;
    std::function<void(const QString &)> observer_;
};

// One writing user action. Rolls back unless commit() was called. Nested scopes join the
// outermost one; an inner scope left without commit dooms the whole transaction.
class Db::Transaction {
public:
    explicit Transaction(Db &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Db &db_;
    bool done_ = false;
};

} // namespace vorda
