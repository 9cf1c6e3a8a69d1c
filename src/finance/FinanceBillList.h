#pragma once
// The list of past finance documents of one kind (income vouchers, expense vouchers, receipts):
// what tells the kinds apart, the search of a period and a set of words, and the delete of a
// listed document. Re-opening and voiding are the documents' own status commands
// (bills/BillStatusService.h).

#include "base/DateRange.h"
#include "base/Db.h"
#include "finance/FinanceDocs.h"

#include <QString>

#include <vector>

namespace vorda {

// In the order of the list's kind selector.
enum class FinanceListKind { Income = 0, Expense = 1, Receipt = 2 };

struct FinanceListKindDef {
    FinanceListKind kind;
    const char *caption;       // the selector's item ("收入单")
    const FinanceKindDef &doc; // table, key, FType, rights and log module (its traits)
    const char *editor;        // form class of the editor ("TfrmShouRuDan")
    const char *orderBy;       // after the date: " fcs asc" for receipts, "" otherwise
    const char *secondField;   // the delete question's second field ("faccount", "fcs")
    std::vector<const char *> keywordColumns; // in search order
    const BillTraits &traits() const { return doc.traits; }
    int right(int action) const { return doc.traits.right(action); }
    QString logModule() const { return doc.traits.captionText(); }
};
const FinanceListKindDef &FinanceListKindOf(FinanceListKind kind);

// The statement of the list: the layout's fields (FinanceListSql) of the kind's documents dated
// in the range, void ones too, each search word found in at least one keyword column (taken
// literally, without regard to case); newest first.
FinanceListStatement FinanceListSearchSql(Db &db, FinanceListKind kind, const DateRange &range,
                                          const QString &words);
// The same from the layout's shown fields as already read.
FinanceListStatement FinanceListSearchSql(FinanceListKind kind, const QStringList &layoutFields,
                                          const DateRange &range, const QString &words);

// The message that refuses deleting a document in this status ("已打印", "已签回"); "" when it
// may go, void ones included.
QString FinanceDeleteRefusal(const QString &status);

// The delete of the `listed` document, in one write action: under the table's lock, a document no
// longer stored as listed is refused with ShownBillRefusal's message, and the status read again
// (a refusal is returned); nothing changes then. Otherwise the document's one row is removed and
// the log entry "删除" with its number written. "" when the document is gone.
QString DeleteFinanceDoc(Db &db, FinanceListKind kind, const ShownBill &listed);

} // namespace vorda
