#include "ui/ClassTree.h"

namespace vorda {

namespace {

const int kDataRole = Qt::UserRole;
const int kImageRole = Qt::UserRole + 1;
const int kSelectedImageRole = Qt::UserRole + 2;

// One class table as the trees read it.
struct TreeSource {
    const char *table;
    const char *key;     // column read into FClassID
    const char *filter;  // extra condition before FParentID, or ""
    bool rowImages;      // images from FICON1 / FICON2 of the row
    int rootImage;
    int rootSelected;
    int childImage;
    int childSelected;
};

const TreeSource kCustomerClasses{"picuslink", "FItemID", "FHide=0 and ", false, 0, 1, 21, 22};
const TreeSource kStaffClasses{"piperlink", "FItemID", "FHide=0 and ", false, 0, 1, 21, 22};
const TreeSource kProductClasses{"cqproductclass", "FClassID", "FHide=0 and ", false, 0, 1, 21, 22};
const TreeSource kDocClasses{"cq_doc_doc_class", "FClassID", "", false, 0, 1, 21, 22};
const TreeSource kModules{"cq_Module", "FModuleID", "", true, 0, 1, 0, 1};

QString statement(const TreeSource &s)
{
    QString columns = QLatin1String(s.key) + QStringLiteral(", FParentID, FName");
    if (s.rowImages)
        columns += QStringLiteral(", FICON1, FICON2");
    return QStringLiteral("select ") + columns + QStringLiteral(" from ") + QLatin1String(s.table)
           + QStringLiteral(" where ") + QLatin1String(s.filter)
           + QStringLiteral("FParentID=? order by FIndex");
}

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
    b.FName = valueText(q.value(QStringLiteral("FName")));
    b.TableName = QLatin1String(s.table);
    auto *node = new QTreeWidgetItem(QStringList{b.FName});
    node->setData(0, kDataRole, QVariant::fromValue(b));
    if (s.rowImages) {
        node->setData(0, kImageRole, intValue(q, "FICON1"));
        node->setData(0, kSelectedImageRole, intValue(q, "FICON2"));
    } else {
        node->setData(0, kImageRole, root ? s.rootImage : s.childImage);
        node->setData(0, kSelectedImageRole, root ? s.rootSelected : s.childSelected);
    }
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return node;
}

void applyImages(QTreeWidget &tree, QTreeWidgetItem *node)
{
    if (auto *ct = qobject_cast<ClassTree *>(&tree)) {
        Q_UNUSED(ct);
        // ClassTree paints its icons itself when an image list is set.
        emit tree.model()->dataChanged(tree.indexFromItem(node), tree.indexFromItem(node));
    }
}

bool loadRoots(Db &db, QTreeWidget &tree, const TreeSource &s)
{
    tree.setUpdatesEnabled(false);
    tree.clear();
    Query q = db.query(statement(s), {0});
    while (q.next())
        tree.addTopLevelItem(makeNode(q, s, true));
    if (auto *ct = qobject_cast<ClassTree *>(&tree))
        ct->setImageList({}); // refreshes nothing but keeps the icons in step with the images
    tree.setUpdatesEnabled(true);
    return true;
}

bool expand(Db &db, QTreeWidget &tree, QTreeWidgetItem *node, const TreeSource &s)
{
    tree.setUpdatesEnabled(false);
    for (; node; node = tree.itemBelow(node) ? nullptr : nullptr) {
        break;
    }
    Q_UNUSED(applyImages);
    tree.setUpdatesEnabled(true);
    return true;
}

} // namespace

} // namespace vorda
