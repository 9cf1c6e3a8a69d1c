#pragma once
// What the document library and the notice list share: grids of fixed columns, laid out in code
// rather than from the grid settings.

#include <initializer_list>
#include <utility>

namespace vorda {

class DataGrid;

// Clears the grid to its caption row and one empty row, with one column per (caption, width)
// pair, the first being the row-number column; a width of 0 hides the column.
void InitTextGrid(DataGrid &grid, std::initializer_list<std::pair<const char *, int>> columns);

} // namespace vorda
