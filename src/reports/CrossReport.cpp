#include "reports/CrossReport.h"

#include "base/Numbers.h"
#include "base/SqlValues.h"
#include "reports/ProductReport.h"
#include "reports/SaleReport.h"

#include <array>
#include <map>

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
    const bool byCustomer = group == CrossGroup::Customer;
    // Grouped by the columns as stored, along their index; the product texts are merged here.
    QString sql = QStringLiteral("select fcs, fname, fxinghao, fguige, funit, sum(fqty), "
                                 "sum(famount), sum(fqty*(fprice-fgrcb)) from cqsalebill") +
                  CountingLinesWhere();
    Params params = CountingLinesParams(range);
    const auto contains = [&](const QString &column, const QString &typed) {
        if (typed.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" and ") + SqlLikeNoCase(column);
        params << LikeContains(typed.trimmed());
    };
    if (byCustomer) {
        contains(QStringLiteral("fcs"), first);
    } else {
        contains(QStringLiteral("fxinghao"), first);
        contains(QStringLiteral("fguige"), second);
    }
    sql += QStringLiteral(" group by fcs, fname, fxinghao, fguige, funit");
    Query q = db.query(sql, params);

    // By the group's keys first, then the row's: the customer table by customer, then product
    // and unit; the product table by product, then unit and customer.
    struct Merged {
        QString texts[5]; // fcs, fname, fxinghao, fguige, funit as shown
        double qty = 0;
        double amount = 0;
        double profit = 0;
    };
    std::map<std::array<QString, 5>, Merged> merged;
    while (q.next()) {
        const QString customer = q.text(0);
        const std::array<QString, 4> product = {
            ProductTextKeyOf(q.text(1)), ProductTextKeyOf(q.text(2)), ProductTextKeyOf(q.text(3)),
            ProductTextKeyOf(q.text(4))};
        const std::array<QString, 5> key =
            byCustomer ? std::array{customer, product[0], product[1], product[2], product[3]}
                       : std::array{product[0], product[1], product[2], product[3], customer};
        const auto [at, fresh] = merged.try_emplace(key);
        Merged &m = at->second;
        for (int i = 0; i < 5; ++i) {
            if (i == 0)
                m.texts[0] = customer;
            else if (fresh)
                m.texts[i] = ProductTextShown(q.text(i));
            else
                KeepLeastProductText(m.texts[i], q.text(i));
        }
        m.qty += q.value(5).toDouble();
        m.amount += q.value(6).toDouble();
        m.profit += q.value(7).toDouble();
    }

    std::vector<ReportRow> rows;
    rows.reserve(merged.size() * 2);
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
    for (const auto &[key, m] : merged) {
        // The group: the customer, or the product's description, name and size keys.
        const QStringList groupOf =
            byCustomer ? QStringList{key[0]} : QStringList{key[0], key[1], key[2]};
        const bool firstOfGroup = rows.empty() || groupOf != groupKey;
        if (firstOfGroup && !rows.empty())
            closeGroup();
        groupKey = groupOf;
        ReportRow r;
        r.cells.resize(kCells);
        r.cells[kKey] = groupOf.join(QLatin1Char(' '));
        const QStringList texts = byCustomer
                                      ? QStringList{m.texts[0], m.texts[1], m.texts[2], m.texts[3]}
                                      : QStringList{m.texts[1], m.texts[2], m.texts[3], m.texts[0]};
        const int repeated = byCustomer ? 1 : 3; // group texts shown on the first row only
        for (int t = 0; t < 4; ++t)
            r.cells[kText1 + t] = t < repeated && !firstOfGroup ? QString() : texts[t];
        r.cells[kUnit] = m.texts[4];
        r.cells[kQty] = m.qty;
        r.cells[kAmount] = m.amount;
        r.cells[kProfit] = m.profit;
        qty += shown(qtyMask, m.qty);
        amount += shown(amountMask, m.amount);
        profit += shown(amountMask, m.profit);
        rows.push_back(std::move(r));
    }
    if (!rows.empty())
        closeGroup();
    return rows;
}

} // namespace vorda
