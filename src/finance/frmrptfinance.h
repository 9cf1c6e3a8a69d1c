#pragma once
// The finance reports on the report windows' bases (reports/frmreportbase.h):
// - TfrmRptSale08 "客户应收款统计表": what each customer owes up to a date, with the ledger
//   TfrmRptSale08_Det "应收款明细表(按客户)" of one customer;
// - TfrmRptFinance01 "帐户余额表": what each account holds, with the ledger
//   TfrmRptFinance01_Det "账户收支明细表(按银行账号)" of one account;
// - TfrmRptFinance02 "收入统计表" and TfrmRptFinance03 "支出统计表": the vouchers of a period per
//   item or handler, with the vouchers of one item or handler. One class for both kinds.
// The figures come from finance/FinanceReports.h.

#include "finance/FinanceReports.h"
#include "reports/frmreportbase.h"

#include <memory>

class QCheckBox;

namespace vorda {

ReportSummaryDef ReceivableSummaryDef(std::shared_ptr<bool> hideZero);
ReportSummaryDef AccountSummaryDef();
ReportSummaryDef VoucherSummaryDef(VoucherKind kind);

// Row colours of the ledgers.
inline const QColor kLedgerOpeningColor(153, 249, 170);
inline const QColor kLedgerOutColor(216, 216, 216);

class TfrmRptSale08 : public TfrmReportSummary {
    Q_OBJECT
public:
    explicit TfrmRptSale08(QWidget *parent = nullptr);
    QCheckBox *cbzero = nullptr; // "余额为零不显示"

private:
    explicit TfrmRptSale08(std::shared_ptr<bool> hideZero, QWidget *parent);
};

class TfrmRptFinance01 : public TfrmReportSummary {
    Q_OBJECT
public:
    explicit TfrmRptFinance01(QWidget *parent = nullptr);
};

// The income (TfrmRptFinance02) or expense (TfrmRptFinance03) statistics: choosing the other
// grouping searches again.
class TfrmRptVoucherStats : public TfrmReportSummary {
    Q_OBJECT
public:
    explicit TfrmRptVoucherStats(VoucherKind kind, QWidget *parent = nullptr);
};

} // namespace vorda
