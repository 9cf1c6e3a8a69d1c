#include "stock/frminstockbill.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "bills/frmcustomerdropdown.h"
#include "stock/StockBills.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace vorda {

namespace {

// What the empty warehouse box says: short enough for the box; the hint below it says the rest.
const char *const kNoWarehouse = "尚无仓库";

bool isDimension(const QString &key)
{
    return key.size() == 7 && key.startsWith(QLatin1String("FGUIGE")) && key.at(6) >= u'1' &&
           key.at(6) <= u'5';
}

} // namespace

TfrmInStockBill::TfrmInStockBill(QWidget *parent) : TfrmInStockBill(InStockTraits(), parent)
{
    setObjectName(QStringLiteral("frmInStockBill"));
}

TfrmInStockBill::TfrmInStockBill(const BillTraits &traits, QWidget *parent)
    : TfrmBillEditor(traits, InStockHeader(), parent)
{
    // The stock bills have no header texts of their own to set.
    if (QAction *titles = pm1->findChild<QAction *>(QStringLiteral("mnititlesetting")))
        titles->setVisible(false);
    addStatusMenuItems({{"nfanshen", "反审本单(标记为未打印)", BillStatusCommand::Reopen},
                        {"nzuofei", "作废本单", BillStatusCommand::Void}});
    if (auto *barcode = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edtiaoma"))))
        barcode->setToolTip(QStringLiteral("请录入或扫入条码"));

    // The partner box: the customer drop-down without a fill-in; Enter goes on to the memo.
    CustomerDropDown::Hooks hooks;
    hooks.afterEnter = QStringLiteral("edmemo");
    installCustomerDropDown(std::move(hooks));

    // The bottom bar: the maker and the handler.
    pfunction = new QFrame(this);
    pfunction->setObjectName(QStringLiteral("pfunction"));
    pfunction->setFrameShape(QFrame::StyledPanel);
    auto *bar = new QHBoxLayout(pfunction);
    bar->setContentsMargins(6, 2, 6, 2);
    bar->setSpacing(4);
    moveHeaderField("edzhidan", bar);
    bar->addSpacing(24);
    moveHeaderField("edjingshou", bar);
    bar->addStretch(1);
    static_cast<QVBoxLayout *>(layout())->addWidget(pfunction);

    // Where warehouses are made, under the header while the database has none: a line of its
    // own, wrapped when the window is narrow, so it is always read whole.
    lnostock = new QLabel(NoWarehouseHint(), this);
    lnostock->setObjectName(QStringLiteral("lnostock"));
    lnostock->setWordWrap(true);
    lnostock->setStyleSheet(QStringLiteral("QLabel { color: #8a1c00; background: #fff4cc;"
                                           " border: 1px solid #e3c56b; padding: 3px 6px; }"));
    lnostock->hide();
    auto *rows = static_cast<QVBoxLayout *>(layout());
    rows->insertWidget(rows->indexOf(ptitle) + 1, lnostock);

    for (auto [name, caption] : {std::pair{"lpqty", "数量:"}, std::pair{"lpamount", "金额:"},
                                 std::pair{"lpweight", "重量:"}, std::pair{"lpdaxie", "大写:"}})
        if (auto *label = findChild<QLabel *>(QString::fromLatin1(name)))
            label->setText(QString::fromUtf8(caption));
}

void TfrmInStockBill::prepareHeader()
{
    const StockHeaderLists lists = LoadStockHeaderLists(frmData->db());
    fillHeaderList("eddepartment", lists.departments);
    fillHeaderList("edstock", lists.stock);
    // A new database has no warehouse, and a stock bill cannot be saved without one: the empty
    // box says so, and the hint under the header says where they are made.
    if (auto *stock = qobject_cast<QComboBox *>(headerControl(QStringLiteral("edstock"))))
        stock->setPlaceholderText(lists.stock.isEmpty() ? QString::fromUtf8(kNoWarehouse)
                                                        : QString());
    lnostock->setVisible(lists.stock.isEmpty());
    fillHeaderList("edjingshou", lists.handlers);
    fillHeaderList("eduse", lists.purposes);

    apbottom->show();
    pdaxieparent->setVisible(SysParas.showdaxie == QLatin1String("1"));
    pweightparent->setVisible(SysParas.SHOWWEIGHT == QLatin1String("1"));
    const bool barcode = SysParas.tiaomastart == QLatin1String("1");
    if (auto *label = findChild<QLabel *>(QStringLiteral("ltiaoma"))) {
        if (barcode)
            label->setText(QStringLiteral("条码(F9):"));
        switchHeaderWidget(label, barcode);
    }
    if (QWidget *w = headerControl(QStringLiteral("edtiaoma")))
        switchHeaderWidget(w->parentWidget(), barcode);
}

QString TfrmInStockBill::newBillFocus(bool copied) const
{
    Q_UNUSED(copied);
    return QStringLiteral("edzbbillno");
}

QString TfrmInStockBill::customerForNewBill() const
{
    // A stock bill has no default customer: the partner box keeps what it holds.
    return headerText(QStringLiteral("edcs"));
}

LineEditorKind TfrmInStockBill::lineEditor(const TCols &settings) const
{
    const LineEditorKind kind = TfrmBillEditor::lineEditor(settings);
    if (kind == LineEditorKind::Default && isDimension(FieldKey(settings.ffieldname)))
        return LineEditorKind::Combo;
    return kind;
}

BillSaveResult TfrmInStockBill::storeDocument(Db &database, const BillDocument &document)
{
    return SaveInStockBill(database, document);
}

void TfrmInStockBill::afterSave()
{
    const int typeCol = FindGridCol(*advgrid, QStringLiteral("FTYPE"));
    if (typeCol <= 0)
        return;
    const int idCol = FindGridCol(*advgrid, QStringLiteral("FINTERID"));
    for (int r = 1; r <= advgrid->lastDataRow(); ++r)
        if (idCol <= 0 || !advgrid->cells(idCol, r).isEmpty())
            advgrid->setCells(typeCol, r, QString::number(traits().fType));
}

bool OpenInStockBill(const QString &interId, QWidget *parent)
{
    return OpenBillEditor(new TfrmInStockBill(parent), interId);
}

} // namespace vorda
