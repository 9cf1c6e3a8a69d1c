#include "stock/StockOnHand.h"

#include "base/BillStatus.h"
#include "base/CarriedTotals.h"
#include "base/Numbers.h"
#include "base/SqlValues.h"
#include "lists/ProductTexts.h"

#include <algorithm>
#include <map>

namespace vorda {

namespace {

// The order of the key of the stock totals (cqstocktotal): name and size first, as the rows are
// listed.
constexpr StockDim kIndexOrder[kStockDimCount] = {
    StockDim::Xinghao, StockDim::Guige,      StockDim::Name,  StockDim::Unit, StockDim::BatchNo,
    StockDim::Stock,   StockDim::StockPlace, StockDim::Color, StockDim::Pack};

QString column(StockDim dim)
{
    return QString::fromLatin1(StockDimColumn(dim));
}

// The totals rows that hold counted lines: a row whose lines were all removed, voided or moved
// to another key stays with no line and no quantity.
QString stockTotalsWhere()
{
    return QStringLiteral(" from ") + QLatin1String(kStockTotals) +
           QStringLiteral(" where FLines>0");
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
    // The carried stock totals hold every stock line's quantity by the texts as stored (NULL as
    // empty), counted as stock on hand counts them: some thousands of rows whatever the length
    // of the history. They are grouped here by the option's dimensions, and the groups then
    // merged by the product rule.
    QStringList columns;
    for (StockDim d : kIndexOrder)
        if (GroupsBy(grouping, d))
            columns << column(d);
    QString sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(", sum(FQty)") + stockTotalsWhere();
    if (!filter.xinghao.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + SqlLikeNoCase(QStringLiteral("fxinghao"));
    if (!filter.guige.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + SqlLikeNoCase(QStringLiteral("fguige"));
    return sql + QStringLiteral(" group by ") + columns.join(QStringLiteral(", "));
}

QString StockTextKey(const QString &text)
{
    // Blanks at either end and the case of a-z aside, NULL read as empty.
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    QString key = text.mid(from, to - from);
    for (QChar &c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

Params StockOnHandParams(const StockFilter &filter)
{
    Params params;
    const QString typedName = filter.xinghao.trimmed();
    const QString typedGuige = filter.guige.trimmed();
    if (!typedName.isEmpty())
        params << LikeContains(typedName);
    if (!typedGuige.isEmpty())
        params << LikeContains(typedGuige);
    return params;
}

std::vector<StockOnHandRow> StockOnHand(Db &db, StockGrouping grouping, const StockFilter &filter)
{
    std::vector<StockDim> dims;
    for (StockDim d : kIndexOrder)
        if (GroupsBy(grouping, d))
            dims.push_back(d);
    // Rows by key: the keys of the dimensions in the order the rows are listed (name, size, then
    // the others), each row showing the least of its trimmed texts.
    std::map<QStringList, StockOnHandRow> merged;
    Query q = db.query(StockOnHandSql(grouping, filter), StockOnHandParams(filter));
    while (q.next()) {
        QStringList key;
        std::array<QString, kStockDimCount> texts;
        for (size_t c = 0; c < dims.size(); ++c) {
            const QString stored = q.text(static_cast<int>(c));
            key << StockTextKey(stored);
            texts[static_cast<int>(dims[c])] = stored.trimmed();
        }
        auto [it, added] = merged.try_emplace(key);
        StockOnHandRow &row = it->second;
        for (StockDim d : dims) {
            QString &shown = row.texts[static_cast<int>(d)];
            const QString &text = texts[static_cast<int>(d)];
            if (added || text < shown)
                shown = text;
        }
        row.qty += q.value(static_cast<int>(dims.size())).toDouble();
    }
    std::vector<StockOnHandRow> rows;
    rows.reserve(merged.size());
    for (auto &[key, row] : merged)
        rows.push_back(std::move(row));
    return rows;
}

double ProductStockOnHand(Db &db, const QString &xinghao, const QString &guige)
{
    Query q = db.query(QStringLiteral("select coalesce(sum(FQty),0)") + stockTotalsWhere() +
                           ProductMatchCondition(),
                       ProductMatchParams(xinghao, guige));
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
