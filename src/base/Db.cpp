#include "base/Db.h"

#include "base/DbRowByRow.h"
#include "base/Numbers.h"
#include "base/SqliteCheckpointer.h"
#include "base/SqliteWords.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <optional>

namespace vorda {

namespace {

QAtomicInt connectionCounter;

QString nextConnectionName()
{
    return QStringLiteral("vorda-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

bool isUriDescription(const QString &d)
{
    return d.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           d.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// The pieces of a PostgreSQL description ("postgresql://user@host:port/db?sslmode=…" or libpq
// keywords "host=… port=… dbname=…") as QPSQL takes them.
void applyPostgresDescription(QSqlDatabase &db, const QString &description)
{
    QStringList options;
    auto take = [&](const QString &givenKey, const QString &value) {
        const QString key = givenKey.trimmed().toLower();
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            db.setHostName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("password"))
            db.setPassword(value);
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else
            options << key + QLatin1Char('=') + value;
    };
    if (isUriDescription(description)) {
        const QUrl url(description);
        if (!url.host().isEmpty())
            take(QStringLiteral("host"), url.host());
        if (url.port() > 0)
            take(QStringLiteral("port"), QString::number(url.port()));
        if (!url.userName().isEmpty())
            take(QStringLiteral("user"), url.userName());
        if (!url.password().isEmpty())
            take(QStringLiteral("password"), url.password());
        const QString path = url.path().mid(1);
        if (!path.isEmpty())
            take(QStringLiteral("dbname"), path);
        for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            take(item.first, item.second);
    } else {
        // key=value pairs separated by blanks; a value may be quoted with single quotes.
        static const QRegularExpression pair(
            QStringLiteral("(\\w+)\\s*=\\s*('((?:[^'\\\\]|\\\\.)*)'|\\S*)"));
        auto it = pair.globalMatch(description);
        while (it.hasNext()) {
            const auto m = it.next();
            QString value = m.captured(3).isNull() ? m.captured(2) : m.captured(3);
            value.replace(QStringLiteral("\\'"), QStringLiteral("'"));
            take(m.captured(1).toLower(), value);
        }
    }
    // A server that accepts the connection and then never answers would hold the login for
    // ever, and a server that went away silently would only be noticed after the operating
    // system's two-hour keepalive. The description's own settings win.
    static const std::pair<const char *, const char *> kDefaults[] = {
        {"connect_timeout", "10"},     {"keepalives", "1"},       {"keepalives_idle", "60"},
        {"keepalives_interval", "10"}, {"keepalives_count", "6"},
    };
    for (const auto &[key, value] : kDefaults) {
        const QString prefix = QString::fromLatin1(key) + QLatin1Char('=');
        const bool given = std::any_of(options.cbegin(), options.cend(), [&](const QString &o) {
            return o.startsWith(prefix, Qt::CaseInsensitive);
        });
        if (!given)
            options << prefix + QString::fromLatin1(value);
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

const char *const kNoDbText = "数据库没有给出错误说明";

// Dates and times are bound as the workstation's wall-clock text. SQLite keeps dates as text,
// and QSQLITE would write a QDateTime as "yyyy-MM-ddTHH:mm:ss.zzz", which neither reads back
// like PostgreSQL's timestamps nor compares with the texts of the column defaults and the
// date-range filters. QPSQL would send it converted to UTC, so a server in another time zone
// would store another hour.
QVariant boundValue(const QVariant &v)
{
    if (v.isNull())
        return v;
    switch (v.metaType().id()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        const QString text = valueText(v); // empty for an invalid value: bound as NULL
        return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    }
    default:
        return v;
    }
}

} // namespace

namespace {
QString nonEmptyMessage(const QString &dbMessage, const QString &code)
{
    if (!dbMessage.trimmed().isEmpty())
        return dbMessage;
    QString text = QString::fromUtf8(kNoDbText);
    if (!code.isEmpty())
        text += QStringLiteral("（代码 ") + code + QStringLiteral("）");
    return text;
}
} // namespace

DbError::DbError(const QString &statement, const QString &dbMessage, DbErrorKind kind,
                 const QString &nativeCode)
    : std::runtime_error((nonEmptyMessage(dbMessage, nativeCode) + QStringLiteral(" [") +
                          statement + QStringLiteral("]"))
                             .toStdString()),
      statement_(statement), dbMessage_(nonEmptyMessage(dbMessage, nativeCode)), kind_(kind),
      nativeCode_(nativeCode)
{
}

bool DbError::violates(const QString &indexName) const
{
    return kind_ == DbErrorKind::UniqueViolation && !indexName.isEmpty() &&
           dbMessage_.contains(indexName, Qt::CaseInsensitive);
}

QString DbError::userText() const
{
    switch (kind_) {
    case DbErrorKind::Busy:
    case DbErrorKind::Deadlock:
        return QStringLiteral("数据库正忙，请稍后重试");
    case DbErrorKind::ConnectionLost:
        // The program connects again by itself at the next action: a server that is restarting
        // is back a moment later.
        return QStringLiteral("与数据库服务器的连接已断开，暂时无法重新连接（服务器可能正在启动"
                              "）。刚才的操作没有完成，请稍候再操作一次。");
    case DbErrorKind::CommitUncertain:
        return QStringLiteral("保存的最后一步与数据库服务器的连接中断，无法确定刚才的操作是否已经"
                              "保存。请先查看（重新打开单据或列表）确认，再决定是否重新操作，以免"
                              "重复保存。");
    case DbErrorKind::ConnectionRestored:
        return QStringLiteral("与数据库服务器的连接曾经中断，现已恢复。刚才的操作没有保存，请再操作"
                              "一次。");
    case DbErrorKind::DiskFull:
        return QStringLiteral("数据库所在的磁盘已满，未能保存。请清理磁盘空间（或联系管理员）后再"
                              "试。");
    case DbErrorKind::UniqueViolation:
        return QStringLiteral("数据与已有的记录重复，未能保存。");
    case DbErrorKind::Other:
        break;
    }
    return QStringLiteral("数据库操作失败。");
}

namespace {

// The server's message without the lines that quote a statement: "LINE 3: select …" with the
// caret line under it, and "QUERY: …" of a function's statement.
QString withoutStatement(const QString &message)
{
    static const QRegularExpression quoted(
        QStringLiteral("^\\s*(LINE \\d+:|QUERY:)|^\\s*\\^\\s*$"));
    QStringList kept;
    for (const QString &line : message.split(QLatin1Char('\n')))
        if (!quoted.match(line).hasMatch())
            kept << line;
    return kept.join(QLatin1Char('\n')).trimmed();
}

} // namespace

QString ErrorText(const std::exception &e)
{
    if (const auto *dbError = dynamic_cast<const DbError *>(&e)) {
        // The server's own words about its disk are of no use to the user.
        if (dbError->kind() == DbErrorKind::DiskFull)
            return dbError->userText();
        return dbError->userText() + QLatin1Char('\n') + withoutStatement(dbError->dbMessage());
    }
    const QString text = QString::fromUtf8(e.what());
    return text.trimmed().isEmpty() ? QString::fromUtf8(kNoDbText) : text;
}

QString DescriptionWithoutPassword(const QString &description)
{
    const QString d = description.trimmed();
    if (isUriDescription(d)) {
        QUrl url(d);
        url.setPassword(QString());
        // Query items are filtered on their raw text, so that values keep their escapes; a key
        // is compared in its decoded form ("%70assword" is "password" too).
        QStringList kept;
        const QStringList items =
            url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
        for (const QString &item : items) {
            const QString key =
                QUrl::fromPercentEncoding(item.section(QLatin1Char('='), 0, 0).toUtf8());
            if (key.trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive) != 0)
                kept << item;
        }
        url.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')), QUrl::StrictMode);
        return url.toString();
    }
    static const QRegularExpression keyword(
        QStringLiteral("(^|\\s)password\\s*=\\s*('([^'\\\\]|\\\\.)*'|\\S*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = d;
    out.replace(keyword, QStringLiteral("\\1"));
    return out.simplified();
}

QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(v.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QVariant Query::value(const QString &field) const
{
    const QSqlRecord rec = q_->record();
    const int i = rec.indexOf(field); // case-insensitive
    if (i < 0)
        throw DbError(q_->lastQuery(), QStringLiteral("no field named ") + field);
    return q_->value(i);
}

double Query::number(const QString &field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : StrToNum(v.toString());
}

int Query::fieldCount() const
{
    return q_->record().count();
}

QString Query::fieldName(int index) const
{
    return q_->record().fieldName(index);
}

QStringList Query::fieldNames() const
{
    QStringList names;
    const QSqlRecord rec = q_->record();
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

bool Db::isPostgresDescription(const QString &d)
{
    const QString t = d.trimmed();
    return t.startsWith(QLatin1String("postgresql://")) ||
           t.startsWith(QLatin1String("postgres://")) || t.startsWith(QLatin1String("host="));
}

Db::Db(Engine engine, const QString &connectionName, const QString &description)
    : engine_(engine), connectionName_(connectionName), description_(description)
{
}

Db::~Db()
{
    forgetStatements();
    if (db_.isOpen()) {
        if (depth_ > 0)
            db_.exec(QStringLiteral("ROLLBACK"));
        // The last connection to close folds the log: marked first, whoever wrote it.
        if (checkpointer_)
            checkpointer_->beforeFold();
        // Its connection to the file goes before this one.
        checkpointer_.reset();
        db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<Db> Db::openSqliteFile(const QString &path, bool writeAheadLog)
{
    std::unique_ptr<Db> db = openSqliteFileAsFound(path);
    if (writeAheadLog) {
        db->useWriteAheadLog();
    } else {
        db->execRaw(QStringLiteral("PRAGMA journal_mode = DELETE"));
        db->execRaw(QStringLiteral("PRAGMA synchronous = FULL"));
    }
    return db;
}

void Db::useWriteAheadLog()
{
    if (isSqlite())
        execRaw(QStringLiteral("PRAGMA journal_mode = WAL"));
}

namespace {

// The program's own functions on a SQLite connection just opened (base/SqliteWords.h).
void AddSqliteFunctions(sqlite3 *lite)
{
    if (!lite)
        throw DbError(QString::fromLatin1(kSqliteHasWord), QStringLiteral("no SQLite connection"));
    RegisterSqliteWords(lite);
}

} // namespace

std::unique_ptr<Db> Db::openSqliteFileAsFound(const QString &path)
{
    std::unique_ptr<Db> db(new Db(Engine::SQLite, nextConnectionName(), path));
    db->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->connectionName_);
    db->db_.setDatabaseName(path);
    // Another workstation's writer holds the lock only for the length of one save.
    db->db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(db->busyTimeoutMs_));
    if (!db->db_.open())
        throw DbError(QStringLiteral("open ") + path, db->db_.lastError().text());
    db->execRaw(QStringLiteral("PRAGMA foreign_keys = OFF"));
    AddSqliteFunctions(db->sqliteConnection());
    db->checkpointer_ = std::make_unique<SqliteCheckpointer>(db->sqliteConnection());
    // The value walks behind the bill editors' lists touch a page or two per value: with the
    // default 2 MB they would read thousands of pages from the file at each list. The size is
    // also what SQLite sorts in memory before it merges sorted runs: at 32 MB and over, a
    // report grouping a year of lines takes 1.5-2 times the processor time (its sort buffer
    // grows by copying and is fresh memory every time), so the cache stops at 16 MB.
    db->execRaw(QStringLiteral("PRAGMA cache_size = -16384"));
    return db;
}

std::unique_ptr<Db> Db::openSqliteMemory()
{
    std::unique_ptr<Db> db(
        new Db(Engine::SQLite, nextConnectionName(), QStringLiteral(":memory:")));
    db->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->connectionName_);
    db->db_.setDatabaseName(QStringLiteral(":memory:"));
    if (!db->db_.open())
        throw DbError(QStringLiteral("open :memory:"), db->db_.lastError().text());
    AddSqliteFunctions(db->sqliteConnection());
    return db;
}

std::unique_ptr<Db> Db::openPostgres(const QString &conninfo)
{
    std::unique_ptr<Db> db(new Db(Engine::PostgreSQL, nextConnectionName(),
                                  DescriptionWithoutPassword(conninfo.trimmed())));
    db->db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), db->connectionName_);
    applyPostgresDescription(db->db_, conninfo.trimmed());
    if (!db->db_.open())
        throw DbError(QStringLiteral("open ") + db->description_, db->db_.lastError().text(),
                      DbErrorKind::Other, db->db_.lastError().nativeErrorCode());
    db->initPostgresSession();
    return db;
}

namespace {
QByteArray numberedPlaceholders(const QString &sql, int &placeholders);
} // namespace

// The session settings every PostgreSQL connection needs, again after a reopen. Run without
// the reconnecting path: a failure here is reported as it is.
void Db::initPostgresSession()
{
    auto run = [this](const QString &sql, const Params &params = {}) {
        QSqlQuery q(db_);
        bool ok = false;
        if (params.isEmpty()) {
            ok = q.exec(sql);
        } else if (q.prepare(sql)) {
            for (int i = 0; i < params.size(); ++i)
                q.bindValue(i, params.at(i));
            ok = q.exec();
        }
        if (!ok)
            throw errorOf(sql, q.lastError());
    };
    // All of them in one statement: over a distant link each statement waits for the network,
    // and a workstation opens its connection at every login. A server that refuses one of them
    // (an older server, a time zone it does not know) gets them one by one below.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    try {
        Params values{QString::number(busyTimeoutMs_) + QStringLiteral("ms")};
        QString zoneSetting;
        if (!zone.isEmpty()) {
            zoneSetting = QStringLiteral(", set_config('TimeZone', ?, false)");
            values << QString::fromLatin1(zone);
        }
        const QString sql =
            QStringLiteral("select set_config('client_min_messages', 'warning', false), "
                           "set_config('DateStyle', 'ISO, YMD', false), "
                           "set_config('work_mem', '32MB', false), "
                           "set_config('plan_cache_mode', 'force_custom_plan', false), "
                           "set_config('lock_timeout', ?, false)") +
            zoneSetting;
        // With its values beside it, as libpq sends them: one round trip, where the driver's
        // PREPARE, EXECUTE and DEALLOCATE take three.
        if (PGconn *conn = pgConnection()) {
            int placeholders = 0;
            const QByteArray statement = numberedPlaceholders(sql, placeholders);
            std::vector<QByteArray> texts;
            std::vector<const char *> pointers;
            for (const QVariant &v : values)
                texts.push_back(v.toString().toUtf8());
            for (const QByteArray &t : texts)
                pointers.push_back(t.constData());
            const std::unique_ptr<PGresult, void (*)(PGresult *)> res(
                PQexecParams(conn, statement.constData(), int(pointers.size()), nullptr,
                             pointers.data(), nullptr, nullptr, 0),
                PQclear);
            if (PQresultStatus(res.get()) == PGRES_TUPLES_OK)
                return;
        } else {
            run(sql, values);
            return;
        }
    } catch (const DbError &) {
    }
    run(QStringLiteral("SET client_min_messages = warning"));
    run(QStringLiteral("SET DateStyle = 'ISO, YMD'"));
    // The reports group a year of lines by product and month in memory (about 12 MB on a busy
    // shop's year); at the server's default of 4 MB the grouping sorts instead and takes twice
    // as long.
    run(QStringLiteral("SET work_mem = '32MB'"));
    // Statements stay prepared on the connection, and after a few runs PostgreSQL would plan
    // them once for any values: a report over a year is then planned as if it read a few
    // thousand lines, walks an index over the table instead of reading it in parallel and
    // takes several times as long. Each run is planned for its own values (servers before
    // PostgreSQL 12 know no such setting and keep their own way).
    try {
        run(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
    } catch (const DbError &) {
    }
    run(QStringLiteral("select set_config('lock_timeout', ?, false)"),
        {QString::number(busyTimeoutMs_) + QStringLiteral("ms")});
    // The database's "now" (column defaults, sqlNow) must be this workstation's wall clock, as
    // it is on SQLite, whatever time zone the server runs in. A zone the server does not know
    // leaves the server's own.
    if (!zone.isEmpty()) {
        try {
            run(QStringLiteral("select set_config('TimeZone', ?, false)"),
                {QString::fromLatin1(zone)});
        } catch (const DbError &) {
        }
    }
}

std::unique_ptr<Db> Db::open(const QString &description)
{
    if (isPostgresDescription(description))
        return openPostgres(description);
    return openSqliteFile(description);
}

namespace {

// A reading session: read-only, and nothing compiled to machine code. A server that compiles
// (jit on, the default since PostgreSQL 12) does so for any statement it costs above a
// threshold, in the leader and again in each parallel worker: 0.1-0.4 s before the first row of
// a year's list, more than the compiled statement saves. A server without jit has no such
// setting and compiles nothing.
const char *const kReadingSession =
    "select set_config('default_transaction_read_only', 'on', false), "
    "(select set_config('jit', 'off', false) from pg_settings where name='jit')";

} // namespace

void Db::makeReadOnly()
{
    readOnly_ = true;
    if (isPg()) {
        exec(QString::fromLatin1(kReadingSession));
    } else {
        execRaw(QStringLiteral("PRAGMA query_only = ON"));
        checkpointer_.reset();
    }
}

void Db::setBusyTimeout(int ms)
{
    busyTimeoutMs_ = qMax(0, ms);
    if (isPg())
        exec(QStringLiteral("select set_config('lock_timeout', ?, false)"),
             {QString::number(busyTimeoutMs_) + QStringLiteral("ms")});
    else
        execRaw(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs_));
}

namespace {

DbError statementError(bool pg, const QString &sql, const QSqlError &error)
{
    const QString code = error.nativeErrorCode().trimmed();
    const QString text = error.text().trimmed();
    DbErrorKind kind = DbErrorKind::Other;
    if (pg) {
        if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
            kind = DbErrorKind::Deadlock;
        else if (code == QLatin1String("55P03"))
            kind = DbErrorKind::Busy;
        else if (code == QLatin1String("23505"))
            kind = DbErrorKind::UniqueViolation;
        else if (code == QLatin1String("53100"))
            kind = DbErrorKind::DiskFull;
        else if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
                 code == QLatin1String("57P02") || code == QLatin1String("57P03"))
            kind = DbErrorKind::ConnectionLost;
    } else {
        // The primary result code is the low byte of an extended one.
        bool ok = false;
        const int primary = code.toInt(&ok) & 0xff;
        if (ok && (primary == 5 || primary == 6)) // SQLITE_BUSY, SQLITE_LOCKED
            kind = DbErrorKind::Busy;
        else if (ok && primary == 13) // SQLITE_FULL
            kind = DbErrorKind::DiskFull;
        else if (ok && primary == 19 && // SQLITE_CONSTRAINT
                 text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive))
            kind = DbErrorKind::UniqueViolation;
        else if (text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive))
            kind = DbErrorKind::Busy;
    }
    return DbError(sql, text, kind, code);
}

} // namespace

DbError Db::errorOf(const QString &sql, const QSqlError &error) const
{
    return statementError(isPg(), sql, error);
}

namespace detail {

namespace {
thread_local bool rowByRowAsked = false;
} // namespace

RowByRowScope::RowByRowScope() : before_(rowByRowAsked)
{
    rowByRowAsked = true;
}

RowByRowScope::~RowByRowScope()
{
    rowByRowAsked = before_;
}

bool RowByRowAsked()
{
    return rowByRowAsked;
}

DbError RowReadError(const Db &db, const QString &sql, const QSqlError &error)
{
    // Read whole, the same failure surfaces as the statement starts, in the driver's words for
    // that; so the user reads one message for it however the rows were read.
    const QSqlError asStarted(db.isPg() ? QStringLiteral("QPSQL: Unable to create query")
                                        : error.driverText(),
                              error.databaseText(), error.type(), error.nativeErrorCode());
    return statementError(db.isPg(), sql, asStarted);
}

} // namespace detail

// Whether a failed PostgreSQL statement failed because the connection is gone. libpq reports a
// connection that broke while idle without a SQLSTATE, so such a failure is put to the test
// with a statement of its own.
bool Db::connectionIsGone(const DbError &error)
{
    if (!isPg())
        return false;
    if (error.kind() == DbErrorKind::ConnectionLost)
        return true;
    if (!error.nativeCode().isEmpty())
        return false;
    QSqlQuery probe(db_);
    ++roundTrips_;
    if (probe.exec(QStringLiteral("select 1")))
        return false;
    // Inside a transaction that the failure aborted, the probe is refused, but the connection
    // is alive.
    return probe.lastError().nativeErrorCode() != QLatin1String("25P02");
}

bool Db::restoreConnection()
{
    if (!isPg() || depth_ > 0)
        return false;
    QSqlQuery probe(db_);
    return probe.exec(QStringLiteral("select 1")) || reopen();
}

bool Db::reopen()
{
    // The server's prepared statements went with the old session.
    forgetStatements();
    db_.close();
    if (!db_.open())
        return false;
    try {
        initPostgresSession();
        // A session that only reads stays so in its new session.
        if (readOnly_) {
            QSqlQuery q(db_);
            if (!q.exec(QString::fromLatin1(kReadingSession)))
                throw errorOf(QStringLiteral("default_transaction_read_only"), q.lastError());
        }
    } catch (const DbError &) {
        db_.close();
        return false;
    }
    return true;
}

void Db::execRaw(const QString &sql)
{
    run(sql, {}, false);
}

namespace {

// Statements kept per connection. A save runs a few dozen distinct ones; a statement whose
// text depends on a count (an IN list, a multi-row insert) adds one per count it meets.
constexpr int kKeptStatements = 256;

// A statement that names every column with "*" is prepared afresh each time: PostgreSQL
// refuses to run a prepared statement again once its table gained a column.
bool keepable(const QString &sql)
{
    static const QRegularExpression star(QStringLiteral("\\*\\s+from\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return !star.match(sql).hasMatch();
}

bool changesStructure(const QString &sql)
{
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|alter|drop)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

} // namespace

struct Db::KeptStatement {
    QSqlQuery q;
    std::weak_ptr<QSqlQuery> reader; // the result that is still being read
    quint64 lastUse = 0;
    bool prepared = false;
    explicit KeptStatement(const QSqlDatabase &db) : q(db) {}
};

std::shared_ptr<Db::KeptStatement> Db::keptStatement(const QString &sql)
{
    if (!keepable(sql))
        return nullptr;
    const auto found = kept_.constFind(sql);
    if (found != kept_.cend())
        return found.value()->reader.expired() ? found.value() : nullptr;
    if (kept_.size() >= kKeptStatements) {
        // The one used longest ago goes, unless its result is still being read.
        auto victim = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it.value()->reader.expired() &&
                (victim == kept_.end() || it.value()->lastUse < victim.value()->lastUse))
                victim = it;
        if (victim == kept_.end())
            return nullptr;
        if (victim.value()->prepared && isPg())
            ++roundTrips_; // its DEALLOCATE
        kept_.erase(victim);
    }
    auto kept = std::make_shared<KeptStatement>(db_);
    kept_.insert(sql, kept);
    return kept;
}

void Db::forgetStatements()
{
    for (const auto &kept : std::as_const(kept_))
        if (kept->prepared && isPg() && db_.isOpen())
            ++roundTrips_;
    kept_.clear();
    columnNames_.clear();
}

std::shared_ptr<QSqlQuery> Db::run(const QString &sql, const Params &params, bool observe)
{
    if (observe && observer_)
        observer_(sql);
    // What was prepared or read of the structure may no longer hold.
    if (params.isEmpty() && changesStructure(sql))
        forgetStatements();
    for (int attempt = 0;; ++attempt) {
        // A statement without values runs as it is: PostgreSQL cannot prepare DDL and utility
        // statements, and there is nothing to bind.
        const std::shared_ptr<KeptStatement> kept = params.isEmpty() ? nullptr : keptStatement(sql);
        std::shared_ptr<QSqlQuery> own;
        QSqlQuery *q = nullptr;
        if (kept) {
            kept->lastUse = ++uses_;
            q = &kept->q;
        } else {
            own = std::make_shared<QSqlQuery>(db_);
            q = own.get();
        }
        // QPSQL streams forward-only results row by row, and any other statement on the
        // connection then cuts them short; so on PostgreSQL a result is fetched whole unless
        // its reader asked for its rows one at a time (base/DbRowByRow.h). SQLite keeps
        // several statements open side by side.
        q->setForwardOnly(!isPg() || (depth_ == 0 && detail::RowByRowAsked()));
        bool ok = false;
        if (params.isEmpty()) {
            ++roundTrips_;
            ok = q->exec(sql);
        } else {
            bool ready = kept && kept->prepared;
            if (!ready) {
                ++roundTrips_; // PREPARE
                ready = q->prepare(sql);
                if (kept)
                    kept->prepared = ready;
                else if (ready && isPg())
                    ++roundTrips_; // DEALLOCATE as the result goes
            }
            if (ready) {
                for (int i = 0; i < params.size(); ++i)
                    q->bindValue(i, boundValue(params.at(i)));
                ++roundTrips_;
                ok = q->exec();
            }
        }
        if (ok) {
            if (depth_ == 0 && checkpointer_)
                checkpointer_->afterCommit();
            if (!kept)
                return own;
            // Lent to the caller; reset when the caller lets the result go, so that a kept
            // SQLite statement never holds a read snapshot open.
            std::shared_ptr<QSqlQuery> lent(q, [kept](QSqlQuery *done) { done->finish(); });
            kept->reader = lent;
            return lent;
        }

        const DbError error = errorOf(sql, q->lastError());
        if (kept)
            kept->q.finish();
        retryOrThrow(error, attempt);
    }
}

void Db::retryOrThrow(DbError error, int attempt)
{
    if (connectionIsGone(error)) {
        // Outside a transaction nothing is lost by connecting again (a server restart): once.
        // Inside one, the server has thrown the whole action away; only the user can decide
        // what to do now.
        if (depth_ == 0 && attempt == 0 && reopen())
            return;
        error = DbError(error.statement(), error.dbMessage(), DbErrorKind::ConnectionLost,
                        error.nativeCode());
    }
    // Any failure inside a transaction dooms it, even when the caller catches the error:
    // PostgreSQL refuses everything after it, and SQLite must not keep the rest either.
    if (depth_ > 0 && !doomed_)
        doomed_ = std::make_unique<DbError>(error);
    throw error;
}

namespace {

// The statement with its '?' placeholders numbered as PostgreSQL's $1, $2…, those within quotes
// left alone (as the driver numbers them); the count in `placeholders`.
QByteArray numberedPlaceholders(const QString &sql, int &placeholders)
{
    QString out;
    out.reserve(sql.size() + 16);
    placeholders = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++placeholders);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// A bound value as the text the server reads for it, when the driver would send the same value:
// a text (a null one as NULL), a whole number. False for any other value.
bool pgParamText(const QVariant &v, std::optional<QByteArray> &text)
{
    text.reset();
    if (!v.isValid() || v.isNull())
        return true; // NULL
    switch (v.metaType().id()) {
    case QMetaType::QString: {
        const auto *s = static_cast<const QString *>(v.constData());
        if (!s->isNull())
            text = s->toUtf8();
        return true;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        text = QByteArray::number(v.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        text = QByteArray::number(v.toULongLong());
        return true;
    default:
        return false;
    }
}

} // namespace

std::shared_ptr<pg_result> Db::pgWholeResult(const QString &sql, const Params &params)
{
    // A statement without values is sent as it is, and its rows come straight.
    if (!isPg() || params.isEmpty())
        return nullptr;
    std::vector<std::optional<QByteArray>> texts(static_cast<size_t>(params.size()));
    for (qsizetype i = 0; i < params.size(); ++i)
        if (!pgParamText(boundValue(params.at(i)), texts[size_t(i)]))
            return nullptr;
    int placeholders = 0;
    const QByteArray statement = numberedPlaceholders(sql, placeholders);
    if (placeholders != params.size())
        return nullptr; // the driver's own failure, in its words
    std::vector<const char *> values;
    std::vector<int> lengths;
    for (const auto &t : texts) {
        values.push_back(t ? t->constData() : nullptr);
        lengths.push_back(t ? int(t->size()) : 0);
    }
    PGconn *conn = pgConnection();
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return nullptr;
    if (observer_)
        observer_(sql);
    return pgRetrying(sql, [&](PGconn *c) {
        return PQexecParams(c, statement.constData(), int(values.size()), nullptr, values.data(),
                            lengths.data(), nullptr, 0);
    });
}

std::shared_ptr<pg_result> Db::pgRetrying(const QString &sql,
                                          const std::function<pg_result *(pg_conn *)> &send)
{
    PGconn *conn = pgConnection();
    for (int attempt = 0;; ++attempt) {
        ++roundTrips_;
        PGresult *res = send(conn);
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
            return std::shared_ptr<pg_result>(res, PQclear);
        // In the driver's words for a statement that failed to run.
        QString message = QString::fromUtf8(PQerrorMessage(conn));
        QString code;
        if (res) {
            code = QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE));
            message += QStringLiteral("(%1)").arg(code);
        }
        PQclear(res);
        const QSqlError failure(QStringLiteral("QPSQL: Unable to create query"), message,
                                QSqlError::StatementError, code);
        retryOrThrow(errorOf(sql, failure), attempt);
        conn = pgConnection();
        if (!conn)
            throw DbError(sql, QString::fromUtf8(kNoDbText), DbErrorKind::ConnectionLost);
    }
}

void Db::foldLog()
{
    if (!isSqlite())
        return;
    if (!checkpointer_) {
        exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return;
    }
    // A reader that keeps the log from being copied whole is no error: what it needs stays.
    if (const int rc = checkpointer_->fold(); rc != SQLITE_OK && rc != SQLITE_BUSY)
        throw DbError(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"),
                      QString::fromUtf8(sqlite3_errmsg(sqliteConnection())));
}

sqlite3 *Db::sqliteConnection() const
{
    const QVariant handle = db_.driver() ? db_.driver()->handle() : QVariant();
    const bool lite = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0;
    return lite ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
}

PGconn *Db::pgConnection() const
{
    const QVariant handle = db_.driver() ? db_.driver()->handle() : QVariant();
    // The name the driver registered the handle's type under differs between Qt versions.
    const bool pg = handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 ||
                                         qstrcmp(handle.typeName(), "PGconn*") == 0);
    return pg ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}

bool Db::pgSimpleQuery(const QString &sql, QStringList *lastRow)
{
    PGconn *conn = pgConnection();
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return false;
    const QByteArray text = sql.toUtf8();
    const std::shared_ptr<pg_result> res =
        pgRetrying(sql, [&](PGconn *c) { return PQexec(c, text.constData()); });
    if (lastRow) {
        lastRow->clear();
        if (PQresultStatus(res.get()) == PGRES_TUPLES_OK && PQntuples(res.get()) > 0)
            for (int c = 0; c < PQnfields(res.get()); ++c)
                *lastRow << QString::fromUtf8(PQgetvalue(res.get(), 0, c));
    }
    return true;
}

int Db::exec(const QString &sql, const Params &params)
{
    return run(sql, params, true)->numRowsAffected();
}

Query Db::query(const QString &sql, const Params &params)
{
    return Query(run(sql, params, true));
}

QVariant Db::scalar(const QString &sql, const Params &params)
{
    const std::shared_ptr<QSqlQuery> q = run(sql, params, true);
    if (!q->next())
        return QVariant();
    return q->value(0);
}

QString Db::scalarText(const QString &sql, const Params &params)
{
    return valueText(scalar(sql, params));
}

qint64 Db::lastInsertId(const QString &table, const QString &keyColumn)
{
    if (isPg()) {
        return scalar(QStringLiteral("select currval(pg_get_serial_sequence(?, ?))"),
                      {table.toLower(), keyColumn.toLower()})
            .toLongLong();
    }
    return scalar(QStringLiteral("select last_insert_rowid()")).toLongLong();
}

void Db::lockTable(const QString &table)
{
    lockTables({table});
}

void Db::lockTables(const QStringList &tables)
{
    if (!isPg())
        return;
    if (depth_ == 0)
        throw DbError(QStringLiteral("lock ") + tables.join(QLatin1Char(',')),
                      QStringLiteral("a table lock needs a transaction"));
    // A lock the transaction holds is held until its end: taking it again would only cost a
    // round trip.
    QStringList wanted;
    for (const QString &t : tables) {
        const QString name = t.toLower();
        if (!lockedTables_.contains(name) && !wanted.contains(name))
            wanted << name;
    }
    if (wanted.isEmpty())
        return;
    // Two keys: a fixed namespace for this program, and the table's name. The server takes
    // the locks of one statement in the order of its select list. The first lock of a
    // transaction also learns the transaction's id (a writer needs one anyway) in the same
    // round trip: should the COMMIT's answer be lost, the outcome can be asked for.
    QStringList locks;
    Params params;
    for (const QString &name : std::as_const(wanted)) {
        locks << QStringLiteral("pg_advisory_xact_lock(20240601, hashtext(?))");
        params << name;
    }
    const bool learnTxid = txid_ == 0;
    if (learnTxid)
        locks << QStringLiteral("txid_current()") << QStringLiteral("pg_backend_pid()");
    Query q = query(QStringLiteral("select ") + locks.join(QLatin1Char(',')), params);
    if (learnTxid && q.next()) {
        txid_ = q.value(int(wanted.size())).toLongLong();
        txProcess_ = q.value(int(wanted.size()) + 1).toLongLong();
    }
    for (const QString &name : std::as_const(wanted))
        lockedTables_.insert(name);
}

void Db::lockSession(const QString &name)
{
    if (isPg())
        exec(QStringLiteral("select pg_advisory_lock(20240601, hashtext(?))"), {name.toLower()});
}

void Db::unlockSession(const QString &name)
{
    if (isPg())
        exec(QStringLiteral("select pg_advisory_unlock(20240601, hashtext(?))"), {name.toLower()});
}

Db::SchemaObjects Db::schemaObjects()
{
    Query q =
        isPg() ? query(QStringLiteral(
                     "select 'c', c.relname::text, a.attname::text from pg_class c "
                     "join pg_namespace n on n.oid = c.relnamespace "
                     "join pg_attribute a on a.attrelid = c.oid "
                     "where n.nspname = current_schema() and c.relkind in ('r', 'p') "
                     "and a.attnum > 0 and not a.attisdropped "
                     "union all select 'i', tablename::text, indexname::text from pg_indexes "
                     "where schemaname = current_schema()"))
               : query(QStringLiteral(
                     "select 'c', m.name, p.name from sqlite_master m, pragma_table_info(m.name) p "
                     "where m.type = 'table' and m.name not like 'sqlite_%' "
                     "union all select 'i', tbl_name, name from sqlite_master "
                     "where type = 'index'"));
    SchemaObjects objects;
    while (q.next()) {
        if (q.text(0) == QLatin1String("c"))
            objects.columns.emplace_back(q.text(1), q.text(2));
        else
            objects.indexes << q.text(2).toLower();
    }
    return objects;
}

QStringList Db::tableNames()
{
    QStringList names;
    Query q =
        // The system catalogue itself: the information schema's view of it costs a new
        // session (every login) a few times as long to answer.
        isPg() ? query(QStringLiteral("select relname::text from pg_class "
                                      "where relnamespace = current_schema()::regnamespace "
                                      "and relkind in ('r', 'p', 'v', 'f') order by relname"))
               : query(QStringLiteral("select name from sqlite_master "
                                      "where type in ('table','view') "
                                      "and name not like 'sqlite_%' order by name"));
    while (q.next())
        names << q.text(0).toLower();
    return names;
}

bool Db::hasTable(const QString &table)
{
    return tableNames().contains(table.toLower());
}

QStringList Db::columnNames(const QString &table)
{
    const auto known = columnNames_.constFind(table.toLower());
    if (known != columnNames_.cend())
        return known.value();
    QStringList names;
    if (isPg()) {
        Query q = query(QStringLiteral("select column_name from information_schema.columns "
                                       "where table_schema = current_schema() and table_name = ? "
                                       "order by ordinal_position"),
                        {table.toLower()});
        while (q.next())
            names << q.text(0);
    } else {
        // pragma_table_info takes the table name as a bound value.
        Query q =
            query(QStringLiteral("select name from pragma_table_info(?) order by cid"), {table});
        while (q.next())
            names << q.text(0);
    }
    if (!names.isEmpty())
        columnNames_.insert(table.toLower(), names);
    return names;
}

QString Db::sqlMonth(const QString &dateExpr) const
{
    return isPg() ? QStringLiteral("to_char(%1, 'YYYY-MM')").arg(dateExpr)
                  : QStringLiteral("substr(%1, 1, 7)").arg(dateExpr);
}

QString Db::sqlDate(const QString &expr) const
{
    return isPg() ? QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(expr)
                  : QStringLiteral("substr(%1, 1, 10)").arg(expr);
}

QString Db::sqlNow() const
{
    return isPg() ? QStringLiteral("LOCALTIMESTAMP(0)")
                  : QStringLiteral("datetime('now','localtime')");
}

QString Db::sqlGreater(const QString &a, const QString &b) const
{
    return (isPg() ? QStringLiteral("greatest(") : QStringLiteral("max(")) + a +
           QLatin1Char(',') + b + QLatin1Char(')');
}

QString Db::sqlTrimmed(const QString &expr) const
{
    // QChar::isSpace(): the ASCII controls \t to \r, the blank, and Unicode's spaces (the
    // full-width U+3000 among them). A program constant: nothing typed reaches the text.
    static const QString spaces = [] {
        QString s;
        for (char16_t c = 0; c < 0x3001; ++c)
            if (QChar(c).isSpace())
                s += QChar(c);
        return s;
    }();
    return (isPg() ? QStringLiteral("btrim(%1, '%2')") : QStringLiteral("trim(%1, '%2')"))
        .arg(expr, spaces);
}

QString Db::sqlToNumber(const QString &expr) const
{
    return isPg() ? QStringLiteral("cast(%1 as double precision)").arg(expr)
                  : QStringLiteral("cast(%1 as real)").arg(expr);
}

Db::Transaction::Transaction(Db &db) : Transaction(db, QStringList()) {}

Db::Transaction::Transaction(Db &db, const QStringList &lockedTables) : db_(db)
{
    if (db_.depth_ > 0) {
        ++db_.depth_;
        db_.lockTables(lockedTables);
        return;
    }
    db_.doomed_.reset();
    db_.txid_ = 0;
    db_.txProcess_ = 0;
    db_.lockedTables_.clear();
    // Unique in the process, whichever connection: a connection made later at the same address
    // never meets what was kept under an earlier one's number.
    static std::atomic<quint64> transactions{0};
    db_.transactions_ = ++transactions;
    if (!db_.isPg()) {
        // IMMEDIATE takes SQLite's write lock now, so keys read inside stay ours until commit.
        db_.execRaw(QStringLiteral("BEGIN IMMEDIATE"));
        ++db_.depth_;
        if (db_.checkpointer_)
            db_.checkpointer_->transactionBegun();
        return;
    }
    // The locks are named by the tables' names, program constants; as the text of a simple
    // query (which takes no values) they are checked to be plain names.
    QStringList names;
    for (const QString &t : lockedTables) {
        const QString name = t.toLower();
        static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
        if (!plain.match(name).hasMatch())
            throw DbError(QStringLiteral("lock ") + t, QStringLiteral("not a table name"));
        if (!names.contains(name))
            names << name;
    }
    QString begin = QStringLiteral("BEGIN");
    if (!names.isEmpty()) {
        QStringList locks;
        for (const QString &name : std::as_const(names))
            locks << QStringLiteral("pg_advisory_xact_lock(20240601, hashtext('%1'))").arg(name);
        locks << QStringLiteral("txid_current()") << QStringLiteral("pg_backend_pid()");
        begin += QStringLiteral("; select ") + locks.join(QLatin1Char(','));
    }
    try {
        // A simple query of several statements, whose failure is a later statement's.
        QStringList row;
        if (!names.isEmpty() && db_.pgSimpleQuery(begin, &row)) {
            db_.txid_ = row.value(int(names.size())).toLongLong();
            db_.txProcess_ = row.value(int(names.size()) + 1).toLongLong();
        } else {
            db_.execRaw(QStringLiteral("BEGIN"));
            ++db_.depth_;
            try {
                db_.lockTables(names);
            } catch (...) {
                --db_.depth_;
                throw;
            }
            --db_.depth_;
        }
    } catch (const DbError &) {
        // The BEGIN went through when the locks failed (a lock timeout): the server's
        // transaction is open and spoilt.
        if (!names.isEmpty()) {
            ++db_.roundTrips_;
            QSqlQuery(db_.db_).exec(QStringLiteral("ROLLBACK"));
        }
        throw;
    }
    ++db_.depth_;
    for (const QString &name : std::as_const(names))
        db_.lockedTables_.insert(name);
}

void Db::Transaction::commit()
{
    if (done_)
        return;
    done_ = true;
    if (db_.depth_ > 1) {
        --db_.depth_;
        return;
    }
    if (db_.doomed_) {
        const std::unique_ptr<DbError> doom = std::move(db_.doomed_);
        db_.depth_ = 0;
        ++db_.roundTrips_;
        QSqlQuery(db_.db_).exec(QStringLiteral("ROLLBACK"));
        throw DbError(doom->statement(), doom->dbMessage(), doom->kind(), doom->nativeCode());
    }
    // The transaction counts as open while COMMIT runs: a connection lost now must not be
    // reopened and the COMMIT sent to a session that has no transaction.
    qint64 txid = db_.txid_;
    qint64 process = db_.txProcess_;
    bool commitSent = false;
    const auto undo = [this] {
        db_.depth_ = 0;
        db_.doomed_.reset();
        ++db_.roundTrips_;
        QSqlQuery(db_.db_).exec(QStringLiteral("ROLLBACK"));
    };
    try {
        // A transaction that took no table lock: its id, if it wrote anything at all.
        if (db_.isPg() && txid == 0) {
            Query q =
                db_.query(QStringLiteral("select txid_current_if_assigned(), pg_backend_pid()"));
            if (q.next()) {
                txid = q.value(0).toLongLong();
                process = q.value(1).toLongLong();
            }
            q.raw().finish();
        }
        if (db_.checkpointer_)
            db_.checkpointer_->beforeCommit();
        commitSent = true;
        db_.execRaw(QStringLiteral("COMMIT"));
    } catch (const DbError &e) {
        undo();
        // The server may have committed before the connection broke: say so, and which
        // transaction it was. A transaction that wrote nothing has nothing to lose.
        if (commitSent && txid != 0 && e.kind() == DbErrorKind::ConnectionLost)
            throw DbError(e.statement(), e.dbMessage(), DbErrorKind::CommitUncertain,
                          e.nativeCode())
                .setTransaction(txid, process);
        throw;
    } catch (...) {
        undo();
        throw;
    }
    db_.depth_ = 0;
    if (db_.checkpointer_)
        db_.checkpointer_->afterCommit();
}

Db::Transaction::~Transaction()
{
    if (done_)
        return;
    if (db_.depth_ > 1) {
        --db_.depth_;
        if (!db_.doomed_)
            db_.doomed_ = std::make_unique<DbError>(
                QStringLiteral("COMMIT"),
                QStringLiteral("an inner step failed; the whole action was undone"));
        return;
    }
    db_.depth_ = 0;
    db_.doomed_.reset();
    ++db_.roundTrips_;
    QSqlQuery(db_.db_).exec(QStringLiteral("ROLLBACK"));
}

} // namespace vorda
