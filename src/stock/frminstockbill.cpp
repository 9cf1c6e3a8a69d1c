#include "stock/frminstockbill.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "bills/CustomerEntry.h"
#include "stock/StockBills.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace vorda {

namespace {

// The customer drop-down: line number, key (hidden), code, name, phone, address, pinyin
// (hidden); code to pinyin are searched.
constexpr int kNameCol = 3;
constexpr int kFirstSearchedCol = 2;
constexpr int kLastSearchedCol = 6;

void fillList(QWidget *control, const QStringList &items)
{
    auto *combo = qobject_cast<QComboBox *>(control);
    if (!combo)
        return;
    combo->clear();
    combo->addItems(items);
}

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
    pm1->addSeparator();
    using S = TfrmInStockBill;
    for (auto [name, caption, handler] :
         {std::tuple{"nfanshen", "反审本单(标记为未打印)", &S::nfanshenClick},
          std::tuple{"nzuofei", "作废本单", &S::nzuofeiClick}}) {
        QAction *a = pm1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    }
    if (auto *barcode = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edtiaoma"))))
        barcode->setToolTip(QStringLiteral("请录入或扫入条码"));

    advcsgrid = new DataGrid(this);
    advcsgrid->setObjectName(QStringLiteral("advcsgrid"));
    advcsgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advcsgrid->setEditable(false);
    advcsgrid->hide();
    if (auto *partner = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edcs")))) {
        connect(partner, &QLineEdit::textEdited, this,
                [this](const QString &text) { guarded([this, text] { edcsChange(text); }); });
        partner->installEventFilter(this);
    }
}

void TfrmInStockBill::prepareHeader()
{
    const StockHeaderLists lists = LoadStockHeaderLists(frmData->db());
    fillList(headerControl(QStringLiteral("eddepartment")), lists.departments);
    fillList(headerControl(QStringLiteral("edstock")), lists.stock);
    fillList(headerControl(QStringLiteral("edjingshou")), lists.handlers);
    fillList(headerControl(QStringLiteral("eduse")), lists.purposes);
    for (const char *free : {"eddepartment", "edjingshou", "eduse"})
        if (auto *c = qobject_cast<QComboBox *>(headerControl(QString::fromLatin1(free))))
            c->setEditText(QString());
    if (auto *stock = qobject_cast<QComboBox *>(headerControl(QStringLiteral("edstock"))))
        stock->setCurrentIndex(stock->count() > 0 ? 0 : -1);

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

void TfrmInStockBill::afterOpening()
{
    loadCustomerGrid();
    advcsgrid->hide();
}

void TfrmInStockBill::loadCustomerGrid()
{
    Query q = frmData->db().query(
        QStringLiteral("select FItemID,fbianma,fname,fphone,faddress,FQUANPIN from picuslink "
                       "where FParentID<>0 order by fname"));
    DataGrid::UpdateScope update(*advcsgrid);
    advcsgrid->clear();
    advcsgrid->setColCount(7);
    int r = 0;
    advcsgrid->setRowCount(2);
    while (q.next()) {
        ++r;
        advcsgrid->setRowCount(r + 1);
        advcsgrid->setCells(0, r, QString::number(r));
        for (int c = 1; c <= 6; ++c)
            advcsgrid->setCells(c, r, q.text(c - 1));
    }
    const int widths[] = {30, 0, 49, 186, 92, 85, 0};
    for (int c = 0; c < 7; ++c)
        advcsgrid->setColWidth(c, widths[c]);
    advcsgrid->verticalHeader()->setDefaultSectionSize(20);
}

void TfrmInStockBill::edcsChange(const QString &text)
{
    const int row = FindCustomerRow(text.trimmed(), kFirstSearchedCol, kLastSearchedCol, 1,
                                    advcsgrid->lastDataRow(),
                                    [this](int c, int r) { return advcsgrid->cells(c, r); });
    if (row < 1) {
        advcsgrid->hide();
        return;
    }
    QWidget *box = headerControl(QStringLiteral("edcs"));
    const QPoint at = box->mapTo(this, QPoint(0, box->height()));
    advcsgrid->setGeometry(at.x(), at.y(), 460, 200);
    advcsgrid->setRow(row);
    advcsgrid->show();
    advcsgrid->raise();
}

void TfrmInStockBill::edcsKeyPress()
{
    if (advcsgrid->isVisible()) {
        const int row = advcsgrid->row();
        if (row >= 1)
            setHeaderText(QStringLiteral("edcs"), advcsgrid->cells(kNameCol, row));
        advcsgrid->hide();
    }
    if (QWidget *memo = headerControl(QStringLiteral("edmemo")))
        memo->setFocus();
}

bool TfrmInStockBill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == headerControl(QStringLiteral("edcs"))) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                guarded([this] { edcsKeyPress(); });
                return true;
            }
            if (advcsgrid->isVisible() && (key == Qt::Key_Up || key == Qt::Key_Down)) {
                const int row = advcsgrid->row() + (key == Qt::Key_Up ? -1 : 1);
                if (row >= 1 && row <= advcsgrid->lastDataRow())
                    advcsgrid->setRow(row);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            advcsgrid->hide();
        }
    }
    return TfrmBillEditor::eventFilter(watched, event);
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

CellValidateOutcome TfrmInStockBill::cellValidate(int col, int row, QString &value)
{
    GridLineCells cells(*advgrid);
    return LineRules(frmData->db(), cells, StockBillLineOptions(), QString())
        .validate(col, row, value);
}

bool TfrmInStockBill::takeDropDownProduct(int row, const QStringList &item)
{
    GridLineCells cells(*advgrid);
    return LineRules(frmData->db(), cells, StockBillLineOptions(), QString())
        .takeDropDownProduct(row, item);
}

void TfrmInStockBill::takeAddedProduct(int row, const ProductLine &product)
{
    GridLineCells cells(*advgrid);
    try {
        LineRules(frmData->db(), cells, StockBillLineOptions(), QString()).addProduct(row, product);
    } catch (const LineRuleStopped &) {
        // A barcode quantity that is no number: the product and its price stay.
    }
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
