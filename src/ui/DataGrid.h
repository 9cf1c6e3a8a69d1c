#pragma once
// The one grid of every list, bill and report window.
//
// Cells are text addressed by (column, row) as the windows have always addressed them: column 0
// is the fixed column of row numbers, row 0 the fixed row of captions, data starts at (1, 1).
// rowCount() and colCount() count the fixed row and column. With the footer on, the last row
// is the footer: it stays visible below the data and holds the totals.
//
// Each column may carry its TCols (the picxGridsetting row it was laid out from); the record
// moves with the column when the user drags the column elsewhere, so column numbers are always
// display positions.
//
// Editing is hooked the way the bill editors need it: onGetEditorType chooses the editor of a
// cell when editing starts, onCellValidate sees (and may rewrite) the typed text before it is
// stored, editingDone follows when the editor has closed.

#include "base/GridTypes.h"

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QTableView>

#include <functional>
#include <optional>

namespace vorda {

class DataGridModel;
class DataGridDelegate;
class DataGridFooter;
class DataGridDropDown;

class DataGrid : public QTableView {
    Q_OBJECT
public:
    enum class EditorKind {
        Default,        // plain text
        Float,          // number with decimals, may be negative
        PositiveFloat,  // number with decimals, not negative
        Number,         // whole number, may be negative
        PositiveNumber, // whole number, not negative
        Date,           // date picker, "yyyy-MM-dd"
        EditBtn,        // text with an ellipsis button (ellipsClick)
        Combo,          // text with a drop-down list of comboItems()
        ComboList,      // choice among comboItems() only
        GridDropDown,   // text with the multi-column drop-down list
        Custom,         // made by the custom editor factory
    };

    struct DropDownColumn {
        QString header;
        bool image = false; // shows the item's image instead of a text
        int width = 64;     // 0: not shown
    };

    using EditorTypeFn = std::function<EditorKind(int col, int row)>;
    // The typed text may be rewritten; valid false keeps the old cell text.
    using CellValidateFn = std::function<void(int col, int row, QString &value, bool &valid)>;
    using CanEditCellFn = std::function<bool(int col, int row)>;
    using CellColorFn = std::function<std::optional<QColor>(int col, int row)>;
    using AlignmentFn = std::function<std::optional<Qt::Alignment>(int col, int row)>;
    using EditorFactoryFn = std::function<QWidget *(QWidget *parent, int col, int row)>;
    // Called for a key that moves the current cell (Enter, Tab, the arrows up and down), also
    // for the key that ended an edit; true when the caller has handled the key itself.
    using NavigationKeyFn = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    DataGridModel *gridModel() const { return model_; }

    // --- shape ---
    int rowCount() const;
    void setRowCount(int n);
    int colCount() const;
    void setColCount(int n);
    void addRow();
    void insertRows(int row, int n = 1);
    void removeRows(int row, int n = 1);
    // Moves a data column with its cells, settings, width and state (as a drag does).
    void moveColumn(int from, int to);

    // --- cells ---
    QString cells(int col, int row) const;
    void setCells(int col, int row, const QString &text);
    // Empties every cell, caption and colour; keeps the shape and the column settings.
    void clear();
    void clearRows(int row, int n);
    // The row's key that no cell shows and no cell copy carries (DataGridModel::rowKey).
    qint64 rowKey(int row) const;
    void setRowKey(int row, qint64 key);

    // --- columns ---
    int colWidth(int col) const;
    void setColWidth(int col, int width);
    void hideColumn(int col);
    void unhideColumn(int col);
    bool isColumnHidden(int col) const;
    // A column the user can see: not hidden and at least kNarrowColumn pixels wide. Only such
    // columns take the current cell from the keyboard.
    static constexpr int kNarrowColumn = 5;
    bool isColumnShown(int col) const;
    // The last column the user can see, 0 when none.
    int lastShownCol() const;
    const TCols *colSettings(int col) const;
    TCols *colSettings(int col);
    void setColSettings(int col, const TCols &settings);
    void clearColSettings(int col);
    // Back to a plain column: no settings, caption, colour or alignment, shown, width 64.
    void resetColumn(int col);
    // Fits every shown column, the row numbers included, to its widest text: the caption and
    // every cell, the footer's too. Hidden columns and columns of width 0 stay as they are.
    void autoSizeColumns();
    // A figure (a number, a date or a time: digits among signs, separators and points, no
    // letter) is never shown cut, as a footer total is not: a shown column is widened to the
    // figures of the rows on screen before they are painted, the row numbers' column too. Only
    // the rows on screen are measured, and only when they or their texts changed, so a list of
    // 100,000 rows costs what a screenful costs. Other texts keep their column's width and show
    // themselves whole as the cell's hint.
    static bool isFigure(const QString &text);
    void setColAlignment(int col, Qt::Alignment alignment);
    void setColReadOnly(int col, bool readOnly);
    bool colReadOnly(int col) const;
    void setColColor(int col, const QColor &background);

    // --- colours, alignment, check boxes ---
    void setRowColor(int row, const QColor &background, const QColor &foreground = QColor());
    QColor rowColor(int row) const;
    void setCellColor(int col, int row, const QColor &background,
                      const QColor &foreground = QColor());
    QColor cellColor(int col, int row) const; // as painted
    void setCellAlignment(int col, int row, Qt::Alignment alignment);
    Qt::Alignment cellAlignment(int col, int row) const; // as painted
    void addCheckBox(int col, int row, bool checked = false);
    void removeCheckBox(int col, int row);
    bool hasCheckBox(int col, int row) const;
    bool isChecked(int col, int row) const;
    void setChecked(int col, int row, bool checked);

    // --- footer ---
    void setFooterVisible(bool on);
    bool footerVisible() const;
    int footerRow() const; // -1 without footer
    // The footer cell's text as its column shows it now: cut at its end with "…" when the
    // column is too narrow for it (its tooltip then gives the whole text); empty when the column
    // is not shown.
    QString footerShownText(int col) const;
    int lastDataRow() const; // last row that is not the footer
    // printf-style format of computed values: "%.nf" only (anything else reads as "%.2f").
    void setFloatFormat(const QString &format);
    QString floatFormat() const;
    QString formatFloat(double value) const;
    // Sum of the cells of a column over rows from..to; cells that are not numbers add nothing.
    double columnSum(int col, int fromRow, int toRow) const;
    // Writes the sum of the data rows into the footer cell of the column, in floatFormat().
    void setFooterSum(int col);

    // --- editing ---
    void setEditable(bool on);
    bool isEditable() const;
    // Bill editors: alignment by TCols.falign; columns with TCols.FReadOnly 0 are read-only
    // and shaded.
    void setAlignFromSettings(bool on);
    void setReadOnlyFromSettings(bool on);
    bool canEditCell(int col, int row) const;
    bool isEditing() const;
    // Starts editing the cell (when it may be edited).
    void editCell(int col, int row);
    // Stores the open editor's text and closes it, staying on the cell. A save that a keyboard
    // shortcut can start calls it first: the shortcut leaves the focus, and the typed text, in
    // the editor.
    void commitEdit();
    // Closes the open editor without storing its text and without a hook or a receiver of the
    // grid's signals hearing of it; the focus leaves the editor for no other widget. A window
    // whose hooks or slots an edit reaches calls it first as it is taken down: hiding the window
    // on its way out would otherwise store the edit into a window half gone. The grid's own
    // teardown does the same.
    void discardEdit();
    void setOnGetEditorType(EditorTypeFn fn) { editorTypeFn_ = std::move(fn); }
    void setOnCellValidate(CellValidateFn fn) { cellValidateFn_ = std::move(fn); }
    void setOnCanEditCell(CanEditCellFn fn);
    void setOnGetCellColor(CellColorFn fn);
    void setOnGetAlignment(AlignmentFn fn);
    void setCustomEditorFactory(EditorFactoryFn fn) { editorFactoryFn_ = std::move(fn); }
    // Bill editors steer Enter through a line and Down past the last line themselves.
    void setOnNavigationKey(NavigationKeyFn fn) { navigationKeyFn_ = std::move(fn); }
    // A left click on the white below the last row of an editable grid, with the column under
    // it (0 when none). Such a click is on no cell, and the cell current before it would take
    // the next key typed: a row the user did not click. With this hook the window chooses the
    // cell the click means (bill editors: a new line); without it no cell stays current.
    using ClickBelowRowsFn = std::function<void(int col)>;
    void setOnClickBelowRows(ClickBelowRowsFn fn) { clickBelowRowsFn_ = std::move(fn); }
    EditorKind editorKind(int col, int row) const;

    // Items of Combo and ComboList editors; onGetEditorType usually refills them.
    void clearComboItems() { comboItems_.clear(); }
    void addComboItem(const QString &item) { comboItems_ << item; }
    void setComboItems(const QStringList &items) { comboItems_ = items; }
    const QStringList &comboItems() const { return comboItems_; }

    // --- multi-column drop-down of GridDropDown cells ---
    void setDropDownColumns(const QList<DropDownColumn> &columns);
    const QList<DropDownColumn> &dropDownColumns() const { return dropColumns_; }
    void clearDropDownItems();
    void addDropDownItem(const QStringList &texts, int imageIndex = -1);
    int dropDownItemCount() const { return static_cast<int>(dropItems_.size()); }
    QString dropDownItemText(int item, int column) const;
    int dropDownItemImage(int item) const;
    // The column the typed text is matched against (texts containing it, ignoring case; the
    // first one starting with it is selected).
    void setDropDownLookupColumn(int column) { dropLookup_ = column; }
    int dropDownLookupColumn() const { return dropLookup_; }
    // Further columns the typed text is found in (containing it, ignoring case).
    void setDropDownAlsoMatched(const QList<int> &columns) { dropAlsoMatched_ = columns; }
    // The items the typed text (trimmed) lists, in item order, all of them for an empty text;
    // `selected` receives the position in that list of the item to highlight: the first whose
    // lookup text starts with the text, else the first listed; -1 when nothing is listed.
    std::vector<int> dropDownMatches(const QString &typed, int *selected = nullptr) const;
    void setDropDownRowHeight(int h) { dropRowHeight_ = h; }
    int dropDownRowHeight() const { return dropRowHeight_; }
    void setDropDownHeaderHeight(int h) { dropHeaderHeight_ = h; }
    int dropDownHeaderHeight() const { return dropHeaderHeight_; }
    // Drops the list of the drop-down cell being edited down.
    void openDropDown();
    void closeDropDown();
    bool isDropDownOpen() const;
    // The item picked in the last drop-down edit, -1 for none.
    int dropDownSelectedItem() const { return dropSelected_; }
    void setDropDownSelectedItem(int item) { dropSelected_ = item; }

    void setImageList(const QList<QIcon> &images) { images_ = images; }
    QIcon image(int index) const;

    // --- current cell ---
    // Before any cell is current the grid answers with its first one (1, 1), as the grids
    // always did; after clearCurrentRow() row() is 0 until a cell is made current again.
    int col() const;
    int row() const;
    void setCol(int col);
    void setRow(int row);
    void setCurrentCell(int col, int row);
    // No row stays current or selected: whatever acts on the current row finds none until the
    // user or the program chooses a cell.
    void clearCurrentRow();

    // --- sorting (lists) ---
    void setSortOnHeaderClick(bool on) { sortOnClick_ = on; }
    // Sorts every row: those still being read are read first (completeRows).
    void sortRows(int col, Qt::SortOrder order);

    // --- rows still being read ---
    // A list shown while it is read gives its grid what reads the rest at once: whatever needs
    // every row (a sort, an export, ticking every row) calls completeRows() first.
    void setRowsCompleter(std::function<void()> complete) { completer_ = std::move(complete); }
    void completeRows() const
    {
        if (completer_)
            completer_();
    }

    // --- report grids ---
    // A column of cell buttons: each data cell of the column with a text is drawn as a push
    // button captioned with it (by the delegate: no widget per row), and a click on it emits
    // buttonClick. Kept by column number: report grids do not move their columns.
    void setButtonColumn(int col, bool on = true);
    bool isButtonColumn(int col) const { return buttonColumns_.contains(col); }
    void setCellFont(int col, int row, bool bold, bool italic);
    // Shows the cells col .. col + cols - 1 of the row as one cell with the first one's text,
    // in a data row or in the footer. clearMerges() undoes every merge.
    void mergeCells(int col, int row, int cols);
    int mergedCells(int col, int row) const; // 1 for a cell that is not merged
    void clearMerges();
    // The row numbers of column 0 can be switched off (the column is then not shown).
    void setRowNumbersVisible(bool on);
    bool rowNumbersVisible() const;
    // True when the cell's text does not fit its width: the cell then shows it as its hint.
    bool isCellClipped(int col, int row) const;
    // A second caption row above the captions: a group caption over the columns
    // col .. col + cols - 1 (the columns of no group show their caption over both rows). The
    // export writes both rows.
    struct HeaderGroup {
        int col;
        int cols;
        QString caption;
    };
    void setHeaderGroup(int col, int cols, const QString &caption);
    void clearHeaderGroups();
    const QList<HeaderGroup> &headerGroups() const { return headerGroups_; }
    const HeaderGroup *headerGroupOf(int col) const;

    // Batches many changes: the view repaints once, at the outermost endUpdate().
    void beginUpdate();
    void endUpdate();
    // An update that ends with the scope, also when an error leaves it early (a failed search
    // must not leave the grid unpainted).
    class UpdateScope {
    public:
        explicit UpdateScope(DataGrid &grid) : grid_(grid) { grid_.beginUpdate(); }
        ~UpdateScope() { grid_.endUpdate(); }
        UpdateScope(const UpdateScope &) = delete;
        UpdateScope &operator=(const UpdateScope &) = delete;

    private:
        DataGrid &grid_;
    };

signals:
    void editChange(int col, int row, const QString &value);
    void editingDone(int col, int row);
    void ellipsClick(int col, int row);
    void checkBoxClicked(int col, int row, bool checked);
    void clickCell(int col, int row);    // row 0: a caption
    void dblClickCell(int col, int row); // row 0: a caption
    void currentCellChanged(int col, int row);
    void columnMoved(int from, int to);
    void buttonClick(int col, int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void updateGeometries() override;
    void changeEvent(QEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class DataGridDelegate;
    friend class DataGridDropDown;
    friend class DataGridFooter;

    void applyColumnStates();
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void onSectionResized(int logical, int oldSize, int newSize);
    void onHeaderClicked(int section);
    // Called by the delegate.
    void editorOpened(int col, int row);
    void storeEdit(int col, int row, const QString &text);
    void editKey(int key, Qt::KeyboardModifiers modifiers);
    void advance(bool backwards);
    // True when `pos` (in viewport coordinates) lies below the last row.
    bool isBelowRows(const QPoint &pos) const;
    void placeFooter();
    // Widens every shown column whose footer text does not fit it; true when one was widened.
    bool widenForFooter();
    // The width a shown footer cell needs to show its text whole (0 for none).
    int footerNeed(int col) const;
    // Widens the shown columns whose figures in the rows on screen do not fit them (the model's
    // widths and the header's sections; the rest of the layout follows at once after).
    void widenForFigures();
    void figuresChanged() { figuresStale_ = true; }
    // A click on a drop-down cell: starts editing it and drops its list down.
    void dropOnClick(const QModelIndex &index);

    DataGridModel *model_;
    DataGridDelegate *delegate_;
    DataGridFooter *footer_;
    DataGridDropDown *dropDown_ = nullptr;

    EditorTypeFn editorTypeFn_;
    CellValidateFn cellValidateFn_;
    EditorFactoryFn editorFactoryFn_;
    NavigationKeyFn navigationKeyFn_;
    ClickBelowRowsFn clickBelowRowsFn_;
    QStringList comboItems_;
    QList<QIcon> images_;

    QList<DropDownColumn> dropColumns_;
    struct DropItem {
        QStringList texts;
        int image = -1;
    };
    std::vector<DropItem> dropItems_;
    int dropLookup_ = 0;
    QList<int> dropAlsoMatched_;
    int dropRowHeight_ = 18;
    int dropHeaderHeight_ = 20;
    int dropSelected_ = -1;

    QString floatFormat_ = QStringLiteral("%.2f");
    int floatDecimals_ = 2;
    QSet<int> buttonColumns_;
    QList<HeaderGroup> headerGroups_;
    QHash<int, int> footerMerges_; // first column -> columns merged
    std::function<void()> completer_;
    bool sortOnClick_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool applyingColumns_ = false;
    bool figuresStale_ = true; // texts, widths or fonts changed since the rows were measured
    int figuresFirst_ = 0;     // the rows on screen when they were last measured
    int figuresLast_ = -1;
    bool figuresLayoutQueued_ = false;
    int editCol_ = -1; // the cell being edited
    int editRow_ = -1;
    int pendingKey_ = 0; // the key that ended the last edit
    Qt::KeyboardModifiers pendingModifiers_;
    bool validating_ = false;
    int pendingCol_ = -1; // current cell asked for while the edit was validated
    int pendingRow_ = -1;
    bool noCurrentRow_ = false; // clearCurrentRow() and no cell chosen since
    struct ClickedKind {
        int col;
        int row;
        EditorKind kind;
    };
    std::optional<ClickedKind> clickedKind_; // the editor a click is opening
};

} // namespace vorda
