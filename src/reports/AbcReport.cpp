#include "reports/AbcReport.h"

#include "base/BillStatus.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/RowReader.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "reports/ProductReport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace vorda {

namespace {

// A sum of the lines of one type on bills that are not void; NULL where there is none. The
// type is compared first: the status text is then compared only on the lines of the type.
QString typedSum(int type, const char *column)
{
    return QStringLiteral("sum(case when ftype=%1 and FBillStatus<>? then %2 end)")
        .arg(type)
        .arg(QLatin1String(column));
}

double limitFrom(const QString &text, const char *name)
{
    const QString t = text.trimmed();
    const QString parameter = QString::fromUtf8(name);
    if (t.isEmpty())
        throw std::runtime_error(
            QStringLiteral("系统参数【%1】没有设定，无法进行ABC分类，请在“ABC分类设定”中设定！")
                .arg(parameter)
                .toStdString());
    bool ok = false;
    const double v = StrToNum(t, &ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("系统参数【%1】的值“%2”不是数字，无法进行ABC分类，"
                                                "请在“ABC分类设定”中改正！")
                                     .arg(parameter, t)
                                     .toStdString());
    return v;
}

// A running total as its cell shows it: empty while it is 0. Nets that cancel out leave the
// binary remains of their fractions (0.1 + 0.2 − 0.3), which are no sales either.
QString runningText(double total, const QString &mask)
{
    const bool zero = std::fabs(total) < 1e-9 && RoundTo(total, 9) == 0.0;
    return zero ? QString() : FormatFloat(mask, total);
}

// The ratio of a running total to the grand total, in per cent, from the total as its cell
// shows it (`shown`, read back as `shownValue`); empty beside an empty total.
QString ratioText(const QString &shown, double shownValue, double grand)
{
    if (shown.trimmed().isEmpty() || grand == 0.0)
        return QString();
    return FormatFloat(QStringLiteral("0.00"), shownValue / grand * 100.0) + QLatin1Char('%');
}

QString classOf(double ratio, const AbcLimits &limits)
{
    if (ratio <= limits.a)
        return QStringLiteral("A");
    if (ratio <= limits.b)
        return QStringLiteral("B");
    if (ratio <= limits.c)
        return QStringLiteral("C");
    return QString();
}

} // namespace

std::vector<AbcFigures> AbcSales(Db &db, AbcKey key, const DateRange &range, AbcMode mode)
{
    const QString voidStatus = QString::fromUtf8(kStatusVoid);
    const QString figures = typedSum(1, "fqty") + QStringLiteral(", ") + typedSum(1, "famount") +
                            QStringLiteral(", ") + typedSum(2, "fqty") + QStringLiteral(", ") +
                            typedSum(2, "famount");
    // Grouped by the columns as stored, along their index; products are merged here by their
    // product texts.
    const bool products = key == AbcKey::Product;
    const QString sql =
        QStringLiteral("select %1, %2 from cqsalebill where fdate>=? and fdate<? group by %1")
            .arg(products ? QStringLiteral("fxinghao, fguige") : QStringLiteral("fcs"), figures);
    const int keys = products ? 2 : 1;
    std::vector<AbcFigures> rows;
    std::map<std::pair<QString, QString>, size_t> productRows;
    const Params params =
        Params{voidStatus, voidStatus, voidStatus, voidStatus} + DayRangeParams(range);
    EachRow(db, sql, params, [&](const RowView &q) {
        AbcFigures f;
        for (int k = 0; k < keys; ++k)
            f.key << (products ? ProductTextShown(q.text(k)) : q.text(k));
        f.qty1 = q.number(keys);
        f.amount1 = q.number(keys + 1);
        f.qty2 = q.number(keys + 2);
        f.amount2 = q.number(keys + 3);
        if (products) {
            const auto [at, fresh] = productRows.try_emplace(
                {ProductTextKeyOf(q.text(0)), ProductTextKeyOf(q.text(1))}, rows.size());
            if (!fresh) {
                AbcFigures &g = rows[at->second];
                KeepLeastProductText(g.key[0], f.key[0]);
                KeepLeastProductText(g.key[1], f.key[1]);
                g.qty1 += f.qty1;
                g.amount1 += f.amount1;
                g.qty2 += f.qty2;
                g.amount2 += f.amount2;
                return;
            }
        }
        rows.push_back(std::move(f));
    });
    // Returns are taken off as positive figures, whatever their stored sign.
    for (AbcFigures &f : rows) {
        f.qty2 = std::abs(f.qty2);
        f.amount2 = std::abs(f.amount2);
    }
    // Equal figures rank by their key, so that a run is repeatable whatever order the
    // database returns them in.
    const bool byQty = mode == AbcMode::Quantity;
    std::sort(rows.begin(), rows.end(), [byQty](const AbcFigures &x, const AbcFigures &y) {
        const double nx = byQty ? x.qty3() : x.amount3();
        const double ny = byQty ? y.qty3() : y.amount3();
        if (nx != ny)
            return nx > ny;
        return x.key < y.key;
    });
    return rows;
}

AbcLimits AbcLimitsFrom(const QString &a, const QString &b, const QString &c)
{
    return {limitFrom(a, "A级分类"), limitFrom(b, "B级分类"), limitFrom(c, "C级分类")};
}

void SaveAbcLimits(Db &db, const QString &a, const QString &b, const QString &c)
{
    const std::pair<QString TSysParas::*, QString> limits[] = {
        {&TSysParas::ABC_A, a.trimmed()},
        {&TSysParas::ABC_B, b.trimmed()},
        {&TSysParas::ABC_C, c.trimmed()},
    };
    QString before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = SysParas.*limits[i].first;
    try {
        RunWriteAction(db, [&] {
            RequireAdministrator(db);
            for (const auto &[field, value] : limits)
                WriteSysParameter(db, field, value);
        });
    } catch (...) {
        // Each write put its value into SysParas at once; none of them was kept.
        for (int i = 0; i < 3; ++i)
            SysParas.*limits[i].first = before[i];
        throw;
    }
}

QString AbcClass(const QString &ratioText, const AbcLimits &limits)
{
    const QString number = ratioText.trimmed().chopped(ratioText.trimmed().isEmpty() ? 0 : 1);
    if (number.isEmpty())
        return QString();
    return classOf(StrToNum(number), limits);
}

std::vector<ReportRow> AbcRows(const std::vector<AbcFigures> &ranked, AbcMode mode,
                               const AbcLimits &limits, const QString &qtyMask,
                               const QString &amountMask)
{
    double grandQty = 0;
    double grandAmount = 0;
    for (const AbcFigures &f : ranked) {
        grandQty += f.qty3();
        grandAmount += f.amount3();
    }
    std::vector<ReportRow> rows;
    rows.reserve(ranked.size());
    double runningQty = 0;
    double runningAmount = 0;
    bool first = true;
    // The figures as their cells show them, read back without reading the texts.
    const ShownInMask qtyRead(qtyMask);
    const ShownInMask amountRead(amountMask);
    const ShownInMask ratioRead(QStringLiteral("0.00"));
    for (const AbcFigures &f : ranked) {
        runningQty += f.qty3();
        runningAmount += f.amount3();
        const QString qtyShown = runningText(runningQty, qtyMask);
        const QString amountShown = runningText(runningAmount, amountMask);
        const double qtyValue = qtyRead(runningQty);
        const double amountValue = amountRead(runningAmount);
        const QString qtyRatio = ratioText(qtyShown, qtyValue, grandQty);
        const QString amountRatio = ratioText(amountShown, amountValue, grandAmount);
        const bool byQty = mode == AbcMode::Quantity;
        const QString &ratio = byQty ? qtyRatio : amountRatio;
        ReportRow row;
        // The key, ten figures and the class: one block per row, not one per growth.
        row.cells.reserve(size_t(f.key.size()) + 11);
        for (const QString &k : f.key)
            row.cells.push_back(k);
        row.cells.insert(row.cells.end(),
                         {f.qty1, f.qty2, f.qty3(), f.amount1, f.amount2, f.amount3(), qtyShown,
                          qtyRatio, amountShown, amountRatio});
        QString cls;
        if (!ratio.isEmpty()) {
            // The top-ranked key is class A even when its own share passes the A limit.
            const double shownRatio =
                ratioRead(byQty ? qtyValue / grandQty * 100.0 : amountValue / grandAmount * 100.0);
            cls = first ? QStringLiteral("A") : classOf(shownRatio, limits);
            row.cellStyles.push_back({static_cast<int>(row.cells.size()), true});
        }
        row.cells.push_back(cls);
        first = false;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace vorda
