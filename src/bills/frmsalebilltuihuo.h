#pragma once
// TfrmSaleBillTuihuo, the sales return editor (销售退货单): the bill editor window with the
// return's header (customer, phone, fax, address, memo; system and own number, date, warehouse,
// driver), the bottom bar with the maker and the salesperson, the barcode strip, the customer
// drop-down and the recent prices, and the return's line rules. The grid takes the delivery
// note's layout, which is edited from the delivery note's window. Its save may book the goods
// in (SaveReturn).
//
// The main window opens it for "销售退货" with l_InterID "0" (a new bill). Other windows open a
// stored return with OpenSaleReturn(id), which checks the open right first.

#include "bills/frmbilleditor.h"

class QGroupBox;
class QTimer;

namespace vorda {

class CustomerDropDown;

class TfrmSaleBillTuihuo : public TfrmBillEditor {
    Q_OBJECT
public:
    explicit TfrmSaleBillTuihuo(QWidget *parent = nullptr);
    ~TfrmSaleBillTuihuo() override;

    // --- customer entry ---
    void LoadCustomerGrid();
    // Leaving the name box: phone, fax and address from the customer record or from the
    // customer's newest sales bill (CSINFOSOURCE).
    void edcsExit();

    // --- status commands ---
    void nfanshenClick() { runStatusCommand(BillStatusCommand::Reopen); }
    void nzuofeiClick() { runStatusCommand(BillStatusCommand::Void); }

    DataGrid *advcsgrid = nullptr;
    QTimer *timercsgrid = nullptr;
    QFrame *pfunction = nullptr; // the bottom bar: maker and salesperson
    QFrame *ptools = nullptr;    // the tool strip: the barcode panel
    QGroupBox *pjinqijiage = nullptr;
    QLabel *l5price = nullptr;

protected:
    void prepareHeader() override;
    void afterOpening() override;
    void afterLoading() override;
    CellValidateOutcome cellValidate(int col, int row, QString &value) override;
    bool takeDropDownProduct(int row, const QStringList &item) override;
    void takeAddedProduct(int row, const ProductLine &product) override;
    void afterCellValidate(int row) override;
    BillSaveResult storeDocument(Db &db, const BillDocument &document) override;

private:
    CustomerDropDown *customerDropDown_ = nullptr;
};

// Opens the stored return `interId` modally, as the bill lists and report drill-downs do; refused
// with the permission message without the open right (110310), and with a message when the id
// holds a bill of another kind. False when refused.
bool OpenSaleReturn(const QString &interId, QWidget *parent = nullptr);

} // namespace vorda
