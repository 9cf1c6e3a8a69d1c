// The auxiliary lists: the six lists by their fixed nodes, names unique by exact text within a
// list, the warehouse type, storage places, deletes, exports and log entries. Runs on both
// engines (SchemaDbTest).

#include "MasterDataTest.h"

#include "app/frmmain2.h"
#include "masterdata/AuxLists.h"
#include "masterdata/frmassistant.h"
#include "ui/ClassTree.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

// Fixture helpers that build the auxiliary-list browser and its add/edit dialog outside the main
// window. Each helper fills the dialog fields the browser would fill, so each test drives the
// dialog directly.
class AuxListTest : public MasterDataTest {
protected:
    // The window is sized and shown before it is returned, so its widgets have geometry for the
    // mouse clicks and visibility checks that follow; the caller owns it.
    std::unique_ptr<TfrmAssistant> open()
    {
        auto w = std::make_unique<TfrmAssistant>();
        w->resize(900, 500);
        w->show();
        return w;
    }
    // Makes current the top-level node whose text equals `title`. If no node matches, the current
    // node stays as it was; if several match, the last one wins because the loop does not stop.
    static void select(TfrmAssistant &w, const QString &title)
    {
        for (int i = 0; i < w.tree->topLevelItemCount(); ++i)
            if (w.tree->topLevelItem(i)->text(0) == title)
                w.tree->setCurrentItem(w.tree->topLevelItem(i));
    }
    // Sets the same l_IFNEW, l_Title and l_Table a browser sets before opening the dialog. The
    // title comes from FindAuxListByTable, so `table` is expected to be one of the lists that
    // lookup knows.
    std::unique_ptr<TfrmAddAssistant> dialog(const char *table, bool isNew = true)
    {
        auto d = std::make_unique<TfrmAddAssistant>();
        const AuxList *l = FindAuxListByTable(QLatin1String(table));
        d->l_IFNEW = isNew;
        d->l_Title = QString::fromUtf8(l->title);
        d->l_Table = QLatin1String(table);
        return d;
    }
    // The entry `id` as the list reads it, which the list hands to the dialog that renames it.
    ShownRow listedEntry(const char *table, int id)
    {
        for (const AuxEntry &e : LoadAuxList(*db, *FindAuxListByTable(QLatin1String(table))))
            if (e.shown.key == id)
                return e.shown;
        // No entry with key `id` in that list gives a default-constructed ShownRow.
        return {};
    }
    // typeInto clears the field first, so the typed text replaces whatever the dialog was opened
    // with. The cases that follow expect Return in the name field to confirm as 确定 would.
    static void confirm(TfrmAddAssistant &d, const QString &name)
    {
        typeInto(d.edName, name);
        QTest::keyClick(d.edName, Qt::Key_Return);
    }
    // Counts the log entries written under 辅助资料 for one action; the action text is UTF-8.
    int logs(const char *action)
    {
        return logCount(QStringLiteral("辅助资料"), QString::fromUtf8(action));
    }
};

TEST_F(AuxListTest, OpeningShowsTheUnitsAndEachNodeItsList)
{
    // The units are inserted with key 2 before key 1; the list below still shows 个 before 箱.
    db->exec(QStringLiteral("insert into cqunit(FItemID,FName) values (2,'箱'),(1,'个')"));
    db->exec(
        QStringLiteral("insert into cqstock(FItemID,FName,FType) values (1,'一号库','产品类型')"));
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("辅助资料"));
    EXPECT_EQ(w->tvAssist->objectName(), QStringLiteral("tvAssist"));
    QStringList nodes;
    for (int i = 0; i < w->tree->topLevelItemCount(); ++i)
        nodes << w->tree->topLevelItem(i)->text(0);
    EXPECT_EQ(nodes, (QStringList{"计量单位", "颜色设置", "包装设置", "部门设置", "仓库设置",
                                  "仓位设置"}));
    EXPECT_EQ(w->tree->currentItem()->text(0), QStringLiteral("计量单位"));
    EXPECT_EQ(w->advgrid->colCount(), 3);
    EXPECT_EQ(w->advgrid->cells(1, 0), QStringLiteral("ID"));
    // The ID column is present but has zero width, so the key travels with each row without
    // showing.
    EXPECT_EQ(w->advgrid->colWidth(1), 0);
    EXPECT_EQ(w->advgrid->cells(2, 0), QStringLiteral("名称"));
    EXPECT_EQ(column(*w->advgrid, 2), (QStringList{"个", "箱"}));

    select(*w, QStringLiteral("仓库设置"));
    // Only the warehouse and storage-place lists carry a third column.
    EXPECT_EQ(w->advgrid->colCount(), 4);
    EXPECT_EQ(w->advgrid->cells(3, 0), QStringLiteral("仓库类别"));
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{"产品类型"});
    // An empty list: one empty row under the header.
    select(*w, QStringLiteral("仓位设置"));
    EXPECT_EQ(w->advgrid->cells(3, 0), QStringLiteral("所属仓库"));
    EXPECT_EQ(column(*w->advgrid, 2), QStringList{QString()});
}

// The cases share one database and run in order, so each sees what the earlier ones saved. "kg" in
// cqunit does not clash with the "kg" in cqcolor, and "KG" is saved because the comparison is
// exact. The third "kg" is refused, and blanks count as no name. Editing entry 1 to "kg" keeps its
// own name, while "KG" then collides with entry 2.
TEST_F(AuxListTest, NamesAreUniqueByExactTextWithinOneList)
{
    struct Case {
        const char *table;
        bool isNew;
        const char *typed;
        const char *message;
    };
    db->exec(QStringLiteral("insert into cqcolor(FItemID,FName) values (1,'kg')"));
    const Case cases[] = {
        {"cqunit", true, "kg", ""},
        {"cqunit", true, "KG", ""},
        {"cqunit", true, "kg", "【名称】已经使用，请重新输入！"},
        {"cqunit", true, "  ", "必须输入【名称】！"},
        {"cqunit", false, "kg", ""}, // entry 1 keeps its own name
        {"cqunit", false, "KG", "【名称】已经使用，请重新输入！"},
        {"cqpack", true, " kg ", ""},
        {"cqdepartment", true, "O'Brien", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.typed);
        auto d = dialog(c.table, c.isNew);
        if (!c.isNew) {
            d->l_ItemID = QStringLiteral("1");
            d->l_Name = QStringLiteral("kg");
            d->l_Listed = listedEntry(c.table, 1);
        }
        d->show();
        Msg::Script msg;
        confirm(*d, QString::fromUtf8(c.typed));
        EXPECT_EQ(msg.lastText(), QString::fromUtf8(c.message));
        // The dialog stays open exactly when a message was expected, that is, when the save was
        // refused.
        EXPECT_EQ(d->isVisible(), *c.message != '\0');
    }
    // Two unit rows: "kg" from the first case and "KG" from the second.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqunit")), 2);
    // The name typed with spaces around it is stored trimmed.
    EXPECT_EQ(db->scalarText(QStringLiteral("select FName from cqpack")), QStringLiteral("kg"));
    EXPECT_EQ(db->scalarText(QStringLiteral("select FName from cqdepartment")),
              QStringLiteral("O'Brien"));
    // "KG" took key 2, so the "kg" saved first is entry 1, the entry the edit cases rename.
    EXPECT_EQ(db->scalarText(QStringLiteral("select FItemID from cqunit where FName='KG'")),
              QStringLiteral("2"));
}

TEST_F(AuxListTest, WarehouseTypesAndStoragePlaces)
{
    db->exec(
        QStringLiteral("insert into cqstock(FItemID,FName,FType) values (1,'一号库','产品类型'),"
                       "(2,'料库','材料类型'),(3,'旧库','其他')"));
    {
        auto d = dialog("cqstock");
        d->show();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("仓库设置 - 新增"));
        EXPECT_EQ(d->lstock->text(), QStringLiteral("仓库类型:"));
        EXPECT_TRUE(d->edstock->isVisible());
        // A new warehouse preselects the first type.
        EXPECT_EQ(d->edstock->currentText(), QStringLiteral("产品类型"));
        confirm(*d, QStringLiteral("二号库"));
        EXPECT_EQ(db->scalarText(QStringLiteral("select FType from cqstock where FName='二号库'")),
                  QStringLiteral("产品类型"));
    }
    {
        // A type that is neither of the two must be chosen again.
        auto d = dialog("cqstock", false);
        d->l_ItemID = QStringLiteral("3");
        d->l_Name = QStringLiteral("旧库");
        d->l_Stock = QStringLiteral("其他");
        d->l_Listed = listedEntry("cqstock", 3);
        d->show();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("仓库设置 - 编辑"));
        // The stored type 其他 is not one of the offered types, so nothing is selected and 确定 must
        // refuse.
        EXPECT_EQ(d->edstock->currentIndex(), -1);
        Msg::Script msg;
        QTest::mouseClick(d->btnYES, Qt::LeftButton);
        EXPECT_EQ(msg.lastText(), QStringLiteral("必须选择【仓库类型】！"));
        // After the refusal, focus is on the type choice so the user can pick one.
        EXPECT_EQ(d->focusWidget(), d->edstock);
        // Index 1 is 材料类型, as the stored FType checked below shows.
        d->edstock->setCurrentIndex(1);
        QTest::mouseClick(d->btnYES, Qt::LeftButton);
        EXPECT_EQ(db->scalarText(QStringLiteral("select FType from cqstock where FItemID=3")),
                  QStringLiteral("材料类型"));
    }
    {
        // Storage places: every warehouse offered, none required.
        auto d = dialog("cqstockplace");
        d->show();
        EXPECT_EQ(d->lstock->text(), QStringLiteral("所属仓库:"));
        // Four warehouses: the three inserted above plus 二号库 saved by the first block.
        EXPECT_EQ(d->edstock->count(), 4);
        EXPECT_EQ(d->edstock->currentIndex(), -1);
        confirm(*d, QStringLiteral("A-01"));
        // With no warehouse chosen the storage place is saved with an empty FStock.
        EXPECT_EQ(
            db->scalarText(QStringLiteral("select FStock from cqstockplace where FName='A-01'")),
            QString());
        auto e = dialog("cqstockplace", false);
        e->l_ItemID = QStringLiteral("1");
        e->l_Name = QStringLiteral("A-01");
        e->l_Stock = QStringLiteral("料库");
        e->l_Listed = listedEntry("cqstockplace", 1);
        e->show();
        EXPECT_EQ(e->edstock->currentText(), QStringLiteral("料库"));
        QTest::mouseClick(e->btnYES, Qt::LeftButton);
        EXPECT_EQ(db->scalarText(QStringLiteral("select FStock from cqstockplace where FItemID=1")),
                  QStringLiteral("料库"));
    }
    {
        // The lists without a third column hide the choice and shrink.
        auto d = dialog("cqcolor");
        d->show();
        EXPECT_FALSE(d->edstock->isVisible());
        // The shrunken height and button position are the fixed values the dialog uses without the
        // third row.
        EXPECT_EQ(d->height(), 118);
        EXPECT_EQ(d->btnYES->y(), 63);
    }
}

// The dialog is pointed at a table outside the six lists. The save must end in exactly one error
// message and insert nothing into that table.
TEST_F(AuxListTest, OnlyTheSixTablesAreEverWritten)
{
    auto d = std::make_unique<TfrmAddAssistant>();
    d->l_Title = QStringLiteral("计量单位");
    d->l_Table = QStringLiteral("cq_user");
    d->show();
    Msg::Script msg;
    confirm(*d, QStringLiteral("x"));
    ASSERT_EQ(msg.records().size(), 1u);
    EXPECT_EQ(msg.records()[0].kind, Msg::Kind::Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cq_user where FUserName='x'")), 0);
}

TEST_F(AuxListTest, BrowserActionsReloadAndLog)
{
    db->exec(QStringLiteral("insert into cqunit(FItemID,FName) values (1,'个')"));
    db->exec(
        QStringLiteral("insert into cqproductclass(FClassID,FParentID,FName) values (1,0,'类')"));
    // The product helper always files FUnit as 个, so this product uses the unit deleted later.
    product({1, 1, QStringLiteral("扳手"), QString(), QString()});
    auto w = open();

    // Adding, also cancelled: the list is read again and the entry logged.
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmAddAssistant &>(dialog);
        EXPECT_EQ(d.l_Title, QStringLiteral("计量单位"));
        EXPECT_EQ(d.l_Table, QStringLiteral("cqunit"));
        EXPECT_TRUE(d.l_IFNEW);
        d.show();
        QTest::mouseClick(d.btnNO, Qt::LeftButton);
    };
    QTest::mouseClick(w->sbAddLinker, Qt::LeftButton);
    EXPECT_EQ(logs("新增辅助资料"), 1);
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmAddAssistant &>(dialog);
        d.show();
        confirm(d, QStringLiteral("箱"));
    };
    QTest::mouseClick(w->sbAddLinker, Qt::LeftButton);
    // After a confirmed add the list is read again and shows the new entry.
    EXPECT_EQ(column(*w->advgrid, 2), (QStringList{"个", "箱"}));

    // Renaming by double-click.
    w->advgrid->setCurrentCell(2, 2);
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmAddAssistant &>(dialog);
        EXPECT_FALSE(d.l_IFNEW);
        EXPECT_EQ(d.l_ItemID, QStringLiteral("2"));
        EXPECT_EQ(d.l_Name, QStringLiteral("箱"));
        d.show();
        confirm(d, QStringLiteral("大箱"));
    };
    // The grid's signal is emitted directly instead of synthesising a double-click on a cell.
    emit w->advgrid->dblClickCell(2, 2);
    EXPECT_EQ(column(*w->advgrid, 2), (QStringList{"个", "大箱"}));
    EXPECT_EQ(logs("编辑辅助资料"), 1);

    // Deleting a unit that a product uses: the product keeps its text.
    w->advgrid->setCurrentCell(2, 1);
    Msg::Script msg;
    msg.answer(true);
    QTest::mouseClick(w->sbdeleteLinker, Qt::LeftButton);
    EXPECT_EQ(msg.lastText(), QStringLiteral("确实要删除计量单位【个】吗？"));
    EXPECT_EQ(column(*w->advgrid, 2), QStringList{"大箱"});
    // The unit is deleted even though the product uses it; the product's FUnit text is left
    // unchanged.
    EXPECT_EQ(db->scalarText(QStringLiteral("select FUnit from cqproduct")), QStringLiteral("个"));
    // The delete log's memo joins the list title and the entry name with a hyphen.
    EXPECT_EQ(db->scalarText(
                  QStringLiteral("select FMemo from piOperation where FFunction='删除辅助资料'")),
              QStringLiteral("计量单位-个"));

    // Export: logged also when cancelled.
    FileDialogs::Script files;
    // An empty answer to the file dialog stands for the user cancelling the export.
    files.answer(QString());
    QTest::mouseClick(w->sbexcel, Qt::LeftButton);
    EXPECT_EQ(logs("导出辅助资料"), 1);
    // The export dialog starts in a folder whose path ends in 辅助资料.
    EXPECT_TRUE(files.dirs().first().endsWith(QStringLiteral("辅助资料")));
}

TEST_F(AuxListTest, RightsOfTheActionsAndTheMainWindowOpensTheList)
{
    db->exec(QStringLiteral("insert into cqunit(FItemID,FName) values (1,'个')"));
    // The user holds only this right, so each of the four actions below is refused.
    addUser(QStringLiteral("王五"), {100910});
    loginAs(QStringLiteral("王五"));
    RegisterMdiWindow<TfrmAssistant>("TfrmAssistant");
    track(QStringLiteral("TfrmAssistant"));
    makeMain();
    main->show();
    // btnB6 opens the list as an MDI subwindow; the track call above watches for that window.
    main->OpenFunction(QStringLiteral("btnB6"));
    ASSERT_EQ(main->mdiArea->subWindowList().size(), 1);
    auto *w = qobject_cast<TfrmAssistant *>(main->mdiArea->subWindowList().first()->widget());
    ASSERT_TRUE(w);
    EXPECT_EQ(column(*w->advgrid, 2), QStringList{"个"});
    w->advgrid->setCurrentCell(2, 1);
    Msg::Script msg;
    FileDialogs::Script files;
    QTest::mouseClick(w->sbAddLinker, Qt::LeftButton);
    emit w->advgrid->dblClickCell(2, 1);
    QTest::mouseClick(w->sbdeleteLinker, Qt::LeftButton);
    QTest::mouseClick(w->sbexcel, Qt::LeftButton);
    // Add, double-click edit, delete and export each give the no-permission message once.
    EXPECT_EQ(msg.texts().count(QString::fromUtf8(kNoPermissionText)), 4);
    // No dialog was opened and no row was added, so each refusal came before any action was taken.
    EXPECT_TRUE(shownModal.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqunit")), 1);
}

} // namespace
