#include "base/SaveStamp.h"

#include <QUuid>

namespace vorda {

QString NewSaveStamp()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString StaleBillRefusal(const StoredBillIdentity &stored, const QString &loadedStamp,
                         const QString *loadedBillNo)
{
    if (!stored.found)
        return QString::fromUtf8(kBillGoneText);
    if (stored.stamp != loadedStamp || (loadedBillNo && stored.billNo != *loadedBillNo))
        return QString::fromUtf8(kBillChangedElsewhereText);
    return QString();
}

QString ShownBillRefusal(Db &db, const char *table, const char *keyColumn, int fType, qint64 id,
                         const ShownBill &shown)
{
    Params params{id};
    if (fType != 0)
        params << fType;
    Query q =
        db.query(QStringLiteral("select fbillno, FSaveStamp from ") + QLatin1String(table) +
                     QStringLiteral(" where ") + QLatin1String(keyColumn) + QStringLiteral("=?") +
                     (fType != 0 ? QStringLiteral(" and ftype=?") : QString()),
                 params);
    StoredBillIdentity stored;
    if (q.next())
        stored = {true, q.text(0).trimmed(), q.text(1)};
    const QString shownNo = shown.billNo.trimmed();
    return StaleBillRefusal(stored, shown.stamp, &shownNo);
}

} // namespace vorda
