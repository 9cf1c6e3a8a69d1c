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

} // namespace vorda
