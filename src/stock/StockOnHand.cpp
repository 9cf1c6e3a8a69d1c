#include "stock/StockOnHand.h"

#include "base/BillStatus.h"
#include "base/Numbers.h"
#include "base/SqlValues.h"
#include "reports/ProductReport.h"

#include <algorithm>

namespace vorda {

namespace {

constexpr StockDim kDims[kStockDimCount] = {
    StockDim::Name, StockDim::Xinghao, StockDim::Guige, StockDim::Color,     StockDim::Pack,
    StockDim::Unit, StockDim::BatchNo, StockDim::Stock, StockDim::StockPlace};

QString column(StockDim dim)
{
    return QString::fromLatin1(StockDimColumn(dim));
}

// The stored product names that pass `test` (on n.x), walked along the (fxinghao, fguige) index
// from name to name: a product's lines are then read by index seeks, not by a pass over every
// line of the history.
QString storedNames(const QString &test)
{
    return QStringLiteral(
               "with recursive n(x) as (select min(fxinghao) from cqstockbill union all "
               "select (select min(fxinghao) from cqstockbill where fxinghao>n.x) from n "
               "where n.x is not null), m(x) as (select x from n where n.x is not null and ") +
           test + QStringLiteral(") ");
}

} // namespace

QString StockLineCounts(const QString &alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral(" coalesce(%1FBillStatus,'')<>?").arg(prefix);
}

Params StockLineCountsParams()
{
    return {QString::fromUtf8(kStatusVoid)};
}

const char *StockDimColumn(StockDim dim)
{
    static const char *const columns[kStockDimCount] = {"fname",    "fxinghao", "fguige",
                                                        "fcolor",   "fpack",    "funit",
                                                        "fbatchno", "fstock",   "fstockplace"};
    return columns[static_cast<int>(dim)];
}

bool GroupsBy(StockGrouping grouping, StockDim dim)
{
    switch (grouping) {
    case StockGrouping::All:
        return true;
    case StockGrouping::NoBatch:
        return dim != StockDim::BatchNo;
    case StockGrouping::NoPackColour:
        return dim != StockDim::Color && dim != StockDim::Pack;
    case StockGrouping::NoPlace:
        return dim != StockDim::Stock && dim != StockDim::StockPlace;
    case StockGrouping::WarehouseOnly:
        break;
    }
    return dim == StockDim::Name || dim == StockDim::Xinghao || dim == StockDim::Guige ||
           dim == StockDim::Unit;
}

QString StockOnHandSql(StockGrouping grouping, const StockFilter &filter)
{
    QStringList shown;
    QStringList keys;
    for (StockDim d : kDims) {
        if (!GroupsBy(grouping, d))
            continue;
        shown << QStringLiteral("min(trim(coalesce(%1,'')))").arg(column(d));
        keys << ProductTextKey(column(d));
    }
    const QString typedName = filter.xinghao.trimmed();
    const QString typedGuige = filter.guige.trimmed();
    QString sql;
    if (!typedName.isEmpty())
        sql = storedNames(SqlLikeNoCase(QStringLiteral("n.x")));
    sql += QStringLiteral("select ") + shown.join(QStringLiteral(", ")) +
           QStringLiteral(", sum(fqty) from cqstockbill where") + StockLineCounts();
    if (!typedName.isEmpty())
        sql += QStringLiteral(" and fxinghao in (select x from m)");
    if (!typedGuige.isEmpty())
        sql += QStringLiteral(" and ") + SqlLikeNoCase(QStringLiteral("fguige"));
    // The key of the name and the size lead the grouping: the order of the rows.
    sql += QStringLiteral(" group by ") + keys.join(QStringLiteral(", ")) +
           QStringLiteral(" order by ") + keys.join(QStringLiteral(", "));
    return sql;
}

Params StockOnHandParams(const StockFilter &filter)
{
    Params params;
    const QString typedName = filter.xinghao.trimmed();
    const QString typedGuige = filter.guige.trimmed();
    if (!typedName.isEmpty())
        params << LikeContains(typedName);
    params << StockLineCountsParams();
    if (!typedGuige.isEmpty())
        params << LikeContains(typedGuige);
    return params;
}

std::vector<StockOnHandRow> StockOnHand(Db &db, StockGrouping grouping, const StockFilter &filter)
{
    Query q = db.query(StockOnHandSql(grouping, filter), StockOnHandParams(filter));
    std::vector<StockOnHandRow> rows;
    while (q.next()) {
        StockOnHandRow row;
        int c = 0;
        for (StockDim d : kDims)
            if (GroupsBy(grouping, d))
                row.texts[static_cast<int>(d)] = q.text(c++);
        row.qty = q.value(c).toDouble();
        rows.push_back(std::move(row));
    }
    return rows;
}

double ProductStockOnHand(Db &db, const QString &xinghao, const QString &guige)
{
    // A named product's lines are found through its stored names; the lines without a name
    // (NULL among them) are read as they are.
    const bool named = !xinghao.trimmed().isEmpty();
    QString sql;
    Params params;
    if (named) {
        sql = storedNames(ProductTextKey(QStringLiteral("n.x")) + QStringLiteral("=upper(?)"));
        params << xinghao.trimmed();
    }
    sql += QStringLiteral("select coalesce(sum(fqty),0) from cqstockbill where") +
           StockLineCounts() + ProductMatchCondition();
    if (named)
        sql += QStringLiteral(" and fxinghao in (select x from m)");
    params << StockLineCountsParams() << ProductMatchParams(xinghao, guige);
    Query q = db.query(sql, params);
    return q.next() ? q.value(0).toDouble() : 0;
}

} // namespace vorda

namespace vorda {

bool ShownStockIsZero(const QString &shownQty)
{
    bool ok = false;
    const double value = StrToNum(shownQty, &ok);
    return shownQty.trimmed().isEmpty() || (ok && value == 0);
}

int StockFooterDecimals(const QString &qtyMask, const QString &amountMask)
{
    const int d = static_cast<int>(std::max(qtyMask.size(), amountMask.size())) - 2;
    return d < 1 ? 2 : d;
}

} // namespace vorda
