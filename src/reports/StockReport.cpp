#include "reports/StockReport.h"

#include "base/CarriedTotals.h"
#include "base/Numbers.h"
#include "base/RowReader.h"
#include "base/SqlValues.h"
#include "reports/ProductReport.h"
#include "stock/StockOnHand.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vorda {

namespace {

const char *const kAllTypes = "[所有]";

// Groups the database formed by the product texts as stored, merged here by the texts as the
// product reports compare them (ProductTextKeyOf: blanks around, NULL against empty and a–z
// case aside). Grouping on the columns themselves lets the engine walk an index in its order
// instead of sorting every line by expressions, and both engines fold the same letters. Each
// merged group shows the least of its texts, as min() of the trimmed texts would.
template <class Figures> class TextGroups {
public:
    struct Group {
        QStringList texts; // shown
        Figures figures{};
    };

    Figures &add(const QStringList &texts)
    {
        QString key;
        for (const QString &t : texts)
            key += ProductTextKeyOf(t) + QChar(0x1f);
        const auto found = index_.constFind(key);
        if (found != index_.constEnd()) {
            Group &g = groups_[found.value()];
            for (qsizetype i = 0; i < texts.size(); ++i)
                KeepLeastProductText(g.texts[i], texts[i]);
            return g.figures;
        }
        index_.insert(key, groups_.size());
        Group g;
        for (const QString &t : texts)
            g.texts << ProductTextShown(t);
        groups_.push_back(std::move(g));
        return groups_.back().figures;
    }

    // The groups ordered by their shown texts, column by column in the order given.
    std::vector<Group> sorted(const std::vector<int> &order)
    {
        std::sort(groups_.begin(), groups_.end(), [&](const Group &a, const Group &b) {
            for (int c : order)
                if (const int d = QString::compare(a.texts[c], b.texts[c]); d != 0)
                    return d < 0;
            return false;
        });
        index_.clear();
        return std::move(groups_);
    }

private:
    QHash<QString, qsizetype> index_;
    std::vector<Group> groups_;
};

void addFigure(std::optional<double> &sum, const RowView &row, int column)
{
    if (!row.isNull(column))
        sum = sum.value_or(0.0) + row.number(column);
}

std::optional<double> absolute(const std::optional<double> &value)
{
    if (!value)
        return std::nullopt;
    return std::fabs(*value);
}

// " and" + the name and size filters (each only when typed), values appended to `params`.
QString productFilters(const QString &nameColumn, const QString &guigeColumn,
                       const QString &nameFilter, const QString &guigeFilter, Params &params)
{
    QString sql;
    const QString name = nameFilter.trimmed();
    if (!name.isEmpty()) {
        sql += QStringLiteral(" and ") + SqlLikeNoCase(nameColumn);
        params << LikeContains(name);
    }
    const QString guige = guigeFilter.trimmed();
    if (!guige.isEmpty()) {
        sql += QStringLiteral(" and ") + SqlLikeNoCase(guigeColumn);
        params << LikeContains(guige);
    }
    return sql;
}

QString typeList(const std::vector<int> &types)
{
    QStringList ids;
    for (int t : types)
        ids << QString::number(t);
    return ids.join(QLatin1Char(','));
}

QString cellOf(const QString &mask, const std::optional<double> &value)
{
    return value ? FormatFloat(mask, *value) : QString();
}

} // namespace

const std::vector<int> &ReceiptStockTypes()
{
    static const std::vector<int> types = {1, 3, 5};
    return types;
}

const std::vector<int> &IssueStockTypes()
{
    static const std::vector<int> types = {2, 4, 6};
    return types;
}

std::vector<StockFlowRow> StockFlowSummary(Db &db, const DateRange &range,
                                           const QString &nameFilter, const QString &guigeFilter)
{
    // The whole months come from the carried stock flow totals (kept per product texts as
    // stored, type and month by the database's triggers), the days of the first month and
    // of the last from the lines themselves: the opening no longer reads every earlier line.
    // Each part's rows are merged by their texts below, so a product's figures are the sum of
    // its parts; a figure stays empty when no line of any part contributes to it.
    struct Figures {
        std::optional<double> sums[6];
    };
    TextGroups<Figures> groups;
    const auto read = [&](const QString &sql, const Params &params) {
        EachRow(db, sql, params, [&](const RowView &row) {
            Figures &f = groups.add({row.text(0), row.text(1), row.text(2), row.text(3)});
            for (int i = 0; i < 6; ++i)
                addFigure(f.sums[i], row, 4 + i);
        });
    };
    auto sumIf = [](const QString &condition, const char *column) {
        return QStringLiteral("sum(case when %1 then coalesce(%2,0) end)")
            .arg(condition, QString::fromLatin1(column));
    };
    // Opening, receipts, issues: the issues summed with their signs here and made positive
    // after the merge (the ABS is of the product's net issue). The type lists are program
    // constants.
    const auto figures = [&](const QString &before, const QString &within, const char *type,
                             const char *qty, const char *amount) {
        const QString in = within + QStringLiteral(" and %1 in (%2)");
        const QString received = in.arg(QLatin1String(type), typeList(ReceiptStockTypes()));
        const QString issued = in.arg(QLatin1String(type), typeList(IssueStockTypes()));
        return QStringList{sumIf(before, qty),      sumIf(before, amount), sumIf(received, qty),
                           sumIf(received, amount), sumIf(issued, qty),    sumIf(issued, amount)}
            .join(QStringLiteral(", "));
    };
    const QDate firstMonth(range.from.year(), range.from.month(), 1);
    const QDate lastMonth(range.to.year(), range.to.month(), 1);
    const QString fromMonth = MonthOf(range.from.toString(Qt::ISODate));
    const QString toMonth = MonthOf(range.to.toString(Qt::ISODate));

    // The totals: the months before the first (a line with a date stored as empty text is
    // before any date, one without a date is not: "~"), and the months strictly inside the
    // period. A row whose lines were all taken away counts nowhere, not even as a product.
    {
        Params params = {fromMonth, fromMonth, fromMonth, toMonth,   fromMonth,
                         toMonth,   fromMonth, toMonth,   fromMonth, toMonth};
        QString sql = QStringLiteral("select fxinghao, fguige, fname, funit, ") +
                      figures(QStringLiteral("FLines>0 and FMonth<?"),
                              QStringLiteral("FLines>0 and FMonth>? and FMonth<?"), "FType", "FQty",
                              "FAmount") +
                      QStringLiteral(" from ") + QLatin1String(kStockFlowTotals) +
                      QStringLiteral(" where 1=1");
        sql += productFilters(QStringLiteral("fxinghao"), QStringLiteral("fguige"), nameFilter,
                              guigeFilter, params);
        sql += QStringLiteral(" group by fxinghao, fguige, fname, funit having sum(FLines)>0");
        read(sql, params);
    }
    // The lines of the first month, and of the last when it is another one. Grouped in the
    // order of ix_cqstockbill_product_flow, which holds every column read.
    const Params days = DayRangeParams(range);
    const auto lines = [&](const QDate &from, const QDate &to) {
        Params params = {range.from, range.from, days[0], days[1], days[0],
                         days[1],    days[0],    days[1], days[0], days[1]};
        QString sql = QStringLiteral("select fxinghao, fguige, fname, funit, ") +
                      figures(QStringLiteral("fdate<?"), QStringLiteral("fdate>=? and fdate<?"),
                              "ftype", "fqty", "famount") +
                      QStringLiteral(" from cqstockbill where fdate>=? and fdate<? and") +
                      StockLineCounts();
        params << from << to << StockLineCountsParams();
        sql += productFilters(QStringLiteral("fxinghao"), QStringLiteral("fguige"), nameFilter,
                              guigeFilter, params);
        sql += QStringLiteral(" group by fxinghao, fguige, fname, funit");
        read(sql, params);
    };
    lines(firstMonth, firstMonth.addMonths(1));
    if (lastMonth > firstMonth)
        lines(lastMonth, range.to.addDays(1));

    std::vector<StockFlowRow> rows;
    for (auto &g : groups.sorted({0, 1, 2, 3})) {
        const auto &f = g.figures.sums;
        rows.push_back({g.texts[2], g.texts[0], g.texts[1], g.texts[3], f[0], f[1], f[2], f[3],
                        absolute(f[4]), absolute(f[5])});
    }
    return rows;
}

double StockClosing(const QString &opening, const QString &received, const QString &issued)
{
    return StrToNum(opening) + StrToNum(received) - StrToNum(issued);
}

std::vector<QStringList> StockFlowTexts(const std::vector<StockFlowRow> &rows,
                                        const QString &qtyMask, const QString &amountMask,
                                        bool hideZero)
{
    std::vector<QStringList> texts;
    texts.reserve(rows.size());
    for (const StockFlowRow &r : rows) {
        QStringList cells = {r.name,
                             r.xinghao,
                             r.guige,
                             r.unit,
                             cellOf(qtyMask, r.openingQty),
                             cellOf(amountMask, r.openingAmount),
                             cellOf(qtyMask, r.receivedQty),
                             cellOf(amountMask, r.receivedAmount),
                             cellOf(qtyMask, r.issuedQty),
                             cellOf(amountMask, r.issuedAmount)};
        const QString qty = FormatFloat(qtyMask, StockClosing(cells[4], cells[6], cells[8]));
        const QString amount = FormatFloat(amountMask, StockClosing(cells[5], cells[7], cells[9]));
        // Compared as shown: 0.1 + 0.2 − 0.3 is a balance of 0, not a residue of the binary sum.
        if (hideZero && StrToNum(qty) == 0.0 && StrToNum(amount) == 0.0)
            continue;
        cells << qty << amount;
        texts.push_back(std::move(cells));
    }
    return texts;
}

std::vector<StockBillTypeItem> StockBillTypeItems(Db &db, StockDirection direction)
{
    const std::vector<int> &types =
        direction == StockDirection::In ? ReceiptStockTypes() : IssueStockTypes();
    Query q = db.query(QStringLiteral("select FtypeID, FName from cqStockBillType where FtypeID "
                                      "in (?,?,?) order by FtypeID"),
                       {types[0], types[1], types[2]});
    std::vector<StockBillTypeItem> items;
    while (q.next())
        items.push_back({q.value(0).toInt(), q.text(1)});
    return items;
}

std::vector<int> StockTypesToCount(StockDirection direction,
                                   const std::vector<StockBillTypeItem> &items,
                                   const std::vector<bool> &ticked)
{
    std::vector<int> types;
    for (size_t i = 0; i < items.size(); ++i)
        if (i < ticked.size() && ticked[i])
            types.push_back(items[i].typeId);
    if (types.empty())
        for (const StockBillTypeItem &item : items)
            types.push_back(item.typeId);
    if (types.empty())
        types = direction == StockDirection::In ? ReceiptStockTypes() : IssueStockTypes();
    return types;
}

QString StockTypesText(const std::vector<StockBillTypeItem> &items, const std::vector<bool> &ticked)
{
    QStringList names;
    for (size_t i = 0; i < items.size(); ++i)
        if (i < ticked.size() && ticked[i])
            names << items[i].name;
    if (names.isEmpty())
        return QString::fromUtf8(kAllTypes);
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

std::vector<ReportRow> StockGoodsSummary(Db &db, StockDirection direction,
                                         const std::vector<int> &types, const DateRange &range,
                                         const QString &nameFilter, const QString &guigeFilter,
                                         StockGoodsOptions options)
{
    // Grouped in the order of ix_cqstockbill_product_flow, the splits after the product.
    QStringList grouped = {QStringLiteral("fxinghao"), QStringLiteral("fguige"),
                           QStringLiteral("fname"), QStringLiteral("funit")};
    if (!options.ignoreColour)
        grouped << QStringLiteral("fcolor");
    if (!options.ignoreStore)
        grouped << QStringLiteral("fstock") << QStringLiteral("fstockplace");
    // Goods out counts every line by its size, whatever sign it was stored with.
    const bool out = direction == StockDirection::Out;
    const QString qty = out ? QStringLiteral("sum(abs(fqty))") : QStringLiteral("sum(fqty)");
    const QString amount =
        out ? QStringLiteral("sum(abs(famount))") : QStringLiteral("sum(famount)");

    QStringList marks;
    Params params;
    for (int t : types) {
        marks << QStringLiteral("?");
        params << t;
    }
    if (marks.isEmpty())
        return {};
    const QString groupBy = grouped.join(QStringLiteral(", "));
    QString sql = QStringLiteral("select %1, %2, %3 from cqstockbill where ftype in (%4) and "
                                 "fdate>=? and fdate<? and")
                      .arg(groupBy, qty, amount, marks.join(QLatin1Char(','))) +
                  StockLineCounts();
    params << DayRangeParams(range) << StockLineCountsParams();
    sql += productFilters(QStringLiteral("fxinghao"), QStringLiteral("fguige"), nameFilter,
                          guigeFilter, params);
    sql += QStringLiteral(" group by ") + groupBy;
    struct Figures {
        double qty = 0;
        double amount = 0;
    };
    TextGroups<Figures> groups;
    {
        const int n = static_cast<int>(grouped.size());
        QStringList texts;
        texts.reserve(n);
        EachRow(db, sql, params, [&](const RowView &row) {
            texts.clear();
            for (int c = 0; c < n; ++c)
                texts << row.text(c);
            Figures &f = groups.add(texts);
            f.qty += row.number(n);
            f.amount += row.number(n + 1);
        });
    }
    // Shown as description, name, size, unit, colour, warehouse, place; ordered by name, size,
    // description, unit and then the splits.
    std::vector<int> order(grouped.size());
    for (int c = 0; c < static_cast<int>(order.size()); ++c)
        order[c] = c;
    std::vector<ReportRow> rows;
    for (auto &g : groups.sorted(order)) {
        ReportRow row;
        const QStringList &t = g.texts;
        row.cells = {t[2], t[0], t[1], t[3]};
        int next = 4;
        row.cells.push_back(options.ignoreColour ? QString() : t[next++]);
        for (int i = 0; i < 2; ++i)
            row.cells.push_back(options.ignoreStore ? QString() : t[next++]);
        row.cells.push_back(g.figures.qty);
        row.cells.push_back(g.figures.amount);
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// Appends StockAlarmKey(text) to `key`, without a copy of the text on the way.
void appendAlarmKey(QString &key, QStringView text)
{
    for (QChar c : text.trimmed())
        key += c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 'a' + 'A') : c;
}

// The key of a name and size as the alarm matches them, written into `key`.
void setAlarmKey(QString &key, QStringView name, QStringView guige)
{
    key.truncate(0); // keeps the room the last key took
    appendAlarmKey(key, name);
    key += QChar(0x1f);
    appendAlarmKey(key, guige);
}

} // namespace

QString StockAlarmKey(const QString &text)
{
    QString key;
    appendAlarmKey(key, text);
    return key;
}

std::vector<StockAlarmRow> StockAlarm(Db &db, StockAlarmMode mode, const QString &nameFilter,
                                      const QString &guigeFilter)
{
    // The limit column is a program constant chosen by the mode.
    const QString limit = mode == StockAlarmMode::BelowMinimum ? QStringLiteral("FMinStock")
                                                               : QStringLiteral("FMaxStock");
    Params params;
    QString sql = QStringLiteral("select FXinghao, FGuige, FUnit, FMinStock, FMaxStock, FModelID "
                                 "from cqproduct where %1>=0")
                      .arg(limit);
    sql += productFilters(QStringLiteral("FXinghao"), QStringLiteral("FGuige"), nameFilter,
                          guigeFilter, params);
    struct Product {
        StockAlarmRow row;
        QString name, guige; // StockAlarmKey
        qint64 id;
    };
    QString key; // reused for every row
    std::vector<Product> products;
    EachRow(db, sql, params, [&](const RowView &row) {
        Product p{{row.text(0), row.text(1), row.text(2), row.number(3), row.number(4), 0.0},
                  StockAlarmKey(row.text(0)),
                  StockAlarmKey(row.text(1)),
                  row.integer(5)};
        products.push_back(std::move(p));
    });
    // Ordered here, not by the database: the engines order and fold letters differently, and
    // which of two products of one name and size gets the stock must not depend on the engine.
    std::stable_sort(products.begin(), products.end(), [](const Product &a, const Product &b) {
        if (const int c = QString::compare(a.name, b.name); c != 0)
            return c < 0;
        if (const int c = QString::compare(a.guige, b.guige); c != 0)
            return c < 0;
        if (const int c = QString::compare(a.row.unit, b.row.unit); c != 0)
            return c < 0;
        return a.id < b.id;
    });
    if (products.empty())
        return {};

    // The stock on hand per name and size as stored, folded here: upper() of PostgreSQL folds
    // more letters than a–z. Read from the stock flow totals, which count the lines stock on hand
    // counts (a row whose lines were all taken away counts nothing): a few rows per product and
    // month instead of every line of the history.
    Params stockParams;
    QString stockSql = QStringLiteral("select fxinghao, fguige, sum(FQty) from ") +
                       QLatin1String(kStockFlowTotals) + QStringLiteral(" where FLines>0");
    stockSql += productFilters(QStringLiteral("fxinghao"), QStringLiteral("fguige"), nameFilter,
                               guigeFilter, stockParams);
    stockSql += QStringLiteral(" group by fxinghao, fguige");
    // Only the first product of a name and size (in the order above) gets its stock: each stored
    // spelling's sum is added there, and a name and size without a product is passed over.
    QHash<QString, size_t> firstOf;
    firstOf.reserve(static_cast<qsizetype>(products.size()));
    for (size_t i = 0; i < products.size(); ++i) {
        setAlarmKey(key, products[i].name, products[i].guige); // already folded: the same key
        if (!firstOf.contains(key))
            firstOf.insert(key, i);
    }
    EachRow(db, stockSql, stockParams, [&](const RowView &row) {
        setAlarmKey(key, row.text(0), row.text(1));
        const auto found = firstOf.constFind(key);
        if (found != firstOf.cend())
            products[found.value()].row.stock += row.number(2);
    });
    std::vector<StockAlarmRow> rows;
    rows.reserve(products.size());
    for (Product &p : products)
        rows.push_back(std::move(p.row));
    return rows;
}

bool StockAlarmMarked(StockAlarmMode mode, const QString &limit, const QString &stock)
{
    if (limit.trimmed().isEmpty() || stock.trimmed().isEmpty())
        return false;
    const double l = StrToNum(limit);
    const double s = StrToNum(stock);
    return mode == StockAlarmMode::BelowMinimum ? l > s : s > l;
}

} // namespace vorda
