#include "bills/frmorderbill.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "bills/BillStore.h"
#include "bills/CustomerEntry.h"
#include "bills/OrderBill.h"
#include "bills/frmcustomerdropdown.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace vorda {

namespace {

void fillList(QWidget *control, const QStringList &items)
{
    auto *combo = qobject_cast<QComboBox *>(control);
    if (!combo)
        return;
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

} // namespace

TfrmOrderBill::TfrmOrderBill(QWidget *parent) : TfrmBillEditor(OrderTraits(), OrderHeader(), parent)
{
    setObjectName(QStringLiteral("frmOrderBill"));
    resize(918, 600);

    const SalesBars bars = buildSalesBars();
    pfunction = bars.function;
    ptools = bars.tools;
    ptiaoma = bars.barcode;

    pjinqijiage = NewRecentPricesPanel(advgrid, l5price);
    advgrid->installEventFilter(this);
    connect(advgrid, &DataGrid::currentCellChanged, this,
            [this](int col, int row) { advgridCellChanging(col, row); });

    CustomerDropDown::Hooks hooks;
    hooks.exit = [this] { edcsExit(); };
    hooks.afterEnter = QStringLiteral("edaddress");
    customerDropDown_ =
        new CustomerDropDown(this, qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edcs"))),
                             nullptr, std::move(hooks));
    advcsgrid = customerDropDown_->grid();
    timercsgrid = customerDropDown_->timer();

    // Enter follows the order of the header, then the bottom bar, the barcode box and the grid.
    QWidget *previous = nullptr;
    for (const char *name :
         {"edcs", "edaddress", "edmemo", "edcsphone", "edcsfax", "edBillNo", "edzbbillno",
          "edcontractno", "eddate", "edzhidan", "edyewuyuan", "edsearch"}) {
        QWidget *w = headerControl(QString::fromLatin1(name));
        if (previous && w)
            setTabOrder(previous, w);
        previous = w ? w : previous;
    }
    if (previous)
        setTabOrder(previous, advgrid);
}

TfrmOrderBill::~TfrmOrderBill()
{
    // Focus moving while the window is taken down must not reach the handlers.
    delete customerDropDown_;
}

void TfrmOrderBill::prepareHeader()
{
    Db &d = frmData->db();
    fillList(headerControl(QStringLiteral("edyewuyuan")),
             DistinctColumnValues(d, QStringLiteral("cqorderbill"), QStringLiteral("fyewuyuan")));
    fillList(headerControl(QStringLiteral("edcontractno")),
             DistinctColumnValues(d, QStringLiteral("cqorderbill"), QStringLiteral("fcontractno")));
    showSalesBars(ptools, pjinqijiage);
}

void TfrmOrderBill::afterOpening()
{
    LoadCustomerGrid();
    advcsgrid->hide();
}

void TfrmOrderBill::afterLoading()
{
    customerDropDown_->loaded();
}

BillSaveResult TfrmOrderBill::storeDocument(Db &database, const BillDocument &document)
{
    return SaveOrder(database, document);
}

void TfrmOrderBill::LoadCustomerGrid()
{
    customerDropDown_->load(frmData->db());
}

void TfrmOrderBill::FilterCustomerGrid(const QString &text)
{
    customerDropDown_->filter(text);
}

void TfrmOrderBill::edcsEnter()
{
    customerDropDown_->enter();
}

void TfrmOrderBill::edcsChange(const QString &text)
{
    customerDropDown_->change(text);
}

void TfrmOrderBill::edcsClickBtn()
{
    customerDropDown_->clickButton();
}

bool TfrmOrderBill::edcsKeyDown(int key)
{
    return customerDropDown_->keyDown(key);
}

void TfrmOrderBill::edcsKeyPress()
{
    customerDropDown_->keyPress();
}

void TfrmOrderBill::advcsgridClickCell(int col, int row)
{
    customerDropDown_->clickCell(col, row);
}

void TfrmOrderBill::timercsgridTimer()
{
    customerDropDown_->timerTick();
}

void TfrmOrderBill::edcsExit()
{
    if (customerDropDown_->takeLoaded() || !b_IfEdit)
        return;
    const QString name = customerName();
    if (name.isEmpty())
        return;
    if (SysParas.xsdqslzy == QLatin1String("3"))
        LOADPRODUCTDROPDOWNDATA();
    for (const auto &[control, value] : LoadOrderCustomerFillIn(frmData->db(), name).fields)
        setHeaderText(control, value);
}

// --- lines ---

CellValidateOutcome TfrmOrderBill::cellValidate(int col, int row, QString &value)
{
    GridLineCells cells(*advgrid);
    return LineRules(frmData->db(), cells, OrderLineOptions(), customerName())
        .validate(col, row, value);
}

bool TfrmOrderBill::takeDropDownProduct(int row, const QStringList &item)
{
    GridLineCells cells(*advgrid);
    return LineRules(frmData->db(), cells, OrderLineOptions(), customerName())
        .takeDropDownProduct(row, item);
}

void TfrmOrderBill::takeAddedProduct(int row, const ProductLine &product)
{
    GridLineCells cells(*advgrid);
    try {
        LineRules(frmData->db(), cells, OrderLineOptions(), customerName())
            .addProduct(row, product);
    } catch (const LineRuleStopped &) {
        // A quantity to add that is no number: the line keeps what was written.
    }
}

LineEditorKind TfrmOrderBill::lineEditor(const TCols &settings) const
{
    // The order remembers no line notes: they are typed as plain text.
    return ChooseLineEditor(settings.FEDITORTYPE, settings.ffieldname, QString());
}

LineComboContext TfrmOrderBill::lineComboContext(int row) const
{
    LineComboContext c = TfrmBillEditor::lineComboContext(row);
    c.remSaleMemo.clear();
    c.dimensionLists = false;
    return c;
}

void TfrmOrderBill::edsearchChange(const QString &text)
{
    edtiaomaChange(text);
}

void TfrmOrderBill::advgridCellChanging(int col, int row)
{
    Q_UNUSED(col);
    try {
        showRecentPricesOfLine(l5price, row);
    } catch (...) {
        // The panel is a help while typing: a failed look-up leaves it as it is.
    }
}

void TfrmOrderBill::afterCellValidate(int row)
{
    showRecentPricesOfLine(l5price, row);
}

bool OpenOrderBill(const QString &interId, QWidget *parent)
{
    return OpenBillEditor(new TfrmOrderBill(parent), interId);
}

} // namespace vorda
