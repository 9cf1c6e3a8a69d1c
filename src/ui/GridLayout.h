#pragma once
// Grid layouts from picxGridsetting: one settings row per column of a grid, keyed by the grid's
// name (ftablename). The routines lay a DataGrid out, find its columns by field name, write
// moved and resized columns back and add a column up for the totals.

#include "base/Db.h"
#include "ui/DataGrid.h"

#include <QStringList>

#include <functional>

namespace vorda {

// What GetGridColumnTotal gives when a cell of the column is not a number, whatever the mask:
// no sum of the other cells, which would look right; the save refuses such a cell by name.
inline constexpr const char *kGridTotalNotANumber = "0.00";

// Lays the grid out from the visible settings rows of the key (fhide 0, in findex order): one
// column per row with its TCols, caption (centred) and width; the cells are emptied, the grid
// gets `rowCount` rows. Column 0 keeps its width and texts. A key without rows leaves column 0
// alone. Database errors propagate.
void LoadGridColumns(Db &db, DataGrid &grid, const QString &gridKey, int rowCount);

// Appends one hidden column per settings row of the key that the layout hides (fhide not 0), in
// findex order, behind the shown ones. A bill editor keeps the values of such fields in them
// without showing them, so that saving the bill writes them back unchanged. The columns carry
// their TCols without FItemID: SaveGridColumnLayout leaves their rows as they are.
void AppendHiddenGridColumns(Db &db, DataGrid &grid, const QString &gridKey);

// Lays the grid out with the captions, widths and alignments of the settings rows and fills it
// with every row of the dataset: the dataset's fields in order go to columns 1, 2, ...; column
// 0 numbers the rows. An empty dataset leaves one empty data row. Fields beyond the settings
// rows are not shown; settings rows beyond the fields stay empty. Each column carries a TCols
// with only FCOLID set (so FindGridCol finds nothing here). `eachRecord`, when set, sees each
// record as its row is filled: what a list keeps of its rows beside the cells.
void FillGridFromDataset(Db &db, DataGrid &grid, Query &dataset, const QString &gridKey,
                         const std::function<void(const Query &)> &eachRecord = {});

// Writes the current position (1, 2, 3, ...) and width of every column with settings back to
// its picxGridsetting row, in one transaction (or the caller's). Rows not shown keep their
// findex. The layouts are shared by every workstation: the writer must still be an
// administrator when they are written, else PermissionRefused and nothing is written.
void SaveGridColumnLayout(Db &db, const DataGrid &grid);

// The menu item "保存表格宽度和列顺序" of a window: for administrators only, the layout and the
// log entry (logModule, "其它", memo) in one transaction, then "表格的宽度和列顺序保存成功。".
// A right withdrawn meanwhile is told with the permission text, any other failure with
// "表格的宽度和列顺序保存失败。" and what the database said.
void SaveGridColumnLayoutAsked(QWidget *window, Db &db, const DataGrid &grid,
                               const QString &logModule, const QString &memo);

// The column whose field is `fieldName` (ASCII letters compared without case), 0 when none.
int FindGridCol(const DataGrid &grid, const QString &fieldName);

// The fields a bill save writes (FIsSave 0), in the current column order.
QStringList GetGridFieldList(const DataGrid &grid);

// Sum of a column over its data rows (the footer row left out), formatted with the mask of the
// rounding kind: 1 quantity, 2 price, 3 amount, 4 weight (SysParas). Cells are read trimmed
// with "," removed, empty as 0. A cell that is not a number gives kGridTotalNotANumber.
QString GetGridColumnTotal(const DataGrid &grid, int col, int roundingKind);
// The same with the mask given.
QString GetGridColumnTotalWithMask(const DataGrid &grid, int col, const QString &mask);

// The customer company whose delivery-note grid gets a date editor in column 30: setting.ini
// [SYSTEM] GRIDTWEAKCOMPANY. Empty (the delivered value) switches the tweak off.
QString GridTweakCompanyName();

// When SysParas.COMPANYNAME is that company, column 30 of the delivery-note grid ("cqsalebill")
// gets the editor "edDateEdit". Nothing otherwise.
void ApplyCompanyGridTweak(Db &db);

} // namespace vorda
