/*
 * Turns rows of class tables into tree nodes. Each TreeSource names a table, its key column, an
 * optional filter and whether its rows carry their own image numbers. statement builds one select
 * by parent, and makeNode turns each row into an item holding a TBases record and two image
 * numbers in its item data. loadRoots fills the top level from rows whose parent is 0, and expand
 * then gives roots their children. ClassTree maps those numbers to icons from its list, using the
 * selected image for the current node, and rebuildKeepingCurrent reloads with signals blocked and
 * finds the user's class again by its key.
 */
#include "ui/ClassTree.h"

#include <QSignalBlocker>

namespace vorda {

namespace {

// All three roles sit on column 0; ClassTreeNodeData, ClassTreeImage and ClassTreeSelectedImage
// read the same roles back.
const int kDataRole = Qt::UserRole;
const int kImageRole = Qt::UserRole + 1;
const int kSelectedImageRole = Qt::UserRole + 2;

// One class table as the trees read it.
struct TreeSource {
    const char *table;
    const char *key;    // column read into FClassID
    const char *filter; // condition before the FParentID test, or ""
    bool rowImages;     // images from FICON1 / FICON2 of the row
};

const TreeSource kCustomerClasses{"picuslink", "FItemID", "FHide=0 and ", false};
const TreeSource kStaffClasses{"piperlink", "FItemID", "FHide=0 and ", false};
const TreeSource kProductClasses{"cqproductclass", "FClassID", "FHide=0 and ", false};
const TreeSource kDocClasses{"cq_doc_doc_class", "FClassID", "", false};
const TreeSource kModules{"cq_Module", "FModuleID", "", true};

// For kProductClasses this gives "select FClassID, FParentID, FName from cqproductclass where
// FHide=0 and FParentID=? order by FIndex". A filter must end in "and " to join the parent test,
// and an empty filter leaves "where FParentID=?".
QString statement(const TreeSource &s)
{
    QString columns = QLatin1String(s.key) + QStringLiteral(", FParentID, FName");
    if (s.rowImages)
        columns += QStringLiteral(", FICON1, FICON2");
    return QStringLiteral("select ") + columns + QStringLiteral(" from ") + QLatin1String(s.table) +
           QStringLiteral(" where ") + QLatin1String(s.filter) +
           QStringLiteral("FParentID=? order by FIndex");
}

// A null column reads as 0, so a row with a null FParentID counts as a root in expand.
int intValue(const Query &q, const char *field)
{
    const QVariant v = q.value(QLatin1String(field));
    return v.isNull() ? 0 : v.toInt();
}

QTreeWidgetItem *makeNode(const Query &q, const TreeSource &s, bool root)
{
    TBases b;
    b.FClassID = intValue(q, s.key);
    b.FParentID = intValue(q, "FParentID");
    // A null name gives an empty caption rather than the null's text.
    b.FName = q.isNull(QStringLiteral("FName")) ? QString() : q.text(QStringLiteral("FName"));
    b.TableName = QLatin1String(s.table);
    auto *node = new QTreeWidgetItem(QStringList{b.FName});
    node->setData(0, kDataRole, QVariant::fromValue(b));
    if (s.rowImages) {
        node->setData(0, kImageRole, intValue(q, "FICON1"));
        node->setData(0, kSelectedImageRole, intValue(q, "FICON2"));
    } else {
        // Tables without image columns get fixed numbers chosen by level only, 0 and 1 for roots
        // and 21 and 22 for children.
        node->setData(0, kImageRole, root ? 0 : 21);
        node->setData(0, kSelectedImageRole, root ? 1 : 22);
    }
    // A root shows no expand arrow until expand has actually added rows under it.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return node;
}

// Only a ClassTree holds an image list, so a plain QTreeWidget is left without icons. Setting the
// same list again repaints every node's icon from its roles.
void refreshIcons(QTreeWidget &tree)
{
    if (auto *ct = qobject_cast<ClassTree *>(&tree))
        ct->setImageList(ct->imageList());
}

// Painting is off while a tree is filled, and on again however the filling ends.
class PaintingPaused {
public:
    explicit PaintingPaused(QTreeWidget &tree) : tree_(tree) { tree_.setUpdatesEnabled(false); }
    ~PaintingPaused() { tree_.setUpdatesEnabled(true); }
    PaintingPaused(const PaintingPaused &) = delete;
    PaintingPaused &operator=(const PaintingPaused &) = delete;

private:
    QTreeWidget &tree_;
};

// Parent key 0 selects only top rows. Clearing first deletes every old node, so pointers to
// earlier items are dead after this call.
bool loadRoots(Db &db, QTreeWidget &tree, const TreeSource &s)
{
    PaintingPaused paused(tree);
    tree.clear();
    Query q = db.query(statement(s), {0});
    while (q.next())
        tree.addTopLevelItem(makeNode(q, s, true));
    refreshIcons(tree);
    return true;
}

// A null node does nothing and still returns true. The count and start index come from the node's
// own sibling list, either its parent's children or the tree's top level, so the loop walks from
// the node to its last sibling.
bool expand(Db &db, QTreeWidget &tree, QTreeWidgetItem *node, const TreeSource &s)
{
    if (!node)
        return true;
    QTreeWidgetItem *parent = node->parent();
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    const int start = parent ? parent->indexOfChild(node) : tree.indexOfTopLevelItem(node);
    PaintingPaused paused(tree);
    for (int i = start; i >= 0 && i < count; ++i) {
        QTreeWidgetItem *n = parent ? parent->child(i) : tree.topLevelItem(i);
        const TBases b = ClassTreeNodeData(n);
        // Only roots are expanded, and only once: the trees keep two levels.
        if (b.FParentID != 0 || n->childCount() > 0)
            continue;
        // The children are the rows whose FParentID is this root's class key.
        Query q = db.query(statement(s), {b.FClassID});
        while (q.next()) {
            n->addChild(makeNode(q, s, false));
            n->setExpanded(true);
        }
    }
    refreshIcons(tree);
    return true;
}

} // namespace

ClassTree::ClassTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // The previous node gets its normal image back and the new current one gets its selected
    // image; both calls ignore a null node.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                showImages(previous);
                showImages(current);
            });
}

void ClassTree::setImageList(const QList<QIcon> &images)
{
    images_ = images;
    // With an empty list the icons already set are kept as they are.
    if (images_.isEmpty())
        return;
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        showImages(*it);
}

void ClassTree::showImages(QTreeWidgetItem *node)
{
    if (!node || images_.isEmpty())
        return;
    const int i = node == currentItem() ? ClassTreeSelectedImage(node) : ClassTreeImage(node);
    // An image number outside the list gives an empty icon; with 20 icons, number 22 shows none.
    node->setIcon(0, i >= 0 && i < images_.size() ? images_[i] : QIcon());
}

QTreeWidgetItem *ClassTree::findNode(int classId) const
{
    // The iterator needs a non-const tree. It walks depth-first, so a root is reached before its
    // own children.
    QTreeWidgetItemIterator it(const_cast<ClassTree *>(this));
    for (; *it; ++it)
        if (ClassTreeNodeData(*it).FClassID == classId)
            return *it;
    return nullptr;
}

void ClassTree::rebuildKeepingCurrent(const std::function<void()> &load)
{
    // Both values are read before load, because load deletes the nodes.
    const bool hadNode = currentItem() != nullptr;
    const TBases was = currentData();
    {
        // The nodes the tree goes through while it is filled are no one's choice.
        const QSignalBlocker quiet(this);
        load();
        // If class 7 under top class 3 is gone, top class 3 is made current; if a vanished class
        // was itself a root (parent 0), no node is made current.
        QTreeWidgetItem *keep = hadNode ? findNode(was.FClassID) : nullptr;
        if (!keep && hadNode && was.FParentID != 0)
            keep = findNode(was.FParentID);
        // Also when none is kept: a tree whose current node was never set makes the first node
        // current when it gets the focus back (after a dialog, say), and lists that class.
        setCurrentItem(keep);
    }
    // This is emitted after the blocker's scope ends so listeners receive it. previous is null
    // because the old nodes no longer exist.
    emit currentItemChanged(currentItem(), nullptr);
}

TBases ClassTree::nodeData(const QTreeWidgetItem *node)
{
    return ClassTreeNodeData(node);
}

TBases ClassTreeNodeData(const QTreeWidgetItem *node)
{
    // A node without stored data yields a default TBases, and the image readers then return 0
    // through toInt.
    return node ? node->data(0, kDataRole).value<TBases>() : TBases();
}

int ClassTreeImage(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kImageRole).toInt() : -1;
}

int ClassTreeSelectedImage(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kSelectedImageRole).toInt() : -1;
}

// Each loader only picks its table's TreeSource; every one returns loadRoots' constant true.
bool LoadCustomerClassTree(Db &db, QTreeWidget &tree)
{
    return loadRoots(db, tree, kCustomerClasses);
}
bool LoadStaffClassTree(Db &db, QTreeWidget &tree)
{
    return loadRoots(db, tree, kStaffClasses);
}
bool LoadProductClassRoots(Db &db, QTreeWidget &tree)
{
    return loadRoots(db, tree, kProductClasses);
}
bool LoadDocClassRoots(Db &db, QTreeWidget &tree)
{
    return loadRoots(db, tree, kDocClasses);
}
bool LoadModuleTreeRoots(Db &db, QTreeWidget &tree)
{
    return loadRoots(db, tree, kModules);
}

// The expanders must use the same TreeSource as the loader that filled the tree, or the child
// query reads another table.
bool ExpandProductClassNode(Db &db, QTreeWidget &tree, QTreeWidgetItem *node)
{
    return expand(db, tree, node, kProductClasses);
}

bool ExpandDocClassNode(Db &db, QTreeWidget &tree, QTreeWidgetItem *node)
{
    return expand(db, tree, node, kDocClasses);
}

bool ExpandModuleNode(Db &db, QTreeWidget &tree, QTreeWidgetItem *node)
{
    return expand(db, tree, node, kModules);
}

} // namespace vorda
