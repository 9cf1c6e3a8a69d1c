#pragma once
// The batch windows over delivery notes (batch print, batch sign-back, batch status change): the
// bills they list, one row per bill with the sums of its lines, and the report of a batch that
// changes bill after bill, each in its own transaction, so that a failure or a refusal of one
// bill neither undoes nor stops the others.

#include "base/SaveStamp.h"
#include "lists/BillList.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vorda {

// Which bills a batch window lists: not void, and in sign-back mode not signed back either;
// the status change lists them newest first, the others oldest first.
enum class SaleBatchMode { Print = 1, SignBack = 2, Status = 3 };

struct SaleBatchBill {
    qint64 id = 0;
    QString date;
    QString billNo;
    QString status;
    QString customer;
    QString memo;
    double qty = 0;    // the sum over the bill's (matching) lines
    double amount = 0; // likewise
    QString stamp{};   // its save stamp (FSaveStamp) as listed
};

// The columns the status change's search words are looked for in, in order.
std::span<const char *const> SaleBatchSearchColumns();

// The statement of a mode: the delivery notes of the range (whole days, both ends included).
// Print and sign-back take `text` as a customer name compared whole; the status change as search
// words, each to be found in one of the search columns of the same line (only the matching lines
// are summed).
SqlCondition SaleBatchStatement(SaleBatchMode mode, const DateRange &range, const QString &text,
                                Engine engine);
std::vector<SaleBatchBill> LoadSaleBatch(Db &db, SaleBatchMode mode, const DateRange &range,
                                         const QString &text);
// The same bills read in spans of bill ids (WalkBillSpans) and handed on in parts, in order: the
// first as soon as `firstPart` bills (a screen) or the first span are read, the others whenever a
// fifth of a second has passed, the last at the end (empty only as the only part of an empty
// list). `betweenRows` runs after every bill (a stopped read throws there).
void ReadSaleBatchInParts(Db &db, SaleBatchMode mode, const DateRange &range, const QString &text,
                          int firstPart,
                          const std::function<void(std::vector<SaleBatchBill> &&part)> &part,
                          const std::function<void()> &betweenRows = {});

// The customer names the delivery-note table holds, ascending, through its customer index.
QStringList SaleBatchCustomers(Db &db);

// Decimals of the footer sums: the most decimals the quantity or the unit-price mask shows, at
// least 2.
int SaleBatchFooterDecimals();

// What a batch did with its bills.
struct BatchOutcome {
    struct Left {
        QString bill; // its number (its id when it has none)
        QString reason;
    };
    QStringList changed;
    std::vector<Left> left;
    // "<done>N 张单据…", then one line per bill left with its reason.
    QString report(const QString &done) const;
};

// One bill of a batch as the window listed it: its id, number and save stamp. The batch changes
// it only while the bill stored under its id is still the listed one (base/SaveStamp.h).
using BatchBill = ShownBill;

// Runs `step` on each bill in order; a step returns "" when it changed the bill, else the reason
// it left it. A database error of one bill is that bill's reason and the batch goes on, unless
// `stopOnError`: then the bills after it are left as not reached.
BatchOutcome RunBillBatch(const std::vector<BatchBill> &bills,
                          const std::function<QString(const BatchBill &)> &step,
                          bool stopOnError = false);

// The batch sign-back: every bill still 未打印 or 已打印 becomes 已签回, each logged "签回" with
// its number, the others are left with the sign-back's refusal (a bill stored otherwise since it
// was listed with ShownBillRefusal's). All in one transaction, the
// statuses read together under the table's lock; a database error at one bill undoes the
// transaction, leaves that bill with the error's text, and the others are signed back again without
// it.
BatchOutcome SignBackBatch(Db &db, const std::vector<BatchBill> &bills);

} // namespace vorda
