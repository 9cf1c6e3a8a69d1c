#include "bills/frmsalebill.h"

#include "base/Balances.h"
#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "bills/BillStore.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vorda {

namespace {

void fillList(QWidget *control, const QStringList &items)
{
    auto *combo = qobject_cast<QComboBox *>(control);
    if (!combo)
        return;
    combo->clear();
    combo->addItems(items);
}

} // namespace

TfrmSaleBill::TfrmSaleBill(QWidget *parent)
    : TfrmBillEditor(DeliveryNoteTraits(), DeliveryNoteHeader(), parent)
{
    setObjectName(QStringLiteral("frmSaleBill"));

    QToolButton *import = addTitleButton("spImport", QStringLiteral("引入"),
                                         QStringLiteral("从订单引入"), "spnewbill");
    connect(import, &QToolButton::clicked, this, [this] { guarded([this] { spImportClick(); }); });
    QToolButton *signBack = addTitleButton("sbqianhui", QStringLiteral("签回"),
                                           QStringLiteral("送货单签回"), "speditbill");
    connect(signBack, &QToolButton::clicked, this,
            [this] { guarded([this] { sbqianhuiClick(); }); });

    auto smallButton = [this](const char *name) {
        auto *b = new QToolButton(ptitle);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QStringLiteral("更多项目"));
        b->setArrowType(Qt::DownArrow);
        b->setAutoRaise(true);
        b->setFixedSize(20, 20);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    QToolButton *more = smallButton("sbmore");
    addHeaderRowEnd(more, 3, 1);
    connect(more, &QToolButton::clicked, this, [this] { guarded([this] { sbmoreClick(); }); });
    QToolButton *more2 = smallButton("sbmore2");
    addHeaderRowEnd(more2, 5, 2);
    connect(more2, &QToolButton::clicked, this, [this] { guarded([this] { sbmore2Click(); }); });

    if (auto *status = qobject_cast<QLabel *>(headerControl(QStringLiteral("lBillStatus")))) {
        QFont f = status->font();
        f.setBold(true);
        status->setFont(f);
        status->setStyleSheet(QStringLiteral("color: #b00000;"));
    }
    if (auto *barcode = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edtiaoma")))) {
        barcode->setToolTip(QStringLiteral("请录入或扫入条码"));
        barcode->setStyleSheet(
            QStringLiteral("QLineEdit { color: red; font-weight: bold; background: #ffffe0; }"));
    }
    if (QWidget *code = headerControl(QStringLiteral("edcsbianma")))
        code->setToolTip(QStringLiteral("客户编号"));
    if (auto *style = qobject_cast<QComboBox *>(headerControl(QStringLiteral("edstyle")))) {
        style->addItems(ReceiptStyles());
        style->setEditText(QString());
    }
    if (auto *received = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edwei")))) {
        received->setText(QStringLiteral("0.00"));
        received->setToolTip(QStringLiteral("双击获取本单未收款金额"));
        received->installEventFilter(this);
    }
    auto *receipt = new QToolButton(pkuan);
    receipt->setObjectName(QStringLiteral("btnshoukuan"));
    receipt->setText(QStringLiteral("点击手动收款"));
    receiptLayout()->addWidget(receipt, 1, 2, 1, 2);
    connect(receipt, &QToolButton::clicked, this,
            [this] { guarded([this] { btnshoukuanClick(); }); });

    pm1->addSeparator();
    using S = TfrmSaleBill;
    for (auto [name, caption, handler] :
         {std::tuple{"nfanshen", "反审本单(标记为未打印)", &S::nfanshenClick},
          std::tuple{"nshoukuan", "标记为已收款", &S::nshoukuanClick},
          std::tuple{"nzuofei", "作废本单", &S::nzuofeiClick}}) {
        QAction *a = pm1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    }
    pm1->addSeparator();
    QAction *labels = pm1->addAction(QStringLiteral("特殊应用：标签打印"));
    labels->setObjectName(QStringLiteral("nlabelprint"));
    connect(labels, &QAction::triggered, this, [this] { guarded([this] { nlabelprintClick(); }); });

    pjinqijiage = NewRecentPricesPanel(advgrid, l5price);

    connectCustomerEntry();
    advgrid->installEventFilter(this);
    connect(advgrid, &DataGrid::currentCellChanged, this,
            [this](int col, int row) { advgridCellChanging(col, row); });
}

void TfrmSaleBill::prepareHeader()
{
    setHeaderHeight(SaleBillHeaderHeightFromIni());

    const SaleHeaderLists lists = LoadSaleHeaderLists(frmData->db());
    fillList(headerControl(QStringLiteral("edstock")), lists.stock);
    if (auto *stock = qobject_cast<QComboBox *>(headerControl(QStringLiteral("edstock"))))
        stock->setCurrentIndex(stock->count() > 0 ? 0 : -1);
    fillList(headerControl(QStringLiteral("edyewuyuan")), lists.salesmen);
    fillList(headerControl(QStringLiteral("edcsbianma")), lists.customerCodes);
    fillList(headerControl(QStringLiteral("edpaystyle")), lists.payStyles);
    fillList(headerControl(QStringLiteral("edsiji")), lists.drivers);
    fillList(headerControl(QStringLiteral("edchepai")), lists.plates);

    apbottom->show();
    pjinqijiage->setVisible(SysParas.IFSHOW5PRICE == QLatin1String("1"));
    pdaxieparent->setVisible(SysParas.showdaxie == QLatin1String("1"));
    pweightparent->setVisible(SysParas.SHOWWEIGHT == QLatin1String("1"));
    const bool barcode = SysParas.tiaomastart == QLatin1String("1");
    if (QWidget *w = headerControl(QStringLiteral("edtiaoma")))
        switchHeaderWidget(w->parentWidget(), barcode);
    if (auto *label = findChild<QLabel *>(QStringLiteral("ltiaoma")))
        switchHeaderWidget(label, barcode);
    PlaceRecentPricesPanel(pjinqijiage);
}

void TfrmSaleBill::showReceiptPanelByRight()
{
    pkuan->setVisible(CheckPermission(traits().right(BillActionReceipt)));
}

void TfrmSaleBill::afterOpening()
{
    showReceiptPanelByRight();
    // A stored bill shows the amount received with it; only a new bill starts at 0.00.
    if (pkuan->isVisibleTo(this) && l_InterID.trimmed() == QLatin1String("0"))
        setHeaderText(QStringLiteral("edwei"), QStringLiteral("0.00"));
    LoadCustomerGrid();
    advcsgrid->hide();
}

void TfrmSaleBill::afterLoading()
{
    showReceiptPanelByRight();
    customerBoxLoaded();
}

void TfrmSaleBill::resetForNewBill()
{
    setHeaderText(QStringLiteral("edwei"), QStringLiteral("0.00"));
    setHeaderText(QStringLiteral("edskdate"), QDate::currentDate().toString(u"yyyy-MM-dd"));
}

void TfrmSaleBill::sbmoreClick()
{
    setHeaderHeight(SaleBillMoreClick(ptitle->height()));
}

void TfrmSaleBill::sbmore2Click()
{
    setHeaderHeight(SaleBillMore2Click(ptitle->height()));
}

CellValidateOutcome TfrmSaleBill::cellValidate(int col, int row, QString &value)
{
    GridLineCells cells(*advgrid);
    return SaleLineCellValidate(frmData->db(), cells, col, row, value, customerName());
}

bool TfrmSaleBill::takeDropDownProduct(int row, const QStringList &item)
{
    GridLineCells cells(*advgrid);
    return SaleLineTakeDropDownProduct(frmData->db(), cells, row, item, customerName());
}

void TfrmSaleBill::takeAddedProduct(int row, const ProductLine &product)
{
    GridLineCells cells(*advgrid);
    SaleLineAddProduct(frmData->db(), cells, row, product, customerName());
}

void TfrmSaleBill::advgridCellChanging(int col, int row)
{
    Q_UNUSED(col);
    try {
        showRecentPricesOfLine(l5price, row);
    } catch (...) {
        // The panel is a help while typing: a failed look-up leaves it as it is.
    }
}

void TfrmSaleBill::afterCellValidate(int row)
{
    showRecentPricesOfLine(l5price, row);
}

void TfrmSaleBill::edweiDblClick()
{
    setHeaderText(QStringLiteral("edwei"),
                  GetReceivableBalance(frmData->db(),
                                       headerText(QStringLiteral("edBillNo")).trimmed(),
                                       ReceivableBill, QStringLiteral("2013-05-07")));
}

bool TfrmSaleBill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        watched == headerControl(QStringLiteral("edwei"))) {
        guarded([this] { edweiDblClick(); });
        return true;
    }
    return TfrmBillEditor::eventFilter(watched, event);
}

bool OpenSaleBill(const QString &interId, QWidget *parent)
{
    return OpenBillEditor(new TfrmSaleBill(parent), interId);
}

bool ShowSaleBill(const QString &interId, QWidget *parent)
{
    auto editor = std::make_unique<TfrmSaleBill>(parent);
    if (!CheckPermission(editor->traits().right(BillActionOpen))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), parent);
        return false;
    }
    if (HoldsOtherKind(frmData->db(), editor->traits(), interId)) {
        Msg::info(QString::fromUtf8(kOtherKindNoOpen), parent);
        return false;
    }
    editor->l_InterID = interId;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::NonModal);
    editor.release()->show();
    return true;
}

} // namespace vorda
