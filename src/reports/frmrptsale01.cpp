#include "reports/frmrptsale01.h"

namespace vorda {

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

ReportSummaryDef SaleSummaryDef(SaleKey key, const QString &formClass, const QString &title,
                                const QString &keyName, const QString &detailCaption,
                                int exportRight)
{
    using C = ReportGridColumn;
    ReportSummaryDef s;
    s.formClass = formClass;
    s.title = title;
    s.keyName = keyName;
    s.exportRight = exportRight;
    s.columns = {{keyName},
                 {"数量", C::Qty, true},
                 {"金额", C::Amount, true},
                 {"利润", C::Amount, true},
                 {"明细报表", C::Button}};
    s.labelColumn = 1;
    s.keys = [key](Db &db) { return SaleReportQuery(db, key).keys(); };
    s.rows = [key](Db &db, const DateRange &range, const QString &filter, const auto &row) {
        for (ReportRow &r : SaleReportQuery(db, key).summary(range, filter))
            row(std::move(r));
    };
    ReportDetailDef &d = s.detail;
    d.formClass = formClass + QStringLiteral("_Det");
    d.caption = detailCaption;
    d.keyName = keyName;
    d.exportRight = exportRight;
    d.columns = SaleLineColumns();
    d.labelColumn = 5;
    d.mergeFrom = 3;
    d.mergeCount = 2;
    d.keys = s.keys;
    d.rows = [key](Db &db, const DateRange &range, const QString &keyValue, const auto &row) {
        SaleReportQuery(db, key).lines(range, keyValue, row);
    };
    d.billKinds = SaleBillKinds();
    return s;
}

TfrmRptSale01::TfrmRptSale01(QWidget *parent)
    : TfrmReportSummary(SaleSummaryDef(SaleKey::Customer, QStringLiteral("TfrmRptSale01"),
                                       QStringLiteral("客户销售汇总表"), QStringLiteral("客户名称"),
                                       QStringLiteral("客户销售明细表"), 115013),
                        parent)
{
}

} // namespace vorda
