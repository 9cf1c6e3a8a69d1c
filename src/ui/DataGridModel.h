#pragma once
// The cells of a DataGrid: text per cell, one vector of texts per row, no object per cell.
//
// Coordinates are the grid's own: column 0 holds the row numbers, row 0 the captions, data
// starts at (1, 1). The view sees columns 1.. as its model columns 0.. and rows 1.. as its
// model rows 0..; column 0 is shown by the vertical header and row 0 by the horizontal header.
// With the footer on, the grid's last row is the footer and is not a model row.

#include "base/GridTypes.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorda {

// A cell's number as StrToNum reads it (trimmed, "," removed, empty is 0), without copying the
// text when it is a plain number.
double GridCellNumber(const QString &text, bool *ok);

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // -1 no check box, 0 unticked, 1 ticked.
    struct CellAttrs {
        QColor background;
        QColor foreground;
        Qt::Alignment alignment;
        int check = -1;
        bool bold = false;
        bool italic = false;
        bool empty() const
        {
            return !background.isValid() && !foreground.isValid() && !alignment && check < 0 &&
                   !bold && !italic;
        }
    };

    struct Column {
        QString caption;
        std::optional<TCols> settings;
        int width = 64;
        bool hidden = false;
        bool readOnly = false;
        Qt::Alignment alignment; // data cells; empty: by the settings or the default
        QColor background;
    };

    // Hooks the owner installs; each may be empty.
    struct Hooks {
        std::function<bool(int col, int row)> canEditCell;
        std::function<std::optional<QColor>(int col, int row)> cellColor;
        std::function<std::optional<Qt::Alignment>(int col, int row)> alignment;
    };

    explicit DataGridModel(QObject *parent = nullptr);
    ~DataGridModel() override;

    // --- grid coordinates ---
    int gridRowCount() const { return static_cast<int>(rows_.size()) + 1; }
    int gridColCount() const { return static_cast<int>(cols_.size()); }
    void setGridRowCount(int n);
    void setGridColCount(int n);
    void insertGridRows(int row, int n);
    void removeGridRows(int row, int n);
    void moveGridColumn(int from, int to);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    // Replaces every text of data row `row` (column 0 first) at once: a long report fills its
    // rows this way instead of cell by cell. Missing texts are empty, surplus ones dropped.
    void setRowCells(int row, std::vector<QString> &&cells);
    // Cell texts of rows 1.. without bounds checks beyond an assertion: the fill loops use them.
    QString cellRef(int col, int row) const
    {
        const Row &r = rows_[row - 1];
        const QString &text = stored(r, col);
        return text.isNull() && cellSource_ ? sourced(r, col, row) : text;
    }
    // Texts of the data cells that were never written (or written as a null QString): a long
    // list keeps its values compactly and formats a cell only when it is shown, exported or
    // summed. The source is asked by the row's number as the source was set: sorting moves each
    // row with that number, while the row numbers of column 0 are asked by the grid row and stay
    // in place. A grid with a source gets no rows inserted or removed; clearAll() drops the
    // source.
    void setCellSource(std::function<QString(int col, int row)> source);
    bool hasCellSource() const { return static_cast<bool>(cellSource_); }

    // A key of the row that no cell shows and no copy of cells carries (0: none); it moves with
    // its row when rows are sorted, inserted or removed, and clearing the row drops it.
    qint64 rowKey(int row) const;
    void setRowKey(int row, qint64 key);

    // Empties every cell text, caption and cell colour; keeps the column settings.
    void clearAll();
    void clearRows(int fromRow, int n);

    Column &column(int col) { return cols_[col]; }
    const Column &column(int col) const { return cols_[col]; }
    void columnChanged(int col);

    // Row and cell attributes move with their row when rows are sorted, inserted or removed.
    void setRowColor(int row, const QColor &background, const QColor &foreground = QColor());
    QColor rowColor(int row) const;
    CellAttrs cellAttrs(int col, int row) const;
    void setCellAttrs(int col, int row, const CellAttrs &attrs);

    bool footerVisible() const { return footer_; }
    void setFooterVisible(bool on);
    // The grid row shown as the footer, or -1.
    int footerRow() const { return footer_ && !rows_.empty() ? gridRowCount() - 1 : -1; }
    // Last row that is not the footer.
    int lastDataRow() const { return footerRow() > 0 ? footerRow() - 1 : gridRowCount() - 1; }

    bool editable() const { return editable_; }
    void setEditable(bool on) { editable_ = on; }
    // Alignment and read-only flag taken from each column's TCols (falign, FReadOnly 0).
    bool alignFromSettings() const { return alignFromSettings_; }
    void setAlignFromSettings(bool on);
    bool readOnlyFromSettings() const { return readOnlyFromSettings_; }
    void setReadOnlyFromSettings(bool on);
    Hooks &hooks() { return hooks_; }

    // False when no cell of the row has its own colour, alignment or check box and the row has
    // no colour: its cells then look as their column says (unless hooks decide).
    bool rowHasAttrs(int row) const
    {
        return row >= 1 && row < gridRowCount() && rows_[row - 1].look != 0;
    }
    bool hasLookHooks() const { return hooks_.cellColor || hooks_.alignment; }

    bool canEditCell(int col, int row) const;
    bool columnReadOnly(int col) const;
    Qt::Alignment cellAlignment(int col, int row) const;
    QColor cellBackground(int col, int row) const;
    // The look of a data cell of the column in a row without attributes, hooks aside.
    Qt::Alignment plainAlignment(int col) const;
    QColor plainBackground(int col) const;

    // Rows 1..lastDataRow by the texts of `col`: numerically when every non-empty text is a
    // number, else by collation. Column 0 (row numbers) stays in place. Stable.
    void sortRows(int col, Qt::SortOrder order);

    // Batches changes: views hear of them once, at the outermost end.
    void beginUpdate();
    void endUpdate();
    bool updating() const { return updateDepth_ > 0; }

    // --- QAbstractTableModel ---
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // Widths, hidden flags or the column count changed: the view lays its columns out again.
    void columnStatesChanged();
    void footerChanged();
    void checkBoxToggled(int col, int row, bool checked);

private:
    // A row's colours and its cells' own attributes are a "look" shared by every row that looks
    // the same: rows hold only the look's number (0: none), so a long list whose lines all carry
    // a status colour and an unticked box costs no allocation per row.
    struct Look;
    class LookStore;
    struct Row {
        std::vector<QString> cells;
        qint64 key = 0;
        quint32 look = 0;
        // The row's number for the cell source once rows were sorted (0: its grid row).
        quint32 source = 0;
    };
    QString sourced(const Row &r, int col, int row) const
    {
        return cellSource_(col, col == 0 || r.source == 0 ? row : static_cast<int>(r.source));
    }

    int modelRows() const { return lastDataRow(); }
    const Look *lookOf(int row) const;
    // The row's look with its colours (col -1) or one cell's attributes changed.
    void changeLook(int row, int col, const CellAttrs &attrs);
    // Changes every look in use (columns moved or dropped), merges looks that became equal and
    // forgets the unused ones.
    void reshapeLooks(const std::function<void(Look &)> &change);
    Row makeRow() const;
    static const QString &stored(const Row &r, int col);
    QString &slot(Row &r, int col);
    void touchCell(int col, int row);
    void touchAll();
    void flush();

    std::vector<Column> cols_;
    // Grid rows 1..: a list grows by a slice of rows at each hand-over of its read, and a deque
    // grows without moving the rows it holds, where a vector moved all of them at each doubling
    // (a year of lines stopped the window for that move alone).
    std::deque<Row> rows_;
    bool footer_ = false;
    bool editable_ = false;
    bool alignFromSettings_ = false;
    bool readOnlyFromSettings_ = false;
    Hooks hooks_;
    std::function<QString(int col, int row)> cellSource_;
    std::unique_ptr<LookStore> looks_;

    int updateDepth_ = 0;
    bool dirty_ = false;
    bool columnsDirty_ = false;
    int shownRows_ = 0; // model rows and columns the views know
    int shownCols_ = 0;
};

} // namespace vorda
