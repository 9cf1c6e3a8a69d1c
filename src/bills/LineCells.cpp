/*
 * Finds columns by their field for the named-cell reads and writes, and moves blocks of lines by
 * rotating one neighbouring line through them. MemoryLineCells keeps one text vector per line and
 * a parallel key vector, so row r sits at index r-1 of both; rows and columns out of range read as
 * empty and are ignored on write.
 */
#include "bills/LineCells.h"

namespace vorda {

// The scan starts at column 1, so column 0 never matches; with two columns of one field the first
// wins.
int LineCells::findCol(const QString &field) const
{
    const QString wanted = FieldKey(field);
    if (wanted.isEmpty())
        return 0;
    for (int c = 1; c < colCount(); ++c)
        if (FieldKey(fieldName(c)) == wanted)
            return c;
    return 0;
}

QString LineCells::text(const QString &field, int row) const
{
    const int c = findCol(field);
    return c > 0 ? cell(c, row) : QString();
}

void LineCells::setText(const QString &field, int row, const QString &text)
{
    const int c = findCol(field);
    if (c > 0)
        setCell(c, row, text);
}

namespace {

// Moves line `from` to `to`, the lines between shifting by one towards `from`.
void moveLine(LineCells &cells, int from, int to)
{
    const int cols = cells.colCount();
    QStringList moving;
    for (int c = 0; c < cols; ++c)
        moving << cells.cell(c, from);
    const qint64 movingKey = cells.lineKey(from);
    const int step = to > from ? 1 : -1;
    for (int r = from; r != to; r += step) {
        for (int c = 0; c < cols; ++c)
            cells.setCell(c, r, cells.cell(c, r + step));
        cells.setLineKey(r, cells.lineKey(r + step));
    }
    for (int c = 0; c < cols; ++c)
        cells.setCell(c, to, moving[c]);
    cells.setLineKey(to, movingKey);
}

} // namespace

bool MoveLinesUp(LineCells &cells, int top, int bottom)
{
    if (top <= 1 || bottom < top || bottom > cells.lastRow())
        return false;
    moveLine(cells, top - 1, bottom);
    return true;
}

bool MoveLinesDown(LineCells &cells, int top, int bottom)
{
    // A block reaching the last line has no line below it to rotate up.
    if (top < 1 || bottom < top || bottom >= cells.lastRow())
        return false;
    moveLine(cells, bottom + 1, top);
    return true;
}

MemoryLineCells::MemoryLineCells(const QStringList &fields, int lines) : fields_(fields)
{
    for (int r = 0; r < lines; ++r)
        addRow();
}

void MemoryLineCells::addRow()
{
    // A new line has colCount() empty cells and key 0, as a line typed anew.
    rows_.emplace_back(size_t(colCount()));
    keys_.push_back(0);
}

qint64 MemoryLineCells::lineKey(int row) const
{
    return row >= 1 && row <= lastRow() ? keys_[size_t(row - 1)] : 0;
}

void MemoryLineCells::setLineKey(int row, qint64 key)
{
    if (row >= 1 && row <= lastRow())
        keys_[size_t(row - 1)] = key;
}

QString MemoryLineCells::fieldName(int col) const
{
    return col >= 1 && col <= fields_.size() ? fields_[col - 1] : QString();
}

QString MemoryLineCells::cell(int col, int row) const
{
    if (row < 1 || row > lastRow() || col < 0 || col >= colCount())
        return QString();
    return rows_[size_t(row - 1)][size_t(col)];
}

void MemoryLineCells::setCell(int col, int row, const QString &text)
{
    if (row < 1 || row > lastRow() || col < 0 || col >= colCount())
        return;
    rows_[size_t(row - 1)][size_t(col)] = text;
}

} // namespace vorda
