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

QFrame *strip(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(f);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    return f;
}

} // namespace

TfrmOrderBill::TfrmOrderBill(QWidget *parent) : TfrmBillEditor(OrderTraits(), OrderHeader(), parent)
{
    setObjectName(QStringLiteral("frmOrderBill"));
    resize(918, 600);

    // The bottom bar: the maker on the left, the salesperson at the right end.
    pfunction = strip(this, "pfunction");
    moveHeaderField("edzhidan", pfunction->layout());
    static_cast<QHBoxLayout *>(pfunction->layout())->addStretch(1);
    auto *panel4 = new QWidget(pfunction);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto *right = new QHBoxLayout(panel4);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(4);
    moveHeaderField("edyewuyuan", right);
    pfunction->layout()->addWidget(panel4);

    // The tool strip: the barcode box, its search button and the quick product entry.
    ptools = strip(this, "ptools");
    ptiaoma = new QFrame(ptools);
    ptiaoma->setObjectName(QStringLiteral("ptiaoma"));
    auto *barcode = new QHBoxLayout(ptiaoma);
    barcode->setContentsMargins(0, 0, 0, 0);
    barcode->setSpacing(4);
    moveHeaderField("edsearch", barcode);
    for (auto [name, hint] :
         {std::pair{"sbsearch", "搜索"}, std::pair{"spselectproduct", "快捷录入产品"}}) {
        auto *b = new QToolButton(ptiaoma);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        barcode->addWidget(b);
    }
    ptools->layout()->addWidget(ptiaoma);
    connect(findChild<QToolButton *>(QStringLiteral("sbsearch")), &QToolButton::clicked, this,
            [this] { guarded([this] { sbsearchClick(); }); });
    connect(findChild<QToolButton *>(QStringLiteral("spselectproduct")), &QToolButton::clicked,
            this, [this] { guarded([this] { spselectproductClick(); }); });
    if (auto *search = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edsearch"))))
        connect(search, &QLineEdit::returnPressed, this,
                [this] { guarded([this] { edsearchKeyPress(); }); });
    static_cast<QHBoxLayout *>(ptools->layout())->addStretch(1);

    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->insertWidget(layout->indexOf(advgrid), ptools);
    layout->addWidget(pfunction);

    if (auto *number = headerControl(QStringLiteral("edBillNo")))
        number->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffac; }"));
    if (auto *search = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edsearch"))))
        search->setMinimumWidth(160);

    // The menu as the order has it: no header texts to set; re-open and void at its end.
    if (auto *titles = pm1->findChild<QAction *>(QStringLiteral("mnititlesetting")))
        titles->setVisible(false);
    pm1->addSeparator();
    using O = TfrmOrderBill;
    for (auto [name, caption, handler] :
         {std::tuple{"nfanshen", "反审本单(标记为未打印)", &O::nfanshenClick},
          std::tuple{"nzuofei", "作废本单", &O::nzuofeiClick}}) {
        QAction *a = pm1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    }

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
    const bool barcode = SysParas.tiaomastart == QLatin1String("1");
    if (barcode) {
        if (auto *label = findChild<QLabel *>(QStringLiteral("lsearch")))
            label->setText(QStringLiteral("条码(F9):"));
        if (QWidget *search = headerControl(QStringLiteral("edsearch")))
            search->setToolTip(QStringLiteral("请录入或扫入条码"));
    }
    // Three rows of header.
    ptitle->setFixedHeight(82);
    apbottom->show();
    pjinqijiage->setVisible(SysParas.IFSHOW5PRICE == QLatin1String("1"));
    placeRecentPrices();
    pdaxieparent->setVisible(SysParas.showdaxie == QLatin1String("1"));
    pweightparent->setVisible(SysParas.SHOWWEIGHT == QLatin1String("1"));
    ptools->setVisible(barcode);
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

void TfrmOrderBill::changeEvent(QEvent *event)
{
    // Coming back to the window, the customer drop-down is closed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        advcsgrid->hide();
    TfrmBillEditor::changeEvent(event);
}

void TfrmOrderBill::placeRecentPrices()
{
    pjinqijiage->move(advgrid->width() - pjinqijiage->width() - 5,
                      advgrid->height() - pjinqijiage->height() - 20);
    pjinqijiage->raise();
}

bool TfrmOrderBill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == advgrid && event->type() == QEvent::Resize)
        placeRecentPrices();
    return TfrmBillEditor::eventFilter(watched, event);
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

void TfrmOrderBill::spselectproductClick()
{
    if (!CheckPermission(traits().right(BillActionEdit))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    // A cell being edited is finished before the picker covers the window.
    advgrid->commitEdit();
    openProductPicker();
}

void TfrmOrderBill::edsearchChange(const QString &text)
{
    edtiaomaChange(text);
}

void TfrmOrderBill::sbsearchClick()
{
    if (auto *search = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edsearch"))))
        tiaomasearch(search->text().trimmed());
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
