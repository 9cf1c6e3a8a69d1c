#pragma once
// What a saved delivery note changes beyond its own lines: the order quantities copied into its
// lines, its automatic goods-out bill, the delivered quantities of the orders it quotes, the
// customer master data, and, on request, a receipt against it.
//
// The routines that belong to a save run inside the save's transaction (SaveDeliveryNote puts
// them there); a receipt is a user action of its own with its own transaction.

#include "base/Db.h"
#include "base/SaveStamp.h"
#include "bills/BillRepository.h"

#include <QString>

namespace vorda {

// The note's lines' ordered quantity (FOrderQty) of the order `orderNo` and the quantity
// delivered so far (FOrderOutQty: every line of that order number on notes up to this one that
// are not void, the note's own `lines` included), matched by OrderLineKey, for the save to write
// with the lines. The order is found by its system number (GENERALORDERNO "0") or its own number
// ("1"); any other setting, an empty order number or id 0 gives nothing, and a line that matches no
// order line gets neither: the save leaves them empty.
std::vector<DerivedLineValues> OrderQtyValues(Db &db, const QString &orderNo, qint64 billId,
                                              const WrittenLines &lines);

// The one rule by which a note line and an order line are the same product: description, name
// and size, each trimmed, compared without regard to letter case, NULL as empty. Two
// lines match when their keys are equal.
QString OrderLineKey(const QString &name, const QString &model, const QString &guige);

// FOutQty = FQty on every one of `lines`: what an automatic stock bill made from the lines
// moves, for the save to write with the lines.
DerivedLineValues WholeQtyMoved(const WrittenLines &lines);

// Replaces the note's automatic goods-out bill (cqstockbill ftype 2, fautoid = the note's id)
// by one made from its current lines, with a new id and number, status "已打印", quantities,
// amounts and weights negated, prices only when SSHAUTOPRICE is not "0"; every note line gets
// FOutQty = FQty. `billNo` is the note's number, named in the goods-out bill's memo.
void MakeOutStockBill(Db &db, qint64 billId, const QString &billNo, bool outQtyWritten = false);

// The stock bill a sales bill's save writes by itself: which sales bills it follows, which stock
// bills it is, and whether it carries the prices.
struct AutoStockBill {
    int sourceType;         // cqsalebill.ftype of the source (1 delivery note, 2 return)
    int stockType;          // cqstockbill.ftype written (2 goods out, 1 goods in)
    int billKind;           // numbering kind of the stock bill
    const char *memoSource; // the memo: memoSource + the source's number + "自动生成"
    bool withPrices;        // fprice and famount; else the derived quantities FTDQty1-4
    // The source's lines were written with FOutQty = FQty in this transaction (the save's
    // derived values): they are not updated again.
    bool outQtyWritten = false;
};

// Replaces the stock bill of that kind made earlier from the sales bill `billId` by one made from
// its lines as stored: a new id and number (drawn with the stock table locked), today's date,
// the current user, status "已打印", fautoid and FSaleInterID/FSaleEntryID naming the source;
// quantities, amounts and weights negated, code, description, colour and packing one blank when
// empty. Every source line gets FOutQty = FQty. Runs inside the caller's transaction.
void MakeAutoStockBill(Db &db, qint64 billId, const QString &billNo, const AutoStockBill &kind);

// The save of a delivery note with its follow-ups: order quantities, the goods-out bill when
// SSHAUTO is "1" (otherwise the lines' FOutQty recomputed from the goods-out lines that name
// them), the delivered quantities of the orders quoted before and after, and the
// customer into the master data when AUTOSAVECSINFO is "1".
BillSaveResult SaveDeliveryNote(Db &db, const BillDocument &document);

// --- receipts against a delivery note ---

struct ReceiptInput {
    ShownBill note; // the note as its window shows it (id 0: not saved)
    QString amount; // as typed ("1,200.50")
    QString style;  // receipt method
    QString date;   // "yyyy-MM-dd"
};

// The first refusal of the typed receipt (empty message when it may go on), with the control
// that gets the focus.
BillSaveRefusal CheckReceiptInput(const ReceiptInput &input);

// The refusal of a receipt against `note` when the note stored under its id is no longer the
// one its window shows (ShownBillRefusal); "" when it is. Asked before the questions, and again
// by MakeShoukuanBill inside its transaction.
QString ReceiptNoteRefusal(Db &db, const ShownBill &note);

// What must be asked before a receipt of `amount` is written against the note: nothing, whether
// to go on although the note is paid already, or although the amount is above what is open.
enum class ReceiptQuestion { None, AlreadyPaid, TooLarge };
ReceiptQuestion ReceiptQuestionFor(Db &db, const ReceiptInput &input);
inline constexpr const char *kReceiptAlreadyPaid = "警告：此单已经收款完毕，继续吗?";
inline constexpr const char *kReceiptTooLarge = "本次收款金额过大，已超出本单剩余未收款，继续吗?";

// Writes one receipt (cqsaleshoukuan ftype 1, its own id and number, status "未打印") with the
// note's customer, contract, salesperson and invoice, and its log entry, in one transaction.
// The note is read only once it was found, under the lock of the notes' table, to be stored as
// input.note shows it: a note deleted, saved again elsewhere or replaced by another bill under
// its id gets no receipt, and the refusal (ShownBillRefusal) goes to `refusal`. Returns the
// receipt's id, 0 when refused. Database errors are thrown with nothing written.
qint64 MakeShoukuanBill(Db &db, const ReceiptInput &input, QString *refusal = nullptr);

} // namespace vorda
