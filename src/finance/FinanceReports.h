#pragma once
// The figures of the finance reports, widget-free: what each customer owes up to a date and one
// customer's ledger of a period; what each bank or cash account holds and one account's ledger
// of a period; the income and expense vouchers of a period per item or per handler, and the
// vouchers behind one item or handler.
//
// The balances agree with base/Balances.h to the cent: the customers' summary reads the same
// carried totals and lines as GetReceivableBalance (mode 11), only grouped once for every
// customer instead of twice per customer; the accounts' summary sums the same absolute amounts as
// GetAccountBalance, grouped once per table. Void documents ("已作废") never count. Every value is
// bound; keys and filters are taken literally ("%", "_", "'" find only themselves).

#include "base/DateRange.h"
#include "base/Db.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vorda {

// --- customers ---

struct ReceivableBalanceRow {
    QString customer;
    double balance = 0;
};

// One row per name: every customer of the master data (hidden ones too), then every other name
// on a sales line or a receipt row (void ones too), each once, sorted by name; narrowed to the
// names containing `key` when it is not empty. The balance counts everything dated on or before
// `to`. With `hideZero`, rows whose balance shows as 0 with the amount mask are left out.
// The names of documents that are not void are read from the carried totals, which keep a
// customer's months (at 0) after all of its documents were deleted: such a name stays listed.
std::vector<ReceivableBalanceRow> ReceivableSummary(Db &db, const QDate &to, const QString &key,
                                                    bool hideZero);

// One line of a ledger in grid order. `type` is the ledger's row kind: customer ledger "1" for
// the opening and for sales bills, "2" for receipts; account ledger "1" opening and income,
// "2" expense, "3" receipt, "4" purchase payment. `in` and `out` are absent (NaN) where the
// line has none.
struct LedgerLine {
    QString type;
    QString id; // empty for the opening line
    QString date;
    QString billNo;
    QString text; // invoice number (customers) or item text (accounts)
    double in;
    double out;
    double balance = 0; // running, in grid order
    QString memo;
    int billType = 0; // FType of a sales bill: 1 delivery note, 2 return
};
struct Ledger {
    std::vector<LedgerLine> lines; // the opening line first
    double totalIn = 0;            // the opening included
    double totalOut = 0;
    double balance = 0;
};

// The customer's (exact name) ledger: the opening line " 期初(截至" + from + ")" with
// GetCustomerOpeningBalance, the non-void sales bills of the period (one line per bill, by
// date), then its receipts (FType 1, by date). The running balance follows this order: every
// sale of the period first, then every receipt.
Ledger CustomerLedger(Db &db, const DateRange &range, const QString &customer);

// --- accounts ---

struct AccountBalanceRow {
    QString name; // FNAME, empty for an account number nobody registered
    QString bank;
    QString account;
    double balance = 0;
};

// The registered accounts (by FItemID), then the account numbers that receipts or purchase
// payments carry and nobody registered (those of receipts first, each once); with `account`
// not empty only that exact number. balance = FBALANCE + receipts - payments + income -
// expense vouchers, absolute amounts over every date.
std::vector<AccountBalanceRow> AccountSummary(Db &db, const QString &account);

// The account's ledger: the opening line with GetAccountBalance(from), then the income
// vouchers, the expense vouchers, the receipts (FType 1) and the purchase payments (FType 1) of
// the period, each kind by date; amounts absolute, their direction from the kind.
Ledger AccountLedger(Db &db, const DateRange &range, const QString &account);

// --- income and expense ---

enum class VoucherKind { Income = 1, Expense = 2 };
enum class VoucherGrouping { Item, Handler };

struct VoucherGroupRow {
    QString key;       // fstyle or fjingshou; empty for the vouchers without one
    double amount = 0; // |net sum of the group|
};
// The non-void vouchers of the kind and period per item or handler, by key; narrowed to the
// items containing `item` and the handlers containing `handler` where those are not empty.
std::vector<VoucherGroupRow> VoucherSummary(Db &db, VoucherKind kind, VoucherGrouping grouping,
                                            const DateRange &range, const QString &item,
                                            const QString &handler);

struct VoucherLine {
    QString id;
    QString date;
    QString billNo;
    QString zbBillNo;
    QString item;
    double amount = 0; // |famount|
    QString handler;
    QString maker;
    QString account;
    QString memo;
};
// The non-void vouchers of the kind and period whose item (or handler) is exactly `key`, by
// date and id.
std::vector<VoucherLine> VoucherDetail(Db &db, VoucherKind kind, VoucherGrouping grouping,
                                       const DateRange &range, const QString &key);

// The distinct items or handlers of the kind's vouchers, void ones included, as the key combos
// offer them.
QStringList VoucherKeys(Db &db, VoucherKind kind, VoucherGrouping grouping);
// The registered account numbers by FItemID.
QStringList RegisteredAccounts(Db &db);
// The visible customers of the master data, by name.
QStringList VisibleCustomers(Db &db);

} // namespace vorda
