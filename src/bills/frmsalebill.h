#pragma once
// TfrmSaleBill, the delivery-note editor (销售(送货)单): the bill editor window with the delivery
// note's header, its receipt panel, the recent-prices panel, the barcode entry and the customer
// drop-down, and the delivery note's line rules.
//
// The main window opens it for "开送货单" with l_InterID "0" (a new bill). Other windows open a
// stored delivery note with OpenSaleBill(id), which checks the open right first.

#include "bills/CustomerEntry.h"
#include "bills/frmbilleditor.h"

namespace vorda {

class TfrmSaleBill : public TfrmBillEditor {
    Q_OBJECT
public:
    explicit TfrmSaleBill(QWidget *parent = nullptr);

    // The small buttons that fold and unfold the header bands.
    void sbmoreClick();
    void sbmore2Click();

    // The receipt amount becomes what the bill still owes.
    void edweiDblClick();

    // --- the receipt and the status commands ---
    void btnshoukuanClick();
    // A receipt against the bill from the receipt panel, with its checks and questions.
    void MakeShoukuanBill(const QString &billId);
    void sbqianhuiClick() { runStatusCommand(BillStatusCommand::SignBack); }
    void nshoukuanClick() { runStatusCommand(BillStatusCommand::MarkPaid); }
    // 引入: open order lines of one customer picked in TfrmImportOrder become the bill's lines,
    // each with its open quantity and the order line it came from; the header takes the
    // customer, delivery address, memo, salesperson and order number of the first. In edit mode
    // it asks first and starts a new bill; nothing is written before the save.
    void spImportClick();
    // What 引入 does with the picked order lines (parallel lists of FInterID and FEntryID): the
    // grid holds exactly those lines, the header is filled, the totals counted, and the window
    // goes to edit mode as far as the bill's status lets it.
    // The picked order lines into the window; `listed` are their orders as the dialog listed
    // them: an order stored otherwise since refuses the import, the window stays as it is.
    void ImportOrderLines(const QStringList &interIds, const QStringList &entryIds,
                          const std::vector<ShownBill> &listed);
    // 特殊应用：标签打印: the labels of the current line of the stored bill, in the print dialog's
    // label mode; logged whatever was done there.
    void nlabelprintClick();

    // --- customer entry (the name box and its drop-down are the base's) ---
    // The customer picker, in edit mode.
    void edcsDblClick();
    // Leaving the name box, or the code box: the customer's fill-in (codes, addresses, the
    // fields the parameters name) and, on a new bill, a number with the customer's code.
    void edcsExit() override;
    void edcsbianmaExit();

protected:
    void prepareHeader() override;
    void afterOpening() override;
    void afterLoading() override;
    void resetForNewBill() override;
    LineRuleOptions lineRuleOptions() const override { return DeliveryNoteLineOptions(); }
    bool eventFilter(QObject *watched, QEvent *event) override;
    BillSaveResult storeDocument(Db &db, const BillDocument &document) override;
    void afterSave() override;
    void afterSaveCommand() override;

private:
    void connectCustomerEntry();
    void applyCustomerFillIn(CustomerKey by, const QString &key);
    void showReceiptPanelByRight();
};

// Opens the stored delivery note `interId` modally, as the bill lists and report drill-downs do;
// refused with the permission message without the open right (110210). False when refused.
bool OpenSaleBill(const QString &interId, QWidget *parent = nullptr);

// The same bill shown without modality, as the batch windows open it: the caller goes on and
// does not wait; the window frees itself when closed. False when refused.
bool ShowSaleBill(const QString &interId, QWidget *parent = nullptr);

} // namespace vorda
