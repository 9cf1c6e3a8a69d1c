// A change to the master data and its operation-log entry are kept or lost together: when the
// entry cannot be written, the window shows the error and the change is not stored; otherwise
// both are stored. Runs on both engines (SchemaDbTest).

#include "MasterDataTest.h"

#include "db/Schema.h"

#include "masterdata/frmaddguige.h"
#include "masterdata/frmassistant.h"
#include "masterdata/frmpersonbrowsers.h"
#include "masterdata/frmpersoneditors.h"
#include "masterdata/frmproduct.h"
#include "ui/ClassTree.h"

#include <QPushButton>
#include <QToolButton>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

class ChangeLogTest : public MasterDataTest {
protected:
    // Products: 五金 (1) with 螺丝 (10) holding two products and an empty 空 (12).
    // Customers: 批发 (1) with 上海宏达 (10).
    void records()
    {
        productClass(1, 0, QStringLiteral("五金"), 1);
        productClass(10, 1, QStringLiteral("螺丝"), 1);
        productClass(12, 1, QStringLiteral("空"), 2);
        product({4, 10, QStringLiteral("螺丝"), QStringLiteral("M6*20"), QStringLiteral("内六角")});
        product({5, 10, QStringLiteral("螺丝"), QStringLiteral("M8*30"), QStringLiteral("外六角")});
        // Both customer rows live in picuslink: 批发 at the top (parent 0) and 上海宏达 under it (parent
        // 1).
        db->exec(QStringLiteral("insert into picuslink(FItemID,FParentID,fname,FIndex,fhide) "
                                "values (1,0,'批发',1,0),(10,1,'上海宏达',10,0)"));
        // The unit 个 exists so that the new-product case can put it in FUnit.
        db->exec(QStringLiteral("insert into cqunit(FItemID,FName) values (1,'个')"));
        // The rows above were given explicit keys, so the identity is resynced; the customer that
        // the "new customer" case adds must get a key after 10.
        ResyncIdentity(*db, QStringLiteral("picuslink"), QStringLiteral("FItemID"));
    }

    // The whole tree is searched by first-column text. The loop does not stop at a match, so when
    // several items carry the name, the last one iterated becomes current.
    static void select(MasterBrowser &w, const QString &name)
    {
        QTreeWidgetItemIterator it(w.tree);
        for (; *it; ++it)
            if ((*it)->text(0) == name)
                w.tree->setCurrentItem(*it);
    }
    // The caller owns the window. In each case the window is destroyed when the action's lambda
    // returns.
    template <class W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>();
        w->resize(1000, 600);
        w->show();
        return w;
    }

    // Hides the log table, so that every log entry fails to be written.
    void breakLog()
    {
        // Renaming instead of dropping keeps the table's definition and rows, so mendLog restores
        // it as it was. Every breakLog must be followed by mendLog before anything reads or writes
        // the log again.
        db->exec(QStringLiteral("alter table piOperation rename to piOperationAway"));
    }
    void mendLog()
    {
        db->exec(QStringLiteral("alter table piOperationAway rename to piOperation"));
    }

    // The case queries are written so that they give 1 once the change is stored and 0 before;
    // deletions use 1-count(*) so that a gone row reads as 1.
    int rows(const char *sql) { return count(QString::fromUtf8(sql)); }
};

// The module and action strings are the pair that logCount looks the entry up by, so they must
// match what the window writes for this change.
struct Case {
    const char *name;
    const char *module;
    const char *action;
    std::function<void()> act; // the user's action, answering what it asks
    const char *stored;        // counts 1 once the change is stored, 0 before
};

TEST_F(ChangeLogTest, AChangeIsStoredOnlyWithItsLogEntry)
{
    // Seeds classes, products, customers and the unit 个. Each case below runs twice on these same
    // rows, so the failed first run must leave them as they were; otherwise the second run's
    // expected count of 1 would be off.
    records();
    const std::vector<Case> cases{
        {"new product", "产品库", "新增产品",
         [this] {
             auto w = open<TfrmProduct>();
             select(*w, QStringLiteral("螺丝"));
             // The fixture calls this handler with the dialog that the click opens. The reference
             // dynamic_cast throws std::bad_cast if a different dialog type appears.
             onModal = [](QDialog &d) {
                 auto &e = dynamic_cast<TfrmAddGuige &>(d);
                 e.show();
                 e.setFieldText(QStringLiteral("FXinghao"), QStringLiteral("垫片"));
                 e.setFieldText(QStringLiteral("FGuige"), QStringLiteral("M10"));
                 e.setFieldText(QStringLiteral("FUnit"), QStringLiteral("个"));
                 QTest::mouseClick(e.btnYES, Qt::LeftButton);
             };
             QTest::mouseClick(w->sbAdd, Qt::LeftButton);
         },
         "select count(*) from cqproduct where FXinghao='垫片'"},
        {"edit product", "产品库", "编辑产品",
         [this] {
             auto w = open<TfrmProduct>();
             select(*w, QStringLiteral("螺丝"));
             // Only the cell set by the double click below and the selected class 螺丝 drive which
             // product is edited; the stored query checks product 5.
             w->advgrid->setCurrentCell(1, 2);
             onModal = [](QDialog &d) {
                 auto &e = dynamic_cast<TfrmAddGuige &>(d);
                 e.show();
                 e.setFieldText(QStringLiteral("FName"), QStringLiteral("法兰"));
                 QTest::mouseClick(e.btnYES, Qt::LeftButton);
             };
             emit w->advgrid->dblClickCell(3, 2);
         },
         "select count(*) from cqproduct where FModelID=5 and FName='法兰'"},
        {"delete product", "产品库", "删除产品",
         [this] {
             auto w = open<TfrmProduct>();
             select(*w, QStringLiteral("螺丝"));
             w->advgrid->setCurrentCell(1, 1);
             QTest::mouseClick(w->sbDelete, Qt::LeftButton);
         },
         "select 1-count(*) from cqproduct where FModelID=4"},
        {"delete class", "产品库", "删除产品分类",
         [this] {
             auto w = open<TfrmProduct>();
             // The empty class 空 is selected so that the class delete button acts on a class
             // holding no products.
             select(*w, QStringLiteral("空"));
             QTest::mouseClick(w->sbdelete, Qt::LeftButton);
         },
         "select 1-count(*) from cqproductclass where FClassID=12"},
        {"new customer", "客户资料", "新增客户",
         [this] {
             auto w = open<TfrmCustomer>();
             select(*w, QStringLiteral("批发"));
             onModal = [](QDialog &d) {
                 auto &e = dynamic_cast<TfrmModCustomer &>(d);
                 e.show();
                 e.setFieldText(QStringLiteral("fname"), QStringLiteral("北京五金"));
                 QTest::mouseClick(e.btnSave, Qt::LeftButton);
             };
             QTest::mouseClick(w->sbAdd, Qt::LeftButton);
         },
         "select count(*) from picuslink where fname='北京五金'"},
        {"auxiliary entry", "辅助资料", "新增辅助资料",
         [this] {
             // This window needs no tree selection before adding.
             auto w = open<TfrmAssistant>();
             onModal = [](QDialog &d) {
                 auto &e = dynamic_cast<TfrmAddAssistant &>(d);
                 e.show();
                 e.edName->setText(QStringLiteral("箱"));
                 QTest::mouseClick(e.btnYES, Qt::LeftButton);
             };
             QTest::mouseClick(w->sbAdd, Qt::LeftButton);
         },
         "select count(*) from cqunit where FName='箱'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Called after each run, so it counts the entries that exist at that moment for this
        // case's module and action.
        const auto logs = [&] {
            return logCount(QString::fromUtf8(c.module), QString::fromUtf8(c.action));
        };
        {
            // The log stays broken only while the action runs and is mended before any check, so
            // the counts below read the real tables.
            breakLog();
            Msg::Script msg;
            // Any question the action raises is answered yes, for example a delete confirmation,
            // so the change is attempted in both runs.
            msg.answer(true);
            c.act();
            mendLog();
            EXPECT_EQ(rows(c.stored), 0);
            // At least one Error message is required; the joined texts of all messages go into the
            // failure output to show what appeared instead.
            bool error = false;
            for (const Msg::Record &r : msg.records())
                error = error || r.kind == Msg::Kind::Error;
            EXPECT_TRUE(error) << msg.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(logs(), 0);
        }
        {
            // A new script, so messages from the failed run are not seen here.
            Msg::Script msg;
            msg.answer(true);
            c.act();
            // Exactly one of each, which holds only because the failed run stored neither the
            // change nor an entry.
            EXPECT_EQ(rows(c.stored), 1);
            EXPECT_EQ(logs(), 1);
            for (const Msg::Record &r : msg.records())
                EXPECT_NE(r.kind, Msg::Kind::Error) << r.text.toStdString();
        }
        // Cleared so that this case's handler cannot answer a dialog opened by the next case; the
        // delete cases set none of their own.
        onModal = nullptr;
    }
}

} // namespace
