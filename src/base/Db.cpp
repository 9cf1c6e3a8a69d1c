#include "base/Db.h"

#include "base/Numbers.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

namespace vorda {

namespace {

QAtomicInt connectionCounter;

QString nextConnectionName()
{
    return QStringLiteral("vorda-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

// A PostgreSQL description as shown to users or handed on: without any password.
QString withoutPassword(const QString &conninfo)
{
    if (conninfo.startsWith(QLatin1String("postgresql://")) ||
        conninfo.startsWith(QLatin1String("postgres://"))) {
        QUrl url(conninfo);
        url.setPassword(QString());
        return url.toString();
    }
    QString out = conninfo;
    out.remove(
        QRegularExpression(QStringLiteral("\\s*password\\s*=\\s*('([^'\\\\]|\\\\.)*'|\\S*)")));
    return out.trimmed();
}

// The pieces of a PostgreSQL description ("postgresql://user@host:port/db?sslmode=…" or libpq
// keywords "host=… port=… dbname=…") as QPSQL takes them.
void applyPostgresDescription(QSqlDatabase &db, const QString &description)
{
    QStringList options;
    auto take = [&](const QString &key, const QString &value) {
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
    if (description.startsWith(QLatin1String("postgresql://")) ||
        description.startsWith(QLatin1String("postgres://"))) {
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
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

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

DbError::DbError(const QString &statement, const QString &dbMessage)
    : std::runtime_error(
          (dbMessage + QStringLiteral(" [") + statement + QStringLiteral("]")).toStdString()),
      statement_(statement), dbMessage_(dbMessage)
{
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
    const QSqlRecord rec = q_.record();
    const int i = rec.indexOf(field); // case-insensitive
    if (i < 0)
        throw DbError(q_.lastQuery(), QStringLiteral("no field named ") + field);
    return q_.value(i);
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
    return q_.record().count();
}

QString Query::fieldName(int index) const
{
    return q_.record().fieldName(index);
}

QStringList Query::fieldNames() const
{
    QStringList names;
    const QSqlRecord rec = q_.record();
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
    if (db_.isOpen()) {
        if (depth_ > 0)
            db_.exec(QStringLiteral("ROLLBACK"));
        db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<Db> Db::openSqliteFile(const QString &path)
{
    std::unique_ptr<Db> db(new Db(Engine::SQLite, nextConnectionName(), path));
    db->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->connectionName_);
    db->db_.setDatabaseName(path);
    // Another workstation's writer holds the lock only for the length of one save.
    db->db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db->db_.open())
        throw DbError(QStringLiteral("open ") + path, db->db_.lastError().text());
    db->execRaw(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db->execRaw(QStringLiteral("PRAGMA journal_mode = WAL"));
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
    return db;
}

std::unique_ptr<Db> Db::openPostgres(const QString &conninfo)
{
    std::unique_ptr<Db> db(
        new Db(Engine::PostgreSQL, nextConnectionName(), withoutPassword(conninfo.trimmed())));
    db->db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), db->connectionName_);
    applyPostgresDescription(db->db_, conninfo.trimmed());
    if (!db->db_.open())
        throw DbError(QStringLiteral("open ") + db->description_, db->db_.lastError().text());
    db->execRaw(QStringLiteral("SET client_min_messages = warning"));
    db->execRaw(QStringLiteral("SET DateStyle = 'ISO, YMD'"));
    // The database's "now" (column defaults, sqlNow) must be this workstation's wall clock, as
    // it is on SQLite, whatever time zone the server runs in. A zone the server does not know
    // leaves the server's own.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        try {
            db->exec(QStringLiteral("select set_config('TimeZone', ?, false)"),
                     {QString::fromLatin1(zone)});
        } catch (const DbError &) {
        }
    }
    return db;
}

std::unique_ptr<Db> Db::open(const QString &description)
{
    if (isPostgresDescription(description))
        return openPostgres(description);
    return openSqliteFile(description);
}

void Db::execRaw(const QString &sql)
{
    QSqlQuery q(db_);
    if (!q.exec(sql))
        throw DbError(sql, q.lastError().text());
}

QSqlQuery Db::prepare(const QString &sql, const Params &params)
{
    if (observer_)
        observer_(sql);
    QSqlQuery q(db_);
    // QPSQL streams forward-only results row by row, and any other statement on the connection
    // then cuts them short; so on PostgreSQL a result is fetched whole. SQLite keeps several
    // statements open side by side.
    q.setForwardOnly(!isPg());
    // A statement without values runs as it is: PostgreSQL cannot prepare DDL and utility
    // statements, and there is nothing to bind.
    if (params.isEmpty()) {
        if (!q.exec(sql))
            throw DbError(sql, q.lastError().text());
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(sql, q.lastError().text());
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, boundValue(params.at(i)));
    if (!q.exec())
        throw DbError(sql, q.lastError().text());
    return q;
}

int Db::exec(const QString &sql, const Params &params)
{
    QSqlQuery q = prepare(sql, params);
    return q.numRowsAffected();
}

Query Db::query(const QString &sql, const Params &params)
{
    return Query(prepare(sql, params));
}

QVariant Db::scalar(const QString &sql, const Params &params)
{
    QSqlQuery q = prepare(sql, params);
    if (!q.next())
        return QVariant();
    return q.value(0);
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
    if (!isPg())
        return;
    if (depth_ == 0)
        throw DbError(QStringLiteral("lock ") + table,
                      QStringLiteral("a table lock needs a transaction"));
    // Two keys: a fixed namespace for this program, and the table's name.
    exec(QStringLiteral("select pg_advisory_xact_lock(20240601, hashtext(?))"), {table.toLower()});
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
        isPg() ? query(QStringLiteral("select table_name from information_schema.tables "
                                      "where table_schema = current_schema() order by table_name"))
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

QString Db::sqlToNumber(const QString &expr) const
{
    return isPg() ? QStringLiteral("cast(%1 as double precision)").arg(expr)
                  : QStringLiteral("cast(%1 as real)").arg(expr);
}

Db::Transaction::Transaction(Db &db) : db_(db)
{
    if (db_.depth_ == 0) {
        db_.rollbackOnly_ = false;
        // IMMEDIATE takes SQLite's write lock now, so keys read inside stay ours until commit.
        db_.execRaw(db_.isPg() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    }
    ++db_.depth_;
}

void Db::Transaction::commit()
{
    if (done_)
        return;
    done_ = true;
    --db_.depth_;
    if (db_.depth_ > 0)
        return;
    if (db_.rollbackOnly_) {
        db_.execRaw(QStringLiteral("ROLLBACK"));
        throw DbError(QStringLiteral("COMMIT"),
                      QStringLiteral("an inner step failed; the whole action was undone"));
    }
    try {
        db_.execRaw(QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db_.db_).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

Db::Transaction::~Transaction()
{
    if (done_)
        return;
    --db_.depth_;
    if (db_.depth_ > 0) {
        db_.rollbackOnly_ = true;
        return;
    }
    QSqlQuery(db_.db_).exec(QStringLiteral("ROLLBACK"));
}

} // namespace vorda
