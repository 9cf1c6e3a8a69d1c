/*
 * Builds the fixed-column grids and the two-button row that the document library and the notice
 * list lay out in code. InitTextGrid resets a DataGrid to one caption row and one empty row, and
 * DialogButtons creates a dialog's 确定 and 取消 buttons and returns the row that holds them.
 */
#include "messaging/frmdocshared.h"

#include "ui/DataGrid.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

namespace vorda {

void InitTextGrid(DataGrid &grid, std::initializer_list<std::pair<const char *, int>> columns)
{
    // Rows from 1 down are cleared before the row count is cut to two, so the one empty row left
    // under the captions keeps no text from an earlier fill.
    grid.clearRows(1, grid.rowCount() - 1);
    grid.setColCount(int(columns.size()));
    grid.setRowCount(2);
    int c = 0;
    // The column index c follows the order of the pairs, so the first pair becomes column 0 and
    // each later pair the next column.
    for (const auto &[caption, width] : columns) {
        grid.setCells(c, 0, QString::fromUtf8(caption));
        grid.setCellAlignment(c, 0, Qt::AlignCenter);
        grid.setColWidth(c, width);
        ++c;
    }
}

QHBoxLayout *DialogButtons(QDialog *dialog, QPushButton *&yes, QPushButton *&no)
{
    yes = new QPushButton(QStringLiteral("确定(&Y)"), dialog);
    yes->setObjectName(QStringLiteral("btnYES"));
    yes->setAutoDefault(false);
    no = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    no->setObjectName(QStringLiteral("btnNO"));
    no->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(yes);
    row->addWidget(no);
    return row;
}

} // namespace vorda
