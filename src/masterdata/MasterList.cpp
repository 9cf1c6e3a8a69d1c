/*
 * Defines the product, customer and staff list sources and turns a source into select statements.
 * MasterListColumns reads the visible layout rows of the source's grid key and maps each field to
 * the catalogue's spelling, or NULL when the table has no such column. selectFrom puts those
 * columns before the row-as-read columns and records where the latter begin. MasterNodeListSql
 * binds one class key to the node filter. MasterSearchSql adds one parenthesised or-group per
 * typed word, so every word must match some search column.
 */
#include "masterdata/MasterList.h"

#include "base/SqlValues.h"
#include "db/Catalogue.h"
#include "masterdata/PersonBooks.h"
#include "masterdata/ProductRecord.h"

namespace vorda {

// Built once on first call and returned by reference; the values fill MasterListSource in
// declaration order: table, grid key, key column, node filter, node order, search filter, search
// columns, search order, naming.
const MasterListSource &ProductListSource()
{
    static const MasterListSource source{
        QStringLiteral("cqproduct"),
        QStringLiteral("cqproduct"),
        QStringLiteral("FModelID"),
        QStringLiteral("fhide=0 and FClassID=?"),
        QStringLiteral("findex,FModelID asc"),
        QStringLiteral("fhide=0"),
        {QStringLiteral("FName"), QStringLiteral("FBianma"), QStringLiteral("ftiaoma"),
         QStringLiteral("FXinghao"), QStringLiteral("FGuige")},
        // As expressions: SQLite would otherwise walk the whole name index to spare the sort
        // of the few rows found, several times slower; empty and missing texts sort alike.
        QStringLiteral("coalesce(fxinghao,'') asc,coalesce(fguige,'') asc"),
        kProductNaming,
    };
    return source;
}

// Class rows share this table with FParentID 0, so both filters leave them out; with a node key of
// 0 the node filter finds nothing, since FParentID<>0 and FParentID=0 cannot both hold.
const MasterListSource &CustomerListSource()
{
    static const MasterListSource source{
        QStringLiteral("picuslink"),
        QStringLiteral("picuslink"),
        QStringLiteral("FItemID"),
        QStringLiteral("FParentID<>0 and fhide=0 and FParentID=?"),
        QStringLiteral("findex,FItemID asc"),
        QStringLiteral("FParentID<>0 and fhide=0"),
        {QStringLiteral("fname"), QStringLiteral("fphone"), QStringLiteral("FBianma"),
         QStringLiteral("faddress"), QStringLiteral("fcity"), QStringLiteral("fprovince"),
         QStringLiteral("fcountry"), QStringLiteral("flinker"), QStringLiteral("ffax"),
         QStringLiteral("flinkerphone")},
        QStringLiteral("FItemID asc"),
        PersonNaming(PersonBook::Customers),
    };
    return source;
}

// Same shape as the customer source, over piperlink, with the name and three phone columns as
// search columns.
const MasterListSource &StaffListSource()
{
    static const MasterListSource source{
        QStringLiteral("piperlink"),
        QStringLiteral("piperlink"),
        QStringLiteral("FItemID"),
        QStringLiteral("FParentID<>0 and fhide=0 and FParentID=?"),
        QStringLiteral("findex,FItemID asc"),
        QStringLiteral("FParentID<>0 and fhide=0"),
        {QStringLiteral("fname"), QStringLiteral("ffamilyphone"), QStringLiteral("fxiaolingtong"),
         QStringLiteral("fmobile")},
        QStringLiteral("FItemID asc"),
        PersonNaming(PersonBook::Staff),
    };
    return source;
}

QStringList MasterListColumns(Db &db, const MasterListSource &source)
{
    // With no catalogue entry for the table, every layout row becomes NULL, so the column count
    // still matches the layout.
    const TableDef *table = FindTableDef(source.table);
    QStringList columns;
    // Hidden layout rows are skipped; findex gives the column order the grid's captions follow.
    Query q = db.query(QStringLiteral("select ffieldname from picxGridsetting where ftablename=? "
                                      "and fhide=0 order by findex asc"),
                       {source.gridKey});
    while (q.next()) {
        // Trimmed before the lookup, so a padded field name still finds its column.
        const QString field = q.text(0).trimmed();
        const ColumnDef *c = table ? table->column(field) : nullptr;
        // The catalogue's spelling: only names the program knows become statement text.
        columns << (c ? c->name : QStringLiteral("NULL"));
    }
    return columns;
}

namespace {

// "select <layout columns>,<the row as read> from table"; the statement's shownFrom set.
QString selectFrom(Db &db, const MasterListSource &source, ListStatement &s)
{
    // shownFrom is the count of layout columns: with 3 of them, the row-as-read columns sit at
    // indexes 3 and on.
    const QStringList columns = MasterListColumns(db, source);
    s.shownFrom = static_cast<int>(columns.size());
    // A key without layout rows shows no column; the row as read still holds the key.
    return QStringLiteral("select ") +
           (columns.isEmpty() ? QString() : columns.join(QLatin1Char(',')) + QLatin1Char(',')) +
           ShownRowColumns(source.naming) + QStringLiteral(" from ") + source.table;
}

} // namespace

ListStatement MasterNodeListSql(Db &db, const MasterListSource &source, int nodeKey)
{
    ListStatement s;
    // selectFrom runs first and sets s.shownFrom before the statement text is stored.
    s.sql = selectFrom(db, source, s) + QStringLiteral(" where ") + source.nodeWhere +
            QStringLiteral(" order by ") + source.nodeOrder;
    // The single bound value, for the one '?' in nodeWhere.
    s.params = {nodeKey};
    return s;
}

std::optional<ListStatement> MasterSearchSql(Db &db, const MasterListSource &source,
                                             const QString &typed)
{
    const QString text = typed.trimmed();
    // A blank search yields no statement rather than one that matches every row.
    if (text.isEmpty())
        return std::nullopt;
    ListStatement s;
    QStringList groups;
    // Each word binds one value per search column, in the order of its tests: two words over the
    // five product columns give 10 values.
    for (const QString &word : SplitBySpace(text)) {
        QStringList tests;
        for (const QString &column : source.searchColumns) {
            tests << SqlLikeNoCase(column);
            // The word is a bound value, never statement text.
            s.params << LikeContains(word);
        }
        groups << QLatin1Char('(') + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    // The groups are joined with "and": each word must match, each in any one column.
    s.sql = selectFrom(db, source, s) + QStringLiteral(" where ") + source.searchWhere +
            QStringLiteral(" and ") + groups.join(QStringLiteral(" and ")) +
            QStringLiteral(" order by ") + source.searchOrder;
    return s;
}

} // namespace vorda
