#pragma once
// The stamp a finished print leaves on a stored document: bills of every kind, receipts and
// vouchers alike, whether printed from their window, a list or a batch run.

#include "base/Db.h"
#include "base/SaveStamp.h"

#include <QString>

namespace vorda {

// The printed document `shown`, whose stored status is exactly "未打印" or "已打印", becomes
// "已打印": the row(s) whose `keyColumn` is shown.id ("FInterID", or "FItemID" for vouchers),
// status read again while the table is locked; `stampPrinter` also writes fdayin and fdayintime
// (the sales tables); `fType` other than 0 touches only rows of that FType. A document that is
// no longer the one printed (ShownBillRefusal) is left alone and the refusal goes to `refusal`.
// `table` and `keyColumn` are program constants. True when the status was written.
bool MarkDocumentPrinted(Db &db, const char *table, const char *keyColumn, bool stampPrinter,
                         const ShownBill &shown, const QString &user, const QString &now,
                         int fType = 0, QString *refusal = nullptr);

} // namespace vorda
