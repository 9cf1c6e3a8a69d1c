#pragma once
// Long results read row by row without a QVariant per value: the report details, the bill lists
// and the pick dialogs read tens of thousands of lines once, front to back, and the Qt SQLite
// driver would first turn every value of every row into a QVariant. On SQLite the rows after the
// first are read straight from the statement the connection ran; on PostgreSQL (whose driver
// converts a value only when asked) through the query as usual.
//
// The statement runs as Db::query runs it: values bound, the statement kept and observed, its
// failure a DbError.

#include "base/Db.h"

#include <functional>

namespace vorda {

// One row of a result, valid only during the call that hands it over. Values read as Query
// reads them: text() gives the same texts as Query::text, number() a NULL as 0.
class RowView {
public:
    bool isNull(int index) const;
    QString text(int index) const;
    double number(int index) const;
    qint64 integer(int index) const;
    // The names of the result's columns, as Query::fieldNames gives them.
    QStringList fieldNames() const;

private:
    friend void EachRow(Db &, const QString &, const Params &,
                        const std::function<void(const RowView &)> &);
    Query *query_ = nullptr;
    void *sqlite_ = nullptr; // SQLite: the statement, positioned on the row
};

// Runs a statement that yields rows and hands each row to `row` in turn.
void EachRow(Db &db, const QString &sql, const Params &params,
             const std::function<void(const RowView &row)> &row);

} // namespace vorda
