#pragma once
// The two windows every report is made of, built once and given their data by each report:
//
// - TfrmReportSummary: an MDI child that groups the lines of a period by one key and shows one
//   row per key with its figures, a total row and a "点击查看" button per row that opens a
//   detail window for that key;
// - TfrmReportDetail: a window that stays on top of the main window and lists the lines behind
//   one key; a double-click opens the line's bill in its editor.
//
// A report describes itself (captions, key, columns, rights, query) to the base; the query is a
// widget-free class (SaleReportQuery and relatives) that returns ReportRows.

#include "lists/ReportRows.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vorda {

class DataGrid;
class DateRangeEdit;
class FieldListsReading;
class RowView;
class QuickDateButton;

// A column of a report grid after the row numbers of column 0.
struct ReportGridColumn {
    enum Kind {
        Text,
        Centred,
        Qty,    // SysParas.qtyround, right-aligned
        Price,  // SysParas.priceround, right-aligned
        Amount, // SysParas.jineround (amounts and profits), right-aligned
        Button, // a "点击查看" button in every result row
        Plain,  // the shortest form of the figure (6, 2.5), 0 as an empty cell, right-aligned
        Right,  // text as given, right-aligned (a ratio such as "55.00%")
    };
    QString caption;
    Kind kind = Text;
    bool summed = false; // the total row sums the cells as displayed
    bool hidden = false; // hidden after the widths are fitted
    // A figure that is exactly 0 leaves its cell empty (Qty, Price, Amount).
    bool zeroEmpty = false;
    // The caption of the upper header row over this column and its neighbours of the same group.
    // A grid with any group has two header rows; a column without one spans both.
    QString group = QString();
};

// Reads rows of a report in parts of whole groups (rows that belong together, such as a group and
// its subtotal row, in one part), beside the window: `part` takes each part as it is laid out;
// `checkStopped` is called between parts and rows and throws once the read is stopped.
using ReportPartSource =
    std::function<void(Db &db, const DateRange &range, const QStringList &keys,
                       const std::function<void(std::vector<ReportRow> &&)> &part,
                       const std::function<void()> &checkStopped)>;
// Fills rows of a report: the period and the texts of its key fields (summary: filters, detail:
// the exact keys), in the order of the fields.
using ReportRowSource = std::function<void(Db &db, const DateRange &range, const QStringList &keys,
                                           const std::function<void(ReportRow &&)> &row)>;
// Fills a report's lines straight from the statement that reads them: cell i of a line is the
// result's column i, a text column read as its text and a figure column as its number (NULL as
// 0). A long list is kept this way with no value per cell on the way to the grid.
using ReportLineSource = std::function<void(Db &db, const DateRange &range, const QStringList &keys,
                                            const std::function<void(const RowView &)> &line)>;
using ReportKeySource = std::function<QStringList(Db &db)>;

// A key combo of a report window with its label.
struct ReportKeyField {
    QString comboName; // objectName of the combo ("edcs")
    QString labelName; // objectName of its label ("lcscaption")
    QString label;     // "客户名称:"
    ReportKeySource keys;
    // Set on a field whose text narrows the list of the next field: leaving the combo with text
    // refills (and empties) the next combo with what this returns for the trimmed text.
    std::function<QStringList(Db &db, const QString &text)> narrowNext;
};

// Why a detail cannot search with its keys: the message and the key field to focus. An empty
// message lets the search run.
struct ReportKeyProblem {
    QString message;
    int focus = 0;
};
using ReportKeyCheck = std::function<ReportKeyProblem(const QStringList &keys)>;
// A single key that must not be empty: "必须输入【keyName】！".
ReportKeyCheck KeyRequired(const QString &keyName);

// Opens the bill of a report line by its kind (FType) and id, each kind in its editor after the
// editor's open right; a kind whose editor is not part of the program is refused with a message.
struct ReportBillKind {
    int billType;
    const char *formClass; // the editor, as registered with RegisterBillOpener
    int openRight;
    const char *name; // UTF-8, for the message when the editor is missing
};
void OpenReportBill(const std::vector<ReportBillKind> &kinds, int billType, const QString &interId,
                    QWidget *parent);
// Delivery notes (FType 1) and sales returns (FType 2).
const std::vector<ReportBillKind> &SaleBillKinds();

struct ReportDetailDef {
    QString formClass;                     // objectName of the window, e.g. "TfrmRptSale01_Det"
    QString caption;                       // window caption, also the module of its log entries
    std::vector<ReportKeyField> keyFields; // the key combos, left to right
    ReportKeyCheck keyCheck;
    QString closeName = QStringLiteral("SpeedButton1"); // objectName of the "退出" button
    int exportRight = 0;
    std::vector<ReportGridColumn> columns;
    int labelColumn = 5; // "合计" in the total row
    int mergeFrom = 0;   // cells of the total row shown as one (0: none) …
    int mergeCount = 0;  // … and how many
    ReportRowSource rows;
    // Set: the lines, kept as FillReportGridFromLines keeps them, in place of `rows`; the
    // statement's column lineKeyColumn (if any) holds each line's FType.
    ReportLineSource lines;
    int lineKeyColumn = -1;
    std::vector<ReportBillKind> billKinds; // what a double-click opens, by the row's FType
    // After the rows are filled: row colours, merged cells, the total row's own cells.
    std::function<void(DataGrid &grid)> decorate;
    // What a double-click on a data row opens, in place of the bill of column 1 and the row key.
    std::function<void(const DataGrid &grid, int row, QWidget *window)> open;
    QString exportMemo = QStringLiteral("报表数据导出"); // memo of the export's log entry
};

// One way a summary looks at its lines. A report of several views chooses one by radio button;
// each shows its own filters (of the report's filter fields) and its own grid.
struct ReportView {
    QString radioName;        // objectName of its radio button (a report of one view has none)
    QString radioCaption;     // "按客户"
    std::vector<int> filters; // indexes of the report's filter fields shown and searched with
    std::vector<ReportGridColumn> columns;
    int labelColumn = 1;
    ReportRowSource rows;
    // Drill-down: the columns whose trimmed texts become the detail's keys; the row opens a
    // detail when any of them (or, with drillNeedsEvery, each of them) is not empty.
    std::vector<int> drillColumns = {1};
    bool drillNeedsEvery = false;
    std::shared_ptr<const ReportDetailDef> detail; // none: the view has no drill-down
    // A click on a header sorts the rows; a report whose row order carries meaning (ranks,
    // groups with their subtotal rows) switches it off.
    bool sortable = true;
    QString totalCaption = QStringLiteral("合计"); // in the label column of the total row
    // The rows kept compactly and formatted when shown (FillReportGridOnDemand): for a view of
    // very many rows.
    bool formatOnDemand = false;
    // Set: the view's rows are these lines, kept as FillReportGridFromLines keeps them, in place
    // of `rows`.
    ReportLineSource lines;
    // Set: the view's rows are read beside the window in these parts (formatted on demand), in
    // place of `rows`: the first rows show at once, the rest follow with a progress label, and
    // a new search or the window's end stops the read; an export reads the rest first.
    ReportPartSource parts;
    // The view's `rows` take nothing of the window but their arguments: they are read beside
    // the window as its parts would be (the first rows are all of them), and the window only
    // lays them out. A grouping of a year that waits for the server's disk (its pages pushed
    // out of the server's cache by another year-wide read) then never stops the window. A view
    // whose rows read the window's own controls reads them at once, on the window's thread.
    bool readBeside = false;
    // Runs after each successful fill, before the search is logged (hides columns of a mode).
    std::function<void(DataGrid &grid)> afterFill;
    // Columns that follow the window's own options (which are hidden): asked at each layout and
    // fill in place of `columns`.
    std::function<std::vector<ReportGridColumn>()> liveColumns;
    bool footer = true; // without: no total row, the result rows (at least one) under the header
    // The view gives every column its width itself (afterFill): the fill measures no text.
    bool ownWidths = false;
    // The view's grouping runs in the session's larger work memory on PostgreSQL instead of the
    // server's own: a grouping into a few thousand groups that the planner, guessing far more,
    // would otherwise sort on disk instead of hashing in memory.
    bool sessionWorkMem = false;
    // The view's statement groups the period's lines: SQLite with its small sort runs
    // (SmallSortScope) and, unless sessionWorkMem, PostgreSQL with its own work memory
    // (ServerWorkMemScope). A list that only orders its lines (a year's open orders, some tens of
    // thousands) does without both: its plan is the same in either memory, the small SQLite cache
    // would drop the pages the connection holds and read them again at every search, and the
    // work memory costs two round trips.
    bool grouping = true;
};

struct ReportSummaryDef {
    QString formClass; // objectName, e.g. "TfrmRptSale01"
    QString title;     // report name; the title panel reads titleIndent + title
    QString titleIndent = QStringLiteral("  ");
    QString caption; // window caption; empty: the title
    int exportRight = 0;
    std::vector<ReportKeyField> filters; // every filter of every view, left to right
    std::vector<ReportView> views;       // radio buttons in this order
    int initialView = 0;
    bool searchOnShow = true; // the first showing searches
    bool dated = true;        // without: no period, no quick dates
    QString exportMemo = QStringLiteral("报表数据导出");
    // The period of a detail opened from a row; none: the summary's period.
    std::function<DateRange()> detailRange;
    // The period's controls as a report names them, and the seven quick dates (without 上月 and
    // 去年) or all nine.
    QString toDateName = QStringLiteral("dtpend");
    QString quickDatesName = QStringLiteral("spb");
    bool allQuickDates = true;
    bool searchOnEnterInTo = false; // Enter in the to-date searches
    bool waitCursor = true;         // the wait cursor while a search runs
    // The filters on a row of their own under a lower title, for reports whose filters and
    // options do not fit beside the title in the narrowest window.
    bool filtersBelowTitle = false;
    // The report's own lists, filled at the first showing before its search.
    std::function<void()> fillLists;
};

class TfrmReportDetail : public QWidget {
    Q_OBJECT
public:
    // A top-level window owned by `owner`'s window (the main window), on top of it.
    TfrmReportDetail(ReportDetailDef def, QWidget *owner);
    ~TfrmReportDetail() override;

    QStringList l_keys; // the keys to show, one per key field, set before the window is shown

    QComboBox *edcs = nullptr; // the first key combo
    std::vector<QComboBox *> keyCombos;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpend = nullptr;
    QPushButton *sbsearch = nullptr;
    QPushButton *sbexcel = nullptr;
    QPushButton *SpeedButton1 = nullptr; // "退出", named as the report names it
    DataGrid *advgrid = nullptr;

    void FormShow();
    void sbsearchClick();
    void sbexcelClick();
    void advgridDblClick(int row);
    // Leaving key combo `field`: narrows the next one when the field says so.
    void keyFieldExit(int field);

    // The newest detail window of a form class while it is open.
    static TfrmReportDetail *newest(const QString &formClass);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetGridHeader();
    void FillReport(const DateRange &range, const QStringList &keys);
    // The key of field `field` a search uses: the typed text without its blanks, but a stored
    // key exactly as stored (the summary row's, or one picked from the list).
    QString searchKey(int field) const;

    ReportDetailDef def_;
    DateRangeEdit *dates_ = nullptr;
    bool shown_ = false;
    // The lists of the key combos, read beside the window.
    std::unique_ptr<FieldListsReading> keyLists_;
};

class TfrmReportSummary : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportSummary(ReportSummaryDef def, QWidget *parent = nullptr);
    ~TfrmReportSummary() override;
    // True while a view's rows are still being read beside the window.
    bool reading() const;
    // Reads the rest of the rows here and now (an export does it first).
    void finishReading();

    QLabel *ptitle = nullptr;
    QComboBox *edcs = nullptr; // the first filter combo
    std::vector<QComboBox *> filterCombos;
    std::vector<QRadioButton *> viewButtons; // empty for a report of one view
    QuickDateButton *spb = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpend = nullptr;
    QPushButton *sbsearch = nullptr;
    QPushButton *sbexcel = nullptr;
    DataGrid *advgrid = nullptr;

    void FormShow();
    void sbsearchClick();
    void sbexcelClick();
    // Opens a detail window for the keys of the row; nothing for a row without its keys.
    TfrmReportDetail *advgridButtonClick(int row);
    // Leaving filter combo `field`: narrows the next one when the field says so.
    void filterExit(int field);
    // Shows view `view`: its filters and its empty grid, without a search.
    void setView(int view);
    int view() const { return view_; }
    // The row of filters under the title: a report adds its own controls at its end.
    QHBoxLayout *filterRow() const { return filterRow_; }
    // The bar under the title (radio buttons, export): a report inserts its own controls at 0,
    // on its left.
    QHBoxLayout *barRow() const { return barRow_; }

    static constexpr int kMinWidth = 794;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetGridHeader();
    void FillReport(const DateRange &range, const QStringList &filters);
    // Lays the view's rows out in the grid, as `rows` hands them over (read here or beside).
    void fillRows(const std::function<void(const std::function<void(ReportRow &&)> &)> &rows);
    const ReportView &current() const { return def_.views[view_]; }
    std::vector<ReportGridColumn> currentColumns() const;

    // The read beside the window of a view with parts or read beside; ended: "" or the
    // failure's text (shown already).
    void startPartsRead(const DateRange &range, const QStringList &filters,
                        const std::function<void(const QString &failure)> &ended);

    ReportSummaryDef def_;
    struct PartsReading;
    std::unique_ptr<PartsReading> partsReading_;
    std::vector<QLabel *> filterLabels_;
    QHBoxLayout *filterRow_ = nullptr;
    QHBoxLayout *barRow_ = nullptr;
    DateRangeEdit *dates_ = nullptr;
    int view_ = 0;
    bool shown_ = false;
    // The lists of the filter combos, read beside the window.
    std::unique_ptr<FieldListsReading> filterLists_;
};

// Helpers of both windows, for the report windows that lay out their own grids.
// Writes captions and the empty shape: header (with the upper row of the column groups), one
// empty data row, the total row.
// Without `footer` the grid has no total row: the header and one empty data row.
void SetReportGridHeader(DataGrid &grid, const std::vector<ReportGridColumn> &columns,
                         bool footer = true);
// Fills the rows (results + 2 rows, at least 3), the row numbers, the totals of the cells as
// displayed with TotalDecimals decimals, and "合计" (or totalCaption) in the label column.
// Each row goes into the grid whole, formatted once: a report of 100,000 rows fills at once.
// The totals are over the rows counted in the total (ReportRow::inTotal). Without `footer`: the
// result rows (at least one) under the header, no total row. Without `measure` the columns keep
// their widths (the caller sets them).
void FillReportGrid(DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
                    const std::function<void(const std::function<void(ReportRow &&)> &)> &rows,
                    const QString &totalCaption = QStringLiteral("合计"), bool footer = true,
                    bool measure = true);
// The text a report cell shows for a value of the column: a figure (double) in the column's mask
// of SysParas, a text as given (also in a figure column, where a report has formatted it).
QString ReportCellText(const ReportGridColumn &column, const QVariant &value);
// The same fill for long results (a detail's lines): the rows are kept compactly and a cell is
// formatted only when the grid shows, exports or reads it, so the cost of a search is reading
// the rows. The totals are the same sums of the cells as displayed, taken from the values; the
// rows' looks (colour, bold, single cells) are those the row fill gives. The rows may be sorted
// but get no rows inserted or removed (see DataGridModel::setCellSource) until the grid is
// filled or laid out again.
// The rows' looks, numbering and place in the total are as FillReportGrid gives them; a figure
// cell without a value is empty, one given as text shows the text.
void FillReportGridOnDemand(
    DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
    const std::function<void(const std::function<void(ReportRow &&)> &)> &rows,
    const QString &totalCaption = QStringLiteral("合计"));
// The same for lines read straight from a statement (ReportLineSource): every line numbered and
// counted in the total, without a look of its own; its key (the row key) is the whole number in
// the statement's column `keyColumn`, which no cell shows, or 0 without one (-1).
void FillReportGridFromLines(
    DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
    const std::function<void(const std::function<void(const RowView &)> &)> &lines,
    int keyColumn = -1, const QString &totalCaption = QStringLiteral("合计"));
// The same fill in parts, as the rows are read (ReportView::parts): the grid shows the rows of
// each part at once and a total row of the rows so far; after end() it is what
// FillReportGridOnDemand gives for all the rows together.
class ReportGridParts {
public:
    // Takes the laid-out grid (SetReportGridHeader).
    ReportGridParts(DataGrid &grid, std::vector<ReportGridColumn> columns, int labelColumn,
                    QString totalCaption);
    ~ReportGridParts();
    ReportGridParts(const ReportGridParts &) = delete;
    ReportGridParts &operator=(const ReportGridParts &) = delete;
    // Rows that follow those appended before.
    void append(std::vector<ReportRow> &&part);
    // The same rows made ready for the grid's store where they are read (prepare, in the
    // reading thread): the window then takes them in without converting a cell.
    struct Prepared;
    static std::shared_ptr<Prepared> prepare(const std::vector<ReportGridColumn> &columns,
                                             std::vector<ReportRow> &&rows);
    void append(const Prepared &part);
    // No more rows: the widths fitted to every row.
    void end();
    int rows() const;

private:
    void showTotal(bool last);
    struct State;
    std::unique_ptr<State> s_;
};
// A key combo whose list drops down and narrows to the keys containing the typed text.
QComboBox *NewReportKeyCombo(QWidget *parent, const QString &name = QStringLiteral("edcs"));
// The export of a report grid to a sheet: the button is disabled while it runs; an export asked
// for (saved or cancelled) is logged under `module`, a failure is shown and not logged.
void ExportReportGrid(QWidget *window, QPushButton *button, const DataGrid &grid,
                      const QString &sheetName, const QString &module);
// A report window kept at least `minWidth` wide: its MDI frame when the window is shown (also
// as wide as the frame's own hint), the window itself when it is narrower.
void KeepFrameWideEnough(QWidget &window, int minWidth);
void KeepWideEnough(QWidget &window, int minWidth);

} // namespace vorda
