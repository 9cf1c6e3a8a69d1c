#pragma once
// Rows read whole on PostgreSQL.
//
// EachRow outside a transaction takes a PostgreSQL result one row at a time, so that a long list
// is never held twice. A reader that keeps every row anyway (a report grid holds the texts of
// all its cells) gains nothing by that, and a result per row costs it an allocation and a copy
// of the column descriptions for each row: while one of these lives on this thread, EachRow
// takes the result whole, as it does inside a transaction. A statement with values is then
// sent with its values beside it (Db::pgWholeResult), so the server sends its rows as it finds
// them instead of storing them whole first for the driver's EXECUTE.

namespace vorda {

class WholeResultScope {
public:
    WholeResultScope();
    ~WholeResultScope();
    WholeResultScope(const WholeResultScope &) = delete;
    WholeResultScope &operator=(const WholeResultScope &) = delete;

private:
    bool before_;
};

} // namespace vorda
