/*
 * Holds what a print run hands the report engine: the data rows and the current parameter values.
 * ReportRows keeps its cells in one flat vector, row after row, and reads cell (row, column) at
 * row × columnCount + column. Once own columns are set, before any row, a shared row goes into
 * that vector with the own columns left empty. Each added row then keeps only its own values plus
 * the index of the last shared row at the time it was added. Column names are looked up exactly
 * first, then case-folded. ReportParameter holds a value either as text or as a number; it starts
 * from the template's definition and reset() returns to it.
 */
#include "printing/ReportData.h"

#include "base/MoneyText.h"
#include "base/Numbers.h"

#include <QSet>

namespace vorda {

ReportRows::ReportRows(const QStringList &columns) : columns_(columns)
{
    // The first of two columns of one name wins: a print parameter comes before the view's
    // columns, so one named like a view column prints in its place.
    for (int i = 0; i < columns_.size(); ++i) {
        if (!exact_.contains(columns_[i]))
            exact_.insert(columns_[i], i);
        const QString folded = columns_[i].toCaseFolded();
        if (!folded_.contains(folded))
            folded_.insert(folded, i);
    }
}

ReportRows ReportRows::fromQuery(Query &query, const QStringList &onlyColumns,
                                 const QHash<QString, QString> &renamed)
{
    // Names are compared case-folded, so "Price" keeps a column named "price".
    QSet<QString> wanted;
    for (const QString &c : onlyColumns)
        wanted.insert(c.toCaseFolded());
    QStringList names;
    std::vector<int> kept;
    QStringList all = query.fieldNames();
    // Renaming comes before the filter, so `onlyColumns` must use the renamed names, not the
    // query's short aliases.
    for (QString &name : all)
        name = renamed.value(name, name);
    for (int c = 0; c < all.size(); ++c) {
        // An empty `onlyColumns` keeps every column; e.g. fields a, b, c with {"C", "a"} keep
        // query indexes {0, 2}, named a and c.
        if (onlyColumns.isEmpty() || wanted.contains(all[c].toCaseFolded())) {
            names << all[c];
            kept.push_back(c);
        }
    }
    ReportRows rows(names);
    while (query.next()) {
        // `kept` holds query indexes, so each row's cells are stored densely in the order of
        // `names`.
        for (int c : kept)
            rows.cells_.push_back(query.text(c));
        ++rows.rows_;
    }
    return rows;
}

void ReportRows::addRow(const QStringList &values)
{
    // With own columns, the full row first becomes a new shared row; its own-column values are
    // then added as a row that refers to it.
    if (ownCount_ > 0) {
        addShared(values);
        QStringList own;
        for (int c = 0; c < columnCount(); ++c)
            if (ownIndex_[c] >= 0)
                own << (c < values.size() ? values[c] : QString());
        addOwn(own);
        return;
    }
    for (int c = 0; c < columnCount(); ++c)
        cells_.push_back(c < values.size() ? values[c] : QString());
    ++rows_;
}

void ReportRows::reserve(qsizetype rows)
{
    if (ownCount_ > 0) {
        // Only the per-row stores are reserved; how many shared rows will come is not known.
        own_.reserve(static_cast<size_t>(rows) * ownCount_);
        sharedOf_.reserve(static_cast<size_t>(rows));
    } else {
        cells_.reserve(static_cast<size_t>(rows) * columns_.size());
    }
}

void ReportRows::setOwnColumns(const std::vector<int> &ownColumns)
{
    // Has effect only before any row or shared values exist; a later call is ignored.
    if (rows_ > 0 || !cells_.empty())
        return;
    ownIndex_.assign(columns_.size(), -1);
    ownCount_ = 0;
    // Out-of-range and repeated columns are skipped; e.g. {2, 2, 9} with 5 columns gives
    // ownIndex_[2] = 0 and ownCount_ = 1.
    for (int c : ownColumns)
        if (c >= 0 && c < columnCount() && ownIndex_[c] < 0)
            ownIndex_[c] = ownCount_++;
}

void ReportRows::addShared(const QStringList &values)
{
    // Own columns stay empty in a shared row, because each row holds those values itself.
    for (int c = 0; c < columnCount(); ++c)
        cells_.push_back(c < values.size() && (ownCount_ == 0 || ownIndex_[c] < 0) ? values[c]
                                                                                   : QString());
}

void ReportRows::addOwn(const QStringList &values)
{
    // Without own columns, the values are taken as a full row.
    if (ownCount_ == 0) {
        addRow(values);
        return;
    }
    for (int i = 0; i < ownCount_; ++i)
        own_.push_back(i < values.size() ? values[i] : QString());
    // Points at the last shared row; e.g. 3 columns and 6 cells give row 1. With no shared row yet
    // it is -1, and text() then returns "" for the shared columns.
    sharedOf_.push_back(columns_.isEmpty() ? -1
                                           : static_cast<int>(cells_.size() / columns_.size()) - 1);
    ++rows_;
}

int ReportRows::columnIndex(const QString &name) const
{
    // An exact match wins over a case-folded one, so of "Qty" and "qty" each name finds its own
    // column.
    const auto it = exact_.constFind(name);
    if (it != exact_.constEnd())
        return *it;
    return folded_.value(name.toCaseFolded(), -1);
}

QString ReportRows::text(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount())
        return QString();
    if (ownCount_ > 0) {
        // Own values sit ownCount_ to a row, at row × ownCount_ + the column's own index.
        if (const int own = ownIndex_[column]; own >= 0)
            return own_[static_cast<size_t>(row) * ownCount_ + own];
        const int shared = sharedOf_[row];
        return shared < 0 ? QString()
                          : cells_[static_cast<size_t>(shared) * columns_.size() + column];
    }
    return cells_[static_cast<size_t>(row) * columns_.size() + column];
}

QString ReportValueText(const QString &value, const QString &mask, bool upper)
{
    // A blank value comes back unchanged, whitespace included; with neither a mask nor `upper`
    // there is nothing to format.
    if (value.trimmed().isEmpty() || (mask.isEmpty() && !upper))
        return value;
    bool ok = false;
    const double v = StrToNum(value, &ok);
    // Text that does not read as a number prints as it is, even with a mask.
    if (!ok)
        return value;
    // `upper` takes precedence over the mask.
    return upper ? MoneyToChineseUpper(v) : FormatFloat(mask, v);
}

ReportParameter::ReportParameter(const ReportParameterDef &def) : def_(def)
{
    reset();
}

void ReportParameter::setAsText(const QString &text)
{
    number_ = false;
    text_ = text;
}

void ReportParameter::setAsNumber(double value)
{
    number_ = true;
    value_ = value;
}

void ReportParameter::reset()
{
    number_ = def_.number;
    text_ = def_.value;
    // A text parameter keeps value_ at 0; asNumber() parses text_ instead.
    value_ = def_.number ? StrToNum(def_.value) : 0;
}

QString ReportParameter::asText() const
{
    // A number is shown through FloatToStr, so its text form follows that function's formatting.
    return number_ ? FloatToStr(value_) : text_;
}

double ReportParameter::asNumber() const
{
    return number_ ? value_ : StrToNum(text_);
}

QString ReportParameter::displayText(const QString &mask, bool upper) const
{
    return ReportValueText(asText(), mask, upper);
}

} // namespace vorda
