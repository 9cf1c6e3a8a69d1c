#pragma once
// Tfrmfinancebillmanagement, "查找历史单据(财务)": the past income vouchers, expense vouchers or
// sales receipts of a period and a set of search words, and what can be done with the document
// of the current row: open it in its editor, start a new one, delete, re-open or void it, export
// the list. An MDI child, one at a time; every action is guarded by the right of the kind shown.

#include "bills/BillStatusService.h"
#include "finance/FinanceBillList.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;

namespace vorda {

class DataGrid;
class QuickDateButton;

class Tfrmfinancebillmanagement : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmfinancebillmanagement(QWidget *parent = nullptr);

    static constexpr int kMinWidth = 794;

    QComboBox *edtype = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpto = nullptr;
    QComboBox *edsearchtext = nullptr;
    QuickDateButton *spkuaijie = nullptr;
    QPushButton *sbsearch = nullptr;
    QPushButton *sbnewbill = nullptr;
    QPushButton *sbdelete = nullptr;
    QPushButton *sbexcel = nullptr;
    QPushButton *sbmore = nullptr;
    QMenu *pm = nullptr;
    QMenu *pmmore = nullptr;
    QAction *nfanshen = nullptr;
    QAction *nzuofei = nullptr;
    DataGrid *advgrid = nullptr;

    void FormShow();
    void sbsearchClick();
    void advgridDblClick();
    void sbnewbillClick();
    void sbdeleteClick();
    void nfanshenClick();
    void nzuofeiClick();
    void sbexcelClick();

    FinanceListKind kind() const;
    // The document key of the current row; "" on the footer or an empty row.
    QString currentId() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void statusCommand(BillStatusCommand command);
    QString billNo(const QString &id) const;

    bool shown_ = false;
};

} // namespace vorda
