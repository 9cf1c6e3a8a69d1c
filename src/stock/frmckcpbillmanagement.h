#pragma once
// Tfrmckcpbillmanagement, "查找历史单据(仓存-产品)": the list of past goods-in and goods-out
// bills over a period and a set of search words, one row per bill line or per bill
// (TSysParas.BILLSHOWSTYLE), and what can be done with the bill of the current row: open it,
// start a new one, re-open it, void it, delete it, export the list, lay the grid out. An MDI
// child, one at a time; the searches and actions test their own rights.
//
// The actions work on the kind of the rows shown, which a refused search never leaves behind: it
// empties the list.

#include "lists/ui_BillListWindow.h"
#include "stock/StockBillList.h"

#include <optional>

namespace vorda {

enum class BillStatusCommand;

class Tfrmckcpbillmanagement : public BillListWindow {
    Q_OBJECT
public:
    explicit Tfrmckcpbillmanagement(QWidget *parent = nullptr);

    QMenu *pm = nullptr;
    QAction *nfanshen = nullptr;
    QAction *nzuofei = nullptr;
    QAction *ngridsetting = nullptr;
    QAction *nsavegridproperty = nullptr;

    void FormShow() override;
    void sbsearchClick() override;
    void advgridDblClick() override;
    void sbnewbillClick() override;
    void nfanshenClick();
    void nzuofeiClick();
    void sbdeleteClick() override;
    void sbexcelClick() override;
    void ngridsettingClick();
    void nsavegridpropertyClick();

    // The kind chosen in edtype.
    StockListKind kind() const;
    // The kind of the rows shown; none while the list is empty after a refused search.
    std::optional<StockListKind> shownKind() const { return shownKind_; }
    // The bill of the current row; 0 on the footer, a subtotal or an empty row.
    qint64 currentBill() const;

private:
    std::optional<StockListView> view() const;
    void emptyList();
    void runStatusCommand(BillStatusCommand command);
    QString billField(StockListKind kind, const QString &field, qint64 id) const;
    ListedBillTable listedTable(StockListKind kind) const;

    std::optional<StockListKind> shownKind_;
};

} // namespace vorda
