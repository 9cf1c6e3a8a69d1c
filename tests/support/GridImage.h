#pragma once
// What a grid shows, to compare two fills of it: every cell's text, each row's key, colour,
// centred cells and tick boxes, and the hidden columns.

#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace vorda::test {

struct GridImage {
    std::vector<QStringList> cells;
    std::vector<qint64> keys;
    std::vector<QRgb> colours;
    std::vector<QByteArray> centred; // per row, '1' for each centred cell
    std::vector<int> boxes;          // per row, the tick boxes and their states
    std::vector<bool> hidden;
    bool operator==(const GridImage &) const = default;
};

inline GridImage ImageOf(const DataGrid &g)
{
    GridImage image;
    for (int r = 0; r < g.rowCount(); ++r) {
        QStringList row;
        QByteArray centred;
        int box = 0;
        for (int c = 0; c < g.colCount(); ++c) {
            row << g.cells(c, r);
            centred += g.gridModel()->cellAlignment(c, r) & Qt::AlignHCenter ? '1' : '0';
            if (g.hasCheckBox(c, r))
                box += 1 + c * (g.isChecked(c, r) ? 2 : 1);
        }
        image.cells.push_back(row);
        image.keys.push_back(g.rowKey(r));
        image.colours.push_back(g.rowColor(r).isValid() ? g.rowColor(r).rgb() : 0);
        image.centred.push_back(centred);
        image.boxes.push_back(box);
    }
    for (int c = 0; c < g.colCount(); ++c)
        image.hidden.push_back(g.isColumnHidden(c));
    return image;
}

// The widths of the grid's columns, the row numbers' first, as the user sees them: a shown grid
// is painted first, since a figure on screen widens its column as its row is painted.
inline std::vector<int> ColumnWidths(DataGrid &g)
{
    if (g.isVisible())
        g.viewport()->repaint();
    std::vector<int> widths;
    for (int c = 0; c < g.colCount(); ++c)
        widths.push_back(g.colWidth(c));
    return widths;
}

// Where two images first differ, for the failure message ("" where they do not).
inline QString FirstDifference(const GridImage &a, const GridImage &b)
{
    if (a.cells.size() != b.cells.size())
        return QStringLiteral("rows %1 and %2").arg(a.cells.size()).arg(b.cells.size());
    for (size_t r = 0; r < a.cells.size(); ++r) {
        if (a.cells[r] != b.cells[r])
            return QStringLiteral("row %1: %2 | %3")
                .arg(r)
                .arg(a.cells[r].join(QLatin1Char(',')), b.cells[r].join(QLatin1Char(',')));
        if (a.keys[r] != b.keys[r] || a.colours[r] != b.colours[r] ||
            a.centred[r] != b.centred[r] || a.boxes[r] != b.boxes[r])
            return QStringLiteral("row %1: key, colour, alignment or box").arg(r);
    }
    return a.hidden == b.hidden ? QString() : QStringLiteral("hidden columns");
}

} // namespace vorda::test
