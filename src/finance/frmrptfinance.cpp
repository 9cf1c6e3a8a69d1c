/*
 * Builds the finance report windows out of plain definitions: each *SummaryDef fills a
 * ReportSummaryDef with its filters and views, and each view carries a shared ReportDetailDef for
 * the window opened from its 明细报表 button. Every view and detail supplies a row source, a lambda
 * that runs one query and hands each ReportRow to the `row` callback in grid order. A detail also
 * supplies a key check, an optional decorate step run on the filled grid, and an open handler that
 * maps a row's hidden type and id to an editor. The window classes only pass their definition to
 * TfrmReportSummary and add what the definition cannot hold: TfrmRptSale08's zero-balance
 * checkbox, which shares a bool with its row source, and TfrmRptVoucherStats's re-search when a
 * grouping radio button is clicked.
 */
#include "finance/frmrptfinance.h"

#include "base/DataModule.h"
#include "base/Today.h"
#include "finance/frmfinancedoc.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include <cmath>

namespace vorda {

namespace {

using C = ReportGridColumn;

QVariant amountOrNothing(double v)
{
    // A NaN amount marks a ledger side without money; an empty QVariant leaves that cell with no
    // value, so a line shows only its in or its out figure.
    return std::isnan(v) ? QVariant() : QVariant(v);
}

// The ledger grid: TYPE and ID hidden, the running balance in column 8.
std::vector<ReportGridColumn> ledgerColumns(const char *textHeader, const char *inHeader,
                                            const char *outHeader)
{
    // The order fixes the 1-based grid columns read elsewhere in this file: ledgerRow reads TYPE
    // and ID from columns 1 and 2, ledgerLook merges from column 3 and copies the balance from
    // column 8.
    return {{"TYPE", C::Text, false, true},
            {"ID", C::Text, false, true},
            {"日期"},
            {"单号"},
            {QString::fromUtf8(textHeader)},
            {QString::fromUtf8(inHeader), C::Amount, true},
            {QString::fromUtf8(outHeader), C::Amount, true},
            {"余额(滚动)", C::Amount},
            {"备注"}};
}

Rgb rgbOf(const QColor &color)
{
    return {color.red(), color.green(), color.blue()};
}

// The ledger's rows in grid order: the opening row (its text centred across columns 3 to 5)
// in its colour, the rows of money out (`outTypes`) grey.
ReportRowSource ledgerRows(std::function<Ledger(Db &, const DateRange &, const QString &)> ledger,
                           std::vector<QString> outTypes)
{
    // The ledger query and the out types are moved into the returned lambda, so the row source
    // owns them for as long as the detail definition lives.
    return [ledger = std::move(ledger), outTypes = std::move(outTypes)](
               Db &db, const DateRange &range, const QStringList &keys, const auto &row) {
        // QStringList::value gives an empty string when no key was passed, rather than reading
        // past the end of the list.
        const Ledger l = ledger(db, range, keys.value(0));
        for (size_t i = 0; i < l.lines.size(); ++i) {
            const LedgerLine &line = l.lines[i];
            ReportRow r{{line.type, line.id, line.date, line.billNo, line.text,
                         amountOrNothing(line.in), amountOrNothing(line.out), line.balance,
                         line.memo},
                        line.billType};
            // The first line is taken as the opening row whatever its type. For example, in the
            // customer ledger with outTypes {"2"}, a later line of type "2" is grey, and a line of
            // type "1" keeps the default background.
            if (i == 0) {
                r.background = rgbOf(kLedgerOpeningColor);
                r.cellStyles.push_back({.column = 2, .alignment = Qt::AlignCenter});
            } else if (std::find(outTypes.begin(), outTypes.end(), line.type) != outTypes.end()) {
                r.background = rgbOf(kLedgerOutColor);
            }
            row(std::move(r));
        }
    };
}

// The opening row's text across columns 3 to 5, and the final balance in the total row.
void ledgerLook(DataGrid &grid)
{
    if (grid.cells(1, 1).isEmpty())
        return; // nothing searched
    grid.mergeCells(3, 1, 3);
    // A running balance summed over the lines would mean nothing, so the footer shows the last
    // data row's balance, which is the balance at the end of the period.
    grid.setCells(8, grid.footerRow(), grid.cells(8, grid.lastDataRow()));
    grid.setCellAlignment(8, grid.footerRow(), Qt::AlignRight | Qt::AlignVCenter);
}

ReportKeyCheck mustChoose(const char *name)
{
    // `name` is kept as a raw pointer, so it must outlive the check; both callers pass string
    // literals. The check passes only when a first key exists and is not empty.
    return [name](const QStringList &keys) {
        if (!keys.isEmpty() && !keys.front().isEmpty())
            return ReportKeyProblem{};
        return ReportKeyProblem{QStringLiteral("必须选择【%1】！").arg(QString::fromUtf8(name)), 0};
    };
}

// Type and id of a ledger row; empty for the opening and total rows.
bool ledgerRow(const DataGrid &grid, int row, QString &type, QString &id)
{
    // Both values are trimmed before the test, so a cell holding only spaces counts as empty and
    // opens nothing.
    type = grid.cells(1, row).trimmed();
    id = grid.cells(2, row).trimmed();
    return !type.isEmpty() && !id.isEmpty();
}

ReportKeyField customerField()
{
    return {QStringLiteral("edcs"),
            QStringLiteral("lcscaption"),
            QStringLiteral("客户名称:"),
            [](Db &db) { return VisibleCustomers(db); },
            {}};
}

ReportKeyField accountField()
{
    return {QStringLiteral("edaccount"),
            QStringLiteral("lcscaption"),
            QStringLiteral("银行账号:"),
            [](Db &db) { return RegisteredAccounts(db); },
            {}};
}

} // namespace

// --- customer receivables ---

ReportSummaryDef ReceivableSummaryDef(std::shared_ptr<bool> hideZero)
{
    auto d = std::make_shared<ReportDetailDef>();
    d->formClass = QStringLiteral("TfrmRptSale08_Det");
    d->caption = QStringLiteral("应收款明细表(按客户)");
    d->keyFields = {customerField()};
    d->keyCheck = mustChoose("客户名称");
    // The detail is exported under the same right as its summary, 115713.
    d->exportRight = 115713;
    d->columns = ledgerColumns("发票号", "出库(送货)金额", "收款金额");
    d->labelColumn = 3;
    d->mergeFrom = 3;
    d->mergeCount = 2;
    // Only lines of type "2" are money out here, and the open handler below opens the same type
    // "2" as a receipt.
    d->rows = ledgerRows(CustomerLedger, {QStringLiteral("2")});
    d->decorate = ledgerLook;
    d->open = [](const DataGrid &grid, int row, QWidget *window) {
        QString type, id;
        if (!ledgerRow(grid, row, type, id))
            return;
        // For any other type, the row's second ReportRow value (line.billType) comes back as
        // grid.rowKey and chooses which sale bill kind opens.
        if (type == QLatin1String("2"))
            OpenReceipt(window, id);
        else
            OpenReportBill(SaleBillKinds(), static_cast<int>(grid.rowKey(row)), id, window);
    };

    ReportSummaryDef s;
    s.formClass = QStringLiteral("TfrmRptSale08");
    s.title = QStringLiteral("客户应收款统计表");
    s.exportRight = 115713;
    s.filters = {customerField()};
    // The window opens empty; the hint label added in the constructor tells the user to choose a
    // customer first.
    s.searchOnShow = false;
    ReportView v;
    v.sortable = false;
    v.filters = {0};
    v.columns = {{"客户名称"}, {"应收款总额", C::Amount, true}, {"明细报表", C::Button}};
    v.labelColumn = 1;
    // hideZero is read at each search, so toggling the checkbox changes the next search without
    // rebuilding the definition. Only range.to is passed: the balance is what is owed up to the
    // end date.
    v.rows = [hideZero](Db &db, const DateRange &range, const QStringList &f, const auto &row) {
        for (const ReceivableBalanceRow &r : ReceivableSummary(db, range.to, f.value(0), *hideZero))
            row(ReportRow{{r.customer, r.balance}, 0});
    };
    v.afterFill = [](DataGrid &grid) {
        grid.setCells(1, grid.footerRow(), QStringLiteral("所有合计"));
    };
    v.detail = std::move(d);
    s.views = {std::move(v)};
    return s;
}

// The checkbox starts unchecked, so the shared flag starts false to match it.
TfrmRptSale08::TfrmRptSale08(QWidget *parent) : TfrmRptSale08(std::make_shared<bool>(false), parent)
{
}

TfrmRptSale08::TfrmRptSale08(std::shared_ptr<bool> hideZero, QWidget *parent)
    : TfrmReportSummary(ReceivableSummaryDef(hideZero), parent)
{
    cbzero = new QCheckBox(QStringLiteral("余额为零不显示"), this);
    cbzero->setObjectName(QStringLiteral("cbzero"));
    // count() - 1 puts the checkbox before the bar row's last item.
    barRow()->insertWidget(barRow()->count() - 1, cbzero);
    // The lambda holds its own copy of the shared_ptr, so the flag stays alive for as long as
    // either the connection or the row source uses it.
    connect(cbzero, &QCheckBox::toggled, this, [hideZero](bool on) { *hideZero = on; });
    // The window opens without a search: the bar tells what to do first.
    auto *hint = new QLabel(QStringLiteral(" 请选择客户名称后，点击“生成报表”按钮"), this);
    hint->setObjectName(QStringLiteral("lhint"));
    barRow()->insertWidget(0, hint);
}

// --- accounts ---

ReportSummaryDef AccountSummaryDef()
{
    auto d = std::make_shared<ReportDetailDef>();
    d->formClass = QStringLiteral("TfrmRptFinance01_Det");
    d->caption = QStringLiteral("账户收支明细表(按银行账号)");
    d->keyFields = {accountField()};
    d->keyCheck = mustChoose("银行账号");
    d->exportRight = 165013;
    d->exportMemo = QStringLiteral("报表查询");
    d->columns = ledgerColumns("项目", "收入金额", "支出金额");
    d->labelColumn = 3;
    d->mergeFrom = 3;
    d->mergeCount = 2;
    // In the account ledger, both type "2" and type "4" are money out and are shaded grey.
    d->rows = ledgerRows(AccountLedger, {QStringLiteral("2"), QStringLiteral("4")});
    d->decorate = ledgerLook;
    d->open = [](const DataGrid &grid, int row, QWidget *window) {
        QString type, id;
        if (!ledgerRow(grid, row, type, id))
            return;
        // Purchase payments have no editor.
        if (type == QLatin1String("1"))
            OpenIncomeVoucher(window, id);
        else if (type == QLatin1String("2"))
            OpenExpenseVoucher(window, id);
        else if (type == QLatin1String("3"))
            OpenReceipt(window, id);
    };

    ReportSummaryDef s;
    s.formClass = QStringLiteral("TfrmRptFinance01");
    s.title = QStringLiteral("帐户余额表");
    s.exportRight = 165013;
    s.exportMemo = QStringLiteral("报表查询");
    s.filters = {accountField()};
    // The account summary has no date range. Its detail instead opens on the current calendar
    // year: with today in year Y, the range is Y-01-01 to Y-12-31.
    s.dated = false;
    s.detailRange = [] {
        const int year = Today().year();
        return DateRange{QDate(year, 1, 1), QDate(year, 12, 31)};
    };
    ReportView v;
    v.filters = {0};
    v.columns = {{"户名"},
                 {"开户银行"},
                 {"银行账号"},
                 {"账户余额", C::Amount, true},
                 {"明细报表", C::Button}};
    v.labelColumn = 3;
    v.drillColumns = {3};
    // The range is ignored because the balances listed are current ones.
    v.rows = [](Db &db, const DateRange &, const QStringList &f, const auto &row) {
        for (const AccountBalanceRow &r : AccountSummary(db, f.value(0)))
            row(ReportRow{{r.name, r.bank, r.account, r.balance}, 0});
    };
    v.detail = std::move(d);
    s.views = {std::move(v)};
    return s;
}

TfrmRptFinance01::TfrmRptFinance01(QWidget *parent) : TfrmReportSummary(AccountSummaryDef(), parent)
{
}

// --- income and expense ---

namespace {

struct VoucherTexts {
    const char *word; // "收入" / "支出"
    int openRight;    // the report's open right; export is + 3
};

VoucherTexts textsOf(VoucherKind kind)
{
    // The export right is openRight + 3, so income exports under 165113 and expense under 165213.
    return kind == VoucherKind::Income ? VoucherTexts{"收入", 165110}
                                       : VoucherTexts{"支出", 165210};
}

std::shared_ptr<ReportDetailDef> voucherDetail(VoucherKind kind, VoucherGrouping grouping)
{
    const VoucherTexts t = textsOf(kind);
    const QString word = QString::fromUtf8(t.word);
    // keyName is "收入项目" or "支出项目" for the item grouping and "经手入" for the handler grouping.
    // KeyRequired names that field in its message.
    const QString keyName = grouping == VoucherGrouping::Item ? word + QStringLiteral("项目")
                                                              : QStringLiteral("经手入");
    auto d = std::make_shared<ReportDetailDef>();
    d->formClass = kind == VoucherKind::Income ? QStringLiteral("TfrmRptFinance02_Det")
                                               : QStringLiteral("TfrmRptFinance03_Det");
    d->caption = word + QStringLiteral("明细表(按项目)");
    d->keyFields = {{QStringLiteral("edstyle"),
                     QStringLiteral("lc"),
                     grouping == VoucherGrouping::Item ? keyName + QLatin1Char(':')
                                                       : QStringLiteral("经  手  入:"),
                     [kind, grouping](Db &db) { return VoucherKeys(db, kind, grouping); },
                     {}}};
    d->keyCheck = KeyRequired(keyName);
    d->exportRight = t.openRight + 3;
    d->exportMemo = QStringLiteral("报表查询");
    // The hidden ID column is grid column 1, which the open handler reads.
    d->columns = {{"ID", C::Text, false, true}, {"日期"}, {"单号"}, {"自编单号"}, {"项目"},
                  {"金额", C::Amount, true},    {"经手"}, {"制单"}, {"银行账号"}, {"备注"}};
    d->labelColumn = 3;
    d->mergeFrom = 3;
    d->mergeCount = 2;
    d->rows = [kind, grouping](Db &db, const DateRange &range, const QStringList &k,
                               const auto &row) {
        for (const VoucherLine &l : VoucherDetail(db, kind, grouping, range, k.value(0)))
            row(ReportRow{{l.id, l.date, l.billNo, l.zbBillNo, l.item, l.amount, l.handler, l.maker,
                           l.account, l.memo},
                          static_cast<int>(kind)});
    };
    d->open = [kind](const DataGrid &grid, int row, QWidget *window) {
        const QString id = grid.cells(1, row).trimmed();
        if (id.isEmpty())
            return;
        if (kind == VoucherKind::Income)
            OpenIncomeVoucher(window, id);
        else
            OpenExpenseVoucher(window, id);
    };
    return d;
}

} // namespace

ReportSummaryDef VoucherSummaryDef(VoucherKind kind)
{
    const VoucherTexts t = textsOf(kind);
    const QString word = QString::fromUtf8(t.word);
    ReportSummaryDef s;
    s.formClass = kind == VoucherKind::Income ? QStringLiteral("TfrmRptFinance02")
                                              : QStringLiteral("TfrmRptFinance03");
    s.title = word + QStringLiteral("统计表");
    s.exportRight = t.openRight + 3;
    s.exportMemo = QStringLiteral("报表查询");
    s.filters = {{QStringLiteral("edstyle"),
                  QStringLiteral("lstyle"),
                  QStringLiteral("项目:"),
                  [kind](Db &db) { return VoucherKeys(db, kind, VoucherGrouping::Item); },
                  {}},
                 {QStringLiteral("edjingshou"),
                  QStringLiteral("ljingshou"),
                  QStringLiteral("经手:"),
                  [kind](Db &db) { return VoucherKeys(db, kind, VoucherGrouping::Handler); },
                  {}}};
    // One loop builds both views: byItem selects the view by item, and otherwise the view by
    // handler.
    for (const VoucherGrouping g : {VoucherGrouping::Item, VoucherGrouping::Handler}) {
        const bool byItem = g == VoucherGrouping::Item;
        ReportView v;
        v.radioName = byItem ? QStringLiteral("rbstyle") : QStringLiteral("rbjingshou");
        v.radioCaption = byItem ? QStringLiteral("按项目统计") : QStringLiteral("按经手入统计");
        // Both filters apply to both views: f.value(0) is the item and f.value(1) is the handler.
        v.filters = {0, 1};
        // Each view hides the other grouping's column, and labelColumn and drillColumns follow the
        // column left visible (1 for item, 2 for handler).
        v.columns = {{word + QStringLiteral("项目"), C::Text, false, !byItem},
                     {"经手入", C::Text, false, byItem},
                     {"合计金额", C::Amount, true},
                     {"明细报表", C::Button}};
        v.labelColumn = byItem ? 1 : 2;
        v.drillColumns = {byItem ? 1 : 2};
        v.rows = [kind, g](Db &db, const DateRange &range, const QStringList &f, const auto &row) {
            for (const VoucherGroupRow &r :
                 VoucherSummary(db, kind, g, range, f.value(0), f.value(1)))
                row(ReportRow{g == VoucherGrouping::Item
                                  ? std::vector<QVariant>{r.key, QString(), r.amount}
                                  : std::vector<QVariant>{QString(), r.key, r.amount},
                              0});
        };
        v.detail = voucherDetail(kind, g);
        s.views.push_back(std::move(v));
    }
    return s;
}

TfrmRptVoucherStats::TfrmRptVoucherStats(VoucherKind kind, QWidget *parent)
    : TfrmReportSummary(VoucherSummaryDef(kind), parent)
{
    // Clicking a grouping searches at once, so the grid never shows rows of the other grouping's
    // columns.
    for (QRadioButton *rb : viewButtons)
        connect(rb, &QRadioButton::clicked, this, &TfrmReportSummary::sbsearchClick);
}

} // namespace vorda
