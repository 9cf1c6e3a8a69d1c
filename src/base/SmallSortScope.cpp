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

} // namespace vorda
