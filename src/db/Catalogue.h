#pragma once
// The tables and columns of the database, kept as data. The DDL of both engines is produced from
// this one list, so a new database and the upgrade of an older one can never disagree.

#include "base/Db.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vorda {

enum class ColType {
    Integer,  // integer
    Float,    // double precision / REAL
    Text,     // varchar(width) / text when width is 0 (TEXT on SQLite)
    Date,     // a day: date / TEXT "yyyy-MM-dd"
    DateTime, // a moment: timestamp(0) / TEXT "yyyy-MM-dd HH:mm:ss"
    Memo,     // long text
    Blob,     // bytea / BLOB
    AutoKey,  // key assigned by the database (identity / INTEGER PRIMARY KEY AUTOINCREMENT)
};

struct ColumnDef {
    QString name;
    ColType type = ColType::Text;
    int width = 0;           // text columns only; 0 = no declared width
    QString defaultSql;      // SQL literal valid on both engines; empty = no default
    bool defaultNow = false; // the current local date and time
    bool addedByUpgrade = false;

    ColumnDef up() const
    {
        ColumnDef c = *this;
        c.addedByUpgrade = true;
        return c;
    }
    ColumnDef def(const QString &literal) const
    {
        ColumnDef c = *this;
        c.defaultSql = literal;
        return c;
    }
};

struct IndexDef {
    QString name;
    QStringList columns; // column names or expressions (program constants)
    bool unique = false;
    QString where; // a partial index: only rows matching this condition (program constant)
    // Made on SQLite only: an index that SQLite needs and PostgreSQL's planner would misuse.
    bool sqliteOnly = false;
    // Made on PostgreSQL only: written in terms SQLite does not know (an operator class).
    bool postgresOnly = false;
};

// Whether the index belongs in a database of this engine.
inline bool IndexOnEngine(const IndexDef &ix, bool postgres)
{
    return postgres ? !ix.sqliteOnly : !ix.postgresOnly;
}

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey; // empty when the key is an AutoKey column or there is none
    std::vector<IndexDef> indexes;
    bool createdByUpgrade = false; // the upgrade creates the whole table when it is missing

    const ColumnDef *column(const QString &name) const; // case-insensitive; nullptr if absent
    bool hasColumn(const QString &name) const { return column(name) != nullptr; }
    // The automatic key column, or an empty text.
    QString autoKey() const;
};

// Every table of the database, in creation order.
const std::vector<TableDef> &SchemaCatalogue();

// Indexes that earlier releases created and the upgrade drops: each lies under a wider index of
// the catalogue that serves every statement it served, and only costs time at every save.
const QStringList &ObsoleteIndexes();
// Tables SQLite keeps in the order of their unique key ("without rowid", the key as primary
// key; the catalogue's unique index is PostgreSQL's alone).
const QStringList &SqliteKeyOrderedTables();
// The table of that name (case-insensitive), or nullptr.
const TableDef *FindTableDef(const QString &name);

// The table as an older release created it: without the columns the upgrade adds, without
// indexes (but the key of a table SQLite keeps in the order of its key).
TableDef OlderShape(const TableDef &table);

// Figures PostgreSQL's planner keeps on columns taken together (made on PostgreSQL only; SQLite
// has no such thing). Without them the planner multiplies the counts of distinct values of each
// column and expects a tenth of the table's lines as groups: a grouping that makes a few thousand
// groups of a million lines is then planned for a hundred thousand, in one process, instead of
// in parallel.
struct StatisticsDef {
    QString name;
    QString table;
    QStringList columns; // column names (program constants)
};
const std::vector<StatisticsDef> &SchemaStatistics();
QString CreateStatisticsSql(const StatisticsDef &statistics);

// A saved print query or list query of the database.
struct ViewDef {
    QString name;
    QString (*selectSql)(const Db &db); // the select the view stands for, on this engine
};
const std::vector<ViewDef> &SchemaViews();

// --- DDL for one engine ---
// Type (with default) of a column as "alter table … add <name> <this>" and "create table" take it.
QString ColumnTypeSql(const Db &db, const ColumnDef &col);
QString CreateTableSql(const Db &db, const TableDef &table);
QString CreateIndexSql(const TableDef &table, const IndexDef &index, bool ifNotExists = false);
QString AddColumnSql(const Db &db, const TableDef &table, const ColumnDef &col);
QString CreateViewSql(const Db &db, const ViewDef &view);

} // namespace vorda
