// Class trees: root loaders and expanders, node records, two levels only, no duplicates.

#include "TestDb.h"

#include "ui/ClassTree.h"

#include <QFocusEvent>
#include <QPixmap>

using namespace vorda;
using vorda::test::SchemaDbTest;

namespace {

// Fixture for the class tree tests: each test starts with the five class tables empty, so it sees
// only the rows it inserts itself.
class ClassTreeTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, since it opens the db that the deletes below use.
        SchemaDbTest::SetUp();
        for (const char *t :
             {"cqproductclass", "cq_doc_doc_class", "cq_Module", "picuslink", "piperlink"})
            db->exec(QStringLiteral("delete from ") + QLatin1String(t));
    }

    // Inserts one product class row; hide defaults to 0, and passing 1 makes a row the loaders are
    // expected to leave out.
    void productClass(int id, int parent, const QString &name, int index, int hide = 0)
    {
        db->exec("insert into cqproductclass (FClassID, FParentID, FName, FIndex, FHide) "
                 "values (?,?,?,?,?)",
                 {id, parent, name, index, hide});
    }

    // Collects the column-0 captions of a node's children, or of the top-level nodes when parent
    // is null, in display order, so tests can check ordering as well as content.
    static QStringList names(const QTreeWidgetItem *parent, const QTreeWidget &tree)
    {
        QStringList out;
        const int n = parent ? parent->childCount() : tree.topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << (parent ? parent->child(i) : tree.topLevelItem(i))->text(0);
        return out;
    }
};

} // namespace

// Roots are expected in FIndex order: 电器 (1), 五金 (2), 空大类 (4); 停用大类 has FHide 1 and is skipped, as
// is 停用分类 under 五金.
TEST_F(ClassTreeTest, ProductCategoriesShowTwoVisibleLevelsOnce)
{
    productClass(1, 0, "五金", 2);
    productClass(2, 0, "电器", 1);
    productClass(3, 0, "停用大类", 3, 1);
    productClass(4, 0, "空大类", 4);
    productClass(10, 1, "螺丝", 1);
    productClass(11, 1, "停用分类", 2, 1);
    productClass(20, 2, "开关", 1);
    productClass(30, 10, "第三层", 1); // under a category: never shown

    ClassTree tree;
    EXPECT_TRUE(LoadProductClassRoots(*db, tree));
    EXPECT_EQ(names(nullptr, tree), (QStringList{"电器", "五金", "空大类"}));
    EXPECT_TRUE(ExpandProductClassNode(*db, tree, tree.topLevelItem(0)));
    // A second expand of the same root must not add its children again; the child lists checked
    // below prove no duplicates.
    EXPECT_TRUE(ExpandProductClassNode(*db, tree, tree.topLevelItem(0))); // nothing doubles

    QTreeWidgetItem *electric = tree.topLevelItem(0);
    QTreeWidgetItem *hardware = tree.topLevelItem(1);
    QTreeWidgetItem *empty = tree.topLevelItem(2);
    EXPECT_EQ(names(electric, tree), (QStringList{"开关"}));
    EXPECT_EQ(names(hardware, tree), (QStringList{"螺丝"}));
    // Class 30 sits under a second-level class, so a third level must never appear.
    EXPECT_EQ(hardware->child(0)->childCount(), 0);
    // Though only the first root was passed, the expectations are that the expand also fills the
    // later roots, and that a root stays collapsed when it has no visible children.
    EXPECT_TRUE(hardware->isExpanded());
    EXPECT_EQ(empty->childCount(), 0);
    EXPECT_FALSE(empty->isExpanded());

    const TBases root = ClassTree::nodeData(hardware);
    EXPECT_EQ(root.FClassID, 1);
    EXPECT_EQ(root.FParentID, 0);
    EXPECT_EQ(root.FName, "五金");
    EXPECT_EQ(root.TableName, "cqproductclass");
    const TBases child = ClassTreeNodeData(hardware->child(0));
    EXPECT_EQ(child.FClassID, 10);
    EXPECT_EQ(child.FParentID, 1);
    // Product class pictures are fixed by level: roots use 0 and 1, second-level nodes use 21 and
    // 22.
    EXPECT_EQ(ClassTreeImage(hardware), 0);
    EXPECT_EQ(ClassTreeSelectedImage(hardware), 1);
    EXPECT_EQ(ClassTreeImage(hardware->child(0)), 21);
    EXPECT_EQ(ClassTreeSelectedImage(hardware->child(0)), 22);

    // Expanding from a later root leaves the earlier ones alone; a reload starts afresh.
    EXPECT_TRUE(LoadProductClassRoots(*db, tree));
    // After a fresh load, expanding from root 1 must leave root 0 unfilled: the expand works from
    // the given root on, never back over earlier ones.
    EXPECT_TRUE(ExpandProductClassNode(*db, tree, tree.topLevelItem(1)));
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(names(tree.topLevelItem(1), tree), (QStringList{"螺丝"}));
    // An empty table gives an empty tree.
    db->exec("delete from cqproductclass");
    EXPECT_TRUE(LoadProductClassRoots(*db, tree));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // With no roots, topLevelItem(0) is null; the expander is expected to take it and still report
    // success.
    EXPECT_TRUE(ExpandProductClassNode(*db, tree, tree.topLevelItem(0)));
}

// These inserts give no FHide values, and every row is expected to show.
TEST_F(ClassTreeTest, DocumentClassesAndModulesHaveNoHiddenRows)
{
    db->exec("insert into cq_doc_doc_class (FClassID, FParentID, FName, FIndex) values "
             "(1,0,'制度',1), (2,1,'人事',1), (3,1,'财务',2)");
    db->exec("insert into cq_Module (FModuleID, FParentID, FName, FICON1, FICON2, FIndex) values "
             "(1000,0,'销售',5,6,1), (1001,1000,'送货单',7,8,1)");

    QTreeWidget docs;
    LoadDocClassRoots(*db, docs);
    ExpandDocClassNode(*db, docs, docs.topLevelItem(0));
    ASSERT_EQ(docs.topLevelItemCount(), 1);
    EXPECT_EQ(names(docs.topLevelItem(0), docs), (QStringList{"人事", "财务"}));
    EXPECT_EQ(ClassTreeNodeData(docs.topLevelItem(0)->child(1)).TableName, "cq_doc_doc_class");

    QTreeWidget modules;
    LoadModuleTreeRoots(*db, modules);
    ExpandModuleNode(*db, modules, modules.topLevelItem(0));
    QTreeWidgetItem *sales = modules.topLevelItem(0);
    ASSERT_NE(sales, nullptr);
    ASSERT_EQ(sales->childCount(), 1);
    EXPECT_EQ(ClassTreeNodeData(sales->child(0)).FClassID, 1001);
    EXPECT_EQ(ClassTreeNodeData(sales->child(0)).TableName, "cq_Module");
    // Module nodes take their pictures from the row.
    EXPECT_EQ(ClassTreeImage(sales), 5);
    // Unlike product classes, module pictures come from the FICON1 and FICON2 columns of each row.
    EXPECT_EQ(ClassTreeSelectedImage(sales), 6);
    EXPECT_EQ(ClassTreeImage(sales->child(0)), 7);
    EXPECT_EQ(ClassTreeSelectedImage(sales->child(0)), 8);
}

TEST_F(ClassTreeTest, CustomerAndStaffTreesShowTheirVisibleClassesOnly)
{
    // Row 103 is hidden and row 104 sits under 101; the customer tree is expected to show neither,
    // so 批发客户 has no children.
    db->exec("insert into picuslink (FItemID, FParentID, fname, FIndex, FHide) values "
             "(101,0,'批发客户',2,0), (102,0,'零售客户',1,0), (103,0,'旧客户',3,1), "
             "(104,101,'张三五金店',1,0)");
    db->exec("insert into piperlink (FItemID, FParentID, fname, FIndex, FHide) values "
             "(201,0,'业务部',1,0), (202,201,'李四',1,0)");

    ClassTree customers;
    LoadCustomerClassTree(*db, customers);
    EXPECT_EQ(names(nullptr, customers), (QStringList{"零售客户", "批发客户"}));
    EXPECT_EQ(ClassTree::nodeData(customers.topLevelItem(1)).FClassID, 101);
    EXPECT_EQ(ClassTree::nodeData(customers.topLevelItem(1)).TableName, "picuslink");
    EXPECT_EQ(customers.topLevelItem(1)->childCount(), 0);

    ClassTree staff;
    LoadStaffClassTree(*db, staff);
    EXPECT_EQ(names(nullptr, staff), (QStringList{"业务部"}));
    EXPECT_EQ(ClassTree::nodeData(staff.topLevelItem(0)).TableName, "piperlink");

    // With an image list the nodes show their pictures, the current one its selected picture.
    QList<QIcon> images;
    // Two solid 8x8 icons, index 0 red and index 1 blue, so the picture a node shows can be told
    // apart by one pixel.
    for (int i = 0; i < 2; ++i) {
        QPixmap p(8, 8);
        p.fill(i == 0 ? Qt::red : Qt::blue);
        images << QIcon(p);
    }
    customers.setImageList(images);
    EXPECT_FALSE(customers.topLevelItem(0)->icon(0).isNull());
    customers.setCurrentItem(customers.topLevelItem(0));
    const QImage selected = customers.topLevelItem(0)->icon(0).pixmap(8, 8).toImage();
    // The current node is expected to show image 1 (blue), every other node image 0 (red).
    EXPECT_EQ(QColor(selected.pixel(4, 4)), QColor(Qt::blue));
    const QImage normal = customers.topLevelItem(1)->icon(0).pixmap(8, 8).toImage();
    EXPECT_EQ(QColor(normal.pixel(4, 4)), QColor(Qt::red));
}

// A tree read again keeps the node its user was on by its class key, wherever it went, else its
// top class, else none; it tells once which node is current, and the focus coming back to the
// tree (after a dialog) makes no other node current.
TEST_F(ClassTreeTest, ARebuiltTreeKeepsTheNodeByItsKey)
{
    // Returns a closure rather than loading at once, so rebuildKeepingCurrent can rerun the same
    // load and expand after the table changes.
    const auto load = [&](ClassTree &tree) {
        return [&] {
            LoadProductClassRoots(*db, tree);
            ExpandProductClassNode(*db, tree, tree.topLevelItem(0));
        };
    };
    // Sends a FocusIn with ActiveWindowFocusReason, the way focus returns to the tree when a
    // dialog closes.
    const auto focusComesBack = [](ClassTree &tree) {
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(&tree, &in);
    };
    struct Case {
        const char *what;
        int on;                          // the node current before (0: none)
        std::function<void()> meanwhile; // what changed in the table
        int then;                        // the node current after (0: none)
    };
    // Each case names the node current before, the table change, and the node expected after; e.g.
    // deleting class 20 falls back to its top class 2, while deleting top class 3 leaves no node
    // current.
    const Case cases[] = {
        {"renamed", 2, [&] { db->exec("update cqproductclass set FName='饮品' where FClassID=2"); },
         2},
        {"a class added before it", 2, [&] { productClass(5, 0, "文具", 0); }, 2},
        {"moved under another top class", 20,
         [&] { db->exec("update cqproductclass set FParentID=1 where FClassID=20"); }, 20},
        {"a second-level class deleted", 20,
         [&] { db->exec("delete from cqproductclass where FClassID=20"); }, 2},
        {"a top class deleted", 3, [&] { db->exec("delete from cqproductclass where FClassID=3"); },
         0},
        {"none was current", 0, [] {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The table is rebuilt for every case, so one case's change never carries into the next.
        db->exec("delete from cqproductclass");
        productClass(1, 0, "食品", 1);
        productClass(2, 0, "饮料", 2);
        productClass(3, 0, "日用", 3);
        productClass(10, 1, "糖果", 1);
        productClass(20, 2, "果汁", 1);
        ClassTree tree;
        load(tree)();
        tree.setCurrentItem(c.on ? tree.findNode(c.on) : nullptr);
        c.meanwhile();
        QList<int> told;
        // Connected only after the starting node is set, so told records just the notices the
        // rebuild sends; where no node ends current, the single notice is expected to carry
        // FClassID 0.
        QObject::connect(&tree, &QTreeWidget::currentItemChanged, [&](QTreeWidgetItem *current) {
            told << ClassTreeNodeData(current).FClassID;
        });
        tree.rebuildKeepingCurrent(load(tree));
        EXPECT_EQ(told, QList<int>{c.then});
        EXPECT_EQ(tree.currentData().FClassID, c.then);
        // The current node must also be selected, and nothing may be current in the cases that
        // expect 0.
        EXPECT_EQ(tree.currentItem() && tree.currentItem()->isSelected(), c.then != 0);
        focusComesBack(tree);
        EXPECT_EQ(tree.currentData().FClassID, c.then);
        // The returning focus must not send a second notice.
        EXPECT_EQ(told.size(), 1);
    }
}
