#pragma once
// The one-row finance documents (receipts, income and expense vouchers): their checks, the save,
// loading, the previous/next sequence, the list of a date range and the open numbers a receipt
// offers. One routine serves the three kinds; the kind's BillTraits (bills/BillTraits.h) say
// table, key column, FType, numbering kind and caption, and FinanceKindDef the rest.
//
// Money is at stake: a save is one write action. The status is read again inside it, a new
// document's number and id are drawn inside it, a stored document is updated in place (its id,
// number and maker stay), and the log entry is written with the row, so a failure leaves the
// stored row as it was and a retry saves once.

#include "base/Db.h"
#include "base/SaveStamp.h"
#include "bills/BillRepository.h"
#include "bills/BillTraits.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorda {

enum class FinanceKind { Receipt, Income, Expense };

// What tells the kinds apart beyond their traits.
struct FinanceKindDef {
    FinanceKind kind;
    const BillTraits &traits;
    const char *numberLabel; // "收款单号", "收入单号", "支出单号"
    const char *amountLabel; // "收款金额", "收入金额", "支出金额"
    bool hasCustomer;        // the receipt's customer, contract, invoice, note and salesperson
    bool storedNegative;     // the expense: stored as -|amount|, shown as |amount|
};

const FinanceKindDef &FinanceKindOf(FinanceKind kind);

// One document as its window holds it: texts as typed (the save trims them).
struct FinanceDoc {
    QString id = QStringLiteral("0"); // "0": never saved
    QString date;                     // "yyyy-MM-dd"
    QString billNo;
    QString zbBillNo;
    QString account;
    QString style; // receipt: payment method; voucher: the income or expense item
    QString amount;
    QString maker;
    QString handler;
    QString memo;
    // Receipt only.
    QString customer;
    QString invoiceNo;
    QString contractNo;
    QString outStockNo;
    QString salesman;
    // The save stamp of the stored document the window loaded (or last saved): a save of a
    // stored document is refused unless it is still that document (base/SaveStamp.h).
    QString loadedStamp{};
};

// The amount as typed, commas removed: a finite number, or nothing. "1,234.50" is 1234.5;
// "12a", " " and "1e999" are not numbers.
std::optional<double> FinanceAmount(const QString &typed);

// The stored status of the document, trimmed; "" for a document that is not there.
QString FinanceStoredStatus(Db &db, const FinanceKindDef &def, const QString &id);

// The refusal of a save by the stored status of a saved document (printed, signed back, void);
// empty when it may be saved, or when `id` is "0".
QString FinanceSaveStatusRefusal(Db &db, const FinanceKindDef &def, const QString &id);

// The checks a save makes before writing, in their order: the stored status of a saved document
// (printed, signed back, void), then the customer (receipt), the number and the amount. Empty
// message: the document may be saved.
BillSaveRefusal CheckFinanceDoc(Db &db, const FinanceKindDef &def, const FinanceDoc &doc);

struct FinanceSaveResult {
    bool saved = false;
    BillSaveRefusal refusal; // when not saved
    QString id;              // when saved: the document's id
    QString billNo;          // when saved: its number as stored
    QString saveStamp;       // when saved: its new save stamp
};

// Checks, then writes the document in one write action: the status read again (a document
// printed or voided meanwhile is refused with its message; one deleted, saved elsewhere or
// replaced by another under its id meanwhile is refused, base/SaveStamp.h),
// a new document's number (GetNewBillNo) and id (max + 1) drawn inside, a stored one updated in
// place keeping its id, number and maker, status "未打印", texts trimmed, and the log entry
// "保存" with the number. Database errors propagate with nothing written.
FinanceSaveResult SaveFinanceDoc(Db &db, const FinanceKindDef &def, const FinanceDoc &doc);

inline constexpr const char *kFinanceDocGoneText = kBillGoneText;

// The stored document; false when there is none of this kind. The amount is shown as stored,
// or as its absolute value for the expense voucher.
bool LoadFinanceDoc(Db &db, const FinanceKindDef &def, const QString &id, FinanceDoc &doc);

// The id before (direction 1) or after (2) `current` among the documents of the kind, void
// ones included; from "0" both give the newest. "-999" when there is none.
QString FinancePreNext(Db &db, const FinanceKindDef &def, const QString &current, int direction);

// The list of a date range: the fields of the layout rows shown (only columns the table has),
// with the key column added when the layout hides it, of the kind's documents dated from `from`
// to `to` (both included, "yyyy-MM-dd"), void ones too.
struct FinanceListStatement {
    QStringList fields; // the select list, in order
    QString sql;
    Params params;
};
FinanceListStatement FinanceListSql(Db &db, const FinanceKindDef &def, const QString &from,
                                    const QString &to);
// The same from the layout's shown fields as already read (a grid laid out from them), in order.
// FinanceLayoutFields reads them.
FinanceListStatement FinanceListSql(const FinanceKindDef &def, const QStringList &layoutFields,
                                    const QString &from, const QString &to);
QStringList FinanceLayoutFields(Db &db, const FinanceKindDef &def);

// The numbers a receipt offers, from the customer's delivery notes (any type and status),
// sorted; each list pruned to the numbers whose receivable balance, as the amount mask shows it,
// is above 0 (GetReceivableBalance modes 2, 3 and 4), by one grouped statement. Empty numbers
// stay.
QStringList OpenContractsOfCustomer(Db &db, const QString &customer);
QStringList OpenInvoicesOfCustomer(Db &db, const QString &customer);
QStringList OpenNotesOfCustomer(Db &db, const QString &customer);
// The customer's contracts on the invoice, pruned as above.
QStringList OpenContractsOfInvoice(Db &db, const QString &customer, const QString &invoice);
// The delivery-note numbers of the contract, not pruned.
QStringList NotesOfContract(Db &db, const QString &contract);

// The distinct non-empty handlers (and, for receipts, salespeople) of the kind's table, and the
// account numbers and the items of a voucher kind, as the drop-downs offer them.
QStringList FinanceHandlers(Db &db, const FinanceKindDef &def);
QStringList ReceiptSalesmen(Db &db);
QStringList FinanceAccounts(Db &db);
QStringList FinanceItems(Db &db, const FinanceKindDef &def);

} // namespace vorda
