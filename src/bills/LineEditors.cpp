/*
 * Picks a line cell's editor kind from the layout's editor type and the field, and fills drop-down
 * lists from the product, unit, colour, pack and bin tables or from the bill kind's past lines.
 * Under source "2" the past products come from pastProducts, which reads either the carried stock
 * totals, an index walk or a plain group by, and are then filtered and sorted in memory. Every
 * other list is one select, built by productOrLineValues or run through firstColumn.
 */
#include "bills/LineEditors.h"

#include "base/CarriedTotals.h"

#include "base/SqlValues.h"
#include "bills/BillStore.h"
#include "bills/LineCells.h"
#include "db/IndexWalk.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace vorda {

namespace {

// Only column 0 of each row is taken, as text; no row gives an empty list.
QStringList firstColumn(Db &db, const QString &sql, const Params &params = {})
{
    QStringList items;
    Query q = db.query(sql, params);
    while (q.next())
        items << q.text(0);
    return items;
}

bool isLineNote(const QString &key)
{
    // Only the bare name and the suffixes 2 to 9 match, so "FDESCRIPTION1" and "FDESCRIPTION10"
    // are no line notes.
    if (key == QLatin1String("FDESCRIPTION"))
        return true;
    for (int n = 2; n <= 9; ++n)
        if (key == QStringLiteral("FDESCRIPTION%1").arg(n))
            return true;
    return false;
}

// A product as the past lines hold it.
struct PastProduct {
    QString pinyin, code, description, name, size;
};

// The distinct products of every past line of `lineTable`, in pinyin order. Where the table has
// the past-product index they are walked key by key: a long history costs one index seek per
// product, not a read of every line.
std::vector<PastProduct> pastProducts(Db &db, const QString &lineTable)
{
    // The columns are listed in PastProduct's field order, so text(0..4) fill pinyin, code,
    // description (FNAME), name (FXINGHAO) and size (FGUIGE).
    const QString columns = QStringLiteral("FXINGHAOPYM,FBIANMA,FNAME,FXINGHAO,FGUIGE");
    std::vector<PastProduct> products;
    auto take = [&products](const Query &q) {
        products.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)});
    };
    const QString key = QString::fromLatin1(kPastProductKey);
    // The line table name is compared without case; only the stock bills read the totals.
    if (lineTable.compare(QLatin1String("cqstockbill"), Qt::CaseInsensitive) == 0) {
        // The carried stock totals keep every stock line's product texts (NULL as empty), with
        // the number of lines that have them: a few thousand rows whatever the history.
        Query q = db.query(QStringLiteral("select FXinghaoPym, FBianma, FName, FXinghao, FGuige "
                                          "from ") +
                           QLatin1String(kStockTotals) +
                           QStringLiteral(" where FAllLines>0 group by FXinghaoPym, FBianma, "
                                          "FName, FXinghao, FGuige"));
        while (q.next())
            take(q);
    } else if (!HasIndexLedBy(lineTable, key, db.isPg())) {
        // Without the index, one group by over all lines gives each distinct combination of the
        // five columns.
        Query q = db.query(QStringLiteral("select %1 from %2 group by %1").arg(columns, lineTable));
        while (q.next())
            take(q);
    } else {
        for (const QString &k : DistinctColumnValues(db, lineTable, key)) {
            // Each index key is read as the five texts joined by tabs, in PastProduct's order;
            // only a split into exactly five parts is taken as it stands.
            const QStringList parts = k.split(QLatin1Char('\t'));
            if (parts.size() == 5) {
                products.push_back({parts[0], parts[1], parts[2], parts[3], parts[4]});
                continue;
            }
            // A tab typed into one of the texts: the line itself tells them apart.
            Query q = db.query(
                QStringLiteral("select %1 from %2 where %3=? limit 1").arg(columns, lineTable, key),
                {k});
            // A key that finds no line adds no product.
            if (q.next())
                take(q);
        }
    }
    // The three paths return rows in different orders, so all are sorted here by the five texts in
    // turn, pinyin first.
    std::sort(products.begin(), products.end(), [](const PastProduct &a, const PastProduct &b) {
        return std::tie(a.pinyin, a.code, a.description, a.name, a.size) <
               std::tie(b.pinyin, b.code, b.description, b.name, b.size);
    });
    return products;
}

// The distinct non-empty values one text of the past products, those `keep` accepts, sorted.
QStringList pastProductValues(Db &db, const QString &lineTable, QString PastProduct::*text,
                              const std::function<bool(const PastProduct &)> &keep)
{
    QStringList values;
    // A null keep accepts every product; empty texts are skipped before keep is asked.
    for (const PastProduct &p : pastProducts(db, lineTable))
        if (!(p.*text).isEmpty() && (!keep || keep(p)))
            values << p.*text;
    // Sorting before removeDuplicates leaves one entry per text, e.g. one size shared by three
    // product names.
    values.sort();
    values.removeDuplicates();
    return values;
}

// The distinct values of one column of the products (source "1") or of the past lines ("2",
// "3"), optionally narrowed by one more condition on the row.
QStringList productOrLineValues(Db &db, const LineComboContext &c, const QString &column,
                                const QString &condition, const Params &conditionParams)
{
    QString from;
    QStringList where;
    Params params;
    // The caller's condition goes first and source "3"'s customer filter after it, so the params
    // follow the placeholders in the same order.
    if (!condition.isEmpty()) {
        where << condition;
        params << conditionParams;
    }
    if (c.xsdqslzy == QLatin1String("1")) {
        from = QStringLiteral("cqproduct");
    } else if (c.xsdqslzy == QLatin1String("2") || c.xsdqslzy == QLatin1String("3")) {
        from = c.lineTable;
        if (c.xsdqslzy == QLatin1String("3")) {
            where << QStringLiteral(" ") + SqlLikeNoCase(QStringLiteral("FCS"));
            params << LikeContains(c.customer);
        }
    } else {
        return {}; // no source: the list stays empty
    }
    // Naming the distinct column as itself keeps the result column's name, and the database does
    // the sort.
    QString sql = QStringLiteral("select distinct(%1) as %1 from %2").arg(column, from);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by ") + column;
    return firstColumn(db, sql, params);
}

} // namespace

LineEditorKind ChooseLineEditor(const QString &editorType, const QString &field,
                                const QString &remSaleMemo)
{
    // The layout's editor type is checked first, so a FXINGHAOPYM column whose layout names
    // edComboEdit gets a plain combo, not the product drop-down.
    if (editorType == QLatin1String("edFloat"))
        return LineEditorKind::Float;
    if (editorType == QLatin1String("edDateEdit"))
        return LineEditorKind::Date;
    if (editorType == QLatin1String("edEditBtn"))
        return LineEditorKind::EditBtn;
    if (editorType == QLatin1String("edComboEdit"))
        return LineEditorKind::Combo;
    const QString key = FieldKey(field);
    if (key == QLatin1String("FXINGHAOPYM"))
        return LineEditorKind::GridDropDown;
    if (remSaleMemo == QLatin1String("1") && isLineNote(key))
        return LineEditorKind::Combo;
    return LineEditorKind::Default;
}

QStringList LineComboItems(Db &db, const QString &field, const LineComboContext &c)
{
    const QString key = FieldKey(field);
    // Under "2" only these three fields use the in-memory past products; any other field falls
    // through to the lists below.
    if (c.xsdqslzy == QLatin1String("2")) {
        // All past lines: the lists are the distinct products' texts.
        if (key == QLatin1String("FNAME"))
            return pastProductValues(db, c.lineTable, &PastProduct::description, {});
        if (key == QLatin1String("FXINGHAO"))
            return pastProductValues(
                db, c.lineTable, &PastProduct::name, [&c](const PastProduct &p) {
                    // An empty description is contained in every text, so with no FNAME typed
                    // every name is listed.
                    return p.description.contains(c.description, Qt::CaseInsensitive);
                });
        if (key == QLatin1String("FGUIGE"))
            return pastProductValues(
                db, c.lineTable, &PastProduct::size, [&c](const PastProduct &p) {
                    // Sizes are narrowed by an equal name compared without case, not by
                    // containment as names are by description.
                    return c.productName.isEmpty() ||
                           p.name.compare(c.productName, Qt::CaseInsensitive) == 0;
                });
    }
    if (key == QLatin1String("FNAME"))
        return productOrLineValues(db, c, QStringLiteral("fname"), QString(), {});
    // Under sources "1" and "3" the same narrowing runs in SQL, through SqlLikeNoCase and
    // LikeContains on FName.
    if (key == QLatin1String("FXINGHAO")) {
        if (c.description.isEmpty())
            return productOrLineValues(db, c, QStringLiteral("fxinghao"), QString(), {});
        return productOrLineValues(db, c, QStringLiteral("fxinghao"),
                                   QStringLiteral(" ") + SqlLikeNoCase(QStringLiteral("FName")),
                                   {LikeContains(c.description)});
    }
    if (key == QLatin1String("FGUIGE")) {
        // With no product name every size is listed; otherwise both sides are upper-cased so the
        // match ignores case.
        if (c.productName.isEmpty())
            return productOrLineValues(db, c, QStringLiteral("fguige"), QString(), {});
        return productOrLineValues(db, c, QStringLiteral("fguige"),
                                   QStringLiteral(" upper(fxinghao)=upper(?)"),
                                   {c.productName.toUpper()});
    }
    // Units, colours and packs ignore the source and keep their tables' FItemID order; both unit
    // fields share one list.
    if (key == QLatin1String("FUNIT") || key == QLatin1String("FUNIT2"))
        return firstColumn(db, QStringLiteral("select FName from cqUnit order by FItemID"));
    if (key == QLatin1String("FCOLOR"))
        return firstColumn(db, QStringLiteral("select FName from cqColor order by FItemID"));
    if (key == QLatin1String("FPACK"))
        return firstColumn(db, QStringLiteral("select FName from cqPack order by FItemID"));
    // Company names are the line table's distinct values, with no order asked.
    if (key == QLatin1String("FCOMPANY"))
        return firstColumn(db, QStringLiteral("select distinct(fcompany) as fcompany from ") +
                                   c.lineTable);
    if (key == QLatin1String("FSTOCKPLACE"))
        return firstColumn(db, QStringLiteral("select distinct(fname) as fstockplace from "
                                              "cqstockplace order by fname"));
    // A dimension of the 规格 offers the dimensions typed before in its place.
    static const QStringList dimensions = {"FGUIGE1", "FGUIGE2", "FGUIGE3", "FGUIGE4", "FGUIGE5"};
    // An index led by the dimension column is walked for its distinct values; without one, a
    // select reads them, leaving out empty texts.
    if (c.dimensionLists && dimensions.contains(key) &&
        HasIndexLedBy(c.lineTable, key.toLower(), db.isPg()))
        return DistinctColumnValues(db, c.lineTable, key.toLower(), true);
    if (c.dimensionLists && dimensions.contains(key))
        return firstColumn(db, QStringLiteral("select distinct(%1) as fname from %2 where %1<>'' "
                                              "order by %1")
                                   .arg(key.toLower(), c.lineTable));
    // Line notes are listed as the distinct stored values, with no empty note filtered out.
    if (c.remSaleMemo == QLatin1String("1") && isLineNote(key)) {
        const QString column = key.toLower();
        return firstColumn(db, QStringLiteral("select distinct(%1) as fname from %2 order by %1")
                                   .arg(column, c.lineTable));
    }
    return {};
}

const std::vector<ProductDropColumn> &ProductDropColumns()
{
    // One column per text of a LoadProductDropDownItems item, in the same order; width 0 hides the
    // key, pinyin and description columns, and column 1 is the picture.
    static const std::vector<ProductDropColumn> columns = {
        {"内码", false, 0},   {"", true, 23},         {"编码", false, 80},
        {"拼音码", false, 0}, {"产品描述", false, 0}, {"产品名称", false, 150},
        {"规格", false, 100},
    };
    return columns;
}

std::vector<QStringList> LoadProductDropDownItems(Db &db, const QString &lineTable,
                                                  const QString &xsdqslzy, const QString &customer)
{
    QString sql;
    Params params;
    // Each source yields the same seven-text item; the picture text is always empty and only
    // source "1" fills the key.
    if (xsdqslzy == QLatin1String("1")) {
        sql = QStringLiteral("select FMODELID,FBIANMA,FXINGHAOPYM,FNAME,FXINGHAO,FGUIGE "
                             "from cqproduct order by FXINGHAOPYM");
    } else if (xsdqslzy == QLatin1String("2")) {
        std::vector<QStringList> items;
        // Source "2" reuses pastProducts, so it takes the same stock-totals or index path and sort
        // as the combo lists.
        for (const PastProduct &p : pastProducts(db, lineTable))
            items.push_back(
                {QString(), QString(), p.code, p.pinyin, p.description, p.name, p.size});
        return items;
    } else if (xsdqslzy == QLatin1String("3")) {
        sql = QStringLiteral("select '' as FMODELID,FBIANMA,FXINGHAOPYM,FNAME,FXINGHAO,FGUIGE "
                             "from ") +
              lineTable;
        // Grouping the customer's lines by the five texts lists a product bought on many bills
        // once.
        sql += QStringLiteral(" where ") + SqlLikeNoCase(QStringLiteral("FCS"));
        params << LikeContains(customer);
        sql += QStringLiteral(" group by FBIANMA,FXINGHAOPYM,FNAME,FXINGHAO,FGUIGE "
                              "order by FXINGHAOPYM");
    } else {
        return {};
    }
    std::vector<QStringList> items;
    Query q = db.query(sql, params);
    while (q.next())
        items.push_back(
            {q.text(0), QString(), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)});
    return items;
}

} // namespace vorda
