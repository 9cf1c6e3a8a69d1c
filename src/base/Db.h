#pragma once
// The database connection: SQLite (a file, or in memory) or PostgreSQL, behind one small API.
//
// Every statement carries its values as bound parameters ('?' placeholders); statement text is
// built only from program constants. Errors are thrown as DbError carrying the statement and the
// database's own message. Values read back as text are the same on both engines: dates as
// "yyyy-MM-dd", date-times as "yyyy-MM-dd HH:mm:ss", numbers in their shortest form.

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QHash>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class QSqlError;
struct pg_result;
struct pg_conn;
struct sqlite3;

namespace vorda {

using Params = QVariantList;

enum class Engine { SQLite, PostgreSQL };

// What kind of failure a database error is, as far as the caller can act on it.
enum class DbErrorKind {
    Other,
    // The database is held by another writer longer than the wait allows: SQLite "database is
    // locked"/"busy", a PostgreSQL lock wait that ran out. The whole action may be run again.
    Busy,
    // PostgreSQL broke a deadlock or a serialization conflict by cancelling this transaction.
    // The whole action may be run again.
    Deadlock,
    // A unique index or key refused a row (see violates()).
    UniqueViolation,
    // The connection to the server is gone (server restart, network) and could not be opened
    // again yet. Inside a transaction nothing of the action was kept. The next statement outside
    // a transaction connects again by itself: the program need not be restarted.
    ConnectionLost,
    // The connection broke during a write action and has been opened again: nothing of the
    // action was kept, and the user may simply do it once more.
    ConnectionRestored,
    // The connection broke after COMMIT was sent, so its answer never came: the server may have
    // committed the action or not. transactionId() names the transaction; RunWriteAction asks
    // the server how it ended once it is reachable again.
    CommitUncertain,
    // The disk of the database (the server's, or the local file's) is full.
    DiskFull,
};

class DbError : public std::runtime_error {
public:
    // An empty database message is replaced by a text that says so: no error ever reaches a
    // user without words.
    DbError(const QString &statement, const QString &dbMessage,
            DbErrorKind kind = DbErrorKind::Other, const QString &nativeCode = QString());
    const QString &statement() const { return statement_; }
    const QString &dbMessage() const { return dbMessage_; }
    DbErrorKind kind() const { return kind_; }
    // SQLite result code or PostgreSQL SQLSTATE, as the driver gave it; may be empty.
    const QString &nativeCode() const { return nativeCode_; }
    // CommitUncertain: the PostgreSQL transaction (txid) whose COMMIT lost its answer, and the
    // server process that ran it; 0 otherwise.
    qint64 transactionId() const { return transactionId_; }
    qint64 serverProcess() const { return serverProcess_; }
    DbError &setTransaction(qint64 transactionId, qint64 serverProcess)
    {
        transactionId_ = transactionId;
        serverProcess_ = serverProcess;
        return *this;
    }

    // Busy or deadlock: running the whole action again from its start may well succeed.
    bool isRetryable() const
    {
        return kind_ == DbErrorKind::Busy || kind_ == DbErrorKind::Deadlock;
    }
    // A unique violation of the named index (both engines name it in their message).
    bool violates(const QString &indexName) const;

    // What the user is told, in Chinese; dbMessage() is the detail that goes with it.
    QString userText() const;

private:
    QString statement_;
    QString dbMessage_;
    DbErrorKind kind_;
    QString nativeCode_;
    qint64 transactionId_ = 0;
    qint64 serverProcess_ = 0;
};

// The text of a failure as a message box shows it: for a database error the Chinese text first,
// then the database's own words without the statement (PostgreSQL quotes the line of the
// statement it refused, and the query of a function); otherwise what() as it is.
QString ErrorText(const std::exception &e);

// A PostgreSQL description ("postgresql://…" or "host=… password=…") without any password: the
// keyword, the URI's password part and a "password" query item are dropped, in any letter case.
QString DescriptionWithoutPassword(const QString &description);

// Text form of a value as every caller sees it, whatever the engine.
QString valueText(const QVariant &v);

class Db;
class SqliteCheckpointer;

// A forward-only result. Rows are read with next(); fields by name (case-insensitive) or index.
class Query {
public:
    bool next() { return q_->next(); }
    QVariant value(const QString &field) const;
    QVariant value(int index) const { return q_->value(index); }
    QString text(const QString &field) const { return valueText(value(field)); }
    QString text(int index) const { return valueText(q_->value(index)); }
    double number(const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    int fieldCount() const;
    QString fieldName(int index) const;
    QStringList fieldNames() const;
    QSqlQuery &raw() { return *q_; }

private:
    friend class Db;
    explicit Query(std::shared_ptr<QSqlQuery> q) : q_(std::move(q)) {}
    // A statement the connection keeps for reuse is lent to the result: when the last copy of
    // the result goes, the statement is reset (its rows let go) and may run again.
    std::shared_ptr<QSqlQuery> q_;
};

class Db {
public:
    // A PostgreSQL description is "postgresql://…" or "host=…"; the password comes from libpq's
    // own sources (PGPASSWORD, ~/.pgpass), never from the description stored by the program.
    static bool isPostgresDescription(const QString &description);
    // writeAheadLog false keeps the rollback journal: every commit is then in the file itself,
    // as the creation of a new database file needs before the file is put in place.
    static std::unique_ptr<Db> openSqliteFile(const QString &path, bool writeAheadLog = true);
    // A SQLite file opened as it is found: its journal mode untouched until the caller has
    // recognised it (useWriteAheadLog), so a file of another program is never changed.
    static std::unique_ptr<Db> openSqliteFileAsFound(const QString &path);
    void useWriteAheadLog();
    // Unless the description sets them, a PostgreSQL connection gets a connect timeout (a
    // server that accepts and never answers must not freeze the login) and TCP keepalives (a
    // server gone silent is noticed). The session waits at most 10 s for a lock, as SQLite
    // waits for another writer.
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
    // PostgreSQL: the whole result of a statement that yields rows, its values sent beside the
    // statement (libpq's PQexecParams) rather than in the driver's EXECUTE. A result the server
    // hands to EXECUTE is stored whole on the server before it is sent: a few milliseconds
    // for every ten thousand rows. Null where that does not serve: on SQLite, for a statement
    // without values (the driver sends it as it is), for a value that is neither a text nor a
    // whole number (the driver's own forms decide those), or while another result is still
    // coming in; the caller then runs the statement with query().
    // Observed, counted and failing as query() does.
    std::shared_ptr<pg_result> pgWholeResult(const QString &sql, const Params &params);

    bool inTransaction() const { return depth_ > 0; }
    // A number of the transaction open now, different for every transaction the process
    // begins; 0 outside a transaction. What a transaction read may be kept under it.
    quint64 transactionSerial() const { return depth_ > 0 ? transactions_ : 0; }
    // Outside a transaction: whether the server connection works, opened again when it broke.
    // Always false on SQLite and inside a transaction.
    bool restoreConnection();

    // Messages this connection has exchanged with the database so far: on PostgreSQL each is a
    // round trip over the network (a statement prepared for the first time costs its PREPARE
    // and, when it is let go, its DEALLOCATE besides the EXECUTE). On SQLite, statements run.
    quint64 roundTrips() const { return roundTrips_; }

    // How long a statement waits for another writer's lock before it fails as Busy (SQLite's
    // busy timeout, PostgreSQL's lock_timeout). 10 s unless changed.
    void setBusyTimeout(int ms);

    // From now on the connection only reads: a statement that would write fails at once
    // (SQLite's query_only; on PostgreSQL every transaction of the session is read-only and
    // compiles no statement to machine code, again after a reopen). For connections that must
    // never write, such as the reads beside a window.
    void makeReadOnly();
    bool readOnly() const { return readOnly_; }

    // Sees the text of every statement before it runs (tests use it to prove that no typed
    // value ever becomes statement text).
    void setStatementObserver(std::function<void(const QString &sql)> observer)
    {
        observer_ = std::move(observer);
    }

    // Serialises writers of one table for the rest of the current transaction. SQLite's
    // BEGIN IMMEDIATE already holds the database's write lock; PostgreSQL takes a
    // transaction-scoped advisory lock named after the table, once a transaction.
    void lockTable(const QString &table);
    // The same for several tables, in this order, in one statement: those the transaction does
    // not hold yet.
    void lockTables(const QStringList &tables);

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
    // The table's columns as the database stores them, in their order; read once per
    // connection and kept until this connection changes the structure (create, alter, drop).
    QStringList columnNames(const QString &table);

    // --- the few spellings that differ between the engines ---
    // Year-month text ("2024-03") of a date column.
    QString sqlMonth(const QString &dateExpr) const;
    // The date part ("yyyy-MM-dd") of a date or date-time column, comparable to a bound text.
    QString sqlDate(const QString &expr) const;
    // Current local date-time as stored in date-time columns.
    QString sqlNow() const;
    // The text without the white space around it, as QString::trimmed() takes it away.
    QString sqlTrimmed(const QString &expr) const;
    // Cast of a text expression to a number.
    QString sqlToNumber(const QString &expr) const;
    // The greater of two values, neither NULL.
    QString sqlGreater(const QString &a, const QString &b) const;

    class Transaction;

    // The SQLite connection the driver opened, or null on PostgreSQL.
    sqlite3 *sqliteConnection() const;
    // The libpq connection the driver opened, or null on SQLite.
    pg_conn *pgConnection() const;
    // SQLite: copies the whole write-ahead log into the file and empties it, waiting for a
    // checkpoint running beside; nothing on PostgreSQL.
    void foldLog();

private:
    Db(Engine engine, const QString &connectionName, const QString &description);
    struct KeptStatement;
    void execRaw(const QString &sql);
    std::shared_ptr<QSqlQuery> run(const QString &sql, const Params &params, bool observe);
    std::shared_ptr<KeptStatement> keptStatement(const QString &sql);
    void forgetStatements();
    DbError errorOf(const QString &sql, const QSqlError &error) const;
    bool connectionIsGone(const DbError &error);
    // After a failed statement: returns when the connection was opened again and the statement
    // is to run once more; else throws the error, dooming a transaction around it.
    void retryOrThrow(DbError error, int attempt);
    bool reopen();
    void initPostgresSession();
    // Runs a simple query of one or more statements straight through libpq, which answers with
    // the first failure or the last statement's result (the driver would read only the first
    // result and pass a later failure over). Fails as a statement run by run() fails. False,
    // with nothing sent, while another result is still coming in on the connection. `lastRow`
    // receives the first row of the last statement's result, as text.
    bool pgSimpleQuery(const QString &sql, QStringList *lastRow = nullptr);
    // Sends a statement through libpq by `send` until it runs, as run() retries one the driver
    // sends: a failure is told or retried by the same rules.
    std::shared_ptr<pg_result> pgRetrying(const QString &sql,
                                          const std::function<pg_result *(pg_conn *)> &send);

    Engine engine_;
    QString connectionName_;
    QString description_;
    QSqlDatabase db_;
    int depth_ = 0;
    // The tables lockTable() has locked in the current transaction (lower case).
    QSet<QString> lockedTables_;
    quint64 transactions_ = 0;
    int busyTimeoutMs_ = 10000;
    bool readOnly_ = false;
    // Set by the first failure inside a transaction, or by an inner scope left without commit:
    // the outermost commit then undoes everything and throws this.
    std::unique_ptr<DbError> doomed_;
    std::function<void(const QString &)> observer_;
    quint64 roundTrips_ = 0;
    quint64 uses_ = 0;
    // PostgreSQL: the open transaction's txid and server process, learnt with its first table
    // lock (or just before COMMIT), so that a COMMIT whose answer is lost can be looked up.
    qint64 txid_ = 0;
    qint64 txProcess_ = 0;
    // Statements with values, prepared once and run again with new values (on PostgreSQL one
    // EXECUTE instead of PREPARE, EXECUTE and DEALLOCATE), by statement text.
    QHash<QString, std::shared_ptr<KeptStatement>> kept_;
    QHash<QString, QStringList> columnNames_;
    // SQLite file: folds the write-ahead log into the file beside the commits that fill it.
    std::unique_ptr<SqliteCheckpointer> checkpointer_;
};

// One writing user action. Rolls back unless commit() was called. Nested scopes join the
// outermost one. A statement that fails inside the transaction, or an inner scope left without
// commit, dooms the whole transaction on both engines, even when the caller caught the error:
// the outermost commit() then rolls back and throws. Callers that want a user action run again
// when the database is busy use RunWriteAction (base/WriteAction.h).
class Db::Transaction {
public:
    explicit Transaction(Db &db);
    // The same, with the tables the action will lock (lockTables()) locked at once: on
    // PostgreSQL the locks go to the server with the BEGIN, in the one round trip it costs
    // anyway. Inside a transaction already open, the tables are locked as lockTables() does.
    Transaction(Db &db, const QStringList &lockedTables);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Db &db_;
    bool done_ = false;
};

} // namespace vorda
