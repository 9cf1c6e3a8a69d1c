#pragma once
// Money balances computed from the documents: what a customer, a contract, an invoice or one
// delivery note still owes, a customer's balance before a period, a product's stock before a
// date, and a bank or cash account's balance before a date. Balances over a customer's whole
// history, or over everything before a date, read the months before from the carried totals
// (base/CarriedTotals.h) and only the days of the last month from the lines, so they do not
// grow with the years. Nothing is written.
//
// Results are texts formatted with the amount mask SysParas.jineround (so "#,##0.00" gives
// thousands separators: read them back with StrToNum). Void documents (kStatusVoid) never
// count. Dates are texts "yyyy-MM-dd" (also "yyyy-M-d"); a text that is no date throws
// std::invalid_argument before any statement runs, in every mode, also where the date is not
// used. Database errors propagate as DbError. Nothing is written.

#include "base/Db.h"

#include <QString>
#include <QStringList>

namespace vorda {

// Every spelling of the customer `name` on the documents that are not void (cqsalebill and
// cqsaleshoukuan): the stored names that are the same customer by the identity rule
// (base/MasterIdentity.h: ASCII letter case aside), `name` itself always among them.
QStringList CustomerSpellings(Db &db, const QString &name);

// What the key of the three receivable routines names. A customer name stands for every
// spelling of the customer (CustomerSpellings).
enum ReceivableMode : int {
    ReceivableAll = 0,         // every document up to the date; the key is not used
    ReceivableCustomer = 1,    // customer name (fcs)
    ReceivableContract = 2,    // contract number (fcontractno)
    ReceivableInvoice = 3,     // invoice number (finvoiceno)
    ReceivableBill = 4,        // delivery note number: its lines, and receipts by foutstockno
    ReceivableCustomerTo = 11, // customer name, documents dated on or before the date
};

// Sales (cqsalebill, returns negative) minus everything in cqsaleshoukuan (receipts, and the
// opening receivables, which are stored negated) for the key. Modes 0 and 11 count documents
// dated on or before `date`; the others ignore it (callers pass any valid date).
// "0" for an empty key or a mode not listed above, without any statement.
QString GetReceivableBalance(Db &db, const QString &key, int mode, const QString &date);
// The cqsaleshoukuan sum alone (receipts; mode 4 by foutstockno).
QString GetReceivableBalance2(Db &db, const QString &key, int mode, const QString &date);
// The cqsalebill sum alone (sales; mode 4 by fbillno).
QString GetReceivableBalance3(Db &db, const QString &key, int mode, const QString &date);

// A customer's balance before `date` (documents of the date itself belong to the period):
// sales before the date + opening receivables of any date - receipts (ftype 1) before the date.
// By the name exactly as stored, as the receivables ledger lists the lines after it.
QString GetCustomerOpeningBalance(Db &db, const QString &customer, const QString &date);

// A product's stock before `date` (documents of the date itself belong to the period): the
// quantities and amounts of its stock lines (cqstockbill, as stored: goods out negative) that
// stock on hand counts (a NULL status is not void), by exact name and size (NULL as empty).
struct ProductStock {
    double qty = 0;
    double amount = 0;
};
ProductStock GetProductStockBefore(Db &db, const QString &name, const QString &guige,
                                   const QString &date);

// An account's balance before `date`: cqcwaccount.FBALANCE + receipts - payments (cqcgfukuan)
// + income - expense vouchers (piperfinance), each summed as absolute amounts, so the sign a
// document stores does not matter.
QString GetAccountBalance(Db &db, const QString &account, const QString &date);

} // namespace vorda
