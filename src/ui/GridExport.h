#pragma once
// Excel export of any grid: one .xlsx workbook with one sheet holding the caption row, the
// row-number column and every shown column, numbers as numbers.

#include "base/GridTypes.h"

#include <QString>

class QWidget;

namespace vorda {

class DataGrid;

enum class ExportResult {
    Written,   // the workbook was written
    Cancelled, // the user cancelled the save dialog
    Declined,  // the file exists and the user kept it
    Failed,    // the file could not be written; the user has been told why
};

// Exports the grid. An empty request.FILENAME asks for the file in the save dialog ("保存",
// proposing SHEETNAME in the program folder); a name without ".xlsx" gets it. An existing file
// is replaced only after the user agrees. The file is written completely or not at all.
ExportResult ExportGridToExcel(const DataGrid &grid, const TSAVEGRID &request,
                               QWidget *owner = nullptr);

// Writes the workbook without asking anything; "" on success, else the reason.
QString WriteGridWorkbook(const DataGrid &grid, const QString &path, const QString &sheetName);

// The sheet name as proposed file name: * / \ < > ? " : | become "_".
QString ExportFileNameFromSheet(const QString &sheetName);

} // namespace vorda
