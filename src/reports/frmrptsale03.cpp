/*
 * Builds both cross tables from one function. The group picks the form class, filters and five
 * leading columns, and then the four figure columns shared by both are appended. Rows are read in
 * parts by CrossRowsInParts, rounded with the system's quantity and amount settings, and the stop
 * check lets a long read end early.
 */
#include "reports/frmrptsale03.h"

#include "base/SysParas.h"
#include "reports/SaleReport.h"
#include "reports/frmrptsale02.h"

namespace vorda {

ReportSummaryDef CrossSummaryDef(CrossGroup group)
{
    using C = ReportGridColumn;
    // Any group other than Customer builds the product-customer table.
    const bool byCustomer = group == CrossGroup::Customer;
    ReportSummaryDef s;
    ReportView v;
    if (byCustomer) {
        s.formClass = QStringLiteral("TfrmRptSale03");
        s.title = QStringLiteral("客户-产品销售统计表");
        s.exportRight = 115213;
        s.filters = {{QStringLiteral("edcs"),
                      QStringLiteral("lcscaption"),
                      QStringLiteral("客户名称:"),
                      [](Db &db) { return SaleReportQuery(db, SaleKey::Customer).keys(); },
                      {}}};
        v.filters = {0};
        v.columns = {
            {"客户名称", C::Text, false, true}, {"客户名称"}, {"产品描述"}, {"产品名称"}, {"规格"}};
    } else {
        s.formClass = QStringLiteral("TfrmRptSale04");
        s.title = QStringLiteral("产品-客户销售统计表");
        s.exportRight = 115313;
        s.filters = ProductKeyFields(ReportTable::Sales, QStringLiteral("lxinghao"),
                                     QStringLiteral("lguige"));
        v.filters = {0, 1};
        v.columns = {
            {"产品描述", C::Text, false, true}, {"产品描述"}, {"产品名称"}, {"规格"}, {"客户名称"}};
    }
    // Both branches have five leading columns, so the figures sit at 5 to 8 in a nine-column view.
    v.columns.insert(v.columns.end(), {{"数量", C::Qty, true},
                                       {"单位", C::Centred},
                                       {"金额", C::Amount, true},
                                       {"利润", C::Amount, true}});
    v.labelColumn = 2;
    v.totalCaption = QStringLiteral("所有合计");
    // Rows stay in the order the parts deliver them, groups and their subtotal rows together.
    v.sortable = false;
    v.formatOnDemand = true; // hundreds of thousands of rows in a year
    // Read beside the window in parts of whole groups.
    v.parts = [group](Db &db, const DateRange &range, const QStringList &f, const auto &part,
                      const auto &checkStopped) {
        // The customer table has one filter, so f.value(1) is empty there; the product table
        // passes name and size.
        CrossRowsInParts(db, group, range, f.value(0), f.value(1), SysParas.qtyround,
                         SysParas.jineround, part, checkStopped);
    };
    s.views = {std::move(v)};
    return s;
}

TfrmRptSale03::TfrmRptSale03(QWidget *parent)
    : TfrmReportSummary(CrossSummaryDef(CrossGroup::Customer), parent)
{
}

TfrmRptSale04::TfrmRptSale04(QWidget *parent)
    : TfrmReportSummary(CrossSummaryDef(CrossGroup::Product), parent)
{
}

} // namespace vorda
