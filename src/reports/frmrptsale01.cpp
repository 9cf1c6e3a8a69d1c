/*
 * Builds the sales-by-key reports from one table of rows. SaleKeyReportOf finds the row for a key,
 * and SaleSummaryDef turns it into a summary view with a drill-down detail, both over the same key
 * list. TfrmSaleKeyReport hands the finished definition to the report base. Every detail starts
 * from SaleLineColumns, and the driver and vehicle reports append their own columns to it.
 */
#include "reports/frmrptsale01.h"

#include <memory>

namespace vorda {

// Function-local static, built on the first call and returned by reference, so every caller shares
// one vector; SaleSummaryDef copies it before appending.
const std::vector<ReportGridColumn> &SaleLineColumns()
{
    using C = ReportGridColumn;
    static const std::vector<ReportGridColumn> columns = {
        {"ID", C::Text, false, true},
        {"日期"},
        {"单号"},
        {"自编单号"},
        {"客户名称"},
        {"产品名称"},
        {"规格"},
        {"颜色", C::Text, false, true},
        {"包装", C::Text, false, true},
        {"数量", C::Qty, true},
        {"分段", C::Text, false, true},
        {"单位", C::Centred},
        {"单价", C::Price},
        {"金额", C::Amount, true},
        {"利润", C::Amount, true},
        {"进货厂家"},
        {"说明"},
        {"开票状态"},
        {"发票号"},
        {"合同号"},
        {"送货地址"},
        {"备注"},
        {"制单"},
        {"经手"},
        {"业务员"},
    };
    return columns;
}

const std::vector<SaleKeyReport> &SaleKeyReports()
{
    // Only the customer row sets emptyItem false. Its place at the front also makes it
    // SaleKeyReportOf's fallback.
    static const std::vector<SaleKeyReport> reports = {
        {SaleKey::Customer, "TfrmRptSale01", "客户销售汇总表", "客户名称", "edcs",
         "客户名称:", "客户销售明细表", "客户名称:", "客户名称", 115013, "SpeedButton1", false},
        {SaleKey::Salesperson, "TfrmRptSale20", "业务员销售汇总表", "业务员", "edyewuyuan",
         "业务员:", "业务员销售明细表", "业  务  员:", "业务员", 116113, "SpeedButton1", true},
        {SaleKey::Driver, "TfrmRptSale21", "司机送货汇总表", "司机姓名", "edsiji",
         "司机姓名:", "司机送货明细表", "司机姓名:", "司机姓名", 116213, "SpeedButton1", true},
        {SaleKey::Vehicle, "TfrmRptSale22", "车号送货汇总表", "车牌号码", "edchehao",
         "车牌号码:", "车号送货明细表", "车牌号码:", "车牌号码", 116313, "btnclose", true},
    };
    return reports;
}

const SaleKeyReport &SaleKeyReportOf(SaleKey key)
{
    for (const SaleKeyReport &r : SaleKeyReports())
        if (r.key == key)
            return r;
    // A key with no row gets the customer report rather than an error; the static list holds four
    // rows, so front() is never taken from an empty vector.
    return SaleKeyReports().front();
}

ReportSummaryDef SaleSummaryDef(const SaleKeyReport &report)
{
    using C = ReportGridColumn;
    const auto u = [](const char *text) { return QString::fromUtf8(text); };
    const SaleKey key = report.key;
    const bool emptyItem = report.emptyItem;
    // The one key source serves both the summary filter and the detail key field. It captures key
    // and emptyItem by value, so it does not depend on the row staying alive.
    const ReportKeySource keys = [key, emptyItem](Db &db) {
        return SaleReportQuery(db, key).keys(emptyItem);
    };

    auto d = std::make_shared<ReportDetailDef>();
    d->formClass = u(report.formClass) + QStringLiteral("_Det");
    d->caption = u(report.detailCaption);
    d->keyFields = {{u(report.combo), QStringLiteral("lc"), u(report.detailLabel), keys, {}}};
    d->keyCheck = KeyRequired(u(report.keyName));
    d->closeName = u(report.closeName);
    d->exportRight = report.exportRight;
    d->columns = SaleLineColumns();
    // Appending at the end leaves labelColumn 5 and the merge from 3 over 2 columns pointing at
    // the same places: vehicle details have 27 columns, driver 26, the others 25.
    if (key == SaleKey::Driver || key == SaleKey::Vehicle)
        d->columns.push_back({"司机"});
    if (key == SaleKey::Vehicle)
        d->columns.push_back({"车牌号码"});
    d->labelColumn = 5;
    d->mergeFrom = 3;
    d->mergeCount = 2;
    // The detail has a single key field; QStringList::value returns an empty string when the list
    // is shorter, instead of failing.
    d->lines = [key](Db &db, const DateRange &range, const QStringList &k, const auto &line) {
        SaleReportQuery(db, key).eachLine(range, k.value(0), line);
    };
    d->lineKeyColumn = kSaleLineKindColumn;
    d->billKinds = SaleBillKinds();

    ReportSummaryDef s;
    s.formClass = u(report.formClass);
    s.title = u(report.title);
    s.exportRight = report.exportRight;
    s.filters = {{u(report.combo), QStringLiteral("lcscaption"), u(report.summaryLabel), keys, {}}};
    ReportView v;
    v.filters = {0};
    v.columns = {{u(report.keyCaption)},
                 {"数量", C::Qty, true},
                 {"金额", C::Amount, true},
                 {"利润", C::Amount, true},
                 {"明细报表", C::Button}};
    v.labelColumn = 1;
    v.rows = [key](Db &db, const DateRange &range, const QStringList &filters, const auto &row) {
        for (ReportRow &r : SaleReportQuery(db, key).summary(range, filters.value(0)))
            row(std::move(r));
    };
    v.readBeside = true;
    // Both drillColumns and labelColumn point at column 1 here.
    v.drillColumns = {1};
    v.detail = std::move(d);
    s.views = {std::move(v)};
    return s;
}

TfrmSaleKeyReport::TfrmSaleKeyReport(SaleKey key, QWidget *parent)
    : TfrmReportSummary(SaleSummaryDef(SaleKeyReportOf(key)), parent)
{
}

} // namespace vorda
