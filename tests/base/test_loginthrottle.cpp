// The wait after repeated failed logins: per user name on every workstation, per workstation for
// any name, growing and bounded, and never shutting the last administrator out of his program.

#include "base/LoginThrottle.h"
#include "base/Password.h"

#include "support/TestDb.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace vorda {
namespace {

const QString kAdmin = QStringLiteral("系统管理员");
const QString kClerk = QStringLiteral("Zhang");

TEST(LoginWait, GrowsAfterTheFreeFailuresAndStopsAtItsCeiling)
{
    struct Case {
        int failures;
        int freeFailures;
        int seconds;
    };
    const Case cases[] = {
        {0, 5, 0},    {4, 5, 0},    {5, 5, 30},           {6, 5, 60},       {7, 5, 120},
        {9, 5, 480},  {10, 5, 900}, {11, 5, 900},         {100000, 5, 900}, {9, 10, 0},
        {10, 10, 30}, {11, 10, 60}, {2147483647, 5, 900},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoginWaitAfter(c.failures, c.freeFailures), c.seconds)
            << c.failures << " failures, " << c.freeFailures << " free";
}

class LoginThrottleTest : public test::SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        addUser(kClerk, 0);
    }
    void addUser(const QString &name, int admin)
    {
        db->exec("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
                 "values ('0',?,?,1,?)",
                 {name, HashPassword(QStringLiteral("pw")), admin});
    }
    // A throttle of workstation `ws` on the test's clock.
    LoginThrottle at(const QString &ws)
    {
        return LoginThrottle(*db, ws, [this] { return now; });
    }
    void fail(const QString &ws, const QString &name, int times)
    {
        LoginThrottle t = at(ws);
        for (int i = 0; i < times; ++i)
            t.recordFailure(name);
    }
    void pass(int seconds) { now = now.addSecs(seconds); }

    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());
};

TEST_F(LoginThrottleTest, ANameWaitsOnEveryWorkstationAndAWorkstationForEveryName)
{
    fail("A", kClerk, 4);
    EXPECT_EQ(at("A").secondsToWait(kClerk), 0) << "four slips cost nothing";
    fail("A", kClerk, 1);
    pass(10);
    EXPECT_EQ(at("A").secondsToWait(kClerk), 20);
    EXPECT_EQ(at("B").secondsToWait(kClerk), 20) << "the name waits on another workstation too";
    EXPECT_EQ(at("B").secondsToWait(QStringLiteral(" zhang ")), 20) << "as the login finds names";
    EXPECT_EQ(at("A").secondsToWait(QStringLiteral("Li")), 0) << "five failures of a workstation";
    pass(20);
    EXPECT_EQ(at("A").secondsToWait(kClerk), 0);
    fail("B", kClerk, 1);
    EXPECT_EQ(at("A").secondsToWait(kClerk), 60) << "each further failure doubles the wait";

    // Ten failures of one workstation, each under another name, hold back every name there.
    for (int i = 0; i < 10; ++i)
        fail("C", QStringLiteral("guess%1").arg(i), 1);
    EXPECT_EQ(at("C").secondsToWait(QStringLiteral("Li")), 30);
    EXPECT_EQ(at("D").secondsToWait(QStringLiteral("Li")), 0);

    // A name far longer than any user's is counted all the same.
    const QString longName(1000, QLatin1Char('x'));
    fail("E", longName, kLoginFreeFailuresPerName);
    EXPECT_EQ(at("F").secondsToWait(longName), 30);

    // A successful login clears its name and its workstation.
    pass(60);
    at("B").recordSuccess(QStringLiteral("ZHANG"));
    fail("B", kClerk, 1);
    EXPECT_EQ(at("A").secondsToWait(kClerk), 0);
}

// A login looks at its counts in one statement; its success clears what the look found and
// writes nothing when there was nothing (over a distant link every statement waits).
TEST_F(LoginThrottleTest, ASuccessClearsWhatTheLookFoundAndWritesNothingElse)
{
    struct Case {
        const char *what;
        int nameFailures, workstationFailures; // before the look, by another workstation / "A"
        bool writes;
    };
    const Case cases[] = {
        {"nothing counted", 0, 0, false},
        {"the name's failures", 2, 0, true},
        {"the workstation's failures", 0, 3, true},
    };
    for (const Case &c : cases) {
        db->exec("delete from cq_LoginFailure");
        fail("B", kClerk, c.nameFailures);
        fail("A", QStringLiteral("guess"), c.workstationFailures);
        LoginThrottle t = at("A");
        QStringList statements;
        db->setStatementObserver([&](const QString &sql) { statements << sql; });
        EXPECT_EQ(t.secondsToWait(kClerk), 0) << c.what;
        EXPECT_EQ(statements.size(), 1) << c.what;
        t.recordSuccess(kClerk);
        db->setStatementObserver(nullptr);
        EXPECT_EQ(statements.size() > 1, c.writes) << c.what;
        EXPECT_EQ(db->scalar("select count(*) from cq_LoginFailure where FKey in "
                             "('user:ZHANG','ws:A')")
                      .toInt(),
                  0)
            << c.what;
    }
    // Failures recorded after the look are cleared by the success all the same.
    db->exec("delete from cq_LoginFailure");
    LoginThrottle t = at("A");
    EXPECT_EQ(t.secondsToWait(kClerk), 0);
    t.recordFailure(kClerk);
    t.recordSuccess(kClerk);
    EXPECT_EQ(db->scalar("select count(*) from cq_LoginFailure").toInt(), 0);
}

TEST_F(LoginThrottleTest, NobodyIsLockedOutForGood)
{

    fail("A", kClerk, 60);
    EXPECT_EQ(at("A").secondsToWait(kClerk), kLoginLongestWaitSeconds);
    pass(kLoginLongestWaitSeconds);
    EXPECT_EQ(at("A").secondsToWait(kClerk), 0);
    // A clock set back never makes the wait longer than its own length.
    now = now.addDays(-3);
    EXPECT_EQ(at("A").secondsToWait(kClerk), kLoginLongestWaitSeconds);

    // A database of an earlier release has no table of failures until its upgrade, which comes
    // after the login: nothing is counted there and nobody waits.
    db->exec("drop table cq_LoginFailure");
    EXPECT_NO_THROW(fail("A", kClerk, 20));
    EXPECT_EQ(at("A").secondsToWait(kClerk), 0);
}

// Someone guessing at the administrator's name elsewhere cannot keep the last administrator out
// of his own workstation; the guessing workstation itself waits, and so does any name while
// another administrator can still let people in.
TEST_F(LoginThrottleTest, TheLastAdministratorGetsInFromAWorkstationThatDidNotFail)
{
    struct Case {
        const char *what;
        bool secondAdministrator;
        const char *workstation;
        int failuresThere;
        bool waits;
    };
    const Case cases[] = {
        {"own workstation", false, "office", 0, false},
        {"own workstation after a few slips", false, "office", 4, false},
        {"own workstation after many slips", false, "office", 5, true},
        {"the guessing workstation", false, "attic", 0, true},
        {"another administrator exists", true, "office", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("delete from cq_LoginFailure");
        db->exec("delete from cq_user where FUserName='Li'");
        if (c.secondAdministrator)
            addUser(QStringLiteral("Li"), 1);
        fail("attic", kAdmin, 40);
        fail(c.workstation, QStringLiteral("nobody"), c.failuresThere);
        const int wait = at(c.workstation).secondsToWait(kAdmin);
        EXPECT_EQ(wait > 0, c.waits) << wait;
        EXPECT_LE(wait, kLoginLongestWaitSeconds);
    }
}

} // namespace
} // namespace vorda
