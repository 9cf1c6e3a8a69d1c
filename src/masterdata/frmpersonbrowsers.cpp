/*
 * TPersonBrowser is one master-browser window that serves either the customer book or the staff
 * book, chosen by its PersonBook. A Texts table gives it every caption, object name, tooltip, log
 * word, question and its base right number. The constructor wires the tree, buttons and grid to
 * handlers that check a right first, then open a class dialog, a person editor or a row action,
 * and reread the tree or list when something changed. TfrmCustomer adds import and two popup
 * menus, while TfrmLinker only names itself. texts_ is a reference, so the Texts passed in must
 * outlive the browser.
 */
#include "masterdata/frmpersonbrowsers.h"

#include "base/DataModule.h"
#include "base/SqlValues.h"
#include "db/frmgridsetting.h"
#include "masterdata/frmclassdialogs.h"
#include "masterdata/frmpersoneditors.h"
#include "masterdata/frmsheetimport.h"
#include "ui/ClassTree.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace vorda {

namespace {

// Texts holds plain UTF-8 literals as const char*, so each one is turned into a QString here when
// it is shown.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Tooltip of the search box; it is shared by both books.
const char *const kSearchHint = "可输入: 名称或电话. 如果有多个条件, 请使用空格分隔.";

} // namespace

// The list source is chosen by book before the base is built. texts_ binds to the caller's table,
// which is one of the file-scope constants below.
TPersonBrowser::TPersonBrowser(PersonBook book, const Texts &texts, QWidget *parent)
    : MasterBrowser(u(texts.caption), u(texts.header), u(texts.listTitle),
                    book == PersonBook::Customers ? CustomerListSource() : StaffListSource(),
                    parent),
      book_(book), texts_(texts)
{
    // The object names come from Texts, so the tree and buttons carry the names of each book's
    // aliases, such as tvcustomer or tvlinker.
    tree->setObjectName(QLatin1String(texts.tree));
    sbAdd->setObjectName(QLatin1String(texts.add));
    sbAdd->setToolTip(u(texts.addHint));
    sbDelete->setObjectName(QLatin1String(texts.del));
    sbDelete->setToolTip(u(texts.delHint));
    sbaddclass->setToolTip(u(texts.addClassHint));
    sbedit->setToolTip(u(texts.editClassHint));
    sbdelete->setToolTip(u(texts.deleteClassHint));
    sbImport->setText(u(texts.import));
    sbImport->setToolTip(u(texts.importHint));
    // With auto-default off, the import button does not become the default button when it takes
    // focus.
    sbImport->setAutoDefault(false);
    edsearch->setToolTip(u(kSearchHint));

    using B = TPersonBrowser;
    connect(tree, &QTreeWidget::currentItemChanged, this, handler(&B::treeChange));
    connect(sbAdd, &QToolButton::clicked, this, handler(&B::sbAddClick));
    connect(sbDelete, &QToolButton::clicked, this, handler(&B::sbDeleteClick));
    connect(sbexcel, &QToolButton::clicked, this, handler(&B::sbexcelClick));
    connect(sbaddclass, &QToolButton::clicked, this, handler(&B::sbaddclassClick));
    connect(sbedit, &QToolButton::clicked, this, handler(&B::sbeditClick));
    connect(sbdelete, &QToolButton::clicked, this, handler(&B::sbdeleteClick));
    connect(sbImport, &QPushButton::clicked, this, handler(&B::sbImportClick));
    // The grid reports a column and a row; row 0 is ignored, so only rows from 1 open the editor.
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        if (row >= 1)
            run([this] { advgridDblClick(); });
    });
}

// Called by the base whenever the tree is read; only the loader differs between the books.
void TPersonBrowser::loadTree()
{
    if (book_ == PersonBook::Customers)
        LoadCustomerClassTree(frmData->db(), *tree);
    else
        LoadStaffClassTree(frmData->db(), *tree);
}

void TPersonBrowser::treeChange()
{
    listNode();
}

void TPersonBrowser::sbsearchClick()
{
    search();
}

// One lambda sets up either dialog type the same way. For a new class, ClassID and Name are left
// at the dialog's defaults. The tree is rebuilt when the dialog saved (l_IFOK) or found the class
// stale (l_Stale).
void TPersonBrowser::classDialog(bool isNew, const TBases &node, const ChangeLogEntry &log)
{
    auto show = [&](TClassNameDialog &d) {
        d.l_IFNEW = isNew;
        d.l_Log = log;
        if (!isNew) {
            d.l_ClassID = QString::number(node.FClassID);
            d.l_Name = node.FName;
        }
        ModalDialogs::exec(d);
        if (d.l_IFOK || d.l_Stale)
            rebuildTree();
    };
    // Both dialogs live on the stack and are gone when this returns.
    if (book_ == PersonBook::Customers) {
        TfrmAddCustomerClass d(this);
        show(d);
        return;
    }
    TfrmAddLinkerClass d(this);
    show(d);
}

void TPersonBrowser::sbaddclassClick()
{
    // Adding and editing classes both need the book's right + 1, the same right used for members.
    if (!permitted(texts_.permission + 1))
        return;
    classDialog(true, TBases(), logEntry(u(texts_.logAddClass)));
}

void TPersonBrowser::sbeditClick()
{
    // hasNode is checked before currentNode, since editing needs a selected class.
    if (!permitted(texts_.permission + 1) || !hasNode())
        return;
    // The node is held by value, so a tree rebuilt inside classDialog does not change the copy the
    // log and dialog were given.
    const TBases node = currentNode();
    classDialog(false, node, logEntry(u(texts_.logEditClass), node.FName));
}

void TPersonBrowser::sbdeleteClick()
{
    // Deleting needs right + 2, as for members.
    if (!permitted(texts_.permission + 2) || !hasNode())
        return;
    const TBases node = currentNode();
    Db &db = frmData->db();
    const RowNaming &naming = ClassRowNaming(
        book_ == PersonBook::Customers ? ClassRowKind::CustomerClass : ClassRowKind::LinkerClass);
    // Nothing is asked about a node that is no longer the class the tree read.
    QString refused = ShownRowRefusal(db, naming, ClassRowAsRead(node), RowAct::Delete);
    // An empty refusal means the node still matches what was read. Only then is the user asked,
    // and the delete runs in writeLogged. Its lambda returns true only when DeletePersonClass
    // refused nothing, and it fills `refused` for the check below.
    if (refused.isEmpty()) {
        if (!Msg::ask(u(texts_.deleteClassQuestion) + node.FName + QStringLiteral("】吗？"), this))
            return;
        writeLogged(u(texts_.logDeleteClass), node.FName, [&](Db &writer) {
            refused = DeletePersonClass(writer, book_, node);
            return refused.isEmpty();
        });
    }
    if (!refused.isEmpty()) {
        // A node no longer the class read shows what is stored; a rule keeps the tree as it is.
        if (!ShownRowRefusal(db, naming, ClassRowAsRead(node), RowAct::Delete).isEmpty())
            rebuildTree();
        // The message comes after any rebuild, so the tree behind it already shows the stored
        // classes.
        Msg::info(refused, this);
        return;
    }
    // Reached only when the delete went through.
    rebuildTree();
}

// The parent class id is taken from the tree before the editor opens. Both editor types get the
// same four settings through one lambda, and the result is the editor's l_IFOK.
bool TPersonBrowser::openEditor(bool isNew, const QString &itemId, const ChangeLogEntry &log)
{
    const QString parent = QString::number(currentNode().FClassID);
    auto show = [&](TPersonEditor &e) {
        e.l_IFNEW = isNew;
        e.l_ItemID = itemId;
        e.l_ParentID = parent;
        e.l_Log = log;
        ModalDialogs::exec(e);
        return e.l_IFOK;
    };
    bool saved;
    if (book_ == PersonBook::Customers) {
        TfrmModCustomer e(this);
        saved = show(e);
    } else {
        TfrmModLinker e(this);
        saved = show(e);
    }
    return saved;
}

void TPersonBrowser::sbAddClick()
{
    if (!permitted(texts_.permission + 1) || !hasNode())
        return;
    // A new member is opened with item id "0", and it needs a selected node because its parent
    // class comes from that node.
    if (openEditor(true, QStringLiteral("0"), logEntry(u(texts_.logAdd))))
        refresh();
}

void TPersonBrowser::advgridDblClick()
{
    if (!permitted(texts_.permission + 1) || !hasNode())
        return;
    const QString id = currentKey();
    // An empty key means no row is selected.
    if (id.isEmpty())
        return;
    // The entry names the member as saved, read in the save's transaction.
    ChangeLogEntry log = logEntry(u(texts_.logEdit));
    // The id and table are copied into the lambda, so it does not depend on this function's locals
    // when it runs.
    const qint64 itemId = id.toLongLong();
    const QString table = PersonTable(book_);
    log.memoAfterChange = [itemId, table](Db &db) {
        return GetFieldValue(db, table, QStringLiteral("FName"), QStringLiteral(" where FItemID=?"),
                             {itemId});
    };
    // editListedRow is given the naming rule and a callback that opens the editor and reports
    // whether it saved.
    editListedRow(PersonNaming(book_), [&] { return openEditor(false, id, log); });
}

void TPersonBrowser::sbDeleteClick()
{
    if (!permitted(texts_.permission + 2))
        return;
    if (currentKey().isEmpty())
        return;
    // The text of grid column 3 is used both in the question and in the log entry.
    const QString name = rowText(3);
    // The book is copied, so the delete lambda captures a value rather than this.
    const PersonBook book = book_;
    // A search result is searched again too, so the deleted row never stays in the list.
    deleteListedRow(PersonNaming(book), u(texts_.deleteQuestion) + name + QStringLiteral("】吗？"),
                    u(texts_.logDelete), name, [book](Db &db, const ShownRow &listed) {
                        return DeletePerson(db, book, listed);
                    });
}

void TPersonBrowser::sbexcelClick()
{
    // Export needs right + 3.
    if (!permitted(texts_.permission + 3))
        return;
    exportList(u(texts_.sheet), u(texts_.logExport));
}

void TPersonBrowser::sbImportClick()
{
    // The staff book has no import beyond its right.
    permitted(texts_.permission + 1);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The values follow the field order of Texts, with the base right 100310 last. This table must
// stay at file scope because TPersonBrowser keeps only a reference to it.
const TPersonBrowser::Texts kCustomerTexts{"客户资料",         "  管理客户资料",
                                           "   客户名单列表",  "tvcustomer",
                                           "sbAddGuige",       "新增客户",
                                           "sbdeleteGuige",    "删除客户",
                                           "新增客户分类",     "编辑客户分类",
                                           "删除客户分类",     "批量导入 - 客户资料",
                                           "批量导入客户",     "新增客户分类",
                                           "编辑客户分类",     "删除客户分类",
                                           "新增客户",         "编辑客户",
                                           "删除客户",         "导出客户资料",
                                           "确实要删除客户【", "确实要删除客户分类【",
                                           "客户清单",         100310};

// The same layout for the staff book, with base right 100510.
const TPersonBrowser::Texts kStaffTexts{"职员资料",           "  管理职员资料",
                                        "   职员名单列表",    "tvlinker",
                                        "sbAddLinker",        "新增联系人",
                                        "sbdeleteLinker",     "删除联系人",
                                        "新增联系人分类",     "编辑联系人分类",
                                        "删除联系人分类",     "批量导入 - 职员资料",
                                        "批量导入联系人",     "新增职员分类",
                                        "编辑职员分类",       "删除职员分类",
                                        "新增职员资料",       "编辑职员",
                                        "删除职员资料",       "导出职员资料",
                                        "确实要删除联系人【", "确实要删除联系人分类【",
                                        "联系人清单",         100510};

} // namespace

// Only the customer browser gets popup menus: one on the grid with separators between its entries,
// and one on the class tree.
TfrmCustomer::TfrmCustomer(QWidget *parent)
    : TPersonBrowser(PersonBook::Customers, kCustomerTexts, parent)
{
    setObjectName(QStringLiteral("TfrmCustomer"));
    pmgrid = popupMenu(advgrid, QStringLiteral("pmgrid"));
    menuItem(pmgrid, QStringLiteral("mgridsetting"), QStringLiteral("表格属性设置"),
             handler(&TfrmCustomer::mgridsettingClick));
    pmgrid->addSeparator();
    menuItem(pmgrid, QStringLiteral("mniN2"), QStringLiteral("更改选中资料分类"),
             handler(&TfrmCustomer::mniN2Click));
    pmgrid->addSeparator();
    menuItem(pmgrid, QStringLiteral("mniN5"), QStringLiteral("重新生成所有客户名称的拼音码"),
             handler(&TfrmCustomer::mniN5Click));
    pm = popupMenu(tree, QStringLiteral("pm"));
    menuItem(pm, QStringLiteral("mniN4"), QStringLiteral("删除该分类下所有资料"),
             handler(&TfrmCustomer::mniN4Click));
}

void TfrmCustomer::sbImportClick()
{
    // 100311 is the customer base right 100310 + 1, the add-and-edit right. Import needs a
    // selected class, and the rows go into that class.
    if (!permitted(100311) || !hasNode())
        return;
    const TBases node = currentNode();
    TfrmImportCustomer import(this);
    import.l_ClassID = QString::number(node.FClassID);
    import.l_ClassName = node.FName;
    ModalDialogs::exec(import);
    // The import entry is logged once the dialog closes, whatever the dialog did.
    log(QStringLiteral("批量导入客户资料"));
}

void TfrmCustomer::mgridsettingClick()
{
    // Administrators only (the opener asks); the list keeps its layout until it is filled again.
    OpenGridSetting(this, QStringLiteral("表格设置-客户资料"), QStringLiteral("picuslink"),
                    QStringLiteral("BASE"));
}

void TfrmCustomer::mniN2Click()
{
    TfrmChangeCustomerClass dialog(this);
    // Moving a row to another class uses the add-and-edit right and names the row by its column 3
    // text.
    changeClassOfRow(dialog, 100311, rowText(3));
}

void TfrmCustomer::mniN4Click()
{
    // The base handles the class kind and passes the class id to this callback, which deletes
    // every customer of that class.
    deleteAllOfNode(ClassRowKind::CustomerClass, [](Db &db, int classId) {
        DeletePeopleOfClass(db, PersonBook::Customers, classId);
    });
}

void TfrmCustomer::mniN5Click()
{
    // The base runs the rebuild function and shows the first text on success or the second on
    // failure.
    rebuildPinyin(&RebuildCustomerPinyin, QStringLiteral("成功生成所有客户名称的拼音码。"),
                  QStringLiteral("生成所有客户名称的拼音码过程发生错误！"));
}

// The staff browser adds nothing beyond its object name; its import click stays the base one.
TfrmLinker::TfrmLinker(QWidget *parent) : TPersonBrowser(PersonBook::Staff, kStaffTexts, parent)
{
    setObjectName(QStringLiteral("TfrmLinker"));
}

} // namespace vorda
