#pragma once
// The line grid of a bill as the line rules see it: text cells addressed as the grid addresses
// them (column 0 holds the line numbers, lines start at row 1), columns found by their field.
// The window hands its grid to the rules through this; tests and code without a window use
// MemoryLineCells.

#include "base/GridTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vorda {

class LineCells {
public:
    virtual ~LineCells() = default;
    virtual int colCount() const = 0; // column 0 included
    virtual int lastRow() const = 0;  // last line row; 0 when there is none
    // The field a column shows; empty for column 0 and for a column without settings.
    virtual QString fieldName(int col) const = 0;
    virtual QString cell(int col, int row) const = 0;
    virtual void setCell(int col, int row, const QString &text) = 0;
    // The stored line a line was loaded from (0: a line typed or copied anew). No cell holds it,
    // so copying cells never copies it; it moves only with its whole line.
    virtual qint64 lineKey(int row) const = 0;
    virtual void setLineKey(int row, qint64 key) = 0;

    // The column of a field (ASCII letters compared without case); 0 when the grid has none.
    int findCol(const QString &field) const;
    // A field's cell of a line; empty when the grid has no column for the field.
    QString text(const QString &field, int row) const;
    // Writes a field's cell; nothing when the grid has no column for it (column 0 is never
    // written in its place).
    void setText(const QString &field, int row, const QString &text);
};

// Moves the block of lines top..bottom up by one line: the line above it takes the place of the
// block's last line. Whole lines move, their line numbers in column 0 and their keys with them.
// False (nothing moved) when the block starts at the first line or is no block of lines.
bool MoveLinesUp(LineCells &cells, int top, int bottom);
// The same downwards: the line below the block takes the place of its first line. False when
// the block ends at the last line.
bool MoveLinesDown(LineCells &cells, int top, int bottom);

class MemoryLineCells : public LineCells {
public:
    // Columns 1.. show `fields`; rows 1..lines are empty lines.
    MemoryLineCells(const QStringList &fields, int lines);
    int colCount() const override { return int(fields_.size()) + 1; }
    int lastRow() const override { return int(rows_.size()); }
    QString fieldName(int col) const override;
    QString cell(int col, int row) const override;
    void setCell(int col, int row, const QString &text) override;
    qint64 lineKey(int row) const override;
    void setLineKey(int row, qint64 key) override;
    void addRow();

private:
    QStringList fields_;
    std::vector<std::vector<QString>> rows_; // rows 1.., columns 0..
    std::vector<qint64> keys_;               // rows 1..
};

} // namespace vorda
