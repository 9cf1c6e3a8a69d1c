#pragma once
// Order lines and delivery-note lines as the label tests store them.

#include "base/Db.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

namespace vorda::test {

// One stored sales-order line with the given columns (FInterID and FEntryID included).
inline void InsertOrderLine(Db &db, const std::map<QString, QVariant> &values)
{
    QStringList columns, marks;
    Params params;
    for (const auto &[k, v] : values) {
        columns << k;
        marks << QStringLiteral("?");
        params << v;
    }
    db.exec(QStringLiteral("insert into cqorderbill(") + columns.join(',') +
                QStringLiteral(") values(") + marks.join(',') + QStringLiteral(")"),
            params);
}

// An order line of `qty` with FLABELQTY `labelQty` and a product code.
inline void InsertOrderLabelLine(Db &db, qint64 interId, int entryId, double qty,
                                 const QString &labelQty, const QString &code = QString())
{
    InsertOrderLine(db, {{QStringLiteral("FInterID"), interId},
                         {QStringLiteral("FEntryID"), entryId},
                         {QStringLiteral("fbillno"), QStringLiteral("DD-%1").arg(interId)},
                         {QStringLiteral("FDate"), QStringLiteral("2024-03-10")},
                         {QStringLiteral("fcs"), QStringLiteral("乙公司")},
                         {QStringLiteral("fbianma"), code},
                         {QStringLiteral("fxinghao"), QStringLiteral("合页%1").arg(entryId)},
                         {QStringLiteral("fguige"), QStringLiteral("4寸")},
                         {QStringLiteral("funit"), QStringLiteral("个")},
                         {QStringLiteral("fqty"), qty},
                         {QStringLiteral("FLABELQTY"), labelQty},
                         {QStringLiteral("FBillStatus"), QStringLiteral("未打印")}});
}

} // namespace vorda::test
