#include "base/SqliteCheckpointer.h"

#include <sqlite3.h>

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
        sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    sqlite3_close(own);
}

} // namespace vorda
