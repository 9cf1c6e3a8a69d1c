#pragma once
// TfrmOrderBill, the sales order editor (销售订单): the bill editor window with the order's
// header (customer, phone, fax, address, memo, system and own number, date, contract number),
// the bottom bar with the maker and the salesperson, the barcode strip and the customer
// drop-down. Its save keeps the delivery notes that quote its lines in step (SaveOrder).
//
// The main window opens it for "销售订单" with l_InterID "0" (a new bill). Other windows open a
// stored order with OpenOrderBill(id), which checks the open right first.

#include "bills/frmbilleditor.h"

class QGroupBox;
class QTimer;

namespace vorda {

class CustomerDropDown;

class TfrmOrderBill : public TfrmBillEditor {
    Q_OBJECT
public:
    explicit TfrmOrderBill(QWidget *parent = nullptr);
    ~TfrmOrderBill() override;

    // --- customer entry ---
    void LoadCustomerGrid();
    void FilterCustomerGrid(const QString &text);
    void edcsEnter();
    void edcsChange(const QString &text);
    void edcsClickBtn();
    bool edcsKeyDown(int key);
    void edcsKeyPress();
    // Leaving the name box: the product lists of this customer, and its phone, fax and address
    // from the customer record or its newest order (CSINFOSOURCE).
    void edcsExit();
    void advcsgridClickCell(int col, int row);
    void timercsgridTimer();

    // --- lines ---
    void edsearchChange(const QString &text);
    // The current cell moved to line `row`: the recent prices of its product.
    void advgridCellChanging(int col, int row);

    // --- status commands ---
    void nfanshenClick() { runStatusCommand(BillStatusCommand::Reopen); }
    void nzuofeiClick() { runStatusCommand(BillStatusCommand::Void); }

    DataGrid *advcsgrid = nullptr; // the customer drop-down below the customer name
    QTimer *timercsgrid = nullptr;
    QFrame *pfunction = nullptr; // the bottom bar: maker and salesperson
    QFrame *ptools = nullptr;    // the tool strip: the barcode panel
    QFrame *ptiaoma = nullptr;
    QGroupBox *pjinqijiage = nullptr; // recent prices, floating over the grid
    QLabel *l5price = nullptr;

protected:
    void prepareHeader() override;
    void afterOpening() override;
    void afterLoading() override;
    BillSaveResult storeDocument(Db &db, const BillDocument &document) override;
    CellValidateOutcome cellValidate(int col, int row, QString &value) override;
    bool takeDropDownProduct(int row, const QStringList &item) override;
    void takeAddedProduct(int row, const ProductLine &product) override;
    void afterCellValidate(int row) override;
    LineEditorKind lineEditor(const TCols &settings) const override;
    LineComboContext lineComboContext(int row) const override;

private:
    // Takes a header control with its label out of the header panel into `row`.
    // 5 pixels from the grid's right edge, 20 above its bottom.
    CustomerDropDown *customerDropDown_ = nullptr;
};

// Opens the stored order `interId` modally, as the bill lists and report drill-downs do; refused
// with the permission message without the open right (110110). False when refused.
bool OpenOrderBill(const QString &interId, QWidget *parent = nullptr);

} // namespace vorda
