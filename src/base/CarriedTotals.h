#pragma once
// Totals carried forward, so that a balance over the whole history reads a few rows per month
// instead of every line since the first day:
//   cqcustomertotal  per customer and month: the sales lines' amounts (cqsalebill, FSource 1)
//                    and the amounts of cqsaleshoukuan by its type (FSource 2);
//   cqstockflowtotal per product texts as stored (name, size, description, unit), stock bill
//                    type and month: the quantities, amounts and number of the stock lines that
//                    stock on hand counts (a NULL status is not void); NULL texts as empty ones,
//                    a line without a date under the month "~". What the stock receipt, issue
//                    and balance summary reads for its whole months.
//   cqstocktotal     per stock dimension as stored (name, size, description, unit, batch,
//                    warehouse, place, colour, package, then the name's pinyin and the product
//                    code; NULL as empty), over every date: the quantity and number (FLines) of
//                    the stock lines that stock on hand counts, and the number of every line
//                    (FAllLines, void ones too). What the stock windows read (stock on hand
//                    whatever the length of the history) and the stock editors' past products.
// Void documents never count; a document without a date counts under the month "". A NULL
// customer, product name or size is kept apart from an empty one (FNulls), a NULL
// type as -1.
//
// Triggers of the database keep them: every statement that writes a line (a save, a re-save, a
// status change, a delete, a clearing, whatever part of the program runs it) changes them in its
// own transaction, so they can never disagree with the documents after a commit or a crash.

#include "base/Db.h"

#include <QStringList>

namespace vorda {

inline constexpr const char *kCustomerTotals = "cqcustomertotal";
// Kept per product, stock bill type and month by earlier releases: the stock flow totals hold the
// same sums. The upgrade drops it with its triggers.
inline constexpr const char *kProductTotals = "cqproducttotal";
inline constexpr const char *kStockFlowTotals = "cqstockflowtotal";
inline constexpr const char *kStockTotals = "cqstocktotal";

// The statements that create the triggers, once the tables exist: of every totals table, or of
// those named.
QStringList CarriedTotalsTriggerSql(const Db &db, const QStringList &totals = {});

// The names of those triggers (of every totals table, or of those named), as both engines name
// them.
QStringList CarriedTotalsTriggerNames(const QStringList &totals = {});

// Whether a PostgreSQL database's triggers add a statement's lines to the totals at once, as
// CarriedTotalsTriggerSql makes them (an earlier release made one trigger per line).
bool PgCarriedTotalsKeptPerStatement(Db &db);

// The statements that remove tables and their triggers from a SQLite database (which then makes
// them afresh and recounts them): the first two an earlier release made (customer and product
// totals), or those named.
QStringList SqliteCarriedTotalsDropSql(const QStringList &totals = {});

// The statements that remove an earlier release's product totals and their triggers.
QStringList ProductTotalsDropSql(bool postgres);

// The tables (every one, or those named) rebuilt from the documents, inside the caller's
// transaction or its own.
void RecountCarriedTotals(Db &db, const QStringList &totals = {});

// Where the kept totals differ from a full recount ("table key: kept / recounted"); empty when
// they agree (to 1e-6; a month whose lines were all removed may keep a row of zeros).
QStringList CarriedTotalsDifferences(Db &db);

// "yyyy-MM" of a "yyyy-MM-dd" date text: the month a date falls in.
QString MonthOf(const QString &isoDate);

} // namespace vorda
