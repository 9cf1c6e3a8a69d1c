#pragma once
// The finance document windows: the receipt TfrmSaleShoukuan "销售回款单", the income voucher
// TfrmShouRuDan "收入单" and the expense voucher TfrmZhiChuDan "支出单". One modal window for
// the three kinds: the entry panel of one document over the list of the kind's documents of a
// date range. The receipt adds the customer, its drop-down, contract, invoice and delivery-note
// numbers and the three balance panels. Storage lives in FinanceDocs.h.

#include "bills/BillStatusService.h"
#include "finance/FinanceDocs.h"

#include <QDialog>

#include <functional>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace vorda {

class DataGrid;
class DateRangeEdit;
class QuickDateButton;

class TfrmFinanceDoc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFinanceDoc(FinanceKind kind, QWidget *parent = nullptr);
    ~TfrmFinanceDoc() override;

    // "0" for a new document; an opener of a stored one sets its id before showing.
    QString l_InterID = QStringLiteral("0");

    const FinanceKindDef &def() const { return def_; }

    void FormShow();
    void GetBillStatus();
    // 1 previous, 2 next; "-999" when there is none.
    QString GetPreNextBill(int direction);

    void spnewbillClick();
    void spsavebillClick();
    void sppreviewbillClick() { printBill(true); }
    void sbprintbillClick() { printBill(false); }
    void spmoreClick();
    void mpreviousClick() { stepTo(1); }
    void mnextClick() { stepTo(2); }
    void nfanshenClick();
    void nzuofeiClick();
    void nexcelClick();
    void sbsearchClick();
    void advgridDblClickCell(int col, int row);

    // The receipt's customer entry and balances.
    void edcsExit();
    void edcontractnoExit();
    void edInvoiceNoExit();
    void edoutstocknoDblClick();
    void panelDblClick(QLabel *panel);
    void FilterCustomerGrid(const QString &text);
    bool edcsKeyDown(int key);
    void edcsKeyPress();
    void advcsgridClickCell(int col, int row);
    void timercsgridTimer();
    void LoadCustomerGrid();

    QLabel *pResult = nullptr;
    QPushButton *spnewbill = nullptr;
    QPushButton *spsavebill = nullptr;
    QPushButton *sppreviewbill = nullptr;
    QPushButton *sbprintbill = nullptr;
    QPushButton *spmore = nullptr;
    QPushButton *spclose = nullptr;
    QMenu *pm = nullptr;

    QLineEdit *edBillNo = nullptr;
    QLineEdit *edzbbillno = nullptr;
    QComboBox *edstyle = nullptr;
    QDateEdit *eddate = nullptr;
    QLineEdit *edamount = nullptr;
    QComboBox *edaccount = nullptr;
    QLineEdit *edmemo = nullptr;
    QLineEdit *edzhidan = nullptr;
    QComboBox *edjingshou = nullptr;
    // Receipt only (nullptr for the vouchers).
    QLineEdit *edcs = nullptr;
    QComboBox *edInvoiceNo = nullptr;
    QComboBox *edcontractno = nullptr;
    QComboBox *edoutstockno = nullptr;
    QCheckBox *cbautofill = nullptr;
    QComboBox *edyewuyuan = nullptr;
    QLabel *pcs = nullptr;
    QLabel *pht = nullptr;
    QLabel *pfp = nullptr;
    DataGrid *advcsgrid = nullptr;
    QTimer *timercsgrid = nullptr;

    DateRangeEdit *dates = nullptr;
    QuickDateButton *spkuaijie = nullptr;
    QPushButton *sbsearch = nullptr;
    DataGrid *advgrid = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildEntryPanel(QGridLayout *grid);
    void fitNumberBoxes(QGridLayout *grid, std::initializer_list<QComboBox *> boxes);
    void reloadLists();
    void LoadBill();
    void printBill(bool preview);
    void stepTo(int direction);
    void runStatus(BillStatusCommand command);
    // The document on screen as loaded or last saved: what its commands and prints act on.
    ShownBill shownDoc() const;
    FinanceDoc typed() const;
    void refreshBalances();
    void showCustomerGrid();
    void focusCustomerBox();
    bool run(const std::function<void()> &handler);
    QString caption() const;
    int listKeyCol() const;

    const FinanceKindDef &def_;
    bool shown_ = false;
    // The save stamp and number of the document shown, as loaded or last saved: its commands
    // and prints act on that document only.
    QString loadedStamp_;
    QString loadedBillNo_;
};

class TfrmSaleShoukuan : public TfrmFinanceDoc {
    Q_OBJECT
public:
    explicit TfrmSaleShoukuan(QWidget *parent = nullptr)
        : TfrmFinanceDoc(FinanceKind::Receipt, parent)
    {
    }
};

class TfrmShouRuDan : public TfrmFinanceDoc {
    Q_OBJECT
public:
    explicit TfrmShouRuDan(QWidget *parent = nullptr) : TfrmFinanceDoc(FinanceKind::Income, parent)
    {
    }
};

class TfrmZhiChuDan : public TfrmFinanceDoc {
    Q_OBJECT
public:
    explicit TfrmZhiChuDan(QWidget *parent = nullptr) : TfrmFinanceDoc(FinanceKind::Expense, parent)
    {
    }
};

// A kind's list in a grid laid out from the kind's layout rows: the rows of the statement made
// from the fields laid out (the key in a hidden column of its own when the layout hides it),
// amounts as their absolute values in the amount mask, and the footer with their sum. The
// layout is read once, for the grid and the statement alike.
using FinanceListFromLayout = std::function<FinanceListStatement(const QStringList &layoutFields)>;
void ShowFinanceList(Db &db, DataGrid &grid, const FinanceKindDef &def,
                     const FinanceListFromLayout &statement);

// The drill-downs' way to a stored document: the open right (110410, 160010, 160110) first, its
// refusal shown; then the window on the document, modally.
void OpenReceipt(QWidget *parent, const QString &id);
void OpenIncomeVoucher(QWidget *parent, const QString &id);
void OpenExpenseVoucher(QWidget *parent, const QString &id);

} // namespace vorda
