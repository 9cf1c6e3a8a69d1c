#pragma once
// The rows of a label run, built in memory from bound queries: the copies of one delivery-note
// line, and the labels of chosen sales-order lines (one per quantity-per-label, then the rest).
// Nothing is written to the database, so two workstations printing labels at once never see each
// other's rows.

#include "base/Db.h"
#include "base/SaveStamp.h"
#include "printing/ReportData.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace vorda {

// Refused before anything is built: a typing slip must not send a printer off for hours.
inline constexpr int kMaxLabelCopies = 10000;
inline constexpr qint64 kMaxLabelsPerRun = 100000;

// A line that is not (or no longer) stored.
inline constexpr char kLabelLineMissingText[] = "打印取数发生错误，请重新保存后再打印！";
// Copy counts outside 1..kMaxLabelCopies.
inline constexpr char kLabelCopiesBelowOneText[] = "标签打印份数输入有误，打印份数必须大于零！";
inline constexpr char kLabelCopiesTooManyText[] = "标签打印份数不能超过10000份！";

struct LabelRun {
    ReportRows rows;
    QString error; // the message to show; rows are empty then
    bool ok() const { return error.isEmpty(); }
};

// The columns a delivery-note line label prints: setting.ini [LABELPRINT] FIELDS split at
// commas, each name trimmed; empty names are skipped and an empty list is the default 规格.
QStringList LabelFieldNames(const QString &fields);

// `copies` rows of the stored line (interId, entryId) of the delivery-note print view: ToWho
// "1".."copies" first, then the FIELDS columns. A name the view does not have, a count outside
// 1..kMaxLabelCopies, or a line that is not stored gives the message instead.
LabelRun BuildDeliveryLineLabels(Db &db, qint64 interId, int entryId, int copies,
                                 const QString &fields);

// The labels of one order line: `labelQty` (the trimmed text of FLABELQTY; "0" counts as 1) per
// label, then the rest when above zero; every quantity as its shortest decimal text. Decimal
// arithmetic: 0.9 with 0.3 a label is three labels of 0.3, never a fourth of almost nothing. No
// label for a quantity of 0 or less, an empty, non-numeric or negative label quantity. The
// count is given without the quantities when it exceeds `limit`.
struct LabelSplit {
    qint64 count = 0;       // labels of the line
    QStringList quantities; // filled only when count <= limit
};
LabelSplit SplitLabelQuantity(const QString &quantity, const QString &labelQty,
                              qint64 limit = kMaxLabelsPerRun);

// The labels of the order lines (FInterID, FEntryID), read with bound values and taken in
// FInterID, FEntryID order (a pair named twice counts once; a line not stored gives none).
// Columns FID, F1..F30: F1 finterid, F2 fentryid, F3 fbillno, F4 fdate, F5 fcs, F6 fbianma,
// F7 fname, F8 fxinghao, F9 fguige, F10 the label's quantity, F11 funit, F12 fprice, F13..F17
// fguige1..5, F18 fjhdate, F19 fpack, F20 fcolor, F21..F25 FLinkProperty1..5, F26..F30 empty;
// then one row with an empty F1 closes the run. More than kMaxLabelsPerRun labels in all are
// refused with the message before a row is built. `orders` are the orders of the lines as the
// list showed them: once the lines are read, a run with an order stored otherwise since (or not
// among them) is refused with ShownBillRefusal's message, so that no label of another order is
// printed.
LabelRun BuildOrderLineLabels(Db &db, const std::vector<std::pair<qint64, int>> &lines,
                              const std::vector<ShownBill> &orders);

} // namespace vorda
