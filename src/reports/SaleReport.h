#pragma once
// The sales reports' queries: net figures of the sales lines (delivery notes less returns,
// whose quantities and amounts are stored negative) by one key, and the lines behind one key.
//
// Lines of void bills never count; every other status does. A line's profit is
// fqty × (fprice − fgrcb), the group's profit the sum of its lines' profits.

#include "reports/ReportRows.h"

#include <QStringList>

#include <functional>

namespace vorda {

// The keys the sales reports group by: columns of cqsalebill, never typed text.
enum class SaleKey {
    Customer,    // fcs
    Salesperson, // fyewuyuan
    Driver,      // fsiji
    Vehicle,     // fchepai
};
QString SaleKeyColumn(SaleKey key);

// The cells of a sales line, in the order of the detail windows' columns 1 to 25.
enum SaleLineCell {
    kLineInterId,
    kLineDate,
    kLineBillNo,
    kLineZbBillNo,
    kLineCustomer,
    kLineXinghao,
    kLineGuige,
    kLineColor,
    kLinePack,
    kLineQty,
    kLineFenduan,
    kLineUnit,
    kLinePrice,
    kLineAmount,
    kLineProfit,
    kLineCompany,
    kLineDescription,
    kLineInvoice,
    kLineInvoiceNo,
    kLineContractNo,
    kLineAddress,
    kLineMemo,
    kLineZhidan,
    kLineJingshou,
    kLineYewuyuan,
    kSaleLineCellCount
};

class SaleReportQuery {
public:
    SaleReportQuery(Db &db, SaleKey key) : db_(db), key_(key) {}

    // Every key value that occurs in any line (void bills and returns included), in ascending
    // order, without NULL. Walked value by value along the key's index, so a long history
    // costs one index probe per distinct value rather than a scan of every line.
    QStringList keys() const;

    // One row per key value with lines in the period: the key (QString), then the net quantity,
    // amount and profit (double). `filter` (trimmed; empty: every key) keeps the key values
    // that contain it, letters in any case, every character as typed.
    std::vector<ReportRow> summary(const DateRange &range, const QString &filter) const;

    // The lines of exactly the key value in the period, by date, bill and line, each with its
    // bill's FType; `row` is called once per line.
    void lines(const DateRange &range, const QString &keyValue,
               const std::function<void(ReportRow &&row)> &row) const;

private:
    Db &db_;
    SaleKey key_;
};

} // namespace vorda
