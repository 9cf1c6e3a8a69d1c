#include "reports/ProfitReport.h"

#include "reports/ProductReport.h"
#include "reports/SaleReport.h"

#include <map>

namespace vorda {

namespace {

struct ProfitLine {
    QString xinghao;
    QString guige;
    QString unit;
    double saleQty = 0;
    double saleAmount = 0;
    double stockQty = 0;
    double stockAmount = 0;
};

using ProductUnit = std::tuple<QString, QString, QString>;

// Sums of one table by product and unit into `lines`; `sales` chooses the side filled.
void addSums(Db &db, const QString &table, const QString &condition, const Params &params,
             bool sales, std::map<ProductUnit, ProfitLine> &lines)
{
    const QString xinghao = ProductTextKey(QStringLiteral("fxinghao"));
    const QString guige = ProductTextKey(QStringLiteral("fguige"));
    const QString unit = ProductTextKey(QStringLiteral("funit"));
    Query q =
        db.query(QStringLiteral("select %2, %3, %4, min(trim(coalesce(fxinghao,''))), "
                                "min(trim(coalesce(fguige,''))), min(trim(coalesce(funit,''))), "
                                "sum(fqty), sum(famount) from %1")
                         .arg(table, xinghao, guige, unit) +
                     CountingLinesWhere() + condition +
                     QStringLiteral(" group by %1, %2, %3").arg(xinghao, guige, unit),
                 params);
    while (q.next()) {
        ProfitLine &line = lines[{q.text(0), q.text(1), q.text(2)}];
        if (line.xinghao.isNull()) {
            line.xinghao = q.text(3);
            line.guige = q.text(4);
            line.unit = q.text(5);
        }
        (sales ? line.saleQty : line.stockQty) = q.value(6).toDouble();
        (sales ? line.saleAmount : line.stockAmount) = q.value(7).toDouble();
    }
}

} // namespace

std::vector<ReportRow> SalesProfitRows(Db &db, const DateRange &range)
{
    std::map<ProductUnit, ProfitLine> lines;
    addSums(db, QStringLiteral("cqsalebill"), QString(), CountingLinesParams(range), true, lines);
    addSums(db, QStringLiteral("cqstockbill"), QStringLiteral(" and ftype=?"),
            CountingLinesParams(range) + Params{1}, false, lines);
    std::vector<ReportRow> rows;
    rows.reserve(lines.size());
    for (auto &[key, l] : lines)
        rows.push_back({{l.xinghao, l.guige, l.unit, l.saleQty, l.saleAmount, l.stockQty,
                         l.stockAmount, l.saleAmount - l.stockAmount}});
    return rows;
}

} // namespace vorda
