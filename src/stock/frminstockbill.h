#pragma once
// TfrmInStockBill, the goods-in editor (产品进仓单): the bill editor window with the stock bill's
// header (warehouse, department, purpose, handler, an optional partner), the stock line rules
// (lines at cost) and the status commands. It also takes the opening stock count, which is an
// ordinary goods-in bill.
//
// The main window opens it for "产品进仓" and "产品盘点数据(初始化)" with l_InterID "0" (a new
// bill); other windows open a stored bill with OpenInStockBill(id), which checks the open right.

#include "bills/frmbilleditor.h"

namespace vorda {

// The partner box edcs has the customer drop-down: typing shows the customers whose code, name,
// phone, address or pinyin holds the text; Enter takes the highlighted customer's name (nothing
// else is filled in) and moves on to the memo.
class TfrmInStockBill : public TfrmBillEditor {
    Q_OBJECT
public:
    explicit TfrmInStockBill(QWidget *parent = nullptr);

    QFrame *pfunction = nullptr; // the bottom bar: maker and handler
    QLabel *lnostock = nullptr;  // where warehouses are made, while the database has none

protected:
    // The goods-out editor is this window with another kind.
    TfrmInStockBill(const BillTraits &traits, QWidget *parent);

    void prepareHeader() override;
    QString customerForNewBill() const override;
    LineEditorKind lineEditor(const TCols &settings) const override;
    // Lines at cost; the partner is no customer the prices are for.
    LineRuleOptions lineRuleOptions() const override { return StockBillLineOptions(); }
    QString lineRuleCustomer() const override { return QString(); }
    BillSaveResult storeDocument(Db &db, const BillDocument &document) override;
    void afterSave() override;
    QString newBillFocus(bool copied) const override;
};

// Opens the stored goods-in bill `interId` modally; refused with the permission message without
// the open right (130010). False when refused.
bool OpenInStockBill(const QString &interId, QWidget *parent = nullptr);

} // namespace vorda
