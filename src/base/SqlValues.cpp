/*
 * Builds the SQL text for one-value reads, counts, LIKE searches and new keys, and runs it through
 * Db. The key functions share one gate: requireKeptKey checks the table against kKeptKeys, and the
 * key's high-water mark is a cq_KeyMark row keyed by the lowercased table name. GetNextID locks
 * the table when inside a transaction, then runs DrawKeySql's insert … returning to take the key
 * and raise the mark together. RowBatch gathers bound values and sends them as multi-row inserts.
 * The splitters and TrimBlanks work on plain text only.
 */
#include "base/SqlValues.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vorda {

namespace {

// `where` is empty or starts with its own keyword; an empty one leaves only a harmless trailing
// space.
QString joinWhere(const QString &table, const QString &where)
{
    return table + QLatin1Char(' ') + where;
}

} // namespace

// Each of backslash, "%" and "_" gets a backslash in front: "50%_a" becomes "50\%\_a". The reserve
// covers one escape at each end; more escapes only grow the string.
QString LikeEscaped(const QString &text)
{
    QString p;
    p.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            p += QLatin1Char('\\');
        p += c;
    }
    return p;
}

QString LikeContains(const QString &text)
{
    return QLatin1Char('%') + LikeEscaped(text) + QLatin1Char('%');
}

QString SqlLikeNoCase(const QString &column)
{
    return QStringLiteral("upper(") + column + QStringLiteral(") like upper(?) escape '\\'");
}

// Only SQLite drops upper(); every other engine gets the form with upper() on both sides.
QString SqlLikeNoCase(const QString &column, Engine engine)
{
    if (engine == Engine::SQLite)
        return column + QStringLiteral(" like ? escape '\\'");
    return SqlLikeNoCase(column);
}

// `field` is spliced as text under the alias FFF, and the where clause's values are bound from
// `params`.
QString GetFieldValue(Db &db, const QString &table, const QString &field, const QString &where,
                      const Params &params)
{
    return db.scalarText(QStringLiteral("select ") + field + QStringLiteral(" as FFF from ") +
                             joinWhere(table, where),
                         params);
}

namespace {

// The tables that take their keys from GetNextID, and their key columns. Names as the catalogue
// spells them; looked up without regard to case.
const std::pair<const char *, const char *> kKeptKeys[] = {
    // bills and vouchers
    {"cqsalebill", "FInterID"},
    {"cqorderbill", "FInterID"},
    {"cqstockbill", "FInterID"},
    {"cqsaleshoukuan", "FInterID"},
    {"piperfinance", "FItemID"},
    // master data
    {"cqproduct", "FModelID"},
    {"cqproductclass", "FClassID"},
    {"cqcwaccount", "FItemID"},
    {"cqcwszitem", "FItemID"},
    {"cqunit", "FItemID"},
    {"cqcolor", "FItemID"},
    {"cqpack", "FItemID"},
    {"cqdepartment", "FItemID"},
    {"cqstock", "FItemID"},
    {"cqstockplace", "FItemID"},
    // settings, notices, documents and messages
    {"cqprintpara", "FItemID"},
    {"pisysparameter", "fitemid"},
    {"cq_doc_doc_class", "FClassID"},
    {"cq_gg", "FItemID"},
    {"SMS_Linker", "FItemID"},
    {"SMS_Muban", "FItemID"},
    {"SMS_SendDuanxin", "FItemID"},
};

// A linear, case-insensitive scan of kKeptKeys; the first matching name gives the key column.
const char *keptKey(const QString &table)
{
    for (const auto &[name, key] : kKeptKeys)
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return key;
    return nullptr;
}

// Reaching a table outside the list is a programming error, so it throws std::logic_error rather
// than returning an error value.
const char *requireKeptKey(const QString &table)
{
    const char *key = keptKey(table);
    if (!key)
        throw std::logic_error("not a table that keeps its keys: " + table.toStdString());
    return key;
}

} // namespace

const char *KeptKeyColumn(const QString &table)
{
    return keptKey(table);
}

QStringList KeptKeyTables()
{
    QStringList tables;
    for (const auto &[name, key] : kKeptKeys)
        tables << QLatin1String(name);
    return tables;
}

// The table name is bound lowercased so it matches the rows DrawKeySql and NoteKeyGiven write.
// max() skips NULLs, so with no rows and no mark the whole expression is NULL.
QString HighestKeySql(const QString &table, Params &params)
{
    const char *key = requireKeptKey(table);
    params << table.toLower();
    // Each side reads one index entry: the key's highest, and the mark's row.
    return QStringLiteral("(select max(k) from (select max(") + QLatin1String(key) +
           QStringLiteral(") as k from ") + table +
           QStringLiteral(" union all select FLastID from cq_KeyMark where FTableName=?) m)");
}

// Trace: the table's highest key is 7 and the mark is 10. The insert tries 8, meets the existing
// row, and sets FLastID to the greater of 11 and 8, so 11 is returned. On an empty table with no
// mark, coalesce gives 0 + 1 = 1.
QString DrawKeySql(const Db &db, const QString &table, Params &params)
{
    const char *key = requireKeptKey(table);
    params << table.toLower();
    // The mark's row is made with the table's highest key + 1, or raised to the higher of that
    // and the mark + 1: one statement (one round trip) draws the key and keeps it drawn. SQLite
    // wants a WHERE in an upsert's SELECT, so that its ON is not read as a join's.
    return QStringLiteral("insert into cq_KeyMark(FTableName,FLastID) select ?, coalesce(max(") +
           QLatin1String(key) + QStringLiteral("),0)+1 from ") + table +
           QStringLiteral(" where 1=1 on conflict (FTableName) do update set FLastID=") +
           db.sqlGreater(QStringLiteral("coalesce(cq_KeyMark.FLastID,0)+1"),
                         QStringLiteral("excluded.FLastID")) +
           QStringLiteral(" returning FLastID");
}

// The upsert only ever raises the mark. With a mark of 10, key 7 leaves 10 and key 12 sets 12. A
// NULL mark is always replaced.
void NoteKeyGiven(Db &db, const QString &table, qint64 key)
{
    db.exec(QStringLiteral("insert into cq_KeyMark(FTableName,FLastID) values(?,?) on conflict "
                           "(FTableName) do update set FLastID=excluded.FLastID where "
                           "cq_KeyMark.FLastID is null or cq_KeyMark.FLastID<excluded.FLastID"),
            {table.toLower(), key});
}

QString GetNextID(Db &db, const QString &table, const QString &field, const QString &where)
{
    const char *key = requireKeptKey(table);
    // The field is compared case-insensitively, and a where made only of blanks counts as empty.
    if (field.compare(QLatin1String(key), Qt::CaseInsensitive) != 0 || !where.trimmed().isEmpty())
        throw std::logic_error("not the kept key of " + table.toStdString() + ": " +
                               field.toStdString() + " " + where.toStdString());
    // The lock is taken only inside a transaction. Outside one, the single upsert statement is all
    // that keeps two callers apart.
    if (db.inTransaction())
        db.lockTable(table);
    Params values;
    const QString sql = DrawKeySql(db, table, values);
    return QString::number(db.scalar(sql, values).toLongLong());
}

int GetNextIndex(Db &db, const QString &table, const QString &where, const Params &params)
{
    if (db.inTransaction())
        db.lockTable(table);
    const QString sql =
        QStringLiteral("select max(FIndex) as FIndex from ") + joinWhere(table, where);
    // No matching row gives a NULL max, which reads as empty text, so the result is 1. "5" gives
    // 6, while "5.5" fails toInt and throws.
    const QString max = db.scalarText(sql, params).trimmed();
    if (max.isEmpty())
        return 1;
    bool ok = false;
    const int next = max.toInt(&ok) + 1;
    if (!ok)
        throw DbError(sql,
                      QStringLiteral("'") + max + QStringLiteral("' is not a valid integer value"));
    return next;
}

QString RepeatedRows(const QString &row, int rows)
{
    QString out;
    // Three extra characters per row: two parentheses and the comma. A count of 0 gives an empty
    // string.
    out.reserve((row.size() + 3) * rows);
    for (int i = 0; i < rows; ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QLatin1Char('(') + row + QLatin1Char(')');
    }
    return out;
}

RowBatch::RowBatch(Db &db, const QString &table, const QStringList &columns)
    : db_(db), head_(QStringLiteral("insert into ") + table + QLatin1Char('(') +
                     columns.join(QLatin1Char(',')) + QStringLiteral(") values")),
      row_(QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
      width_(int(columns.size())),
      // Wide rows in smaller batches: the statement's values stay far below what either engine
      // takes (SQLite 32766, PostgreSQL 65535), and a note of up to 32 lines is one statement.
      batch_(std::clamp(8000 / std::max(1, int(columns.size())), 1, 32))
{
}

void RowBatch::add(Params row)
{
    // A row of the wrong width throws before anything is appended, so the rows already pending
    // stay intact.
    if (row.size() != width_)
        throw DbError(
            head_, QStringLiteral("a row of %1 values for %2 columns").arg(row.size()).arg(width_));
    // The row's values are appended flat, in column order, after those of the earlier rows.
    pending_ += row;
    if (++rows_ == batch_)
        flush();
}

void RowBatch::flush()
{
    // Flushing with nothing pending sends no statement, so calling flush() twice is harmless.
    if (rows_ == 0)
        return;
    // Always the same texts: a full batch, and at most one shorter one per save.
    db_.exec(head_ + RepeatedRows(row_, rows_), pending_);
    pending_.clear();
    rows_ = 0;
}

int GetRecordCount(Db &db, const QString &table, const QString &field, const QString &where,
                   const Params &params)
{
    return db
        .scalar(QStringLiteral("select count(") + field + QStringLiteral(") as ") + field +
                    QStringLiteral(" from ") + joinWhere(table, where),
                params)
        .toInt();
}

QString NotNullText(const QString &text)
{
    // Only a null QString is replaced; an empty but non-null text passes through unchanged.
    return text.isNull() ? QStringLiteral("") : text;
}

QString GetSQLValue(Db &db, const QString &sql, const Params &params)
{
    return db.scalarText(sql, params);
}

QString GetGridSettingList(Db &db, const QString &gridKey, const QString &settingsTable,
                           const QString &column)
{
    Query q =
        db.query(QStringLiteral("select ") + column + QStringLiteral(" from ") + settingsTable +
                     QStringLiteral(" where ftablename=? and fhide=0 order by findex asc"),
                 {gridKey});
    QStringList values;
    while (q.next())
        values << q.text(0);
    return values.join(QLatin1Char(','));
}

QString GetDatasetFieldNames(const Query &dataset)
{
    return dataset.fieldNames().join(QLatin1Char(','));
}

QStringList SplitString(const QString &text, QChar delimiter)
{
    QStringList out;
    QString rest = text;
    // Trace: "a,,b," gives "a", "", "b". The last delimiter leaves an empty rest, which ends the
    // loop without adding a piece.
    while (!rest.isEmpty()) {
        const qsizetype p = rest.indexOf(delimiter);
        if (p < 0) {
            out << rest;
            rest.clear();
        } else {
            out << rest.left(p);
            rest = rest.mid(p + 1);
        }
    }
    return out;
}

QStringList SplitByComma(const QString &text)
{
    return SplitString(text, QLatin1Char(','));
}

QStringList SplitBySpace(const QString &text)
{
    QStringList out;
    QString rest = text;
    for (;;) {
        const qsizetype p = rest.indexOf(QLatin1Char(' '));
        if (p < 0) {
            out << rest;
            break;
        }
        // Each piece and the remaining text are trimmed, so "a   b" gives "a" and "b". Text with
        // no blank left is added whole, which is why an empty text gives one empty entry.
        out << rest.left(p).trimmed();
        rest = rest.mid(p + 1).trimmed();
    }
    return out;
}

QString TrimBlanks(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    // Every code unit up to 0x20 counts as a blank. This differs from QString::trimmed, which also
    // strips other Unicode whitespace such as U+3000.
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

std::optional<qint64> KeyFromText(const QString &text)
{
    bool ok = false;
    // " 12 " gives 12, while "" or "1.5" fails toLongLong and gives nothing.
    const qint64 key = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

} // namespace vorda
