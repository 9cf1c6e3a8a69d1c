#pragma once
// TfrmImportOrder, the order-line pick dialog "将订单内容引入到送货单，快捷生成送货单": the open
// lines of the sales orders (OpenOrderLineCondition) of a period that hold every typed word,
// newest order first, laid out from the grid key "销售查单-订单". The delivery-note window opens
// it for its 引入 command and takes the picked lines (bOK, sInterID, sEntryID).

#include "bills/frmpicklines.h"

namespace vorda {

class TfrmImportOrder : public TfrmPickLines {
    Q_OBJECT
public:
    explicit TfrmImportOrder(QWidget *parent = nullptr);

    // The search box: words separated by blanks, each looked for in 18 columns.
    QComboBox *edsearchcontent = nullptr;

    // The grid key of the dialog's layout.
    static const char *const kGridKey;

protected:
    void layoutGrid(Db &db) override;
    PickListing listLines(Db &db, const DateRange &range, const QString &filterText) override;
};

} // namespace vorda
