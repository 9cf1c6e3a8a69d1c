#pragma once
// The pick dialog base: a modal window that lists the open lines of one kind of bill for a period,
// grouped by bill with a tick box per line, and hands the ticked lines of one customer back to
// the bill window that opened it. The order-line pick dialog (TfrmImportOrder) and the import
// of delivery-note lines into a goods-out bill are kinds of it; each names its texts, lays its
// grid out and lists its lines, the base does the rest:
//
//   - title panel pResult with 引入(&I) spImport, 刷新(&R) sprefresh, 退出(&E) spExit;
//   - filter panel Panel22: the filter box (a combo box holding the visible customers' names),
//     dtpfrom and dtpend, and 快捷日期 spb with the seven quick dates; a quick date sets both
//     dates and refreshes; the dialog opens on 今月;
//   - grid advgrid, whole rows selected, its context menu pmgrid with 导出EXCEL sbexcel (no right
//     and no log entry: the list is what the user may pick from anyway);
//   - fillLines(): a row per line, a free row after each bill's lines that becomes the pink
//     "本单小计" row with the bill's sums, header cells only on a bill's first line, rows coloured
//     by status, an unticked check box per line, and the footer "所有合计" with the sums of the
//     lines (never of the subtotal rows);
//   - 引入(&I): nothing ticked, or lines of two customers, is refused in an error box and the
//     dialog stays open; otherwise bOK, sInterID and sEntryID (grid order) and the dialog closes.
//   - the tick column 选择 (FCHECK) is the first column the user sees, and the open quantity
//     stands beside the quantity, wherever the layout puts them: a layout of forty columns leaves
//     them out of sight at the right (the layout rows stay as they are; the dialog saves none).
//
// The width never goes below 920. Columns are found by field name (FindGridCol), so a kind that
// lays out fixed columns gives each column a TCols with its field name.

#include "base/DateRange.h"
#include "bills/PickLines.h"

#include <QColor>
#include <QDialog>

#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace vorda {

class DataGrid;
class Db;
class QuickDateButton;

// The sums a pick grid shows, each read from the cells of its column.
struct PickSum {
    const char *field;
    // Mask of the subtotal row: 1 quantity, 2 price, 3 amount, 4 weight; 0: footer only.
    int subtotalMask;
    bool inFooter;
};

struct PickDialogDef {
    const char *objectName;
    const char *caption;     // window title
    const char *title;       // title panel
    const char *importHint;  // hint of 引入(&I)
    const char *exportSheet; // sheet name of the export
    const char *billTable;   // the table the ids name (one-customer test)
    // The filter box: objectName, label, hint.
    const char *filterName;
    const char *filterLabel;
    const char *filterHint;
    // The grid's fields: bill id, line number, tick box, and where the labels go.
    const char *interIdField = "FInterID";
    const char *entryIdField = "FENTRYID";
    const char *checkField = "FCHECK";
    const char *labelField = "fcs";
    // Cleared from a bill's second line on.
    std::vector<const char *> billHeaderFields;
    std::vector<PickSum> sums;
    bool colourByStatus = true;
    // An empty list still shows one (bare) subtotal row above the footer.
    bool subtotalRowWhenEmpty = false;
    // What is still open of each line (and what went already), shown right after
    // `openQtyAfter` whatever width the layout gives them: the figure the pick is about.
    std::vector<const char *> openQtyFields;
    const char *openQtyAfter = "fqty";
};

class TfrmPickLines : public QDialog {
    Q_OBJECT
public:
    ~TfrmPickLines() override;

    // --- the result, read by the caller after the dialog closed ---
    bool bOK = false;
    QStringList sInterID;
    QStringList sEntryID;
    // The bills of the ticked lines as the dialog listed them, each once: what the caller's
    // import takes over only while each is still stored so.
    std::vector<ShownBill> sShown;

    // --- handlers ---
    void FormShow();
    void sprefreshClick();
    void spImportClick();
    void spExitClick();
    void sbexcelClick();
    // The ids of the ticked lines, comma-joined ("" when none is ticked).
    QString GetCheckedInterIDs() const;
    // Appends the id and line number of every ticked line (both not empty) to the lists.
    void GetCheckedEntries();

    const PickDialogDef &def() const { return def_; }

    QLabel *pResult = nullptr;
    QToolButton *spImport = nullptr;
    QToolButton *sprefresh = nullptr;
    QToolButton *spExit = nullptr;
    QFrame *Panel22 = nullptr;
    QComboBox *filterBox = nullptr; // objectName from the kind (edsearchcontent, edcs)
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpend = nullptr;
    QuickDateButton *spb = nullptr;
    DataGrid *advgrid = nullptr;
    QMenu *pmgrid = nullptr;
    QAction *sbexcel = nullptr;

protected:
    TfrmPickLines(const PickDialogDef &def, QWidget *parent);

    // Lays the grid's columns out (before every load).
    virtual void layoutGrid(Db &db) = 0;
    // The lines of the period that the filter text (trimmed) asks for, in list order.
    virtual PickListing listLines(Db &db, const DateRange &range, const QString &filterText) = 0;
    // Enter in the filter box; refreshes unless a kind does otherwise.
    virtual void filterReturnPressed();

    // Writes the lines into the grid with subtotal rows and the footer (see above).
    void fillLines(PickListing listing);
    // The tick column first and the open quantity beside the quantity (see above).
    void bringPickColumnsIntoView();

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    PickDialogDef def_;
    bool shown_ = false;
    std::vector<ShownBill> listedBills_; // of the lines listed now
};

// A colour given as a stored TColor number (blue in the high byte).
QColor ColorFromTColor(int tcolor);

} // namespace vorda
