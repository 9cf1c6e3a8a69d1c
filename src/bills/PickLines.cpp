/*
 * Keeps the rows of a pick dialog in flat buffers, formats cells on demand and counts the distinct
 * customers of a set of bills. A PickListing stores each line's texts back to back in one UTF-16
 * pool, with an end offset per text, and its numbers in one figures array. Both are indexed by
 * line times the per-line count plus the slot index. A new listing takes the emptied buffers the
 * last destroyed listing of the same thread left behind, and gives its own back on destruction, so
 * repeated refreshes reuse memory.
 */
#include "bills/PickLines.h"

#include "base/Numbers.h"
#include "base/SqlValues.h"
#include "lists/ReportRows.h"

#include <QSet>

#include <cmath>

namespace vorda {

namespace {

// Ids bound in one statement: well inside every engine's limit of bound values.
constexpr int kIdsPerStatement = 500;

} // namespace

// Duplicate and non-numeric ids are removed first; the rest are queried in batches.
int DistinctBillCustomers(Db &db, const QString &table, const QStringList &interIds)
{
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const QString &text : interIds) {
        const std::optional<qint64> id = KeyFromText(text);
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            ids << *id;
        }
    }
    QSet<QString> customers;
    bool nullCustomer = false;
    // With 1200 ids, the batches hold 500, 500 and 200.
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerStatement) {
        const QList<qint64> part = ids.mid(from, kIdsPerStatement);
        QStringList marks;
        Params params;
        for (qint64 id : part) {
            marks << QStringLiteral("?");
            params << id;
        }
        Query q = db.query(QStringLiteral("select distinct fcs from ") + table +
                               QStringLiteral(" where FInterID in (") +
                               marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                           params);
        while (q.next()) {
            // A NULL customer counts as one customer apart from any text. A customer seen in two
            // batches counts once, because the set spans all batches.
            if (q.value(0).isNull())
                nullCustomer = true;
            else
                customers.insert(q.text(0));
        }
    }
    return int(customers.size()) + (nullCustomer ? 1 : 0);
}

namespace {

// The buffers of a listing gone, emptied: the next refresh writes into memory already at hand
// instead of growing fresh buffers page by page.
struct SpareBuffers {
    std::vector<char16_t> pool;
    std::vector<quint32> ends;
    std::vector<double> figures;
};

SpareBuffers &spareBuffers()
{
    // thread_local gives each thread its own spare, so a buffer never passes between threads.
    thread_local SpareBuffers spare;
    return spare;
}

template <typename T> void takeSpare(std::vector<T> &into, std::vector<T> &spare)
{
    // Takes the spare's capacity; clear drops old contents but keeps the memory. The spare is then
    // reset, so no two listings hold the same buffer.
    into = std::move(spare);
    into.clear();
    spare = {};
}

template <typename T> void leaveSpare(std::vector<T> &from, std::vector<T> &spare)
{
    // Kept unless very large (a list of hundreds of thousands of lines).
    constexpr size_t kKeptBytes = size_t(1) << 25;
    // Only a larger buffer replaces the spare, and none over 1<<25 bytes (32 MiB), which for
    // doubles is 4,194,304 figures.
    if (from.capacity() > spare.capacity() && from.capacity() * sizeof(T) <= kKeptBytes)
        spare = std::move(from);
}

} // namespace

PickListing::~PickListing()
{
    SpareBuffers &spare = spareBuffers();
    leaveSpare(pool_, spare.pool);
    leaveSpare(ends_, spare.ends);
    leaveSpare(figures_, spare.figures);
}

PickListing::PickListing(std::vector<PickField> fields, int interIdField, int statusField)
    : fields_(std::move(fields)), interIdField_(interIdField), statusField_(statusField)
{
    SpareBuffers &spare = spareBuffers();
    takeSpare(pool_, spare.pool);
    takeSpare(ends_, spare.ends);
    takeSpare(figures_, spare.figures);
    for (const PickField &f : fields_) {
        // Texts and figures are numbered separately: for fields Text, Qty, Text the slots get text
        // 0, figure 0 and text 1.
        Slot slot{f.show != PickShow::Text, 0, -1, 1.0};
        slot.index = slot.figure ? figureCount_++ : textCount_++;
        if (f.show == PickShow::Masked || f.show == PickShow::MaskedUnlessZero) {
            // An empty mask writes the shortest form: the text decides.
            if (!f.mask.isEmpty()) {
                // A mask with 2 decimals gives a scale of 100, used later by shownNumber.
                slot.decimals = MaskDecimals(f.mask);
                slot.scale = std::pow(10.0, slot.decimals);
            }
        }
        slots_.push_back(slot);
    }
}

void PickListing::appendText(const QString &text)
{
    AppendToTextPool(pool_, text);
    // ends_ gets one entry per text, so text i of the whole listing ends at ends_[i].
    ends_.push_back(static_cast<quint32>(pool_.size()));
}

void PickListing::keepBills(int stampColumn, int numberField)
{
    stampColumn_ = stampColumn;
    numberField_ = numberField;
}

ShownBill PickListing::listedBill(qint64 id) const
{
    return ListedBillOf(bills_, id, ShownIn::Pick);
}

void PickListing::addLine(const RowView &row)
{
    if (stampColumn_ >= 0) {
        // A bill is recorded only when the id differs from the previous line's, so a bill's lines
        // must arrive together. The stamp and number come from its first line.
        const qint64 id = row.text(interIdField_).trimmed().toLongLong();
        if (bills_.empty() || bills_.back().id != id)
            bills_.push_back({id, row.text(stampColumn_), row.text(numberField_), ShownIn::Pick});
    }
    for (size_t f = 0; f < slots_.size(); ++f) {
        if (slots_[f].figure)
            figures_.push_back(row.number(int(f)));
        else
            appendText(row.text(int(f)));
    }
    ++lines_;
}

void PickListing::addLine(const std::vector<QVariant> &values)
{
    for (size_t f = 0; f < slots_.size(); ++f) {
        // Fields beyond the vector's end get a null QVariant, stored as 0 or an empty text.
        const QVariant v = f < values.size() ? values[f] : QVariant();
        if (slots_[f].figure)
            figures_.push_back(v.toDouble());
        else
            appendText(v.toString());
    }
    ++lines_;
}

std::pair<quint32, quint32> PickListing::textSpan(size_t line, int index) const
{
    const size_t i = line * size_t(textCount_) + size_t(index);
    return {i == 0 ? 0u : ends_[i - 1], ends_[i]};
}

QString PickListing::cell(size_t line, int field) const
{
    // Out-of-range lines or fields give an empty text rather than reading past the buffers.
    if (line >= lines_ || field < 0 || field >= int(slots_.size()))
        return QString();
    const Slot &slot = slots_[size_t(field)];
    if (!slot.figure) {
        const auto [begin, end] = textSpan(line, slot.index);
        return QString(reinterpret_cast<const QChar *>(pool_.data() + begin),
                       qsizetype(end - begin));
    }
    const double v = figure(line, slot.index);
    const PickField &f = fields_[size_t(field)];
    switch (f.show) {
    case PickShow::Masked:
        return FormatFloat(f.mask, v);
    case PickShow::MaskedUnlessZero:
        return v == 0 ? QString() : FormatFloat(f.mask, v);
    case PickShow::PlainUnlessZero:
        return v == 0 ? QString() : FloatToStr(v);
    case PickShow::Text:
        break;
    }
    return QString();
}

double PickListing::shownNumber(size_t line, int field) const
{
    if (line >= lines_ || field < 0 || field >= int(slots_.size()))
        return 0;
    const Slot &slot = slots_[size_t(field)];
    // Text cells, and masked figures with an empty mask, are parsed back from the shown text, so
    // the number matches what the user sees.
    if (!slot.figure ||
        (slot.decimals < 0 && fields_[size_t(field)].show != PickShow::PlainUnlessZero))
        return StrToNum(cell(line, field));
    const double v = figure(line, slot.index);
    if (v == 0)
        return 0;
    // With a mask, the figure goes to ShownFigure with the mask's decimals and scale, without
    // building the text.
    if (slot.decimals >= 0)
        return ShownFigure(v, slot.decimals, slot.scale);
    // The shortest form writes a whole number below 10^15 exactly.
    if (std::fabs(v) < 1e15 && v == std::trunc(v))
        return v;
    // Other values make the round trip through their shortest text, as the cell shows them.
    return StrToNum(FloatToStr(v));
}

bool PickListing::sameValue(size_t a, size_t b, int field) const
{
    if (a >= lines_ || b >= lines_ || field < 0 || field >= int(slots_.size()))
        return false;
    const Slot &slot = slots_[size_t(field)];
    // Figures compare the stored doubles, not the shown text: 1.004 and 1.001 differ even where a
    // two-decimal mask shows both as 1.00.
    if (slot.figure)
        return figure(a, slot.index) == figure(b, slot.index);
    const auto [ab, ae] = textSpan(a, slot.index);
    const auto [bb, be] = textSpan(b, slot.index);
    // Texts compare their code units in the pool directly, without building a QString.
    return ae - ab == be - bb &&
           std::equal(pool_.begin() + ab, pool_.begin() + ae, pool_.begin() + bb);
}

QString MaskedUnlessZero(const QVariant &value, const QString &mask)
{
    const double v = value.toDouble();
    return v == 0 ? QString() : FormatFloat(mask, v);
}

QString PlainUnlessZero(const QVariant &value)
{
    const double v = value.toDouble();
    return v == 0 ? QString() : FloatToStr(v);
}

} // namespace vorda
