#include "messaging/frmdocshared.h"

#include "ui/DataGrid.h"

#include <QString>

namespace vorda {

void InitTextGrid(DataGrid &grid, std::initializer_list<std::pair<const char *, int>> columns)
{
    grid.clearRows(1, grid.rowCount() - 1);
    grid.setColCount(int(columns.size()));
    grid.setRowCount(2);
    int c = 0;
    for (const auto &[caption, width] : columns) {
        grid.setCells(c, 0, QString::fromUtf8(caption));
        grid.setCellAlignment(c, 0, Qt::AlignCenter);
        grid.setColWidth(c, width);
        ++c;
    }
}

} // namespace vorda
