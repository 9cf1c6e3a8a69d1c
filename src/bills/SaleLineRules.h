#pragma once
// The rules of the delivery note's line grid: when a cell has been typed, the rest of its line is
// worked out from it (the product from its code, the amounts from quantity, price and discount),
// and the window then refreshes the totals. Each rule reads the cells it needs and writes the
// cells it changes through LineCells, so the rules run the same in a window and without one.
//
// A rule never fails loudly: a text that is no number or a failed look-up ends it, the cells
// written so far stay, the typed text is stored as typed and the totals stay as they were.

#include "base/Db.h"
#include "bills/LineCells.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vorda {

// What the window does after a rule ran.
struct CellValidateOutcome {
    bool refreshTotals = false; // the totals below the grid (and the recent prices) follow
    int moveToCol = 0;          // the grid's current column moves here (same row); 0 stays
};

// The cell-validation of a line: `value` is the typed text and may be rewritten (a formatted
// number); col and row address the typed cell; customer is the header's trimmed customer name.
CellValidateOutcome SaleLineCellValidate(Db &db, LineCells &cells, int col, int row, QString &value,
                                         const QString &customer);

// Line amount: FAMOUNT = Q*P*Z/10 + Q2*P2 + A1 + A2 + A3, FAMOUNTBEFORE the same without the
// discount, FZHEKOUAMOUNT their difference; operands from the line's cells unless `field` names
// one supplied as `typed` (the text being validated). Throws when an operand is no number.
void SaleLineAmount(LineCells &cells, int row, const QString &field = QString(),
                    const QString &typed = QString());

// The product fields a line takes over from the product master.
struct ProductLine {
    QString modelId;
    QString bianma, name, xinghao, guige, unit, unit2, pinyin, costPrice;
    QString linkProperty[5];
};
// The product with that key; nullopt when there is none.
std::optional<ProductLine> ProductById(Db &db, const QString &modelId);
// The one product with that code (compared without regard to case); nullopt when no product or
// several have it.
std::optional<ProductLine> ProductByCode(Db &db, const QString &code);

// Takes the product picked in the product drop-down (the seven texts of its item) into the
// line: code, names, specification, units, tax rate, linked properties and pinyin code; empties
// amount, discount, discount amount, quantity and the second quantity and price. Items from
// past lines carry no key and are found by product name and specification. False (nothing
// written) when no product is found.
bool SaleLineTakeDropDownProduct(Db &db, LineCells &cells, int row, const QStringList &item);

} // namespace vorda
