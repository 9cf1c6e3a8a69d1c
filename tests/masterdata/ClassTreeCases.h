#pragma once
// The class trees of the browsers, driven as a user drives them: a click on a node, the class
// buttons, the class dialogs typed into and confirmed, another workstation (the test's own
// connection) renaming or deleting a class while a dialog is open. One table of cases runs over
// every kind of tree: after every reading of a tree the node the user was on is current, found
// by its class key (its top class, or none, when it is gone), the list shows that node's rows
// (none without a node), and a dialog refused because a class changed elsewhere leaves the tree
// showing what is stored. The test programs of the rooms that hold the windows give the kinds.

#include "MasterDataTest.h"

#include "masterdata/ClassRows.h"
#include "masterdata/frmclassdialogs.h"
#include "masterdata/frmmasterbrowser.h"
#include "ui/ClassTree.h"

#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace vorda::test {

// One class tree and the window that shows it.
struct ClassTreeKind {
    const char *what;
    ClassRowKind top;
    std::optional<ClassRowKind> sub; // the second level, for a tree that has one
    std::function<std::unique_ptr<MasterBrowser>()> open;
    // Files a member (a product, a customer, a document ...) named `name` under the class; the
    // list shows it with its key in column 1.
    std::function<void(int classId, const QString &name)> addMember;
    // The keys of the class's members its list shows (the class's key bound).
    const char *membersSql;
};

class ClassTreeCases : public MasterDataTest {
protected:
    // The classes every case starts from: 食品 [糖果, 饼干], 饮料 [果汁], 日用 (the second level
    // only in a tree that has one), and members under 食品, 饮料, 糖果 and 果汁.
    struct Classes {
        int food = 0, drinks = 0, daily = 0, sweets = 0, biscuits = 0, juice = 0;
    };

    Classes fill(const ClassTreeKind &k)
    {
        clearClasses(k);
        Classes c;
        c.food = addClass(k.top, QStringLiteral("食品"));
        c.drinks = addClass(k.top, QStringLiteral("饮料"));
        c.daily = addClass(k.top, QStringLiteral("日用"));
        k.addMember(c.food, QStringLiteral("面包"));
        k.addMember(c.drinks, QStringLiteral("矿泉水"));
        k.addMember(c.drinks, QStringLiteral("可乐"));
        if (k.sub) {
            c.sweets = addClass(*k.sub, QStringLiteral("糖果"), c.food);
            c.biscuits = addClass(*k.sub, QStringLiteral("饼干"), c.food);
            c.juice = addClass(*k.sub, QStringLiteral("果汁"), c.drinks);
            k.addMember(c.sweets, QStringLiteral("奶糖"));
            k.addMember(c.juice, QStringLiteral("橙汁"));
        }
        return c;
    }

    // Every class and its members.
    void clearClasses(const ClassTreeKind &k)
    {
        const RowNaming &n = ClassRowNaming(k.top);
        Query q = db->query(QStringLiteral("select ") + QLatin1String(n.keyColumn) +
                            QStringLiteral(" from ") + QLatin1String(n.table) +
                            QStringLiteral(" where FParentID=0"));
        QList<int> tops;
        while (q.next())
            tops << q.value(0).toInt();
        for (const int top : tops)
            deleteElsewhere(k, top);
    }

    int addClass(ClassRowKind kind, const QString &name, int parent = 0)
    {
        const ClassSaveResult r = SaveClassRow(*db, kind, true, 0, name, parent);
        EXPECT_EQ(r.message, QString());
        return r.key;
    }

    // What another workstation does meanwhile: renames or deletes a class (its members and
    // second-level classes first, as that workstation's program wants it).
    void renameElsewhere(const ClassTreeKind &k, int classId, const QString &name)
    {
        const RowNaming &n = ClassRowNaming(k.top);
        db->exec(QStringLiteral("update ") + QLatin1String(n.table) +
                     QStringLiteral(" set FName=? where ") + QLatin1String(n.keyColumn) +
                     QStringLiteral("=?"),
                 {name, classId});
    }
    void deleteElsewhere(const ClassTreeKind &k, int classId)
    {
        const RowNaming &n = ClassRowNaming(k.top);
        const QString table = QLatin1String(n.table);
        const QString key = QLatin1String(n.keyColumn);
        for (const qint64 member : members(k, classId))
            deleteMember(k, member);
        Query q = db->query(QStringLiteral("select ") + key + QStringLiteral(" from ") + table +
                                QStringLiteral(" where FParentID=?"),
                            {classId});
        QList<int> children;
        while (q.next())
            children << q.value(0).toInt();
        for (const int child : children)
            deleteElsewhere(k, child);
        db->exec(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + key +
                     QStringLiteral("=?"),
                 {classId});
    }
    // Deletes a member found by membersSql: its table is the one that statement reads.
    void deleteMember(const ClassTreeKind &k, qint64 key)
    {
        const QString sql = QLatin1String(k.membersSql);
        const QString table =
            sql.section(QStringLiteral(" from "), 1).section(QLatin1Char(' '), 0, 0);
        const QString keyColumn = sql.section(QLatin1Char(' '), 1, 1);
        db->exec(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + keyColumn +
                     QStringLiteral("=?"),
                 {key});
    }

    QList<qint64> members(const ClassTreeKind &k, int classId)
    {
        QList<qint64> out;
        Query q = db->query(QLatin1String(k.membersSql), {classId});
        while (q.next())
            out << q.value(0).toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }

    // The keys the list shows.
    static QList<qint64> listed(const MasterBrowser &w)
    {
        QList<qint64> out;
        for (const QString &key : column(*w.advgrid, 1))
            if (!key.isEmpty())
                out << key.toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }

    // The tree as it shows: "食品[糖果,饼干]" per top node.
    static QStringList shown(const QTreeWidget &tree)
    {
        QStringList out;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QTreeWidgetItem *top = tree.topLevelItem(i);
            QStringList children;
            for (int j = 0; j < top->childCount(); ++j)
                children << top->child(j)->text(0);
            out << top->text(0) + (children.isEmpty() ? QString() : '[' + children.join(',') + ']');
        }
        return out;
    }
    // The tree as the database holds it, in the same form.
    QStringList stored(const ClassTreeKind &k)
    {
        const RowNaming &n = ClassRowNaming(k.top);
        const QString select = QStringLiteral("select ") + QLatin1String(n.keyColumn) +
                               QStringLiteral(", FName from ") + QLatin1String(n.table) +
                               QStringLiteral(" where FParentID=? order by FIndex");
        QStringList out;
        Query tops = db->query(select, {0});
        QList<QPair<int, QString>> rows;
        while (tops.next())
            rows << qMakePair(tops.value(0).toInt(), tops.text(1));
        for (const auto &[key, name] : rows) {
            QStringList children;
            if (k.sub) {
                Query q = db->query(select, {key});
                while (q.next())
                    children << q.text(1);
            }
            out << name + (children.isEmpty() ? QString() : '[' + children.join(',') + ']');
        }
        return out;
    }

    static QTreeWidgetItem *nodeNamed(const QTreeWidget &tree, const QString &name)
    {
        const auto found = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // A click on the node, as a user makes it: the tree takes the focus.
    static void clickNode(QTreeWidget &tree, const QString &name)
    {
        QTreeWidgetItem *node = nodeNamed(tree, name);
        ASSERT_TRUE(node) << name.toStdString();
        tree.scrollToItem(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        ASSERT_EQ(tree.currentItem(), node);
    }

    // The class dialog's parts: its name field (either dialog), its tree of top classes (the
    // second level's dialog only), 确定 and 取消.
    static QLineEdit *nameField(QDialog &d)
    {
        if (auto *e = d.findChild<QLineEdit *>(QStringLiteral("edClass")))
            return e;
        return d.findChild<QLineEdit *>(QStringLiteral("edModel"));
    }
    static ClassTree *topClasses(QDialog &d)
    {
        return d.findChild<ClassTree *>(QStringLiteral("tvproduct"));
    }
    static void press(QDialog &d, const char *button)
    {
        QTest::mouseClick(d.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    static QToolButton *button(MasterBrowser &w, const char *name)
    {
        return w.findChild<QToolButton *>(QLatin1String(name));
    }

    // The dialog the next button opens: typed into with `name`, the top class `under` chosen in
    // its tree when given, then `meanwhile` (on the other workstation) and 确定. A dialog still
    // open after 确定 was refused: the user closes it with 取消. What the name field showed is
    // kept in `opened`.
    void answerDialog(const QString &name, const QString &under = QString(),
                      const std::function<void(QDialog &)> &meanwhile = {})
    {
        onModal = [=, this](QDialog &d) {
            d.show();
            QLineEdit *field = nameField(d);
            ASSERT_TRUE(field) << d.objectName().toStdString();
            opened << field->text();
            QTest::mouseClick(field, Qt::LeftButton);
            typeInto(field, name);
            if (!under.isEmpty()) {
                ClassTree *tops = topClasses(d);
                ASSERT_TRUE(tops);
                QTreeWidgetItem *top = nodeNamed(*tops, under);
                ASSERT_TRUE(top) << under.toStdString();
                QTest::mouseClick(tops->viewport(), Qt::LeftButton, {},
                                  tops->visualItemRect(top).center());
            }
            if (meanwhile)
                meanwhile(d);
            press(d, "btnYES");
            if (d.isVisible()) {
                refusedDialogTree.clear();
                if (ClassTree *tops = topClasses(d))
                    refusedDialogTree = shown(*tops);
                press(d, "btnNO");
            }
        };
    }

    // Where the case leaves the user: the class current (none: 0), the tree as stored, the
    // current node chosen as a user sees it, and the list of that class's rows.
    void expectOn(const ClassTreeKind &k, MasterBrowser &w, int classId)
    {
        EXPECT_EQ(shown(*w.tree), stored(k));
        if (classId == 0) {
            EXPECT_EQ(w.tree->currentItem(), nullptr)
                << "on " << w.currentNode().FName.toStdString();
            EXPECT_EQ(listed(w), QList<qint64>{});
            return;
        }
        ASSERT_TRUE(w.tree->currentItem());
        EXPECT_EQ(w.currentNode().FClassID, classId) << w.currentNode().FName.toStdString();
        EXPECT_TRUE(w.tree->currentItem()->isSelected());
        EXPECT_EQ(listed(w), members(k, classId));
    }

    enum class Level { Top, Sub };

    struct TreeCase {
        const char *what;
        Level level; // the user is on 饮料 (Top) or on 果汁 (Sub) when the case begins
        // What the user does then; returns the class the user is on afterwards (none: 0).
        std::function<int(const ClassTreeKind &, MasterBrowser &, const Classes &)> act;
    };

    // Runs every case over the kind: the window opened afresh on the classes of fill(), the
    // case's class clicked, the act, then where the user is.
    void runCases(const ClassTreeKind &k);

    QStringList opened;            // what the name field of each dialog showed when it opened
    QStringList refusedDialogTree; // the dialog's own tree after 确定 was refused
};

inline void ClassTreeCases::runCases(const ClassTreeKind &k)
{
    using C = Classes;
    const QString renamedSaid =
        QStringLiteral("该记录已在别处被修改，不能保存。请重新查询后再操作。");
    const QString deletedSaid = QStringLiteral("该记录已在别处被删除，不能保存。");
    const auto nameOf = [this, &k](int classId) {
        const RowNaming &n = ClassRowNaming(k.top);
        return db->scalarText(QStringLiteral("select FName from ") + QLatin1String(n.table) +
                                  QStringLiteral(" where ") + QLatin1String(n.keyColumn) +
                                  QStringLiteral("=?"),
                              {classId});
    };
    const TreeCase cases[] = {
        {"编辑 twice renames the same class", Level::Top,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             answerDialog(QStringLiteral("休闲食品"));
             QTest::mouseClick(w.sbedit, Qt::LeftButton);
             answerDialog(QStringLiteral("休闲饮品"));
             QTest::mouseClick(w.sbedit, Qt::LeftButton);
             EXPECT_EQ(opened, (QStringList{QStringLiteral("饮料"), QStringLiteral("休闲食品")}));
             EXPECT_EQ(nameOf(c.drinks), QStringLiteral("休闲饮品"));
             EXPECT_EQ(nameOf(c.food), QStringLiteral("食品"));
             return c.drinks;
         }},
        {"编辑 twice renames the same second-level class", Level::Sub,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             answerDialog(QStringLiteral("鲜榨果汁"));
             QTest::mouseClick(w.sbedit, Qt::LeftButton);
             answerDialog(QStringLiteral("纯果汁"));
             QTest::mouseClick(w.sbedit, Qt::LeftButton);
             EXPECT_EQ(opened, (QStringList{QStringLiteral("果汁"), QStringLiteral("鲜榨果汁")}));
             EXPECT_EQ(nameOf(c.juice), QStringLiteral("纯果汁"));
             EXPECT_EQ(nameOf(c.sweets), QStringLiteral("糖果"));
             return c.juice;
         }},
        {"a class added", Level::Top,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             answerDialog(QStringLiteral("文具"));
             QTest::mouseClick(w.sbaddclass, Qt::LeftButton);
             EXPECT_TRUE(nodeNamed(*w.tree, QStringLiteral("文具")));
             return c.drinks;
         }},
        {"a second-level class added under another top class", Level::Sub,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             answerDialog(QStringLiteral("洗发水"), QStringLiteral("日用"));
             QTest::mouseClick(button(w, "sbaddmodel"), Qt::LeftButton);
             EXPECT_TRUE(nodeNamed(*w.tree, QStringLiteral("洗发水")));
             return c.juice;
         }},
        {"a top class added while on a second-level class", Level::Sub,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             answerDialog(QStringLiteral("文具"));
             QTest::mouseClick(w.sbaddclass, Qt::LeftButton);
             return c.juice;
         }},
        {"the class moved under another top class", Level::Sub,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             answerDialog(QStringLiteral("果汁"), QStringLiteral("食品"));
             QTest::mouseClick(w.sbedit, Qt::LeftButton);
             QTreeWidgetItem *moved = nodeNamed(*w.tree, QStringLiteral("果汁"));
             EXPECT_TRUE(moved && moved->parent() &&
                         moved->parent()->text(0) == QStringLiteral("食品"));
             return c.juice;
         }},
        {"a top class deleted: none is current", Level::Top,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &) {
             clickNode(*w.tree, QStringLiteral("日用"));
             Msg::Script messages;
             messages.answer(true);
             QTest::mouseClick(w.sbdelete, Qt::LeftButton);
             EXPECT_FALSE(nodeNamed(*w.tree, QStringLiteral("日用")));
             return 0;
         }},
        {"a second-level class deleted: its top class is current", Level::Sub,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             clickNode(*w.tree, QStringLiteral("饼干"));
             Msg::Script messages;
             messages.answer(true);
             QTest::mouseClick(w.sbdelete, Qt::LeftButton);
             EXPECT_FALSE(nodeNamed(*w.tree, QStringLiteral("饼干")));
             return c.food;
         }},
        {"renamed elsewhere while its dialog is open", Level::Top,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             Msg::Script messages;
             answerDialog(QStringLiteral("休闲食品"), QString(),
                          [&](QDialog &) { renameElsewhere(k, c.drinks, QStringLiteral("饮品")); });
             QTest::mouseClick(w.sbedit, Qt::LeftButton);
             EXPECT_EQ(messages.texts(), QStringList{renamedSaid});
             EXPECT_EQ(nameOf(c.drinks), QStringLiteral("饮品"));
             return c.drinks;
         }},
        {"deleted elsewhere while its dialog is open", Level::Top,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             Msg::Script messages;
             answerDialog(QStringLiteral("休闲食品"), QString(),
                          [&](QDialog &) { deleteElsewhere(k, c.drinks); });
             QTest::mouseClick(w.sbedit, Qt::LeftButton);
             EXPECT_EQ(messages.texts(), QStringList{deletedSaid});
             return 0;
         }},
        {"a second-level class renamed elsewhere while its dialog is open", Level::Sub,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             Msg::Script messages;
             answerDialog(QStringLiteral("鲜榨果汁"), QString(), [&](QDialog &) {
                 renameElsewhere(k, c.juice, QStringLiteral("果蔬汁"));
             });
             QTest::mouseClick(w.sbedit, Qt::LeftButton);
             EXPECT_EQ(messages.texts(), QStringList{renamedSaid});
             return c.juice;
         }},
        {"a second-level class deleted elsewhere while its dialog is open", Level::Sub,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             Msg::Script messages;
             answerDialog(QStringLiteral("鲜榨果汁"), QString(),
                          [&](QDialog &) { deleteElsewhere(k, c.juice); });
             QTest::mouseClick(w.sbedit, Qt::LeftButton);
             EXPECT_EQ(messages.texts(), QStringList{deletedSaid});
             return c.drinks;
         }},
        {"moved under a top class deleted elsewhere while its dialog is open", Level::Sub,
         [&](const ClassTreeKind &, MasterBrowser &w, const C &c) {
             Msg::Script messages;
             answerDialog(QStringLiteral("果汁"), QStringLiteral("日用"), [&](QDialog &) {
                 deleteElsewhere(k, c.daily);
                 renameElsewhere(k, c.food, QStringLiteral("食物"));
             });
             QTest::mouseClick(w.sbedit, Qt::LeftButton);
             EXPECT_EQ(messages.texts(),
                       QStringList{QStringLiteral("该分类已在别处被删除，不能保存。")});
             // The dialog offers the top classes as stored.
             EXPECT_EQ(refusedDialogTree,
                       (QStringList{QStringLiteral("食物"), QStringLiteral("饮料")}));
             return c.juice;
         }},
    };
    for (const TreeCase &tc : cases) {
        if (tc.level == Level::Sub && !k.sub)
            continue;
        SCOPED_TRACE(std::string(k.what) + ": " + tc.what);
        const Classes c = fill(k);
        opened.clear();
        refusedDialogTree.clear();
        std::unique_ptr<MasterBrowser> w = k.open();
        w->resize(1000, 600);
        w->show();
        clickNode(*w->tree,
                  tc.level == Level::Top ? QStringLiteral("饮料") : QStringLiteral("果汁"));
        const int expected = tc.act(k, *w, c);
        onModal = {};
        expectOn(k, *w, expected);
    }
}

} // namespace vorda::test
