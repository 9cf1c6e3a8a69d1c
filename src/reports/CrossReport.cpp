#include "reports/CrossReport.h"

#include "base/Numbers.h"
#include "base/SqlValues.h"
#include "reports/ProductReport.h"
#include "reports/SaleReport.h"

namespace vorda {

namespace {

enum Cell { kKey, kText1, kText2, kText3, kText4, kQty, kUnit, kAmount, kProfit, kCells };

// The row's figure as its cell shows it, read back.
double shown(const QString &mask, double value)
{
    return StrToNum(FormatFloat(mask, value));
}

// A sum of rounded figures is compared with 0 as it shows: the binary fractions of 0.1 + 0.2 −
// 0.3 must not show as "0.00".
QVariant subtotal(const QString &mask, double sum)
{
    const double r = RoundTo(sum, MaskDecimals(mask));
    return r == 0.0 ? QString() : FormatFloat(mask, r);
}

} // namespace

std::vector<ReportRow> CrossRows(Db &db, CrossGroup group, const DateRange &range,
                                 const QString &first, const QString &second,
                                 const QString &qtyMask, const QString &amountMask)
{
    const QString cs = QStringLiteral("fcs");
    const QString name = ProductTextKey(QStringLiteral("fname"));
    const QString xinghao = ProductTextKey(QStringLiteral("fxinghao"));
    const QString guige = ProductTextKey(QStringLiteral("fguige"));
    const QString unit = ProductTextKey(QStringLiteral("funit"));
    const bool byCustomer = group == CrossGroup::Customer;
    // Selected: the customer, description, name, size, unit texts, then the three sums.
    QString sql = QStringLiteral("select fcs, min(trim(coalesce(fname,''))), "
                                 "min(trim(coalesce(fxinghao,''))), "
                                 "min(trim(coalesce(fguige,''))), min(trim(coalesce(funit,''))), "
                                 "sum(fqty), sum(famount), sum(fqty*(fprice-fgrcb)) "
                                 "from cqsalebill") +
                  CountingLinesWhere();
    Params params = CountingLinesParams(range);
    const auto contains = [&](const QString &column, const QString &typed) {
        if (typed.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" and ") + SqlLikeNoCase(column);
        params << LikeContains(typed.trimmed());
    };
    if (byCustomer) {
        contains(cs, first);
        sql += QStringLiteral(" group by fcs, %1, %2, %3, %4 order by fcs, %1, %2, %3, %4")
                   .arg(name, xinghao, guige, unit);
    } else {
        contains(QStringLiteral("fxinghao"), first);
        contains(QStringLiteral("fguige"), second);
        sql += QStringLiteral(" group by %1, %2, %3, %4, fcs order by %1, %2, %3, %4, fcs")
                   .arg(name, xinghao, guige, unit);
    }
    Query q = db.query(sql, params);

    std::vector<ReportRow> rows;
    QStringList groupKey; // of the rows so far, column by column
    double qty = 0;
    double amount = 0;
    double profit = 0;
    const auto closeGroup = [&] {
        ReportRow s;
        s.cells.assign(kCells, QString());
        s.cells[kText1] = byCustomer ? QStringLiteral("客户小计") : QStringLiteral("产品小计");
        s.cells[kQty] = subtotal(qtyMask, qty);
        s.cells[kAmount] = subtotal(amountMask, amount);
        s.cells[kProfit] = subtotal(amountMask, profit);
        s.numbered = false;
        s.inTotal = false;
        s.background = kCrossSubtotalColor;
        s.cellStyles.push_back({kText1, false, false, {}, {}, Qt::AlignCenter});
        rows.push_back(std::move(s));
        qty = amount = profit = 0;
    };
    while (q.next()) {
        const QString customer = q.text(0);
        const QStringList product = {q.text(1), q.text(2), q.text(3)};
        const QStringList key = byCustomer ? QStringList{customer} : product;
        const bool firstOfGroup = rows.empty() || key != groupKey;
        if (firstOfGroup && !rows.empty())
            closeGroup();
        groupKey = key;
        ReportRow r;
        r.cells.resize(kCells);
        r.cells[kKey] = key.join(QLatin1Char(' '));
        const QStringList texts =
            byCustomer ? QStringList{customer} + product : product + QStringList{customer};
        const int repeated = byCustomer ? 1 : 3; // group texts shown on the first row only
        for (int t = 0; t < 4; ++t)
            r.cells[kText1 + t] = t < repeated && !firstOfGroup ? QString() : texts[t];
        r.cells[kUnit] = q.text(4);
        const double rowQty = q.value(5).toDouble();
        const double rowAmount = q.value(6).toDouble();
        const double rowProfit = q.value(7).toDouble();
        r.cells[kQty] = rowQty;
        r.cells[kAmount] = rowAmount;
        r.cells[kProfit] = rowProfit;
        qty += shown(qtyMask, rowQty);
        amount += shown(amountMask, rowAmount);
        profit += shown(amountMask, rowProfit);
        rows.push_back(std::move(r));
    }
    if (!rows.empty())
        closeGroup();
    return rows;
}

} // namespace vorda
