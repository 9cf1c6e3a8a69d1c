// The delivery note's own part of saving: its follow-up documents, the receipt offered after the
// save that created the bill, and the receipt typed on the receipt panel.

#include "base/Balances.h"
#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "bills/BillFollowUps.h"
#include "bills/frmsalebill.h"
#include "ui/Msg.h"

#include <QFrame>

namespace vorda {

namespace {

// The receipts module's add right: writing a receipt, also from the delivery note.
constexpr int kReceiptRight = 110411;
const char *const kNoReceiptRight = "您没有收款的权限，收款失败！";
const char *const kAnyDate = "2013-05-07"; // the bill's own balance does not use the date

} // namespace

BillSaveResult TfrmSaleBill::storeDocument(Db &database, const BillDocument &document)
{
    return SaveDeliveryNote(database, document);
}

void TfrmSaleBill::afterSave()
{
    showReceiptPanelByRight();
}

void TfrmSaleBill::afterSaveCommand()
{
    if (headerText(QStringLiteral("edwei")).trimmed().isEmpty())
        setHeaderText(QStringLiteral("edwei"), QStringLiteral("0.00"));
    const QString mode = SysParas.AUTOHINTSKOUKUAN.trimmed();
    if (mode != QLatin1String("1") && mode != QLatin1String("2"))
        return;
    if (!CheckPermission(kReceiptRight)) {
        Msg::info(QString::fromUtf8(kNoReceiptRight), this);
        return;
    }
    if (mode == QLatin1String("2"))
        setHeaderText(QStringLiteral("edwei"),
                      GetReceivableBalance(frmData->db(),
                                           headerText(QStringLiteral("edBillNo")).trimmed(),
                                           ReceivableBill, QString::fromLatin1(kAnyDate)));
    const QString amount = headerText(QStringLiteral("edwei")).trimmed();
    if (amount.isEmpty() || amount == QLatin1String("0.00") || amount == QLatin1String("0"))
        return;
    // Offered once: on the save that created the bill.
    if (!CheckPermission(traits().right(BillActionReceipt)) || !b_IfFirstSave)
        return;
    if (Msg::ask(QStringLiteral("本次收款金额【") + amount + QStringLiteral("】，继续吗?"), this))
        MakeShoukuanBill(l_InterID);
}

void TfrmSaleBill::btnshoukuanClick()
{
    if (!CheckPermission(kReceiptRight)) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    MakeShoukuanBill(l_InterID);
}

void TfrmSaleBill::MakeShoukuanBill(const QString &billId)
{
    ReceiptInput input;
    // The note as the window shows it (billId is the window's l_InterID).
    input.note = shownBill();
    input.note.id = KeyFromText(billId).value_or(0);
    input.amount = headerText(QStringLiteral("edwei"));
    input.style = headerText(QStringLiteral("edstyle"));
    input.date = headerText(QStringLiteral("edskdate"));
    const BillSaveRefusal refusal = CheckReceiptInput(input);
    if (!refusal.message.isEmpty()) {
        Msg::info(refusal.message, this);
        if (QWidget *w = headerControl(refusal.focus))
            w->setFocus();
        return;
    }
    Db &database = frmData->db();
    // A note that is no longer the one on screen is not asked about.
    if (const QString stale = ReceiptNoteRefusal(database, input.note); !stale.isEmpty()) {
        Msg::info(stale, this);
        return;
    }
    switch (ReceiptQuestionFor(database, input)) {
    case ReceiptQuestion::AlreadyPaid:
        if (!Msg::ask(QString::fromUtf8(kReceiptAlreadyPaid), this))
            return;
        break;
    case ReceiptQuestion::TooLarge:
        if (!Msg::ask(QString::fromUtf8(kReceiptTooLarge), this)) {
            if (QWidget *w = headerControl(QStringLiteral("edwei")))
                w->setFocus();
            return;
        }
        break;
    case ReceiptQuestion::None:
        break;
    }
    QString stale;
    try {
        vorda::MakeShoukuanBill(database, input, &stale);
    } catch (const std::exception &e) {
        // The saved bill stays as it is; no receipt was written.
        Msg::error(QStringLiteral("收款失败！"), ErrorText(e), this);
        return;
    }
    if (!stale.isEmpty()) {
        // The note on screen is not the one stored under its id: no receipt was written.
        Msg::info(stale, this);
        return;
    }
    Msg::info(QStringLiteral("成功收款！本次收款后，本单剩余未收款:") +
                  GetReceivableBalance(database, input.note.billNo.trimmed(), ReceivableBill,
                                       QString::fromLatin1(kAnyDate)),
              this);
}

} // namespace vorda
