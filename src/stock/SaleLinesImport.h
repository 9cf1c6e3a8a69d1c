#pragma once
// Delivery lines that have not left the stock yet, and the goods-out lines made from them.
//
// A delivery line (cqsalebill) is open while |FQty| - FOutQty > 0, FOutQty being what goods-out
// bills shipped for it (a NULL FOutQty, as a note's save leaves it, counts as 0). Lines of void
// notes are not offered: nothing will leave the stock for them.

#include "base/Db.h"
#include "bills/PickLines.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace vorda {

// The open lines of the notes (`type` 1) or returns (2) dated from `from` to `to`, both days
// included, of the customer of exactly that name (every customer when empty), in note and line
// order, as the pick dialog lists them: FInterID, FEntryID, fcs, FDate, fbillno, fcontractno,
// fxinghao, fguige, fcolor, fpack as stored; fqty (|FQty|), ffenduan, funit; leftqty
// (|FQty| - FOutQty); both figures in the quantity mask.
PickListing OpenSaleLines(Db &db, int type, const QDate &from, const QDate &to,
                          const QString &customer);

// A goods-out line made from a picked delivery line: what the goods-out editor writes into its
// line cells, by field name, each text in its mask.
struct ImportedSaleLine {
    QString fbianma, fname, fxinghao, fguige, fcolor, fpack;
    QString fqty; // the open quantity FQty - FOutQty (a negative delivery line stays negative)
    QString funit;
    QString fprice;
    QString famount; // price x open quantity
    QString fdescription;
    QString saleInterId, saleEntryId; // the link to the delivery line
    QString fweight;                  // what the open quantity weighs (TakenOverWeights)
    QString billNo;                   // the note's number
};

// The picked lines (`interIds[i]`, `entryIds[i]`), in pick order, read in one statement. A pick
// that names no line (or no number) gives nothing. `listed` are the picked notes as the dialog
// listed them (TfrmPickLines::sShown): once the lines are read, a note deleted, saved again
// elsewhere or replaced since (or not among them) refuses the import: nothing is given and the
// refusal (ShownBillRefusal) goes to `refusal`.
std::vector<ImportedSaleLine> ImportedSaleLines(Db &db, const QStringList &interIds,
                                                const QStringList &entryIds,
                                                const std::vector<ShownBill> &listed,
                                                QString *refusal);

} // namespace vorda
