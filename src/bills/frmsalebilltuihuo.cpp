#include "bills/frmsalebilltuihuo.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "bills/BillStore.h"
#include "bills/CustomerEntry.h"
#include "bills/ReturnBill.h"
#include "bills/frmcustomerdropdown.h"
#include "ui/DataGrid.h"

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
    if (combo->isEditable())
        combo->setEditText(text);
}

} // namespace

TfrmSaleBillTuihuo::TfrmSaleBillTuihuo(QWidget *parent)
    : TfrmBillEditor(ReturnTraits(), ReturnHeader(), parent)
{
    setObjectName(QStringLiteral("frmSaleBillTuihuo"));
    resize(918, 600);

    const SalesBars bars = buildSalesBars();
    pfunction = bars.function;
    ptools = bars.tools;

    pjinqijiage = NewRecentPricesPanel(advgrid, l5price);
    advgrid->installEventFilter(this);
    connect(advgrid, &DataGrid::currentCellChanged, this, [this](int, int row) {
        try {
            showRecentPricesOfLine(l5price, row);
        } catch (...) {
            // The panel is a help while typing: a failed look-up leaves it as it is.
        }
    });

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
          "edstock", "eddate", "edsiji", "edzhidan", "edyewuyuan", "edsearch"}) {
        QWidget *w = headerControl(QString::fromLatin1(name));
        if (previous && w)
            setTabOrder(previous, w);
        previous = w ? w : previous;
    }
    if (previous)
        setTabOrder(previous, advgrid);
}

TfrmSaleBillTuihuo::~TfrmSaleBillTuihuo()
{
    // Focus moving while the window is taken down must not reach the handlers.
    delete customerDropDown_;
}

void TfrmSaleBillTuihuo::prepareHeader()
{
    const SaleHeaderLists lists = LoadSaleHeaderLists(frmData->db());
    fillList(headerControl(QStringLiteral("edstock")), lists.stock);
    if (auto *stock = qobject_cast<QComboBox *>(headerControl(QStringLiteral("edstock"))))
        stock->setCurrentIndex(stock->count() > 0 ? 0 : -1);
    fillList(headerControl(QStringLiteral("edyewuyuan")), lists.salesmen);
    fillList(headerControl(QStringLiteral("edsiji")), lists.drivers);
    showSalesBars(ptools, pjinqijiage);
}

void TfrmSaleBillTuihuo::afterOpening()
{
    LoadCustomerGrid();
    advcsgrid->hide();
}

void TfrmSaleBillTuihuo::afterLoading()
{
    customerDropDown_->loaded();
}

void TfrmSaleBillTuihuo::LoadCustomerGrid()
{
    customerDropDown_->load(frmData->db());
}

void TfrmSaleBillTuihuo::edcsExit()
{
    if (customerDropDown_->takeLoaded() || !b_IfEdit)
        return;
    const QString name = customerName();
    if (name.isEmpty())
        return;
    if (SysParas.xsdqslzy == QLatin1String("3"))
        LOADPRODUCTDROPDOWNDATA();
    for (const auto &[control, value] :
         LoadBillCustomerFillIn(frmData->db(), traits().table, name).fields)
        setHeaderText(control, value);
}

CellValidateOutcome TfrmSaleBillTuihuo::cellValidate(int col, int row, QString &value)
{
    GridLineCells cells(*advgrid);
    return LineRules(frmData->db(), cells, ReturnLineOptions(), customerName())
        .validate(col, row, value);
}

bool TfrmSaleBillTuihuo::takeDropDownProduct(int row, const QStringList &item)
{
    GridLineCells cells(*advgrid);
    try {
        return LineRules(frmData->db(), cells, ReturnLineOptions(), customerName())
            .takeDropDownProduct(row, item);
    } catch (const LineRuleStopped &) {
        return false;
    }
}

void TfrmSaleBillTuihuo::takeAddedProduct(int row, const ProductLine &product)
{
    GridLineCells cells(*advgrid);
    try {
        LineRules(frmData->db(), cells, ReturnLineOptions(), customerName())
            .addProduct(row, product);
    } catch (const LineRuleStopped &) {
        // A quantity or price that is no number: the line keeps what was written.
    }
}

void TfrmSaleBillTuihuo::afterCellValidate(int row)
{
    showRecentPricesOfLine(l5price, row);
}

BillSaveResult TfrmSaleBillTuihuo::storeDocument(Db &database, const BillDocument &document)
{
    return SaveReturn(database, document);
}

bool OpenSaleReturn(const QString &interId, QWidget *parent)
{
    return OpenBillEditor(new TfrmSaleBillTuihuo(parent), interId);
}

} // namespace vorda
