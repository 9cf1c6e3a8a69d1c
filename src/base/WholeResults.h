#pragma once
// Rows read whole on PostgreSQL.
//
// EachRow outside a transaction takes a PostgreSQL result one row at a time, so that a long list
// is never held twice. A reader that keeps every row anyway (a report grid holds the texts of
// all its cells) gains nothing by that, and a result per row costs it an allocation and a copy
// of the column descriptions for each row: while one of these lives on this thread, EachRow
// takes the result whole, as it does inside a transaction.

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
