// The connection layer under faults, on both engines: failed statements inside a transaction,
// a busy database, deadlocks, unique violations, a server that drops the connection.
#include "base/WriteAction.h"

#include "TestDb.h"

#include <QDeadlineTimer>

#include <latch>
#include <thread>

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::DbTest;
using vorda::test::testingPostgres;

namespace {

class DbFaults : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->exec("create table t_item (fid integer, fname varchar(50))");
        db->exec("create unique index ux_t_item_fname on t_item (upper(fname))");
    }
    int rows() { return db->scalar("select count(*) from t_item").toInt(); }
};

// Holds the database's write lock for the table from another connection, as another
// workstation in the middle of a save does.
class OtherWriter {
public:
    explicit OtherWriter(const test::TestDatabase &database) : db_(database.connect())
    {
        tx_ = std::make_unique<Db::Transaction>(*db_);
        db_->lockTable("t_item");
        db_->exec("insert into t_item (fid, fname) values (?, ?)", {100, "other"});
    }
    void finish()
    {
        if (tx_) {
            tx_->commit();
            tx_.reset();
        }
    }

private:
    std::unique_ptr<Db> db_;
    std::unique_ptr<Db::Transaction> tx_;
};

TEST_F(DbFaults, AFailedStatementDoomsTheTransactionEvenWhenTheCallerCaughtIt)
{
    db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "taken"});
    struct Case {
        const char *what;
        const char *sql;
        QVariantList params;
    };
    const Case cases[] = {
        {"unknown table", "insert into no_such_table values (?)", {1}},
        {"unique violation", "insert into t_item (fid, fname) values (?, ?)", {2, "TAKEN"}},
    };
    for (const Case &c : cases) {
        Db::Transaction t(*db);
        db->exec("insert into t_item (fid, fname) values (?, ?)", {3, "first"});
        EXPECT_THROW(db->exec(c.sql, c.params), DbError) << c.what;
        try {
            db->exec("insert into t_item (fid, fname) values (?, ?)", {4, "after"});
        } catch (const DbError &) {
            // PostgreSQL refuses anything after the failure; SQLite would take it.
        }
        EXPECT_THROW(t.commit(), DbError) << c.what;
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(rows(), 1) << c.what << ": nothing of the action may be kept";
    }
    // The connection goes on working.
    db->exec("insert into t_item (fid, fname) values (?, ?)", {5, "later"});
    EXPECT_EQ(rows(), 2);
}

TEST_F(DbFaults, ErrorsAreClassifiedAndNeverWithoutWords)
{
    db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "XS-001"});
    try {
        db->exec("insert into t_item (fid, fname) values (?, ?)", {2, "xs-001"});
        FAIL() << "the unique index must refuse the row";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::UniqueViolation) << e.what();
        EXPECT_TRUE(e.violates("ux_t_item_fname")) << e.what();
        EXPECT_FALSE(e.violates("ux_other")) << e.what();
        EXPECT_FALSE(e.isRetryable());
    }
    try {
        db->exec("select nothing from nowhere");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Other);
        EXPECT_TRUE(ErrorText(e).startsWith(QStringLiteral("数据库操作失败"))) << e.what();
        // The user reads what went wrong, never the statement (PostgreSQL quotes its line).
        EXPECT_FALSE(ErrorText(e).contains(QLatin1String("select"), Qt::CaseInsensitive))
            << ErrorText(e).toStdString();
    }
    const DbError silent("select 1", QString());
    EXPECT_FALSE(silent.dbMessage().trimmed().isEmpty());
    EXPECT_FALSE(QString::fromUtf8(silent.what()).trimmed().isEmpty());
    EXPECT_FALSE(ErrorText(std::runtime_error("")).isEmpty());
}

TEST_F(DbFaults, AnActionMeetingABusyDatabaseRunsAgainWhenTheOtherWriterIsDone)
{
    OtherWriter other(*database);
    db->setBusyTimeout(100);
    int runs = 0;
    std::vector<DbErrorKind> seen;
    WriteActionOptions options;
    options.beforeRetry = [&](const DbError &e, int next) {
        seen.push_back(e.kind());
        if (next == 2)
            other.finish();
    };
    RunWriteAction(
        *db,
        [&] {
            ++runs;
            db->lockTable("t_item");
            db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "mine"});
        },
        options);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], DbErrorKind::Busy);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(db->scalar("select count(*) from t_item where fname = ?", {"mine"}).toInt(), 1);
    EXPECT_LE(runs, 2);
}

// An action names the tables it locks: they are locked as its transaction begins (on PostgreSQL
// in the same round trip as the BEGIN), a lock the transaction holds is never taken again, and
// a lock another workstation holds ends that first try as busy without leaving a transaction
// open: the next try runs as if nothing had happened.
TEST_F(DbFaults, TablesLockedAtTheBeginAreHeldOnceAndABusyOneLeavesNothingOpen)
{
    OtherWriter other(*database);
    db->setBusyTimeout(100);
    std::vector<DbErrorKind> seen;
    WriteActionOptions options;
    options.lockedTables = {QStringLiteral("t_item")};
    options.beforeRetry = [&](const DbError &e, int next) {
        seen.push_back(e.kind());
        if (next == 2)
            other.finish();
    };
    QStringList statements;
    RunWriteAction(
        *db,
        [&] {
            statements.clear();
            db->setStatementObserver([&](const QString &sql) { statements << sql; });
            db->lockTable(QStringLiteral("t_item"));
            db->lockTables({QStringLiteral("T_ITEM"), QStringLiteral("t_item")});
            db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "mine"});
            db->setStatementObserver({});
            if (db->isPg()) {
                // Held by this transaction: another connection cannot take it now.
                const auto probe = database->connect();
                EXPECT_FALSE(probe->scalar("select pg_try_advisory_lock(20240601, hashtext(?))",
                                           {QStringLiteral("t_item")})
                                 .toBool());
            }
        },
        options);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], DbErrorKind::Busy);
    EXPECT_EQ(statements, QStringList{"insert into t_item (fid, fname) values (?, ?)"});
    EXPECT_EQ(db->scalar("select count(*) from t_item where fname = ?", {"mine"}).toInt(), 1);
    if (db->isPg()) {
        // Let go with the commit.
        const auto probe = database->connect();
        EXPECT_TRUE(probe->scalar("select pg_try_advisory_lock(20240601, hashtext(?))",
                                  {QStringLiteral("t_item")})
                        .toBool());
        // A table named otherwise than as a plain name is refused before anything is sent.
        EXPECT_THROW(
            {
                Db::Transaction tx(*db,
                                   QStringList{QStringLiteral("t_item'); drop table t_item; --")});
            },
            DbError);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(rows(), 2);
    }
}

TEST_F(DbFaults, ABusyDatabaseThatStaysBusyEndsInTheChineseMessage)
{
    OtherWriter other(*database);
    db->setBusyTimeout(50);
    WriteActionOptions options;
    options.attempts = 3;
    int retries = 0;
    options.beforeRetry = [&](const DbError &, int) { ++retries; };
    try {
        RunWriteAction(
            *db,
            [&] {
                db->lockTable("t_item");
                db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "mine"});
            },
            options);
        FAIL() << "the database stayed busy";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Busy);
        EXPECT_EQ(e.userText(), QStringLiteral("数据库正忙，请稍后重试"));
        EXPECT_FALSE(e.dbMessage().isEmpty());
        EXPECT_TRUE(ErrorText(e).startsWith(QStringLiteral("数据库正忙，请稍后重试\n")));
    }
    EXPECT_EQ(retries, 2);
    other.finish();
    EXPECT_EQ(rows(), 1) << "only the other writer's row";
}

TEST_F(DbFaults, AUniqueViolationIsRunAgainOnlyWhenTheCallerChoosesSo)
{
    db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "A-1"});
    // The action takes "the next number" as a save does; the first run loses the race.
    auto action = [&](int *runs) {
        return [this, runs] {
            const QString number = QStringLiteral("a-%1").arg(*runs == 0 ? 1 : rows() + 1);
            ++*runs;
            db->exec("insert into t_item (fid, fname) values (?, ?)", {10 + *runs, number});
        };
    };
    int runs = 0;
    try {
        RunWriteAction(*db, action(&runs));
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::UniqueViolation);
    }
    EXPECT_EQ(runs, 1);

    runs = 0;
    WriteActionOptions options;
    options.retryAlso = [](const DbError &e) { return e.violates("ux_t_item_fname"); };
    RunWriteAction(*db, action(&runs), options);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(db->scalarText("select fname from t_item where fid = ?", {12}), "a-2");
}

TEST_F(DbFaults, AnActionInsideAnOpenTransactionJoinsItAndRunsOnce)
{
    Db::Transaction outer(*db);
    int runs = 0;
    RunWriteAction(*db, [&] {
        ++runs;
        db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "inner"});
    });
    EXPECT_TRUE(db->inTransaction());
    outer.commit();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rows(), 1);
}

// A save's statements change a bounded number of rows, and SQLite keeps the copies it takes to
// undo one of them in memory for the length of the action only. A multi-row insert that changes
// many pages already in the file and fails on its last row is still undone whole; afterwards
// the connection keeps large sorts and whole-table statements on disk again, whether the action
// committed or failed.
TEST_F(DbFaults, AnActionOfBoundedStatementsIsAllOrNothingAndLeavesTheConnectionAsItWas)
{
    {
        Db::Transaction t(*db);
        for (int i = 0; i < 3000; ++i)
            db->exec("insert into t_item (fid, fname) values (?, ?)",
                     {i, QStringLiteral("item-%1-%2").arg(i % 97, 2, 10, QChar('0')).arg(i)});
        db->exec("insert into t_item (fid, fname) values (?, ?)", {-1, "taken"});
        t.commit();
    }
    auto setting = [&] { return db->isSqlite() ? db->scalarText("PRAGMA temp_store") : "-"; };
    const QString asFound = setting();
    struct Case {
        const char *what;
        QString lastName;
        int added;
    };
    const Case cases[] = {{"commits", "new-last", 600}, {"fails on its last row", "TAKEN", 0}};
    int round = 0;
    for (const Case &c : cases) {
        // 600 rows whose names fall between the stored ones: they change almost every leaf of
        // the name index already in the file.
        QStringList rowsSql;
        QVariantList params;
        for (int i = 0; i < 600; ++i) {
            rowsSql << QStringLiteral("(?, ?)");
            params << 10000 + round * 1000 + i
                   << (i == 599 ? c.lastName
                                : QStringLiteral("item-%1-%2x%3")
                                      .arg(i % 97, 2, 10, QChar('0'))
                                      .arg(i * 5)
                                      .arg(round));
        }
        ++round;
        const int before = rows();
        QString during;
        WriteActionOptions options;
        options.boundedStatements = true;
        try {
            RunWriteAction(
                *db,
                [&] {
                    during = setting();
                    db->exec("insert into t_item (fid, fname) values " + rowsSql.join(','),
                             params);
                },
                options);
            EXPECT_EQ(c.added, 600) << c.what;
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbErrorKind::UniqueViolation) << c.what;
            EXPECT_EQ(c.added, 0) << c.what;
        }
        EXPECT_EQ(rows(), before + c.added) << c.what;
        EXPECT_EQ(setting(), asFound) << c.what;
        if (db->isSqlite()) {
            EXPECT_EQ(during, "2") << c.what << ": the copies are kept in memory during the action";
        }
    }
}

// Two workstations update the same two rows in opposite order: PostgreSQL cancels one of
// them, which then runs again and succeeds.
TEST_F(DbFaults, ADeadlockVictimRunsAgain)
{
    if (!testingPostgres())
        GTEST_SKIP() << "SQLite's writers never deadlock: one waits for the other";
    db->exec("insert into t_item (fid, fname) values (1, 'one'), (2, 'two')");
    std::latch bothHoldOneRow(2);
    std::vector<int> runs(2, 0);
    std::vector<std::string> errors(2);
    auto worker = [&](int me) {
        try {
            auto own = database->connect();
            const int first = me == 0 ? 1 : 2;
            const int second = me == 0 ? 2 : 1;
            RunWriteAction(*own, [&] {
                own->exec("update t_item set fname = fname || ? where fid = ?",
                          {QString::number(me), first});
                if (runs[me]++ == 0)
                    bothHoldOneRow.arrive_and_wait();
                own->exec("update t_item set fname = fname || ? where fid = ?",
                          {QString::number(me), second});
            });
        } catch (const std::exception &e) {
            errors[me] = e.what();
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    EXPECT_EQ(runs[0] + runs[1], 3) << "exactly one of them ran again";
    EXPECT_EQ(db->scalarText("select fname from t_item where fid = 1").size(), 5);
    EXPECT_EQ(db->scalarText("select fname from t_item where fid = 2").size(), 5);
}

// The server ends the session (a restart, an administrator): outside a transaction the
// connection is opened again and the statement runs; inside one, the action is reported lost.
TEST_F(DbFaults, AConnectionTheServerClosedIsOpenedAgainOutsideATransaction)
{
    if (!testingPostgres())
        GTEST_SKIP() << "a server connection";
    auto admin = database->connect();
    auto cut = [&] {
        const QVariant pid = db->scalar("select pg_backend_pid()");
        // Waits until the session is really gone.
        EXPECT_TRUE(admin->scalar("select pg_terminate_backend(?, 20000)", {pid}).toBool());
        return pid;
    };

    const QVariant before = cut();
    EXPECT_EQ(db->scalar("select count(*) from t_item").toInt(), 0);
    EXPECT_NE(db->scalar("select pg_backend_pid()"), before);
    // The session settings came back with it.
    EXPECT_EQ(db->scalarText("show DateStyle"), "ISO, YMD");

    {
        Db::Transaction t(*db);
        db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "lost"});
        cut();
        try {
            db->exec("insert into t_item (fid, fname) values (?, ?)", {2, "lost too"});
            FAIL() << "the session is gone";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbErrorKind::ConnectionLost) << e.what();
            // The next statement connects again by itself: no restart of the program needed.
            EXPECT_TRUE(e.userText().contains(QStringLiteral("没有完成"))) << e.what();
            EXPECT_FALSE(e.userText().contains(QStringLiteral("重新启动"))) << e.what();
        }
        EXPECT_THROW(t.commit(), DbError);
    }
    EXPECT_EQ(rows(), 0);
    db->exec("insert into t_item (fid, fname) values (?, ?)", {3, "afterwards"});
    EXPECT_EQ(rows(), 1);
}

// A server restart in the middle of a write action: nothing of it is kept, and since the
// connection is back the user is told so and that the action may simply be done again.
TEST_F(DbFaults, AnActionBrokenByAServerRestartSaysTheConnectionIsBack)
{
    if (!testingPostgres())
        GTEST_SKIP() << "a server connection";
    auto admin = database->connect();
    try {
        RunWriteAction(*db, [&] {
            db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "lost"});
            EXPECT_TRUE(admin
                            ->scalar("select pg_terminate_backend(?, 20000)",
                                     {db->scalar("select pg_backend_pid()")})
                            .toBool());
            db->exec("insert into t_item (fid, fname) values (?, ?)", {2, "lost too"});
        });
        FAIL() << "the session is gone";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::ConnectionRestored) << e.what();
        EXPECT_TRUE(ErrorText(e).contains(QStringLiteral("现已恢复"))) << e.what();
        EXPECT_FALSE(ErrorText(e).contains(QStringLiteral("重新启动"))) << e.what();
    }
    EXPECT_EQ(rows(), 0);
    RunWriteAction(*db, [&] { db->exec("insert into t_item (fid, fname) values (3, 'again')"); });
    EXPECT_EQ(rows(), 1);
}

// A COMMIT whose answer was lost is settled by what the server knows of the transaction:
// committed is saved; rolled back is not saved; an id the server has not reached yet (it
// crashed before the transaction reached its disk and restarted from an earlier id) is not
// saved either, and is said at once rather than left uncertain.
TEST_F(DbFaults, ALostCommitAnswerIsSettledByWhatTheServerKnowsOfTheTransaction)
{
    if (!testingPostgres())
        GTEST_SKIP() << "a server connection";
    auto other = database->connect();
    int made = 0;
    const auto endedTransaction = [&](bool commit) {
        Db::Transaction t(*other);
        ++made;
        other->exec("insert into t_item (fid, fname) values (?, ?)",
                    {made, QStringLiteral("other %1").arg(made)});
        const qint64 txid = other->scalar("select txid_current()").toLongLong();
        if (commit)
            t.commit();
        return txid;
    };
    struct Case {
        const char *what;
        std::function<qint64()> transaction;
        bool saved;
    };
    const Case cases[] = {
        {"committed", [&] { return endedTransaction(true); }, true},
        {"rolled back", [&] { return endedTransaction(false); }, false},
        {"beyond the server's next id",
         [&] { return other->scalar("select txid_current()").toLongLong() + 1'000'000; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 txid = c.transaction();
        int runs = 0;
        try {
            RunWriteAction(*db, [&] {
                ++runs;
                throw DbError("COMMIT", "server closed the connection unexpectedly",
                              DbErrorKind::CommitUncertain)
                    .setTransaction(txid, 0);
            });
            EXPECT_TRUE(c.saved) << "told saved";
        } catch (const DbError &e) {
            EXPECT_FALSE(c.saved) << e.what();
            EXPECT_EQ(e.kind(), DbErrorKind::ConnectionRestored) << e.what();
            EXPECT_TRUE(ErrorText(e).contains(QStringLiteral("刚才的操作没有保存，请再操作一次")))
                << ErrorText(e).toStdString();
        }
        EXPECT_EQ(runs, 1) << "never run again by itself";
    }
}

// A full disk is told in Chinese, without the database's own English words: SQLite's file
// held to its size, a server refusing to extend a file.
TEST_F(DbFaults, AFullDiskIsToldInChinese)
{
    QString english;
    try {
        RunWriteAction(*db, [&] {
            if (db->isPg()) {
                db->exec("do $$ begin raise exception 'could not extend file: No space left on "
                         "device' using errcode = 'disk_full'; end $$");
            } else {
                const int pages = db->scalar("pragma page_count").toInt();
                db->exec(QStringLiteral("pragma max_page_count = %1").arg(pages));
                for (int i = 0; i < 1000; ++i)
                    db->exec("insert into t_item (fid, fname) values (?, ?)",
                             {i, QString(40, QLatin1Char('a' + i % 26)) + QString::number(i)});
            }
        });
        FAIL() << "the disk must be full";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::DiskFull) << e.what();
        EXPECT_TRUE(ErrorText(e).startsWith(QStringLiteral("数据库所在的磁盘已满"))) << e.what();
        EXPECT_FALSE(ErrorText(e).contains(QLatin1String("full"), Qt::CaseInsensitive));
        EXPECT_FALSE(ErrorText(e).contains(QLatin1String("space"), Qt::CaseInsensitive));
    }
    EXPECT_EQ(rows(), 0);
}

} // namespace
