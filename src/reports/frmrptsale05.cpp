/*
 * Builds the ABC analyses and adds the mode radios and the limits button to the report bar. A
 * shared AbcRun links the window to its definition. The constructor stores rbqty in it, each fill
 * reads the radio into run->mode, and afterFill uses that mode to choose which running-total
 * columns to show. The limits are read from SysParas on every fill, so limits changed in
 * TfrmMODABCCALSS apply to the next search.
 */
#include "reports/frmrptsale05.h"

#include "base/SysParas.h"
#include "reports/frmmodabccalss.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/PermissionCheck.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vorda {

ReportSummaryDef AbcSummaryDef(AbcKey key, std::shared_ptr<AbcRun> run)
{
    using C = ReportGridColumn;
    const bool products = key == AbcKey::Product;
    ReportSummaryDef s;
    // Any key other than Product gives the customer report.
    s.formClass = products ? QStringLiteral("TfrmRptSale06") : QStringLiteral("TfrmRptSale05");
    s.title = products ? QStringLiteral("产品销售ABC分析") : QStringLiteral("客户销售ABC分析");
    s.exportRight = products ? 115513 : 115413;
    ReportView v;
    if (products)
        v.columns = {{"产品名称"}, {"规格"}};
    else
        v.columns = {{"客户名称"}};
    const QString qty = QStringLiteral("数量");
    const QString amount = QStringLiteral("金额");
    // Six grouped figure columns: delivered, returned and net, first as quantities, then as
    // amounts. Repeated captions are told apart by their group header.
    for (const auto &[caption, kind, group] : {std::tuple{"送货", C::Qty, qty},
                                               {"退货", C::Qty, qty},
                                               {"净量", C::Qty, qty},
                                               {"送货", C::Amount, amount},
                                               {"退货", C::Amount, amount},
                                               {"净额", C::Amount, amount}}) {
        C column{QString::fromUtf8(caption), kind, true};
        column.group = group;
        v.columns.push_back(column);
    }
    // These four running columns follow the six figures and come before the class.
    v.columns.insert(v.columns.end(), {{"净量累计", C::Right},
                                       {"净量累计比率", C::Right},
                                       {"净额累计", C::Right},
                                       {"净额累计比率", C::Right},
                                       {"分类", C::Centred}});
    v.labelColumn = 1;
    v.sortable = false;
    v.formatOnDemand = true; // thousands of products: the cells shown are formatted
    // The filter list is ignored; this view defines no filters.
    v.rows = [key, run](Db &db, const DateRange &range, const QStringList &, const auto &row) {
        // Without a radio button, the mode keeps its last value, Amount for a fresh AbcRun.
        if (run->rbqty)
            run->mode = run->rbqty->isChecked() ? AbcMode::Quantity : AbcMode::Amount;
        // The limits are re-read from the system parameters at each fill, never cached.
        const AbcLimits limits = AbcLimitsFrom(SysParas.ABC_A, SysParas.ABC_B, SysParas.ABC_C);
        for (ReportRow &r : AbcRows(AbcSales(db, key, range, run->mode), run->mode, limits,
                                    SysParas.qtyround, SysParas.jineround))
            row(std::move(r));
    };
    // The mode shows its own running total and ratio; the other mode's are computed all the
    // same but hidden, and the export leaves them out.
    const int running = products ? 9 : 8; // the running net quantity
    v.afterFill = [run, running](DataGrid &grid) {
        const bool byQty = run->mode == AbcMode::Quantity;
        for (int c = running; c < running + 4; ++c) {
            // For example, with byQty true, c = running and running+1 give hide = (true == false),
            // so they are shown, while running+2 and running+3 are hidden; Amount mode does the
            // reverse.
            const bool hide = byQty == (c >= running + 2);
            if (hide)
                grid.hideColumn(c);
            else
                grid.unhideColumn(c);
        }
    };
    s.views = {std::move(v)};
    return s;
}

TfrmAbcReport::TfrmAbcReport(AbcKey key, QWidget *parent)
    : TfrmAbcReport(key, std::make_shared<AbcRun>(), parent)
{
}

// The delegating constructor creates the run, so this one can pass the same pointer to the
// definition, which is built first, and then keep it in run_.
TfrmAbcReport::TfrmAbcReport(AbcKey key, std::shared_ptr<AbcRun> run, QWidget *parent)
    : TfrmReportSummary(AbcSummaryDef(key, run), parent), run_(std::move(run))
{
    auto *Panel9 = new QWidget(this);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    auto *row = new QHBoxLayout(Panel9);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(new QLabel(QStringLiteral("ABC分析方向:"), Panel9));
    rbqty = new QRadioButton(QStringLiteral("数量分析"), Panel9);
    rbqty->setObjectName(QStringLiteral("rbqty"));
    rbamount = new QRadioButton(QStringLiteral("金额分析"), Panel9);
    rbamount->setObjectName(QStringLiteral("rbamount"));
    // Amount starts checked, matching AbcRun's default mode.
    rbamount->setChecked(true);
    sbbilv = new QPushButton(QStringLiteral("ABC分类比例"), Panel9);
    sbbilv->setObjectName(QStringLiteral("sbbilv"));
    sbbilv->setToolTip(QStringLiteral("更改ABC分类比例"));
    sbbilv->setAutoDefault(false);
    sbbilv->setFixedHeight(20);
    row->addWidget(rbqty);
    row->addWidget(rbamount);
    row->addSpacing(8);
    row->addWidget(sbbilv);
    // Index 0 puts the panel at the left of the bar row.
    barRow()->insertWidget(0, Panel9);
    // Until this is set, fills keep run->mode as it was; after it, every fill follows the radio.
    run_->rbqty = rbqty;
    connect(sbbilv, &QPushButton::clicked, this, &TfrmAbcReport::sbbilvClick);
}

void TfrmAbcReport::sbbilvClick()
{
    // Returns without opening the dialog when the check of right 0 fails.
    if (!CheckPermissionOrTell(0, this))
        return;
    TfrmMODABCCALSS dialog(this);
    // Nothing is refilled after the dialog closes; new limits show only on the next search.
    ModalDialogs::exec(dialog);
}

} // namespace vorda
