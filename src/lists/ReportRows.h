#pragma once
// What the report windows share apart from their widgets: the rows a report query returns, the
// default period of a report, and the decimals of its total row.
//
// A report query is a class of its own that takes plain values and a Db& and returns rows; the
// windows only format and show them. The rows are plain values: text cells as QString, figures
// as double, so the windows format each figure with the mask of its column.

#include "base/DateRange.h"
#include "base/Db.h"

#include "base/Numbers.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace vorda {

// One row of a report: its cells in column order (QString or double), and the kind of the bill
// behind it (FType of a sales line; 0 where a row stands for no one bill).
struct ReportCellStyle {
    int column = 0; // index into the row's cells (0 = the first column after the row numbers)
    bool bold = false;
    bool italic = false;
    std::optional<Rgb> background = std::nullopt; // none: the row's
    std::optional<Rgb> foreground = std::nullopt;
    Qt::Alignment alignment = {}; // empty: the column's
};

struct ReportRow {
    std::vector<QVariant> cells;
    int billType = 0;
    // The look of the row as a whole (a subtotal row's colour, a bold row) and of single cells.
    bool bold = false;
    std::optional<Rgb> background = std::nullopt;
    std::vector<ReportCellStyle> cellStyles = {};
    // A row that is not numbered (a subtotal row) shows no number in the row-number column; the
    // numbers are grid row numbers, so the numbered rows around it skip its number.
    bool numbered = true;
    // Counted in the total row. A subtotal row is not: the total is over the data rows only.
    bool inTotal = true;
};

// The look-back days of the default period: the parameter as a whole number. A text that is no
// whole number (or a negative one) gives the shipped default, 7, without a message: the windows
// open every time and the user sees the dates it chose.
int AutoSearchDays(const QString &parameter);
inline constexpr int kDefaultAutoSearchDays = 7;

// The period a report proposes on opening: today minus the look-back days to the last day of
// the current month.
DateRange DefaultReportRange(const QDate &today, const QString &autoSearchDay);

// RoundTo(value, decimals), the figure as a cell in a mask of that many decimals reads it;
// `scale` is 10 to the decimals (a negative `decimals`: the value as it is). A total adds up tens
// of thousands of them: where the scaled value lies clearly off the half, rounding it as a
// double gives the same figure without writing out its decimal digits.
double ShownFigure(double value, int decimals, double scale);

// A figure as a cell in `mask` shows it, read back (StrToNum of FormatFloat). A report reads
// back hundreds of thousands of them: a mask of digits, "," and "." alone rounds as RoundTo
// does (ShownFigure), without writing the text out.
class ShownInMask {
public:
    explicit ShownInMask(const QString &mask);
    double operator()(double value) const;

private:
    QString mask_;
    int decimals_;
    double scale_;
    bool plain_ = false;
};

// Decimals of a report's total row: the longer of the quantity and the unit-price masks, counted
// in characters, minus 2, and at least 2 ("#0.00" gives 3, "#,##0.00" gives 6).
int TotalDecimals(const QString &qtyMask, const QString &priceMask);

// The bounds of a period of whole days against a date column, as values bound to
// "col >= ? and col < ?": the first day, and the day after the last (see DateRange.h). A first
// day after the last yields nothing.
Params DayRangeParams(const DateRange &range);

// Appends a text to a pool of UTF-16 texts (a long result keeping its cells compactly), the
// pool growing by doubling rather than by what each text needs.
void AppendToTextPool(std::vector<char16_t> &pool, const QString &text);

// The line tables the reports and lists read: the same columns, the same counting rule.
enum class ReportTable {
    Sales,  // cqsalebill: delivery notes and returns
    Orders, // cqorderbill: sales orders
    Stock,  // cqstockbill: goods in and goods out
    // cqproduct: the products, for their name and size lists only
    Products,
};
QString ReportTableName(ReportTable table);

} // namespace vorda
