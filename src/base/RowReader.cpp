#include "base/RowReader.h"

#include "base/DbRowByRow.h"
#include "base/Numbers.h"
#include "base/WholeResults.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlResult>
#include <QStringDecoder>
#include <QTime>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

namespace vorda {

namespace {

sqlite3_stmt *statementOf(void *p)
{
    return static_cast<sqlite3_stmt *>(p);
}

// A column of the row the statement stands on. Each sqlite3_column_* call takes the
// connection's lock; the value's own calls do not, so a value is read with one call, not two or
// three. The connection is this thread's alone while its rows are read.
sqlite3_value *columnOf(void *statement, int index)
{
    return sqlite3_column_value(statementOf(statement), index);
}

// The driver's own handle of the result a query holds, when it is of one of the named types
// (the name the driver registered it under).
template <typename T> T *driverHandle(Query &q, std::initializer_list<const char *> typeNames)
{
    const QSqlResult *result = q.raw().result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid())
        return nullptr;
    for (const char *name : typeNames)
        if (qstrcmp(handle.typeName(), name) == 0)
            return *static_cast<T *const *>(handle.constData());
    return nullptr;
}

// How a PostgreSQL column reads. The server sends every value as text; the common types are
// read from that text here, giving what the Qt driver's value would give through Query. Any
// other type, and any text of a common type in an unusual form (a date of year 10000, a time
// with fractions of a second, a number beyond a double), is read through the query itself.
enum PgKind : unsigned char {
    PgText,      // character types, and what the driver reads as a string
    PgInteger,   // int2, int4, int8: the server writes them in their shortest form
    PgReal,      // numeric, float4, float8: read as a double
    PgDate,      // date
    PgTimestamp, // timestamp without time zone
    PgOther,     // as the driver reads it: through the query, or pgDriverValue
};

// The type the driver reads a column of the server's type as.
QMetaType pgDriverType(Oid type)
{
    switch (type) {
    case 16: // bool
        return QMetaType::fromType<bool>();
    case 20: // int8
        return QMetaType::fromType<qlonglong>();
    case 21: // int2
    case 23: // int4
    case 26: // oid
    case 24: // regproc
    case 28: // xid
    case 29: // cid
        return QMetaType::fromType<int>();
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return QMetaType::fromType<double>();
    case 702:  // abstime
    case 703:  // reltime
    case 1082: // date
        return QMetaType::fromType<QDate>();
    case 1083: // time
    case 1266: // timetz
        return QMetaType::fromType<QTime>();
    case 1114: // timestamp
    case 1184: // timestamptz
        return QMetaType::fromType<QDateTime>();
    case 17: // bytea
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

PgKind pgKindOf(Oid type)
{
    switch (type) {
    case 20: // int8
    case 21: // int2
    case 23: // int4
        return PgInteger;
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return PgReal;
    case 1082:
        return PgDate;
    case 1114:
        return PgTimestamp;
    default: // what the driver reads as a string is read here; any other type through it
        return pgDriverType(type) == QMetaType::fromType<QString>() ? PgText : PgOther;
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "yyyy-MM-dd", and with `time` " HH:mm:ss" after it: the forms read here; any other (a year
// beyond 9999, fractions of a second, "infinity") through the query.
bool isPlainDate(const char *v, int length, bool time)
{
    static const char form[] = "0000-00-00 00:00:00";
    if (length != (time ? 19 : 10))
        return false;
    for (int i = 0; i < length; ++i)
        if (form[i] == '0' ? !isDigit(v[i]) : v[i] != form[i])
            return false;
    return true;
}

// A value of a result read without the driver, as the driver reads it: the types that have no
// form of their own here (a flag, bytes, a time of day, a time with its zone) and the unusual
// texts of the common ones.
QVariant pgDriverValue(const PGresult *res, int row, int index)
{
    const QMetaType meta = pgDriverType(PQftype(res, index));
    if (PQgetisnull(res, row, index))
        return QVariant(meta, nullptr);
    const char *v = PQgetvalue(res, row, index);
    const QLatin1StringView latin(v);
    switch (meta.id()) {
    case QMetaType::Bool:
        return QVariant(v[0] == 't');
    case QMetaType::LongLong:
        return v[0] == '-' ? QVariant(QByteArray(v).toLongLong())
                           : QVariant(qlonglong(QByteArray(v).toULongLong()));
    case QMetaType::Int:
        return QVariant(std::atoi(v));
    case QMetaType::Double: {
        bool ok = false;
        const double d = QByteArray(v).toDouble(&ok);
        if (ok)
            return d;
        if (latin.compare(QLatin1StringView("NaN"), Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::quiet_NaN();
        if (latin.compare(QLatin1StringView("Infinity"), Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::infinity();
        if (latin.compare(QLatin1StringView("-Infinity"), Qt::CaseInsensitive) == 0)
            return -std::numeric_limits<double>::infinity();
        return QVariant();
    }
    case QMetaType::QDate:
        return QDate::fromString(latin, Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(latin, Qt::ISODate);
    case QMetaType::QDateTime: {
        // A time without its zone is taken as UTC, as the driver takes it.
        const QLatin1StringView time = latin.size() > 11 ? latin.sliced(11) : QLatin1StringView();
        if (time.contains(QLatin1Char('-')) || time.contains(QLatin1Char('+')) ||
            time.endsWith(QLatin1Char('Z')))
            return QDateTime::fromString(latin, Qt::ISODate);
        return QDateTime::fromString(latin + QLatin1Char('Z'), Qt::ISODate);
    }
    case QMetaType::QByteArray: {
        size_t length = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &length);
        const QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QString::fromUtf8(v);
    }
}

} // namespace

QVariant RowView::pgValue(int index) const
{
    if (!query_)
        return pgDriverValue(static_cast<const PGresult *>(pg_), pgRow_, index);
    if (pgSeeked_ != pgRow_) {
        query_->raw().seek(pgRow_);
        pgSeeked_ = pgRow_;
    }
    return query_->value(index);
}

bool RowView::isNull(int index) const
{
    if (sqlite_)
        return sqlite3_value_type(columnOf(sqlite_, index)) == SQLITE_NULL;
    if (pg_)
        return PQgetisnull(static_cast<PGresult *>(pg_), pgRow_, index);
    return query_->value(index).isNull();
}

namespace {

// A PostgreSQL value as a double, as the driver reads it, when the text is in the usual form.
bool pgReal(const char *v, int length, double &out)
{
    const auto r = std::from_chars(v, v + length, out);
    return r.ec == std::errc() && r.ptr == v + length;
}

bool pgInteger(const char *v, int length, qint64 &out)
{
    const auto r = std::from_chars(v, v + length, out);
    return r.ec == std::errc() && r.ptr == v + length;
}

} // namespace

QString RowView::text(int index) const
{
    if (pg_) {
        auto *res = static_cast<PGresult *>(pg_);
        if (PQgetisnull(res, pgRow_, index))
            return QString();
        const char *v = PQgetvalue(res, pgRow_, index);
        const int length = PQgetlength(res, pgRow_, index);
        switch (pgKinds_[index]) {
        case PgText:
            return QString::fromUtf8(v, length);
        case PgInteger:
            return QString::fromUtf8(v, length);
        case PgReal: {
            double d;
            if (pgReal(v, length, d))
                return FloatToStr(d);
            break;
        }
        case PgDate:
        case PgTimestamp:
            if (isPlainDate(v, length, pgKinds_[index] == PgTimestamp))
                return QString::fromUtf8(v, length);
            break;
        default:
            break;
        }
        return valueText(pgValue(index));
    }
    if (!sqlite_)
        return query_->text(index);
    sqlite3_value *v = columnOf(sqlite_, index);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return FloatToStr(sqlite3_value_double(v));
    default: { // a text; a blob reads as UTF-8 text, as valueText reads one
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QString::fromUtf8(bytes, sqlite3_value_bytes(v));
    }
    }
}

namespace {

// Capacity for `more` code units after those `out` holds, growing it by doubling.
void room(std::vector<char16_t> &out, size_t more)
{
    const size_t at = out.size();
    if (out.capacity() < at + more)
        out.reserve(std::max({at + more, 2 * out.capacity(), size_t(1) << 16}));
}

// Room for `more` code units at the end of `out`.
char16_t *extend(std::vector<char16_t> &out, size_t more)
{
    const size_t at = out.size();
    room(out, more);
    out.resize(at + more);
    return out.data() + at;
}

// ASCII bytes widened as they go in: no room zero-filled first.
void appendAscii(std::vector<char16_t> &out, const char *bytes, size_t length)
{
    room(out, length);
    out.insert(out.end(), bytes, bytes + length);
}

// Well-formed UTF-8 from `p` to `end` decoded straight to `to`, which has room for a unit per
// byte: the units written, or -1 (what was written is dropped) at the first sequence that is not
// plain well-formed text: a bad or overlong sequence, an encoded surrogate, a byte order mark, a
// noncharacter. Such a text is left to the decoder, which knows their rules.
qsizetype decodeWellFormedUtf8(char16_t *to, const unsigned char *p, const unsigned char *end)
{
    char16_t *const start = to;
    const auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *to++ = b;
            ++p;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (end - p < 2 || !continuation(p[1]))
                return -1;
            *to++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
                return -1;
            const char32_t c = ((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF) ||
                c == 0xFEFF || c >= 0xFFFE)
                return -1;
            *to++ = static_cast<char16_t>(c);
            p += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
                return -1;
            const char32_t c =
                ((b & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            if (c < 0x10000 || c > 0x10FFFF || (c & 0xFFFE) == 0xFFFE)
                return -1;
            *to++ = static_cast<char16_t>(0xD7C0 + (c >> 10));
            *to++ = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
            p += 4;
        } else {
            return -1;
        }
    }
    return to - start;
}

// UTF-8 decoded as QString::fromUtf8 decodes it (a bad sequence replaced), without the QString.
void appendUtf8(std::vector<char16_t> &out, const char *bytes, int length)
{
    if (length <= 0)
        return;
    // Plain text (nearly every stored text) in one pass; never more units than bytes.
    const size_t at = out.size();
    char16_t *to = extend(out, static_cast<size_t>(length));
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const qsizetype wellFormed = decodeWellFormedUtf8(to, p, p + length);
    out.resize(at + static_cast<size_t>(std::max<qsizetype>(wellFormed, 0)));
    if (wellFormed >= 0)
        return;
    int i = 0;
    while (i < length && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    appendAscii(out, bytes, static_cast<size_t>(i));
    if (i == length)
        return;
    // The rest is decoded into a buffer of the thread's that only ever grows (never more units
    // than bytes), then copied in. fromUtf8 drops a byte order mark at the start of a text and
    // keeps one within it: one decoder for each, set back before each text.
    thread_local QStringDecoder dropsMark(QStringConverter::Utf8,
                                          QStringConverter::Flag::Stateless);
    thread_local QStringDecoder keepsMark(QStringConverter::Utf8,
                                          QStringConverter::Flag::Stateless |
                                              QStringConverter::Flag::ConvertInitialBom);
    thread_local std::vector<char16_t> decoded;
    QStringDecoder &utf8 = i == 0 ? dropsMark : keepsMark;
    utf8.resetState();
    const size_t rest = static_cast<size_t>(length - i);
    if (decoded.size() < rest)
        decoded.resize(std::max(rest, size_t(4096)));
    QChar *start = reinterpret_cast<QChar *>(decoded.data());
    const QChar *end = utf8.appendToBuffer(start, QByteArrayView(bytes + i, length - i));
    const size_t units = static_cast<size_t>(end - start);
    room(out, units);
    out.insert(out.end(), decoded.data(), decoded.data() + units);
}

void appendQString(std::vector<char16_t> &out, const QString &text)
{
    std::copy_n(text.utf16(), text.size(), extend(out, static_cast<size_t>(text.size())));
}

} // namespace

bool RowView::storedUtf8(int index, QByteArrayView &bytes) const
{
    bytes = {};
    if (pg_) {
        auto *res = static_cast<PGresult *>(pg_);
        // A NULL reads as an empty value: the empty text, or no plain date (text() then says).
        const char *v = PQgetvalue(res, pgRow_, index);
        const int length = PQgetlength(res, pgRow_, index);
        switch (pgKinds_[index]) {
        case PgText:
        case PgInteger: // the server's digits, as text() gives them
            bytes = QByteArrayView(v, length);
            return true;
        case PgDate:
        case PgTimestamp:
            bytes = QByteArrayView(v, length);
            return isPlainDate(v, length, pgKinds_[index] == PgTimestamp);
        default:
            return false;
        }
    }
    if (!sqlite_)
        return false;
    sqlite3_value *v = columnOf(sqlite_, index);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return true;
    case SQLITE_TEXT:
    case SQLITE_BLOB: // a blob reads as UTF-8 text, as valueText reads one
        bytes = QByteArrayView(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                               sqlite3_value_bytes(v));
        return true;
    case SQLITE_INTEGER: { // as QString::number writes it
        thread_local char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(v));
        bytes = QByteArrayView(digits, r.ptr - digits);
        return true;
    }
    default:
        return false;
    }
}

void RowView::appendText(int index, std::vector<char16_t> &out) const
{
    QByteArrayView bytes;
    if (storedUtf8(index, bytes))
        appendUtf8(out, bytes.data(), static_cast<int>(bytes.size()));
    else
        appendQString(out, text(index));
}

QByteArrayView RowView::textUtf8(int index) const
{
    QByteArrayView bytes;
    if (storedUtf8(index, bytes))
        return bytes;
    thread_local QByteArray converted;
    converted = text(index).toUtf8();
    return converted;
}

double RowView::number(int index) const
{
    if (pg_) {
        auto *res = static_cast<PGresult *>(pg_);
        if (PQgetisnull(res, pgRow_, index))
            return 0.0;
        const char *v = PQgetvalue(res, pgRow_, index);
        const int length = PQgetlength(res, pgRow_, index);
        if (pgKinds_[index] == PgReal) {
            double d;
            if (pgReal(v, length, d))
                return d;
        } else if (pgKinds_[index] == PgInteger) {
            qint64 i;
            if (pgInteger(v, length, i))
                return double(i);
        }
        return pgValue(index).toDouble();
    }
    if (!sqlite_)
        return query_->value(index).toDouble();
    sqlite3_value *v = columnOf(sqlite_, index);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return 0.0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        return text(index).toDouble(); // as a QVariant holding the text converts it
    }
}

qint64 RowView::integer(int index) const
{
    if (pg_) {
        auto *res = static_cast<PGresult *>(pg_);
        if (PQgetisnull(res, pgRow_, index))
            return 0;
        if (pgKinds_[index] == PgInteger) {
            qint64 i;
            if (pgInteger(PQgetvalue(res, pgRow_, index), PQgetlength(res, pgRow_, index), i))
                return i;
        }
        return pgValue(index).toLongLong();
    }
    if (!sqlite_)
        return query_->value(index).toLongLong();
    sqlite3_value *v = columnOf(sqlite_, index);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v)).toLongLong();
    default:
        return text(index).toLongLong();
    }
}

QStringList RowView::fieldNames() const
{
    if (!query_) {
        const auto *res = static_cast<const PGresult *>(pg_);
        QStringList names;
        for (int i = 0; i < PQnfields(res); ++i)
            names << QString::fromUtf8(PQfname(res, i));
        return names;
    }
    return query_->fieldNames();
}

namespace {

std::vector<unsigned char> pgKindsOf(const PGresult *res)
{
    std::vector<unsigned char> kinds(static_cast<size_t>(PQnfields(res)));
    for (size_t c = 0; c < kinds.size(); ++c)
        kinds[c] = pgKindOf(PQftype(res, static_cast<int>(c)));
    return kinds;
}

PGresult *pgResultOf(Query &q)
{
    return driverHandle<PGresult>(q, {"pg_result*", "PGresult*"});
}

} // namespace

namespace {
thread_local bool wholeResultAsked = false;
} // namespace

WholeResultScope::WholeResultScope() : before_(wholeResultAsked)
{
    wholeResultAsked = true;
}

WholeResultScope::~WholeResultScope()
{
    wholeResultAsked = before_;
}

void EachRow(Db &db, const QString &sql, const Params &params,
             const std::function<void(const RowView &row)> &row)
{
    // On PostgreSQL outside a transaction the rows come one at a time, as the server sends
    // them: a long result is never held whole (unless the reader keeps every row anyway:
    // base/WholeResults.h, and then read whole, with its values beside the statement where
    // Db::pgWholeResult serves). Nothing else runs on the connection until the
    // last row is read (`row` runs no statement: one would cut the result short, and the read
    // then fails rather than end early).

    // A whole PostgreSQL result: its values are read in place.
    const auto eachOf = [&row](RowView &view, PGresult *res) {
        const std::vector<unsigned char> kinds = pgKindsOf(res);
        view.pg_ = res;
        view.pgKinds_ = kinds.data();
        const int rows = PQntuples(res);
        for (int r = 0; r < rows; ++r) {
            view.pgRow_ = r;
            row(view);
        }
    };
    if (wholeResultAsked) {
        if (const std::shared_ptr<pg_result> res = db.pgWholeResult(sql, params)) {
            RowView view;
            eachOf(view, res.get());
            return;
        }
    }
    const bool rowByRow = db.isPg() && !db.inTransaction() && !wholeResultAsked;
    Query q = [&] {
        std::optional<detail::RowByRowScope> scope;
        if (rowByRow)
            scope.emplace();
        return db.query(sql, params);
    }();
    RowView view;
    view.query_ = &q;
    if (rowByRow && q.raw().isForwardOnly()) {
        // Each row is a result of its own, read in place; the query stands on it.
        std::vector<unsigned char> kinds;
        while (q.next()) {
            PGresult *res = pgResultOf(q);
            if (res && kinds.empty())
                kinds = pgKindsOf(res);
            view.pg_ = res;
            view.pgKinds_ = kinds.data();
            view.pgRow_ = 0;
            view.pgSeeked_ = 0;
            row(view);
        }
        if (q.raw().lastError().isValid())
            throw detail::RowReadError(db, sql, q.raw().lastError());
        return;
    }
    if (auto *res = pgResultOf(q)) { // the driver has fetched the whole result
        eachOf(view, res);
        return;
    }
    sqlite3_stmt *st = driverHandle<sqlite3_stmt>(q, {"sqlite3_stmt*"});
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
