/*
 * Builds the product browser body, used both as the MDI browser and, in picker mode, inside the
 * product picker. The constructor renames and adds widgets on top of MasterBrowser and routes
 * every button and menu item through handler() or run(). Product adds and edits go through
 * openEditor, which shows TfrmAddGuige on the selected node. Category adds, edits and deletes go
 * through categoryDialog and afterCategoryDialog, and the tree is rebuilt only after a save or a
 * refusal. In picking mode, a double-click or Enter in the list goes to pickCurrent, which emits
 * WM_ADDPRODUCT.
 */
#include "masterdata/frmproduct.h"

#include "base/DataModule.h"
#include "db/frmgridsetting.h"
#include "masterdata/ProductCatalog.h"
#include "masterdata/ProductRecord.h"
#include "masterdata/frmaddguige.h"
#include "masterdata/frmclassdialogs.h"
#include "masterdata/frmmastershared.h"
#include "ui/ClassTree.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace vorda {

namespace {

// The toggle's text names what its next click does: "展开" means the tree is shown collapsed, and
// "收起" means it is shown expanded.
const char *const kExpandText = "展开";
const char *const kCollapseText = "收起";

// What a category dialog came to: it saved, and whether it found a class changed elsewhere.
struct DialogOutcome {
    // True when the dialog's l_IFOK was set, meaning it saved.
    bool saved = false;
    // Taken from the dialog's l_Stale, which it sets when the class it edited was changed
    // elsewhere.
    bool stale = false;
};

// Shows a category dialog prepared by `setup`.
template <class Dialog, class Setup> DialogOutcome categoryDialog(QWidget *owner, Setup setup)
{
    // The dialog is built on the stack and owned by `owner`; both flags are read after exec
    // returns, before it is destroyed.
    Dialog dialog(owner);
    setup(dialog);
    ModalDialogs::exec(dialog);
    return {dialog.l_IFOK, dialog.l_Stale};
}

} // namespace

// Only the caption depends on the mode; both modes share the list source and the list title.
TfrmProduct::TfrmProduct(QWidget *parent, Mode mode)
    : MasterBrowser(QStringLiteral("产品库"),
                    mode == Mode::Picker ? QStringLiteral("  选择产品资料")
                                         : QStringLiteral("  管理产品资料"),
                    QStringLiteral("   产品资料列表 "), ProductListSource(), parent),
      mode_(mode)
{
    // The picker and the browser get different object names for the same body.
    setObjectName(mode == Mode::Picker ? QStringLiteral("productbrowser")
                                       : QStringLiteral("TfrmProduct"));
    tree->setObjectName(QStringLiteral("tvproduct"));
    sbAdd->setObjectName(QStringLiteral("sbAddGuige"));
    sbDelete->setObjectName(QStringLiteral("sbdeleteGuige"));

    sbaddclass->setToolTip(QStringLiteral("新增大类"));
    sbaddmodel = makeButton(QStringLiteral("sbaddmodel"), QString(), QStringLiteral("新增分类"),
                            QStyle::SP_FileDialogNewFolder);
    classButtons()->insertWidget(1, sbaddmodel);
    sbedit->setToolTip(QStringLiteral("编辑"));
    sbdelete->setToolTip(QStringLiteral("删除"));
    // The toggle starts as "收起", so loadTree leaves the first load expanded.
    sbtvce = makeButton(QStringLiteral("sbtvce"), QString::fromUtf8(kCollapseText), QString(),
                        QStyle::SP_ArrowDown);
    sbtvce->setToolButtonStyle(Qt::ToolButtonTextOnly);
    classButtons()->addWidget(sbtvce);

    sbImport->setText(QStringLiteral("批量导入 -  产品资料"));
    sbImport->setToolTip(QStringLiteral("批量导入产品资料"));
    sbImport->setAutoDefault(false);
    // Shown once the product import is part of the program; the picker never has one.
    sbImport->setVisible(mode == Mode::Browser && ProductImportAvailable());

    sbAddGuige->setToolTip(QStringLiteral("新增产品"));
    sbdeleteGuige->setToolTip(QStringLiteral("删除产品"));
    if (mode == Mode::Picker) {
        // The picker's product buttons carry their hints only.
        for (QToolButton *b : {sbAdd, sbDelete, sbexcel}) {
            b->setText(QString());
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    }
    edsearch->setToolTip(QStringLiteral(
        "可输入: 产品编码、产品描述、产品名称或规格. 如果有多个条件, 请使用空格分隔."));

    // In picker mode pm and pmgrid stay null, so the picker has no popup menus.
    if (mode == Mode::Browser)
        buildMenus();
    // Lets eventFilter catch Enter and Escape in the list while picking.
    advgrid->installEventFilter(this);

    connect(tree, &QTreeWidget::currentItemChanged, this, handler(&TfrmProduct::tvproductChange));
    connect(sbAdd, &QToolButton::clicked, this, handler(&TfrmProduct::sbAddGuigeClick));
    connect(sbDelete, &QToolButton::clicked, this, handler(&TfrmProduct::sbdeleteGuigeClick));
    connect(sbexcel, &QToolButton::clicked, this, handler(&TfrmProduct::sbexcelClick));
    connect(sbaddclass, &QToolButton::clicked, this, handler(&TfrmProduct::sbaddclassClick));
    connect(sbaddmodel, &QToolButton::clicked, this, handler(&TfrmProduct::sbaddmodelClick));
    connect(sbedit, &QToolButton::clicked, this, handler(&TfrmProduct::sbeditClick));
    connect(sbdelete, &QToolButton::clicked, this, handler(&TfrmProduct::sbdeleteClick));
    connect(sbtvce, &QToolButton::clicked, this, handler(&TfrmProduct::sbtvceClick));
    connect(sbImport, &QPushButton::clicked, this, handler(&TfrmProduct::sbImportClick));
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        // Row 0 is the title row, so a double-click on it does nothing.
        if (row >= 1)
            run([this] { advgridDblClick(); });
    });
}

void TfrmProduct::buildMenus()
{
    pm = popupMenu(tree, QStringLiteral("pm"));
    for (const BulkUnit &u : kBulkUnits) {
        const QString item = QLatin1String(u.item);
        // Each unit gets its own menu item, named by u.item. The click passes that name to
        // bulkUnitClick, which looks the unit up again in kBulkUnits.
        menuItem(pm, item, QStringLiteral("批量更改计量单位: ") + QString::fromUtf8(u.unit),
                 [this, item] { run([this, &item] { bulkUnitClick(item); }); });
    }
    pm->addSeparator();
    menuItem(pm, QStringLiteral("N2"), QStringLiteral("批量更改产品名称"),
             handler(&TfrmProduct::N2Click));
    pm->addSeparator();
    menuItem(pm, QStringLiteral("mniN4"), QStringLiteral("删除该分类下所有资料"),
             handler(&TfrmProduct::mniN4Click));

    pmgrid = popupMenu(advgrid, QStringLiteral("pmgrid"));
    menuItem(pmgrid, QStringLiteral("mgridsetting"), QStringLiteral("表格属性设置"),
             handler(&TfrmProduct::mgridsettingClick));
    pmgrid->addSeparator();
    menuItem(pmgrid, QStringLiteral("mniN6"), QStringLiteral("更改选中资料分类"),
             handler(&TfrmProduct::mniN6Click));
    pmgrid->addSeparator();
    menuItem(pmgrid, QStringLiteral("mniN8"), QStringLiteral("重新生成所有产品名称的拼音码"),
             handler(&TfrmProduct::mniN8Click));
}

void TfrmProduct::loadTree()
{
    Db &db = frmData->db();
    // Loads the root classes and then the children of the first root only.
    LoadProductClassRoots(db, *tree);
    if (tree->topLevelItemCount() > 0)
        ExpandProductClassNode(db, *tree, tree->topLevelItem(0));
    // The expander opens every major category; the tree stays as the toggle says.
    if (sbtvce->text() == QString::fromUtf8(kExpandText))
        tree->collapseAll();
}

void TfrmProduct::FormShow()
{
    loadTree();
    // With a preset search, the title shows the usage hint and the search runs instead of
    // selecting a node.
    if (!l_SQLSTR.isEmpty()) {
        ptitle->setText(mode_ == Mode::Picker
                            ? QStringLiteral("   产品资料列表 (操作方法:双击某个产品进行选择)")
                            : QStringLiteral("   产品资料列表 (操作方法:双击产品)"));
        edsearch->setText(l_SQLSTR);
        search();
    } else if (nodeCount() > 1) {
        // Otherwise the first top-level node is made current, which through tvproductChange lists
        // its products.
        tree->setCurrentItem(tree->topLevelItem(0));
    }
    advgrid->setFocus();
}

bool TfrmProduct::eventFilter(QObject *watched, QEvent *event)
{
    // Enter and Escape are taken over only while l_Select is true; otherwise every key goes on to
    // MasterBrowser.
    if (watched == advgrid && event->type() == QEvent::KeyPress && l_Select) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pickCurrent();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // The window the list lives in: the picker, or the browser's MDI child.
            QWidget *w = this;
            // Walks up the parents until it reaches a top-level window or an MDI subwindow. That
            // widget is closed, so Escape closes the picker dialog or the browser's MDI child.
            while (!w->isWindow() && !qobject_cast<QMdiSubWindow *>(w) && w->parentWidget())
                w = w->parentWidget();
            w->close();
            return true;
        }
    }
    return MasterBrowser::eventFilter(watched, event);
}

void TfrmProduct::pickCurrent()
{
    bool ok = false;
    // An empty or non-numeric key fails toInt (for example "" gives ok == false), so such a row
    // emits nothing.
    const int id = currentKey().toInt(&ok);
    if (ok)
        emit WM_ADDPRODUCT(id);
}

void TfrmProduct::tvproductChange()
{
    listNode();
}

void TfrmProduct::sbsearchClick()
{
    search();
}

void TfrmProduct::showTreeExpanded(bool expanded)
{
    if (expanded)
        tree->expandAll();
    else
        tree->collapseAll();
    sbtvce->setText(QString::fromUtf8(expanded ? kCollapseText : kExpandText));
}

void TfrmProduct::rebuildTree(bool expanded)
{
    rebuildTree();
    showTreeExpanded(expanded);
}

void TfrmProduct::afterCategoryDialog(bool saved, bool stale, bool expanded)
{
    // A save rebuilds the tree in the expansion the dialog asks for. A stale class alone rebuilds
    // it with the base rebuildTree, which leaves the expansion as it was. With neither, the tree
    // is not touched.
    if (saved)
        rebuildTree(expanded);
    else if (stale)
        rebuildTree();
}

bool TfrmProduct::openEditor(const QString &modelId, const ChangeLogEntry &log)
{
    const TBases node = currentNode();
    TfrmAddGuige editor(this);
    // The key "0" marks a new product. The product's class, both id and name, comes from the node
    // currently selected in the tree.
    editor.l_IFNEW = modelId == QLatin1String("0");
    editor.l_ModelID = modelId;
    editor.l_ClassID = QString::number(node.FClassID);
    editor.l_ClassName = node.FName;
    editor.l_Log = log;
    ModalDialogs::exec(editor);
    return editor.l_IFOK;
}

void TfrmProduct::sbAddGuigeClick()
{
    // Right 100011 guards every add and edit handler here, and a node must be selected because the
    // editor takes its class from it.
    if (!permitted(100011) || !hasNode())
        return;
    // The list is read again only when the editor saved.
    if (openEditor(QStringLiteral("0"), logEntry(QStringLiteral("新增产品"))))
        refresh();
}

void TfrmProduct::advgridDblClick()
{
    if (l_Select) {
        pickCurrent();
        return;
    }
    editProduct();
}

void TfrmProduct::editProduct()
{
    if (!permitted(100011) || !hasNode())
        return;
    const QString id = currentKey();
    if (id.isEmpty())
        return;
    // The entry names the product as saved, read in the save's transaction.
    ChangeLogEntry log = logEntry(QStringLiteral("编辑产品"));
    const int modelId = id.toInt();
    // The log text is computed from the database inside the save's transaction, so it reflects the
    // saved product rather than the one loaded.
    log.memoAfterChange = [modelId](Db &db) { return ProductLogTexts(db, modelId); };
    editListedRow(kProductNaming, [&] { return openEditor(id, log); });
}

void TfrmProduct::sbdeleteGuigeClick()
{
    if (!permitted(100012) || !hasNode())
        return;
    if (currentKey().isEmpty())
        return;
    // The texts of list columns 4 to 6 name the product in both the question and the log entry.
    const QString texts = rowTexts({4, 5, 6});
    deleteListedRow(kProductNaming,
                    QStringLiteral("确实要删除产品【") + texts + QStringLiteral("】吗？"),
                    QStringLiteral("删除产品"), texts, &DeleteProduct);
}

void TfrmProduct::sbaddclassClick()
{
    if (!permitted(100011))
        return;
    const DialogOutcome o = categoryDialog<TfrmAddClass>(this, [this](TfrmAddClass &d) {
        d.l_IFNEW = true;
        d.l_Log = logEntry(QStringLiteral("新增产品大类"));
    });
    // Adding or editing a major class leaves the rebuilt tree collapsed; the category dialogs
    // below leave it expanded.
    afterCategoryDialog(o.saved, o.stale, false);
}

void TfrmProduct::sbaddmodelClick()
{
    if (!permitted(100011))
        return;
    const DialogOutcome o = categoryDialog<TfrmAddModel>(this, [this](TfrmAddModel &d) {
        d.l_IFNEW = true;
        d.l_Log = logEntry(QStringLiteral("新增产品分类"));
    });
    afterCategoryDialog(o.saved, o.stale, true);
}

void TfrmProduct::sbeditClick()
{
    if (!permitted(100011) || !hasNode())
        return;
    const TBases node = currentNode();
    // A node with parent 0 is a major class and is edited with TfrmAddClass; any other node is a
    // category and also passes its parent to TfrmAddModel.
    if (node.FParentID == 0) {
        const DialogOutcome o = categoryDialog<TfrmAddClass>(this, [this, &node](TfrmAddClass &d) {
            d.l_IFNEW = false;
            d.l_ClassID = QString::number(node.FClassID);
            d.l_Name = node.FName;
            d.l_Log = logEntry(QStringLiteral("编辑产品大类"), node.FName);
        });
        afterCategoryDialog(o.saved, o.stale, false);
        return;
    }
    const DialogOutcome o = categoryDialog<TfrmAddModel>(this, [this, &node](TfrmAddModel &d) {
        d.l_IFNEW = false;
        d.l_ClassID = QString::number(node.FClassID);
        d.l_ParentID = QString::number(node.FParentID);
        d.l_Name = node.FName;
        d.l_Log = logEntry(QStringLiteral("编辑产品分类"), node.FName);
    });
    afterCategoryDialog(o.saved, o.stale, true);
}

void TfrmProduct::sbdeleteClick()
{
    if (!permitted(100012) || !hasNode())
        return;
    const TBases node = currentNode();
    const bool major = node.FParentID == 0;
    QString question;
    // The picker's questions say "产品大类/产品分类", and the browser's say "大类/分类".
    if (mode_ == Mode::Picker)
        question =
            major ? QStringLiteral("确实要删除产品大类【") : QStringLiteral("确实要删除产品分类【");
    else
        question = major ? QStringLiteral("确实要删除大类【") : QStringLiteral("确实要删除分类【");
    Db &db = frmData->db();
    const RowNaming &naming = ClassRowNaming(ClassRowKind::ProductMajor);
    // Nothing is asked about a node that is no longer the class the tree read.
    QString refused = ShownRowRefusal(db, naming, ClassRowAsRead(node), RowAct::Delete);
    if (refused.isEmpty()) {
        if (!Msg::ask(question + node.FName + QStringLiteral("】吗？"), this))
            return;
        writeLogged(QStringLiteral("删除产品分类"), node.FName, [&](Db &writer) {
            // The refusal text from DeleteProductClass replaces the empty one. The lambda returns
            // whether the delete went through, and passes that result back to writeLogged.
            refused = DeleteProductClass(writer, node, mode_ == Mode::Browser);
            return refused.isEmpty();
        });
    }
    if (!refused.isEmpty()) {
        // A node no longer the class read shows what is stored; a rule keeps the tree as it is.
        if (!ShownRowRefusal(db, naming, ClassRowAsRead(node), RowAct::Delete).isEmpty())
            rebuildTree(true);
        Msg::info(refused, this);
        return;
    }
    rebuildTree(true);
}

void TfrmProduct::sbtvceClick()
{
    // Expands when the toggle reads "展开" and collapses otherwise, then flips the text.
    showTreeExpanded(sbtvce->text() == QString::fromUtf8(kExpandText));
}

void TfrmProduct::sbexcelClick()
{
    if (!permitted(100013))
        return;
    exportList(QStringLiteral("产品列表"), QStringLiteral("导出产品资料"));
}

void TfrmProduct::sbImportClick()
{
    if (!permitted(100011) || !hasNode())
        return;
    const TBases node = currentNode();
    OpenProductImport(this, QString::number(node.FClassID), node.FName);
    // The log entry is written after the import window returns, whatever the import did.
    log(QStringLiteral("批量导入产品资料"));
}

void TfrmProduct::bulkUnitClick(const QString &item)
{
    if (!hasNode())
        return;
    QString unit;
    for (const BulkUnit &u : kBulkUnits)
        if (item == QLatin1String(u.item))
            unit = QString::fromUtf8(u.unit);
    // A menu item name not found in kBulkUnits leaves unit empty, and nothing happens.
    if (unit.isEmpty())
        return;
    const TBases node = currentNode();
    if (!Msg::ask(QStringLiteral("产品分类【") + node.FName +
                      QStringLiteral("】下所有产品的计量单位将被更改为【") + unit +
                      QStringLiteral("】，确认继续吗？"),
                  this))
        return;
    // Changes the unit of every product in the class, then relists the node so the list shows the
    // new unit.
    SetUnitOfClass(frmData->db(), node.FClassID, unit);
    listNode();
}

void TfrmProduct::N2Click()
{
    if (!hasNode())
        return;
    QString typed;
    if (!Msg::input(QStringLiteral("提示"), QStringLiteral("请输入产品名称     "), typed, this))
        return;
    // Input is trimmed, so text made only of spaces counts as empty. Empty input asks the clearing
    // question, and confirming it sets every product name to "".
    const QString v = typed.trimmed();
    const TBases node = currentNode();
    const QString question =
        v.isEmpty() ? QStringLiteral("你没有输入任何文字，产品分类【") + node.FName +
                          QStringLiteral("】下所有产品的产品名称将被清空，确认继续吗？")
                    : QStringLiteral("产品分类【") + node.FName +
                          QStringLiteral("】下所有产品的产品名称将被更改为【") + v +
                          QStringLiteral("】，确认继续吗？");
    if (!Msg::ask(question, this))
        return;
    SetDescriptionOfClass(frmData->db(), node.FClassID, v);
    listNode();
}

void TfrmProduct::mniN4Click()
{
    deleteAllOfNode(ClassRowKind::ProductCategory, &DeleteProductsOfClass);
}

void TfrmProduct::mgridsettingClick()
{
    // Administrators only (the opener asks); the list keeps its layout until it is filled again.
    OpenGridSetting(this, QStringLiteral("表格设置-产品资料"), QStringLiteral("cqproduct"),
                    QStringLiteral("BASE"));
}

void TfrmProduct::mniN6Click()
{
    TfrmChangeProductClass dialog(this);
    // The dialog is given right 100011 and the texts of columns 4 to 6 to name the row being
    // moved.
    changeClassOfRow(dialog, 100011, rowTexts({4, 5, 6}));
}

void TfrmProduct::mniN8Click()
{
    rebuildPinyin(&RebuildProductPinyin, QStringLiteral("成功生成所有产品名称的拼音码。"),
                  QStringLiteral("生成所有产品名称的拼音码过程发生错误！"));
}

} // namespace vorda
