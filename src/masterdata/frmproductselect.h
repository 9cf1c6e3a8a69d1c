#pragma once
// TfrmProductSelect, the product picker "产品库": the product browser's tree, list and search in
// a modal dialog through which a bill editor takes products into its lines. It stays open while
// the user picks one product after another.
//
// How an editor uses it:
//     TfrmProductSelect picker(this);
//     picker.l_Select = true;
//     picker.SetBillHandle(this, &TfrmSaleBill::WMAddProduct); // void WMAddProduct(int FModelID)
//     picker.ptitle()->setText(QStringLiteral("   产品资料列表 (操作方法:双击某个产品进行选择)"));
//     ModalDialogs::exec(picker);
// Every pick (a double-click on a product row, or Enter while the list has the focus) emits
// WM_ADDPRODUCT(FModelID) once; SetBillHandle connects it with Qt::QueuedConnection, so each pick
// reaches the editor as a queued call, in order, also after the picker has closed. The same
// product picked twice gives two calls; a row without a key gives none. Enter in the search box
// searches and picks nothing; Escape closes the picker only while the list has the focus.
// With l_Select false the picker behaves as the browser: a double-click edits the product.

#include "masterdata/frmproduct.h"

#include <QDialog>

class QToolButton;

namespace vorda {

class TfrmProductSelect : public QDialog {
    Q_OBJECT
    // Declared before the fields that refer into it.
    TfrmProduct *browser_;

public:
    explicit TfrmProductSelect(QWidget *parent = nullptr);

    bool &l_Select;
    QString &l_SQLSTR;

    // Connects the picks to an editor's slot through its event queue.
    template <class Editor> void SetBillHandle(Editor *editor, void (Editor::*slot)(int))
    {
        connect(this, &TfrmProductSelect::WM_ADDPRODUCT, editor, slot, Qt::QueuedConnection);
    }

    TfrmProduct *browser() const { return browser_; }
    QLabel *ptitle() const { return browser_->ptitle; }

    QToolButton *sbexit = nullptr;

signals:
    void WM_ADDPRODUCT(int FModelID);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace vorda
