#include "base/WriteAction.h"

#include <QRandomGenerator>
#include <QThread>

namespace vorda {

void RunWriteAction(Db &db, const std::function<void()> &action, const WriteActionOptions &options)
{
    if (db.inTransaction()) {
        Db::Transaction t(db, options.lockedTables);
        action();
        t.commit();
        return;
    }
    // Where SQLite keeps a statement's page copies follows the temporary store's setting as
    // each transaction begins; the connections keep no temporary tables, which a change of the
    // setting would drop.
    struct StatementCopiesInMemory {
        Db &db;
        const bool on;
        StatementCopiesInMemory(Db &d, bool wanted) : db(d), on(wanted && d.isSqlite())
        {
            if (on)
                db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        }
        ~StatementCopiesInMemory()
        {
            if (!on)
                return;
            try {
                // Elsewhere a large sort or a statement over a whole table keeps them on disk.
                db.exec(QStringLiteral("PRAGMA temp_store = DEFAULT"));
            } catch (const DbError &) {
                // A connection that broke keeps no setting to put back.
            }
        }
    } copies(db, options.boundedStatements);
    const int attempts = qMax(1, options.attempts);
    for (int attempt = 1;; ++attempt) {
        try {
            Db::Transaction t(db, options.lockedTables);
            action();
            t.commit();
            return;
        } catch (const DbError &e) {
            // A server restart broke the action: nothing of it was kept. The connection is
            // opened again now, so the user hears that the next try will work, not that the
            // program must be restarted. The action is not run again by itself: the commit
            // itself may have been what broke.
            if (e.kind() == DbErrorKind::ConnectionLost && db.restoreConnection())
                throw DbError(e.statement(), e.dbMessage(), DbErrorKind::ConnectionRestored,
                              e.nativeCode());
            const bool again = e.isRetryable() || (options.retryAlso && options.retryAlso(e));
            if (!again)
                throw;
            if (attempt >= attempts)
                throw DbError(e.statement(), e.dbMessage(), DbErrorKind::Busy, e.nativeCode());
            if (options.beforeRetry)
                options.beforeRetry(e, attempt + 1);
            // Workstations that collided must not collide again in step: each waits a random
            // while, longer after every failure.
            const int base = 20 << qMin(attempt - 1, 5);
            QThread::msleep(ulong(base + QRandomGenerator::global()->bounded(base)));
        }
    }
}

} // namespace vorda
