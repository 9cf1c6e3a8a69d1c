#include "base/SmallSortScope.h"

namespace vorda {

namespace {

// SQLite's own default, in KiB (a negative cache size counts KiB, a positive one pages).
constexpr qint64 kSmallCache = -2000;

void setCacheSize(Db &db, qint64 size)
{
    // A pragma takes no bound value; the size is a number of the program's.
    db.query(QStringLiteral("PRAGMA cache_size = %1").arg(size)).next();
}

} // namespace

SmallSortScope::SmallSortScope(Db &db) : db_(db)
{
    if (!db.isSqlite())
        return;
    Query q = db.query(QStringLiteral("PRAGMA cache_size"));
    if (!q.next())
        return;
    const qint64 size = q.value(0).toLongLong();
    if (size == kSmallCache || size == 0)
        return;
    setCacheSize(db, kSmallCache);
    before_ = size;
}

SmallSortScope::~SmallSortScope()
{
    if (before_ == 0)
        return;
    try {
        setCacheSize(db_, before_);
    } catch (const std::exception &) {
        // The connection keeps the small cache: slower lists, never a wrong answer.
    }
}

ServerWorkMemScope::ServerWorkMemScope(Db &db) : db_(db)
{
    if (!db.isPg())
        return;
    // One round trip: pg_settings is read whole (a function's rows are gathered before any is
    // used), so `setting` is the session's value before set_config changes it. A session that
    // already has the server's value is left alone and not set back.
    Query q = db.query(QStringLiteral("select setting, reset_val, set_config('work_mem', "
                                      "reset_val, false) from pg_settings where name='work_mem'"));
    if (q.next() && q.text(0) != q.text(1))
        before_ = q.text(0);
}

ServerWorkMemScope::~ServerWorkMemScope()
{
    if (before_.isEmpty())
        return;
    try {
        db_.scalar(QStringLiteral("select set_config('work_mem', ?, false)"), {before_});
    } catch (const std::exception &) {
        // The session keeps the server's setting: slower reports, never a wrong answer.
    }
}

} // namespace vorda
