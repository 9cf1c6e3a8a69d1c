#pragma once
// A bill list's result in its grid: the grid is laid out from the member's grid key
// (LoadGridColumns) and filled here with the lines (row numbers, cells by their rules, status
// colours, check boxes), the subtotal rows when asked for, and the footer with its sums and label.

#include "lists/BillList.h"

#include "base/BackgroundRead.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QWidget;

namespace vorda {

class DataGrid;
struct ListCells;

// The colour of a list's footer row.
inline const QColor kListFooterColor(244, 198, 216);

// Fills the laid-out grid with the result, which the grid keeps: its cells are formatted from
// the values when shown (the grid's cell source), so a long list costs its values and no text per
// cell. A field whose column the layout does not show is not shown. With `subtotals`, each bill's
// lines are followed by its subtotal row and the header cells of its later lines are left empty
// (their FInterID stays). The footer sums the lines only. Each line's row carries its bill id as
// the row key (DataGrid::rowKey), also when the layout has no FInterID column.
void FillListGrid(DataGrid &grid, ListResult result, bool subtotals);

// The same fill in parts, as the lines are read: the grid shows the lines handed to append() at
// once, each bill's subtotal row once its last line is known, and a footer that sums the lines
// so far. After end() the grid is what FillListGrid gives for all the lines together.
class ListGridFill {
public:
    // Takes the laid-out grid: an empty list, with its footer.
    ListGridFill(DataGrid &grid, const ListMember &member, bool subtotals);
    // Lines that follow those appended before.
    void append(ListResult &&part);
    // No more lines: the last bill's subtotal row, or the empty row of an empty list.
    void end();
    const ListResult &result() const;

private:
    struct Footer {
        int col;
        int field;
        double sum; // of the lines so far, added in their order
    };
    std::optional<QColor> statusColour(const QString &status);
    void closeBill(int lastLine);
    void showRows(size_t planFrom);
    void showFooter();

    DataGrid &grid_;
    std::shared_ptr<ListCells> cells_;
    std::vector<Footer> footer_;
    QHash<QString, std::optional<QColor>> statusColours_;
    int checkCol_ = 0;
    int labelCol_ = 0;
    int billFirst_ = 0; // the first line of the bill read last
    bool ended_ = false;
};

// The progress of a read over a grid's lower right corner (above its footer): the lines read so
// far, while the read runs.
class ReadProgress : public QObject {
    Q_OBJECT
public:
    explicit ReadProgress(DataGrid &grid);
    ~ReadProgress() override;
    void show(int rows);
    void hide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    DataGrid &grid_;
    QLabel *label_ = nullptr;
};

// The lists a window's search fields offer (the customers, products or warehouses of their
// drop-downs), read beside the window (base/BackgroundRead.h): the distinct texts of years of
// lines take tens of milliseconds to read, seconds while their pages are not yet in memory (the
// first window after a start), and the window opens and runs its first search meanwhile. Each
// list is shown as it comes, in the order given; a list that fails to read is reported as a
// window's handler reports an error, and the others still come. The reading connection is let
// go once every list is shown.
class FieldListsReading : public QObject {
public:
    using Read = std::function<QStringList(Db &db)>;
    using Show = std::function<void(const QStringList &items)>;
    struct List {
        Read read;
        Show show;
    };

    explicit FieldListsReading(QWidget &window);
    ~FieldListsReading() override;

    // Reads `lists` in turn; the lists of a read still running are not shown.
    void start(Db &db, std::vector<List> lists);
    // The window has set list `index` itself meanwhile (a field narrowed by another): the read
    // does not show it.
    void keep(size_t index);

private:
    QWidget &window_;
    std::unique_ptr<BackgroundReader> reader_;
    std::shared_ptr<std::vector<bool>> kept_;
};

// A search field's list as it comes: the items of `box` replaced without a signal of the change,
// the text in its edit field (typed meanwhile) kept.
void ShowItemsKeepingText(QComboBox &box, const QStringList &items);

// A read beside a window (base/BackgroundRead.h) into its grid: the progress over the grid's
// corner counts the rows shown (`rowsShown`), and the grid's completer (a sort, an export, ticking
// every row) reads the rest here and now. A new start, stop() and the end of this stop the read.
class GridReading {
public:
    GridReading(DataGrid &grid, std::function<int()> rowsShown);
    ~GridReading();
    GridReading(const GridReading &) = delete;
    GridReading &operator=(const GridReading &) = delete;

    // `ended` follows the progress hidden.
    void start(Db &db, BackgroundReader::Work work, BackgroundReader::Ended ended);
    // Stops the read: the rows read so far stay.
    void stop();
    // Reads the rest here and now, under the wait cursor.
    void finish();
    bool reading() const { return reader_.reading(); }
    // Shows the rows counted so far while the read runs (after each part shown).
    void showProgress();

private:
    DataGrid &grid_;
    std::function<int()> rowsShown_;
    BackgroundReader reader_;
    ReadProgress progress_;
};

// A list read beside its window (base/BackgroundRead.h) into its grid: the first screen of lines
// shows as soon as it is read, the rest follows while the user looks, with a progress bar over
// the grid's corner that counts the lines read. A new search or the window's end stops the read.
// What needs every line (a sort, an export, ticking every row) reads the rest first, through the
// grid's completer.
class ListReading : public QObject {
    Q_OBJECT
public:
    explicit ListReading(DataGrid &grid);
    ~ListReading() override;

    // Reads the member's rows of the search (as SearchList) into the grid, which the caller has
    // laid out. `added` follows each part shown, with the first line it added; `ended` follows
    // the end of the read ("" or the failure's text, which has been shown to the user already).
    void start(Db &db, const ListMember &member, const DateRange &range, const QString &words,
               const std::optional<QString> &maker, bool subtotals,
               std::function<void(const ListResult &result, int fromLine)> added = {},
               std::function<void(const QString &failure)> ended = {});
    // Stops the read: the lines read so far stay.
    void stop();
    // Reads the rest here and now.
    void finish();
    bool reading() const { return reading_.reading(); }
    // The lines shown so far; null before the first start.
    const ListResult *result() const;

    // A screen of lines, read before the first part is shown.
    static constexpr int kFirstPart = 100;

private:
    DataGrid &grid_;
    std::unique_ptr<ListGridFill> fill_;
    GridReading reading_;
};

// The trimmed text of the FInterID cell of a row: "" for the footer, a subtotal row or a grid
// without that column.
QString ListRowBillId(const DataGrid &grid, int row);

// The export of a list of bills of the kind `kindCaption` (the kind selector's text): the button
// and the grid disabled while it runs (enabled again also after an error), the sheet named
// after the kind, and the log entry of a list's export.
void ExportBillList(QWidget *window, QWidget *button, DataGrid &grid, const QString &kindCaption);

} // namespace vorda
