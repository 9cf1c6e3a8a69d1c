#pragma once
// The save stamp every bill carries (FSaveStamp of each bill table): a fresh random text written
// by every save that stores the bill, and by every routine that makes one (automatic stock bills,
// receipts of a delivery note, opening receivables). A window remembers the stamp of the bill it
// loaded; its re-save is refused unless the bill stored under its id is still that bill.
//
// Ids and numbers are drawn as max + 1: after the newest bill was deleted, or its kind's bills
// cleared, the next new bill takes the same id and often the same number. Only the stamp tells
// the two apart, so a window still showing the deleted bill never writes over the new one, nor
// brings the deleted one back.

#include "base/Db.h"

#include <QString>

namespace vorda {

// The bill stored under the window's id is no longer the one the window loaded: saved over
// elsewhere, or its id taken by another bill.
inline constexpr const char *kBillChangedElsewhereText =
    "本单打开后已在别处被修改或删除（单据内码可能已被另一张单据使用），不能保存。"
    "录入的内容仍保留在窗口中，请重新打开本单后再修改。";
// No bill is stored under the window's id any more.
inline constexpr const char *kBillGoneText =
    "本单打开后已在别处被删除，不能保存。录入的内容仍保留在窗口中。";

// A new stamp (32 hexadecimal digits of a random UUID, no braces or dashes).
QString NewSaveStamp();

// What the window loaded of its bill, and what is stored under the same id now.
struct StoredBillIdentity {
    bool found = false; // a bill of the window's kind is stored under the id
    QString billNo;     // its number, as stored
    QString stamp;      // its save stamp, "" for none
};

// The refusal of the re-save of a loaded bill: empty when the stored bill is the one the window
// loaded (the same stamp, and the same number where the kind keeps its number through a save).
// Bills stored before the stamp existed carry none; the number tells those apart from a bill
// made since, which always carries one.
QString StaleBillRefusal(const StoredBillIdentity &stored, const QString &loadedStamp,
                         const QString *loadedBillNo = nullptr);

// What a window or a list row shows of a stored bill: the save stamp and the number it read.
// A status command, a print and a print stamp act on the bill stored under the shown id only
// while it is still this one: a bill saved since elsewhere, or a new bill that took the id of a
// deleted one, is not the bill the user looked at.
struct ShownBill {
    QString stamp;
    QString billNo;
};

// The refusal (StaleBillRefusal's texts) when the bill stored under `id` in `table` (its rows
// whose `keyColumn` is `id`, and of FType `fType` when not 0) is not the shown one; "" when it
// is. Inside the caller's transaction, after its lock of the table, so that the answer holds
// for the change that follows. `table` and `keyColumn` are program constants.
QString ShownBillRefusal(Db &db, const char *table, const char *keyColumn, int fType, qint64 id,
                         const ShownBill &shown);

} // namespace vorda
