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
    QSet<QString> wanted;
    for (const QString &c : onlyColumns)
        wanted.insert(c.toCaseFolded());
    QStringList names;
    std::vector<int> kept;
    QStringList all = query.fieldNames();
    for (QString &name : all)
        name = renamed.value(name, name);
    for (int c = 0; c < all.size(); ++c) {
        if (onlyColumns.isEmpty() || wanted.contains(all[c].toCaseFolded())) {
            names << all[c];
            kept.push_back(c);
        }
    }
    ReportRows rows(names);
    while (query.next()) {
        for (int c : kept)
            rows.cells_.push_back(query.text(c));
        ++rows.rows_;
    }
    return rows;
}

void ReportRows::addRow(const QStringList &values)
{
    for (int c = 0; c < columnCount(); ++c)
        cells_.push_back(c < values.size() ? values[c] : QString());
    ++rows_;
}

int ReportRows::columnIndex(const QString &name) const
{
    const auto it = exact_.constFind(name);
    if (it != exact_.constEnd())
        return *it;
    return folded_.value(name.toCaseFolded(), -1);
}

QString ReportRows::text(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount())
        return QString();
    return cells_[static_cast<size_t>(row) * columns_.size() + column];
}

QString ReportValueText(const QString &value, const QString &mask, bool upper)
{
    if (value.trimmed().isEmpty() || (mask.isEmpty() && !upper))
        return value;
    bool ok = false;
    const double v = StrToNum(value, &ok);
    if (!ok)
        return value;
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
    value_ = def_.number ? StrToNum(def_.value) : 0;
}

QString ReportParameter::asText() const
{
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
