#pragma once
// Lines of one bill that lines of later documents name by an (id, entry) pair: the order lines
// a delivery line quotes (cqsalebill.FQuoteInterID/FQuoteEntryID) and the delivery lines a
// goods-out line ships (cqstockbill.FSaleInterID/FSaleEntryID).
//
// A re-save writes a bill's lines again as 1..n, so inside the same transaction the naming lines
// follow their line to its new number, and a named line cannot be dropped: the lines naming it
// would be left naming nothing, or another product once the lines are renumbered.

#include "base/Db.h"
#include "bills/BillRepository.h"

#include <QString>

#include <optional>

namespace vorda {

struct LineLinkDef {
    const char *target;    // the named lines' table
    const char *source;    // the naming lines' table
    const char *linkId;    // the naming line's column holding the target's FInterID
    const char *linkEntry; // ... and its FEntryID
    // The source's column naming the bill a target save rewrites itself (fautoid), or nullptr:
    // lines of that bill are replaced by the save and do not hold a line back.
    const char *rewrittenBy;
    // The refusal: "产品【" + product + head + source bill number + tail.
    const char *refusalHead;
    const char *refusalTail;
};

// Order lines quoted by delivery lines; delivery lines shipped by goods-out (and other stock)
// lines.
const LineLinkDef &OrderQuoteLinks();
const LineLinkDef &SaleShipLinks();

// The refusal for the first stored line of the re-saved bill that the save drops although a
// source line names it, with nothing for a new bill. With `skipRewritten` the lines of the bill
// the save rewrites itself (rewrittenBy = the bill's id) do not count.
std::optional<BillSaveRefusal> DroppedLinkedLine(Db &db, const LineLinkDef &def,
                                                 const BillSaveContext &context,
                                                 bool skipRewritten);

// Moves the source lines naming a stored line of the re-saved bill to the line's new number.
// Lines that swap places never meet on one number on the way.
void MoveLineLinks(Db &db, const LineLinkDef &def, const BillSaveContext &context);

} // namespace vorda
