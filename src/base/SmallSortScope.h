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

// The session's work memory is set large so that the reports' groupings by product and month
// hash without spilling. For a statement that groups or sorts a year of lines into tens or
// hundreds of thousands of groups, the large memory makes PostgreSQL plan one process's hash
// table or one large sort run per worker, 1.3-1.7 times as long here as the parallel workers'
// small sorted runs and their merge with the server's own setting. While a scope lives, the
// session has the server's setting; its end puts the session's back. On SQLite it does nothing.
//
// `withoutJit`: the statement is also run without compiling it to machine code. A server that
// compiles (jit on, the default since PostgreSQL 12) does so for any statement it costs above
// a threshold, in the leader and again in each parallel worker; for a grouping whose time goes
// into sorting hundreds of thousands of lines the compiling takes 0.3-0.4 s here and saves
// less than it costs.
class ServerWorkMemScope {
public:
    explicit ServerWorkMemScope(Db &db, bool withoutJit = false);
    ~ServerWorkMemScope();
    ServerWorkMemScope(const ServerWorkMemScope &) = delete;
    ServerWorkMemScope &operator=(const ServerWorkMemScope &) = delete;

private:
    Db &db_;
    QString before_;    // the setting to restore; empty: nothing changed
    QString jitBefore_; // likewise for jit
};

} // namespace vorda
