#include "bills/LineEditors.h"

#include "base/SqlValues.h"
#include "bills/BillStore.h"
#include "bills/LineCells.h"

namespace vorda {

namespace {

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
    if (key == QLatin1String("FDESCRIPTION"))
        return true;
    for (int n = 2; n <= 9; ++n)
        if (key == QStringLiteral("FDESCRIPTION%1").arg(n))
            return true;
    return false;
}

// The distinct values of one column of the products (source "1") or of the past lines ("2",
// "3"), optionally narrowed by one more condition on the row.
QStringList productOrLineValues(Db &db, const LineComboContext &c, const QString &column,
                                const QString &condition, const Params &conditionParams)
{
    QString from;
    QStringList where;
    Params params;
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
    if (key == QLatin1String("FNAME"))
        return productOrLineValues(db, c, QStringLiteral("fname"), QString(), {});
    if (key == QLatin1String("FXINGHAO")) {
        if (c.description.isEmpty())
            return productOrLineValues(db, c, QStringLiteral("fxinghao"), QString(), {});
        return productOrLineValues(db, c, QStringLiteral("fxinghao"),
                                   QStringLiteral(" ") + SqlLikeNoCase(QStringLiteral("FName")),
                                   {LikeContains(c.description)});
    }
    if (key == QLatin1String("FGUIGE")) {
        if (c.productName.isEmpty())
            return productOrLineValues(db, c, QStringLiteral("fguige"), QString(), {});
        return productOrLineValues(db, c, QStringLiteral("fguige"),
                                   QStringLiteral(" upper(fxinghao)=upper(?)"),
                                   {c.productName.toUpper()});
    }
    if (key == QLatin1String("FUNIT") || key == QLatin1String("FUNIT2"))
        return firstColumn(db, QStringLiteral("select FName from cqUnit order by FItemID"));
    if (key == QLatin1String("FCOLOR"))
        return firstColumn(db, QStringLiteral("select FName from cqColor order by FItemID"));
    if (key == QLatin1String("FPACK"))
        return firstColumn(db, QStringLiteral("select FName from cqPack order by FItemID"));
    if (key == QLatin1String("FCOMPANY"))
        return firstColumn(db, QStringLiteral("select distinct(fcompany) as fcompany from ") +
                                   c.lineTable);
    if (key == QLatin1String("FSTOCKPLACE"))
        return firstColumn(db, QStringLiteral("select distinct(fname) as fstockplace from "
                                              "cqstockplace order by fname"));
    // A dimension of the 规格 offers the dimensions typed before in its place.
    static const QStringList dimensions = {"FGUIGE1", "FGUIGE2", "FGUIGE3", "FGUIGE4", "FGUIGE5"};
    if (c.dimensionLists && dimensions.contains(key))
        return firstColumn(db, QStringLiteral("select distinct(%1) as fname from %2 where %1<>'' "
                                              "order by %1")
                                   .arg(key.toLower(), c.lineTable));
    if (c.remSaleMemo == QLatin1String("1") && isLineNote(key)) {
        const QString column = key.toLower();
        return firstColumn(db, QStringLiteral("select distinct(%1) as fname from %2 order by %1")
                                   .arg(column, c.lineTable));
    }
    return {};
}

const std::vector<ProductDropColumn> &ProductDropColumns()
{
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
    if (xsdqslzy == QLatin1String("1")) {
        sql = QStringLiteral("select FMODELID,FBIANMA,FXINGHAOPYM,FNAME,FXINGHAO,FGUIGE "
                             "from cqproduct order by FXINGHAOPYM");
    } else if (xsdqslzy == QLatin1String("2") || xsdqslzy == QLatin1String("3")) {
        sql = QStringLiteral("select '' as FMODELID,FBIANMA,FXINGHAOPYM,FNAME,FXINGHAO,FGUIGE "
                             "from ") +
              lineTable;
        if (xsdqslzy == QLatin1String("3")) {
            sql += QStringLiteral(" where ") + SqlLikeNoCase(QStringLiteral("FCS"));
            params << LikeContains(customer);
        }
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
