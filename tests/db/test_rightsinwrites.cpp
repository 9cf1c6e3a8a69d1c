// An administrator demoted or disabled at another workstation loses his rights in the windows he
// still has open: every write that only administrators make (users, rights, clearing, settings,
// shared layouts and limits, whole classes of master data, the document library) tests the right
// again inside its own transaction and is refused with the permission message, changing nothing.

#include "base/DataModule.h"
#include "base/Password.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "db/BillTypes.h"
#include "db/ClearData.h"
#include "db/GridSettings.h"
#include "db/ModulePermissions.h"
#include "db/OperationLog.h"
#include "db/PrintParas.h"
#include "db/SysSettings.h"
#include "db/Users.h"
#include "db/frmcleardata.h"
#include "db/frmuser.h"
#include "masterdata/PersonBooks.h"
#include "masterdata/ProductCatalog.h"
#include "messaging/DocLibrary.h"
#include "reports/AbcReport.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"

#include "support/Demotions.h"
#include "support/TestDb.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vorda {
namespace {

// The administrator whose rights are taken away during the tests.
const QString kManager = QStringLiteral("张经理");

// The fixture sets up an administrator and two clerks, with one target for each kind of write: a
// right, a print parameter, a sales bill, a customer, a product, a document class with its
// document, and a log entry. The manager is set as the current user of the data module's
// connection.
class RightsInWritesTest : public test::DataModuleDbTest {
protected:
    void SetUp() override
    {
        DataModuleDbTest::SetUp();
        manager = addUser(kManager, true);
        clerkA = addUser(QStringLiteral("开单员甲"), false);
        clerkB = addUser(QStringLiteral("开单员乙"), false);
        // clerkA holds right 110210, so "rights copied" from clerkA to clerkB has something to
        // copy.
        db->exec(QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) "
                                "values (?,110210)"),
                 {clerkA});
        // Print parameter 90 is the row that "a print parameter deleted" reads and removes.
        db->exec(QStringLiteral("insert into cqprintpara(FItemID,FName,FValue,FHide,FIndex) "
                                "values (90,'备注一','文字',0,90)"));
        // This sales bill gives the b7 clearing something to remove, so the final count of 0 shows
        // the clearing ran.
        db->exec(QStringLiteral("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fcs) "
                                "values (1,1,1,'XS-1','甲公司')"));
        // A customer and a product in their classes, a document in its class.
        db->exec(QStringLiteral("insert into picuslink(FParentID,FName,FBianma) "
                                "values (7,'甲公司','JG')"));
        // The customer and the product are both in class 7, the class the master-data deletes
        // remove.
        db->exec(QStringLiteral("insert into cqproduct(FModelID,FClassID,FName,FXinghao,FGuige) "
                                "values (1,7,'','螺丝','M6')"));
        db->exec(QStringLiteral("insert into cq_doc_doc_class(FClassID,FParentID,FName,FIndex) "
                                "values (7,0,'制度',1)"));
        db->exec(QStringLiteral("insert into cq_doc_doc(FParentID,FName,FFileName,FContent) "
                                "values (7,'考勤制度','kq.txt',?)"),
                 {QByteArray("old")});
        // The one document, edited, replaced and deleted by the writes below.
        document = db->scalar(QStringLiteral("select FItemID from cq_doc_doc")).toLongLong();
        // Gives the log clearing and the log delete an entry to remove.
        WriteOperationLog(*db, QStringLiteral("测试"), QStringLiteral("进入功能"), QString());
        // The manager works at the data module's workstation.
        test::SetCurrentUser(kManager, QString::number(manager), QStringLiteral("1"));
    }
    void TearDown() override
    {
        // SysParas is global, so it is reset to keep one test's values from reaching the next.
        SysParas = TSysParas();
        DataModuleDbTest::TearDown();
    }

    qint64 addUser(const QString &name, bool admin)
    {
        db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                                "FDescription) values (?,?,?,1,?,'')"),
                 {name, name, QString(), admin ? 1 : 0});
        // The user's id is read back by name, so each name added must be unique.
        return db->scalar(QStringLiteral("select FUserID from cq_user where FUserName=?"), {name})
            .toLongLong();
    }

    // Everything an administrator's write may change.
    QStringList snapshot()
    {
        QStringList rows;
        for (const char *table :
             {"cq_user", "cq_UserPermission", "cq_ModulePermission", "cqsalebill", "piOperation",
              "pisysparameter", "cqcompanyinfo", "cqStockBillType", "cqprintpara",
              "picxGridsetting", "cq_doc_photo", "picuslink", "cqproduct", "cq_doc_doc_class",
              "cq_doc_doc"}) {
            // Of the layouts, the two the writes below change.
            const QString only = qstrcmp(table, "picxGridsetting") == 0
                                     ? QStringLiteral(" where ftablename in ('cqsalebill', "
                                                      "'送货单表头文字')")
                                     : QString();
            // Sorting on the first two columns makes the snapshot independent of the order in
            // which the database returns rows.
            Query q = db->query(QStringLiteral("select * from ") + QLatin1String(table) + only +
                                QStringLiteral(" order by 1, 2"));
            while (q.next()) {
                // Each row starts with its table name and joins its fields with '|', so equal
                // lists mean equal contents.
                QStringList fields{QLatin1String(table)};
                for (int i = 0; i < q.fieldCount(); ++i)
                    fields << q.text(i);
                rows << fields.join(QLatin1Char('|'));
            }
        }
        return rows;
    }

    // The manager's writes go through the data module's connection; the fixture's db plays the
    // other workstation.
    Db &workstation() { return data.db(); }
    qint64 manager = 0, clerkA = 0, clerkB = 0, document = 0;
};

TEST_F(RightsInWritesTest, ADemotedAdministratorsWritesAreRefused)
{
    // The acting user is taken once, while the manager is still an administrator, and then reused
    // by the writes after each demotion.
    const ActingUser acting = CurrentActingUser();
    UserFields newAdmin;
    newAdmin.code = QStringLiteral("A2");
    newAdmin.name = QStringLiteral("新管理员");
    newAdmin.admin = true;
    UserFields himself;
    himself.code = kManager;
    himself.name = kManager;
    himself.admin = true;
    himself.valid = true;
    OperationLogFilter everything;
    // The range from 2000 to 2100 includes every log entry.
    everything.days = {QDate(2000, 1, 1), QDate(2100, 1, 1)};
    // The delivery note's columns, the third dragged to the front.
    DataGrid layout;
    LoadGridColumns(workstation(), layout, QStringLiteral("cqsalebill"), 2);
    // The third column is moved to the front so the layout differs from the stored one and saving
    // it changes a row.
    layout.moveColumn(3, 1);
    QTemporaryDir files;
    const QString newFile = files.filePath(QStringLiteral("new.txt"));
    {
        QFile f(newFile);
        // The new file holds "new" while the stored document holds "old", so replacing the
        // document changes its content.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("new") == 3);
    }
    const std::pair<const char *, std::function<void(Db &)>> writes[] = {
        {"new administrator", [&](Db &d) { AddUser(d, newAdmin, QString(), acting); }},
        {"himself made administrator again",
         [&](Db &d) { UpdateUser(d, manager, himself, acting); }},
        {"himself enabled again", [&](Db &d) { SetUserValid(d, manager, true, acting); }},
        {"another user disabled", [&](Db &d) { SetUserValid(d, clerkA, false, acting); }},
        {"a user deleted", [&](Db &d) { DeleteUser(d, clerkA, acting); }},
        {"a password cleared", [&](Db &d) { ClearUserPassword(d, clerkA); }},
        {"rights copied", [&](Db &d) { CopyUserPermissions(d, clerkA, clerkB); }},
        {"rights granted",
         [&](Db &d) {
             GrantPermissions(d, clerkB, {{110210, true}});
         }},
        {"rights generated",
         [&](Db &d) {
             GenerateModulePermissions(d, 1102, QStringLiteral("送货单"),
                                       {{10, true, QStringLiteral("查看")}});
         }},
        {"sales bills cleared",
         [&](Db &d) { ClearData(d, *FindClearDataGroup(QStringLiteral("b7"))); }},
        {"the log cleared",
         [&](Db &d) { ClearData(d, *FindClearDataGroup(QStringLiteral("bclearlog"))); }},
        {"log entries deleted", [&](Db &d) { DeleteOperationLog(d, everything); }},
        {"system settings saved",
         [&](Db &d) {
             SysSettingForm form;
             form.values = LoadSysSettingValues(d);
             form.values.DefaultCS = QStringLiteral("别的客户");
             form.company = LoadCompanyInfo(d);
             SaveSysSettings(d, form);
         }},
        {"a bill type saved",
         [&](Db &d) {
             SaveBillType(d, QStringLiteral("103"), QStringLiteral("出货单"), QStringLiteral("CH"),
                          QString());
         }},
        {"a print parameter added",
         [&](Db &d) {
             SavePrintPara(d, true, QString(), QStringLiteral("备注二"), QStringLiteral("字"));
         }},
        {"a print parameter deleted",
         [&](Db &d) { DeletePrintPara(d, ReadShownRow(d, kPrintParaNaming, 90)); }},
        {"grid columns saved",
         [&](Db &d) {
             std::vector<GridSettingRow> rows =
                 LoadGridSettingRows(d, QStringLiteral("cqsalebill"));
             // The ASSERT returns from the lambda only. If it fails during the demoted runs, the
             // write just returns, and the test reports that it went through.
             ASSERT_FALSE(rows.empty());
             rows.front().fwidth = QStringLiteral("333");
             SaveGridSettingRows(d, rows);
         }},
        {"header texts saved",
         [&](Db &d) {
             std::vector<TitleSettingRow> rows =
                 LoadTitleSettingRows(d, QStringLiteral("送货单表头文字"));
             ASSERT_FALSE(rows.empty());
             rows.front().fshowname = QStringLiteral("改过的");
             SaveTitleSettingRows(d, rows);
         }},
        {"grid column layout saved", [&](Db &d) { SaveGridColumnLayout(d, layout); }},
        {"ABC limits saved",
         [&](Db &d) {
             SaveAbcLimits(d, QStringLiteral("50"), QStringLiteral("60"), QStringLiteral("95"));
         }},
        {"customers of a class deleted",
         [&](Db &d) { DeletePeopleOfClass(d, PersonBook::Customers, 7); }},
        {"products of a class deleted", [&](Db &d) { DeleteProductsOfClass(d, 7); }},
        {"document rights saved", [&](Db &d) { SaveDocClassRights(d, 7, {int(clerkA)}); }},
        {"document added",
         [&](Db &d) { AddDocument(d, 7, QStringLiteral("新文档"), QString(), newFile, kManager); }},
        {"document edited",
         [&](Db &d) {
             EditDocument(d, document, QStringLiteral("改名"), QString(),
                          ReadShownRow(d, kDocNaming, document));
         }},
        {"document file replaced", [&](Db &d) { ReplaceDocumentFile(d, document, newFile); }},
        {"document deleted",
         [&](Db &d) { DeleteDocument(d, ReadShownRow(d, kDocNaming, document)); }},
    };
    for (const auto &[how, statement] : test::kDemotions) {
        // The other workstation's change, committed while the manager's windows stay open.
        Db::Transaction t(*db);
        db->exec(QString::fromLatin1(statement), {manager});
        t.commit();
        // Taken after the demotion, so the snapshot check below covers only the refused writes.
        const QStringList before = snapshot();
        for (const auto &[what, write] : writes) {
            SCOPED_TRACE(std::string(how) + ": " + what);
            try {
                // Every write must throw PermissionRefused; getting past the call is a failure.
                write(workstation());
                ADD_FAILURE() << "the write went through";
            } catch (const PermissionRefused &e) {
                EXPECT_EQ(e.text(), QString::fromUtf8(kNoPermissionText));
            }
            // After the refusal no transaction is left open on the connection.
            EXPECT_FALSE(workstation().inTransaction());
            EXPECT_EQ(snapshot(), before);
        }
        // Put back for the next way of losing the right.
        db->exec(QStringLiteral("delete from cq_user where FUserID=?"), {manager});
        db->exec(QStringLiteral("insert into cq_user(FUserID,FUsreCode,FUserName,FPassword,FValid,"
                                "FIfAdmin,FDescription) values (?,?,?,'',1,1,'')"),
                 {manager, kManager, kManager});
    }

    // Still an administrator, the same writes go through (one of each kind suffices; each of
    // the layouts, limits, master data and documents changes something).
    AddUser(workstation(), newAdmin, QString(), acting);
    ClearData(workstation(), *FindClearDataGroup(QStringLiteral("b7")));
    EXPECT_EQ(db->scalar("select count(*) from cqsalebill").toInt(), 0);
    bool later = false;
    for (const auto &[what, write] : writes) {
        // Once "grid column layout saved" is reached the flag stays true, so that write and every
        // later one runs. Each must change the snapshot, with the document edit and file
        // replacement before its deletion.
        later = later || qstrcmp(what, "grid column layout saved") == 0;
        if (!later)
            continue;
        SCOPED_TRACE(what);
        const QStringList before = snapshot();
        write(workstation());
        EXPECT_NE(snapshot(), before);
    }
}

// The windows he had open tell him so, with the permission message and its information icon.
TEST_F(RightsInWritesTest, HisOpenWindowsTellHimSo)
{
    Msg::Script messages;
    TfrmUser users;
    users.show();
    TfrmClearData clear;
    clear.show();
    // The manager is demoted and disabled in one update, after both windows are already open.
    db->exec(QStringLiteral("update cq_user set FIfAdmin=0, FValid=0 where FUserID=?"), {manager});
    const QStringList before = snapshot();

    // Re-enabling himself from the user list.
    DataGrid &g = *users.advgrid;
    int row = 0;
    // Data rows start at 1, and the loop goes up to the last data row. row stays 0 if the manager
    // is not listed.
    for (int r = 1; r <= g.lastDataRow(); ++r)
        if (g.cells(TfrmUser::colName, r) == kManager)
            row = r;
    ASSERT_GT(row, 0);
    g.setCurrentCell(TfrmUser::colName, row);
    // Queues the yes that answers the confirmation asked before the write.
    messages.answer(true);
    users.N6Click();
    // Clearing the sales bills.
    messages.answer(true);
    // Queues another yes for the clearing's question, then clicks the b7 button.
    clear.findChild<QPushButton *>(QStringLiteral("b7"))->click();

    // The records alternate: a question at 0 and 2, each followed by its refusal at 1 and 3.
    ASSERT_EQ(messages.records().size(), 4u); // two questions, two refusals
    for (size_t i : {1u, 3u}) {
        EXPECT_EQ(messages.records()[i].kind, Msg::Kind::Info);
        EXPECT_EQ(messages.records()[i].text, QString::fromUtf8(kNoPermissionText));
    }
    // Neither refusal changed anything in the database.
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace vorda
