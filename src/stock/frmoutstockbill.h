#pragma once
// TfrmOutStockBill, the goods-out editor (产品出仓单): the goods-in window with the goods-out
// kind. Quantity, amount and weight are typed positive and stored negated; a line may ship a
// delivery line (FSaleInterID/FSaleEntryID), whose shipped quantity the save counts again. The
// "引入" command fills the bill with open delivery lines picked in TfrmImportSale.
//
// The main window opens it for "产品出仓" with l_InterID "0" (a new bill); other windows open a
// stored bill with OpenOutStockBill(id), which checks the open right.

#include "stock/frminstockbill.h"

#include <QStringList>

namespace vorda {

struct ImportedSaleLine;

class TfrmOutStockBill : public TfrmInStockBill {
    Q_OBJECT
public:
    explicit TfrmOutStockBill(QWidget *parent = nullptr);

    // 引入: the right to edit, on a stored bill the question whether to start a new one, then
    // the pick dialog; the picked lines replace the grid's lines and the bill goes to edit mode.
    void spImportClick();
    // The picked lines (pick dialog's sInterID/sEntryID) as the bill's lines.
    // The picked delivery lines into the window; `listed` are their notes as the dialog listed
    // them: a note stored otherwise since refuses the import, the window stays as it is.
    void importSaleLines(const QStringList &interIds, const QStringList &entryIds,
                         const std::vector<ShownBill> &listed);

protected:
    BillSaveResult storeDocument(Db &db, const BillDocument &document) override;
    void afterCopy() override;
};

// Opens the stored goods-out bill `interId` modally; refused with the permission message without
// the open right (130110). False when refused.
bool OpenOutStockBill(const QString &interId, QWidget *parent = nullptr);

} // namespace vorda
