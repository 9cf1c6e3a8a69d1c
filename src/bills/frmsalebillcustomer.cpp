// Customer entry of the delivery note: the customer name box with its drop-down of every
// customer, the customer picker, and the fill-ins when the name box or the code box is left.

#include "bills/frmsalebill.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "bills/BillStore.h"
#include "bills/frmcustomerdropdown.h"
#include "bills/frmcustomerselect.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace vorda {

// Wires the drop-down to this window: leaving the name box runs edcsExit, leaving the code box
// runs edcsbianmaExit, and a pick opens the customer picker. The code box control is handed over
// with the hooks.
void TfrmSaleBill::connectCustomerEntry()
{
    CustomerDropDown::Hooks hooks;
    hooks.exit = [this] { edcsExit(); };
    hooks.codeExit = [this] { edcsbianmaExit(); };
    hooks.pick = [this] { edcsDblClick(); };
    hooks.afterEnter = QStringLiteral("edcsaddress");
    installCustomerDropDown(std::move(hooks), headerControl(QStringLiteral("edcsbianma")));
}

void TfrmSaleBill::edcsDblClick()
{
    // Outside edit mode the picker does not open, so a stored bill's customer cannot be changed
    // this way.
    if (!b_IfEdit)
        return;
    TfrmCustomerSelect picker(this);
    picker.l_SearchContent = customerName();
    // The picker starts from the typed name; an empty l_SelectName after it closes leaves the name
    // box as it was.
    ModalDialogs::exec(picker);
    if (!picker.l_SelectName.isEmpty())
        setHeaderText(QStringLiteral("edcs"), picker.l_SelectName);
}

void TfrmSaleBill::applyCustomerFillIn(CustomerKey by, const QString &key)
{
    const CustomerFillIn fill = LoadCustomerFillIn(frmData->db(), by, key);
    // If edaddress is not a combo box, its list is skipped but the other fill-in fields are still
    // written.
    if (auto *address = qobject_cast<QComboBox *>(headerControl(QStringLiteral("edaddress")))) {
        // The list changes; the text typed stays.
        const QString typed = address->currentText();
        address->clear();
        address->addItems(fill.addresses);
        address->setEditText(typed);
    }
    for (const auto &[control, value] : fill.fields)
        setHeaderText(control, value);
}

void TfrmSaleBill::edcsExit()
{
    // When takeCustomerBoxLoaded returns true, leaving the box does nothing, even in edit mode.
    if (takeCustomerBoxLoaded())
        return;
    if (!b_IfEdit)
        return;
    // The code is cleared before the name is read, so a code from an earlier customer does not
    // stay, even when the name box is empty.
    setHeaderText(QStringLiteral("edcsbianma"), QString());
    const QString name = customerName();
    if (name.isEmpty())
        return;
    if (SysParas.xsdqslzy == QLatin1String("3"))
        LOADPRODUCTDROPDOWNDATA();
    // A new bill's number carries the customer's code.
    if (l_InterID == QLatin1String("0"))
        setHeaderText(QStringLiteral("edBillNo"), NewBillNumber(frmData->db(), traits(), name));
    applyCustomerFillIn(CustomerKey::Name, name);
}

// Fills in by code instead of name; unlike edcsExit it clears nothing and never renumbers a new
// bill, and an empty or blank code does nothing.
void TfrmSaleBill::edcsbianmaExit()
{
    if (!b_IfEdit)
        return;
    const QString code = headerText(QStringLiteral("edcsbianma")).trimmed();
    if (code.isEmpty())
        return;
    applyCustomerFillIn(CustomerKey::Code, code);
    if (SysParas.xsdqslzy == QLatin1String("3"))
        LOADPRODUCTDROPDOWNDATA();
}

} // namespace vorda
