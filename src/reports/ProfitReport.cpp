#include "reports/ProfitReport.h"

#include "base/RowReader.h"
#include "reports/ProductReport.h"
#include "reports/SaleReport.h"
#include "stock/StockOnHand.h"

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
// `where` picks the lines that count. Grouped by the columns as stored, merged here by their
// product texts.
void addSums(Db &db, const QString &table, const QString &where, const Params &params, bool sales,
             std::map<ProductUnit, ProfitLine> &lines)
{
    const QString sql = QStringLiteral("select fxinghao, fguige, funit, sum(fqty), sum(famount) "
                                       "from %1")
                            .arg(table) +
                        where + QStringLiteral(" group by fxinghao, fguige, funit");
    EachRow(db, sql, params, [&](const RowView &q) {
        const QString texts[] = {q.text(0), q.text(1), q.text(2)};
        const auto [at, fresh] = lines.try_emplace(
            {ProductTextKeyOf(texts[0]), ProductTextKeyOf(texts[1]), ProductTextKeyOf(texts[2])});
        ProfitLine &line = at->second;
        QString *shown[] = {&line.xinghao, &line.guige, &line.unit};
        for (int i = 0; i < 3; ++i) {
            if (fresh)
                *shown[i] = ProductTextShown(texts[i]);
            else
                KeepLeastProductText(*shown[i], texts[i]);
        }
        (sales ? line.saleQty : line.stockQty) += q.number(3);
        (sales ? line.saleAmount : line.stockAmount) += q.number(4);
    });
}

} // namespace

std::vector<ReportRow> SalesProfitRows(Db &db, const DateRange &range)
{
    std::map<ProductUnit, ProfitLine> lines;
    addSums(db, QStringLiteral("cqsalebill"), CountingLinesWhere(), CountingLinesParams(range),
            true, lines);
    // The receipts as the stock summaries count them: a line without a status is not void.
    addSums(db, QStringLiteral("cqstockbill"),
            QStringLiteral(" where ftype=? and fdate>=? and fdate<? and") + StockLineCounts(),
            Params{1} + DayRangeParams(range) + StockLineCountsParams(), false, lines);
    std::vector<ReportRow> rows;
    rows.reserve(lines.size());
    for (auto &[key, l] : lines)
        rows.push_back({{l.xinghao, l.guige, l.unit, l.saleQty, l.saleAmount, l.stockQty,
                         l.stockAmount, l.saleAmount - l.stockAmount}});
    return rows;
}

} // namespace vorda
