#pragma once
// Class trees of the master-data windows: customer classes, staff groups, product categories,
// document classes and the module tree of the permission window. Every node carries a TBases
// record; product categories, document classes and modules have two levels, loaded by a root
// loader followed by an expander.

#include "base/Db.h"
#include "base/GridTypes.h"

#include <QIcon>
#include <QTreeWidget>

#include <functional>

namespace vorda {

// A tree view whose nodes carry TBases records and image numbers (normal and selected) into
// an image list shared by the windows.
class ClassTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit ClassTree(QWidget *parent = nullptr);

    void setImageList(const QList<QIcon> &images);
    const QList<QIcon> &imageList() const { return images_; }
    // The node's record; a default record for none.
    static TBases nodeData(const QTreeWidgetItem *node);
    TBases currentData() const { return nodeData(currentItem()); }
    // The first node (either level) whose class key is `classId`; null when none is.
    QTreeWidgetItem *findNode(int classId) const;

    // Reads the tree again through `load` (a root loader, and its expander where the tree has
    // two levels) and keeps current the node its user was on, found again by its class key
    // wherever it stands now (a class moved under another top class too). When that class is
    // gone, its top class is current while it is still there, else no node. Then
    // currentItemChanged is emitted once, with the node now current or none, so that what lists
    // a node's rows lists that node's, never another class's. A tree left with no node current
    // keeps none: a later focus on it makes no node current on its own.
    void rebuildKeepingCurrent(const std::function<void()> &load);

private:
    void showImages(QTreeWidgetItem *node);
    QList<QIcon> images_;
};

// Node data of any tree filled by the loaders below (they work on any QTreeWidget).
TBases ClassTreeNodeData(const QTreeWidgetItem *node);
int ClassTreeImage(const QTreeWidgetItem *node);
int ClassTreeSelectedImage(const QTreeWidgetItem *node);

// Root loaders: clear the tree, then one root node per row in FIndex order. Return true.
bool LoadCustomerClassTree(Db &db, QTreeWidget &tree); // picuslink, visible classes
bool LoadStaffClassTree(Db &db, QTreeWidget &tree);    // piperlink, visible groups
bool LoadProductClassRoots(Db &db, QTreeWidget &tree); // cqproductclass, visible roots
bool LoadDocClassRoots(Db &db, QTreeWidget &tree);     // cq_doc_doc_class roots
bool LoadModuleTreeRoots(Db &db, QTreeWidget &tree);   // cq_Module roots

// Expanders: for `node` and each sibling after it, a root that has no children yet gets its
// child rows and is expanded; so the trees have two levels and a second call adds nothing.
bool ExpandProductClassNode(Db &db, QTreeWidget &tree, QTreeWidgetItem *node);
bool ExpandDocClassNode(Db &db, QTreeWidget &tree, QTreeWidgetItem *node);
bool ExpandModuleNode(Db &db, QTreeWidget &tree, QTreeWidgetItem *node);

} // namespace vorda
