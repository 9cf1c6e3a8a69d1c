#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace vorda {

// Folds a SQLite file's write-ahead log back into the file on a thread of its own, so that no
// commit waits for it. Left to SQLite, the commit that finds the log over 1,000 pages copies
// every page of the log into the file before it returns: a large bill's save then waits for its
// whole write a second time, in random places of the file, with a sync of the file at the end.
//
// Made for the connection that writes, it takes over that connection's automatic checkpoints
// (SQLite's own stop) and starts its thread at the first commit that leaves the log over
// kPages. Each checkpoint is a passive one, on a connection of its own opened for it and closed
// after it: it copies what no reader still needs, never waits for a reader or a writer, and
// keeps nothing open on the file between checkpoints. A checkpoint that could not finish is
// tried again at the next commit; the log's growth is bounded as with SQLite's own.
class SqliteCheckpointer {
public:
    static constexpr int kPages = 1000;

    explicit SqliteCheckpointer(sqlite3 *writer);
    // Waits for a running checkpoint and gives the connection back its automatic checkpoints;
    // to be destroyed before the connection is closed.
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer &) = delete;
    SqliteCheckpointer &operator=(const SqliteCheckpointer &) = delete;

    // Keeps the thread's checkpoints out while the lock is held (one already running is waited
    // for): a checkpoint of the writer's own would give up at once beside one.
    std::unique_lock<std::mutex> holdOff() { return std::unique_lock(running_); }

    // Page 1 of the file is written (its user version, and with it SQLite's change counter, one
    // up) by a transaction of its own when a round of the log begins and before the writer's
    // close folds the log: so every log holds a page 1 of its own, and a checkpoint of later
    // changes leaves a page 1 past all of that log's. A hand copy of the file taken later than
    // a copy of its log shows it (app/Backup.cpp). Best effort: a busy file skips the mark.
    // After each commit of the writer outside a transaction scope: marks the round it began.
    void afterCommit();
    // Before the writer is closed: marks the round whose fold the close may be.
    void beforeClose();

private:
    static int committed(void *self, sqlite3 *writer, const char *schema, int pages);
    void loop();
    void checkpoint();
    void markRound();

    sqlite3 *writer_;
    std::string path_;   // the file, empty for a database in memory
    std::mutex running_; // held for the length of each checkpoint
    std::mutex m_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool quit_ = false;
    // Kept by the writer's own commits only (the hook runs inside them).
    int lastPages_ = 0;
    bool roundBegun_ = false;
    // Set by a checkpoint that copied the whole log back: the next commit begins a round.
    std::atomic<bool> copiedAll_{false};
    std::thread thread_;
};

} // namespace vorda
