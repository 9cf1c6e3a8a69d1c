/*
 * Marks a stored document as printed inside RunWriteAction. It locks the table, checks with
 * ShownBillRefusal that the row is still the document printed, and rereads its status. Only a
 * not-printed or printed status is overwritten with printed, optionally with the user and time. It
 * returns whether that write happened.
 */
#include "base/PrintStamp.h"

#include "base/BillStatus.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"

namespace vorda {

bool MarkDocumentPrinted(Db &db, const char *table, const char *keyColumn, bool stampPrinter,
                         const ShownBill &shown, const QString &user, const QString &now, int fType,
                         QString *refusal)
{
    // An id of zero or less names no stored row, so nothing is touched.
    if (shown.id <= 0)
        return false;
    const QString t = QString::fromLatin1(table);
    const QString where = QStringLiteral(" where ") + QLatin1String(keyColumn) +
                          QStringLiteral("=?") +
                          (fType != 0 ? QStringLiteral(" and ftype=?") : QString());
    // The key order follows the where clause: the id, then the FType.
    const Params keys = fType != 0 ? Params{shown.id, fType} : Params{shown.id};
    bool marked = false;
    RunWriteAction(db, [&] {
        db.lockTable(t);
        // Reset inside the action so a value from an earlier run of the lambda does not carry
        // over.
        marked = false;
        const QString stale =
            ShownBillRefusal(db, table, keyColumn, fType, shown, BillAct::MarkPrinted);
        if (refusal)
            *refusal = stale;
        if (!stale.isEmpty())
            return;
        const QString status =
            GetFieldValue(db, t, QStringLiteral("FBillStatus"), where, keys).trimmed();
        // Any other status leaves the row as it is and makes the call return false.
        marked = status == QString::fromUtf8(kStatusNotPrinted) ||
                 status == QString::fromUtf8(kStatusPrinted);
        if (!marked)
            return;
        if (stampPrinter)
            db.exec(QStringLiteral("update ") + t +
                        QStringLiteral(" set fdayin=?,fdayintime=?,FBillStatus=?") + where,
                    Params{NotNullText(user), now, QString::fromUtf8(kStatusPrinted)} + keys);
        else
            db.exec(QStringLiteral("update ") + t + QStringLiteral(" set FBillStatus=?") + where,
                    Params{QString::fromUtf8(kStatusPrinted)} + keys);
    });
    return marked;
}

} // namespace vorda
