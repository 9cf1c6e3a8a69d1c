#pragma once
// TfrmCustomerSelect, the customer picker "客户资料 - 选择" of the delivery-note editor: the
// customer classes on the left, the customers of the chosen class or of a search on the right,
// laid out from the grid settings "picuslink". The editor opens it modally with the text already
// typed as l_SearchContent and, after it closed, takes a non-empty l_SelectName as the customer.
//
// A search lists, over all classes, the visible customers of which every blank-separated word
// occurs in at least one of name, phone, code, address, city, province, country, contact, fax
// and contact phone (letter case aside; "%", "_" and "'" are searched as typed). A double click
// on a customer picks it and closes the picker; the name is read from the layout's fname column
// wherever the layout puts it.

#include <QDialog>

class QLineEdit;
class QToolButton;

namespace vorda {

class ClassTree;
class CustomerPickerList;
class DataGrid;

class TfrmCustomerSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCustomerSelect(QWidget *parent = nullptr);

    // Set before showing: the search run at once (the trimmed customer text of the editor).
    QString l_SearchContent;
    // The picked customer's name once the picker has closed; empty when nothing was picked.
    QString l_SelectName;

    void FormShow();
    void tvcustomerChange();
    void sbsearchClick();
    void advgridDblClick();
    void sbexitClick();
    void sbexcelClick();

    ClassTree *tvcustomer = nullptr;
    DataGrid *advgrid = nullptr;
    QLineEdit *edsearch = nullptr;
    QToolButton *sbsearch = nullptr;
    QToolButton *sbexit = nullptr;
    QToolButton *sbexcel = nullptr;

private:
    CustomerPickerList *list_;
};

} // namespace vorda
