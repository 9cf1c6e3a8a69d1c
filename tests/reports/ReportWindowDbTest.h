#pragma once
// What the report window tests share: a logged-in database with the masks "#0.00", scripted
// messages, the count of a module's log entries, clerks with chosen rights, a window searched
// over March and the texts of a grid column.
#include "TestDb.h"

#include "base/SysParas.h"
#include "base/Today.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QDate>
#include <QDateEdit>
#include <QPushButton>
#include <QStringList>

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

    // A report window shown on a day in March 2026, searched over all of March.
    template <class W> std::unique_ptr<W> openMarch(std::unique_ptr<W> w)
    {
        const FixedToday day(QDate(2026, 3, 20));
        w->show();
        w->dtpfrom->setDate(QDate(2026, 3, 1));
        w->dtpend->setDate(QDate(2026, 3, 31));
        w->sbsearch->click();
        return w;
    }

    // The texts of a column's data rows.
    static QStringList column(const DataGrid &grid, int col)
    {
        QStringList cells;
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            cells << grid.cells(col, r);
        return cells;
    }

    std::unique_ptr<Msg::Script> messages;

private:
    int clerks_ = 0;
};

} // namespace vorda::test
