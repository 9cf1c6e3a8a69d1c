// The windows of the program, one registration per window: a function of the main window is
// offered (button and menu item) as soon as its window is registered here.
#include "app/frmprogramwindows.h"
#include "app/Backup.h"
#include "app/Skins.h"
#include "app/Startup.h"
#include "app/frmabout.h"
#include "app/frmbackup.h"
#include "app/frmmain2.h"
#include "app/frmmainservices.h"
#include "ui/WindowRegistry.h"

#include "bills/frmorderbill.h"
#include "bills/frmsalebill.h"
#include "bills/frmsalebilltuihuo.h"
#include "db/frmcleardata.h"
#include "db/frmmodpwd.h"
#include "db/frmoperationrecord.h"
#include "db/frmsyssetting.h"
#include "db/frmuser.h"
#include "finance/frmcwset.h"
#include "finance/frmfinancebillmanagement.h"
#include "finance/frmfinancedoc.h"
#include "finance/frminiyingshou.h"
#include "finance/frmrptfinance.h"
#include "finance/frmrptsale11.h"
#include "masterdata/frmassistant.h"
#include "masterdata/frmpersonbrowsers.h"
#include "masterdata/frmproduct.h"
#include "messaging/frmdoc.h"
#include "messaging/frmgg.h"
#include "messaging/frmsms.h"
#include "printing/frmaddprintmodule.h"
#include "printing/frmbillprintselect.h"
#include "salelists/frmsalebatch.h"
#include "salelists/frmsalebillmanagement.h"
#include "reports/frmrptckcp.h"
#include "reports/frmrptsale01.h"
#include "reports/frmrptsale02.h"
#include "reports/frmrptsale03.h"
#include "reports/frmrptsale05.h"
#include "reports/frmrptsale07.h"
#include "reports/frmrptsale10.h"
#include "stock/frmckcpbillmanagement.h"
#include "stock/frminstockbill.h"
#include "stock/frmoutstockbill.h"
#include "stock/frmquerystock.h"

namespace vorda {

// Each window is registered under its class name as a string, and that string is the key the
// registry knows it by. The template forms name only the class. The forms with a lambda say how
// the window is built, for windows that need an argument or settings first. A bill opener is a
// separate registration that takes a bill id and a parent widget.
void RegisterProgramWindows()
{
    RegisterModalWindow<TfrmUser>("TfrmUser");
    RegisterModalWindow<TfrmModPWD>("TfrmModPWD");
    // The same name is registered again below as a bill opener: opening a given sale bill goes
    // through OpenSaleBill, while this entry opens the bare window.
    RegisterModalWindow<TfrmSaleBill>("TfrmSaleBill");
    RegisterMdiWindow<TfrmOperationRecord>("TfrmOperationRecord");
    RegisterModalWindow<TfrmClearData>("TfrmClearData");
    RegisterModalWindow<TFRMSYSSETTING>("TFRMSYSSETTING");
    RegisterModalWindow<TFRMABOUT>("TFRMABOUT");
    RegisterModalWindow<TFRMDINGZHI>("TFRMDINGZHI");
    RegisterMdiWindow<TfrmProduct>("TfrmProduct");
    RegisterMdiWindow<TfrmAssistant>("TfrmAssistant");
    RegisterMdiWindow<TfrmCustomer>("TfrmCustomer");
    RegisterMdiWindow<TfrmLinker>("TfrmLinker");
    RegisterModalWindow<Tfrmbillprintselect>("Tfrmbillprintselect");
    RegisterModalWindow<TfrmAddPrintModule>("TfrmAddPrintModule");
    RegisterMdiWindow<TfrmSMS>("TfrmSMS");
    RegisterMdiWindow<Tfrmdoc>("Tfrmdoc");
    RegisterMdiWindow<Tfrmgg>("Tfrmgg");
    // The id and parent are passed straight on; the lambda adds nothing to OpenSaleBill.
    RegisterBillOpener(QStringLiteral("TfrmSaleBill"),
                       [](const QString &id, QWidget *parent) { OpenSaleBill(id, parent); });
    RegisterBillOpener(QStringLiteral("TfrmOrderBill"),
                       [](const QString &id, QWidget *parent) { OpenOrderBill(id, parent); });
    RegisterMdiWindow<TfrmRptSale01>("TfrmRptSale01");
    RegisterModalWindow<TfrmOrderBill>("TfrmOrderBill");
    RegisterModalWindow<TfrmSaleShoukuan>("TfrmSaleShoukuan");
    RegisterModalWindow<TfrmShouRuDan>("TfrmShouRuDan");
    RegisterModalWindow<TfrmZhiChuDan>("TfrmZhiChuDan");
    RegisterMdiWindow<Tfrmcwset>("Tfrmcwset");
    RegisterMdiWindow<TfrmINIyingshou>("TfrmINIyingshou");
    RegisterModalWindow<TfrmInStockBill>("TfrmInStockBill");
    RegisterMdiWindow<Tfrmsalebillmanagement>("Tfrmsalebillmanagement");
    RegisterModalWindow<TfrmOutStockBill>("TfrmOutStockBill");
    RegisterModalWindow<TfrmSaleBillTuihuo>("TfrmSaleBillTuihuo");
    RegisterBillOpener(QStringLiteral("TfrmSaleBillTuihuo"),
                       [](const QString &id, QWidget *parent) { OpenSaleReturn(id, parent); });
    RegisterMdiWindow<TfrmRptSale02>("TfrmRptSale02");
    RegisterMdiWindow<TfrmRptSale07>("TfrmRptSale07");
    RegisterMdiWindow<TfrmRptSale11>("TfrmRptSale11");
    // The loop registers one window per entry of SaleKeyReports under that entry's formClass,
    // except the Customer key, which gets no window from it. The key is captured by value, so each
    // lambda builds a report for its own key, not the last one of the loop.
    for (const SaleKeyReport &r : SaleKeyReports())
        if (r.key != SaleKey::Customer)
            RegisterMdiWindow(QString::fromLatin1(r.formClass),
                              [key = r.key] { return new TfrmSaleKeyReport(key); });
    RegisterMdiWindow<Tfrmfinancebillmanagement>("Tfrmfinancebillmanagement");
    RegisterMdiWindow<TfrmRptSale08>("TfrmRptSale08");
    RegisterMdiWindow<TfrmRptFinance01>("TfrmRptFinance01");
    // TfrmRptVoucherStats serves two keys, and only the VoucherKind differs: Income here and
    // Expense for TfrmRptFinance03.
    RegisterMdiWindow(QStringLiteral("TfrmRptFinance02"),
                      [] { return new TfrmRptVoucherStats(VoucherKind::Income); });
    RegisterMdiWindow(QStringLiteral("TfrmRptFinance03"),
                      [] { return new TfrmRptVoucherStats(VoucherKind::Expense); });
    // This window differs from a default TfrmSaleBatch only by l_TYPE set to 1 and its title, both
    // set before the registry shows it.
    RegisterModalWindow(QStringLiteral("TfrmSaleBatch"), [] {
        auto *w = new TfrmSaleBatch;
        w->l_TYPE = 1;
        w->setWindowTitle(QStringLiteral("批量打印"));
        return w;
    });
    RegisterModalWindow<TfrmSaleBatchUpdateStatus>("TfrmSaleBatchUpdateStatus");
    // This second opener for sale bills uses ShowSaleBill under the name in
    // kModelessSaleBillOpener, beside the TfrmSaleBill opener that uses OpenSaleBill.
    RegisterBillOpener(QString::fromLatin1(kModelessSaleBillOpener),
                       [](const QString &id, QWidget *parent) { ShowSaleBill(id, parent); });

    RegisterMdiWindow<Tfrmquerystock>("Tfrmquerystock");
    RegisterModalWindow<TfrmCPCStock>("TfrmCPCStock");
    RegisterMdiWindow<Tfrmckcpbillmanagement>("Tfrmckcpbillmanagement");
    RegisterBillOpener(QStringLiteral("TfrmInStockBill"),
                       [](const QString &id, QWidget *parent) { OpenInStockBill(id, parent); });
    RegisterBillOpener(QStringLiteral("TfrmOutStockBill"),
                       [](const QString &id, QWidget *parent) { OpenOutStockBill(id, parent); });
    RegisterMdiWindow<TfrmRptCKCP01>("TfrmRptCKCP01");
    // One class, TfrmRptCKCP02, is built for both keys; StockDirection In here and Out for
    // TfrmRptCKCP03 choose the report.
    RegisterMdiWindow(QStringLiteral("TfrmRptCKCP02"),
                      [] { return new TfrmRptCKCP02(StockDirection::In); });
    RegisterMdiWindow(QStringLiteral("TfrmRptCKCP03"),
                      [] { return new TfrmRptCKCP02(StockDirection::Out); });
    RegisterMdiWindow<TfrmRptCKCP04>("TfrmRptCKCP04");
    RegisterMdiWindow<TfrmRptSale03>("TfrmRptSale03");
    RegisterMdiWindow<TfrmRptSale04>("TfrmRptSale04");
    RegisterMdiWindow<TfrmRptSale05>("TfrmRptSale05");
    RegisterMdiWindow<TfrmRptSale06>("TfrmRptSale06");
    RegisterMdiWindow<TfrmRptSale10>("TfrmRptSale10");

    // A menu action receives the main window and passes its address on as the owner of the
    // helper's dialogs.
    RegisterMenuAction(QStringLiteral("nbackup"), [](TfrmMain2 &main) { nbackupClick(&main); });
    RegisterMenuAction(QStringLiteral("nrestore"), [](TfrmMain2 &main) { nrestoreClick(&main); });
    RegisterMenuAction(QStringLiteral("nrepair"), [](TfrmMain2 &main) { nrepairClick(&main); });
    // AutoBackupDatabase is handed over as a plain function pointer, not as a menu item.
    SetAutoBackupHook(&AutoBackupDatabase);

    // The skin items run from 1 to kSkinCount, each named by SkinItemName(n). n is captured by
    // value, so each item passes its own number to SkinItemClick.
    for (int n = 1; n <= kSkinCount; ++n)
        RegisterMenuAction(SkinItemName(n), [n](TfrmMain2 &main) { SkinItemClick(n, &main); });
    RegisterMenuAction(QStringLiteral("nhelpfile"), [](TfrmMain2 &main) { nhelpfileClick(&main); });
    RegisterMenuAction(QStringLiteral("NUPDATE"), [](TfrmMain2 &main) { NUPDATEClick(&main); });
}

} // namespace vorda
