#pragma once
// TfrmOrderBill, the sales order editor (销售订单): the bill editor window with the order's
// header (customer, phone, fax, address, memo, system and own number, date, contract number),
// the bottom bar with the maker and the salesperson, the barcode strip, the customer drop-down
// and the recent prices. Its save keeps the delivery notes that quote its lines in step
// (SaveOrder). What differs from the return: the contract number, the lists of past
// salespersons and contract numbers, the order's line rules and its save.
//
// The main window opens it for "销售订单" with l_InterID "0" (a new bill). Other windows open a
// stored order with OpenOrderBill(id), which checks the open right first.

#include "bills/frmbilleditor.h"

namespace vorda {

class TfrmOrderBill : public TfrmBillEditor {
    Q_OBJECT
public:
    explicit TfrmOrderBill(QWidget *parent = nullptr);

    QFrame *pfunction = nullptr; // the bottom bar: maker and salesperson
    QFrame *ptools = nullptr;    // the tool strip: the barcode panel
    QFrame *ptiaoma = nullptr;

protected:
    void prepareHeader() override;
    BillSaveResult storeDocument(Db &db, const BillDocument &document) override;
    LineRuleOptions lineRuleOptions() const override { return OrderLineOptions(); }
    LineEditorKind lineEditor(const TCols &settings) const override;
    LineComboContext lineComboContext(int row) const override;
};

// Opens the stored order `interId` modally, as the bill lists and report drill-downs do; refused
// with the permission message without the open right (110110). False when refused.
bool OpenOrderBill(const QString &interId, QWidget *parent = nullptr);

} // namespace vorda
