/*
 * Builds the goods-out editor on the goods-in window and adds the import of delivery lines to it.
 * The constructor adds an 引入 title button whose click runs spImportClick inside guarded.
 * spImportClick checks the edit right, may replace the bill on screen with a new one, runs the
 * TfrmImportSale pick dialog and passes the picked ids to importSaleLines. importSaleLines fetches
 * the lines and writes them into the grid through takeImportedLines. Saving goes through
 * SaveOutStockBill, and afterCopy clears the delivery links of a copied bill.
 */
#include "stock/frmoutstockbill.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "stock/SaleLinesImport.h"
#include "stock/StockBills.h"
#include "stock/frmimportsale.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

namespace vorda {

TfrmOutStockBill::TfrmOutStockBill(QWidget *parent) : TfrmInStockBill(OutStockTraits(), parent)
{
    setObjectName(QStringLiteral("frmOutStockBill"));
    QToolButton *import = addTitleButton("spImport", QStringLiteral("引入"),
                                         QStringLiteral("从订单引入"), "spnewbill");
    // Set off from the bill commands by a bevel.
    auto *bevel = new QFrame(aptitlechild);
    bevel->setObjectName(QStringLiteral("bvImport"));
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    auto *row = static_cast<QHBoxLayout *>(aptitlechild->layout());
    // The bevel goes just to the right of the import button; the cast relies on the title child's
    // layout being a QHBoxLayout.
    row->insertWidget(row->indexOf(import) + 1, bevel);
    connect(import, &QToolButton::clicked, this, [this] { guarded([this] { spImportClick(); }); });
}

void TfrmOutStockBill::spImportClick()
{
    if (!CheckPermission(traits().right(BillActionEdit))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    // Any id other than "0" is a bill on screen, and the import replaces it rather than adding to
    // it: the user must agree, and spnewbillClick must really clear it.
    if (l_InterID != QLatin1String("0")) {
        if (!Msg::ask(QStringLiteral("您正在编辑单据，引入操作将放弃现有编辑，重新新增一张") +
                          traits().captionText() + QStringLiteral("，继续吗？"),
                      this))
            return;
        spnewbillClick();
        if (l_InterID != QLatin1String("0"))
            return; // the user kept the bill on screen
    }
    // Focus goes to the memo box before the dialog opens, when the header has one.
    if (QWidget *memo = headerControl(QStringLiteral("edmemo")))
        memo->setFocus();
    TfrmImportSale dialog(this);
    dialog.l_type = 1;
    ModalDialogs::exec(dialog);
    // A cancelled dialog leaves the window as it was.
    if (!dialog.bOK)
        return;
    importSaleLines(dialog.sInterID, dialog.sEntryID, dialog.sShown);
}

void TfrmOutStockBill::importSaleLines(const QStringList &interIds, const QStringList &entryIds,
                                       const std::vector<ShownBill> &listed)
{
    // A refusal text set by ImportedSaleLines drops every line, so nothing is written into the
    // grid.
    QString refusal;
    const std::vector<ImportedSaleLine> lines =
        ImportedSaleLines(db(), interIds, entryIds, listed, &refusal);
    if (!refusal.isEmpty()) {
        Msg::info(refusal, this);
        return;
    }
    // A field the layout lacks is shown nowhere.
    struct Target {
        const char *field;
        QString ImportedSaleLine::*value;
        Qt::Alignment alignment;
    };
    const Qt::Alignment plain = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Target targets[] = {
        {"fbianma", &ImportedSaleLine::fbianma, plain},
        {"fname", &ImportedSaleLine::fname, plain},
        {"fxinghao", &ImportedSaleLine::fxinghao, plain},
        {"fguige", &ImportedSaleLine::fguige, plain},
        {"fcolor", &ImportedSaleLine::fcolor, plain},
        {"fpack", &ImportedSaleLine::fpack, plain},
        {"fqty", &ImportedSaleLine::fqty, right},
        {"funit", &ImportedSaleLine::funit, Qt::AlignCenter},
        {"fprice", &ImportedSaleLine::fprice, right},
        {"famount", &ImportedSaleLine::famount, right},
        {"fdescription", &ImportedSaleLine::fdescription, plain},
        {"FSaleInterID", &ImportedSaleLine::saleInterId, plain},
        {"FSaleEntryID", &ImportedSaleLine::saleEntryId, plain},
        {"FWeight", &ImportedSaleLine::fweight, right},
    };
    // Each field is looked up in the layout once, here, and not again for every row; an index of 0
    // or less counts as missing, so column 0 is never written.
    std::vector<std::pair<int, const Target *>> columns;
    for (const Target &t : targets)
        if (const int col = FindGridCol(*advgrid, QString::fromLatin1(t.field)); col > 0)
            columns.emplace_back(col, &t);
    // The callback gets the grid row r and the index i into lines, for lines.size() lines.
    takeImportedLines(
        int(lines.size()),
        [&](int r, int i) {
            const ImportedSaleLine &line = lines[size_t(i)];
            for (const auto &[col, t] : columns) {
                advgrid->setCells(col, r, line.*(t->value));
                // Only the quantity, unit, price, amount and weight cells get an alignment; the
                // other cells keep the grid's own.
                if (t->alignment != plain)
                    advgrid->setCellAlignment(col, r, t->alignment);
            }
            // Every line overwrites the memo, so after the import it names the bill number of the
            // last line.
            setHeaderText(QStringLiteral("edmemo"), QStringLiteral("从销售送货单:") + line.billNo +
                                                        QStringLiteral("引用生成"));
        },
        listed);
    SetEditState(0);
}

BillSaveResult TfrmOutStockBill::storeDocument(Db &database, const BillDocument &document)
{
    return SaveOutStockBill(database, document);
}

void TfrmOutStockBill::afterCopy()
{
    // A copy ships nothing yet: left with the links, it would count the same delivery lines as
    // shipped twice.
    for (const char *field : {"FSaleInterID", "FSaleEntryID"})
        if (const int col = FindGridCol(*advgrid, QString::fromLatin1(field)); col > 0)
            for (int r = 1; r <= advgrid->lastDataRow(); ++r)
                advgrid->setCells(col, r, QString());
}

bool OpenOutStockBill(const QString &interId, QWidget *parent)
{
    return OpenBillEditor(new TfrmOutStockBill(parent), interId);
}

} // namespace vorda
