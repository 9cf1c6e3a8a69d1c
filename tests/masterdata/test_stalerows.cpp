// Products, warehouses (an auxiliary list), product classes, customer classes, customers and
// staff members as their lists, trees and editors read them, acted on after the row was deleted,
// replaced under its key or renamed elsewhere, on both engines; their keys never given twice; and
// the writes into a class chosen from a tree that was deleted since.
#include "base/ProductPrice.h"
#include "masterdata/AuxLists.h"
#include "masterdata/ClassRows.h"
#include "masterdata/MasterList.h"
#include "masterdata/PersonBooks.h"
#include "masterdata/ProductCatalog.h"
#include "masterdata/ProductRecord.h"
#include "masterdata/SheetImport.h"
#include "ui/ClassTree.h"

#include "support/StaleRows.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::StaleRowKind;

namespace {

// The class every new product or member of the tests goes into: the first one, made when there
// is none.
int firstClass(Db &db, ClassRowKind kind)
{
    // Returns the lowest key among the top-level classes of `kind`. If there are none, it creates
    // one and returns the new key.
    const RowNaming &naming = ClassRowNaming(kind);
    const QString key =
        db.scalarText(QStringLiteral("select min(") + QLatin1String(naming.keyColumn) +
                      QStringLiteral(") from ") + QLatin1String(naming.table) +
                      QStringLiteral(" where FParentID=0"));
    // min() over no rows gives NULL, which reads as empty text. An empty key therefore means that
    // no top-level class exists yet.
    if (!key.isEmpty())
        return key.toInt();
    // A new top-level class (true, parent 0). An empty message means it was saved.
    const ClassSaveResult r = SaveClassRow(db, kind, true, 0, QStringLiteral("默认分类"));
    EXPECT_EQ(r.message, QString());
    return r.key;
}

// The row `key` as the list of its class reads it (the statement the browser fills its grid
// with).
ShownRow listedInClass(Db &db, const MasterListSource &source, int classId, qint64 key)
{
    // Uses the same statement and parameters the browser fills its grid with, so the row is seen
    // as the list sees it.
    const ListStatement s = MasterNodeListSql(db, source, classId);
    Query q = db.query(s.sql, s.params);
    std::vector<ShownRow> rows;
    // Every row is converted with the source's naming and the statement's shownFrom, not just the
    // wanted one.
    while (q.next())
        rows.push_back(ShownRowOf(q, source.naming, s.shownFrom));
    // ListedRowOf picks the row with `key`. A result without names is turned into an empty
    // ShownRow, so callers get one shape for "not listed".
    const ShownRow row = ListedRowOf(rows, key);
    return row.names.isEmpty() ? ShownRow{} : row;
}

// The class `key` as its browser's tree reads it.
TBases treeNode(Db &db, ClassRowKind kind, qint64 key)
{
    // A fresh tree is filled by the loader of the kind: customer classes by their own loader, any
    // other kind by the product class roots. Only the top-level items are searched.
    ClassTree tree;
    if (kind == ClassRowKind::CustomerClass)
        LoadCustomerClassTree(db, tree);
    else
        LoadProductClassRoots(db, tree);
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const TBases node = ClassTreeNodeData(tree.topLevelItem(i));
        if (node.FClassID == key)
            return node;
    }
    // No top-level node had `key`. Callers test FClassID to tell this case apart.
    return TBases{};
}

// A class renamed by its dialog, which holds the node's key and name.
std::function<QString(Db &)> renameClass(ClassRowKind kind, const TBases &node)
{
    // The node is captured by value, so the save made later uses the key and name read when the
    // dialog opened. It appends a suffix to the name and passes the node as read, the way the
    // other editors pass their read row.
    return [kind, node](Db &db) {
        return SaveClassRow(db, kind, false, node.FClassID, node.FName + QStringLiteral("改"), 0,
                            ClassRowAsRead(node))
            .message;
    };
}

// Built once as a function-local static: the kind's name, its naming, then the callbacks to add,
// list, delete and open an editor.
const StaleRowKind &products()
{
    static const StaleRowKind kind{
        "product",
        kProductNaming,
        [](Db &db, const QString &name) {
            // A product in the first major class. Its code is derived from the name: a name "N"
            // gets the code "N-01". The save must not be refused, and the key returned is modelId.
            const ProductSaveResult r = SaveProduct(db,
                                                    {{"FXinghao", name},
                                                     {"FGuige", QStringLiteral("M6")},
                                                     {"FBianma", name + QStringLiteral("-01")},
                                                     {"FUnit", QStringLiteral("个")}},
                                                    0, firstClass(db, ClassRowKind::ProductMajor),
                                                    QStringLiteral("1"), false);
            EXPECT_FALSE(r.refused);
            return qint64(r.modelId);
        },
        [](Db &db, qint64 key) {
            return listedInClass(db, ProductListSource(),
                                 firstClass(db, ClassRowKind::ProductMajor), key);
        },
        [](Db &db, const ShownRow &listed) { return DeleteProduct(db, listed); },
        [](Db &db, qint64 key) {
            // The editor loads the product together with the row as read, checks the key, and
            // changes the first sale price. It returns a closure that saves later with that read
            // row, so other changes can happen between opening and saving. The closure returns the
            // refusal message, or an empty text.
            ShownRow read;
            ProductTexts typed = LoadProduct(db, int(key), &read);
            EXPECT_EQ(read.key, key);
            typed.insert(QStringLiteral("FSalePrice1"), QStringLiteral("12.5"));
            return std::function<QString(Db &)>([typed, read, key](Db &db) {
                const ProductSaveResult r =
                    SaveProduct(db, typed, int(key), 0, QStringLiteral("1"), false, read);
                return r.refused ? r.refused->message : QString();
            });
        }};
    return kind;
}

const AuxList &warehouseList()
{
    // The entry for table cqstock is dereferenced without a check, so that list must be
    // registered.
    return *FindAuxListByTable(QStringLiteral("cqstock"));
}

ShownRow listedWarehouse(Db &db, qint64 key)
{
    // A linear scan of the loaded list. An empty ShownRow means the key is no longer listed.
    for (const AuxEntry &e : LoadAuxList(db, warehouseList()))
        if (e.shown.key == key)
            return e.shown;
    return {};
}

const StaleRowKind &warehouses()
{
    static const StaleRowKind kind{
        "warehouse",
        AuxListNaming(warehouseList()),
        [](Db &db, const QString &name) {
            // A new warehouse entry of one type. An empty message means it was saved.
            const AuxSaveResult r =
                SaveAuxEntry(db, warehouseList(), true, 0, name, QStringLiteral("产品类型"));
            EXPECT_EQ(r.message, QString());
            return qint64(r.key);
        },
        &listedWarehouse,
        [](Db &db, const ShownRow &listed) { return DeleteAuxEntry(db, warehouseList(), listed); },
        [](Db &db, qint64 key) {
            // The dialog takes the entry as the list read it; its type is changed.
            const ShownRow listed = listedWarehouse(db, key);
            // The save keeps the listed name and changes only the type, passing the entry as the
            // list read it.
            return std::function<QString(Db &)>([listed, key](Db &db) {
                return SaveAuxEntry(db, warehouseList(), false, int(key), listed.names.value(0),
                                    QStringLiteral("材料类型"), listed)
                    .message;
            });
        }};
    return kind;
}

const StaleRowKind &productClasses()
{
    static const StaleRowKind kind{
        "product class",
        ClassRowNaming(ClassRowKind::ProductMajor),
        [](Db &db, const QString &name) {
            // A new top-level product class. Its key is the row key for the stale-row cases.
            return qint64(SaveClassRow(db, ClassRowKind::ProductMajor, true, 0, name).key);
        },
        [](Db &db, qint64 key) {
            // A class counts as listed only while its tree has a top-level node with that key.
            // Otherwise an empty row is returned.
            const TBases node = treeNode(db, ClassRowKind::ProductMajor, key);
            return node.FClassID ? ClassRowAsRead(node) : ShownRow{};
        },
        [](Db &db, const ShownRow &listed) {
            // The deletion takes a node rebuilt from the listed row's key and first name, as the
            // tree's node would carry them.
            TBases node;
            node.FClassID = int(listed.key);
            node.FName = listed.names.value(0);
            return DeleteProductClass(db, node, true);
        },
        [](Db &db, qint64 key) {
            return renameClass(ClassRowKind::ProductMajor,
                               treeNode(db, ClassRowKind::ProductMajor, key));
        }};
    return kind;
}

const StaleRowKind &customerClasses()
{
    static const StaleRowKind kind{
        "customer class",
        ClassRowNaming(ClassRowKind::CustomerClass),
        [](Db &db, const QString &name) {
            return qint64(SaveClassRow(db, ClassRowKind::CustomerClass, true, 0, name).key);
        },
        [](Db &db, qint64 key) {
            // Same as for product classes, read through the customer class tree.
            const TBases node = treeNode(db, ClassRowKind::CustomerClass, key);
            return node.FClassID ? ClassRowAsRead(node) : ShownRow{};
        },
        [](Db &db, const ShownRow &listed) {
            TBases node;
            node.FClassID = int(listed.key);
            node.FName = listed.names.value(0);
            // Customer classes are deleted through the person-book path with the Customers book,
            // not through the product class deletion.
            return DeletePersonClass(db, PersonBook::Customers, node);
        },
        [](Db &db, qint64 key) {
            return renameClass(ClassRowKind::CustomerClass,
                               treeNode(db, ClassRowKind::CustomerClass, key));
        }};
    return kind;
}

// Customers and staff members through their list and editor.
StaleRowKind personKind(const char *name, PersonBook book)
{
    // Staff members go into LinkerClass classes, customers into CustomerClass classes.
    const ClassRowKind classKind =
        book == PersonBook::Customers ? ClassRowKind::CustomerClass : ClassRowKind::LinkerClass;
    // The lambdas below keep this pointer, so the object behind the returned reference must
    // outlive the kind.
    const MasterListSource *source =
        book == PersonBook::Customers ? &CustomerListSource() : &StaffListSource();
    return StaleRowKind{
        name,
        PersonNaming(book),
        [book, classKind](Db &db, const QString &name) {
            // A person with only a name, in the first class of the book's class kind. The save
            // must not be refused.
            const PersonSaveResult r =
                SavePerson(db, book, {{"fname", name}}, 0, firstClass(db, classKind));
            EXPECT_FALSE(r.refused);
            return qint64(r.itemId);
        },
        [classKind, source](Db &db, qint64 key) {
            return listedInClass(db, *source, firstClass(db, classKind), key);
        },
        [book](Db &db, const ShownRow &listed) { return DeletePerson(db, book, listed); },
        [book](Db &db, qint64 key) {
            // The editor loads the person with the row as read, checks the key, and changes the
            // address. The save closure passes that read row and returns any refusal message.
            ShownRow read;
            PersonTexts typed = LoadPerson(db, book, int(key), &read);
            EXPECT_EQ(read.key, key);
            typed.insert(QStringLiteral("faddress"), QStringLiteral("新地址"));
            return std::function<QString(Db &)>([book, typed, read, key](Db &db) {
                const PersonSaveResult r = SavePerson(db, book, typed, int(key), 0, read);
                return r.refused ? r.refused->message : QString();
            });
        }};
}

const StaleRowKind &customers()
{
    // Built once. personKind returns by value and the static keeps the copy.
    static const StaleRowKind kind = personKind("customer", PersonBook::Customers);
    return kind;
}

const StaleRowKind &staff()
{
    static const StaleRowKind kind = personKind("staff member", PersonBook::Staff);
    return kind;
}

const std::vector<const StaleRowKind *> &everyKind()
{
    // Each kind is built once on first use. The tests below walk them in this order.
    static const std::vector<const StaleRowKind *> kinds{
        &products(), &warehouses(), &productClasses(), &customerClasses(), &customers(), &staff()};
    return kinds;
}

class MasterStaleRows : public vorda::test::SchemaDbTest {};

TEST_F(MasterStaleRows, AStaleListOrEditorActsOnlyOnTheRowItRead)
{
    // Each kind goes through the shared stale-row cases on the same connection.
    for (const StaleRowKind *kind : everyKind())
        vorda::test::RunStaleRowCases(*db, *kind);
}

// A product a bill's save enters into the catalogue; only its key is looked at.
const StaleRowKind &productsOfBills()
{
    // Only the add callback is given. The others are left empty because this kind is used only for
    // the key checks.
    static const StaleRowKind kind{
        "product entered by a bill's save",
        kProductNaming,
        [](Db &db, const QString &name) {
            // Makes sure a major class exists before the bill's product save runs.
            firstClass(db, ClassRowKind::ProductMajor);
            EXPECT_TRUE(AutoSaveProduct(db, QString(), QString(), name, QStringLiteral("M8"),
                                        QStringLiteral("个")));
            // The key is not returned by AutoSaveProduct, so it is read back by the model name and
            // the "M8" spec just written.
            return db
                .scalar(QStringLiteral("select FModelID from cqproduct where FXinghao=? and "
                                       "FGuige='M8'"),
                        {name})
                .toLongLong();
        },
        {},
        {},
        {}};
    return kind;
}

TEST_F(MasterStaleRows, ADeletedRowsKeyIsNeverGivenAgain)
{
    std::vector<const StaleRowKind *> kinds = everyKind();
    kinds.push_back(&productsOfBills());
    for (const StaleRowKind *kind : kinds) {
        SCOPED_TRACE(kind->name);
        // RunNewKeyCases receives both the database and the connection.
        vorda::test::RunNewKeyCases(*database, *db, *kind);
    }
}

// Two editors of one row save one after the other, its name and code unchanged: both save.
TEST_F(MasterStaleRows, TwoEditorsOfTheSameRowBothSave)
{
    // Classes are left out. For each kind, one row gets two editors, both opened before either
    // saves, and both saves must succeed.
    for (const StaleRowKind *kind : {&products(), &warehouses(), &customers(), &staff()}) {
        SCOPED_TRACE(kind->name);
        const qint64 key = kind->add(*db, QStringLiteral("同一行"));
        const auto first = kind->openEditor(*db, key);
        const auto second = kind->openEditor(*db, key);
        EXPECT_EQ(first(*db), QString());
        EXPECT_EQ(second(*db), QString());
    }
}

// The imported products take keys that none given later repeats, nor one after the newest of
// them was deleted.
TEST_F(MasterStaleRows, ImportedProductsKeysAreNeverGivenAgain)
{
    const int classId = firstClass(*db, ClassRowKind::ProductMajor);
    SheetImport import(ImportKind::Products);
    // Every cell is empty except column 3, which is set to each name in turn.
    QStringList row(ImportTitles(ImportKind::Products).size());
    std::vector<QStringList> rows;
    for (const char *name : {"甲", "乙", "丙"}) {
        row[3] = QString::fromUtf8(name);
        rows.push_back(row);
    }
    // Exactly three rows must be imported.
    ASSERT_EQ(import.importRows(*db, classId, rows), 3);
    const qint64 newest = db->scalar("select max(FModelID) from cqproduct").toLongLong();
    // Deletes the two newest imported keys. For example, with keys 5, 6 and 7 it deletes 6 and 7,
    // and the product added next must still get a key above 7.
    db->exec("delete from cqproduct where FModelID>?", {newest - 2});
    EXPECT_GT(products().add(*db, QStringLiteral("丁")), newest);
}

// What goes into a class chosen from a tree (a new product or member, a move, an import, a new
// category, the members deleted) after the class was deleted elsewhere: refused, nothing
// written; while the class is stored, done.
TEST_F(MasterStaleRows, NothingGoesIntoAClassDeletedSinceItWasChosen)
{
    const qint64 product = products().add(*db, QStringLiteral("扳手"));
    const qint64 customer = customers().add(*db, QStringLiteral("甲公司"));
    // The rows as read before any change, which the two moves pass along.
    const ShownRow productRead = ReadShownRow(*db, kProductNaming, product);
    const ShownRow customerRead = ReadShownRow(*db, PersonNaming(PersonBook::Customers), customer);

    // Import helper: the name goes into column 3 for products and column 0 for customers. An
    // ImportRefused is turned into its text, and a completed import gives an empty text.
    const auto importInto = [](Db &db, ImportKind kind, int classId) -> QString {
        QStringList row(ImportTitles(kind).size());
        row[kind == ImportKind::Products ? 3 : 0] = QStringLiteral("新一");
        try {
            SheetImport(kind).importRows(db, classId, {row});
        } catch (const ImportRefused &e) {
            return e.text();
        }
        return QString();
    };
    // Each case names the write, the class kind it is aimed at, the refusal text expected, and the
    // write itself, given a class key.
    const struct {
        const char *what;
        ClassRowKind kind;
        const char *said;
        std::function<QString(Db &, int classId)> write;
    } cases[] = {
        {"a new product", ClassRowKind::ProductCategory, "该分类已在别处被删除，不能保存。",
         [](Db &db, int classId) {
             const ProductSaveResult r =
                 SaveProduct(db, {{"FXinghao", QStringLiteral("新品")}, {"FUnit", "个"}}, 0,
                             classId, QStringLiteral("1"), false);
             return r.refused ? r.refused->message : QString();
         }},
        {"a product moved", ClassRowKind::ProductCategory, "该分类已在别处被删除，不能保存。",
         [&](Db &db, int classId) { return ChangeProductClass(db, productRead, classId); }},
        {"products imported", ClassRowKind::ProductCategory, "该分类已在别处被删除，不能导入。",
         [&](Db &db, int classId) { return importInto(db, ImportKind::Products, classId); }},
        {"a category added", ClassRowKind::ProductMajor, "该分类已在别处被删除，不能保存。",
         [](Db &db, int classId) {
             return SaveClassRow(db, ClassRowKind::ProductCategory, true, 0,
                                 QStringLiteral("新分类"), classId)
                 .message;
         }},
        {"a new customer", ClassRowKind::CustomerClass, "该分类已在别处被删除，不能保存。",
         [](Db &db, int classId) {
             const PersonSaveResult r = SavePerson(
                 db, PersonBook::Customers, {{"fname", QStringLiteral("新客户")}}, 0, classId);
             return r.refused ? r.refused->message : QString();
         }},
        {"a customer moved", ClassRowKind::CustomerClass, "该分类已在别处被删除，不能保存。",
         [&](Db &db, int classId) { return ChangeCustomerClass(db, customerRead, classId); }},
        {"customers imported", ClassRowKind::CustomerClass, "该分类已在别处被删除，不能导入。",
         [&](Db &db, int classId) { return importInto(db, ImportKind::Customers, classId); }},
        {"a new staff member", ClassRowKind::LinkerClass, "该分类已在别处被删除，不能保存。",
         [](Db &db, int classId) {
             const PersonSaveResult r = SavePerson(
                 db, PersonBook::Staff, {{"fname", QStringLiteral("新职员")}}, 0, classId);
             return r.refused ? r.refused->message : QString();
         }},
    };
    const auto everyRow = [&] {
        return test::EveryRowOfTables(*db, {QStringLiteral("cqproductclass"), QStringLiteral("cqproduct"),
                                      QStringLiteral("picuslink"), QStringLiteral("piperlink")});
    };
    int serial = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Two classes of the kind chosen; one of them then deleted elsewhere.
        const ClassRowKind classKind =
            c.kind == ClassRowKind::ProductCategory ? ClassRowKind::ProductMajor : c.kind;
        // The serial keeps the class names distinct from one case to the next.
        ++serial;
        const ClassSaveResult gone =
            SaveClassRow(*db, classKind, true, 0, QStringLiteral("将删除%1").arg(serial));
        const ClassSaveResult stored =
            SaveClassRow(*db, classKind, true, 0, QStringLiteral("留下%1").arg(serial));
        ASSERT_EQ(gone.outcome, ClassSaveResult::Saved);
        ASSERT_EQ(stored.outcome, ClassSaveResult::Saved);
        const RowNaming &naming = ClassRowNaming(classKind);
        // The class is deleted directly in SQL, as another session would delete it, so the write
        // below still holds a key that is gone.
        db->exec(QStringLiteral("delete from ") + QLatin1String(naming.table) +
                     QStringLiteral(" where ") + QLatin1String(naming.keyColumn) +
                     QStringLiteral("=?"),
                 {gone.key});
        // Snapshot of all four tables. A refused write must leave it identical.
        const QStringList before = everyRow();
        EXPECT_EQ(c.write(*db, gone.key), QString::fromUtf8(c.said));
        EXPECT_EQ(everyRow(), before) << "a refused write wrote";

        // The same write into the class still stored succeeds and changes the snapshot.
        EXPECT_EQ(c.write(*db, stored.key), QString());
        EXPECT_NE(everyRow(), before);
    }
}

} // namespace
