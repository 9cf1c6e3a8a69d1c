#pragma once
// The import windows of customers and products, each shown modally by its browser for one
// class (l_ClassID, l_ClassName):
//   TfrmImportCustomer  "导入客户资料"
//   TfrmImportProduct   "导入产品资料"
// The user picks a workbook (.xls or .xlsx) and one of its sheets, loads the sheet's used range
// into the work grid (its top-left cell in the grid's number column and title row; the window's
// own titles then replace the sheet's first row), removes rows and columns by hand, and imports:
// every data row is checked and marked (white accepted, blue existing, red incomplete), and only
// when none is refused are all rows inserted, in one transaction. The template grid shows the
// columns the import expects and can be saved as a workbook ("将格式另存为EXCEL").

#include "base/SpreadsheetReader.h"
#include "masterdata/SheetImport.h"
#include "masterdata/frmmastershared.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace vorda {

class DataGrid;

class TSheetImportWindow : public TFormShowDialog {
    Q_OBJECT
public:
    QString l_ClassID;
    QString l_ClassName;

    void FormShow() override;
    void sbselectexcelClick();
    void edexcelnameDblClick();
    void btnImportToAdvGridClick();
    void sbdeleterowClick();
    void sbdeletecolClick();
    void sbexcelClick();
    void btnImportToDataBaseClick();

    // The data rows of the work grid as the import takes them: columns 1..N, trimmed later.
    std::vector<QStringList> gridRows() const;

    QLineEdit *edexcelname = nullptr;
    QToolButton *sbselectexcel = nullptr;
    QComboBox *cbsheetname = nullptr;
    QPushButton *btnImportToAdvGrid = nullptr;
    QPushButton *btnImportToDataBase = nullptr;
    QLabel *pMODEL = nullptr;
    QToolButton *sbdeleterow = nullptr;
    QToolButton *sbdeletecol = nullptr;
    DataGrid *advgrid = nullptr;
    QLabel *Label3 = nullptr;
    DataGrid *exportgrid = nullptr;
    QToolButton *sbexcel = nullptr;
    QStatusBar *SB = nullptr;
    QProgressBar *PB = nullptr;
    // Shown beside the progress while a sheet loads: stops the reading, the grid stays as it was.
    QPushButton *btnCancelLoad = nullptr;

    // While a sheet loads, closing the window stops the reading instead.
    void reject() override;

    // Row marks of the check.
    static QColor markColor(ImportRowMark mark, ImportKind kind);

protected:
    struct Texts {
        const char *noFile, *legend, *templateName, *refused, *success1, *success2;
    };
    TSheetImportWindow(ImportKind kind, const QString &objectName, const QString &caption,
                       const Texts &texts, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepareGrid(DataGrid &grid) const;
    void writeTitles(DataGrid &grid) const;
    void showProgress(int minimum, int maximum, int value);
    void hideProgress();
    // Lets the window paint while a long step runs; the user's input waits.
    void keepPainting();

    // The window's controls other than the cancel button, held still while a sheet loads.
    void holdControls(bool hold);

    ImportKind kind_;
    Texts texts_;
    bool loading_ = false;
    bool cancelLoad_ = false;
    int n_ = 0; // the sheet's columns
};

class TfrmImportCustomer : public TSheetImportWindow {
    Q_OBJECT
public:
    explicit TfrmImportCustomer(QWidget *parent = nullptr);
};

class TfrmImportProduct : public TSheetImportWindow {
    Q_OBJECT
public:
    explicit TfrmImportProduct(QWidget *parent = nullptr);
};

} // namespace vorda
