#include "reports/ProductReport.h"

#include "base/SqlValues.h"

namespace vorda {

std::vector<ReportRow> ProductReportQuery::summary(const DateRange &range,
                                                   const QString &nameFilter,
                                                   const QString &guigeFilter) const
{
    // The lines are summed by their texts as stored first (as the product index orders them),
    // and only those few groups are then joined into products: the product-text forms are worked
    // out once per stored spelling, not once per line.
    QString inner =
        QStringLiteral("select fname, fxinghao, fguige, sum(fqty) as q, sum(famount) as "
                       "a, sum(fqty*(fprice-fgrcb)) as p from %1")
            .arg(ReportTableName(table_)) +
        CountingLinesWhere();
    Params params = CountingLinesParams(range);
    const QString typedName = nameFilter.trimmed();
    if (!typedName.isEmpty()) {
        inner += QStringLiteral(" and ") + SqlLikeNoCase(QStringLiteral("fxinghao"));
        params << LikeContains(typedName);
    }
    const QString typedGuige = guigeFilter.trimmed();
    if (!typedGuige.isEmpty()) {
        inner += QStringLiteral(" and ") + SqlLikeNoCase(QStringLiteral("fguige"));
        params << LikeContains(typedGuige);
    }
    inner += QStringLiteral(" group by fname, fxinghao, fguige");
    const QString name = ProductTextKey(QStringLiteral("fname"));
    const QString xinghao = ProductTextKey(QStringLiteral("fxinghao"));
    const QString guige = ProductTextKey(QStringLiteral("fguige"));
    const QString sql =
        QStringLiteral("select min(trim(coalesce(fname,''))), "
                       "min(trim(coalesce(fxinghao,''))), "
                       "min(trim(coalesce(fguige,''))), sum(q), sum(a), sum(p) "
                       "from (") +
        inner +
        QStringLiteral(") g group by %1, %2, %3 order by 1, 2, 3").arg(name, xinghao, guige);
    Query q = db_.query(sql, params);
    std::vector<ReportRow> rows;
    while (q.next())
        rows.push_back({{q.text(0), q.text(1), q.text(2), q.value(3).toDouble(),
                         q.value(4).toDouble(), q.value(5).toDouble()},
                        0});
    return rows;
}

} // namespace vorda
