#pragma once
// What the pick dialogs share apart from their widgets: the lines a dialog lists, and the test
// that the ticked lines belong to one customer.
//
// A pick dialog lists the open lines of one kind of bill for a period, grouped by bill, each line
// with a tick box; the user ticks lines of one customer and the caller takes them over into a
// bill of its own.

#include "base/Db.h"
#include "base/RowReader.h"
#include "base/SaveStamp.h"

#include <QStringList>

#include <vector>

namespace vorda {

// How a listed value is shown in its cell.
enum class PickShow : quint8 {
    Text,             // as stored
    Masked,           // through the field's mask
    MaskedUnlessZero, // through the field's mask, empty when 0 (or NULL)
    PlainUnlessZero,  // its shortest form (FloatToStr), empty when 0 (or NULL)
};

struct PickField {
    QString name; // the grid field the value fills (FindGridCol)
    PickShow show = PickShow::Text;
    QString mask;
};

// The lines of a pick dialog in list order, one value per field, kept compactly: the texts of
// every line in one UTF-16 pool, the figures in one array. A cell is formatted only when the
// grid shows, exports or reads it, so listing a year costs reading its rows.
class PickListing {
public:
    PickListing() = default;
    // `interIdField` names the bill of a line (a new bill begins where it changes), `statusField`
    // its status (the row colour; -1: none).
    PickListing(std::vector<PickField> fields, int interIdField = 0, int statusField = -1);
    ~PickListing();
    PickListing(PickListing &&) = default;
    PickListing &operator=(PickListing &&) = default;

    const std::vector<PickField> &fields() const { return fields_; }
    size_t size() const { return lines_; }
    bool empty() const { return lines_ == 0; }

    // The bills of the lines as listed are kept from here on: each bill's save stamp from column
    // `stampColumn` of its first line's row (a column after the fields) and its number from the
    // field `numberField`. What a pick of their lines takes over (ShownIn::Pick).
    void keepBills(int stampColumn, int numberField);
    // The bill `id` as listed; no stamp and no number when none of its lines is listed.
    ShownBill listedBill(qint64 id) const;
    // Every bill as listed, in list order.
    const std::vector<ShownBill> &listedBills() const { return bills_; }

    // Appends a line read from a result whose columns are the fields, in order.
    void addLine(const RowView &row);
    // Appends a line of values, one per field: a text for a Text field, a number (double) for
    // the others.
    void addLine(const std::vector<QVariant> &values);

    // The cell of field `field` of line `line` as the grid shows it.
    QString cell(size_t line, int field) const;
    // The number the cell shows, as StrToNum reads the cell (0 for an empty cell): the sums of a
    // pick grid are sums of what the user sees.
    double shownNumber(size_t line, int field) const;
    QString interId(size_t line) const { return cell(line, interIdField_); }
    bool sameBill(size_t a, size_t b) const { return sameValue(a, b, interIdField_); }
    QString status(size_t line) const
    {
        return statusField_ < 0 ? QString() : cell(line, statusField_);
    }
    bool sameStatus(size_t a, size_t b) const { return sameValue(a, b, statusField_); }
    // Whether two lines hold the same value in the field (false for a field that is not there).
    bool sameValue(size_t a, size_t b, int field) const;

private:
    struct Slot {
        bool figure;
        int index;    // into the line's texts or figures
        int decimals; // of the mask; -1 when the text decides (no mask)
        double scale;
    };
    std::pair<quint32, quint32> textSpan(size_t line, int index) const;
    double figure(size_t line, int index) const { return figures_[line * figureCount_ + index]; }
    void appendText(const QString &text);

    std::vector<PickField> fields_;
    std::vector<Slot> slots_;
    int textCount_ = 0;
    int figureCount_ = 0;
    int interIdField_ = 0;
    int statusField_ = -1;
    size_t lines_ = 0;
    std::vector<char16_t> pool_;
    std::vector<quint32> ends_; // end of each text in the pool, line by line
    std::vector<double> figures_;
    int stampColumn_ = -1;
    int numberField_ = -1;
    std::vector<ShownBill> bills_; // in list order, one per bill
};

// How many different customers (fcs) the bills `interIds` of the table have; ids that are no
// number are passed over. `table` is a program constant. Any number of ids.
int DistinctBillCustomers(Db &db, const QString &table, const QStringList &interIds);

// A stored number as a pick grid shows it: through the mask, or empty when it is 0 (or NULL).
QString MaskedUnlessZero(const QVariant &value, const QString &mask);
// A stored number as plain text (its shortest form), or empty when it is 0 (or NULL).
QString PlainUnlessZero(const QVariant &value);

} // namespace vorda
