#pragma once
// TfrmSaleBillTuihuo, the sales return editor (销售退货单): the bill editor window with the
// return's header (customer, phone, fax, address, memo; system and own number, date, warehouse,
// driver), the bottom bar with the maker and the salesperson, the barcode strip, the customer
// drop-down and the recent prices. What differs from the order: the warehouse and the driver
// with their lists, the return's line rules, and its save, which may book the goods in
// (SaveReturn). The grid takes the delivery note's layout, which is edited from the delivery
// note's window.
//
// The main window opens it for "销售退货" with l_InterID "0" (a new bill). Other windows open a
// stored return with OpenSaleReturn(id), which checks the open right first.

#include "bills/frmbilleditor.h"

namespace vorda {

class TfrmSaleBillTuihuo : public TfrmBillEditor {
    Q_OBJECT
public:
    explicit TfrmSaleBillTuihuo(QWidget *parent = nullptr);

    QFrame *pfunction = nullptr; // the bottom bar: maker and salesperson
    QFrame *ptools = nullptr;    // the tool strip: the barcode panel

protected:
    void prepareHeader() override;
    BillSaveResult storeDocument(Db &db, const BillDocument &document) override;
    LineRuleOptions lineRuleOptions() const override { return ReturnLineOptions(); }
};

// Opens the stored return `interId` modally, as the bill lists and report drill-downs do; refused
// with the permission message without the open right (110310), and with a message when the id
// holds a bill of another kind. False when refused.
bool OpenSaleReturn(const QString &interId, QWidget *parent = nullptr);

} // namespace vorda
