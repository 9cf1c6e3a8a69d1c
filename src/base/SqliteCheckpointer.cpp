#include "base/SqliteCheckpointer.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

namespace vorda {

SqliteCheckpointer::SqliteCheckpointer(sqlite3 *writer) : writer_(writer)
{
    // Read here: the writer is not to be touched from the thread.
    const char *file = sqlite3_db_filename(writer_, "main");
    path_ = file ? file : "";
    sqlite3_wal_hook(writer_, &SqliteCheckpointer::committed, this);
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

// Runs inside the writer's commit, once the commit is in the log.
int SqliteCheckpointer::committed(void *self, sqlite3 *, const char *, int pages)
{
    auto *me = static_cast<SqliteCheckpointer *>(self);
    // The log began again with this commit: the writer's first, the first after a checkpoint
    // copied the whole log back, or one that finds the log no longer than before.
    if (me->lastPages_ == 0 || me->copiedAll_.exchange(false) || pages <= me->lastPages_)
        me->roundBegun_ = true;
    me->lastPages_ = pages;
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
        int log = -1, copied = -1;
        if (sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied) ==
                SQLITE_OK &&
            log >= 0 && copied == log)
            copiedAll_ = true;
    }
    sqlite3_close(own);
}

void SqliteCheckpointer::afterCommit()
{
    if (std::exchange(roundBegun_, false))
        markRound();
}

void SqliteCheckpointer::beforeClose()
{
    if (lastPages_ > 0)
        markRound();
}

void SqliteCheckpointer::markRound()
{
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
