#pragma once
// Running one writing user action (a save, a status change, a delete, an import) as one
// transaction that is tried again when the database was busy.
//
// Several workstations share one database. A save that meets another workstation's writer
// (SQLite "database is locked") or that PostgreSQL cancels to break a deadlock or a
// serialization conflict has changed nothing: running the whole action again a moment later
// normally succeeds. Only when it keeps failing is the user told "数据库正忙，请稍后重试", with
// the database's own words as the detail.

#include "base/Db.h"

#include <functional>

namespace vorda {

struct WriteActionOptions {
    // How often the action is run at most.
    int attempts = 5;
    // Further failures after which the whole action is run again, by the caller's choice: a
    // save that lost the race for a bill number (IsBillNoConflict, base/BillNo.h) draws a fresh
    // number on its next run.
    std::function<bool(const DbError &)> retryAlso;
    // Called before each further run, with the failure that caused it and the number of the
    // run to come (2, 3, …); a window may say that it waits.
    std::function<void(const DbError &, int nextAttempt)> beforeRetry;
    // Every statement of the action changes few rows (the lines of a short bill).
    // SQLite keeps a copy of each page a statement changes until the statement is done, so
    // that a failed statement can be undone alone: up to 64 KiB of them in memory, the rest in
    // a temporary file written page by page. A bill's insert of its lines changes a few hundred
    // pages (a leaf of each index per line), so each save wrote and threw away a file as large
    // as what it committed. With this set they stay in memory, whatever their size.
    bool boundedStatements = false;
    // The tables the action locks (Db::lockTables), in the order it takes them: locked as the
    // transaction begins, in the same round trip.
    QStringList lockedTables;
};

// Runs action inside one Db::Transaction and commits it. A DbError that is retryable (busy,
// deadlock, or chosen by retryAlso) rolls everything back and, after a short random pause, runs
// the action again from its start; after the last attempt a DbError of kind Busy is thrown,
// whose userText() is "数据库正忙，请稍后重试" and whose dbMessage() is the last failure's text.
// Any other error is thrown at once, with nothing saved.
//
// On PostgreSQL the connection may break after COMMIT was sent, its answer lost. The server is
// then asked how the transaction ended (txid_status over a new connection): committed, the
// action returns as saved; rolled back, or unknown to a server that crashed before it reached
// the disk, a DbError of kind ConnectionRestored is thrown (nothing kept, do it again); when that cannot be learnt, the DbError of kind CommitUncertain, whose
// text asks the user to look before doing it again.
//
// The action must be repeatable: it reads what it needs, takes its keys and bill numbers inside
// (GetNextID, GetNewBillNo) and changes nothing outside the database that a second run would
// find changed. Called inside a transaction that is already open, the action simply joins it
// and runs once; the outermost action decides about running again.
void RunWriteAction(Db &db, const std::function<void()> &action,
                    const WriteActionOptions &options = {});

} // namespace vorda
