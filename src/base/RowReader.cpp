#include "base/RowReader.h"

#include "base/Numbers.h"

#include <QSqlResult>

#include <sqlite3.h>

namespace vorda {

namespace {

sqlite3_stmt *statementOf(void *p)
{
    return static_cast<sqlite3_stmt *>(p);
}

// The SQLite statement behind a query of the Qt driver; nullptr on another engine.
sqlite3_stmt *sqliteStatement(Query &q)
{
    const QSqlResult *result = q.raw().result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

} // namespace

bool RowView::isNull(int index) const
{
    if (sqlite_)
        return sqlite3_column_type(statementOf(sqlite_), index) == SQLITE_NULL;
    return query_->value(index).isNull();
}

QString RowView::text(int index) const
{
    if (!sqlite_)
        return query_->text(index);
    sqlite3_stmt *st = statementOf(sqlite_);
    switch (sqlite3_column_type(st, index)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(st, index));
    case SQLITE_FLOAT:
        return FloatToStr(sqlite3_column_double(st, index));
    default: { // a text; a blob reads as UTF-8 text, as valueText reads one
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(st, index));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(st, index));
    }
    }
}

double RowView::number(int index) const
{
    if (!sqlite_)
        return query_->value(index).toDouble();
    sqlite3_stmt *st = statementOf(sqlite_);
    switch (sqlite3_column_type(st, index)) {
    case SQLITE_NULL:
        return 0.0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, index);
    default:
        return text(index).toDouble(); // as a QVariant holding the text converts it
    }
}

qint64 RowView::integer(int index) const
{
    if (!sqlite_)
        return query_->value(index).toLongLong();
    sqlite3_stmt *st = statementOf(sqlite_);
    switch (sqlite3_column_type(st, index)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(st, index);
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, index)).toLongLong();
    default:
        return text(index).toLongLong();
    }
}

QStringList RowView::fieldNames() const
{
    return query_->fieldNames();
}

void EachRow(Db &db, const QString &sql, const Params &params,
             const std::function<void(const RowView &row)> &row)
{
    Query q = db.query(sql, params);
    RowView view;
    view.query_ = &q;
    sqlite3_stmt *st = sqliteStatement(q);
    if (!st) {
        while (q.next())
            row(view);
        return;
    }
    // The driver has run the statement and holds its first row; the rows after it are stepped
    // here and read in place. The statement is reset when the query goes.
    if (!q.next())
        return;
    row(view);
    view.sqlite_ = st;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(view);
    if (rc != SQLITE_DONE) {
        const int primary = rc & 0xff;
        throw DbError(sql, QString::fromUtf8(sqlite3_errstr(rc)),
                      primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? DbErrorKind::Busy
                      : primary == SQLITE_FULL                           ? DbErrorKind::DiskFull
                                                                         : DbErrorKind::Other,
                      QString::number(rc));
    }
}

} // namespace vorda
