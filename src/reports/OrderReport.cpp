/*
 * Reads the order lines (cqorderbill) that count in a period, either handing each statement row to
 * a visitor as it is read or turning it into a ReportRow. EachOrderLine and EachOpenOrderLine
 * build the statements on the shared counting-lines filter; OrderLines and OpenOrderLines wrap
 * them with reportRow. The cells come from the select lists by position, so each select list must
 * keep the order of its cell enum in the header.
 */
#include "reports/OrderReport.h"

#include "base/RowReader.h"
#include "base/SqlValues.h"
#include "bills/OrderBill.h"

namespace vorda {

namespace {

// A linear scan over the two or three figure cells a caller passes.
bool isFigure(int cell, std::initializer_list<int> figures)
{
    for (int f : figures)
        if (f == cell)
            return true;
    return false;
}

// A line as a row: `figures` read as numbers, the other cells as texts.
ReportRow reportRow(const RowView &v, int cells, std::initializer_list<int> figures)
{
    ReportRow r;
    r.cells.reserve(cells);
    // Column i becomes cell i. For example, kOrderQty is 9 and fqty is the tenth selected column
    // (index 9), so it is read as a number.
    for (int i = 0; i < cells; ++i)
        r.cells.push_back(isFigure(i, figures) ? QVariant(v.number(i)) : QVariant(v.text(i)));
    return r;
}

} // namespace

void EachOrderLine(Db &db, const DateRange &range, const QString &condition, const Params &params,
                   const std::function<void(const RowView &line)> &line)
{
    // `condition` follows the counting filter, so it must start with " and"; its parameters go
    // after the counting ones, in the order its placeholders appear.
    const QString sql =
        QStringLiteral("select FInterID, FDate, FBillNo, FZBBillNo, fcs, fxinghao, fguige, "
                       "fcolor, fpack, fqty, ffenduan, funit, famount, fjhdate, fcompany, "
                       "fdescription, fcontractno, faddress, fmemo from cqorderbill") +
        CountingLinesWhere() + condition + QStringLiteral(" order by FDate, FInterID, FEntryID");
    EachRow(db, sql, CountingLinesParams(range) + params, line);
}

void OrderLines(Db &db, const DateRange &range, const QString &condition, const Params &params,
                const std::function<void(ReportRow &&row)> &row)
{
    EachOrderLine(db, range, condition, params, [&](const RowView &v) {
        row(reportRow(v, kOrderLineCellCount, {kOrderQty, kOrderAmount}));
    });
}

void EachOpenOrderLine(Db &db, const DateRange &range, const QString &customerFilter,
                       const std::function<void(const RowView &line)> &line)
{
    // Column 9 is fqty-FOutQty, which is kOpenLeftQty; fqty at 8 and famount at 10 are the other
    // figures.
    QString sql = QStringLiteral("select FInterID, FEntryID, fbillno, FDate, fcs, fxinghao, "
                                 "fguige, funit, fqty, fqty-FOutQty, famount, fjhdate, fzbbillno, "
                                 "FDescription from cqorderbill") +
                  CountingLinesWhere() + QStringLiteral(" and ") + OrderLineLeftToDeliver();
    // The counted lines leave void orders out already (and lines without a status, as every
    // report does): the open-line rule's test of the status would add nothing.
    Params params = CountingLinesParams(range);
    const QString typed = customerFilter.trimmed();
    // A blank or all-space filter adds no condition; otherwise its value is bound after the
    // counting parameters, matching the placeholder's place.
    if (!typed.isEmpty()) {
        sql += QStringLiteral(" and ") + SqlLikeNoCase(QStringLiteral("fcs"));
        params << LikeContains(typed);
    }
    sql += QStringLiteral(" order by FInterID, FEntryID");
    EachRow(db, sql, params, line);
}

void OpenOrderLines(Db &db, const DateRange &range, const QString &customerFilter,
                    const std::function<void(ReportRow &&row)> &row)
{
    EachOpenOrderLine(db, range, customerFilter, [&](const RowView &v) {
        row(reportRow(v, kOpenOrderCellCount, {kOpenQty, kOpenLeftQty, kOpenAmount}));
    });
}

} // namespace vorda
