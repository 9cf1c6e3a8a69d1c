#pragma once
// One digest of every analysis of a period: the ABC analyses of customers and products in both
// modes, the sales profit and both customer-product tables, as their rows come out. Two runs
// that see the same lines give the same digest.

#include "reports/AbcReport.h"
#include "reports/CrossReport.h"
#include "reports/ProfitReport.h"

#include <QCryptographicHash>
#include <QStringList>

namespace vorda::test {

inline QString AnalysisFingerprint(Db &db, const DateRange &range)
{
    QStringList parts;
    const auto add = [&parts](const std::vector<ReportRow> &rows) {
        for (const ReportRow &r : rows) {
            QStringList cells;
            for (const QVariant &c : r.cells)
                cells << c.toString();
            parts << cells.join(QLatin1Char('\t'));
        }
        parts << QStringLiteral("--");
    };
    const QString mask = QStringLiteral("#0.00");
    for (AbcKey key : {AbcKey::Customer, AbcKey::Product})
        for (AbcMode mode : {AbcMode::Amount, AbcMode::Quantity})
            add(AbcRows(AbcSales(db, key, range, mode), mode, {70, 90, 100}, mask, mask));
    add(SalesProfitRows(db, range));
    for (CrossGroup group : {CrossGroup::Customer, CrossGroup::Product})
        add(CrossRows(db, group, range, QString(), QString(), mask, mask));
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1)
            .toHex());
}

} // namespace vorda::test
