#include "bills/PickLines.h"

#include "base/Numbers.h"
#include "base/SqlValues.h"

#include <QSet>

namespace vorda {

namespace {

// Ids bound in one statement: well inside every engine's limit of bound values.
constexpr int kIdsPerStatement = 500;

} // namespace

int DistinctBillCustomers(Db &db, const QString &table, const QStringList &interIds)
{
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const QString &text : interIds) {
        const std::optional<qint64> id = KeyFromText(text);
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            ids << *id;
        }
    }
    QSet<QString> customers;
    bool nullCustomer = false;
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerStatement) {
        const QList<qint64> part = ids.mid(from, kIdsPerStatement);
        QStringList marks;
        Params params;
        for (qint64 id : part) {
            marks << QStringLiteral("?");
            params << id;
        }
        Query q = db.query(QStringLiteral("select distinct fcs from ") + table +
                               QStringLiteral(" where FInterID in (") +
                               marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                           params);
        while (q.next()) {
            if (q.value(0).isNull())
                nullCustomer = true;
            else
                customers.insert(q.text(0));
        }
    }
    return int(customers.size()) + (nullCustomer ? 1 : 0);
}

QString MaskedUnlessZero(const QVariant &value, const QString &mask)
{
    const double v = value.toDouble();
    return v == 0 ? QString() : FormatFloat(mask, v);
}

QString PlainUnlessZero(const QVariant &value)
{
    const double v = value.toDouble();
    return v == 0 ? QString() : FloatToStr(v);
}

} // namespace vorda
