#pragma once
// What a print run hands the report engine: the data rows and the parameter values.
//
// The rows come from a query the caller runs on the program's own connection with bound values;
// the engine never sees a connection or a statement. Column names are those the templates use
// (Chinese names of the print views, the print parameters as constant columns).

#include "base/Db.h"
#include "printing/ReportTemplate.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace vorda {

class ReportRows {
public:
    ReportRows() = default;
    explicit ReportRows(const QStringList &columns);
    // Every row of the query, each value in its text form (valueText): the same on both engines.
    // With `onlyColumns` (names found without regard to letter case) the other columns are left
    // out, so a long bill costs the memory of what its template prints.
    // `renamed` gives the names of columns the query could only alias short (the print
    // parameters' PrintParaSql::renamed).
    static ReportRows fromQuery(Query &query, const QStringList &onlyColumns = {},
                                const QHash<QString, QString> &renamed = {});

    // Values in column order; missing ones are empty, extra ones are dropped.
    void addRow(const QStringList &values);
    // Room for `rows` rows, so a long run of rows does not move the cells again and again.
    void reserve(qsizetype rows);

    // Long runs of rows that differ in a few columns only (the labels of one line) keep what
    // they share once. `ownColumns`, set before the first row, are the columns each row holds
    // itself; addShared stores the other columns' values for the rows that follow, and addOwn
    // adds a row of those shared values with its own (given in the order of `ownColumns`).
    void setOwnColumns(const std::vector<int> &ownColumns);
    void addShared(const QStringList &values);
    void addOwn(const QStringList &values);

    int rowCount() const { return rows_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const QStringList &columns() const { return columns_; }
    // The column of that name, found exactly or else without regard to letter case (PostgreSQL
    // hands unquoted names over in lower case); -1 when there is none.
    int columnIndex(const QString &name) const;
    // "" for a NULL, a row out of range or column -1.
    QString text(int row, int column) const;

private:
    QStringList columns_;
    QHash<QString, int> exact_;
    QHash<QString, int> folded_;
    std::vector<QString> cells_; // row after row; with own columns the shared rows
    int rows_ = 0;
    // With own columns: each column's place among them (-1: shared), each row's own values and
    // the shared row it takes the others from.
    std::vector<int> ownIndex_;
    int ownCount_ = 0;
    std::vector<QString> own_;
    std::vector<int> sharedOf_;
};

// A value as a template prints it: empty stays empty (a price the view leaves out prints
// nothing, not 0.00); with a mask a number is formatted by it ("#,##0.00"), other text prints
// as it is; `upper` writes the amount in Chinese capitals.
QString ReportValueText(const QString &value, const QString &mask, bool upper);

// A template parameter with its value for the current print. Set values last until Reset(),
// which goes back to the template's value (between the bills of one run).
class ReportParameter {
public:
    explicit ReportParameter(const ReportParameterDef &def);

    const QString &name() const { return def_.name; }
    void setAsText(const QString &text);
    void setAsNumber(double value);
    void reset();

    bool isNumber() const { return number_; }
    QString asText() const;
    double asNumber() const;
    // The value as an item with this mask prints it.
    QString displayText(const QString &mask, bool upper) const;

private:
    ReportParameterDef def_;
    bool number_ = false;
    QString text_;
    double value_ = 0;
};

} // namespace vorda
