#pragma once
// Reading bills for the bill editors: a stored bill with its header and lines, the previous and
// next bill of a kind, whether a stored bill may be edited, the number a new bill gets, and the
// value lists of the header drop-downs. Every value is bound; tables and columns come from the
// kind's traits and program constants.

#include "base/Db.h"
#include "base/SaveStamp.h"
#include "bills/BillTraits.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace vorda {

// A stored bill as the editor shows it.
struct StoredBill {
    // Every column of the bill's first row, by lower-case name, as text exactly as stored
    // (dates "yyyy-MM-dd", times "yyyy-MM-dd HH:mm:ss", NULL empty).
    QHash<QString, QString> header;
    // The kind's line fields (BillTraits::lineFields), in that order.
    QStringList lineFields;
    // One entry per stored row in FEntryID order: the cell texts of lineFields.
    std::vector<std::vector<QString>> lines;
    // The FEntryID of each of those rows.
    std::vector<int> entries;
    // The bills the lines take lines over from (BillTraits::quotedBills) as stored now, each
    // once (ShownIn::Quoted): what the window's save asks again.
    std::vector<ShownBill> quoted;

    bool found() const { return !lines.empty(); }
    QString headerValue(const QString &column) const { return header.value(column.toLower()); }
};

// The bill `interId` of the kind's table, rows in FEntryID order. An id without rows (or one that
// is no number) gives a bill that is not found(). Database errors propagate.
StoredBill LoadStoredBill(Db &db, const BillTraits &traits, const QString &interId);

// A stored line value as its cell shows it (masks of SysParas; see LineFieldFormat). With
// `showZero` a stored 0 (or NULL) of a masked format is shown through the mask as well.
QString FormatStoredLineValue(const QVariant &value, LineFieldFormat format, bool showZero = false);

// Whether the id names a stored bill of another kind of the kind's shared table: such a bill is
// neither opened nor saved over by this kind's window. False for a kind that shares no table.
bool HoldsOtherKind(Db &db, const BillTraits &traits, const QString &interId);
inline constexpr const char *kOtherKindNoOpen =
    "本单内码下存放的是另一类单据，不能在此窗口中打开。";

// A stored number as its cell shows it under the field's sign (BillTraits' StoredSign): negated
// back or made positive; NULL, 0 and text that is no number as they are.
QVariant StoredToShown(const QVariant &value, StoredSign sign);

// The id of the previous (kind 1) or next (kind 2) bill of the kind, "-999" when there is none.
// From a new bill ("0") both directions give the newest bill.
QString GetPreNextBill(Db &db, const BillTraits &traits, int kind, const QString &interId);
inline constexpr const char *kNoPreNextBill = "-999";

// Whether a stored bill may go to edit mode, by its stored status (trimmed): printed, signed-back
// and (for a kind that knows the status) paid bills need the re-open right, void bills never. A
// new bill ("0") always may.
enum class EditGate { Allowed, NoReopenRight, Void };
EditGate CheckEditGate(Db &db, const BillTraits &traits, const QString &interId);

// The number a new bill of the kind gets now, with the code of the customer of that name (none
// when the name is empty or no customer has it).
QString NewBillNumber(Db &db, const BillTraits &traits, const QString &customerName);

// The code (picuslink.FBianma) of the customer of that name, compared without regard to case;
// empty for an empty name or when there is none.
QString CustomerCodeOfName(Db &db, const QString &customerName);

// The distinct values of a text column that are neither NULL nor empty, in ascending order.
// Walks an index on the column value by value, so a long history costs one look-up per value
// rather than a scan of every line. `table` and `column` are program constants; nonEmptyIndex
// when the index holds only the rows where the column is not '' (it then serves).
QStringList DistinctColumnValues(Db &db, const QString &table, const QString &column,
                                 bool nonEmptyIndex = false);

// The first column of every row of a statement, as text: the value lists of the header
// drop-downs. `sql` is a program constant.
QStringList FirstColumnValues(Db &db, const QString &sql, const Params &params = {});

// The value lists of the delivery note's header drop-downs, as the window opens.
struct SaleHeaderLists {
    QStringList stock;         // product warehouses (cqstock FType "产品类型"), in stored order
    QStringList salesmen;      // salespersons of past bills
    QStringList customerCodes; // codes of the visible customers
    QStringList payStyles;     // payment terms of past bills
    QStringList drivers;       // drivers of past bills
    QStringList plates;        // vehicle plates of past bills
};
SaleHeaderLists LoadSaleHeaderLists(Db &db);

} // namespace vorda
