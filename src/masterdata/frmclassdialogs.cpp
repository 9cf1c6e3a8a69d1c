/*
 * Builds the class dialogs on a few shared helpers. saveClass runs a class-row save and writes its
 * log entry in one write action, and it marks a stale refusal through the caller's flag.
 * TClassNameDialog is parametrized by ClassRowKind, caption and label, and its three subclasses
 * supply only those. TSubClassDialog adds a tree of top classes that a Texts function pointer
 * fills. TChangeClassDialog leaves to its subclasses the snapshot read in FormShow (loaded_), the
 * tree filling in loadTree and the move in moveTo, which btnYESClick calls inside one write
 * action. After a refused save or move, the dialog's tree is read again with its selection kept.
 */
#include "masterdata/frmclassdialogs.h"

#include "base/DataModule.h"
#include "base/WriteAction.h"
#include "masterdata/PersonBooks.h"
#include "masterdata/ProductRecord.h"
#include "masterdata/frmmastershared.h"
#include "ui/ClassTree.h"
#include "ui/Msg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vorda {

namespace {

QPushButton *button(QDialog *owner, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromUtf8(text), owner);
    b->setObjectName(QLatin1String(name));
    return b;
}

// 确定 is the default button (Enter in the name field confirms), 取消 closes.
QHBoxLayout *buttonRow(QDialog *owner, QPushButton *&yes, QPushButton *&no)
{
    yes = button(owner, "btnYES", "确定");
    no = button(owner, "btnNO", "取消");
    yes->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(yes);
    row->addWidget(no);
    return row;
}

// Writes the class row and its log entry in one transaction; a refusal is shown with the focus
// back on the name, and `stale` set when the row or the top class read is gone or another. True
// when the row was written.
bool saveClass(QDialog *dialog, QLineEdit *name, const std::optional<ChangeLogEntry> &log,
               const std::function<ClassSaveResult(Db &)> &save, bool &stale)
{
    // saved stays false on a refusal and also when ReportErrors catches an exception.
    bool saved = false;
    ReportErrors(dialog, [&] {
        Db &db = frmData->db();
        ClassSaveResult r;
        RunWriteAction(db, [&] {
            r = save(db);
            // A refused save writes no log entry.
            if (r.outcome == ClassSaveResult::Saved)
                WriteOperationLog(db, log);
        });
        if (r.outcome != ClassSaveResult::Saved) {
            // stale is only ever set, never cleared, so the caller's flag stays true across later
            // attempts in the same dialog.
            if (r.outcome == ClassSaveResult::Stale)
                stale = true;
            Msg::info(r.message, dialog);
            name->setFocus();
            return;
        }
        saved = true;
    });
    return saved;
}

ClassTree *classTree(QWidget *owner, const char *name)
{
    auto *t = new ClassTree(owner);
    t->setObjectName(QLatin1String(name));
    t->setImageList(MasterTreeImages());
    // Node texts cannot be edited in place; only selection matters in these trees.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeepSelectionVisible(*t);
    return t;
}

QLabel *label(QWidget *owner, const char *name, const QString &text)
{
    auto *l = new QLabel(text, owner);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The row a rename acts on: the node the opener's tree read, its key and name as given.
ShownRow renamedRow(bool isNew, const QString &classId, const QString &name)
{
    // A new row has no earlier state to check, so the snapshot is empty.
    if (isNew)
        return ShownRow{};
    // Only the key and name are filled, so a rename is checked against exactly what the opener's
    // tree showed.
    TBases node;
    node.FClassID = classId.toInt();
    node.FName = name;
    return ClassRowAsRead(node);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Add or rename: the classes with a name only

TClassNameDialog::TClassNameDialog(ClassRowKind kind, const QString &caption,
                                   const QString &labelText, QWidget *parent)
    : TFormShowDialog(parent), kind_(kind), caption_(caption)
{
    setWindowTitle(caption);
    Label1 = label(this, "Label1", labelText);
    edClass = new QLineEdit(this);
    edClass->setObjectName(QStringLiteral("edClass"));
    edClass->setMinimumWidth(220);

    auto *form = new QHBoxLayout;
    form->addWidget(Label1);
    form->addWidget(edClass, 1);
    auto *main = new QVBoxLayout(this);
    main->addSpacing(8);
    main->addLayout(form);
    main->addSpacing(12);
    main->addLayout(buttonRow(this, btnYES, btnNO));
    // The dialog's size follows its layout and cannot be resized by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnYES, &QPushButton::clicked, this, &TClassNameDialog::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TClassNameDialog::btnNOClick);
}

void TClassNameDialog::FormShow()
{
    // A new class starts with an empty name field.
    if (l_IFNEW) {
        setWindowTitle(caption_ + QStringLiteral(" - 新增"));
    } else {
        edClass->setText(l_Name);
        setWindowTitle(caption_ + QStringLiteral(" - 编辑"));
    }
    edClass->setFocus();
}

void TClassNameDialog::btnYESClick()
{
    if (!saveClass(
            this, edClass, l_Log,
            [this](Db &db) {
                // Here 0 is passed where TSubClassDialog passes the chosen top class's key.
                // l_Stale is handed over by reference, so refusals mark it directly.
                return SaveClassRow(db, kind_, l_IFNEW, l_ClassID.toInt(), edClass->text(), 0,
                                    renamedRow(l_IFNEW, l_ClassID, l_Name));
            },
            l_Stale))
        return;
    // This is set only after the row and its log entry were written.
    l_IFOK = true;
    accept();
}

void TClassNameDialog::btnNOClick()
{
    reject();
}

// Each of the three name-only dialogs supplies just its row kind, caption and field label.
TfrmAddClass::TfrmAddClass(QWidget *parent)
    : TClassNameDialog(ClassRowKind::ProductMajor, QStringLiteral("产品大类"),
                       QStringLiteral("大类名称:"), parent)
{
    setObjectName(QStringLiteral("TfrmAddClass"));
}

TfrmAddCustomerClass::TfrmAddCustomerClass(QWidget *parent)
    : TClassNameDialog(ClassRowKind::CustomerClass, QStringLiteral("客户分类"),
                       QStringLiteral("分类名称:"), parent)
{
    setObjectName(QStringLiteral("TfrmAddCustomerClass"));
}

TfrmAddLinkerClass::TfrmAddLinkerClass(QWidget *parent)
    : TClassNameDialog(ClassRowKind::LinkerClass, QStringLiteral("联系人分类"),
                       QStringLiteral("分类名称:"), parent)
{
    setObjectName(QStringLiteral("TfrmAddLinkerClass"));
}

// ---------------------------------------------------------------------------------------------
// Second-level classes: name and top class

TSubClassDialog::TSubClassDialog(const Texts &texts, QWidget *parent)
    : TFormShowDialog(parent), texts_(texts)
{
    setWindowTitle(QString::fromUtf8(texts.caption));
    auto *nameLabel = label(this, "Label1", QString::fromUtf8(texts.label));
    edModel = new QLineEdit(this);
    edModel->setObjectName(QStringLiteral("edModel"));
    lhelp = label(this, "lhelp", QString::fromUtf8(texts.help));
    lhelp->setWordWrap(true);
    lhelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *heading = label(this, "Label2", QString::fromUtf8(texts.heading));
    tvproduct = classTree(this, "tvproduct");
    // The tree has a fixed size, so the help text beside it takes the remaining width.
    tvproduct->setFixedSize(200, 200);

    auto *left = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(edModel, 1);
    left->addLayout(nameRow);
    left->addSpacing(10);
    left->addWidget(lhelp, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(heading);
    right->addWidget(tvproduct);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(8);
    columns->addLayout(right);
    auto *main = new QVBoxLayout(this);
    main->addLayout(columns);
    main->addLayout(buttonRow(this, btnYES, btnNO));
    main->setSizeConstraint(QLayout::SetFixedSize);
    edModel->setMinimumWidth(200);

    connect(btnYES, &QPushButton::clicked, this, &TSubClassDialog::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TSubClassDialog::btnNOClick);
}

void TSubClassDialog::FormShow()
{
    // The top classes are read again at each show. No node is preselected, so a new class needs an
    // explicit choice.
    texts_.loadRoots(frmData->db(), *tvproduct);
    tvproduct->setCurrentItem(nullptr);
    const QString caption = QString::fromUtf8(texts_.caption);
    if (l_IFNEW) {
        setWindowTitle(caption + QStringLiteral(" - 新增"));
    } else {
        edModel->setText(l_Name);
        setWindowTitle(caption + QStringLiteral(" - 编辑"));
        // If the stored top class is no longer in the tree, nothing is selected and the save asks
        // for one.
        if (QTreeWidgetItem *node = tvproduct->findNode(l_ParentID.toInt()))
            tvproduct->setCurrentItem(node);
    }
    edModel->setFocus();
}

void TSubClassDialog::btnYESClick()
{
    // A name of only spaces is refused before any write.
    if (edModel->text().trimmed().isEmpty()) {
        Msg::info(QString::fromUtf8(texts_.emptyName), this);
        edModel->setFocus();
        return;
    }
    QTreeWidgetItem *node = tvproduct->currentItem();
    if (!node) {
        Msg::info(QString::fromUtf8(texts_.noParent), this);
        tvproduct->setFocus();
        return;
    }
    // The flag is local so the tree can be rebuilt here before l_Stale is set.
    bool stale = false;
    const bool saved = saveClass(
        this, edModel, l_Log,
        [&](Db &db) {
            // The chosen node's FClassID becomes the class's top class, so changing the selection
            // on an edit moves the class.
            return SaveClassRow(db, texts_.kind, l_IFNEW, l_ClassID.toInt(), edModel->text(),
                                ClassTreeNodeData(node).FClassID,
                                renamedRow(l_IFNEW, l_ClassID, l_Name));
        },
        stale);
    if (stale) {
        // The top classes as stored: one deleted since is no longer offered.
        l_Stale = true;
        tvproduct->rebuildKeepingCurrent([this] { texts_.loadRoots(frmData->db(), *tvproduct); });
    }
    if (!saved)
        return;
    l_IFOK = true;
    accept();
}

void TSubClassDialog::btnNOClick()
{
    reject();
}

TfrmAddModel::TfrmAddModel(QWidget *parent)
    : TSubClassDialog({ClassRowKind::ProductCategory, "产品分类", "产品分类:",
                       "请在上面输入产品分类，\n并在右边选择该分类的所属产品大类。\n\n"
                       "在编辑产品分类的时候，\n您可以重新选择产品大类，\n"
                       "将该产品分类归属到别的产品大类中。",
                       "请选择产品大类", "必须输入【产品分类】！", "必须选择【产品大类】！",
                       &LoadProductClassRoots},
                      parent)
{
    setObjectName(QStringLiteral("TfrmAddModel"));
}

// ---------------------------------------------------------------------------------------------
// Change class

TChangeClassDialog::TChangeClassDialog(const QString &treeName, QWidget *parent)
    : TFormShowDialog(parent)
{
    setWindowTitle(QStringLiteral("更改资料分类"));
    lname = label(this, "lname", QStringLiteral("资料名称："));
    auto *heading = label(this, "Label2", QStringLiteral("请选择资料类别"));
    tree = classTree(this, "tree");
    tree->setObjectName(treeName);
    // This replaces the name classTree gave the tree with the subclass's own tree name.
    tree->setFixedSize(320, 300);
    auto *main = new QVBoxLayout(this);
    main->addWidget(lname);
    main->addSpacing(6);
    main->addWidget(heading);
    main->addWidget(tree);
    main->addLayout(buttonRow(this, btnYES, btnNO));
    main->setSizeConstraint(QLayout::SetFixedSize);
    lname->setMaximumWidth(320);
    // Long record names wrap within the fixed 320-pixel width.
    lname->setWordWrap(true);

    connect(btnYES, &QPushButton::clicked, this, &TChangeClassDialog::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TChangeClassDialog::btnNOClick);
}

void TChangeClassDialog::btnYESClick()
{
    QTreeWidgetItem *node = tree->currentItem();
    if (!node) {
        Msg::info(QStringLiteral("必须选择【资料类别】！"), this);
        tree->setFocus();
        return;
    }
    // Choosing the record's own class writes all the same.
    const int classId = ClassTreeNodeData(node).FClassID;
    QString refused;
    // An exception leaves the dialog open without marking it stale, and nothing further happens
    // here.
    if (!ReportErrors(this, [&] {
            Db &db = frmData->db();
            RunWriteAction(db, [&] {
                refused = moveTo(db, classId);
                // An empty refusal means the record moved, and only then is the log entry written.
                if (refused.isEmpty())
                    WriteOperationLog(db, l_Log);
            });
        }))
        return;
    if (!refused.isEmpty()) {
        // The classes as stored: one deleted since is no longer offered.
        l_Stale = true;
        // The tree is reloaded from the database with its selection kept where the node still
        // exists.
        tree->rebuildKeepingCurrent([this] { loadTree(); });
        Msg::info(refused, this);
        return;
    }
    l_IFOK = true;
    accept();
}

void TChangeClassDialog::btnNOClick()
{
    reject();
}

TfrmChangeProductClass::TfrmChangeProductClass(QWidget *parent)
    : TChangeClassDialog(QStringLiteral("tvproduct"), parent)
{
    setObjectName(QStringLiteral("TfrmChangeProductClass"));
}

void TfrmChangeProductClass::FormShow()
{
    Db &db = frmData->db();
    Query q = db.query(QStringLiteral("select FName, FXinghao, FGuige, ") +
                           ShownRowColumns(kProductNaming) +
                           QStringLiteral(" from cqproduct where FModelID=?"),
                       {l_ItemID.toInt()});
    QString name;
    // The snapshot is cleared first, so a record not found leaves loaded_ empty and the name line
    // blank.
    loaded_ = {};
    if (q.next()) {
        // The shown name joins FName, FXinghao and FGuige with spaces, and the snapshot columns
        // start at index 3, after those three.
        name = q.text(0) + QLatin1Char(' ') + q.text(1) + QLatin1Char(' ') + q.text(2);
        loaded_ = ShownRowOf(q, kProductNaming, 3);
    }
    lname->setText(QStringLiteral("资料名称：") + name);
    loadTree();
    // No class is preselected, so even the record's current class must be chosen explicitly.
    tree->setCurrentItem(nullptr);
}

void TfrmChangeProductClass::loadTree()
{
    // The whole two-level tree, expanded.
    Db &db = frmData->db();
    LoadProductClassRoots(db, *tree);
    // Expanding is skipped when no top class exists.
    if (tree->topLevelItemCount() > 0)
        ExpandProductClassNode(db, *tree, tree->topLevelItem(0));
}

QString TfrmChangeProductClass::moveTo(Db &db, int classId)
{
    // The move acts on the snapshot FormShow read, not on the record as stored now.
    return ChangeProductClass(db, loaded_, classId);
}

TfrmChangeCustomerClass::TfrmChangeCustomerClass(QWidget *parent)
    : TChangeClassDialog(QStringLiteral("tvcustomer"), parent)
{
    setObjectName(QStringLiteral("TfrmChangeCustomerClass"));
}

void TfrmChangeCustomerClass::FormShow()
{
    Db &db = frmData->db();
    const RowNaming &naming = PersonNaming(PersonBook::Customers);
    Query q = db.query(QStringLiteral("select FName, ") + ShownRowColumns(naming) +
                           QStringLiteral(" from picuslink where FItemID=?"),
                       {l_ItemID.toInt()});
    QString name;
    loaded_ = {};
    if (q.next()) {
        name = q.text(0);
        // Customers show only FName, so their snapshot columns start at index 1.
        loaded_ = ShownRowOf(q, naming, 1);
    }
    lname->setText(QStringLiteral("资料名称：") + name);
    loadTree();
    tree->setCurrentItem(nullptr);
}

void TfrmChangeCustomerClass::loadTree()
{
    LoadCustomerClassTree(frmData->db(), *tree);
}

QString TfrmChangeCustomerClass::moveTo(Db &db, int classId)
{
    return ChangeCustomerClass(db, loaded_, classId);
}

} // namespace vorda
