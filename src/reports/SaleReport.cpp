/*
 * Builds the sales reports' statements on cqsalebill or the report table: the grouped net figures
 * per key, the distinct key values, and the lines behind one key. Every statement except keys
 * starts from CountingLinesWhere with CountingLinesParams bound first, and any extra condition or
 * filter is appended after it with its values, in placeholder order. SaleLines turns
 * EachSaleLine's rows into ReportRows; lines and eachLine fix the condition to one key value.
 */
#include "reports/SaleReport.h"

#include "base/BillStatus.h"
#include "base/RowReader.h"
#include "base/SqlValues.h"

namespace vorda {

namespace {

QVariant number(const Query &q, int index)
{
    return q.value(index).toDouble(); // a NULL sum (no figures at all) is 0
}

} // namespace

QString SaleKeyColumn(SaleKey key)
{
    switch (key) {
    case SaleKey::Customer:
        return QStringLiteral("fcs");
    case SaleKey::Salesperson:
        return QStringLiteral("fyewuyuan");
    case SaleKey::Driver:
        return QStringLiteral("fsiji");
    case SaleKey::Vehicle:
        return QStringLiteral("fchepai");
    }
    // Reached only for a value outside the four listed keys; it falls back to the customer column.
    return QStringLiteral("fcs");
}

QString CountingLinesWhere()
{
    // Three placeholders in order: the void status, the first day, and the day after the last. For
    // example, 1 to 31 March binds 1 March and 1 April, so every time on 31 March still counts.
    return QStringLiteral(" where FBillStatus<>? and fdate>=? and fdate<?");
}

Params CountingLinesParams(const DateRange &range)
{
    return Params{QString::fromUtf8(kStatusVoid)} + DayRangeParams(range);
}

QStringList SaleReportQuery::keys(bool emptyItem) const
{
    // A loose index scan: each step asks the index for the next value above the last one. A
    // plain "select distinct" reads every line of the history on PostgreSQL.
    const QString c = SaleKeyColumn(key_);
    const QString t = ReportTableName(table_);
    // Each step takes the least value above the previous one. With values A and B, k holds A, then
    // B, then NULL (nothing above B); the NULL stops the recursion and is filtered out.
    Query q = db_.query(QStringLiteral("with recursive k(v) as (select min(%1) from %2 "
                                       "union all select (select min(%1) from %2 where "
                                       "%1>k.v) from k where k.v is not null) "
                                       "select v from k where v is not null")
                            .arg(c, t));
    QStringList keys;
    while (q.next())
        keys << q.text(0);
    // An empty string sorts first, so a non-empty front means no empty item exists yet. The empty
    // item is added only when some line actually holds NULL in the key.
    if (emptyItem && (keys.isEmpty() || !keys.front().isEmpty()) &&
        db_.query(QStringLiteral("select 1 from %2 where %1 is null limit 1").arg(c, t)).next())
        keys.prepend(QString());
    return keys;
}

std::vector<ReportRow> SaleReportQuery::summary(const DateRange &range, const QString &filter) const
{
    const QString c = SaleKeyColumn(key_);
    // The profit is summed line by line, so each line's own price and cost weight its quantity.
    QString sql = QStringLiteral("select %1, sum(fqty), sum(famount), sum(fqty*(fprice-fgrcb)) "
                                 "from %2")
                      .arg(c, ReportTableName(table_)) +
                  CountingLinesWhere();
    Params params = CountingLinesParams(range);
    const QString typed = filter.trimmed();
    if (!typed.isEmpty()) {
        sql += QStringLiteral(" and ") + SqlLikeNoCase(c);
        params << LikeContains(typed);
    }
    // Lines whose key is NULL form one group of their own.
    sql += QStringLiteral(" group by %1 order by %1").arg(c);
    Query q = db_.query(sql, params);
    std::vector<ReportRow> rows;
    while (q.next())
        rows.push_back({{q.text(0), number(q, 1), number(q, 2), number(q, 3)}, 0});
    return rows;
}

void EachSaleLine(Db &db, const DateRange &range, const QString &condition, const Params &params,
                  const QStringList &extra, const std::function<void(const RowView &line)> &line)
{
    // This select order is the SaleLineCell order: the profit expression is column 14
    // (kLineProfit), and ftype is column 25 (kSaleLineKindColumn). The `extra` columns follow from
    // 26 on.
    QString sql =
        QStringLiteral("select FInterID, FDate, FBillNo, FZBBillNo, fcs, fxinghao, fguige, "
                       "fcolor, fpack, fqty, ffenduan, funit, fprice, famount, "
                       "fqty*(fprice-fgrcb), fcompany, fdescription, finvoice, finvoiceno, "
                       "fcontractno, faddress, fmemo, fzhidan, fjingshou, fyewuyuan, ftype");
    for (const QString &c : extra)
        sql += QStringLiteral(", ") + c;
    sql += QStringLiteral(" from cqsalebill") + CountingLinesWhere() + condition +
           QStringLiteral(" order by FDate, FInterID, FEntryID");
    EachRow(db, sql, CountingLinesParams(range) + params, line);
}

void SaleLines(Db &db, const DateRange &range, const QString &condition, const Params &params,
               const QStringList &extra, const std::function<void(ReportRow &&row)> &row)
{
    // nullptr marks the figure cells read as numbers: quantity (9), price (12), amount (13) and
    // profit (14).
    static const char *const kTextColumns[] = {
        "FInterID", "FDate",        "FBillNo",  "FZBBillNo",  "fcs",
        "fxinghao", "fguige",       "fcolor",   "fpack",      nullptr,
        "ffenduan", "funit",        nullptr,    nullptr,      nullptr,
        "fcompany", "fdescription", "finvoice", "finvoiceno", "fcontractno",
        "faddress", "fmemo",        "fzhidan",  "fjingshou",  "fyewuyuan"};
    // Keeps this table as long as the cell enum, so a cell added there needs an entry here.
    static_assert(std::size(kTextColumns) == kSaleLineCellCount);
    const int cells = kSaleLineCellCount + static_cast<int>(extra.size());
    EachSaleLine(db, range, condition, params, extra, [&](const RowView &v) {
        ReportRow r;
        r.cells.reserve(cells);
        for (int i = 0; i < kSaleLineCellCount; ++i)
            r.cells.push_back(kTextColumns[i] ? QVariant(v.text(i)) : QVariant(v.number(i)));
        // The bill's FType goes into billType, not into the cells, so the cells skip one statement
        // column.
        r.billType = static_cast<int>(v.integer(kSaleLineKindColumn));
        // Cell 25 (kLineSiji) is read from statement column 26, one past FType.
        for (int i = 0; i < static_cast<int>(extra.size()); ++i)
            r.cells.push_back(v.text(kSaleLineKindColumn + 1 + i));
        row(std::move(r));
    });
}

namespace {

// The columns a key's details add after the 25 cells.
QStringList extraColumns(SaleKey key)
{
    QStringList extra;
    // The driver adds fsiji; the vehicle adds fsiji, then fchepai, matching kLineSiji and
    // kLineChepai.
    if (key == SaleKey::Driver || key == SaleKey::Vehicle)
        extra << QStringLiteral("fsiji");
    if (key == SaleKey::Vehicle)
        extra << QStringLiteral("fchepai");
    return extra;
}

} // namespace

void SaleReportQuery::lines(const DateRange &range, const QString &keyValue,
                            const std::function<void(ReportRow &&row)> &row) const
{
    SaleLines(db_, range, QStringLiteral(" and %1=?").arg(SaleKeyColumn(key_)), {keyValue},
              extraColumns(key_), row);
}

void SaleReportQuery::eachLine(const DateRange &range, const QString &keyValue,
                               const std::function<void(const RowView &line)> &line) const
{
    // Same condition and extras as lines, so both read the same rows in the same order.
    EachSaleLine(db_, range, QStringLiteral(" and %1=?").arg(SaleKeyColumn(key_)), {keyValue},
                 extraColumns(key_), line);
}

} // namespace vorda
