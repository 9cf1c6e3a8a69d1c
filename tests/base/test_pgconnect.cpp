// Opening a PostgreSQL connection: a server that never answers, and descriptions that carry a
// password. No server is needed.
#include "base/Db.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <future>

#include <gtest/gtest.h>

using namespace vorda;

namespace {

// A server that accepts connections (the kernel completes them) and never says a word: the
// login must give up after the connect timeout instead of waiting for ever.
TEST(PostgresConnect, AServerThatNeverAnswersIsGivenUpOnInBoundedTime)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString description = QStringLiteral("host=127.0.0.1 port=%1 user=nobody dbname=nothing")
                                    .arg(silent.serverPort());

    QElapsedTimer t;
    t.start();
    auto attempt = std::async(std::launch::async, [&] {
        try {
            Db::openPostgres(description);
            return QString();
        } catch (const DbError &e) {
            return e.dbMessage();
        }
    });
    // The default connect timeout is 10 s; a minute is the last guard.
    const bool ended = attempt.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!ended)
        silent.close(); // lets the waiting connection fail so the test can end
    const QString message = attempt.get();
    EXPECT_TRUE(ended) << "the connection attempt still waited after " << t.elapsed() << " ms";
    EXPECT_FALSE(message.isEmpty()) << "the silent server must not count as connected";
}

TEST(PostgresConnect, PasswordsAreDroppedFromDescriptionsInAnyLetterCase)
{
    struct Case {
        const char *given;
        const char *expected;
    };
    const Case cases[] = {
        {"host=db1 port=5432 password=s3cret dbname=vorda", "host=db1 port=5432 dbname=vorda"},
        {"host=db1 PASSWORD=s3cret dbname=vorda", "host=db1 dbname=vorda"},
        {"host=db1 Password = 's e c' user=u", "host=db1 user=u"},
        {"host=db1 passfile=/home/u/.pgpass", "host=db1 passfile=/home/u/.pgpass"},
        {"postgresql://u:s3cret@db1/vorda?PASSWORD=s3cret&sslmode=require",
         "postgresql://u@db1/vorda?sslmode=require"},
        {"postgresql://db1/vorda?%70assword=x&Password=y", "postgresql://db1/vorda"},
        {"postgresql://db1/vorda?application_name=a%26b&password=x",
         "postgresql://db1/vorda?application_name=a%26b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DescriptionWithoutPassword(QString::fromUtf8(c.given)),
                  QString::fromUtf8(c.expected))
            << c.given;
}

} // namespace
