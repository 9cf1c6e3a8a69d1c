#pragma once
// TfrmOperationRecord, the operation log viewer (administrators only): lists the newest entries
// of piOperation for a range of days and a user name, exports them, and deletes the entries of
// a range. An MDI child of the main window.

#include "db/OperationLog.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace vorda {

class DataGrid;
class DateRangeEdit;
class QuickDateButton;

// Grid columns after a search.
enum OperationLogCol {
    kLogColNo = 0,
    kLogColItemId = 1, // hidden
    kLogColTime = 2,
    kLogColUser = 3,
    kLogColModule = 4,
    kLogColFunction = 5,
    kLogColMemo = 6,
    kLogColCount = 7,
};

// Seven columns, no data rows, the captions of columns 1 to 6, widths fitted.
void InitOperationLogGrid(DataGrid &grid);
// Fills the grid with the entries of the filter (kOperationLogShown newest first), numbered
// from 1, and fits the columns. Database errors propagate.
void LoadOperationLog(Db &db, DataGrid &grid, const OperationLogFilter &filter);

class TfrmOperationRecord : public QWidget {
    Q_OBJECT
public:
    explicit TfrmOperationRecord(QWidget *parent = nullptr);

    // The filter the pickers and the user box describe now.
    OperationLogFilter filter() const;

    void FormShow();
    void sbsearchClick();
    void sbdeleteClick();
    void sbexcelClick();

    QLabel *ptitle = nullptr; // the title panel's caption
    DateRangeEdit *dates = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpend = nullptr;
    QComboBox *edusername = nullptr;
    QuickDateButton *spb = nullptr;
    QPushButton *sbsearch = nullptr;
    QPushButton *sbexcel = nullptr;
    QPushButton *sbdelete = nullptr;
    DataGrid *advgrid = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool shown_ = false;
};

} // namespace vorda
