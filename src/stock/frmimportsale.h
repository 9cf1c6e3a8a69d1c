#pragma once
// TfrmImportSale, the pick dialog of the goods-out editor's "引入": the delivery lines (l_type 1)
// or return lines (2) not yet out of the stock over a date range, for one customer or all,
// grouped by bill with a subtotal row after each bill and the grand totals in the footer. The
// user ticks lines of one customer and confirms; the caller then reads sInterID and sEntryID.
//
// Grid columns: 1 INTERID and 2 ENTRYID (hidden), 3 选择 (tick box), 4 客户, 5 日期, 6 单号,
// 7 合同号, 8 产品名称, 9 规格, 10 颜色, 11 包装, 12 数量, 13 分段, 14 单位, 15 未出数量.

#include <QDialog>

#include <functional>

#include <QStringList>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QShowEvent;
class QResizeEvent;

namespace vorda {

class DataGrid;
class DateRangeEdit;
class QuickDateButton;

class TfrmImportSale : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportSale(QWidget *parent = nullptr);

    // --- public fields ---
    int l_type = 1;       // 1 delivery notes, 2 returns
    bool bOK = false;     // the user confirmed a pick
    QStringList sInterID; // FInterID of each picked line, in list order
    QStringList sEntryID; // FEntryID of each, parallel to sInterID

    // --- handlers ---
    void FormShow();
    void sprefreshClick();
    void spImportClick();
    void spExitClick();
    void edcsKeyPress();
    void edcsExit();
    void sbexcelClick();

    QLabel *pResult = nullptr;
    QComboBox *edcs = nullptr;
    DateRangeEdit *dates = nullptr; // dtpfrom, dtpend
    QuickDateButton *spb = nullptr;
    QPushButton *sprefresh = nullptr;
    QPushButton *spImport = nullptr;
    QPushButton *spExit = nullptr;
    DataGrid *advgrid = nullptr;
    QMenu *pmgrid = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitGrid();
    void LoadLines();
    QStringList GetCheckedInterIDs() const;
    void GetCheckedEntries();
    void guarded(const std::function<void()> &f);
    bool shown_ = false;
};

} // namespace vorda
