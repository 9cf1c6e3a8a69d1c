#pragma once
// SQLite sorts in memory up to the size of the connection's page cache before it writes sorted
// runs and merges them, and one large run costs more than the merge of small ones: a year's
// report grouped or ordered over 400,000 lines takes 1.3-2 times the processor time with the
// cache the connection keeps for its value walks (16 MB) than with SQLite's own 2 MB. While a
// scope lives, the connection's cache is 2 MB; its end restores the size the connection had. A
// year's grouping would push the walks' pages out of the larger cache anyway, so they lose
// little; a short read (one customer's lines) is better off with its pages kept, so the scope
// belongs around the summaries' groupings, not around every read. On PostgreSQL a scope does
// nothing.

#include "base/Db.h"

namespace vorda {

class SmallSortScope {
public:
    explicit SmallSortScope(Db &db);
    ~SmallSortScope();
    SmallSortScope(const SmallSortScope &) = delete;
    SmallSortScope &operator=(const SmallSortScope &) = delete;

private:
    Db &db_;
    qint64 before_ = 0; // the cache size to restore (SQLite's units); 0: nothing changed
};

} // namespace vorda
