// A shared server the workstation loses at the worst moment, behind a proxy that cuts the link:
// the delivery-note window tells the truth about its save. The COMMIT reached the server and
// only its answer was lost: the bill is saved and shown as saved, and saving once more does not
// double it. The COMMIT never arrived: nothing is saved and the user is told to save again,
// which stores the bill once. Nobody can tell: the user is told to look first. A server that is
// restarting is never a reason to restart the program.

#include "BillTestSupport.h"

#include "PgProxy.h"

#include "bills/frmsalebill.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

class LostCommitTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (!testingPostgres())
            GTEST_SKIP() << "a server connection";
        for (auto [field, value] :
             {std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::savehint, "0"},
              std::pair{&TSysParas::AutoNewBill, "0"}, std::pair{&TSysParas::SSHAUTO, "1"},
              std::pair{&TSysParas::AUTOHINTSKOUKUAN, "0"}})
            setParameter(field, QString::fromUtf8(value));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        proxy = std::make_unique<PgProxy>(database->description());
        // The windows reach the server through the proxy only.
        data.setConnection(Db::openPostgres(proxy->description()));
    }
    void TearDown() override
    {
        data.setConnection(database->connect());
        proxy.reset();
        BillDbTest::TearDown();
    }

    std::unique_ptr<TfrmSaleBill> open()
    {
        auto w = std::make_unique<TfrmSaleBill>();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
        DataGrid &g = *w->advgrid;
        for (auto [field, value] :
             {std::pair{"FXINGHAO", "螺丝"}, {"FGUIGE", "M6"}, {"FQTY", "3"}, {"FPRICE", "10"}})
            g.setCells(FindGridCol(g, QString::fromLatin1(field)), 1, QString::fromUtf8(value));
        return w;
    }
    void save(TfrmSaleBill &w)
    {
        w.findChild<QToolButton *>(QStringLiteral("spsavebill"))->click();
    }
    int bills() { return db->scalar("select count(distinct FInterID) from cqsalebill").toInt(); }
    int stockBills()
    {
        return db->scalar("select count(distinct FInterID) from cqstockbill").toInt();
    }

    std::unique_ptr<PgProxy> proxy;
};

TEST_F(LostCommitTest, TheUserIsToldWhatBecameOfASaveWhoseAnswerWasLost)
{
    enum class Told { Saved, NotSaved, Unknown, NotDone };
    struct Case {
        const char *what;
        PgProxy::OnCommit cut;
        const char *at;         // the statement whose sending the proxy cuts
        bool serverUnreachable; // no new connection gets through until the user is told
        Told told;
    };
    const Case cases[] = {
        {"COMMIT reached the server, its answer cut", PgProxy::OnCommit::PassThenCut, "COMMIT",
         false, Told::Saved},
        {"COMMIT swallowed, the link cut", PgProxy::OnCommit::Swallow, "COMMIT", false,
         Told::NotSaved},
        {"COMMIT swallowed, the server still waiting in the transaction",
         PgProxy::OnCommit::SwallowKeepServer, "COMMIT", false, Told::NotSaved},
        {"COMMIT swallowed, the server unreachable afterwards", PgProxy::OnCommit::Swallow,
         "COMMIT", true, Told::Unknown},
        {"the link cut as the save began, the server restarting", PgProxy::OnCommit::Swallow,
         "BEGIN", true, Told::NotDone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("delete from cqsalebill");
        db->exec("delete from cqstockbill");
        auto w = open();
        messages->clear();
        proxy->armCommit(c.cut, QString::fromLatin1(c.at));
        proxy->refuseConnections(c.serverUnreachable);
        save(*w);
        proxy->refuseConnections(false);
        EXPECT_TRUE(proxy->commitHandled());

        const QStringList texts = messages->texts();
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains(QStringLiteral("重新启动"))) << t.toStdString();
        switch (c.told) {
        case Told::Saved:
            EXPECT_EQ(texts, QStringList{});
            EXPECT_NE(w->l_InterID, QStringLiteral("0"));
            EXPECT_FALSE(w->b_IfEdit) << "shown as saved";
            EXPECT_EQ(db->scalarText("select max(FInterID) from cqsalebill"), w->l_InterID);
            break;
        case Told::NotSaved:
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts.front().startsWith(
                QStringLiteral("与数据库服务器的连接曾经中断，现已恢复。刚才的操作没有保存")))
                << texts.front().toStdString();
            break;
        case Told::Unknown:
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts.front().contains(QStringLiteral("无法确定刚才的操作是否已经保存")))
                << texts.front().toStdString();
            break;
        case Told::NotDone:
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts.front().contains(QStringLiteral("刚才的操作没有完成")))
                << texts.front().toStdString();
            break;
        }
        if (c.told == Told::Saved) {
            EXPECT_EQ(bills(), 1);
            EXPECT_EQ(stockBills(), 1);
            continue;
        }
        // Nothing was kept, and the window still holds the bill as typed.
        EXPECT_EQ(bills(), 0);
        EXPECT_EQ(w->l_InterID, QStringLiteral("0"));
        EXPECT_TRUE(w->b_IfEdit);
        // The user (having looked, where told to) saves again: the bill is stored once.
        messages->clear();
        save(*w);
        EXPECT_EQ(messages->texts(), QStringList{});
        EXPECT_EQ(bills(), 1);
        EXPECT_EQ(stockBills(), 1);
    }
}

} // namespace
