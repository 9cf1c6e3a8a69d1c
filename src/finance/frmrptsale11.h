#pragma once
// The customer sales statement "客户销售对账单": the lines of the delivery notes and returns of a
// period narrowed by free words, laid out from the shared layout "销售对账单", the receivable
// figures of the customer the words name, and the statement's print (kind 1001), which first
// writes each listed bill's paid amount.

#include "base/DateRange.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;

namespace vorda {

class DataGrid;
class DateRangeEdit;
class FieldListsReading;
class ListReading;
class QuickDateButton;

class TfrmRptSale11 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRptSale11(QWidget *parent = nullptr);
    ~TfrmRptSale11() override;

    QLabel *ptitle = nullptr;
    QPushButton *sbsearch = nullptr;
    QuickDateButton *spb = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpend = nullptr;
    QLabel *lcscaption = nullptr;
    QComboBox *edsearchcontent = nullptr;
    QPushButton *sbexcel = nullptr;
    QPushButton *sbprint = nullptr;
    QPushButton *sbmore = nullptr;
    QMenu *pmmore = nullptr;
    QAction *ngridsetting = nullptr;
    QAction *nsavegridproperty = nullptr;
    DataGrid *advgrid = nullptr;
    QWidget *PBUTTOM = nullptr;
    QLabel *L1 = nullptr, *L2 = nullptr, *L11 = nullptr, *L12 = nullptr;
    QLabel *C1 = nullptr, *C2 = nullptr, *C3 = nullptr, *C4 = nullptr;

    void FormShow();
    void sbsearchClick();
    void advgridDblClick(int row);
    void sbexcelClick();
    void sbprintClick();
    void ngridsettingClick();
    void nsavegridpropertyClick();

    static constexpr int kMinWidth = 794;
    // The fields the last search read for the grid.
    const QStringList &readFields() const { return readFields_; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FillReport(const DateRange &range, const QString &words, bool layOut = true);
    QStringList shownFields() const;
    void columnWidened(int col, int width);
    QString module() const;

    DateRangeEdit *dates_ = nullptr;
    bool shown_ = false;
    // What the last search showed: the print reads it again, whatever was typed since.
    struct Search;
    std::unique_ptr<Search> last_;
    // The fields the grid's lines were read with: a column of another field that is widened
    // after the search has its lines read again.
    QStringList readFields_;
    bool filling_ = false;
    // The lines are read beside the window: the first screen at once, the rest while the user
    // looks.
    std::unique_ptr<ListReading> reading_;
    // The customers of the drop-down, read beside the window.
    std::unique_ptr<FieldListsReading> customers_;
};

} // namespace vorda
