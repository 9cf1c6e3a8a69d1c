// What the bill kinds share beyond the frame: the customer name box with its drop-down, the
// recent prices over the grid, the lists of the header's combo boxes, the order of Enter through
// the header, and the line rules, each kind giving only its options.

#include "bills/frmbilleditor.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "bills/CustomerEntry.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace vorda {

// --- the customer name box ---

void TfrmBillEditor::installCustomerDropDown(CustomerDropDown::Hooks hooks, QWidget *codeBox)
{
    // The name box is looked up as the header control edcs; the drop-down receives the hooks by
    // move.
    customerDropDown_ =
        new CustomerDropDown(this, qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edcs"))),
                             codeBox, std::move(hooks));
    // advcsgrid and timercsgrid are taken from the drop-down, so code that uses them must run
    // after this install.
    advcsgrid = customerDropDown_->grid();
    timercsgrid = customerDropDown_->timer();
}

// Leaving the name box runs edcsExit, and afterEnter names edaddress as the header control that
// Enter goes on to.
CustomerDropDown::Hooks TfrmBillEditor::salesCustomerHooks()
{
    CustomerDropDown::Hooks hooks;
    hooks.exit = [this] { edcsExit(); };
    hooks.afterEnter = QStringLiteral("edaddress");
    return hooks;
}

// This handler and the ones down to timercsgridTimer pass the call to the drop-down and do nothing
// until installCustomerDropDown has run.
void TfrmBillEditor::LoadCustomerGrid()
{
    if (customerDropDown_)
        customerDropDown_->load(db());
}

void TfrmBillEditor::FilterCustomerGrid(const QString &text)
{
    if (customerDropDown_)
        customerDropDown_->filter(text);
}

void TfrmBillEditor::edcsEnter()
{
    if (customerDropDown_)
        customerDropDown_->enter();
}

void TfrmBillEditor::edcsChange(const QString &text)
{
    if (customerDropDown_)
        customerDropDown_->change(text);
}

void TfrmBillEditor::edcsClickBtn()
{
    if (customerDropDown_)
        customerDropDown_->clickButton();
}

bool TfrmBillEditor::edcsKeyDown(int key)
{
    // With no drop-down installed, the key is reported as not taken.
    return customerDropDown_ && customerDropDown_->keyDown(key);
}

void TfrmBillEditor::edcsKeyPress()
{
    if (customerDropDown_)
        customerDropDown_->keyPress();
}

void TfrmBillEditor::advcsgridClickCell(int col, int row)
{
    if (customerDropDown_)
        customerDropDown_->clickCell(col, row);
}

void TfrmBillEditor::timercsgridTimer()
{
    if (customerDropDown_)
        customerDropDown_->timerTick();
}

void TfrmBillEditor::edcsExit()
{
    // Nothing is filled in while takeCustomerBoxLoaded() returns true or the bill is only being
    // viewed.
    if (takeCustomerBoxLoaded() || !b_IfEdit)
        return;
    const QString name = customerName();
    if (name.isEmpty())
        return;
    // The product drop-down is loaded with the customer name and xsdqslzy, so in mode 3 a new
    // customer reloads it before the header is filled.
    if (SysParas.xsdqslzy == QLatin1String("3"))
        LOADPRODUCTDROPDOWNDATA();
    // Each field the customer look-up returns is written into the header control it names.
    for (const auto &[control, value] : LoadBillCustomerFillIn(db(), traits_.table, name).fields)
        setHeaderText(control, value);
}

// --- recent prices ---

void TfrmBillEditor::installRecentPrices()
{
    // l5price is set through the reference parameter, so it stays null until this runs, and the
    // handlers below check it first.
    pjinqijiage = NewRecentPricesPanel(advgrid, l5price);
    // Moving to another row shows the recent prices of that row's product.
    connect(advgrid, &DataGrid::currentCellChanged, this,
            [this](int col, int row) { advgridCellChanging(col, row); });
}

void TfrmBillEditor::advgridCellChanging(int col, int row)
{
    Q_UNUSED(col);
    if (!l5price)
        return;
    try {
        showRecentPricesOfLine(l5price, row);
    } catch (...) {
        // The panel is a help while typing: a failed look-up leaves it as it is.
    }
}

// Unlike advgridCellChanging, this lets an exception from the look-up pass on to the caller.
void TfrmBillEditor::afterCellValidate(int row)
{
    if (l5price)
        showRecentPricesOfLine(l5price, row);
}

// --- the header ---

void TfrmBillEditor::fillHeaderList(const char *control, const QStringList &items)
{
    // An editable combo keeps its typed text over the new list, while a fixed one goes to its
    // first item, or to -1 when the list is empty.
    auto *combo = qobject_cast<QComboBox *>(headerControl(QString::fromLatin1(control)));
    if (!combo)
        return;
    // The text is saved first because clear() empties it.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

// Controls that are not found are skipped without breaking the chain: for a, x, b with x missing,
// Enter goes from a to b. The last control found leads to the grid, and if none is found the order
// is left as it was.
void TfrmBillEditor::setEnterOrder(std::initializer_list<const char *> controls)
{
    QWidget *previous = nullptr;
    for (const char *name : controls) {
        QWidget *w = headerControl(QString::fromLatin1(name));
        if (previous && w)
            setTabOrder(previous, w);
        previous = w ? w : previous;
    }
    if (previous)
        setTabOrder(previous, advgrid);
}

void TfrmBillEditor::addStatusMenuItems(std::initializer_list<StatusMenuItem> items)
{
    pm1->addSeparator();
    for (const StatusMenuItem &item : items) {
        QAction *a = pm1->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        // Each lambda captures its own copy of the command, so every menu item runs the command it
        // was built with.
        const BillStatusCommand command = item.command;
        connect(a, &QAction::triggered, this,
                [this, command] { guarded([this, command] { runStatusCommand(command); }); });
    }
}

// --- the line rules ---

CellValidateOutcome TfrmBillEditor::cellValidate(int col, int row, QString &value)
{
    // A new LineRules is built on each call, so it reads the current options and customer.
    GridLineCells cells(*advgrid);
    return LineRules(db(), cells, lineRuleOptions(), lineRuleCustomer()).validate(col, row, value);
}

bool TfrmBillEditor::takeDropDownProduct(int row, const QStringList &item)
{
    GridLineCells cells(*advgrid);
    try {
        return LineRules(db(), cells, lineRuleOptions(), lineRuleCustomer())
            .takeDropDownProduct(row, item);
    } catch (const LineRuleStopped &) {
        // A stopped rule returns false, and _SELECTDROPDOWN then leaves the cursor where it is
        // instead of moving to FQTY.
        return false;
    }
}

void TfrmBillEditor::takeAddedProduct(int row, const ProductLine &product)
{
    GridLineCells cells(*advgrid);
    try {
        // Only LineRuleStopped is caught here; any other exception reaches the caller.
        LineRules(db(), cells, lineRuleOptions(), lineRuleCustomer()).addProduct(row, product);
    } catch (const LineRuleStopped &) {
        // A quantity or price that is no number: the line keeps what was written.
    }
}

} // namespace vorda
