#pragma once
// The sales profit report: per product (name, size and unit) the net sales of a period against
// the goods received into stock in the same period, and their difference.
//
// Two grouped queries, one per table, merged here: every product sold and every product received
// gets its row, whatever the other side holds. Nothing is stored, so two workstations running
// the report at the same moment each get their own result.

#include "lists/ReportRows.h"

#include <vector>

namespace vorda {

// One row per product text triple (fxinghao, fguige, funit, compared as product texts) with
// lines in the period, in order of the three: the texts (QString), then the net quantity and
// amount sold (deliveries less returns, on bills that are not void), the quantity and amount
// received (stock lines of type 1 that count as the stock summaries count them: a NULL status
// is not void), and the profit, sales less receipts
// (double).
std::vector<ReportRow> SalesProfitRows(Db &db, const DateRange &range);

} // namespace vorda
