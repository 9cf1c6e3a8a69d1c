// Clearing business data: each button empties exactly its tables in one transaction, leaves one
// log entry, and changes nothing when the answer is No or a statement fails; on both engines.
#include "DataModuleScope.h"

#include "db/Catalogue.h"
#include "db/ClearData.h"
#include "db/SeedTemplates.h"
#include "db/Upgrade.h"
#include "db/frmcleardata.h"
#include "ui/Msg.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace vorda {
namespace {

using Counts = std::map<QString, int>; // by table name, lower case

class ClearDataTest : public test::SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        data_ = std::make_unique<test::DataModuleScope>(*database);
        // Two rows in every table, beside what a new database ships: every integer column and
        // every key numbered apart from the shipped keys.
        for (const TableDef &t : SchemaCatalogue()) {
            QStringList columns;
            Params values;
            // A table SQLite keeps in its key's order has that key as its primary key.
            QStringList key = t.primaryKey;
            if (SqliteKeyOrderedTables().contains(t.name, Qt::CaseInsensitive))
                for (const IndexDef &ix : t.indexes)
                    if (ix.unique)
                        key += ix.columns;
            for (const ColumnDef &c : t.columns) {
                if (c.type == ColType::Integer || key.contains(c.name, Qt::CaseInsensitive)) {
                    columns << c.name;
                    values << (c.type == ColType::Integer ? QVariant(900000)
                                                          : QVariant(QStringLiteral("测试")));
                }
            }
            for (int row = 1; row <= 2; ++row) {
                if (columns.isEmpty()) {
                    db->exec(QStringLiteral("insert into ") + t.name +
                             QStringLiteral(" default values"));
                    continue;
                }
                for (QVariant &v : values)
                    v = v.typeId() == QMetaType::Int ? QVariant(900000 + row)
                                                     : QVariant(QStringLiteral("测试%1").arg(row));
                db->exec(QStringLiteral("insert into ") + t.name + QLatin1Char('(') +
                             columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                             QStringList(columns.size(), QStringLiteral("?")).join(',') +
                             QLatin1Char(')'),
                         values);
            }
        }
        // Delivery-note templates (kind 103) beside a receipt template (104).
        for (const char *name : {"送货单(测试A)", "送货单(测试B)"})
            db->exec(
                QStringLiteral("insert into cq_doc_template(FName, FGongneng) values (?, 103)"),
                {QString::fromUtf8(name)});
        db->exec(QStringLiteral("insert into cq_doc_template(FName, FGongneng) values (?, 104)"),
                 {QStringLiteral("收款单(测试)")});
        dialog_ = std::make_unique<TfrmClearData>();
        dialog_->show();
    }
    void TearDown() override
    {
        dialog_.reset();
        data_->db().setStatementObserver({});
        data_.reset();
        SchemaDbTest::TearDown();
    }

    Counts counts()
    {
        Counts out;
        for (const TableDef &t : SchemaCatalogue())
            out[t.name.toLower()] =
                db->scalar(QStringLiteral("select count(*) from ") + t.name).toInt();
        return out;
    }

    void click(const char *button, bool yes)
    {
        QPushButton *b = dialog_->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        msg_.answer(yes);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(b->isEnabled()) << button;
    }

    Msg::Script msg_;
    std::unique_ptr<test::DataModuleScope> data_;
    std::unique_ptr<TfrmClearData> dialog_;
};

struct Group {
    const char *button;
    const char *caption;
    QStringList emptied; // lower case; cq_doc_template: its kind-103 rows only
};

const Group kGroups[] = {
    {"b1", "清空 : 产品列表", {"cqproduct", "cqproductclass"}},
    {"b2", "清空 : 客户列表", {"picuslink"}},
    {"b3", "清空 : 职员资料", {"piperlink"}},
    {"b4", "清空 : 送货单打印模板", {"cq_doc_template"}},
    {"b7", "清空 : 销售单据", {"cqsalequote", "cqorderbill", "cqsalebill"}},
    {"b8", "清空 : 收款单据(含初始化)", {"cqsaleshoukuan", "cqcgfukuan"}},
    {"b10", "清空 : 仓存单据(含初始化)", {"cqstockbill", "cqstockbillwj"}},
    {"b11", "清空 : 收入支出单据", {"piperfinance", "cqcwaccount"}},
    {"bclearlog", "清空操作日志", {"pioperation"}},
};

TEST_F(ClearDataTest, EachButtonEmptiesItsTablesOnlyAndLeavesOneLogEntry)
{
    for (const Group &g : kGroups) {
        SCOPED_TRACE(g.button);
        const Counts before = counts();
        const int otherTemplates = db->scalar(QStringLiteral("select count(*) from "
                                                             "cq_doc_template where FGongneng<>?"),
                                              {103})
                                       .toInt();
        const qint64 lastEntry =
            db->scalar(QStringLiteral("select coalesce(max(FItemID), 0) from piOperation"))
                .toLongLong();
        msg_.clear();
        click(g.button, true);
        ASSERT_EQ(msg_.records().size(), 1u) << msg_.texts().join('|').toStdString();

        const Counts after = counts();
        for (const auto &[table, n] : after) {
            if (table == QLatin1String("pioperation"))
                continue;
            int expected = before.at(table);
            if (g.emptied.contains(table))
                expected = table == QLatin1String("cq_doc_template") ? otherTemplates : 0;
            EXPECT_EQ(n, expected) << table.toStdString();
        }
        // The clear's own entry, by the acting user, is the one entry added (the only one left
        // after clearing the log).
        const int logBefore = g.emptied.contains(QStringLiteral("pioperation"))
                                  ? 0
                                  : before.at(QStringLiteral("pioperation"));
        EXPECT_EQ(after.at(QStringLiteral("pioperation")), logBefore + 1);
        Query q = db->query(QStringLiteral("select FUserName, FModule, FFunction from piOperation "
                                           "where FItemID > ?"),
                            {lastEntry});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(0), "系统管理员");
        EXPECT_EQ(q.text(1), "清空账套数据(账套初始化)");
        EXPECT_EQ(q.text(2), QString::fromUtf8(g.caption));
        EXPECT_FALSE(q.next());
    }
    // Clearing groups that are empty already runs without a word.
    msg_.clear();
    click("b7", true);
    EXPECT_EQ(msg_.records().size(), 1u); // the question only
}

TEST_F(ClearDataTest, EachButtonAsksItsQuestionAndNoChangesNothing)
{
    const Counts before = counts();
    for (const ClearDataGroup &g : ClearDataGroups()) {
        msg_.clear();
        click(g.button, false);
        ASSERT_EQ(msg_.records().size(), 1u);
        EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Question);
        EXPECT_EQ(msg_.records()[0].text,
                  QString::fromUtf8(g.question) + '\n' + QString::fromUtf8(g.warning));
        EXPECT_EQ(dialog_->findChild<QPushButton *>(QString::fromLatin1(g.button))->text(),
                  QString::fromUtf8(g.caption));
    }
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(msg_.unanswered(), 0);
}

TEST_F(ClearDataTest, AFailureInTheSecondStatementLeavesTheFirstTableWhole)
{
    // The second statement of every group fails: its second delete, or for a group of one
    // table the log entry that follows the delete.
    int seen = 0;
    data_->db().setStatementObserver([&](const QString &sql) {
        if (++seen == 2)
            throw DbError(sql, QStringLiteral("injected failure"));
    });
    const Counts before = counts();
    for (const Group &g : kGroups) {
        SCOPED_TRACE(g.button);
        seen = 0;
        msg_.clear();
        click(g.button, true);
        EXPECT_EQ(seen, 2);
        ASSERT_EQ(msg_.records().size(), 2u);
        EXPECT_EQ(msg_.records()[1].kind, Msg::Kind::Error);
        EXPECT_TRUE(msg_.records()[1].text.contains(QStringLiteral("injected failure")));
        EXPECT_EQ(counts(), before);
    }
}

// The seed templates are put in once, when a database is made: a start never brings back what
// the button cleared, while a new database still gets them all.
TEST_F(ClearDataTest, ClearedDeliveryTemplatesStayClearedAfterRestarts)
{
    auto templates = [](Db &d, int kind) {
        return d
            .scalar(QStringLiteral("select count(*) from cq_doc_template where FGongneng=?"),
                    {kind})
            .toInt();
    };
    ASSERT_GT(templates(*db, 103), 2) << "the seeds of a new database and the test's own";
    const int receipts = templates(*db, 104);
    click("b4", true);
    ASSERT_EQ(templates(*db, 103), 0);
    for (int start = 1; start <= 2; ++start) {
        std::unique_ptr<Db> workstation = database->connect();
        RunDatabaseUpgrade(*workstation);
        EXPECT_EQ(templates(*db, 103), 0) << "start " << start;
        EXPECT_EQ(templates(*db, 104), receipts) << "start " << start;
    }

    test::TestDatabase fresh(test::TestDatabase::Content::Schema);
    std::unique_ptr<Db> other = fresh.connect();
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from cq_doc_template")).toInt(),
              int(SeedTemplates().size()));
}

TEST_F(ClearDataTest, TheWindowWarnsAndCloses)
{
    EXPECT_EQ(dialog_->windowTitle(), "清空账套数据(账套初始化)");
    EXPECT_EQ(dialog_->lwarning->text(),
              "==以上操作不可逆，被清除后的数据不可恢复==\n==删除前，请再次确认是否有必要删除==\n"
              "==请谨慎进行以上操作==");
    EXPECT_EQ(dialog_->btnNO->text(), "关闭(&C)");
    QTest::mouseClick(dialog_->btnNO, Qt::LeftButton);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
}

} // namespace
} // namespace vorda
