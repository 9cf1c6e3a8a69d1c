/*
 * Builds the delivery-note editor on the shared bill editor. The constructor adds the 引入 and 签回
 * title buttons, two arrow buttons that resize the header, a receipt button and the status menu
 * items, and it routes each of them through guarded. prepareHeader sizes the header from the ini
 * setting, fills the header lists and shows panels according to the system parameters.
 * afterOpening and afterLoading show the receipt panel only when the user holds the receipt right.
 * A double-click on the amount box edwei fills it with the bill's receivable balance through the
 * event filter. ShowSaleBill opens a bill non-modally after its own checks.
 */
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

    // Each header control is styled only if the header has it and it is of the expected widget
    // type.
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
    // The box starts at 0.00. The event filter installed here turns a double-click on it into
    // edweiDblClick.
    if (auto *received = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edwei")))) {
        received->setText(QStringLiteral("0.00"));
        received->setToolTip(QStringLiteral("双击获取本单未收款金额"));
        received->installEventFilter(this);
    }
    auto *receipt = new QToolButton(pkuan);
    receipt->setObjectName(QStringLiteral("btnshoukuan"));
    receipt->setText(QStringLiteral("点击手动收款"));
    // The receipt button goes in row 1, column 2 of the receipt panel's layout, two columns wide.
    receiptLayout()->addWidget(receipt, 1, 2, 1, 2);
    connect(receipt, &QToolButton::clicked, this,
            [this] { guarded([this] { btnshoukuanClick(); }); });

    addStatusMenuItems({{"nfanshen", "反审本单(标记为未打印)", BillStatusCommand::Reopen},
                        {"nshoukuan", "标记为已收款", BillStatusCommand::MarkPaid},
                        {"nzuofei", "作废本单", BillStatusCommand::Void}});
    pm1->addSeparator();
    QAction *labels = pm1->addAction(QStringLiteral("特殊应用：标签打印"));
    labels->setObjectName(QStringLiteral("nlabelprint"));
    connect(labels, &QAction::triggered, this, [this] { guarded([this] { nlabelprintClick(); }); });

    installRecentPrices();
    connectCustomerEntry();
}

void TfrmSaleBill::prepareHeader()
{
    // The header opens at the height stored in the ini file. The two arrow buttons change it
    // later.
    setHeaderHeight(SaleBillHeaderHeightFromIni());

    const SaleHeaderLists lists = LoadSaleHeaderLists(frmData->db());
    fillHeaderList("edstock", lists.stock);
    fillHeaderList("edyewuyuan", lists.salesmen);
    fillHeaderList("edcsbianma", lists.customerCodes);
    fillHeaderList("edpaystyle", lists.payStyles);
    fillHeaderList("edsiji", lists.drivers);
    fillHeaderList("edchepai", lists.plates);

    apbottom->show();
    // Each panel is shown only when its parameter is exactly "1".
    pjinqijiage->setVisible(SysParas.IFSHOW5PRICE == QLatin1String("1"));
    pdaxieparent->setVisible(SysParas.showdaxie == QLatin1String("1"));
    pweightparent->setVisible(SysParas.SHOWWEIGHT == QLatin1String("1"));
    const bool barcode = SysParas.tiaomastart == QLatin1String("1");
    // The barcode box is switched through its parent widget, together with its label.
    if (QWidget *w = headerControl(QStringLiteral("edtiaoma")))
        switchHeaderWidget(w->parentWidget(), barcode);
    if (auto *label = findChild<QLabel *>(QStringLiteral("ltiaoma")))
        switchHeaderWidget(label, barcode);
    PlaceRecentPricesPanel(pjinqijiage);
}

void TfrmSaleBill::showReceiptPanelByRight()
{
    // The whole receipt panel depends on the receipt right of this bill kind.
    pkuan->setVisible(CheckPermission(traits().right(BillActionReceipt)));
}

void TfrmSaleBill::afterOpening()
{
    showReceiptPanelByRight();
    // A stored bill shows the amount received with it; only a new bill starts at 0.00.
    if (pkuan->isVisibleTo(this) && l_InterID.trimmed() == QLatin1String("0"))
        setHeaderText(QStringLiteral("edwei"), QStringLiteral("0.00"));
}

void TfrmSaleBill::afterLoading()
{
    showReceiptPanelByRight();
}

void TfrmSaleBill::resetForNewBill()
{
    // A new bill starts with nothing received and today's date as its receipt date, in yyyy-MM-dd
    // form.
    setHeaderText(QStringLiteral("edwei"), QStringLiteral("0.00"));
    setHeaderText(QStringLiteral("edskdate"), QDate::currentDate().toString(u"yyyy-MM-dd"));
}

void TfrmSaleBill::sbmoreClick()
{
    // Each arrow button computes the new header height from the current one.
    setHeaderHeight(SaleBillMoreClick(ptitle->height()));
}

void TfrmSaleBill::sbmore2Click()
{
    setHeaderHeight(SaleBillMore2Click(ptitle->height()));
}

void TfrmSaleBill::edweiDblClick()
{
    // The balance is looked up by the trimmed bill number.
    setHeaderText(QStringLiteral("edwei"),
                  GetReceivableBalance(frmData->db(),
                                       headerText(QStringLiteral("edBillNo")).trimmed(),
                                       ReceivableBill, QStringLiteral("2013-05-07")));
}

bool TfrmSaleBill::eventFilter(QObject *watched, QEvent *event)
{
    // Only a double-click on edwei is handled, and returning true consumes it. Every other event
    // goes to the base filter.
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
    // The editor is held by unique_ptr, so either refusal below deletes it unshown.
    auto editor = std::make_unique<TfrmSaleBill>(parent);
    if (!CheckPermission(editor->traits().right(BillActionOpen))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), parent);
        return false;
    }
    // A stored bill of another kind is refused with its own message after the right check.
    if (HoldsOtherKind(frmData->db(), editor->traits(), interId)) {
        Msg::info(QString::fromUtf8(kOtherKindNoOpen), parent);
        return false;
    }
    editor->l_InterID = interId;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::NonModal);
    // Ownership passes to the window itself: WA_DeleteOnClose deletes it when it closes.
    editor.release()->show();
    return true;
}

} // namespace vorda
