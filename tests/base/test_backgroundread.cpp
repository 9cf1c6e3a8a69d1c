// The reads beside a window run on a connection that only reads: a write that slips into a read
// fails at once on both engines, also after the connection was opened again, and the read goes
// on reading.
#include "TestDb.h"
#include "support/ReadsBeside.h"

#include "base/BackgroundRead.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>

using namespace vorda;
using namespace vorda::test;

namespace {

class ReadingConnectionTest : public SchemaDbTest {
protected:
    // What one read saw: the users it counted, and the failure of every write it tried.
    struct Seen {
        int users = -1;
        QStringList writeFailures;
        QString ended = QStringLiteral("(not ended)");
        qint64 server = 0; // PostgreSQL: the reading connection's server process
    };

    Seen readAndTryWrites(BackgroundReader &reader)
    {
        Seen seen;
        reader.start(
            *db,
            [&seen](Db &reading, BackgroundReader::Read &read) {
                EXPECT_TRUE(read.inBackground());
                const int users =
                    reading.scalar(QStringLiteral("select count(*) from cq_user")).toInt();
                QStringList failures;
                const char *const writes[] = {
                    "insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
                    "values('9','slipped in','',1,1)",
                    "update cq_user set FValid=0",
                    "delete from cq_UserPermission",
                    "create table zz_slipped(v text)",
                };
                for (const char *sql : writes) {
                    try {
                        reading.exec(QString::fromLatin1(sql));
                        failures << QString();
                    } catch (const DbError &e) {
                        failures << e.dbMessage();
                    }
                }
                // A write inside a transaction of its own fails as well.
                try {
                    Db::Transaction t(reading);
                    reading.exec(QStringLiteral("update cq_user set FDescription='x'"));
                    t.commit();
                    failures << QString();
                } catch (const DbError &e) {
                    failures << e.dbMessage();
                }
                const qint64 server =
                    reading.isPg()
                        ? reading.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong()
                        : 0;
                read.handOver([&seen, users, failures, server] {
                    seen.users = users;
                    seen.writeFailures = failures;
                    seen.server = server;
                });
            },
            [&seen](const QString &failure) { seen.ended = failure; });
        RunUntil([&reader] { return !reader.reading(); });
        return seen;
    }

    void expectOnlyReads(const Seen &seen, int users)
    {
        EXPECT_EQ(seen.ended, QString());
        EXPECT_EQ(seen.users, users);
        ASSERT_EQ(seen.writeFailures.size(), 5);
        for (const QString &failure : seen.writeFailures)
            EXPECT_FALSE(failure.isEmpty()) << "a write went through on the reading connection";
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cq_user")).toInt(), users);
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cq_user where FValid=0 or "
                                            "FDescription='x'"))
                      .toInt(),
                  0);
        EXPECT_FALSE(db->hasTable(QStringLiteral("zz_slipped")));
    }
};

} // namespace

TEST_F(ReadingConnectionTest, WritesFailAndReadsGoOn)
{
    const ReadsBeside beside;
    const int users = db->scalar(QStringLiteral("select count(*) from cq_user")).toInt();
    ASSERT_GT(users, 0);
    BackgroundReader reader;
    const Seen first = readAndTryWrites(reader);
    expectOnlyReads(first, users);
    // The program's own connection still writes.
    db->exec(QStringLiteral("update cq_user set FDescription='still mine'"));
    db->exec(QStringLiteral("update cq_user set FDescription=''"));

    if (!db->isPg())
        return;
    // The server ends the reading session (a restart, an administrator): the next read opens
    // it again, and it still only reads.
    db->exec(QStringLiteral("select pg_terminate_backend(?)"), {first.server});
    RunUntil([this, &first] {
        return db->scalar(QStringLiteral("select count(*) from pg_stat_activity where pid=?"),
                          {first.server})
                   .toInt() == 0;
    });
    const Seen again = readAndTryWrites(reader);
    EXPECT_NE(again.server, first.server);
    expectOnlyReads(again, users);
}

// The restore and the compaction close every reading connection: a running read is stopped
// as closing its window stops it, the next read opens its connection again.
TEST_F(ReadingConnectionTest, ClosingTheReadingConnectionsStopsReadsAndLetsLaterOnesRun)
{
    const ReadsBeside beside;
    BackgroundReader idle;
    BackgroundReader running;
    ASSERT_EQ(readAndTryWrites(idle).ended, QString());

    std::atomic_bool started{false};
    bool ended = false;
    bool stoppedFromOutside = false;
    QObject::connect(&running, &BackgroundReader::stoppedFromOutside,
                     [&stoppedFromOutside] { stoppedFromOutside = true; });
    running.start(
        *db,
        [&started](Db &reading, BackgroundReader::Read &read) {
            for (;;) {
                reading.scalar(QStringLiteral("select count(*) from cqsalebill"));
                started = true;
                read.checkStopped();
            }
        },
        [&ended](const QString &) { ended = true; });
    RunUntil([&started] { return started.load(); });
    ASSERT_TRUE(started.load());

    BackgroundReader::closeReadingConnections();
    EXPECT_FALSE(running.reading());
    EXPECT_TRUE(stoppedFromOutside);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended) << "a stopped read's end runs";

    const int users = db->scalar(QStringLiteral("select count(*) from cq_user")).toInt();
    expectOnlyReads(readAndTryWrites(idle), users);
    expectOnlyReads(readAndTryWrites(running), users);
}
