#pragma once
// Single values, new keys and counts read from the database in one call each, and the text
// splitters used by searches and by the size texts (规格) of products.
//
// Table, field and expression arguments are program constants. The where argument is a complete
// clause with its keyword (" where FType=? and fcs=?") or empty; its values travel in `params`
// and are bound, never spliced into the text.

#include "base/Db.h"

#include <QStringList>

#include <optional>

namespace vorda {

// Text of `field` (any select-list expression) of the first row; "" for no row or NULL.
QString GetFieldValue(Db &db, const QString &table, const QString &field, const QString &where,
                      const Params &params = {});

// The next key of a table that keeps its keys (KeptKeyColumn), `field` being that key and
// `where` empty: above the highest key the table ever gave, deleted rows' included, and noted as
// given in the same statement, so it is never given twice. Call it inside the transaction that
// inserts the row: the table is locked for writers until that transaction ends, so two
// workstations never take the same key. Any other table, column or a `where` throws
// std::logic_error: a max + 1 there would give a deleted newest row's key again.
QString GetNextID(Db &db, const QString &table, const QString &field, const QString &where);

// The next place in an ordering column (FIndex) among the rows matching `where` (empty or a
// complete clause): their highest + 1, 1 when none. An order is no key: a deleted last row's
// place is taken again. Inside the inserting transaction, the table is locked as for a key.
// Throws DbError when the stored maximum is not an integer.
int GetNextIndex(Db &db, const QString &table, const QString &where = QString(),
                 const Params &params = {});

// Windows, lists and dialogs find their rows by key (bills, accounts, items, products, the
// auxiliary lists, classes, print parameters, notices, the SMS rows), so no table gives a key
// twice: cq_KeyMark keeps the highest key each table ever gave, raised in the transaction that
// gives it. A window still showing a deleted row then meets "gone", never another row. Tables
// whose keys the database gives (an identity column) never give one twice by themselves.
// The key column of such a table ("cqsalebill" -> "FInterID"), nullptr for any other table.
const char *KeptKeyColumn(const QString &table);
// Every such table.
QStringList KeptKeyTables();
// A select-list expression of the highest key the table ever gave (NULL for none): its stored
// maximum or the mark, whichever is higher. Its one bound value is appended to `params`.
QString HighestKeySql(const QString &table, Params &params);
// The statement that draws the table's next key and raises its mark to it at once, yielding
// the key as its one column of one row ("insert … returning"; PostgreSQL takes it as the body
// of a "with" too). Its one bound value is appended to `params`. Inside the transaction that
// inserts the row, after the table's lock.
QString DrawKeySql(const Db &db, const QString &table, Params &params);
// Notes `key` as given by the table, inside the transaction that inserts its row.
void NoteKeyGiven(Db &db, const QString &table, qint64 key);

// A text as a bound value that is never NULL: Qt binds a null QString (QString(), or the
// trimmed form of an empty text) as NULL, which no "column = ?" test and no text column of a
// document row should get where the program means an empty text.
QString NotNullText(const QString &text);

// "(?,?,?),(?,?,?)": `rows` copies of one row of a VALUES list or a multi-row insert, `row`
// being its text with the parentheses ("?,?,?" or "cast(? as integer),?").
QString RepeatedRows(const QString &row, int rows);

// Rows of one table and column list inserted several to a statement: a bill of many lines costs
// one statement (on PostgreSQL one round trip) per batch instead of one per line. The caller's
// transaction holds the rows together; add() runs every full batch, flush() the rest.
class RowBatch {
public:
    RowBatch(Db &db, const QString &table, const QStringList &columns);
    void add(Params row);
    void flush();

private:
    Db &db_;
    QString head_; // "insert into table(columns) values"
    QString row_;  // "?,?,…"
    int width_;
    int batch_;
    Params pending_;
    int rows_ = 0;
};

// count(field) of the rows matching `where`.
int GetRecordCount(Db &db, const QString &table, const QString &field, const QString &where,
                   const Params &params = {});

// First column of the first row of a complete statement; "" for no row or NULL.
QString GetSQLValue(Db &db, const QString &sql, const Params &params = {});

// One column of the visible settings rows of a grid, in order, joined with ",".
QString GetGridSettingList(Db &db, const QString &gridKey, const QString &settingsTable,
                           const QString &column);

// Field names of a result, joined with ",".
QString GetDatasetFieldNames(const Query &dataset);

// Typed text inside a LIKE pattern, taken literally: "%", "_" and "\\" are escaped with "\\", so
// the pattern goes with "escape '\\'". A typed "%" must never widen a search, or a delete.
QString LikeEscaped(const QString &text);
// The pattern that finds the text anywhere: "%" + LikeEscaped(text) + "%".
QString LikeContains(const QString &text);
// "column contains the bound pattern, letters compared without regard to case", for a value
// made by LikeContains (or LikeEscaped). upper() on both sides: SQLite's LIKE ignores case only
// for ASCII letters and PostgreSQL's not at all; the user names and captions searched here were
// always compared without case.
QString SqlLikeNoCase(const QString &column);
// The same test in the cheaper form of the engine: on SQLite, LIKE itself compares ASCII letters
// without regard to case and upper() folds ASCII letters only, so "column like ?" gives the same
// answer without two calls of upper() per column and row (a search over 48 columns of a year's
// lines spent half its time in them). PostgreSQL keeps upper() on both sides.
QString SqlLikeNoCase(const QString &column, Engine engine);

// Pieces between delimiters, untrimmed; an empty text gives no piece, a trailing delimiter
// adds no empty last piece, empty pieces elsewhere stay.
QStringList SplitString(const QString &text, QChar delimiter);
QStringList SplitByComma(const QString &text);
// Blank-separated words; runs of blanks collapse. An empty text gives one empty entry.
QStringList SplitBySpace(const QString &text);

// A key as grids and fields carry it: the trimmed text read as a whole number; nothing when it is
// not one (the empty cell of a row without a record).
std::optional<qint64> KeyFromText(const QString &text);

// The text without the blanks around it, as typed values and stored parameters were always
// trimmed: every control character and space at either end, nothing else (a full-width space
// stays).
QString TrimBlanks(const QString &text);

} // namespace vorda
