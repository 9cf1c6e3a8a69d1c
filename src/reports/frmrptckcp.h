#pragma once
// The stock report windows: "产品收发存汇总表" (receipts, issues and balances per product),
// "产品进仓统计表" / "产品出仓统计表" (goods in or out per product, one class for both) and
// "产品库存存货警戒" (products beyond their stock limits). Their queries are in StockReport.h;
// the windows lay out the grid, show the figures and mark what the report points out.

#include "reports/SaleReport.h"
#include "reports/StockReport.h"
#include "reports/frmreportbase.h"

#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QMenu;

namespace vorda {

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

// What the stock report windows add to the report base: the product filters edxinghao and
// edguige over the lines of their key table (leaving the name narrows the sizes), the period's
// controls under their names dtpto and spkuaijie, Enter in dtpto searches, no wait cursor, and
// the controls of each window that its search reads.
class StockReportWindow : public TfrmReportSummary {
    Q_OBJECT
public:
    QComboBox *edxinghao = nullptr;
    QComboBox *edguige = nullptr;
    QDateEdit *dtpto = nullptr;
    QuickDateButton *spkuaijie = nullptr;

    void edxinghaoExit() { filterExit(0); }

    // The window's options, read by its search; set once the window has made them.
    struct Controls {
        QCheckBox *cb11 = nullptr;
        StockTypeCheckList *cmbStock = nullptr;
        QCheckBox *cb21 = nullptr;
        QCheckBox *cb22 = nullptr;
        QComboBox *edxx = nullptr;
    };
    struct Def {
        QString formClass;
        QString title; // the title panel's text, indent included
        int exportRight = 0;
        ReportTable keyTable = ReportTable::Stock;
        bool dates = true;
        bool allQuickDates = true; // nine items, or seven
        // The window's own lists, filled at the first showing.
        std::function<void(const Controls &)> fillLists;
    };
    using ViewOf = std::function<ReportView(std::shared_ptr<const Controls>)>;

protected:
    StockReportWindow(const Def &def, const ViewOf &view, QWidget *parent,
                      std::shared_ptr<Controls> controls = std::make_shared<Controls>());

    // The bar above the grid, for the window's own options (on its left, in order).
    void addOption(QWidget *option);

    void showEvent(QShowEvent *event) override;

    const std::shared_ptr<Controls> controls_;

private:
    int options_ = 0;
    bool focused_ = false;
};

// "产品收发存汇总表".
class TfrmRptCKCP01 : public StockReportWindow {
    Q_OBJECT
public:
    explicit TfrmRptCKCP01(QWidget *parent = nullptr);

    QCheckBox *cb11 = nullptr; // leave out rows whose closing balance is 0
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
};

// "产品库存存货警戒".
class TfrmRptCKCP04 : public StockReportWindow {
    Q_OBJECT
public:
    explicit TfrmRptCKCP04(QWidget *parent = nullptr);

    QComboBox *edxx = nullptr; // 0 "低于最低库存", 1 "高于最高库存"
};

} // namespace vorda
