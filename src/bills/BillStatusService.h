#pragma once
// The status commands of a stored bill (sign back, re-open, mark as paid, void) and the stamp a
// finished print leaves, for the bill windows, the bill lists and the batch windows alike.
//
// A command is a row of one table: its right, the message for a bill never saved, the statuses
// it refuses with their messages in test order, its question, the status it sets and its log
// action. The decision is taken on the status the database holds; the change re-reads that
// status inside its own transaction, so a change another workstation made meanwhile is never
// overwritten by a command it would have refused.

#include "base/Db.h"
#include "base/PrintStamp.h"
#include "bills/BillTraits.h"

#include <QString>

#include <utility>
#include <vector>

namespace vorda {

enum class BillStatusCommand { SignBack, Reopen, MarkPaid, Void };

struct BillStatusCommandDef {
    BillStatusCommand command;
    BillAction action;   // the right: traits.right(action)
    const char *unsaved; // the message for a bill that was never saved
    std::vector<std::pair<const char *, const char *>> refused; // status, message; in test order
    const char *question; // asked before the change; nullptr for none
    const char *status;   // the status the command sets
    const char *logAction;
    // The stock bill the kind's save made from the bill (fautoid, BillTraits::autoStockBillType)
    // is voided too; nothing for a kind that makes none.
    bool voidsAutoStockBill;
};

const BillStatusCommandDef &StatusCommandDef(BillStatusCommand command);

// What the command may do with the bill now.
struct BillStatusDecision {
    enum Kind { Refused, Ask, Go } kind = Refused;
    QString message; // the refusal, or the question to ask
};

// The refusal texts (ShownBillRefusalText) name the command's action.
BillAct StatusCommandAct(BillStatusCommand command);

// Right, unsaved bill, the shown bill, refused statuses and question, in this order, on the
// stored status. A bill of id 0 is a bill never saved. Database errors propagate.
//
// `bill` is the bill as the window or the list row shows it (its key, save stamp and number):
// the commands, the print stamp and the status change act only while the bill stored under its
// key is still that bill, else they give ShownBillRefusal's message and change nothing.
BillStatusDecision DecideStatusCommand(Db &db, const BillTraits &traits, BillStatusCommand command,
                                       const ShownBill &bill);

// The change itself, in one transaction: the status is read again and tested against the refused
// statuses (a refusal then is returned as its message, nothing changed); otherwise every line of
// the bill gets the new status, the kind's generated stock bill follows for a void, and the log
// entry with the bill's number is written. The "已收款" rows apply only to a kind that knows that
// status (BillTraits::knowsPaidStatus). Returns the refusal message, empty when the change was
// made.
QString RunStatusCommand(Db &db, const BillTraits &traits, BillStatusCommand command,
                         const ShownBill &bill);

// A finished print of the bill: a bill whose stored status is exactly "未打印" or "已打印" becomes
// "已打印", with the printer `user` and the time `now` ("yyyy-MM-dd HH:mm:ss") where the kind
// keeps them (BillTraits::stampsPrinter); any other status is left alone. True when the status
// was written; a bill that is not the shown one is left alone, the refusal in `refusal`.
bool MarkBillPrinted(Db &db, const BillTraits &traits, const ShownBill &bill, const QString &user,
                     const QString &now, QString *refusal = nullptr);

// A status set by hand on a stored bill, without the commands' transition rules (the batch
// status change): in one transaction the status is read again; a bill that is gone or not the
// shown one (ShownBillRefusal), void meanwhile or already in `status` is left and the reason
// returned. Otherwise every line gets
// `status`; "已作废" voids the kind's generated stock bill too, as the void command does; the
// print stamp is not touched. The change is logged under `logModule` with the bill's number and
// the new status. Returns "" when the status was written.
QString SetBillStatus(Db &db, const BillTraits &traits, const ShownBill &bill,
                      const QString &status, const QString &logModule);

// The refusal `command` gives a bill of `traits` in the stored status `status`; "" when it may
// change it. For a batch that reads the statuses of many bills at once.
QString StatusCommandRefusal(const BillTraits &traits, BillStatusCommand command,
                             const QString &status);

} // namespace vorda
