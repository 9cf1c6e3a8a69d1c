#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace vorda {

// Folds a SQLite file's write-ahead log back into the file on a thread of its own, so that no
// commit waits for it, keeps the log bounded, and marks each round of the log on page 1.
//
// Left to SQLite, the commit that finds the log over 1,000 pages copies every page of the log
// into the file before it returns: a large bill's save then waits for its whole write a second
// time, in random places of the file, with a sync of the file at the end. Made for the
// connection that writes, this takes over that connection's automatic checkpoints (SQLite's own
// stop) and starts its thread at the first commit that leaves the log over kPages. Each of the
// thread's checkpoints is a passive one, on a connection of its own opened for it and closed
// after it: it copies what no reader still needs, never waits for a reader or a writer, and keeps
// nothing open on the file between checkpoints.
//
// The log begins again (a new round, under a header of its own) only when a write starts after a
// checkpoint copied all of it. While saves come back to back, the next write has always started
// before the thread's checkpoint ends, so the thread alone lets the log grow without end. So a
// commit that leaves the log over kBoundBytes copies the rest of it back itself (the thread has
// copied most of it; a checkpoint of the thread still running is let finish, and a later commit
// copies the rest): no other commit can come in between, and the next write begins the log
// again. A reader still holding a snapshot in the log (a list being read beside the windows,
// another workstation) keeps its frames from being copied and the log from beginning again: the
// log then grows on until that read ends, and the next commit over the bound tries again.
class SqliteCheckpointer {
public:
    static constexpr int kPages = 1000;
    // What a round of the log may grow to before the writer's own commit copies it back; a
    // single transaction larger than that still goes into the log whole. The log file is cut
    // back to kFileBytes when a round begins after such a transaction.
    static constexpr std::int64_t kBoundBytes = 24 << 20;
    static constexpr std::int64_t kFileBytes = 32 << 20;
    // Within this of kFileBytes, the commit waits for a checkpoint of the thread still running.
    static constexpr std::int64_t kBoundSlackBytes = 4 << 20;

    explicit SqliteCheckpointer(sqlite3 *writer);
    // Waits for a running checkpoint and gives the connection back its automatic checkpoints;
    // to be destroyed before the connection is closed.
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer &) = delete;
    SqliteCheckpointer &operator=(const SqliteCheckpointer &) = delete;

    // Copies the whole log into the file and empties it (a checkpoint that truncates it), after
    // a mark and after a running checkpoint of the thread, beside which it would give up at
    // once; SQLite's result code.
    int fold();

    // Page 1 of the file is written (its user version one up) once in each round of the log, by
    // the round's first commit or a transaction of its own right after it, and before anything
    // folds the log into the file: so every round of the log holds a page 1 of its own, and a fold
    // of later changes leaves a page 1 past all of that log's. A hand copy of the file taken later
    // than a copy of its log shows it (app/Backup.cpp). What a round is comes from the log's own
    // header, read after each commit: SQLite gives each round new salts. Best effort: a busy file
    // skips the mark.
    // The mark goes into the transaction that begins the round where the writer can tell it
    // will: the log was all in the file after its last commit (its own checkpoint copied it, or
    // the thread's did before the next commit), so that a save saves no more than once. After the
    // writer's BEGIN, and before its COMMIT.
    void transactionBegun();
    void beforeCommit();
    // After each commit of the writer outside a transaction scope: marks the round it began, when
    // its first commit did not carry the mark.
    void afterCommit();
    // Before the writer's close, and by fold(): marks the round when the log holds frames,
    // whoever wrote them (the close of the last connection folds a log a killed program left as
    // well as its own).
    void beforeFold();

private:
    // The log's header as it lies in the file: the round it names and its page size.
    struct LogHeader {
        std::uint64_t round = 0; // the salts, which SQLite draws anew for every round
        std::uint32_t pageSize = 0;
        bool framesFollow = false; // a frame of this round follows the header
    };
    bool readLogHeader(LogHeader &header) const;
    static int committed(void *self, sqlite3 *writer, const char *schema, int pages);
    void loop();
    void checkpoint();
    void copyBack(bool wait);
    void noteCopied(sqlite3 *connection);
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
    bool roundKnown_ = false;
    std::uint64_t round_ = 0;
    bool roundBegun_ = false;
    bool markDue_ = false;     // the open transaction is to carry the round's mark
    bool markCarried_ = false; // ... and does
    // The length of the log when a checkpoint last found it and copied it all; -1 for none in
    // this round.
    std::atomic<int> copiedUpTo_{-1};
    std::thread thread_;
};

} // namespace vorda
