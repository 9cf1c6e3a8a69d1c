#pragma once
// The save stamp every bill carries (FSaveStamp of each bill table): a fresh random text written
// by every save that stores the bill, and by every routine that makes one (automatic stock bills,
// receipts of a delivery note, opening receivables). A window remembers the stamp of the bill it
// loaded; its re-save is refused unless the bill stored under its id is still that bill.
//
// After the newest bill was deleted, or its kind's bills cleared, a database whose ids were drawn
// as max + 1 may hold another bill under the same id, often with the same number. Only the stamp
// tells the two apart, so a window still showing the deleted bill never writes over the new one,
// nor brings the deleted one back.

#include "base/Db.h"

#include <QHash>
#include <QString>

#include <vector>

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

// Where the user saw a bill, which decides how a refusal names it and what it advises.
enum class ShownIn {
    Window, // the bill's own window: "本单", open it again
    List,   // a row of a list or a batch window: "本单", search again
    Pick,   // a line ticked in a dialog that lists other bills' lines: the bill by its number
    Quoted, // a bill the lines of the window's bill take over (an order a delivery note quotes)
};

// A bill as a window, a list row or a dialog shows it: its key, and the save stamp and the
// number read with it. Every action that starts from such a bill (a status command, a delete, a
// receipt, a print and its stamp, labels, an import) takes it whole and acts on the bill stored
// under the key only while it is still this one: a bill saved since elsewhere, or another bill
// stored under the key, is not the bill the user looked at.
struct ShownBill {
    qint64 id = 0; // FInterID (FItemID of a voucher); 0: a bill never saved
    QString stamp{};
    QString billNo{};
    ShownIn in = ShownIn::Window;
};

// The bill `id` among `bills`; a bill shown `in` with no stamp and no number when it is not
// among them (only a bill stored so passes for it).
ShownBill ListedBillOf(const std::vector<ShownBill> &bills, qint64 id, ShownIn in);

// What is done with a shown bill: its refusal says which action was not done.
enum class BillAct {
    Delete,
    Receipt,
    SignBack,
    Reopen,
    MarkPaid,
    Void,
    SetStatus,
    Print,
    MarkPrinted,
    Labels,
    Import,
    Save, // a save of the window's bill that takes over the lines of a Quoted bill
};

// The refusal of `act` on a bill shown `in` that is gone (or another kind's) or stored otherwise
// since: "本单已在别处被删除，不能删除。", "本单已在别处被修改，不能收款。请重新打开本单后再操作。"
// and so on. The one place these texts are made; the save of the bill itself keeps its own
// (StaleBillRefusal).
QString ShownBillRefusalText(BillAct act, ShownIn in, bool gone, const QString &billNo);

// The refusal of `act` when the `stored` bill is not the `shown` one; "" when it is.
QString ShownBillRefusal(const StoredBillIdentity &stored, const ShownBill &shown, BillAct act);

// The same for the bill stored under shown.id in `table` (its rows whose `keyColumn` is the id,
// and of FType `fType` when not 0). Inside the caller's transaction, after its lock of the table,
// so that the answer holds for the change that follows; a print reads its data first and asks
// after, so that what it read was the shown bill's. `table` and `keyColumn` are program constants.
QString ShownBillRefusal(Db &db, const char *table, const char *keyColumn, int fType,
                         const ShownBill &shown, BillAct act);

// What a statement that read the lines of several bills found of each bill: its number and save
// stamp, by key. Read in the same statement as the lines, they tell whether the lines read are
// those of the bills as shown.
using ReadBillIdentities = QHash<qint64, StoredBillIdentity>;

// The first refusal of `act` among the bills `shown`, in their order, given what was `read` of
// them with their lines; a bill of which no line was read is looked up in `table` as
// ShownBillRefusal does. "" when every bill is as shown.
QString ShownBillsRefusal(Db &db, const char *table, const char *keyColumn, int fType,
                          const std::vector<ShownBill> &shown, const ReadBillIdentities &read,
                          BillAct act);

} // namespace vorda
