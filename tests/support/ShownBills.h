#pragma once
// A bill as a window or a list row shows it: the tests act on a stored bill the way a window
// does that has just read it, with the key, save stamp and number it read (base/SaveStamp.h).

#include "base/Db.h"
#include "base/SaveStamp.h"
#include "printing/BillPrint.h"

namespace vorda::test {

// The bill `id` of `table` as stored now (its rows of FType `fType` when not 0): what a window
// or list reading it now shows. No stamp and no number when nothing is stored under the id.
inline ShownBill StoredAsShown(Db &db, const char *table, qint64 id, int fType = 0,
                               ShownIn in = ShownIn::Window, const char *key = "FInterID")
{
    Params params{id};
    if (fType != 0)
        params << fType;
    Query q = db.query(QStringLiteral("select fbillno, FSaveStamp from ") + QLatin1String(table) +
                           QStringLiteral(" where ") + QLatin1String(key) + QStringLiteral("=?") +
                           (fType != 0 ? QStringLiteral(" and ftype=?") : QString()),
                       params);
    ShownBill shown{id, QString(), QString(), in};
    if (q.next()) {
        shown.billNo = q.text(0);
        shown.stamp = q.text(1);
    }
    return shown;
}

// The bill `id` of the print kind `kind` (103 delivery note, 150 income voucher, ...) as stored
// now, as the window printing it shows it.
inline ShownBill StoredAsShownForPrint(Db &db, int kind, qint64 id, ShownIn in = ShownIn::Window)
{
    const BillPrintKind *k = FindBillPrintKind(kind);
    return k ? StoredAsShown(db, k->table, id, 0, in, k->keyColumn) : ShownBill{id};
}

} // namespace vorda::test
