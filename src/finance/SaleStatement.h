#pragma once
// The customer sales statement without its window: the lines of the delivery notes and returns
// of a period narrowed by search words, the receivable figures of the customer named by the
// words, the paid amounts written onto the listed bills before a print, and the rows a print
// template of the statement kind receives.
//
// The lines are one list member (lists/BillList.h): read with bound values, kept compactly,
// shown through the shared list grid. Nothing here joins the customer table, so a customer
// name stored twice never repeats a line.

#include "base/DateRange.h"
#include "base/Db.h"
#include "lists/BillList.h"
#include "printing/ReportData.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vorda {

// The grid layout of the statement, shared by every user.
inline constexpr const char *kStatementGridKey = "销售对账单";

// The lines of every delivery note (ftype 1) and return (ftype 2) that is not void, dated in the
// range (both days whole), each search word found in one of the statement's 47 columns; ordered
// by customer, deliveries before returns, date, bill number and line. fsalesyle reads "送货" or
// "退货"; FXinghaoguige is model "/" size.
const ListMember &SaleStatementMember();
ListResult SearchSaleStatement(Db &db, const DateRange &range, const QString &words);
// The statement's query with its values, for the print rows and the benchmarks.
SqlCondition SaleStatementSql(const DateRange &range, const QString &words, Engine engine);

// The same lines with only some fields read, for a grid that shows few of them: the member's
// fields named in `fields` (letters compared without case) and always FInterID, fbillno, ftype,
// FBillStatus and fcs, in the member's order; its footer sums those of them. A year of lines
// costs the values read, so a grid reads what it shows and a print reads everything.
const ListMember &SaleStatementMember(const QStringList &fields);
ListResult SearchSaleStatement(Db &db, const DateRange &range, const QString &words,
                               const QStringList &fields);
SqlCondition SaleStatementSql(const DateRange &range, const QString &words,
                              const QStringList &fields, Engine engine);

// The captions and values of the balance panel after a search. With a customer (the trimmed
// words taken whole), C1 is the balance owed up to the day before the period, C2 up to its last
// day, C3 the receipts and C4 the sales of the period, each formatted with the amount mask; so
// C2 - C1 = C4 - C3. Without one the four values are "0" and the panel is not shown.
struct StatementPanel {
    bool shown = false;
    QString customer;
    QString L1, L2, L11, L12;
    QString C1 = QStringLiteral("0"), C2 = QStringLiteral("0"), C3 = QStringLiteral("0"),
            C4 = QStringLiteral("0");
};
StatementPanel StatementBalances(Db &db, const DateRange &range, const QString &words);

// A bill the statement lists (its first line carries the paid amount).
struct StatementBill {
    qint64 interId = 0;
    QString billNo;
};
// The bills of the result, each once, in the order of their first line; lines without a bill
// number are left out.
std::vector<StatementBill> ListedStatementBills(const ListResult &result);

// Writes on line 1 of every bill given (by FInterID), in one write action, FAleadyPayAmount: the
// sum of the receipts naming its number (cqsaleshoukuan.foutstockno) that are not void, with the
// amount mask; and FLastPayDate: the latest of their dates, "" when there is none. A bill stored
// under the id with another number than the one listed (the listed one deleted since, another in
// its place) gets nothing: the figures are those of the listed number. Either every bill gets its
// values or, on a failure (thrown), none does.
void WriteStatementPaidAmounts(Db &db, const std::vector<StatementBill> &bills);

// What the print receives: one row per statement line of the search (read again, so a template
// sees the paid amounts just written), led by the print parameters, FBegDate, FEndDate and
// FUserName, and, when the panel is shown, by its four values and the customer's address,
// telephone and contact person (from the customer table; empty when there is no such customer).
ReportRows StatementPrintRows(Db &db, const DateRange &range, const QString &words,
                              const StatementPanel &panel, const QString &userName);

} // namespace vorda
