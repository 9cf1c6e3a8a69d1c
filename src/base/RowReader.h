#pragma once
// Long results read row by row without a QVariant per value: the report details, the bill lists
// and the pick dialogs read tens of thousands of lines once, front to back, and the Qt drivers
// would first turn every value they hand over into a QVariant. On SQLite the rows after the
// first are read straight from the statement the connection ran; on PostgreSQL straight from the
// result the server sent, which the driver holds whole (or which a reader of whole results asked
// for itself: base/WholeResults.h).
//
// The statement runs as Db::query runs it: values bound, the statement kept and observed, its
// failure a DbError, a transaction around it left as it was.

#include "base/Db.h"

#include <functional>
#include <vector>

namespace vorda {

// One row of a result, valid only during the call that hands it over. Values read as Query
// reads them: text() gives the same texts as Query::text, number() a NULL as 0.
class RowView {
public:
    bool isNull(int index) const;
    QString text(int index) const;
    double number(int index) const;
    qint64 integer(int index) const;
    // Appends text(index) to `out` as UTF-16 code units, a stored text decoded straight into it:
    // a long list keeps its texts in one pool without a QString per value on the way.
    void appendText(int index, std::vector<char16_t> &out) const;
    // text(index) as UTF-8: QString::fromUtf8 of the bytes gives text(index). A stored text is
    // handed over as the engine holds it, not decoded: a list that shows a few hundred of its
    // million texts decodes only those. Valid until the next call on this thread.
    QByteArrayView textUtf8(int index) const;
    // The names of the result's columns, as Query::fieldNames gives them.
    QStringList fieldNames() const;

private:
    friend void EachRow(Db &, const QString &, const Params &,
                        const std::function<void(const RowView &)> &);
    QVariant pgValue(int index) const;
    // The value's bytes as the engine holds them, when they are text()'s UTF-8 (a NULL: none);
    // false for a value text() forms itself.
    bool storedUtf8(int index, QByteArrayView &bytes) const;

    Query *query_ = nullptr;
    void *sqlite_ = nullptr; // SQLite: the statement, positioned on the row
    void *pg_ = nullptr;     // PostgreSQL: the whole result
    int pgRow_ = 0;
    const unsigned char *pgKinds_ = nullptr; // how each column of the result reads
    mutable int pgSeeked_ = -1;              // the row the query stands on, for rare types
};

// Runs a statement that yields rows and hands each row to `row` in turn.
void EachRow(Db &db, const QString &sql, const Params &params,
             const std::function<void(const RowView &row)> &row);

} // namespace vorda
