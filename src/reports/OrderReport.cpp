#include "reports/OrderReport.h"

#include "base/RowReader.h"
#include "base/SqlValues.h"
#include "bills/OrderBill.h"

namespace vorda {

namespace {

bool isFigure(int cell, std::initializer_list<int> figures)
{
    for (int f : figures)
        if (f == cell)
            return true;
    return false;
}

void readRows(Db &db, const QString &sql, const Params &params, int cells,
              std::initializer_list<int> figures, const std::function<void(ReportRow &&row)> &row)
{
    EachRow(db, sql, params, [&](const RowView &v) {
        ReportRow r;
        r.cells.reserve(cells);
        for (int i = 0; i < cells; ++i)
            r.cells.push_back(isFigure(i, figures) ? QVariant(v.number(i)) : QVariant(v.text(i)));
        row(std::move(r));
    });
}

} // namespace

void OrderLines(Db &db, const DateRange &range, const QString &condition, const Params &params,
                const std::function<void(ReportRow &&row)> &row)
{
    const QString sql =
        QStringLiteral("select FInterID, FDate, FBillNo, FZBBillNo, fcs, fxinghao, fguige, "
                       "fcolor, fpack, fqty, ffenduan, funit, famount, fjhdate, fcompany, "
                       "fdescription, fcontractno, faddress, fmemo from cqorderbill") +
        CountingLinesWhere() + condition + QStringLiteral(" order by FDate, FInterID, FEntryID");
    readRows(db, sql, CountingLinesParams(range) + params, kOrderLineCellCount,
             {kOrderQty, kOrderAmount}, row);
}

void OpenOrderLines(Db &db, const DateRange &range, const QString &customerFilter,
                    const std::function<void(ReportRow &&row)> &row)
{
    QString sql = QStringLiteral("select FInterID, FEntryID, fbillno, FDate, fcs, fxinghao, "
                                 "fguige, funit, fqty, fqty-FOutQty, famount, fjhdate, fzbbillno, "
                                 "FDescription from cqorderbill") +
                  CountingLinesWhere() + QStringLiteral(" and ") + OpenOrderLineCondition();
    Params params = CountingLinesParams(range) + OpenOrderLineParams();
    const QString typed = customerFilter.trimmed();
    if (!typed.isEmpty()) {
        sql += QStringLiteral(" and ") + SqlLikeNoCase(QStringLiteral("fcs"));
        params << LikeContains(typed);
    }
    sql += QStringLiteral(" order by FInterID, FEntryID");
    readRows(db, sql, params, kOpenOrderCellCount, {kOpenQty, kOpenLeftQty, kOpenAmount}, row);
}

} // namespace vorda
