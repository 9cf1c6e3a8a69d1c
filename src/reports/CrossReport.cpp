#include "reports/CrossReport.h"

#include "base/Numbers.h"
#include "base/RowReader.h"
#include "base/SqlValues.h"
#include "reports/ProductReport.h"
#include "reports/SaleReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numeric>

namespace vorda {

namespace {

enum Cell { kKey, kText1, kText2, kText3, kText4, kQty, kUnit, kAmount, kProfit, kCells };

// A figure as its cell shows it, read back. A table has hundreds of thousands of them: a mask
// of digits, "," and "." alone rounds as RoundTo does, without writing the text out.
class ShownIn {
public:
    explicit ShownIn(const QString &mask)
        : mask_(mask), decimals_(MaskDecimals(mask)), scale_(std::pow(10.0, decimals_))
    {
        plain_ = !mask.trimmed().isEmpty();
        for (const QChar c : mask)
            plain_ = plain_ && (c == QLatin1Char('#') || c == QLatin1Char('0') ||
                                c == QLatin1Char(',') || c == QLatin1Char('.'));
    }
    double operator()(double value) const
    {
        return plain_ ? ShownFigure(value, decimals_, scale_) : StrToNum(FormatFloat(mask_, value));
    }

private:
    QString mask_;
    int decimals_;
    double scale_;
    bool plain_ = false;
};

// A sum of rounded figures is compared with 0 as it shows: the binary fractions of 0.1 + 0.2 −
// 0.3 must not show as "0.00".
QVariant subtotal(const QString &mask, double sum)
{
    const double r = RoundTo(sum, MaskDecimals(mask));
    return r == 0.0 ? QString() : FormatFloat(mask, r);
}

// One grouped line: its five texts as compared (the customer as stored, the product texts as
// product keys), as shown, and its figures.
struct Line {
    std::array<QString, 5> key;   // in the table's order: the group's texts first
    std::array<QString, 5> shown; // fcs, fname, fxinghao, fguige, funit
    double qty = 0;
    double amount = 0;
    double profit = 0;
};

} // namespace

void CrossRows(Db &db, CrossGroup group, const DateRange &range, const QString &first,
               const QString &second, const QString &qtyMask, const QString &amountMask,
               const std::function<void(ReportRow &&)> &row)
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

    // In blocks, so that hundreds of thousands of lines are never moved as they grow.
    std::deque<Line> lines;
    EachRow(db, sql, params, [&](const RowView &v) {
        Line l;
        for (int i = 0; i < 5; ++i)
            l.shown[i] = i == 0 ? v.text(0) : ProductTextShown(v.text(i));
        const std::array<QString, 4> product = {
            ProductTextKeyOf(l.shown[1]), ProductTextKeyOf(l.shown[2]),
            ProductTextKeyOf(l.shown[3]), ProductTextKeyOf(l.shown[4])};
        l.key = byCustomer ? std::array{l.shown[0], product[0], product[1], product[2], product[3]}
                           : std::array{product[0], product[1], product[2], product[3], l.shown[0]};
        l.qty = v.number(5);
        l.amount = v.number(6);
        l.profit = v.number(7);
        lines.push_back(std::move(l));
    });

    // By the group's keys first, then the row's: the customer table by customer, then product
    // and unit; the product table by product, then unit and customer. Lines of one key (texts
    // differing in blanks or letter case) merge in the order read, so their sums add up alike
    // on every run. Grouped output mostly comes in this order already.
    std::vector<quint32> order(lines.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto before = [&lines](quint32 x, quint32 y) {
        return lines[x].key < lines[y].key || (lines[x].key == lines[y].key && x < y);
    };
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::sort(order.begin(), order.end(), before);

    const ShownIn qtyShown(qtyMask);
    const ShownIn amountShown(amountMask);
    const QString subtotalCaption =
        byCustomer ? QStringLiteral("客户小计") : QStringLiteral("产品小计");
    double qty = 0;
    double amount = 0;
    double profit = 0;
    const auto closeGroup = [&] {
        ReportRow s;
        s.cells.assign(kCells, QString());
        s.cells[kText1] = subtotalCaption;
        s.cells[kQty] = subtotal(qtyMask, qty);
        s.cells[kAmount] = subtotal(amountMask, amount);
        s.cells[kProfit] = subtotal(amountMask, profit);
        s.numbered = false;
        s.inTotal = false;
        s.background = kCrossSubtotalColor;
        s.cellStyles.push_back({kText1, false, false, {}, {}, Qt::AlignCenter});
        row(std::move(s));
        qty = amount = profit = 0;
    };
    // The group: the customer, or the product's description, name and size keys.
    const int groupTexts = byCustomer ? 1 : 3;
    const auto sameGroup = [groupTexts](const Line &x, const Line &y) {
        return std::equal(x.key.begin(), x.key.begin() + groupTexts, y.key.begin());
    };
    QString groupKey;
    bool firstOfGroup = true;
    for (size_t i = 0; i < order.size();) {
        // The lines of one key, merged into the first.
        Line m = std::move(lines[order[i]]);
        for (++i; i < order.size() && lines[order[i]].key == m.key; ++i) {
            const Line &l = lines[order[i]];
            for (int t = 1; t < 5; ++t)
                KeepLeastProductText(m.shown[t], l.shown[t]);
            m.qty += l.qty;
            m.amount += l.amount;
            m.profit += l.profit;
        }
        ReportRow r;
        r.cells.resize(kCells);
        if (firstOfGroup) {
            groupKey =
                QStringList(m.key.begin(), m.key.begin() + groupTexts).join(QLatin1Char(' '));
        }
        r.cells[kKey] = groupKey;
        const std::array<int, 4> texts =
            byCustomer ? std::array{0, 1, 2, 3} : std::array{1, 2, 3, 0};
        for (int t = 0; t < 4; ++t)
            r.cells[kText1 + t] = t < groupTexts && !firstOfGroup ? QString() : m.shown[texts[t]];
        r.cells[kUnit] = m.shown[4];
        r.cells[kQty] = m.qty;
        r.cells[kAmount] = m.amount;
        r.cells[kProfit] = m.profit;
        qty += qtyShown(m.qty);
        amount += amountShown(m.amount);
        profit += amountShown(m.profit);
        row(std::move(r));
        // The group closes before the next line of another group, and after the last.
        const bool lastOfGroup = i == order.size() || !sameGroup(m, lines[order[i]]);
        if (lastOfGroup)
            closeGroup();
        firstOfGroup = lastOfGroup;
    }
}

std::vector<ReportRow> CrossRows(Db &db, CrossGroup group, const DateRange &range,
                                 const QString &first, const QString &second,
                                 const QString &qtyMask, const QString &amountMask)
{
    std::vector<ReportRow> rows;
    CrossRows(db, group, range, first, second, qtyMask, amountMask,
              [&rows](ReportRow &&r) { rows.push_back(std::move(r)); });
    return rows;
}

} // namespace vorda
