// The master-data windows still showing a row that was deleted, replaced by another row under its
// key or renamed elsewhere (the test's connection is the other workstation): a list's or a tree's
// delete asks nothing, names what happened, writes nothing, not even a log entry, and shows what
// is stored; an editor or dialog opened on the row before keeps what was typed and saves nothing;
// the photo buttons and the change-class dialog say so too. Runs on both engines (SchemaDbTest).

#include "MasterDataTest.h"

#include "db/Schema.h"
#include "masterdata/AuxLists.h"
#include "masterdata/PersonBooks.h"
#include "masterdata/ProductRecord.h"
#include "masterdata/frmaddguige.h"
#include "masterdata/frmassistant.h"
#include "masterdata/frmclassdialogs.h"
#include "masterdata/frmpersonbrowsers.h"
#include "masterdata/frmpersoneditors.h"
#include "masterdata/frmproduct.h"
#include "support/StaleListWindows.h"
#include "support/StaleRows.h"
#include "ui/ClassTree.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vorda;
using namespace vorda::test;

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class StaleWindowTest : public MasterDataTest {
protected:
    // Meanwhile, on the other workstation: the row `key` deleted and another one added (which is
    // then put under its key when replaced), or the row renamed to `renamed`.
    void meanwhile(Since since, const RowNaming &naming, qint64 key,
                   const std::function<qint64()> &addAnother, const QString &renamed)
    {
        // Both identifiers come from the RowNaming as Latin-1 and are spliced into the SQL text;
        // only the values (the new name and the keys) are bound as parameters.
        const QString table = QLatin1String(naming.table);
        const QString keyColumn = QLatin1String(naming.keyColumn);
        // A rename changes only the first of the comma-separated name columns: a nameColumns of
        // "a,b" gives "a". The key stays, so the window's key still finds the row, but with
        // another name.
        if (since == Since::Renamed) {
            const QString name = QString::fromLatin1(naming.nameColumns).section(',', 0, 0);
            db->exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + name +
                         QStringLiteral("=? where ") + keyColumn + QStringLiteral("=?"),
                     {renamed, key});
            return;
        }
        // Deleted and Replaced both begin by removing the row, so from here on nothing is stored
        // under `key`.
        db->exec(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + keyColumn +
                     QStringLiteral("=?"),
                 {key});
        // The other row is added only after the delete. For Replaced it is then moved under the
        // old key: key 5 deleted, the new row drawn as 6, then renumbered to 5. The window's key
        // then finds a row it never read. For Deleted the new row keeps its own key.
        const qint64 other = addAnother();
        if (since == Since::Replaced)
            db->exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + keyColumn +
                         QStringLiteral("=? where ") + keyColumn + QStringLiteral("=?"),
                     {key, other});
    }

    // Every row of the table, every column, and the number of log entries.
    QStringList stored(const char *table)
    {
        // A snapshot compared by equality. The log count is appended so that a log entry written
        // on its own still shows up as a difference, even when the table rows are unchanged.
        return EveryRowOfTables(*db, {QLatin1String(table)}) << QString::number(logCount());
    }

    // The cells of a data row of a grid.
    static QStringList cellsOf(const DataGrid &grid, int row)
    {
        QStringList out;
        // Starts at column 1, so column 0 of each row is left out of the comparison.
        for (int c = 1; c < grid.colCount(); ++c)
            out << grid.cells(c, row);
        return out;
    }

    // Only top-level items and only their first column. The trees compared here are expected to
    // hold just their classes at that level.
    static QStringList treeTexts(const QTreeWidget &tree)
    {
        QStringList out;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            out << tree.topLevelItem(i)->text(0);
        return out;
    }

    static void selectNode(QTreeWidget &tree, const QString &name)
    {
        // Every matching item is made current in turn, so with duplicate names the last one wins.
        // With no match, the current item is left as it was.
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            if (tree.topLevelItem(i)->text(0) == name)
                tree.setCurrentItem(tree.topLevelItem(i));
    }
};

// What a list's delete says of a row changed since the list read it, once the list was read
// again.
QString listDeleteSaid(Since since)
{
    // Only Since::Deleted gets the deleted wording. Replaced and Renamed share the changed
    // wording, because in both cases the key still finds a stored row, just not the one read. The
    // class trees use c.deleteSaid instead, which is a different text.
    return since == Since::Deleted
               ? s("该记录已在别处被删除，不能删除。列表已重新查询，现显示的是库中当前的资料。")
               : s("该记录已在别处被修改，不能删除。列表已重新查询，现显示的是库中当前的资料。");
}

// The product list's delete and the product editor opened before.
TEST_F(StaleWindowTest, TheProductListAndEditorActOnlyOnTheProductTheyRead)
{
    // Each case empties the product tables and starts over, so no row or key from a previous case
    // leaks into the next.
    for (const SinceCase &c : kSince) {
        SCOPED_TRACE(c.deleteSaid);
        db->exec("delete from cqproduct");
        db->exec("delete from cqproductclass");
        productClass(1, 0, s("五金"), 1);
        productClass(2, 0, s("电器"), 2);
        // Its key drawn as the program draws keys, so that none is given again.
        const int key = SaveProduct(*db,
                                    {{"FXinghao", s("扳手")},
                                     {"FGuige", s("10寸")},
                                     {"FBianma", s("BS01")},
                                     {"FUnit", s("个")}},
                                    0, 1, QStringLiteral("1"), false)
                            .modelId;
        // The list reads the product here. The assertion pins its first row to the key just saved,
        // so the later refusal is about this row.
        TfrmProduct w;
        w.resize(1000, 600);
        w.show();
        w.advgrid->setCurrentCell(1, 1);
        ASSERT_EQ(w.advgrid->cells(1, 1), QString::number(key));

        // Opened in edit mode on the same key. It reads the product when shown, which the
        // assertion on FXinghao confirms, all before the other workstation acts.
        TfrmAddGuige editor;
        editor.l_IFNEW = false;
        editor.l_ModelID = QString::number(key);
        editor.l_ClassID = QStringLiteral("1");
        editor.show();
        ASSERT_EQ(editor.fieldText(QStringLiteral("FXinghao")), s("扳手"));

        // The change comes after both windows have read the row, which is the whole situation
        // under test.
        meanwhile(
            c.since, kProductNaming, key,
            [&] {
                return qint64(
                    SaveProduct(*db,
                                {{"FXinghao", s("钳子")}, {"FGuige", s("8寸")}, {"FUnit", s("个")}},
                                0, 1, QStringLiteral("1"), false)
                        .modelId);
            },
            s("扳手二"));
        // Taken after the change: every later comparison checks that the windows wrote nothing on
        // top of the other workstation's state.
        const QStringList before = stored("cqproduct");

        Msg::Script messages;
        // A yes answer is queued, so any confirmation question would be accepted. Expecting
        // exactly one message therefore also proves that no question was asked.
        messages.answer(true);
        QTest::mouseClick(w.sbdeleteGuige, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{listDeleteSaid(c.since)})
            << "nothing is asked about a product that is no longer the one listed";
        EXPECT_EQ(stored("cqproduct"), before);
        // The list shows what is stored.
        EXPECT_EQ(w.advgrid->lastDataRow(), 1);
        EXPECT_TRUE(
            cellsOf(*w.advgrid, 1).contains(c.since == Since::Renamed ? s("扳手二") : s("钳子")));

        typeInto(editor.field(QStringLiteral("FSalePrice1")), QStringLiteral("9"));
        QTest::mouseClick(editor.btnYES, Qt::LeftButton);
        // lastText, because the script still holds the delete's message from above.
        EXPECT_EQ(messages.lastText(), s(c.saveSaid));
        // The editor stays open with its own flags unset, and the typed price is still in its
        // field, so the user can copy it before closing.
        EXPECT_TRUE(editor.isVisible()) << "the typed input stays in the editor";
        EXPECT_FALSE(editor.l_IFOK);
        EXPECT_EQ(editor.fieldText(QStringLiteral("FSalePrice1")), QStringLiteral("9"));
        EXPECT_EQ(stored("cqproduct"), before);
    }
}

// The class trees of the product, customer and staff browsers: a node's delete and the class
// dialog opened on it before.
TEST_F(StaleWindowTest, TheClassTreesAndDialogsActOnlyOnTheClassTheyRead)
{
    // One entry per browser: a name for the trace, the class kind used to save rows, its table,
    // and factories for the browser and for its class-name dialog.
    struct Tree {
        const char *what;
        ClassRowKind kind;
        const char *table;
        std::function<std::unique_ptr<MasterBrowser>()> open;
        std::function<std::unique_ptr<TClassNameDialog>()> dialog;
    };
    const Tree trees[] = {
        {"product categories", ClassRowKind::ProductMajor, "cqproductclass",
         [] { return std::make_unique<TfrmProduct>(); },
         [] { return std::make_unique<TfrmAddClass>(); }},
        {"customer classes", ClassRowKind::CustomerClass, "picuslink",
         [] { return std::make_unique<TfrmCustomer>(); },
         [] { return std::make_unique<TfrmAddCustomerClass>(); }},
        {"staff classes", ClassRowKind::LinkerClass, "piperlink",
         [] { return std::make_unique<TfrmLinker>(); },
         [] { return std::make_unique<TfrmAddLinkerClass>(); }},
    };
    for (const Tree &t : trees)
        for (const SinceCase &c : kSince) {
            SCOPED_TRACE(std::string(t.what) + ": " + c.deleteSaid);
            db->exec(QStringLiteral("delete from ") + QLatin1String(t.table));
            // Classes are saved the way the program saves them. An empty message means the save
            // succeeded, and the returned key is what the tree and dialog will refer to.
            const auto add = [&](const QString &name) {
                const ClassSaveResult r = SaveClassRow(*db, t.kind, true, 0, name);
                EXPECT_EQ(r.message, QString());
                return qint64(r.key);
            };
            const qint64 key = add(s("批发"));
            add(s("零售"));
            auto w = t.open();
            w->resize(1000, 600);
            w->show();
            // The browser's current node is moved to the first class, and the assertion ties that
            // node to its key before anything changes.
            selectNode(*w->tree, s("批发"));
            ASSERT_EQ(w->currentNode().FClassID, key);

            // The dialog is prepared the way an edit from the tree would be: not new, with the
            // class's key and its current name.
            auto dialog = t.dialog();
            dialog->l_IFNEW = false;
            dialog->l_ClassID = QString::number(key);
            dialog->l_Name = s("批发");
            dialog->show();

            // The third class added by the other workstation is what the tree should list once it
            // is read again, in place of the one deleted or replaced.
            meanwhile(
                c.since, ClassRowNaming(t.kind), key, [&] { return add(s("代理")); }, s("批发二"));
            const QStringList before = stored(t.table);

            Msg::Script messages;
            messages.answer(true);
            QTest::mouseClick(w->sbdelete, Qt::LeftButton);
            EXPECT_EQ(messages.texts(), QStringList{s(c.deleteSaid)})
                << "nothing is asked about a class that is no longer the one shown";
            EXPECT_EQ(stored(t.table), before);
            // The tree shows what is stored.
            const QStringList shown = c.since == Since::Renamed
                                          ? QStringList{s("批发二"), s("零售")}
                                          : QStringList{s("零售"), s("代理")};
            EXPECT_EQ(treeTexts(*w->tree), shown);

            typeInto(dialog->edClass, s("批发部"));
            QTest::mouseClick(dialog->btnYES, Qt::LeftButton);
            // The dialog refuses with the case's save wording and stays open; the typed class name
            // survives, and the table and log count are untouched.
            EXPECT_EQ(messages.lastText(), s(c.saveSaid));
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_FALSE(dialog->l_IFOK);
            EXPECT_EQ(dialog->edClass->text(), s("批发部"));
            EXPECT_EQ(stored(t.table), before);
        }
}

// The customer and staff lists' deletes and the editors opened before.
TEST_F(StaleWindowTest, ThePersonListsAndEditorsActOnlyOnTheRowTheyRead)
{
    // Both person books, each against all three kinds of change: six runs of the same steps.
    for (const PersonBook book : {PersonBook::Customers, PersonBook::Staff})
        for (const SinceCase &c : kSince) {
            const bool customers = book == PersonBook::Customers;
            const char *table = customers ? "picuslink" : "piperlink";
            SCOPED_TRACE(std::string(table) + ": " + c.deleteSaid);
            db->exec(QStringLiteral("delete from ") + QLatin1String(table));
            // Two classes (1 and 2) and one person, key 10, under class 1, inserted with fixed
            // keys so that the assertions below can name them.
            db->exec(QStringLiteral("insert into ") + QLatin1String(table) +
                         QStringLiteral("(FItemID,FParentID,fname,FIndex,fhide) values "
                                        "(1,0,?,1,0),(2,0,?,2,0),(10,1,?,1,0)"),
                     {s("批发"), s("零售"), s("甲公司")});
            // Run after the explicit key inserts, before SavePerson draws further keys in the
            // change step.
            ResyncIdentity(*db, QLatin1String(table), QStringLiteral("FItemID"));
            std::unique_ptr<TPersonBrowser> w;
            std::unique_ptr<TPersonEditor> editor;
            if (customers) {
                w = std::make_unique<TfrmCustomer>();
                editor = std::make_unique<TfrmModCustomer>();
            } else {
                w = std::make_unique<TfrmLinker>();
                editor = std::make_unique<TfrmModLinker>();
            }
            w->resize(1000, 600);
            w->show();
            w->advgrid->setCurrentCell(1, 1);
            // The list's first row must be person 10, the only person stored, before the change is
            // made.
            ASSERT_EQ(w->advgrid->cells(1, 1), QStringLiteral("10"));
            editor->l_IFNEW = false;
            editor->l_ItemID = QStringLiteral("10");
            editor->l_ParentID = QStringLiteral("1");
            editor->show();
            ASSERT_EQ(editor->fieldText(QStringLiteral("fname")), s("甲公司"));

            // Key 10 is the person inserted above and read by both the list and the editor.
            meanwhile(
                c.since, PersonNaming(book), 10,
                [&] {
                    return qint64(SavePerson(*db, book, {{"fname", s("乙公司")}}, 0, 1).itemId);
                },
                s("甲公司二"));
            const QStringList before = stored(table);

            Msg::Script messages;
            messages.answer(true);
            QTest::mouseClick(w->sbDelete, Qt::LeftButton);
            EXPECT_EQ(messages.texts(), QStringList{listDeleteSaid(c.since)});
            EXPECT_EQ(stored(table), before);
            // After the refusal one row is listed: the renamed person, or the person added
            // meanwhile.
            EXPECT_EQ(w->advgrid->lastDataRow(), 1);
            EXPECT_TRUE(cellsOf(*w->advgrid, 1)
                            .contains(c.since == Since::Renamed ? s("甲公司二") : s("乙公司")));

            // An address is typed into the editor, then saved. The save must be refused with the
            // field's text kept, and nothing written.
            typeInto(editor->field(QStringLiteral("faddress")), QStringLiteral("No.9"));
            QTest::mouseClick(editor->btnSave, Qt::LeftButton);
            EXPECT_EQ(messages.lastText(), s(c.saveSaid));
            EXPECT_TRUE(editor->isVisible());
            EXPECT_FALSE(editor->l_IFOK);
            EXPECT_EQ(editor->fieldText(QStringLiteral("faddress")), QStringLiteral("No.9"));
            EXPECT_EQ(stored(table), before);
        }
}

// The auxiliary list's delete, and its dialog opened from the list before the entry changed.
TEST_F(StaleWindowTest, TheAuxiliaryListAndItsDialogActOnlyOnTheEntryTheyRead)
{
    // Dereferenced at once; the test expects the warehouse list to be registered under this table.
    const AuxList &warehouses = *FindAuxListByTable(QStringLiteral("cqstock"));
    for (const SinceCase &c : kSince) {
        SCOPED_TRACE(c.deleteSaid);
        // Both lambdas capture `key` by reference. Each reset empties the table and stores the
        // fresh entry's key, so change always acts on the entry saved last.
        qint64 key = 0;
        const auto reset = [&] {
            db->exec("delete from cqstock");
            key = SaveAuxEntry(*db, warehouses, true, 0, s("一号库"), s("产品类型")).key;
        };
        const auto change = [&] {
            meanwhile(
                c.since, AuxListNaming(warehouses), key,
                [&] {
                    return qint64(
                        SaveAuxEntry(*db, warehouses, true, 0, s("二号库"), s("产品类型")).key);
                },
                s("一号库东"));
        };
        reset();
        TfrmAssistant w;
        w.resize(900, 500);
        w.show();
        // Selecting this node makes the assistant window list the warehouse entries; column 2 of
        // the grid holds the entry's name.
        selectNode(*w.tree, s("仓库设置"));
        w.advgrid->setCurrentCell(1, 1);
        ASSERT_EQ(w.advgrid->cells(2, 1), s("一号库"));
        change();
        QStringList before = stored("cqstock");
        {
            Msg::Script messages;
            messages.answer(true);
            QTest::mouseClick(w.sbdeleteLinker, Qt::LeftButton);
            EXPECT_EQ(messages.texts(), QStringList{listDeleteSaid(c.since)});
            EXPECT_EQ(stored("cqstock"), before);
            // After the refusal the list shows exactly one name: the renamed entry or the other
            // entry.
            EXPECT_EQ(column(*w.advgrid, 2),
                      QStringList{c.since == Since::Renamed ? s("一号库东") : s("二号库")});
        }

        // The dialog the list opens on its row, the entry changed while it is open.
        reset();
        // Called directly so that the list reads the entry just stored by reset, before the row is
        // made current and the dialog opened from it.
        w.tvAssistChange();
        w.advgrid->setCurrentCell(1, 1);
        bool shown = false;
        // The double-click opens a modal dialog. This hook gets it, shows it, and makes the change
        // while it is open. Its results are checked from inside, before the modal call returns.
        onModal = [&](QDialog &d) {
            auto &dialog = dynamic_cast<TfrmAddAssistant &>(d);
            dialog.show();
            change();
            before = stored("cqstock");
            Msg::Script messages;
            // Index 1 holds the other choice, the text checked below. The selection must still be
            // there after the refused save.
            dialog.edstock->setCurrentIndex(1);
            QTest::mouseClick(dialog.btnYES, Qt::LeftButton);
            EXPECT_EQ(messages.texts(), QStringList{s(c.saveSaid)});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.edstock->currentText(), s("材料类型"));
            EXPECT_EQ(stored("cqstock"), before) << "no entry, no log";
            shown = true;
            // Rejecting ends the modal call. The flag checked after the double-click proves the
            // hook ran at all.
            dialog.reject();
        };
        w.advgridDblClick();
        EXPECT_TRUE(shown);
    }
}

// "删除该分类下所有资料" on a class the tree still shows after it was deleted elsewhere: said,
// nothing deleted, nothing logged, the tree read again.
TEST_F(StaleWindowTest, DeletingAllOfAClassDeletedSinceIsRefused)
{
    productClass(1, 0, s("五金"), 1);
    productClass(2, 0, s("电器"), 2);
    // Two customer classes with fixed keys 1 and 2, next to the two product classes.
    db->exec(QStringLiteral("insert into picuslink(FItemID,FParentID,fname,FIndex,fhide) values "
                            "(1,0,?,1,0),(2,0,?,2,0)"),
             {s("批发"), s("零售")});
    TfrmProduct products;
    TfrmCustomer customers;
    for (MasterBrowser *w : std::initializer_list<MasterBrowser *>{&products, &customers}) {
        w->resize(1000, 600);
        w->show();
        // Both browsers start with class 1 current. That is the class whose members the menu
        // action will be asked to delete.
        ASSERT_EQ(w->currentNode().FClassID, 1);
    }
    // Members of the gone class that a workstation of the earlier release may have left.
    product({7, 1, s("扳手"), s("10寸"), s("工具")});
    db->exec(QStringLiteral("insert into picuslink(FItemID,FParentID,fname,FIndex,fhide) values "
                            "(10,1,?,1,0)"),
             {s("甲公司")});
    // The class rows themselves are removed, but the browsers still show them as their current
    // node.
    db->exec("delete from cqproductclass where FClassID=1");
    db->exec("delete from picuslink where FItemID=1");
    const QStringList before = stored("cqproduct") + stored("picuslink");

    Msg::Script messages;
    // Two yes answers, one for each browser's confirmation. Unlike the single-row delete, this
    // action still asks first and refuses only after the answer.
    messages.answer(true);
    messages.answer(true);
    // The action is found by object name in each browser's popup menu and triggered without
    // opening the menu.
    products.pm->findChild<QAction *>(QStringLiteral("mniN4"))->trigger();
    customers.pm->findChild<QAction *>(QStringLiteral("mniN4"))->trigger();
    EXPECT_EQ(messages.texts(), (QStringList{s("删除该分类【五金】下所有资料，确认继续吗？"),
                                             s("该分类已在别处被删除，不能删除。"),
                                             s("删除该分类【批发】下所有资料，确认继续吗？"),
                                             s("该分类已在别处被删除，不能删除。")}));
    EXPECT_EQ(stored("cqproduct") + stored("picuslink"), before);
    // Each tree, read again, lists only the class still stored.
    EXPECT_EQ(treeTexts(*products.tree), QStringList{s("电器")});
    EXPECT_EQ(treeTexts(*customers.tree), QStringList{s("零售")});
}

// The photo buttons of an editor and the change-class dialog whose record was deleted since they
// read it: said, nothing written, the dialog left open.
TEST_F(StaleWindowTest, PhotosAndMovesOfARecordDeletedSinceAreRefused)
{
    // A small real JPEG in a temporary directory, for the scripted file dialog to return to both
    // photo buttons.
    QTemporaryDir dir;
    const QString jpg = dir.filePath(QStringLiteral("p.jpg"));
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(jpg, "JPG"));
    const QString gone = s("该记录已在别处被删除，不能保存。");

    // One product, one staff member (key 10) and one customer (key 10), each under class 1, with a
    // second class 2 where one exists, so a move has a target.
    productClass(1, 0, s("五金"), 1);
    productClass(2, 0, s("电器"), 2);
    product({1, 1, s("扳手"), s("10寸"), s("工具")});
    db->exec(QStringLiteral("insert into piperlink(FItemID,FParentID,fname,FIndex,fhide) values "
                            "(1,0,?,1,0),(10,1,?,1,0)"),
             {s("同事"), s("李明")});
    db->exec(QStringLiteral("insert into picuslink(FItemID,FParentID,fname,FIndex,fhide) values "
                            "(1,0,?,1,0),(2,0,?,2,0),(10,1,?,1,0)"),
             {s("批发"), s("零售"), s("甲公司")});

    // All four windows read their record here, before any of it is deleted.
    TfrmAddGuige productEditor;
    productEditor.l_IFNEW = false;
    productEditor.l_ModelID = QStringLiteral("1");
    productEditor.show();
    TfrmModLinker staffEditor;
    staffEditor.l_IFNEW = false;
    staffEditor.l_ItemID = QStringLiteral("10");
    staffEditor.show();
    TfrmChangeProductClass moveProduct;
    moveProduct.l_ItemID = QStringLiteral("1");
    moveProduct.show();
    TfrmChangeCustomerClass moveCustomer;
    moveCustomer.l_ItemID = QStringLiteral("10");
    moveCustomer.show();

    // Deleted behind the windows: the whole product table, and person 10 from both person tables.
    // The classes stay.
    db->exec("delete from cqproduct");
    db->exec("delete from piperlink where FItemID=10");
    db->exec("delete from picuslink where FItemID=10");
    const QStringList before = stored("cqproduct") + stored("piperlink") + stored("picuslink");

    // Kept open across every click below, so it collects all the messages in order.
    Msg::Script messages;
    {
        // Each file script is scoped to one click, so it answers only that button's file dialog.
        FileDialogs::Script files;
        files.answer(jpg);
        QTest::mouseClick(productEditor.sbaddphoto, Qt::LeftButton);
    }
    EXPECT_TRUE(productEditor.iphoto->pixmap().isNull()) << "no photo is shown as set";
    // Clearing a photo of a deleted record is refused as well, adding a second message for this
    // editor.
    QTest::mouseClick(productEditor.sbclearphoto, Qt::LeftButton);
    {
        FileDialogs::Script files;
        files.answer(jpg);
        QTest::mouseClick(staffEditor.sbaddphoto, Qt::LeftButton);
    }
    EXPECT_TRUE(staffEditor.iphoto->pixmap().isNull());
    QTest::mouseClick(staffEditor.sbclearphoto, Qt::LeftButton);
    for (TChangeClassDialog *d :
         std::initializer_list<TChangeClassDialog *>{&moveProduct, &moveCustomer}) {
        // The second top-level class is chosen as the target, and the move is confirmed.
        d->tree->setCurrentItem(d->tree->topLevelItem(1));
        QTest::mouseClick(d->btnYES, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(d->l_IFOK);
    }
    // Six messages: photo add and photo clear for each of the two editors gives four, plus one for
    // each of the two moves. All six have the same wording.
    EXPECT_EQ(messages.texts(), QStringList(6, gone));
    EXPECT_EQ(stored("cqproduct") + stored("piperlink") + stored("picuslink"), before);
}

// The lists of the master data, each as its user meets a row changed on the other workstation
// (support/StaleListWindows.h): the window, shown and listing the class the rows go into; how a
// row is added there; and the row's editor, typed into and confirmed, or left as the user leaves
// it (what was typed dropped).
class StaleListTest : public StaleWindowTest {
protected:
    // Every list case starts with product classes 1 and 2 and the same two classes in both person
    // tables; persons and products are added by each case.
    void SetUp() override
    {
        StaleWindowTest::SetUp();
        productClass(1, 0, s("五金"), 1);
        productClass(2, 0, s("电器"), 2);
        for (const char *table : {"picuslink", "piperlink"}) {
            db->exec(QStringLiteral("insert into ") + QLatin1String(table) +
                         QStringLiteral("(FItemID,FParentID,fname,FIndex,fhide) values "
                                        "(1,0,?,1,0),(2,0,?,2,0)"),
                     {s("批发"), s("零售")});
            // Run after the fixed-key inserts, so keys drawn later by the program's savers come
            // after 1 and 2.
            ResyncIdentity(*db, QLatin1String(table), QStringLiteral("FItemID"));
        }
    }

    // The browser made by `open`, shown: its list, 删除, and a double-click on the current row.
    static std::function<ListWindow()>
    browser(const std::function<std::unique_ptr<MasterBrowser>()> &open)
    {
        // A factory, called anew for each case. The shared_ptr in ListWindow keeps the window
        // alive, and the raw pointer captured by the lambdas is valid only as long as that
        // ListWindow holds it.
        return [open] {
            std::shared_ptr<MasterBrowser> w = open();
            w->resize(1000, 600);
            w->show();
            MasterBrowser *p = w.get();
            return ListWindow{w, p->advgrid,
                              [p] {
                                  QStringList cells;
                                  // Every data row's cells, flattened into one list, so one
                                  // comparison covers the whole grid.
                                  for (int r = 1; r <= p->advgrid->lastDataRow(); ++r)
                                      cells << cellsOf(*p->advgrid, r);
                                  return cells;
                              },
                              [p] { QTest::mouseClick(p->sbDelete, Qt::LeftButton); },
                              [p] { DoubleClickCurrentRow(p->advgrid); }};
        };
    }

    static std::vector<ListWindowKind> kinds()
    {
        // Used twice: once for the browser mode and once for the picker mode of the same product
        // window, closed without picking.
        const auto product = [](bool picker) {
            return ListWindowKind{
                picker ? "product picker without picking" : "product browser",
                kProductNaming,
                [](Db &db, const QString &name) {
                    return qint64(
                        SaveProduct(db,
                                    {{"FXinghao", name}, {"FGuige", s("10寸")}, {"FUnit", s("个")}},
                                    0, 1, QStringLiteral("1"), false)
                            .modelId);
                },
                browser([picker]() -> std::unique_ptr<MasterBrowser> {
                    return std::make_unique<TfrmProduct>(
                        nullptr, picker ? TfrmProduct::Mode::Picker : TfrmProduct::Mode::Browser);
                }),
                {},
                [](QDialog &d) {
                    auto &editor = dynamic_cast<TfrmAddGuige &>(d);
                    typeInto(editor.field(QStringLiteral("FSalePrice1")), QStringLiteral("9"));
                    QTest::mouseClick(editor.btnYES, Qt::LeftButton);
                }};
        };
        // The person kinds also supply a step that leaves the editor through its exit button, for
        // the cases where what was typed is dropped.
        const auto person = [](PersonBook book) {
            const bool customers = book == PersonBook::Customers;
            return ListWindowKind{
                customers ? "customers" : "staff",
                PersonNaming(book),
                [book](Db &db, const QString &name) {
                    return qint64(SavePerson(db, book, {{"fname", name}}, 0, 1).itemId);
                },
                browser([customers]() -> std::unique_ptr<MasterBrowser> {
                    if (customers)
                        return std::make_unique<TfrmCustomer>();
                    return std::make_unique<TfrmLinker>();
                }),
                {},
                [](QDialog &d) {
                    auto &editor = dynamic_cast<TPersonEditor &>(d);
                    typeInto(editor.field(QStringLiteral("faddress")), QStringLiteral("No.9"));
                    QTest::mouseClick(editor.btnSave, Qt::LeftButton);
                },
                {},
                [](QDialog &d) {
                    QTest::mouseClick(dynamic_cast<TPersonEditor &>(d).btnExit, Qt::LeftButton);
                }};
        };
        // Looked up by table and dereferenced without a check. The window is shown and the node
        // selected inside the factory, before browser() resizes and shows it.
        const auto auxiliary = [](const char *table, const char *node) {
            const AuxList *list = FindAuxListByTable(QLatin1String(table));
            return ListWindowKind{
                node,
                AuxListNaming(*list),
                [list](Db &db, const QString &name) {
                    return qint64(SaveAuxEntry(db, *list, true, 0, name, s("产品类型")).key);
                },
                browser([node]() -> std::unique_ptr<MasterBrowser> {
                    auto w = std::make_unique<TfrmAssistant>();
                    w->resize(900, 500);
                    w->show();
                    selectNode(*w->tree, s(node));
                    return w;
                }),
                {},
                [](QDialog &d) {
                    auto &dialog = dynamic_cast<TfrmAddAssistant &>(d);
                    // Lists whose dialog shows the choice box change that choice. The others
                    // append a character to the name, so the confirmed dialog always differs from
                    // what it read.
                    if (dialog.edstock->isVisible())
                        dialog.edstock->setCurrentIndex(1);
                    else
                        typeInto(dialog.edName, dialog.edName->text() + QStringLiteral("A"));
                    QTest::mouseClick(dialog.btnYES, Qt::LeftButton);
                }};
        };
        // Six kinds in all: two product windows, two person books and two auxiliary lists.
        return {product(false),
                product(true),
                person(PersonBook::Customers),
                person(PersonBook::Staff),
                auxiliary("cqstock", "仓库设置"),
                auxiliary("cqunit", "计量单位")};
    }
};

TEST_F(StaleListTest, AfterARefusalTheListShowsWhatIsStoredWithNoRowCurrent)
{
    // The shared runner gets the fixture's modal hook, so it can act on the editors each list
    // opens from a double-click.
    for (const ListWindowKind &kind : kinds())
        RunStaleListWindowCases(*db, kind, onModal);
}

} // namespace
