#pragma once
// What the document library and the notice list share: grids of fixed columns, laid out in code
// rather than from the grid settings.

#include <initializer_list>
#include <utility>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace vorda {

class DataGrid;

// The buttons "确定(&Y)" (btnYES) and "取消(&C)" (btnNO) of a dialog, at the right of the row
// returned. Neither is a default button: Enter moves between the fields.
QHBoxLayout *DialogButtons(QDialog *dialog, QPushButton *&yes, QPushButton *&no);

// Clears the grid to its caption row and one empty row, with one column per (caption, width)
// pair, the first being the row-number column; a width of 0 hides the column.
void InitTextGrid(DataGrid &grid, std::initializer_list<std::pair<const char *, int>> columns);

} // namespace vorda
