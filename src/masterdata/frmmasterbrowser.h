#pragma once
// MasterBrowser: the window body the master-data browsers share (products, the product picker,
// customers, staff, auxiliary lists). A class tree on the left, a list on the right laid out
// from the grid settings of the list's key, a keyword search over all classes, and the helpers
// their actions use: the current node and row, permissions, log entries, export.
//
//   +-------------------------------------------------------------------------+
//   | lheader ("  管理产品资料")                     搜索: [edsearch] sbsearch  |
//   +-------------------+-----------------------------------------------------+
//   | sbaddclass sbedit | ptitle ("   产品资料列表 ")      sbAdd sbDel sbexcel |
//   | sbdelete ...      +-----------------------------------------------------+
//   | tree              | advgrid (row numbers in column 0, key in column 1)  |
//   | sbImport          |                                                     |
//   +-------------------+-----------------------------------------------------+
//
// A browser derives from it, names the tree and the buttons its own way (setObjectName), sets
// their texts and hints, adds its own buttons to classButtons() / titleButtons(), connects its
// handlers, and implements loadTree(). The list follows MasterListSource (MasterList.h):
//   listNode()  the selected node's rows (the search box is emptied first);
//   search()    the rows holding every typed word, over all classes (the tree stays);
//   refresh()   search() when the search box holds text, else listNode().
// The first show runs FormShow(): loadTree(), then the top node is selected when the tree holds
// more than one node, and the list gets the focus. Every later reading of the tree (after a class
// was added, renamed, moved or deleted, or found changed elsewhere) goes through rebuildTree(),
// which keeps the node the user was on.

#include "base/GridTypes.h"
#include "base/ShownRow.h"
#include "masterdata/ClassRows.h"
#include "masterdata/MasterList.h"
#include "masterdata/MasterRecords.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractScrollArea;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;

namespace vorda {

class ClassTree;
class DataGrid;
class Db;
class TChangeClassDialog;

class MasterBrowser : public QWidget {
    Q_OBJECT
public:
    // caption: window title and module of the log entries.
    MasterBrowser(const QString &caption, const QString &header, const QString &listTitle,
                  const MasterListSource &source, QWidget *parent = nullptr);

    const QString &caption() const { return caption_; }
    const MasterListSource &source() const { return source_; }

    // --- the opening ---
    virtual void FormShow();

    // --- the list ---
    void listNode();
    // A browser with a list of its own (not laid out from the grid settings) searches its own way.
    virtual void search();
    // A browser with a list of its own lists it again its own way.
    virtual void refresh();

    // --- what the actions work on ---
    bool hasNode() const;
    TBases currentNode() const;
    // Trimmed text of a column of the current row; empty without a current row.
    QString rowText(int col) const;
    // The current row's key (column 1).
    QString currentKey() const { return rowText(1); }
    // The current row as the list read it (its key and the texts it is known by); one with no
    // names when the list read no such row.
    ShownRow listedRow() const;
    // Texts of the given columns of the current row, trimmed, joined by single blanks.
    QString rowTexts(std::initializer_list<int> cols) const;
    // Every node of the tree, both levels counted.
    int nodeCount() const;

    // --- helpers of the actions ---
    bool permitted(int permissionId);
    // Writes a log entry in a transaction of its own: for what writes no change with it (an
    // export, an import, a cancelled dialog that logs all the same).
    void log(const QString &action, const QString &memo = QString());
    // The log entry of an action of this window (its caption is the module). A change hands it
    // to what writes the change, so both are kept or lost together.
    ChangeLogEntry logEntry(const QString &action, const QString &memo = QString()) const;
    // Runs `change` on the window's database (true when it changed something) and writes its
    // log entry in the same transaction. Returns what `change` returned.
    bool writeLogged(const QString &action, const QString &memo,
                     const std::function<bool(Db &)> &change);
    // Exports the list as shown (the user picks the file) and logs the action, also when the
    // user cancelled.
    void exportList(const QString &sheetName, const QString &logAction,
                    const QString &logMemo = QString());
    // Runs a handler; a database error is shown and the window carries on.
    bool run(const std::function<void()> &handler);

    // --- actions of the list and tree menus, the same in every browser ---
    // Every record of the selected node, after the administrator's right and the question;
    // `deleteAll` deletes them (node key). The node is listed again and the action logged. A
    // class (of `kind`) deleted since the tree read it is told (ClassGoneRefusal), nothing
    // deleted nor logged, and the tree read again (rebuildTree).
    void deleteAllOfNode(ClassRowKind kind, const std::function<void(Db &, int)> &deleteAll);
    // The change-class dialog for the current row (its key in column 1), after the node and the
    // row and then the right; when it saved, the node is listed again and the move logged with
    // `memo`. When it found the row or a class changed elsewhere, the tree is read again
    // (rebuildTree), which lists the node too.
    void changeClassOfRow(TChangeClassDialog &dialog, int permissionId, const QString &memo);
    // Deletes the current row as the list read it (its key in column 1), after the right, the
    // row and the question `question`: nothing is asked about a row that is no longer the one
    // listed (`naming`). `remove` deletes it in one write action with the log entry (`logAction`,
    // `logMemo`), checking it again under the table's lock, and returns its refusal. After a
    // delete the list is read again; after a refusal too, with no row current, and the refusal
    // says so. No entry is written for a refusal.
    void deleteListedRow(const RowNaming &naming, const QString &question, const QString &logAction,
                         const QString &logMemo,
                         const std::function<QString(Db &, const ShownRow &)> &remove);
    // Opens the editor of the current row as the list read it (its key in column 1): `edit`
    // shows it modally and returns true when it saved. A row no longer stored opens no editor:
    // "该记录已在别处被删除。" is said and the list read again with no row current. After a save
    // the list is read again; after an editor closed unsaved on a row that is no longer the one
    // the list showed or the editor opened (its save refused), too, with no row current. True
    // when the editor saved. A list that reads again after every editor (`relistAfterEveryEditor`)
    // also does after one left unsaved on the row it opened.
    bool editListedRow(const RowNaming &naming, const std::function<bool()> &edit,
                       bool relistAfterEveryEditor = false);
    // Rewrites the pinyin codes through `rebuild` and says how it went.
    void rebuildPinyin(const std::function<void(Db &)> &rebuild, const QString &doneText,
                       const QString &failedText);

    QLabel *lheader = nullptr;
    QToolButton *sbaddclass = nullptr;
    QToolButton *sbedit = nullptr;
    QToolButton *sbdelete = nullptr;
    ClassTree *tree = nullptr;
    QPushButton *sbImport = nullptr;
    QLabel *ptitle = nullptr;
    QToolButton *sbAdd = nullptr;    // named per browser ("sbAddGuige", "sbAddLinker")
    QToolButton *sbDelete = nullptr; // named per browser ("sbdeleteGuige", "sbdeleteLinker")
    QToolButton *sbexcel = nullptr;
    DataGrid *advgrid = nullptr;
    QLabel *lsearch = nullptr;
    QLineEdit *edsearch = nullptr;
    QToolButton *sbsearch = nullptr;

protected:
    // Fills the tree (and expands it as the browser shows it).
    virtual void loadTree() = 0;
    // Reads the tree again through loadTree() and keeps current the node the user was on, found
    // by its class key (ClassTree::rebuildKeepingCurrent): when that class is gone, its top class,
    // else none. The list then shows the rows of the node current, or none.
    void rebuildTree();
    // Empties the list and the search box: no node is current.
    virtual void listNothing();
    void showEvent(QShowEvent *event) override;

    QHBoxLayout *classButtons() const { return classButtons_; }
    QHBoxLayout *titleButtons() const { return titleButtons_; }
    // A glyph button for the class toolbar or the title panel.
    QToolButton *makeButton(const QString &name, const QString &text, const QString &hint,
                            int standardIcon);
    // Hides the search box and its button (lists without a search).
    void setSearchVisible(bool on);
    // Fills the list from a statement of MasterList.h, keeping its rows as read.
    void fillList(const ListStatement &statement);
    // The rows as the list read them, in no particular order (the list sorts by its titles):
    // what a delete acts on. A browser with a list of its own fills it too.
    std::vector<ShownRow> listed_;
    // A popup menu shown at the mouse over a view (the tree or the list).
    QMenu *popupMenu(QAbstractScrollArea *view, const QString &name);
    // A menu item named `name` that calls `slot`.
    QAction *menuItem(QMenu *menu, const QString &name, const QString &text,
                      const std::function<void()> &slot);
    // A slot that runs a handler of the derived window through run().
    template <class W> std::function<void()> handler(void (W::*fn)())
    {
        W *w = static_cast<W *>(this);
        return [this, w, fn] { run([w, fn] { (w->*fn)(); }); };
    }

private:
    void edsearchKeyPress();

    QString caption_;
    MasterListSource source_;
    QHBoxLayout *classButtons_ = nullptr;
    QHBoxLayout *titleButtons_ = nullptr;
    bool shown_ = false;
};

} // namespace vorda
