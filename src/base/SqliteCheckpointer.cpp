#include "base/SqliteCheckpointer.h"

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <utility>

namespace vorda {

namespace {

std::uint32_t bigEndian32(const unsigned char *at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           std::uint32_t(at[3]);
}

} // namespace

SqliteCheckpointer::SqliteCheckpointer(sqlite3 *writer) : writer_(writer)
{
    // Read here: the writer is not to be touched from the thread.
    const char *file = sqlite3_db_filename(writer_, "main");
    path_ = file ? file : "";
    sqlite3_wal_hook(writer_, &SqliteCheckpointer::committed, this);
    const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kFileBytes);
    sqlite3_exec(writer_, limit.c_str(), nullptr, nullptr, nullptr);
}

SqliteCheckpointer::~SqliteCheckpointer()
{
    // The hook goes first: no commit starts the thread once it is being stopped.
    sqlite3_wal_autocheckpoint(writer_, kPages);
    {
        const std::lock_guard lock(m_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// The log's header through the writer's own handle of the log file (none before the connection
// has read the database in this mode). SQLite writes the header when a round's first frames go
// into the log, with new salts; frames of the round carry the same salts.
bool SqliteCheckpointer::readLogHeader(LogHeader &header) const
{
    sqlite3_file *log = nullptr;
    if (sqlite3_file_control(writer_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK ||
        !log || !log->pMethods)
        return false;
    sqlite3_int64 size = 0;
    unsigned char bytes[32 + 24];
    if (log->pMethods->xFileSize(log, &size) != SQLITE_OK || size < 32 ||
        log->pMethods->xRead(log, bytes, 32, 0) != SQLITE_OK)
        return false;
    // A rollback journal has other words here.
    if ((bigEndian32(bytes) | 1) != 0x377f0683)
        return false;
    header.pageSize = bigEndian32(bytes + 8);
    header.round = std::uint64_t(bigEndian32(bytes + 16)) << 32 | bigEndian32(bytes + 20);
    header.framesFollow = size >= 32 + 24 + sqlite3_int64(header.pageSize) &&
                          log->pMethods->xRead(log, bytes + 32, 24, 32) == SQLITE_OK &&
                          std::memcmp(bytes + 32 + 8, bytes + 16, 8) == 0;
    return true;
}

// Runs inside the writer's commit, once the commit is in the log.
int SqliteCheckpointer::committed(void *self, sqlite3 *, const char *, int pages)
{
    auto *me = static_cast<SqliteCheckpointer *>(self);
    LogHeader header;
    const bool read = me->readLogHeader(header);
    // The log began again with this commit when its header names another round than at the
    // commit before (this connection's first commit may find a round another one began). Without
    // a header to read, a log no longer than before began again.
    const bool begun = read ? !me->roundKnown_ || header.round != me->round_
                            : me->lastPages_ == 0 || pages <= me->lastPages_;
    // A round begun by a transaction that carried its mark is marked.
    const bool carried = std::exchange(me->markCarried_, false);
    if (begun) {
        me->roundBegun_ = !carried;
        me->copiedUpTo_ = -1;
        // What the thread was asked for belongs to the round before, all in the file now: a
        // checkpoint of this round's first commit would let the mark begin the log again,
        // leaving this round without a page 1.
        const std::lock_guard lock(me->m_);
        me->requested_ = false;
    }
    if (read) {
        me->round_ = header.round;
        me->roundKnown_ = true;
    }
    me->lastPages_ = pages;
    // Until the round's mark is written nothing copies the round back: the mark would then
    // begin the log again, and this round would hold no page 1.
    if (me->roundBegun_)
        return SQLITE_OK;
    const std::int64_t bytes = read ? std::int64_t(pages) * (24 + header.pageSize) : 0;
    if (bytes >= kBoundBytes) {
        me->copyBack(bytes >= kFileBytes - kBoundSlackBytes);
        return SQLITE_OK;
    }
    if (pages < kPages)
        return SQLITE_OK;
    {
        const std::lock_guard lock(me->m_);
        if (me->quit_)
            return SQLITE_OK;
        me->requested_ = true;
        if (!me->thread_.joinable())
            me->thread_ = std::thread(&SqliteCheckpointer::loop, me);
    }
    me->wake_.notify_one();
    return SQLITE_OK;
}

void SqliteCheckpointer::loop()
{
    for (;;) {
        {
            std::unique_lock lock(m_);
            wake_.wait(lock, [this] { return requested_ || quit_; });
            if (quit_)
                return;
            requested_ = false;
        }
        checkpoint();
    }
}

void SqliteCheckpointer::checkpoint()
{
    if (path_.empty())
        return;
    const std::lock_guard running(running_);
    sqlite3 *own = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // A read first opens the connection's log; the checkpoint then copies what it can.
        sqlite3_exec(own, "select 1 from sqlite_master limit 1", nullptr, nullptr, nullptr);
        noteCopied(own);
    }
    sqlite3_close(own);
}

// A passive checkpoint on `connection`; when it copied the whole log as it then stood, how long
// that was.
void SqliteCheckpointer::noteCopied(sqlite3 *connection)
{
    int log = -1, copied = -1;
    if (sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied) ==
            SQLITE_OK &&
        log > 0 && copied == log)
        copiedUpTo_ = log;
}

// Inside the writer's commit, as SQLite's own automatic checkpoint runs: a passive checkpoint of
// the writer copies what the thread has not, which is the last commit or so. The thread is asked
// for nothing more in this round, and a checkpoint of its still running is waited for only once
// the log nears kFileBytes (its sync of the file may take long on a busy disk): until then the
// next commit copies the rest instead. Nothing waits for a reader: frames a reader still needs
// stay.
void SqliteCheckpointer::copyBack(bool wait)
{
    {
        const std::lock_guard lock(m_);
        requested_ = false;
    }
    std::unique_lock running(running_, std::defer_lock);
    if (wait)
        running.lock();
    else if (!running.try_lock())
        return;
    noteCopied(writer_);
}

int SqliteCheckpointer::fold()
{
    beforeFold();
    const std::lock_guard running(running_);
    return sqlite3_wal_checkpoint_v2(writer_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void SqliteCheckpointer::transactionBegun()
{
    markCarried_ = false;
    // The log was all in the file after the writer's last commit: unless a reader holds an older
    // state, this transaction begins the log again.
    markDue_ = lastPages_ > 0 && copiedUpTo_ == lastPages_;
}

void SqliteCheckpointer::beforeCommit()
{
    if (!std::exchange(markDue_, false))
        return;
    markRound();
    markCarried_ = true;
}

void SqliteCheckpointer::afterCommit()
{
    if (roundBegun_)
        markRound();
}

void SqliteCheckpointer::beforeFold()
{
    LogHeader header;
    if (readLogHeader(header) ? header.framesFollow : lastPages_ > 0)
        markRound();
}

void SqliteCheckpointer::markRound()
{
    roundBegun_ = false;
    sqlite3_stmt *read = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(writer_, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW)
        version = sqlite3_column_int(read, 0);
    sqlite3_finalize(read);
    const std::string mark =
        "PRAGMA user_version=" + std::to_string(version == INT_MAX ? 1 : version + 1);
    sqlite3_exec(writer_, mark.c_str(), nullptr, nullptr, nullptr);
}

} // namespace vorda
