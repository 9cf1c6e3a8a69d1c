#pragma once
// The batch windows over delivery notes, one list each of one row per bill with a tick box:
// TfrmSaleBatch ("批量签回与打印") prints the ticked bills or signs them back, as its caller chose
// by l_TYPE; TfrmSaleBatchUpdateStatus ("批量更改单据状态") sets one of the five statuses on them.
// Both change bill after bill, each in its own transaction, and tell afterwards which bills were
// changed and which were left and why.
//
// The caller creates the window, may set its dates (and l_TYPE, l_cs), shows it with
// ModalDialogs::exec and deletes it.

#include "printing/BillPrint.h"
#include "salelists/SaleBatch.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vorda {

class DataGrid;
class FieldListsReading;
class GridReading;
class Report;
struct BatchCells;

// The bill opener (WindowRegistry.h) that shows a delivery note without modality.
inline constexpr const char *kModelessSaleBillOpener = "TfrmSaleBill.modeless";

// What both windows share: the dates, the search, the grid with its footer, tick all and none,
// and the export.
class SaleBatchWindow : public QDialog {
    Q_OBJECT
public:
    explicit SaleBatchWindow(QWidget *parent = nullptr);
    ~SaleBatchWindow() override;

    // The grid's columns.
    enum Col {
        ColNo = 0,
        ColId = 1,
        ColTick = 2,
        ColDate = 3,
        ColBillNo = 4,
        ColStatus = 5,
        ColCustomer = 6,
        ColQty = 7,
        ColUnit = 8,
        ColAmount = 9,
        ColMemo = 10,
        ColCount = 11
    };

    QLabel *ltitle = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpto = nullptr;
    QPushButton *sbsearch = nullptr;
    QPushButton *sballyes = nullptr;
    QPushButton *sballno = nullptr;
    QPushButton *sbexcel = nullptr;
    DataGrid *advgrid = nullptr;

    void sbsearchClick();
    void sballyesClick();
    void sballnoClick();
    void sbexcelClick();

    // The ticked bills, top to bottom.
    std::vector<BatchBill> tickedBills() const;

protected:
    void showEvent(QShowEvent *event) override;
    virtual void FormShow() = 0;
    virtual SaleBatchMode mode() const = 0;
    virtual QString searchText() const = 0;
    void InitGrid();
    void LoadBillList(const std::vector<SaleBatchBill> &bills);
    // The list in parts, as its bills are read: the grid shows each part at once, the footer
    // the sums so far; after endBills() the grid is what LoadBillList gives for all of them.
    void beginBills();
    void appendBills(std::vector<SaleBatchBill> &&bills);
    void endBills();
    int billsShown() const;
    // The customer names of the delivery notes as the search box's list, read beside the window
    // (what the user types meanwhile stays).
    void fillCustomers(QComboBox &box);
    // Shows what the batch did, writes the log entry (none for an empty action) and searches
    // again.
    void finishBatch(const BatchOutcome &outcome, const QString &done, const QString &action,
                     const QString &memo);

    QWidget *searchBand = nullptr; // the search box is put in first by the window
    QWidget *toolBand = nullptr;   // the window's own controls follow tick all, none, export

private:
    void fitColumns();

    bool shown_ = false;
    // The bills are read beside the window: the first screen at once, the rest while the user
    // looks; a new search or the window's end stops the read.
    std::unique_ptr<GridReading> reading_;
    std::unique_ptr<FieldListsReading> customers_;
    std::shared_ptr<BatchCells> cells_;
    double qty_ = 0, amount_ = 0; // the footer's sums so far
};

class TfrmSaleBatch : public SaleBatchWindow {
    Q_OBJECT
public:
    explicit TfrmSaleBatch(QWidget *parent = nullptr);
    ~TfrmSaleBatch() override;

    int l_TYPE = 0; // 1 batch print, 2 batch sign-back
    QString l_cs;   // the customer put into the box when shown

    QComboBox *edcs = nullptr;
    QWidget *pprint = nullptr;
    QPushButton *sbbatchprint = nullptr;
    QWidget *pqianhui = nullptr;
    QPushButton *sbbatchqianhui = nullptr;
    Report *GridppReport = nullptr;

    void advgridDblClick();
    void sbbatchprintClick();
    void sbbatchqianhuiClick();

protected:
    void FormShow() override;
    SaleBatchMode mode() const override;
    QString searchText() const override;
};

class TfrmSaleBatchUpdateStatus : public SaleBatchWindow {
    Q_OBJECT
public:
    explicit TfrmSaleBatchUpdateStatus(QWidget *parent = nullptr);

    QComboBox *edsearchcontent = nullptr;
    QLabel *lbl1 = nullptr;
    QRadioButton *rb1 = nullptr; // 未打印
    QRadioButton *rb2 = nullptr; // 已打印
    QRadioButton *rb3 = nullptr; // 已签回
    QRadioButton *rb4 = nullptr; // 已作废
    QRadioButton *rb5 = nullptr; // 已收款
    QPushButton *sbbatchqianhui = nullptr;

    void sbbatchqianhuiClick();

protected:
    void FormShow() override;
    SaleBatchMode mode() const override { return SaleBatchMode::Status; }
    QString searchText() const override;
};

// The fixed-template batch print: every bill printed from the loaded report at once, without the
// printer choice, and marked "已打印" right after its print was sent (in its own transaction, with
// `log` at the first print sent: a batch that prints nothing logs nothing). A failed print stops
// the batch; the bills after it are reported as not printed.
BatchOutcome PrintSaleBatch(Report &report, Db &db, const std::vector<BatchBill> &bills,
                            const std::optional<PrintLog> &log = std::nullopt);

} // namespace vorda
