#pragma once
// What the report window tests share: a logged-in database with the masks "#0.00", scripted
// messages, the count of a module's log entries, and clerks with chosen rights.
#include "TestDb.h"

#include "base/SysParas.h"
#include "ui/Msg.h"

#include <initializer_list>
#include <memory>

namespace vorda::test {

class ReportWindowDbTest : public LoggedInDbTest {
protected:
    void SetUp() override
    {
        LoggedInDbTest::SetUp();
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.priceround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#0.00");
        messages = std::make_unique<Msg::Script>();
    }
    void TearDown() override
    {
        messages.reset();
        LoggedInDbTest::TearDown();
    }

    int logCount(const QString &module, const QString &action)
    {
        return db
            ->scalar(QStringLiteral("select count(*) from piOperation where FModule=? and "
                                    "FFunction=?"),
                     {module, action})
            .toInt();
    }

    // Logs in a new user holding exactly these rights.
    void loginAsClerk(std::initializer_list<int> rights)
    {
        const QString name = QStringLiteral("报表员%1").arg(++clerks_);
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,"
                                "FIfAdmin) values(?,?,?,1,0)"),
                 {name, name, QString()});
        const qint64 id =
            db->scalar(QStringLiteral("select FUserID from cq_user where FUserName=?"), {name})
                .toLongLong();
        for (int right : rights)
            db->exec(QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) "
                                    "values(?,?)"),
                     {id, right});
        loginAs(name);
    }

    std::unique_ptr<Msg::Script> messages;

private:
    int clerks_ = 0;
};

} // namespace vorda::test
