// CheckPermission and WriteOperationLog for the current user of SysParas on the data module's
// connection.

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"

#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace vorda {
namespace {

TEST(CheckPermission, NobodyLoggedInIsRefusedWithoutAnyStatement)
{
    TfrmData data; // no connection at all: any database access would throw
    TfrmData *previous = frmData;
    frmData = &data;
    test::SetCurrentUser(QString(), QString(), QString());
    EXPECT_FALSE(CheckPermission(110210));
    test::SetCurrentUser(QStringLiteral("系统管理员"), QString(), QStringLiteral("1"));
    EXPECT_FALSE(CheckPermission(0)) << "no user key, no rights, whatever IfAdmin says";
    frmData = previous;
}

class PermissionTest : public test::DataModuleDbTest {
protected:
    void SetUp() override
    {
        DataModuleDbTest::SetUp();
        clerkId_ = addUser(QStringLiteral("张三"), 0);
        test::SetCurrentUser(QStringLiteral("张三"), QString::number(clerkId_),
                             QStringLiteral("0"));
    }
    void TearDown() override
    {
        test::SetCurrentUser(QString(), QString(), QString());
        DataModuleDbTest::TearDown();
    }

    qint64 addUser(const QString &name, int ifAdmin)
    {
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                                "FDescription) values (?,?,?,1,?,?)"),
                 {name, name, QString(), ifAdmin, QString()});
        return db->scalar(QStringLiteral("select FUserID from cq_user where FUserName=?"), {name})
            .toLongLong();
    }
    void grant(qint64 userId, int permissionId)
    {
        db->exec(
            QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) values (?,?)"),
            {userId, permissionId});
    }

    qint64 clerkId_ = 0;
};

TEST_F(PermissionTest, UserWithoutRowsFailsEveryCheckIncludingZero)
{
    for (int id : {0, 100010, 110210, 110211})
        EXPECT_FALSE(CheckPermission(id)) << id;
}

TEST_F(PermissionTest, RightsAreGrantedOneByOne)
{
    grant(clerkId_, 110210);
    const qint64 other = addUser(QStringLiteral("李四"), 0);
    grant(other, 110211);
    grant(other, 0);

    struct Case {
        int id;
        bool allowed;
    };
    // 110210 opens the delivery note window, and nothing more.
    for (const Case c : {Case{110210, true}, Case{110211, false}, Case{110213, false},
                         Case{110215, false}, Case{0, false}, Case{11021, false}}) {
        EXPECT_EQ(CheckPermission(c.id), c.allowed) << c.id;
    }

    test::SetCurrentUser(QStringLiteral("李四"), QString::number(other), QStringLiteral("0"));
    EXPECT_TRUE(CheckPermission(0)) << "a row with identifier 0 admits a non-administrator";
    EXPECT_TRUE(CheckPermission(110211));
    EXPECT_FALSE(CheckPermission(110210));
}

// What an administrator does on another workstation (the test's own connection) counts at the
// user's very next check, with nothing for this workstation to forget first.
TEST_F(PermissionTest, AnotherWorkstationsChangeCountsAtTheNextCheck)
{
    grant(clerkId_, 110210);
    grant(clerkId_, 110211);
    const qint64 adminId = addUser(QStringLiteral("赵六"), 1);
    ASSERT_TRUE(CheckPermission(110210));
    ASSERT_TRUE(CheckPermission(110211));

    struct Step {
        const char *what;
        qint64 user;
        QString sql;
        Params params;
        std::vector<std::pair<int, bool>> then;
    };
    const std::vector<Step> steps = {
        {"a right withdrawn",
         clerkId_,
         QStringLiteral("delete from cq_UserPermission where FUserID=? and FPermissionID=110210"),
         {clerkId_},
         {{110210, false}, {110211, true}}},
        {"a right granted",
         clerkId_,
         QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) values (?,110213)"),
         {clerkId_},
         {{110213, true}, {110210, false}}},
        {"the user disabled",
         clerkId_,
         QStringLiteral("update cq_user set FValid=0 where FUserID=?"),
         {clerkId_},
         {{110211, false}, {110213, false}}},
        {"the user enabled again",
         clerkId_,
         QStringLiteral("update cq_user set FValid=1 where FUserID=?"),
         {clerkId_},
         {{110211, true}}},
        {"the user deleted",
         clerkId_,
         QStringLiteral("delete from cq_user where FUserID=?"),
         {clerkId_},
         {{110211, false}}},
        {"an administrator passes everything",
         adminId,
         QStringLiteral("update cq_user set FValid=1 where FUserID=?"),
         {adminId},
         {{0, true}, {110210, true}, {999999, true}}},
        {"an administrator made an ordinary user",
         adminId,
         QStringLiteral("update cq_user set FIfAdmin=0 where FUserID=?"),
         {adminId},
         {{0, false}, {110210, false}}},
        {"an administrator disabled",
         adminId,
         QStringLiteral("update cq_user set FIfAdmin=1, FValid=0 where FUserID=?"),
         {adminId},
         {{0, false}, {110210, false}}},
    };
    for (const Step &s : steps) {
        // IfAdmin as the login left it: the database's word counts, not the session's.
        test::SetCurrentUser(QStringLiteral("x"), QString::number(s.user),
                             s.user == adminId ? QStringLiteral("1") : QStringLiteral("0"));
        db->exec(s.sql, s.params);
        for (const auto &[id, allowed] : s.then)
            EXPECT_EQ(CheckPermission(id), allowed) << s.what << " " << id;
    }
}

TEST_F(PermissionTest, LogEntriesKeepQuotesAndTrimAllButTheUser)
{
    SysParas.UserName = QStringLiteral(" O'Brien ");
    std::vector<QString> statements;
    data.db().setStatementObserver([&](const QString &sql) { statements.push_back(sql); });

    WriteOperationLog(QStringLiteral("  送货单  "), QStringLiteral(" 保存\t"),
                      QStringLiteral(" SH'2024\"001 "));
    WriteOperationLog(QStringLiteral("cqSaleBill"), QString(), QStringLiteral("   "));
    data.db().setStatementObserver(nullptr);

    for (const QString &sql : statements) {
        EXPECT_FALSE(sql.contains(QLatin1String("O'Brien"))) << sql.toStdString();
        EXPECT_FALSE(sql.contains(QLatin1String("SH'2024"))) << sql.toStdString();
    }

    Query q = db->query(QStringLiteral("select FItemID,FDateTime,FUserName,FModule,FFunction,FMemo "
                                       "from piOperation order by FItemID"));
    ASSERT_TRUE(q.next());
    const qint64 first = q.value(QStringLiteral("FItemID")).toLongLong();
    EXPECT_EQ(q.text(QStringLiteral("FUserName")), QStringLiteral(" O'Brien "));
    EXPECT_EQ(q.text(QStringLiteral("FModule")), QStringLiteral("送货单"));
    EXPECT_EQ(q.text(QStringLiteral("FFunction")), QStringLiteral("保存"));
    EXPECT_EQ(q.text(QStringLiteral("FMemo")), QStringLiteral("SH'2024\"001"));
    EXPECT_EQ(q.text(QStringLiteral("FDateTime")).size(), 19) << "stamped by the database";

    ASSERT_TRUE(q.next());
    EXPECT_GT(q.value(QStringLiteral("FItemID")).toLongLong(), first);
    EXPECT_FALSE(q.isNull(QStringLiteral("FFunction"))) << "an empty action is an empty text";
    EXPECT_EQ(q.text(QStringLiteral("FFunction")), QString());
    EXPECT_FALSE(q.isNull(QStringLiteral("FMemo")));
    EXPECT_EQ(q.text(QStringLiteral("FMemo")), QString());
    EXPECT_FALSE(q.next());
}

TEST_F(PermissionTest, FailuresReachTheCaller)
{
    data.close();
    EXPECT_THROW(WriteOperationLog(QStringLiteral("送货单"), QStringLiteral("保存"), QString()),
                 DbError);
    EXPECT_THROW(CheckPermission(110210), DbError);
}

} // namespace
} // namespace vorda
