/*
 * Builds the sales order report with three views chosen by radio button over the order lines: open
 * lines, a summary per customer and a summary per product. The two summaries each drill into their
 * own detail. orderDetail holds what both details share, and byCustomerDetail and byProductDetail
 * add the key fields, key check and line reader. The summary has three filters, customer then
 * product name and size, and each view picks its own by index. OrderBillKinds lists the single
 * bill kind that the details link to.
 */
#include "reports/frmrptsale07.h"

#include "reports/OrderReport.h"
#include "reports/ProductReport.h"
#include "reports/frmrptsale02.h"

#include <memory>

namespace vorda {

namespace {

using C = ReportGridColumn;

// The first twelve columns match SaleLineColumns, so the details' labelColumn 5 and merge from 3
// over 2 columns land on the same fields; it has 19 columns in all.
const std::vector<ReportGridColumn> &orderLineColumns()
{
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
        {"金额", C::Amount, true},
        {"交货日期"},
        {"进货厂家"},
        {"说明"},
        {"合同号"},
        {"送货地址"},
        {"备注"},
    };
    return columns;
}

std::shared_ptr<ReportDetailDef> orderDetail(const char *formClass, const char *caption)
{
    auto d = std::make_shared<ReportDetailDef>();
    // Class names are ASCII, so Latin-1 is enough; captions hold Chinese text and go through
    // UTF-8.
    d->formClass = QString::fromLatin1(formClass);
    d->caption = QString::fromUtf8(caption);
    d->exportRight = 115613;
    d->columns = orderLineColumns();
    d->labelColumn = 5;
    d->mergeFrom = 3;
    d->mergeCount = 2;
    d->billKinds = OrderBillKinds();
    return d;
}

std::shared_ptr<ReportDetailDef> byCustomerDetail()
{
    auto d = orderDetail("TfrmRptSale07_Det", "销售订单明细表(按客户)");
    d->keyFields = {
        {QStringLiteral("edcs"),
         QStringLiteral("lc"),
         QStringLiteral("客户名称:"),
         [](Db &db) { return SaleReportQuery(db, SaleKey::Customer, ReportTable::Orders).keys(); },
         {}}};
    d->keyCheck = KeyRequired(QStringLiteral("客户名称"));
    d->lines = [](Db &db, const DateRange &range, const QStringList &k, const auto &line) {
        // The condition is appended with a single parameter, the customer; the key check has
        // already refused an empty one.
        EachOrderLine(db, range, QStringLiteral(" and fcs=?"), {k.value(0)}, line);
    };
    return d;
}

std::shared_ptr<ReportDetailDef> byProductDetail()
{
    auto d = orderDetail("TfrmRptSale07_Det_2", "销售订单明细表(按产品)");
    d->keyFields =
        ProductKeyFields(ReportTable::Orders, QStringLiteral("lxinghao"), QStringLiteral("lguige"));
    // Unlike the sales product detail, both keys are required, and each problem points at its own
    // field, 0 for the name and 1 for the size.
    d->keyCheck = [](const QStringList &keys) {
        if (keys.value(0).isEmpty())
            return ReportKeyProblem{QStringLiteral("必须输入【产品名称】！"), 0};
        if (keys.value(1).isEmpty())
            return ReportKeyProblem{QStringLiteral("必须输入【规格】！"), 1};
        return ReportKeyProblem{};
    };
    d->lines = [](Db &db, const DateRange &range, const QStringList &k, const auto &line) {
        const ProductLineMatch match =
            ProductLinesOf(db, ReportTable::Orders, k.value(0), k.value(1));
        EachOrderLine(db, range, match.condition, match.params, line);
    };
    return d;
}

} // namespace

const std::vector<ReportBillKind> &OrderBillKinds()
{
    // One kind, id 0, opening TfrmOrderBill under right 110110.
    static const std::vector<ReportBillKind> kinds = {{0, "TfrmOrderBill", 110110, "销售订单"}};
    return kinds;
}

ReportSummaryDef OrderSummaryDef()
{
    ReportSummaryDef s;
    s.formClass = QStringLiteral("TfrmRptSale07");
    s.title = QStringLiteral("销售订单统计表");
    // The title has its own indent, and the caption carries a leading space of its own.
    s.titleIndent = QStringLiteral("   ");
    s.caption = QStringLiteral(" 销售订单统计表");
    s.exportRight = 115613;
    // The customer is filter 0, so the product fields appended below become 1 (name) and 2 (size).
    s.filters = {
        {QStringLiteral("edcs"),
         QStringLiteral("lcs"),
         QStringLiteral("客户名称:"),
         [](Db &db) { return SaleReportQuery(db, SaleKey::Customer, ReportTable::Orders).keys(); },
         {}}};
    for (ReportKeyField &f : ProductKeyFields(ReportTable::Orders, QStringLiteral("lxinghao"),
                                              QStringLiteral("lguige")))
        s.filters.push_back(std::move(f));

    ReportView open;
    open.radioName = QStringLiteral("rbnosale");
    open.radioCaption = QStringLiteral("未送货订单列表");
    // The open-lines view uses only the customer filter, read as f.value(0).
    open.filters = {0};
    open.columns = {{"FInterID", C::Text, false, true},
                    {"FEntryID", C::Text, false, true},
                    {"订单号码"},
                    {"订单日期", C::Centred},
                    {"客户名称"},
                    {"产品名称"},
                    {"规格"},
                    {"单位", C::Centred},
                    {"订单数量", C::Plain, true},
                    {"未送货数量", C::Plain, true},
                    {"订单金额", C::Plain, true},
                    {"交货日期", C::Centred},
                    {"自编单号"},
                    {"备注"}};
    open.labelColumn = 1;
    // A year's open lines (tens of thousands) are kept as read; a click on a caption sorts them.
    open.lines = [](Db &db, const DateRange &range, const QStringList &f, const auto &line) {
        EachOpenOrderLine(db, range, f.value(0), line);
    };

    ReportView byCustomer;
    byCustomer.radioName = QStringLiteral("rbcs");
    byCustomer.radioCaption = QStringLiteral("按客户");
    byCustomer.filters = {0};
    byCustomer.columns = {{"客户名称"},
                          {"数量", C::Qty, true},
                          {"金额", C::Amount, true},
                          {"利润", C::Amount, true},
                          {"明细报表", C::Button}};
    byCustomer.rows = [](Db &db, const DateRange &range, const QStringList &f, const auto &row) {
        for (ReportRow &r :
             SaleReportQuery(db, SaleKey::Customer, ReportTable::Orders).summary(range, f.value(0)))
            row(std::move(r));
    };
    byCustomer.readBeside = true;
    byCustomer.drillColumns = {1};
    byCustomer.detail = byCustomerDetail();

    ReportView byProduct;
    byProduct.radioName = QStringLiteral("rbitem");
    byProduct.radioCaption = QStringLiteral("按产品");
    // Picks the name and size, indexes 1 and 2 of s.filters, which the rows read as f.value(0) and
    // f.value(1).
    byProduct.filters = {1, 2};
    byProduct.columns = {{"产品描述"},
                         {"产品名称"},
                         {"规格"},
                         {"数量", C::Qty, true},
                         {"金额", C::Amount, true},
                         {"利润", C::Amount, true},
                         {"明细报表", C::Button}};
    byProduct.rows = [](Db &db, const DateRange &range, const QStringList &f, const auto &row) {
        for (ReportRow &r :
             ProductReportQuery(db, ReportTable::Orders).summary(range, f.value(0), f.value(1)))
            row(std::move(r));
    };
    byProduct.readBeside = true;
    // A product without a name or without a size opens no detail.
    byProduct.drillColumns = {2, 3};
    // This matches byProductDetail's check, which needs both the name and the size.
    byProduct.drillNeedsEvery = true;
    byProduct.detail = byProductDetail();

    // Only the open-lines view sets grouping off; the two summaries keep the default.
    open.grouping = false;
    // A year's order lines (tens of thousands) group by the same plan in either work memory of
    // PostgreSQL: the session's spares the two round trips of setting the server's.
    byCustomer.sessionWorkMem = true;
    byProduct.sessionWorkMem = true;
    s.views = {std::move(open), std::move(byCustomer), std::move(byProduct)};
    s.initialView = kOrdersByCustomerView;
    return s;
}

// The definition is built fresh for each window and handed to the report base.
TfrmRptSale07::TfrmRptSale07(QWidget *parent) : TfrmReportSummary(OrderSummaryDef(), parent) {}

} // namespace vorda
