#include "reports/SaleReport.h"

#include "base/BillStatus.h"
#include "base/SqlValues.h"

namespace vorda {

namespace {

// The lines that count in a period: not void, dated within it (half-open on whole days).
const char *const kCountingLines = " where FBillStatus<>? and fdate>=? and fdate<?";

Params countingParams(const DateRange &range)
{
    return Params{QString::fromUtf8(kStatusVoid)} + DayRangeParams(range);
}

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
    return QStringLiteral("fcs");
}

QStringList SaleReportQuery::keys() const
{
    // A loose index scan: each step asks the index for the next value above the last one. A
    // plain "select distinct" reads every line of the history on PostgreSQL.
    const QString c = SaleKeyColumn(key_);
    Query q = db_.query(QStringLiteral("with recursive k(v) as (select min(%1) from cqsalebill "
                                       "union all select (select min(%1) from cqsalebill where "
                                       "%1>k.v) from k where k.v is not null) "
                                       "select v from k where v is not null")
                            .arg(c));
    QStringList keys;
    while (q.next())
        keys << q.text(0);
    return keys;
}

std::vector<ReportRow> SaleReportQuery::summary(const DateRange &range, const QString &filter) const
{
    const QString c = SaleKeyColumn(key_);
    QString sql = QStringLiteral("select %1, sum(fqty), sum(famount), sum(fqty*(fprice-fgrcb)) "
                                 "from cqsalebill")
                      .arg(c) +
                  QLatin1String(kCountingLines);
    Params params = countingParams(range);
    const QString typed = filter.trimmed();
    if (!typed.isEmpty()) {
        sql += QStringLiteral(" and ") + SqlLikeNoCase(c);
        params << LikeContains(typed);
    }
    sql += QStringLiteral(" group by %1 order by %1").arg(c);
    Query q = db_.query(sql, params);
    std::vector<ReportRow> rows;
    while (q.next())
        rows.push_back({{q.text(0), number(q, 1), number(q, 2), number(q, 3)}, 0});
    return rows;
}

void SaleReportQuery::lines(const DateRange &range, const QString &keyValue,
                            const std::function<void(ReportRow &&row)> &row) const
{
    static const char *const kTextColumns[] = {
        "FInterID", "FDate",        "FBillNo",  "FZBBillNo",  "fcs",
        "fxinghao", "fguige",       "fcolor",   "fpack",      nullptr,
        "ffenduan", "funit",        nullptr,    nullptr,      nullptr,
        "fcompany", "fdescription", "finvoice", "finvoiceno", "fcontractno",
        "faddress", "fmemo",        "fzhidan",  "fjingshou",  "fyewuyuan"};
    static_assert(std::size(kTextColumns) == kSaleLineCellCount);
    const QString sql =
        QStringLiteral("select FInterID, FDate, FBillNo, FZBBillNo, fcs, fxinghao, fguige, "
                       "fcolor, fpack, fqty, ffenduan, funit, fprice, famount, "
                       "fqty*(fprice-fgrcb), fcompany, fdescription, finvoice, finvoiceno, "
                       "fcontractno, faddress, fmemo, fzhidan, fjingshou, fyewuyuan, ftype "
                       "from cqsalebill") +
        QLatin1String(kCountingLines) + QStringLiteral(" and %1=?").arg(SaleKeyColumn(key_)) +
        QStringLiteral(" order by FDate, FInterID, FEntryID");
    Params params = countingParams(range);
    params << keyValue;
    Query q = db_.query(sql, params);
    while (q.next()) {
        ReportRow r;
        r.cells.reserve(kSaleLineCellCount);
        for (int i = 0; i < kSaleLineCellCount; ++i)
            r.cells.push_back(kTextColumns[i] ? QVariant(q.text(i)) : number(q, i));
        r.billType = q.value(kSaleLineCellCount).toInt();
        row(std::move(r));
    }
}

} // namespace vorda
