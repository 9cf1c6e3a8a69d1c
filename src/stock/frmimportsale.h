#pragma once
// TfrmImportSale, the pick dialog of the goods-out editor's "引入": the delivery lines (l_type 1)
// or return lines (2) not yet out of the stock over a date range, for the customer of exactly
// the typed name or all, grouped by bill with a subtotal row after each bill and the grand
// totals in the footer. The user ticks lines of one customer and confirms; the caller then
// reads sInterID and sEntryID.
//
// Grid columns: 1 INTERID and 2 ENTRYID (hidden), 3 选择 (tick box), 4 客户, 5 日期, 6 单号,
// 7 合同号, 8 产品名称, 9 规格, 10 颜色, 11 包装, 12 数量, 13 分段, 14 单位, 15 未出数量.

#include "bills/frmpicklines.h"

namespace vorda {

class TfrmImportSale : public TfrmPickLines {
    Q_OBJECT
public:
    explicit TfrmImportSale(QWidget *parent = nullptr);

    int l_type = 1; // 1 delivery notes, 2 returns

    // The customer box: Enter moves on to the first date, leaving it refreshes the list.
    QComboBox *edcs = nullptr;
    void edcsKeyPress();
    void edcsExit();

protected:
    void layoutGrid(Db &db) override;
    PickListing listLines(Db &db, const DateRange &range, const QString &filterText) override;
    void filterReturnPressed() override { edcsKeyPress(); }
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vorda
