/*
 * Builds the definition of the sales profit statistics and the window that shows it.
 * SalesProfitSummaryDef sets up one customer filter box and one view with three text columns and
 * five numeric ones, whose rows are each row SalesProfitRows returns for the period. The
 * constructor hands this definition to TfrmReportSummary, then puts a hint label at the front of
 * the bar row.
 */
#include "reports/frmrptsale10.h"

#include "reports/ProfitReport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace vorda {

ReportSummaryDef SalesProfitSummaryDef()
{
    using C = ReportGridColumn;
    ReportSummaryDef s;
    s.formClass = QStringLiteral("TfrmRptSale10");
    s.title = QStringLiteral("销售利润统计表");
    s.exportRight = 115813;
    // The customer box is kept for a later use: it lists the customers and restricts nothing.
    s.filters = {{QStringLiteral("edcs"),
                  QStringLiteral("Label1"),
                  QStringLiteral("客户名称:"),
                  [](Db &db) {
                      // Each name is listed once, sorted by name, leaving out rows with FParentID
                      // 0 and hidden rows (FHide other than 0).
                      Query q = db.query(QStringLiteral(
                          "select distinct fname from picuslink where FParentID<>0 and "
                          "FHide=0 order by fname"));
                      QStringList names;
                      while (q.next())
                          names << q.text(0);
                      return names;
                  },
                  {}}};
    ReportView v;
    v.filters = {0};
    v.columns = {{"产品名称"}, {"规格"}, {"单位"}};
    // These five columns follow the three text ones, so 利润, the last of them, lands at column
    // index 7.
    for (const auto &[caption, kind] : {std::pair{"销售数量", C::Qty},
                                        {"销售金额", C::Amount},
                                        {"进仓数量", C::Qty},
                                        {"进仓金额", C::Amount},
                                        {"利润", C::Amount}}) {
        C column{QString::fromUtf8(caption), kind, true};
        column.zeroEmpty = true;
        v.columns.push_back(column);
    }
    // Index 1 is the 规格 column, the second of the three text columns.
    v.labelColumn = 1;
    v.sortable = false;
    v.formatOnDemand = true; // thousands of products: the cells shown are formatted
    // The unnamed filter-text argument is ignored, which is why the customer box narrows nothing;
    // each row is moved into the callback.
    v.rows = [](Db &db, const DateRange &range, const QStringList &, const auto &row) {
        for (ReportRow &r : SalesProfitRows(db, range))
            row(std::move(r));
    };
    v.readBeside = true;
    s.views = {std::move(v)};
    return s;
}

TfrmRptSale10::TfrmRptSale10(QWidget *parent) : TfrmReportSummary(SalesProfitSummaryDef(), parent)
{
    edcs->lineEdit()->setPlaceholderText(QStringLiteral("备用框(不可用)"));
    auto *hint =
        new QLabel(QStringLiteral("提示: 本报表取数自同一时间段内销售送货和成品入库的差额"), this);
    hint->setObjectName(QStringLiteral("Label2"));
    hint->setContentsMargins(6, 0, 6, 0);
    // Inserting at index 0 puts the hint before everything already in the bar row.
    barRow()->insertWidget(0, hint);
}

} // namespace vorda
