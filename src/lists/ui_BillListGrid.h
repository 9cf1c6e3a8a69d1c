#pragma once
// A bill list's result in its grid: the grid is laid out from the member's grid key
// (LoadGridColumns) and filled here with the lines (row numbers, cells by their rules, status
// colours, check boxes), the subtotal rows when asked for, and the footer with its sums and label.

#include "lists/BillList.h"

#include <QColor>

class QWidget;

namespace vorda {

class DataGrid;

// The colour of a list's footer row.
inline const QColor kListFooterColor(244, 198, 216);

// Fills the laid-out grid with the result, which the grid keeps: its cells are formatted from
// the values when shown (the grid's cell source), so a long list costs its values and no text per
// cell. A field whose column the layout does not show is not shown. With `subtotals`, each bill's
// lines are followed by its subtotal row and the header cells of its later lines are left empty
// (their FInterID stays). The footer sums the lines only. Each line's row carries its bill id as
// the row key (DataGrid::rowKey), also when the layout has no FInterID column.
void FillListGrid(DataGrid &grid, ListResult result, bool subtotals);

// The trimmed text of the FInterID cell of a row: "" for the footer, a subtotal row or a grid
// without that column.
QString ListRowBillId(const DataGrid &grid, int row);

// The export of a list of bills of the kind `kindCaption` (the kind selector's text): the button
// and the grid disabled while it runs (enabled again also after an error), the sheet named
// after the kind, and the log entry of a list's export.
void ExportBillList(QWidget *window, QWidget *button, DataGrid &grid, const QString &kindCaption);

} // namespace vorda
