#pragma once
// The sales reports' queries: net figures of the sales lines (delivery notes less returns,
// whose quantities and amounts are stored negative) by one key, and the lines behind one key.
//
// Lines of void bills never count; every other status does. A line's profit is
// fqty × (fprice − fgrcb), the group's profit the sum of its lines' profits.

#include "base/RowReader.h"
#include "lists/ReportRows.h"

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


// The lines that count in a period: " where" + not void + dated within it (half-open on whole
// days), and its values.
QString CountingLinesWhere();
Params CountingLinesParams(const DateRange &range);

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
    kSaleLineCellCount,
    // The driver and vehicle details add the line's driver, and the vehicle details its plate.
    kLineSiji = kSaleLineCellCount,
    kLineChepai,
};

// The sales lines in the period that also meet `condition` (" and …" with its values bound),
// by date, bill and line, each with its bill's FType; `extra` columns (program constants) are
// added after the 25 cells.
void SaleLines(Db &db, const DateRange &range, const QString &condition, const Params &params,
               const QStringList &extra, const std::function<void(ReportRow &&row)> &row);
// The same lines as the statement reads them: the 25 cells in order, the FType in column
// kSaleLineKindColumn and the `extra` columns after it.
inline constexpr int kSaleLineKindColumn = kSaleLineCellCount;
void EachSaleLine(Db &db, const DateRange &range, const QString &condition, const Params &params,
                  const QStringList &extra, const std::function<void(const RowView &line)> &line);

class SaleReportQuery {
public:
    SaleReportQuery(Db &db, SaleKey key, ReportTable table = ReportTable::Sales)
        : db_(db), key_(key), table_(table)
    {
    }

    // Every key value that occurs in any line (void bills and returns included), in ascending
    // order, without NULL. Walked value by value along the key's index, so a long history
    // costs one index probe per distinct value rather than a scan of every line. With
    // `emptyItem`, lines without a value (NULL or empty) give one empty item in front.
    QStringList keys(bool emptyItem = false) const;

    // One row per key value with lines in the period: the key (QString), then the net quantity,
    // amount and profit (double). `filter` (trimmed; empty: every key) keeps the key values
    // that contain it, letters in any case, every character as typed.
    std::vector<ReportRow> summary(const DateRange &range, const QString &filter) const;

    // The lines of exactly the key value in the period, by date, bill and line, each with its
    // bill's FType; `row` is called once per line. The driver's lines add kLineSiji, the
    // vehicle's kLineSiji and kLineChepai.
    void lines(const DateRange &range, const QString &keyValue,
               const std::function<void(ReportRow &&row)> &row) const;
    // The same lines as the statement reads them (EachSaleLine).
    void eachLine(const DateRange &range, const QString &keyValue,
                  const std::function<void(const RowView &line)> &line) const;

private:
    Db &db_;
    SaleKey key_;
    ReportTable table_;
};

} // namespace vorda
