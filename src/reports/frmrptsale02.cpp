/*
 * Builds the product sales report, plus the product key fields that the other product reports
 * reuse. ProductKeyFields makes a name combo, whose second callback narrows the sizes to that
 * name's, and a size combo over every size, both reading the given table. ProductSaleSummaryDef
 * puts these fields on the summary and on its detail. The summary groups by description, name and
 * size, and the detail reads the sale lines that match a name and size.
 */
#include "reports/frmrptsale02.h"

#include "reports/frmrptsale01.h"

#include <memory>

namespace vorda {

// The order is fixed: the name is field 0 and the size field 1. Callers' filter indexes and
// k.value(0)/k.value(1) rely on it.
std::vector<ReportKeyField> ProductKeyFields(ReportTable table, const QString &nameLabel,
                                             const QString &guigeLabel)
{
    return {
        {QStringLiteral("edxinghao"), nameLabel, QStringLiteral("产品名称:"),
         [table](Db &db) { return ProductReportQuery(db, table).names(); },
         [table](Db &db, const QString &name) {
             // Given the name left in the combo, returns its sizes; the size field passes {} here,
             // so it narrows nothing.
             return ProductReportQuery(db, table).guigesOfNames(name);
         }},
        {QStringLiteral("edguige"),
         guigeLabel,
         QStringLiteral("规格:"),
         [table](Db &db) { return ProductReportQuery(db, table).guiges(); },
         {}},
    };
}

ReportSummaryDef ProductSaleSummaryDef()
{
    using C = ReportGridColumn;
    auto d = std::make_shared<ReportDetailDef>();
    d->formClass = QStringLiteral("TfrmRptSale02_Det");
    d->caption = QStringLiteral("产品销售明细表");
    d->keyFields =
        ProductKeyFields(ReportTable::Sales, QStringLiteral("lxinghao"), QStringLiteral("Label1"));
    // Rejects only when both keys are empty, and the problem points at field 0, the name; either
    // key alone passes.
    d->keyCheck = [](const QStringList &keys) {
        if (keys.value(0).isEmpty() && keys.value(1).isEmpty())
            return ReportKeyProblem{QStringLiteral("必须输入【产品名称】或者【规格】！"), 0};
        return ReportKeyProblem{};
    };
    d->exportRight = 115113;
    d->columns = SaleLineColumns();
    d->labelColumn = 5;
    d->mergeFrom = 3;
    d->mergeCount = 2;
    // Both keys always apply: a name with an empty size lists the lines without one.
    d->lines = [](Db &db, const DateRange &range, const QStringList &k, const auto &line) {
        const ProductLineMatch match =
            ProductLinesOf(db, ReportTable::Sales, k.value(0), k.value(1));
        EachSaleLine(db, range, match.condition, match.params, {}, line);
    };
    d->lineKeyColumn = kSaleLineKindColumn;
    d->billKinds = SaleBillKinds();

    ReportSummaryDef s;
    s.formClass = QStringLiteral("TfrmRptSale02");
    s.title = QStringLiteral("产品销售汇总表");
    s.exportRight = 115113;
    // The summary's size label is "lguige", while the detail uses "Label1".
    s.filters =
        ProductKeyFields(ReportTable::Sales, QStringLiteral("lxinghao"), QStringLiteral("lguige"));
    ReportView v;
    // The view reads both filters: f.value(0) is the name, f.value(1) the size.
    v.filters = {0, 1};
    v.columns = {{"产品描述"},
                 {"产品名称"},
                 {"规格"},
                 {"数量", C::Qty, true},
                 {"金额", C::Amount, true},
                 {"利润", C::Amount, true},
                 {"明细报表", C::Button}};
    v.labelColumn = 1;
    v.rows = [](Db &db, const DateRange &range, const QStringList &f, const auto &row) {
        for (ReportRow &r :
             ProductReportQuery(db, ReportTable::Sales).summary(range, f.value(0), f.value(1)))
            row(std::move(r));
    };
    v.readBeside = true;
    // The detail covers every description of the product name and size.
    v.drillColumns = {2, 3};
    // With false, a row lacking a name or size still opens the detail, unlike the orders product
    // view; the detail's key check then needs at least one of the two.
    v.drillNeedsEvery = false;
    v.detail = std::move(d);
    s.views = {std::move(v)};
    return s;
}

TfrmRptSale02::TfrmRptSale02(QWidget *parent) : TfrmReportSummary(ProductSaleSummaryDef(), parent)
{
}

} // namespace vorda
