#pragma once
// Tfrmfinancebillmanagement, "查找历史单据(财务)": the past income vouchers, expense vouchers or
// sales receipts of a period and a set of search words, and what can be done with the document
// of the current row: open it in its editor, start a new one, delete, re-open or void it, export
// the list. An MDI child, one at a time; every action is guarded by the right of the kind shown.

#include "bills/BillStatusService.h"
#include "finance/FinanceBillList.h"
#include "lists/ui_BillListWindow.h"

namespace vorda {

class Tfrmfinancebillmanagement : public BillListWindow {
    Q_OBJECT
public:
    explicit Tfrmfinancebillmanagement(QWidget *parent = nullptr);

    QMenu *pm = nullptr;
    QAction *nfanshen = nullptr;
    QAction *nzuofei = nullptr;

    void FormShow() override;
    void sbsearchClick() override;
    void advgridDblClick() override;
    void sbnewbillClick() override;
    void sbdeleteClick() override;
    void nfanshenClick();
    void nzuofeiClick();
    void sbexcelClick() override;

    FinanceListKind kind() const;
    // The document key of the current row; "" on the footer or an empty row.
    QString currentId() const;

private:
    void statusCommand(BillStatusCommand command);
    QString billNo(const QString &id) const;
    // The document of grid row `row` as the list read it (its hidden stamp and its number).
    ShownBill listedDoc(int row) const;
    ListedBillTable listedTable() const;
};

} // namespace vorda
