#pragma once
// Tfrmsalebillmanagement, "查找历史单据(销售)": the list of past delivery notes, sales returns
// and sales orders over a period and a set of search words, one row per bill line or per bill
// (TSysParas.BILLSHOWSTYLE), and what can be done with the bill of the current row: open it, start
// a new one, delete it, export the list, print a delivery note, print labels of ticked order
// lines, lay the grid out. An MDI child, one at a time.
//
// The editors are reached through the window registry (RegisterBillOpener, RegisterModalWindow)
// by their form class, so a kind whose editor the program lacks is refused with a message.

#include "lists/ui_BillListWindow.h"
#include "salelists/SaleBillList.h"

namespace vorda {

class Tfrmsalebillmanagement : public BillListWindow {
    Q_OBJECT
public:
    explicit Tfrmsalebillmanagement(QWidget *parent = nullptr);

    QMenu *pmdate = nullptr;
    QAction *nprint = nullptr;
    QAction *nqianhui = nullptr;
    QAction *nbatchprint = nullptr;
    QAction *nbatchqianhui = nullptr;
    QAction *nbatchupdatestatus = nullptr;
    QAction *ngridsetting = nullptr;
    QAction *nsavegridproperty = nullptr;
    QAction *nfanshen = nullptr;
    QAction *nshoukuan = nullptr;
    QAction *nzuofei = nullptr;
    QAction *nlabelprint = nullptr;

    void FormShow() override;
    void sbsearchClick() override;
    void advgridDblClick() override;
    void sbnewbillClick() override;
    void sbdeleteClick() override;
    void sbexcelClick() override;
    void nprintClick();
    void nlabelprintClick();
    void ngridsettingClick();
    void nsavegridpropertyClick();
    void aptitleDblClick();
    void nqianhuiClick();
    void nshoukuanClick();
    void nfanshenClick();
    void nzuofeiClick();
    void nbatchprintClick();
    void nbatchqianhuiClick();
    void nbatchupdatestatusClick();

    SaleListKind kind() const;
    // The bill id of the current row; "" on the footer, a subtotal or an empty row.
    QString currentBillId() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString billField(const QString &field, const QString &id) const;
    // Where the bills of the listed kind are stored.
    ListedBillTable listedTable() const;
    void statusAction(int command);
    // A batch window over the listed dates (type 1 print, 2 sign-back, 3 status), its opening
    // logged under `caption`.
    void openBatch(int right, int type, const char *caption);
};

} // namespace vorda
