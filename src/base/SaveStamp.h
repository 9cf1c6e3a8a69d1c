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

} // namespace vorda
