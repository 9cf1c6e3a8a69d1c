// Legacy password digest (bit-exact with the stored rows), Argon2id storage, and the login check
// against cq_user with the replacement of legacy digests.

#include "base/Password.h"

#include "support/TestDb.h"

#include <ctime>
#include <limits>

#include <gtest/gtest.h>

namespace vorda {
namespace {

struct DigestVector {
    const char16_t *password;
    int units;
    const char *digest;
};

// Computed by password_digest_vectors.py, an implementation of its own checked against hashlib.
constexpr DigestVector kVectors[] = {
#include "password_digest_vectors.inc"
};

TEST(PasswordDigest, MatchesIndependentVectors)
{
    for (const DigestVector &v : kVectors) {
        const QString password = QString::fromUtf16(v.password);
        ASSERT_EQ(password.size(), v.units) << "vector table and source encoding disagree";
        EXPECT_EQ(PasswordDigest(password), QString::fromLatin1(v.digest))
            << "length " << v.units << ": " << password.toStdString();
    }
}

TEST(PasswordDigest, CoversEveryPaddingRemainderAroundTheQuirk)
{
    // Remainders 55 to 60 of the first, second and third block all appear in the table.
    for (int base : {0, 64, 128}) {
        for (int r = 55; r <= 60; ++r) {
            const int n = base + r;
            if (base == 128 && r != 56 && r != 59)
                continue;
            bool found = false;
            for (const DigestVector &v : kVectors)
                found = found || v.units == n;
            EXPECT_TRUE(found) << "no vector of length " << n;
        }
    }
}

TEST(PasswordDigest, OnlyTheFirstHalfOfAnAsciiPasswordCounts)
{
    // The weakness that makes the digest unfit for new passwords.
    EXPECT_EQ(PasswordDigest(QStringLiteral("abzz")), PasswordDigest(QStringLiteral("abcd")));
    EXPECT_NE(PasswordDigest(QStringLiteral("abcd")), PasswordDigest(QStringLiteral("abc")));
}

TEST(PasswordHash, Argon2idRoundTripAndLegacyDigests)
{
    const QString hash = HashPassword(QStringLiteral("abzz"));
    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$"))) << hash.toStdString();
    EXPECT_NE(hash, HashPassword(QStringLiteral("abzz"))) << "every hash has its own salt";
    EXPECT_FALSE(PasswordNeedsRehash(hash));

    struct Case {
        QString stored;
        QString typed;
        bool matches;
    };
    const QString legacy = PasswordDigest(QStringLiteral("abzz"));
    const Case cases[] = {
        {hash, QStringLiteral("abzz"), true},
        {hash, QStringLiteral("abcd"), false}, // the hash sees the whole password
        {hash, QStringLiteral("abzz "), false},
        {hash, QString(), false},
        {legacy, QStringLiteral("abzz"), true},
        {legacy, QStringLiteral("abcd"), true}, // the digest does not
        {legacy.toUpper(), QStringLiteral("abzz"), true},
        {legacy, QStringLiteral("abz"), false},
        {PasswordDigest(QString()), QString(), true},
        {HashPassword(QStringLiteral("密码 ")), QStringLiteral("密码 "), true},
        {HashPassword(QStringLiteral("密码 ")), QStringLiteral("密码"), false},
        {QString(), QString(), false}, // an empty column is no password
        {QStringLiteral("secret"), QStringLiteral("secret"), false},
        {QStringLiteral("$argon2id$garbage"), QStringLiteral("x"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VerifyPassword(c.stored, c.typed), c.matches)
            << c.stored.toStdString() << " / " << c.typed.toStdString();
    }
    EXPECT_TRUE(PasswordNeedsRehash(legacy));
}

class LoginCheckTest : public test::SchemaDbTest {
protected:
    qint64 addUser(const QString &name, const QString &stored, int valid = 1, int ifAdmin = 0)
    {
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                                "FDescription) values (?,?,?,?,?,?)"),
                 {name, name, stored, valid, ifAdmin, QString()});
        return db->scalar(QStringLiteral("select FUserID from cq_user where FUserName=?"), {name})
            .toLongLong();
    }
    QString storedOf(const QString &name)
    {
        return db->scalarText(QStringLiteral("select FPassword from cq_user where FUserName=?"),
                              {name});
    }
};

TEST_F(LoginCheckTest, FirstAdministratorLogsInWithTheEmptyPasswordOnce)
{
    const QString admin = QStringLiteral("系统管理员");
    ASSERT_EQ(storedOf(admin), PasswordDigest(QString())) << "as a new database ships it";

    EXPECT_FALSE(CheckLogin(*db, admin, QStringLiteral("x")));
    EXPECT_EQ(storedOf(admin), PasswordDigest(QString())) << "a failed try changes nothing";

    const std::optional<LoginUser> user = CheckLogin(*db, admin, QString());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->IfAdmin, QStringLiteral("1"));
    EXPECT_EQ(user->UserName, admin);
    EXPECT_EQ(
        user->UserID,
        db->scalarText(QStringLiteral("select FUserID from cq_user where FUserName=?"), {admin}));

    const QString rehashed = storedOf(admin);
    EXPECT_TRUE(rehashed.startsWith(QLatin1String("$argon2id$"))) << rehashed.toStdString();
    EXPECT_TRUE(CheckLogin(*db, admin, QString())) << "the new hash admits the same password";
    EXPECT_EQ(storedOf(admin), rehashed) << "a current hash is left alone";
}

TEST_F(LoginCheckTest, LegacyDigestIsReplacedAndItsHalfPasswordWeaknessEnds)
{
    const qint64 id = addUser(QStringLiteral("lisi"), PasswordDigest(QStringLiteral("abzz")));
    ASSERT_TRUE(VerifyPassword(storedOf(QStringLiteral("lisi")), QStringLiteral("abcd")))
        << "the legacy digest cannot tell the two apart";

    const std::optional<LoginUser> user =
        CheckLogin(*db, QStringLiteral("lisi"), QStringLiteral("abzz"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->UserID, QString::number(id));
    EXPECT_EQ(user->IfAdmin, QStringLiteral("0"));
    EXPECT_TRUE(storedOf(QStringLiteral("lisi")).startsWith(QLatin1String("$argon2id$")));

    EXPECT_FALSE(CheckLogin(*db, QStringLiteral("lisi"), QStringLiteral("abcd")));
    EXPECT_TRUE(CheckLogin(*db, QStringLiteral("lisi"), QStringLiteral("abzz")));
}

TEST_F(LoginCheckTest, NamesAreTrimmedAndCaseBlindPasswordsAreTakenAsTyped)
{
    addUser(QStringLiteral("Zhang"), HashPassword(QStringLiteral(" pw ")));
    addUser(QStringLiteral("wang"), PasswordDigest(QStringLiteral("secret")), 0);
    addUser(QStringLiteral("chen"), HashPassword(QStringLiteral("pw")));

    struct Case {
        QString name;
        QString password;
        bool ok;
    };
    const Case cases[] = {
        {QStringLiteral("  zHANG\t"), QStringLiteral(" pw "), true},
        {QStringLiteral("ZHANG"), QStringLiteral("pw"), false},    // blanks of a password count
        {QStringLiteral("chen"), QStringLiteral(" pw"), false},    // never trimmed at login
        {QStringLiteral("wang"), QStringLiteral("secret"), false}, // not valid (FValid 0)
        {QStringLiteral("nobody"), QString(), false},
        {QString(), QString(), false},
    };
    for (const Case &c : cases) {
        const std::optional<LoginUser> user = CheckLogin(*db, c.name, c.password);
        EXPECT_EQ(user.has_value(), c.ok)
            << c.name.toStdString() << " / " << c.password.toStdString();
        if (user) {
            EXPECT_EQ(user->UserName, c.name.trimmed()) << "the name as typed, trimmed";
        }
    }
    EXPECT_TRUE(storedOf(QStringLiteral("wang")) == PasswordDigest(QStringLiteral("secret")))
        << "a refused user's row is not touched";
}

TEST_F(LoginCheckTest, TypedNameNeverBecomesStatementText)
{
    std::vector<QString> statements;
    db->setStatementObserver([&](const QString &sql) { statements.push_back(sql); });
    // The first administrator has the empty password, so a spliced condition would let this in.
    for (const QString &name : {QStringLiteral("x' or '1'='1"), QStringLiteral("' or 1=1 --"),
                                QStringLiteral("系统管理员' --")}) {
        EXPECT_FALSE(CheckLogin(*db, name, QString())) << name.toStdString();
    }
    db->setStatementObserver(nullptr);
    ASSERT_FALSE(statements.empty());
    for (const QString &sql : statements)
        EXPECT_FALSE(sql.contains(QLatin1Char('\''))) << sql.toStdString();
    EXPECT_EQ(storedOf(QStringLiteral("系统管理员")), PasswordDigest(QString()));
}

// The row of a user whose password was just verified cannot be written now (another
// workstation holds the database): the user is let in all the same, and the old form is
// replaced at a later login.
TEST_F(LoginCheckTest, AVerifiedUserIsLetInWhenTheRehashCannotBeWritten)
{
    const qint64 id = addUser(QStringLiteral("zhao"), PasswordDigest(QStringLiteral("pw")));
    auto other = database->connect();
    {
        Db::Transaction hold(*other);
        // SQLite: the transaction holds the write lock; PostgreSQL: the row.
        other->query(QString(other->isPg()
                                 ? "select FUserID from cq_user where FUserID=? for update"
                                 : "select FUserID from cq_user where FUserID=?"),
                     {id});
        db->setBusyTimeout(100);
        const std::optional<LoginUser> user =
            CheckLogin(*db, QStringLiteral("zhao"), QStringLiteral("pw"));
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(user->UserID, QString::number(id));
        EXPECT_FALSE(CheckLogin(*db, QStringLiteral("zhao"), QStringLiteral("wrong")));
        hold.commit();
    }
    EXPECT_EQ(storedOf(QStringLiteral("zhao")), PasswordDigest(QStringLiteral("pw")));
    db->setBusyTimeout(10000);
    EXPECT_TRUE(CheckLogin(*db, QStringLiteral("zhao"), QStringLiteral("pw")));
    EXPECT_TRUE(storedOf(QStringLiteral("zhao")).startsWith(QLatin1String("$argon2id$")));
}

// The time of a refusal must not tell which user names exist: a name that does not exist, or
// whose stored form is a cheap legacy digest, costs as much work as a wrong password of a user
// with an Argon2id hash. The work is measured as this thread's processor time (a busy machine
// makes waits longer, not the work), the least of several tries; the margin is wide, the
// difference it catches is a hundredfold.
TEST_F(LoginCheckTest, AnUnknownNameCostsAsMuchAsAWrongPassword)
{
    addUser(QStringLiteral("qian"), HashPassword(QStringLiteral("right")));
    addUser(QStringLiteral("sun"), PasswordDigest(QStringLiteral("right")));
    auto cpuNow = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    auto least = [&](const QString &name) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 5; ++i) {
            const qint64 start = cpuNow();
            EXPECT_FALSE(CheckLogin(*db, name, QStringLiteral("wrong")));
            best = std::min(best, cpuNow() - start);
        }
        return best;
    };
    const qint64 wrongPassword = least(QStringLiteral("qian"));
    const qint64 unknownName = least(QStringLiteral("nobody-by-this-name"));
    const qint64 legacyUser = least(QStringLiteral("sun"));
    EXPECT_GT(unknownName * 4, wrongPassword)
        << "unknown " << unknownName << " ns, wrong password " << wrongPassword << " ns";
    EXPECT_GT(legacyUser * 4, wrongPassword)
        << "legacy " << legacyUser << " ns, wrong password " << wrongPassword << " ns";
}

TEST_F(LoginCheckTest, TheDatabaseKeepsUserNamesUniqueWithoutRegardToCase)
{
    addUser(QStringLiteral("Zhang"), HashPassword(QStringLiteral("a")));
    for (const QString &name :
         {QStringLiteral("ZHANG"), QStringLiteral("zhang"), QStringLiteral("Zhang")}) {
        try {
            addUser(name, HashPassword(QStringLiteral("b")));
            ADD_FAILURE() << name.toStdString() << " was taken as a second user";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbErrorKind::UniqueViolation) << e.what();
        }
    }
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cq_user where upper(FUserName)=?"),
                         {QStringLiteral("ZHANG")})
                  .toInt(),
              1);
}

} // namespace
} // namespace vorda
