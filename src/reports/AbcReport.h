#pragma once
// The ABC analyses: customers or products ranked by their net sales in a period and sorted into
// the classes A, B and C by their cumulative share.
//
// One grouped query reads the figures; the ranking, the running totals, the ratios and the
// classes are computed here from the figures, as the grid shows them. Nothing is stored, so two
// workstations analysing at the same moment each get their own result.

#include "lists/ReportRows.h"

#include <QStringList>

#include <vector>

namespace vorda {

enum class AbcKey {
    Customer, // fcs
    Product,  // fxinghao and fguige, compared as product texts
};

enum class AbcMode {
    Quantity, // ranked and classed by the net quantity
    Amount,   // by the net amount
};

// One customer or product of the period: delivered (ftype 1) and returned (ftype 2, as a positive
// figure) on bills that are not void.
struct AbcFigures {
    QStringList key; // fcs, or fxinghao and fguige
    double qty1 = 0;
    double amount1 = 0;
    double qty2 = 0;
    double amount2 = 0;
    double qty3() const { return qty1 - qty2; }
    double amount3() const { return amount1 - amount2; }
};

// Every key that has a line in the period, whatever its bill's status or type (a customer of
// void bills only is listed with zeros), ranked by the mode's net figure, highest first, equal
// figures by their key.
std::vector<AbcFigures> AbcSales(Db &db, AbcKey key, const DateRange &range, AbcMode mode);

// The class limits, cumulative percentages.
struct AbcLimits {
    double a = 0;
    double b = 0;
    double c = 0;
};
// The limits from the texts of the three parameters, each read with its "," removed. An empty
// text or one that is no number fails the analysis with a message naming the parameter.
AbcLimits AbcLimitsFrom(const QString &a, const QString &b, const QString &c);

// Stores the three limits (texts as typed, trimmed) in one transaction, and SysParas.ABC_A,
// ABC_B and ABC_C take them once they are stored. They are shared by every workstation: the
// writer must still be an administrator when they are written (PermissionRefused otherwise, as
// for a database failure nothing is stored and SysParas keeps the limits it had).
void SaveAbcLimits(Db &db, const QString &a, const QString &b, const QString &c);

// "A", "B", "C" (each limit included) or empty, for a ratio text such as "70.00%".
QString AbcClass(const QString &ratioText, const AbcLimits &limits);

// The grid cells of the ranked keys: the key texts, the six figures (double), then the running
// net quantity, its ratio, the running net amount and its ratio (texts as shown: a running
// total of 0 is empty, a ratio reads "0.00%"), and the class. A running total is shown in its
// mask and its ratio computed from what is shown. The rows that have a ratio in the mode's
// ratio column are classed, their class cell bold; the top row, when it has a ratio, is always
// "A". A grand total of 0 gives no ratio.
std::vector<ReportRow> AbcRows(const std::vector<AbcFigures> &ranked, AbcMode mode,
                               const AbcLimits &limits, const QString &qtyMask,
                               const QString &amountMask);

} // namespace vorda
