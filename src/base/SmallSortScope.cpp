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

ServerWorkMemScope::ServerWorkMemScope(Db &db, bool withoutJit) : db_(db)
{
    if (!db.isPg())
        return;
    QString memory;
    QString jit;
    {
        // A server that knows no jit setting (before PostgreSQL 11) reads NULL for it, compiles
        // nothing and is left as it is.
        Query q = db.query(withoutJit ? QStringLiteral("select current_setting('work_mem'), "
                                                       "current_setting('jit', true)")
                                      : QStringLiteral("select current_setting('work_mem'), null"));
        if (!q.next())
            return;
        memory = q.text(0);
        jit = q.text(1);
    }
    db.scalar(QStringLiteral("select set_config('work_mem', reset_val, false)") +
              (jit.isEmpty() ? QString() : QStringLiteral(", set_config('jit', 'off', false)")) +
              QStringLiteral(" from pg_settings where name='work_mem'"));
    before_ = memory;
    jitBefore_ = jit;
}

ServerWorkMemScope::~ServerWorkMemScope()
{
    if (before_.isEmpty())
        return;
    try {
        if (jitBefore_.isEmpty())
            db_.scalar(QStringLiteral("select set_config('work_mem', ?, false)"), {before_});
        else
            db_.scalar(QStringLiteral("select set_config('work_mem', ?, false), "
                                      "set_config('jit', ?, false)"),
                       {before_, jitBefore_});
    } catch (const std::exception &) {
        // The session keeps the server's setting: slower reports, never a wrong answer.
    }
}

} // namespace vorda
