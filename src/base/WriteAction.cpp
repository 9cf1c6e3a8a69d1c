#include "base/WriteAction.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>

namespace vorda {

namespace {

enum class Outcome { Committed, Aborted, Unknown };

// SQLSTATE invalid_parameter_value: txid_status gives it for one cause only, an id beyond the
// server's next transaction ("transaction ID … is in the future").
constexpr char kTransactionIdInTheFuture[] = "22023";

// How the transaction whose COMMIT lost its answer ended, asked of the server over a new
// connection. A transaction still in progress belongs to a server process that has not yet
// noticed its client is gone (or is still working through the COMMIT): it is waited for a
// moment, then ended, so that the answer is definite and its locks do not hold up the next try.
Outcome commitOutcome(Db &db, const DbError &e)
{
    QDeadlineTimer deadline(8000);
    bool endedIt = false;
    for (int wait = 50;; wait = qMin(wait * 2, 500)) {
        try {
            if (db.restoreConnection()) {
                QString status;
                try {
                    status = db.scalarText(QStringLiteral("select txid_status(?)"),
                                           {e.transactionId()});
                } catch (const DbError &asked) {
                    // A transaction id the server has not reached yet: the server crashed
                    // before the transaction reached its disk and counts from an earlier id
                    // since its restart. Nothing of it was kept.
                    if (asked.nativeCode() == QLatin1String(kTransactionIdInTheFuture))
                        return Outcome::Aborted;
                    throw;
                }
                if (status == QLatin1String("committed"))
                    return Outcome::Committed;
                if (status == QLatin1String("aborted"))
                    return Outcome::Aborted;
                if (status != QLatin1String("in progress"))
                    return Outcome::Unknown; // too old to be known, or a server that cannot say
                if (!endedIt && e.serverProcess() > 0 && deadline.remainingTime() < 6000) {
                    endedIt = true;
                    // Only that process, and only while it still runs this transaction.
                    db.scalar(QStringLiteral("select pg_terminate_backend(pid) from "
                                             "pg_stat_activity where pid=? and "
                                             "backend_xid::text=?"),
                              {e.serverProcess(),
                               QString::number(quint64(e.transactionId()) & 0xffffffffu)});
                }
            }
        } catch (const DbError &) {
            // Not reachable yet, or a server that does not know the question: asked again
            // until the deadline.
        }
        if (deadline.hasExpired())
            return Outcome::Unknown;
        QThread::msleep(ulong(qMin<qint64>(wait, qMax<qint64>(1, deadline.remainingTime()))));
    }
}

} // namespace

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
            // The COMMIT was sent and its answer lost: the server is asked how the transaction
            // ended. Committed is a save like any other; rolled back is a broken action as
            // below; when nobody can tell, the user is told so and looks before doing it again.
            if (e.kind() == DbErrorKind::CommitUncertain) {
                switch (commitOutcome(db, e)) {
                case Outcome::Committed:
                    return;
                case Outcome::Aborted:
                    throw DbError(e.statement(), e.dbMessage(), DbErrorKind::ConnectionRestored,
                                  e.nativeCode());
                case Outcome::Unknown:
                    throw;
                }
            }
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
