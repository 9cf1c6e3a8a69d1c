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

#include "reports/ReportRows.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace vorda {

class DataGrid;
class DateRangeEdit;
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
    };
    QString caption;
    Kind kind = Text;
    bool summed = false; // the total row sums the cells as displayed
    bool hidden = false; // hidden after the widths are fitted
};

// Fills rows of a report: the period, the key text (summary: a filter, detail: the exact key).
using ReportRowSource = std::function<void(Db &db, const DateRange &range, const QString &key,
                                           const std::function<void(ReportRow &&)> &row)>;
using ReportKeySource = std::function<QStringList(Db &db)>;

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
    QString formClass; // objectName of the window, e.g. "TfrmRptSale01_Det"
    QString caption;   // window caption, also the module of its log entries
    QString keyName; // "客户名称": label "客户名称:" and "必须输入【客户名称】！"
    int exportRight = 0;
    std::vector<ReportGridColumn> columns;
    int labelColumn = 5; // "合计" in the total row
    int mergeFrom = 0;   // cells of the total row shown as one (0: none) …
    int mergeCount = 0;  // … and how many
    ReportKeySource keys;
    ReportRowSource rows;
    std::vector<ReportBillKind> billKinds; // what a double-click opens, by the row's FType
};

struct ReportSummaryDef {
    QString formClass; // objectName, e.g. "TfrmRptSale01"
    QString title;     // report name; the title panel reads "  " + title
    QString keyName;   // "客户名称": label "客户名称:"
    int exportRight = 0;
    std::vector<ReportGridColumn> columns; // the key in column 1
    int labelColumn = 1;
    ReportKeySource keys;
    ReportRowSource rows;
    ReportDetailDef detail;
};

class TfrmReportDetail : public QWidget {
    Q_OBJECT
public:
    // A top-level window owned by `owner`'s window (the main window), on top of it.
    TfrmReportDetail(ReportDetailDef def, QWidget *owner);

    QString l_cs; // the key to show, set before the window is shown

    QComboBox *edcs = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpend = nullptr;
    QPushButton *sbsearch = nullptr;
    QPushButton *sbexcel = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    DataGrid *advgrid = nullptr;

    void FormShow();
    void sbsearchClick();
    void sbexcelClick();
    void advgridDblClick(int row);

    // The newest detail window of a form class while it is open.
    static TfrmReportDetail *newest(const QString &formClass);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetGridHeader();
    void FillReport(const DateRange &range, const QString &key);

    ReportDetailDef def_;
    DateRangeEdit *dates_ = nullptr;
    bool shown_ = false;
};

class TfrmReportSummary : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportSummary(ReportSummaryDef def, QWidget *parent = nullptr);

    QLabel *ptitle = nullptr;
    QComboBox *edcs = nullptr;
    QuickDateButton *spb = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpend = nullptr;
    QPushButton *sbsearch = nullptr;
    QPushButton *sbexcel = nullptr;
    DataGrid *advgrid = nullptr;

    void FormShow();
    void sbsearchClick();
    void sbexcelClick();
    // Opens a detail window for the key of the row; nothing for a row without a key.
    TfrmReportDetail *advgridButtonClick(int row);

    static constexpr int kMinWidth = 794;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetGridHeader();
    void FillReport(const DateRange &range, const QString &filter);

    ReportSummaryDef def_;
    DateRangeEdit *dates_ = nullptr;
    bool shown_ = false;
};

// Helpers of both windows, for the report windows that lay out their own grids.
// Writes captions and the empty shape: header, one empty data row, the total row.
void SetReportGridHeader(DataGrid &grid, const std::vector<ReportGridColumn> &columns);
// Fills the rows (results + 2 rows, at least 3), the row numbers, the totals of the cells as
// displayed with TotalDecimals decimals, and "合计" in the label column.
void FillReportGrid(DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
                    const std::function<void(const std::function<void(ReportRow &&)> &)> &rows);
// A key combo whose list drops down and narrows to the keys containing the typed text.
QComboBox *NewReportKeyCombo(QWidget *parent);
void SetReportKeys(QComboBox &combo, const QStringList &keys);

} // namespace vorda
