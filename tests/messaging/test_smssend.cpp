// Sends in batches against the fake gateway, with their history rows and log entries, on both
// engines.

#include "FakeSmsGateway.h"
#include "TestDb.h"

#include "base/Db.h"
#include "messaging/SmsHistory.h"
#include "messaging/SmsSend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// The password holds &, = and +, characters that mean something in the gateway's form-style body,
// and it has no % or _, so the LIKE searches in expectPasswordNowhere match it only as literal
// text.
const QString kPassword = QStringLiteral("p&=+secret");

// Each test sends through SendSmsBatches to the fixture's own FakeSmsGateway, then checks what the
// gateway received against the history rows and the operation log left in the test database.
class SmsSendTest : public SchemaDbTest {
protected:
    // Aims the account at the fake gateway with account "acc", kPassword and product "1"; the
    // trailing {} leaves the last member default-constructed.
    SmsPreparedAccount prepared() const
    {
        return {gateway.address(), {QStringLiteral("acc"), kPassword, QStringLiteral("1")}, {}};
    }
    static QString numbers(int count)
    {
        // Each number is "1390000" followed by the index padded to four digits, so numbers(3) is
        // "13900000000\n13900000001\n13900000002".
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0'));
        return lines.join(QLatin1Char('\n'));
    }
    // (numbers, result) of every history row, in key order.
    std::vector<std::pair<QString, QString>> rows()
    {
        std::vector<std::pair<QString, QString>> r;
        // Ordering by FItemID gives the rows in key order, which the tests take as the order the
        // posts were made.
        Query q = db->query(
            QStringLiteral("select FSendPhone, FSendResult from SMS_SendDuanxin order by FItemID"));
        while (q.next())
            r.emplace_back(q.text(0), q.text(1));
        return r;
    }
    int successLogs()
    {
        // Counts the log entries written for a successful post; the tests compare this with the
        // number of posts that got a success reply.
        return db
            ->scalar(QStringLiteral("select count(*) from piOperation where FModule=? and "
                                    "FFunction=?"),
                     {QStringLiteral("短信群发"), QStringLiteral("发送短信-成功发送！")})
            .toInt();
    }
    // Nothing the program stored holds the password.
    void expectPasswordNowhere()
    {
        // The same pattern is bound three times because each query tests three columns, one table
        // per query.
        for (const char *sql : {"select count(*) from SMS_SendDuanxin where FSendPhone like ? or "
                                "FSendContent like ? or FSendResult like ?",
                                "select count(*) from piOperation where FModule like ? or "
                                "FFunction like ? or FMemo like ?"}) {
            const QString p = QStringLiteral("%") + kPassword + QStringLiteral("%");
            EXPECT_EQ(db->scalar(QString::fromLatin1(sql), {p, p, p}).toInt(), 0) << sql;
        }
    }
    // Built fresh for each test; answer() queues the reply for the next post, and requests records
    // every post in arrival order.
    FakeSmsGateway gateway;
};

} // namespace

TEST_F(SmsSendTest, ASinglePostKeepsTheMemoAndWritesOneRowAndOneLog)
{
    // The memo has an empty line, a space before the second number and trailing whitespace, so the
    // post and the stored row take it differently.
    const QString memo = QStringLiteral("13800000000\n\n 13900000000 \n");
    const SmsSendReport r = SendSmsBatches(*db, prepared(), memo, QStringLiteral("hi"));
    EXPECT_EQ(r.posts, 1);
    EXPECT_EQ(r.sent, 2);
    ASSERT_EQ(gateway.requests.size(), 1u);
    // The post carries only the two numbers, joined by commas between the && delimiters.
    EXPECT_TRUE(gateway.requests[0].body.contains("&&hm=13800000000,13900000000&&"));
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    // The row keeps the memo's inner empty line and leading space, with only the trailing " \n"
    // gone.
    EXPECT_EQ(stored[0].first, QStringLiteral("13800000000\n\n 13900000000"));
    EXPECT_EQ(stored[0].second, QStringLiteral("发送成功"));
    EXPECT_EQ(successLogs(), 1);
    const SmsOutcome s = SmsSendSummary(r);
    EXPECT_EQ(s.message, QStringLiteral("发送成功！"));
    EXPECT_FALSE(s.error);
    expectPasswordNowhere();
}

TEST_F(SmsSendTest, OnlyASuccessIsLoggedAndOnlyAPostThatMayHaveArrivedIsRecorded)
{
    // Each case pairs the gateway's reply with the result text its history row must end with.
    const struct {
        const char *reply; // nullptr: the connection is dropped
        const char *row;
    } cases[] = {
        {"-1", "发送失败：用户名或密码不正确"},
        {"-7", "结果未知"},
        {"abc", "结果未知"},
        {nullptr, "结果未知"},
    };
    for (const auto &c : cases) {
        // The gateway is set before each send, so case i answers the i-th post.
        if (c.reply)
            gateway.answer(c.reply);
        else
            gateway.closeWithoutReply();
        // The apostrophe in the content checks that it is stored verbatim, counted in all four
        // rows below.
        SendSmsBatches(*db, prepared(), QStringLiteral("1"), QStringLiteral("t's"));
    }
    const auto stored = rows();
    // The dropped connection still gets a row, since its post may have reached the gateway; only
    // "-1" gets a definite failure text.
    ASSERT_EQ(stored.size(), std::size(cases));
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].second, QString::fromUtf8(cases[i].row));
    EXPECT_EQ(successLogs(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from SMS_SendDuanxin where "
                                        "FSendContent=?"),
                         {QStringLiteral("t's")})
                  .toInt(),
              4);

    // A refused connection sends nothing and records nothing.
    SmsPreparedAccount closed = prepared();
    // Nothing listens on this port, so the connection is refused and nothing can have arrived.
    closed.address.port = FakeSmsGateway::closedPort();
    const SmsSendReport r = SendSmsBatches(*db, closed, QStringLiteral("1"), QStringLiteral("x"));
    EXPECT_EQ(r.notSent, 1);
    // The row count stays at the four above: the refused send added none.
    EXPECT_EQ(rows().size(), std::size(cases));
    expectPasswordNowhere();
}

TEST_F(SmsSendTest, LongSendsGoInPostsOfFiveHundredWithARowEach)
{
    // 1201 numbers split into posts of 500, 500 and 201.
    const SmsSendReport r = SendSmsBatches(*db, prepared(), numbers(1201), QStringLiteral("x"));
    EXPECT_EQ(r.batches, 3);
    EXPECT_EQ(r.posts, 3);
    EXPECT_EQ(r.sent, 1201);
    ASSERT_EQ(gateway.requests.size(), 3u);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 3u);
    const QStringList all = numbers(1201).split(QLatin1Char('\n'));
    int from = 0;
    for (int i = 0; i < 3; ++i) {
        const int count = i < 2 ? 500 : 201;
        const QStringList part = all.mid(from, count);
        // Each post's body holds exactly its own slice, joined by commas, between the &&
        // delimiters.
        EXPECT_TRUE(gateway.requests[i].body.contains(
            "&&hm=" + part.join(QLatin1Char(',')).toLatin1() + "&&"));
        // Each post's row holds the same slice, joined by newlines.
        EXPECT_EQ(stored[i].first, part.join(QLatin1Char('\n')));
        from += count;
    }
    EXPECT_EQ(successLogs(), 3);
    EXPECT_FALSE(SmsSendSummary(r).error);
}

TEST_F(SmsSendTest, CancelAndFailuresStopTheBatchesThatFollow)
{
    // Cancelled after the first post.
    SmsSendReport r = SendSmsBatches(*db, prepared(), numbers(1201), QStringLiteral("x"),
                                     [](int post, int) { return post < 1; });
    EXPECT_EQ(r.posts, 1);
    EXPECT_EQ(r.sent, 500);
    EXPECT_EQ(r.notSent, 701);
    EXPECT_EQ(rows().size(), 1u);
    SmsOutcome s = SmsSendSummary(r);
    // A cancel is not an error; the summary only names the unsent count.
    EXPECT_FALSE(s.error);
    EXPECT_TRUE(s.message.contains(QStringLiteral("未发送 701 个"))) << s.message.toStdString();

    // A refusal in the second post stops the third.
    gateway.answer("0");
    gateway.answer("-3");
    r = SendSmsBatches(*db, prepared(), numbers(1201), QStringLiteral("x"));
    EXPECT_EQ(r.posts, 2);
    EXPECT_EQ(r.sent, 500);
    EXPECT_EQ(r.failed, 500);
    EXPECT_EQ(r.notSent, 201);
    // Three requests in all: one from the cancelled run above and two from this run.
    EXPECT_EQ(gateway.requests.size(), 3u);
    const auto stored = rows();
    // Three rows: the cancelled run's one post and this run's two, so stored[2] is this run's
    // refused second post.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].second, QStringLiteral("发送失败：余额不足"));
    s = SmsSendSummary(r);
    EXPECT_TRUE(s.error);
    EXPECT_TRUE(s.message.startsWith(QStringLiteral("账户通道余额不够")));
}

// A post is made only once its row is written, and its answer is told even when the result cannot
// be written after it (the row then keeps "结果未知").
TEST_F(SmsSendTest, AHistoryRowThatCannotBeWrittenStopsTheSendAndKeepsTheAnswer)
{
    // The result cannot be written: updates of the history are refused.
    if (db->isPg()) {
        // Both engines get a trigger that fails every update of the history, while inserts still
        // go through.
        db->exec(QStringLiteral("create function zz_refuse() returns trigger language plpgsql as "
                                "$$begin raise exception 'refused'; end$$"));
        db->exec(QStringLiteral("create trigger zz_refuse before update on SMS_SendDuanxin for "
                                "each row execute function zz_refuse()"));
    } else {
        db->exec(QStringLiteral("create trigger zz_refuse before update on SMS_SendDuanxin "
                                "begin select raise(abort, 'refused'); end"));
    }
    // The first post's row is inserted and the post is made, but its result cannot be written, so
    // the later batches are not sent.
    SmsSendReport r = SendSmsBatches(*db, prepared(), numbers(1201), QStringLiteral("x"));
    EXPECT_EQ(r.posts, 1);
    EXPECT_FALSE(r.historyError.isEmpty());
    SmsOutcome s = SmsSendSummary(r);
    EXPECT_TRUE(s.error);
    // The gateway did answer, so the summary reports the send as successful, adds the note about
    // the record not being saved, and does not blame the network.
    EXPECT_TRUE(s.message.startsWith(QStringLiteral("发送成功！")));
    EXPECT_TRUE(s.message.contains(QStringLiteral("发送记录未能保存")));
    EXPECT_FALSE(s.message.contains(QStringLiteral("网络通讯失败")));
    EXPECT_EQ(s.detail, r.historyError);
    EXPECT_EQ(successLogs(), 0);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    // The row keeps the text it was inserted with before the post, since the update that would
    // replace it was refused.
    EXPECT_EQ(stored[0].second, QStringLiteral("结果未知"));

    // No row can be written: nothing is posted.
    db->exec(QStringLiteral("drop table SMS_SendDuanxin"));
    r = SendSmsBatches(*db, prepared(), numbers(1201), QStringLiteral("x"));
    EXPECT_EQ(r.posts, 0);
    EXPECT_EQ(r.notSent, 1201);
    // Still the one request from the first half of this test.
    EXPECT_EQ(gateway.requests.size(), 1u);
    s = SmsSendSummary(r);
    EXPECT_TRUE(s.error);
    EXPECT_TRUE(s.message.contains(QStringLiteral("发送记录未能保存")));
    EXPECT_EQ(s.detail, r.historyError);
}

// A workstation killed while the gateway holds its post and has not answered leaves the post's
// row, its result unknown.
TEST_F(SmsSendTest, ASendKilledWhileWaitingLeavesItsRowResultUnknown)
{
    // The gateway reads the post but never replies, so the probe blocks waiting for the answer.
    gateway.neverAnswer();
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    const QString memo = QStringLiteral("13800000000\n13900000000");
    // The probe is a separate process that sends to this test's database and the gateway's port,
    // so it can be killed in the middle of a send.
    probe.start(QStringLiteral(VORDA_SMSPROBE),
                {QStringLiteral("send"), database->description(), QString::number(gateway.port()),
                 memo, QStringLiteral("到货通知")});
    ASSERT_TRUE(probe.waitForStarted());
    // The gateway has the post once it has read it whole; the deadline only guards a probe
    // that never posts.
    QElapsedTimer waited;
    waited.start();
    // Events are pumped so the gateway in this process can accept and read the post; the loop ends
    // when the post has arrived, the probe has exited, or two minutes have passed.
    while (gateway.requests.empty() && probe.state() == QProcess::Running &&
           waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(gateway.requests.size(), 1u) << probe.readAll().toStdString();
    probe.kill();
    ASSERT_TRUE(probe.waitForFinished(60000));

    // The row was inserted before the post, so the kill leaves it with its numbers, its content
    // and the unknown result.
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, memo);
    EXPECT_EQ(stored[0].second, QStringLiteral("结果未知"));
    EXPECT_EQ(db->scalarText(QStringLiteral("select FSendContent from SMS_SendDuanxin")),
              QStringLiteral("到货通知"));
    EXPECT_EQ(successLogs(), 0);
}
