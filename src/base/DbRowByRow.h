#pragma once
// Between Db and the row reader only (base/RowReader.cpp), not for other callers.
//
// On PostgreSQL the driver fetches a result whole before the first row is read: a year of a
// busy shop's lines (400,000 rows of 80 columns) sits in memory twice, once as the server's
// texts and once as the list made from them. Asked to, it hands the rows over one at a time as
// the server sends them instead (libpq's single-row mode). Such a result is cut short by any
// other statement on the connection, so it is asked for only where the reader runs nothing else
// while it reads, and never inside a transaction, whose failure Db must see to undo it.

#include "base/Db.h"

class QSqlError;

namespace vorda::detail {

// While one lives on this thread, a statement Db starts on PostgreSQL outside a transaction
// reads its rows one at a time (Query::raw().isForwardOnly() then says so).
class RowByRowScope {
public:
    RowByRowScope();
    ~RowByRowScope();
    RowByRowScope(const RowByRowScope &) = delete;
    RowByRowScope &operator=(const RowByRowScope &) = delete;

private:
    bool before_;
};

bool RowByRowAsked();

// A failure the driver reports after the statement has started (a later row that fails, a
// connection lost while reading), as Db reports the failure of a statement that yields rows.
DbError RowReadError(const Db &db, const QString &sql, const QSqlError &error);

} // namespace vorda::detail
