#pragma once
// The stock report windows: "产品收发存汇总表" (receipts, issues and balances per product),
// "产品进仓统计表" / "产品出仓统计表" (goods in or out per product, one class for both) and
// "产品库存存货警戒" (products beyond their stock limits). Their queries are in StockReport.h;
// the windows lay out the grid, show the figures and mark what the report points out.

#include "reports/SaleReport.h"
#include "reports/StockReport.h"

#include <QToolButton>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;

namespace vorda {

class DataGrid;
class DateRangeEdit;
class QuickDateButton;

// A drop-down of ticked items: its text lists the ticked names between "[" and "]", or reads
// "[所有]" when none is ticked.
class StockTypeCheckList : public QToolButton {
    Q_OBJECT
public:
    explicit StockTypeCheckList(QWidget *parent = nullptr);

    void setItems(const std::vector<StockBillTypeItem> &items);
    const std::vector<StockBillTypeItem> &items() const { return items_; }
    std::vector<bool> ticked() const;
    void setTicked(int item, bool on);
    void updateText();

private:
    QMenu *menu_;
    std::vector<StockBillTypeItem> items_;
};

// What the stock report windows share: the title panel with the product filters (edxinghao,
// edguige, over the lines of `keyTable`), optionally the period (dtpfrom, dtpto) with the
// quick-date button spkuaijie, sbsearch, the bar with sbexcel, and the grid advgrid.
class StockReportWindow : public QWidget {
    Q_OBJECT
public:
    QLabel *ptitle = nullptr;
    QComboBox *edxinghao = nullptr;
    QComboBox *edguige = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpto = nullptr;
    QuickDateButton *spkuaijie = nullptr;
    QPushButton *sbsearch = nullptr;
    QPushButton *sbexcel = nullptr;
    DataGrid *advgrid = nullptr;

    void FormShow();
    void sbsearchClick();
    void sbexcelClick();
    void edxinghaoExit();

    static constexpr int kMinWidth = 794;

protected:
    struct Def {
        QString formClass;
        QString title; // the title panel's text, indent included
        QString caption;
        int exportRight = 0;
        ReportTable keyTable = ReportTable::Stock;
        bool dates = true;
        bool allQuickDates = true; // nine items, or seven
    };
    StockReportWindow(Def def, QWidget *parent);

    // The bar above the grid, for the window's own options (left of the export button).
    QHBoxLayout *optionRow() const { return optionRow_; }
    // The filters row of the title panel, for options that belong with the filters.
    QHBoxLayout *filterRow() const { return filterRow_; }

    // The window's own lists, filled when it is shown, before the first search.
    virtual void FillLists() {}
    virtual void SetGridHeader() = 0;
    virtual void FillReport() = 0;

    DateRange range() const;

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Def def_;
    DateRangeEdit *dates_ = nullptr;
    QHBoxLayout *optionRow_ = nullptr;
    QHBoxLayout *filterRow_ = nullptr;
    bool shown_ = false;
};

// "产品收发存汇总表".
class TfrmRptCKCP01 : public StockReportWindow {
    Q_OBJECT
public:
    explicit TfrmRptCKCP01(QWidget *parent = nullptr);

    QCheckBox *cb11 = nullptr; // leave out rows whose closing balance is 0

protected:
    void SetGridHeader() override;
    void FillReport() override;
};

// "产品进仓统计表" (goods in) and "产品出仓统计表" (goods out).
class TfrmRptCKCP02 : public StockReportWindow {
    Q_OBJECT
public:
    explicit TfrmRptCKCP02(StockDirection direction = StockDirection::In,
                           QWidget *parent = nullptr);

    StockTypeCheckList *cmbStock = nullptr;
    QCheckBox *cb21 = nullptr; // not split by colour
    QCheckBox *cb22 = nullptr; // not split by warehouse and storage place

protected:
    void FillLists() override;
    void SetGridHeader() override;
    void FillReport() override;

private:
    StockDirection direction_;
};

// "产品库存存货警戒".
class TfrmRptCKCP04 : public StockReportWindow {
    Q_OBJECT
public:
    explicit TfrmRptCKCP04(QWidget *parent = nullptr);

    QComboBox *edxx = nullptr; // 0 "低于最低库存", 1 "高于最高库存"

protected:
    void SetGridHeader() override;
    void FillReport() override;
};

} // namespace vorda
