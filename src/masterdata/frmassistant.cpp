/*
 * Shows the auxiliary lists and edits their entries. loadTree makes one top-level node per
 * AuxLists entry, and a node is matched back to its list by its title text. FormShow selects the
 * first node, and the currentItemChanged connection then fills the grid through tvAssistChange.
 * Row 0 of the grid is the header, and row r shows entry r-1, whose stored snapshot is pushed to
 * listed_ in the same order. Add and double-click open TfrmAddAssistant through openEditor, and
 * delete and export go through the browser's deleteListedRow and exportList. TfrmAddAssistant
 * writes the entry and the caller's log entry in one write action.
 */
#include "masterdata/frmassistant.h"

#include "base/DataModule.h"
#include "base/WriteAction.h"
#include "masterdata/frmmastershared.h"
#include "ui/ClassTree.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace vorda {

namespace {

// The auxiliary lists have no grid layout and no search: their list source stays unused.
MasterListSource noSource()
{
    return MasterListSource{};
}

} // namespace

TfrmAssistant::TfrmAssistant(QWidget *parent)
    : MasterBrowser(QStringLiteral("辅助资料"), QStringLiteral("  管理辅助资料"),
                    QStringLiteral("   辅助资料列表"), noSource(), parent)
{
    setObjectName(QStringLiteral("TfrmAssistant"));
    tree->setObjectName(QStringLiteral("tvAssist"));
    sbAdd->setObjectName(QStringLiteral("sbAddLinker"));
    sbAdd->setToolTip(QStringLiteral("新增"));
    sbDelete->setObjectName(QStringLiteral("sbdeleteLinker"));
    sbDelete->setToolTip(QStringLiteral("删除"));
    // These four inherited buttons have no use with fixed list nodes. Entries are added, deleted
    // and exported through sbAdd, sbDelete and sbexcel.
    for (QWidget *w : {static_cast<QWidget *>(sbaddclass), static_cast<QWidget *>(sbedit),
                       static_cast<QWidget *>(sbdelete), static_cast<QWidget *>(sbImport)})
        w->hide();
    setSearchVisible(false);
    // listed_ is filled in the grid's row order, so the rows keep the order they were listed in.
    advgrid->setSortOnHeaderClick(false);

    connect(tree, &QTreeWidget::currentItemChanged, this, handler(&TfrmAssistant::tvAssistChange));
    connect(sbAdd, &QToolButton::clicked, this, handler(&TfrmAssistant::sbAddLinkerClick));
    connect(sbDelete, &QToolButton::clicked, this, handler(&TfrmAssistant::sbdeleteLinkerClick));
    connect(sbexcel, &QToolButton::clicked, this, handler(&TfrmAssistant::sbexcelClick));
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        // Row 0 is the header, so a double-click on it opens nothing.
        if (row >= 1)
            run([this] { advgridDblClick(); });
    });
}

void TfrmAssistant::loadTree()
{
    // The nodes are rebuilt from AuxLists each time, and currentList finds a list again only
    // through a node's text matching a list title.
    tree->clear();
    for (const AuxList &l : AuxLists()) {
        auto *node = new QTreeWidgetItem(QStringList{QString::fromUtf8(l.title)});
        tree->addTopLevelItem(node);
    }
    // Every node shows the class image.
    tree->setImageList(MasterTreeImages());
}

void TfrmAssistant::FormShow()
{
    loadTree();
    // The topmost node: the units show at once.
    tree->setCurrentItem(tree->topLevelItem(0));
    advgrid->setFocus();
}

const AuxList *TfrmAssistant::currentList() const
{
    const QTreeWidgetItem *node = tree->currentItem();
    // Also nullptr when the node text matches no list title.
    return node ? FindAuxListByTitle(node->text(0)) : nullptr;
}

void TfrmAssistant::SetGridTitle(const AuxList &list)
{
    // A list with a non-empty third column name gets a fourth grid column for it.
    const bool third = list.third[0] != '\0';
    advgrid->setColCount(third ? 4 : 3);
    advgrid->setRowCount(1);
    for (int c = 1; c < advgrid->colCount(); ++c)
        advgrid->resetColumn(c);
    // This is the header row plus one empty row, and tvAssistChange sizes the grid afterward.
    advgrid->setRowCount(2);
    advgrid->setCells(1, 0, QStringLiteral("ID"));
    // Width 0 hides the key column, but rowText(1) still reads it for edit and delete.
    advgrid->setColWidth(1, 0);
    advgrid->setCells(2, 0, QStringLiteral("名称"));
    advgrid->setColWidth(2, 200);
    if (third) {
        advgrid->setCells(3, 0, QString::fromUtf8(list.thirdTitle));
        advgrid->setColWidth(3, 200);
    }
}

void TfrmAssistant::tvAssistChange()
{
    const AuxList *list = currentList();
    if (!list)
        return;
    const std::vector<AuxEntry> entries = LoadAuxList(frmData->db(), *list);
    DataGrid::UpdateScope update(*advgrid);
    SetGridTitle(*list);
    listed_.clear();
    // An empty list keeps one empty row under the header.
    advgrid->setRowCount(std::max<int>(2, static_cast<int>(entries.size()) + 1));
    // With three entries, rows 1 to 3 are filled, the row count is 4 and listed_ holds three
    // snapshots, listed_[r-1] belonging to row r.
    int r = 1;
    for (const AuxEntry &e : entries) {
        advgrid->setCells(0, r, QString::number(r));
        advgrid->setCells(1, r, e.id);
        advgrid->setCells(2, r, e.name);
        // The column count is above 3 only when SetGridTitle added the third column.
        if (advgrid->colCount() > 3)
            advgrid->setCells(3, r, e.third);
        listed_.push_back(e.shown);
        ++r;
    }
}

void TfrmAssistant::refresh()
{
    // The node still selected is listed again from the database.
    tvAssistChange();
}

// Precondition: a list node is current. Both callers check currentList() before calling, and list
// is dereferenced without a check.
void TfrmAssistant::openEditor(bool isNew)
{
    const AuxList *list = currentList();
    const QString title = QString::fromUtf8(list->title);
    const QString action = isNew ? QStringLiteral("新增辅助资料") : QStringLiteral("编辑辅助资料");
    TfrmAddAssistant dialog(this);
    dialog.l_IFNEW = isNew;
    dialog.l_Title = title;
    dialog.l_Table = QLatin1String(list->table);
    dialog.l_Log = logEntry(action, title);
    const auto show = [&] { return ModalDialogs::exec(dialog) == QDialog::Accepted; };
    // The list is read again however the dialog ended, and a dialog left without saving is
    // logged on its own; a row gone since opens none.
    bool shown = isNew;
    bool saved = false;
    if (isNew) {
        saved = show();
        refresh();
    } else {
        // The dialog is filled from the current row: column 1 is the key, 2 the name and 3 the
        // third value when the list has one.
        dialog.l_ItemID = rowText(1);
        dialog.l_Name = rowText(2);
        if (list->third[0] != '\0')
            dialog.l_Stock = rowText(3);
        dialog.l_Listed = listedRow();
        saved = editListedRow(
            AuxListNaming(*list),
            [&] {
                shown = true;
                return show();
            },
            true);
    }
    // A saved dialog already wrote l_Log in its own transaction, so only an unsaved dialog is
    // logged here.
    if (shown && !saved)
        log(action, title);
}

void TfrmAssistant::sbAddLinkerClick()
{
    // Adding and editing share one permission code; delete and export check their own.
    if (!permitted(100911) || !currentList())
        return;
    openEditor(true);
}

void TfrmAssistant::advgridDblClick()
{
    // The one empty row under the header of an empty list has no key, so a double-click on it
    // opens nothing.
    if (!permitted(100911) || !currentList() || rowText(1).isEmpty())
        return;
    openEditor(false);
}

void TfrmAssistant::sbdeleteLinkerClick()
{
    if (!permitted(100912))
        return;
    const AuxList *list = currentList();
    const QString id = rowText(1);
    if (!list || id.isEmpty())
        return;
    const QString title = QString::fromUtf8(list->title);
    const QString name = rowText(2);
    // The confirmation names the list and the entry. The deleter receives the row as listed, and
    // "title-name" is the log detail.
    deleteListedRow(
        AuxListNaming(*list),
        QStringLiteral("确实要删除") + title + QStringLiteral("【") + name +
            QStringLiteral("】吗？"),
        QStringLiteral("删除辅助资料"), title + QLatin1Char('-') + name,
        [list](Db &db, const ShownRow &listed) { return DeleteAuxEntry(db, *list, listed); });
}

void TfrmAssistant::sbexcelClick()
{
    if (!permitted(100913))
        return;
    const AuxList *list = currentList();
    // Export still runs with no list selected, and passes an empty title.
    exportList(QStringLiteral("辅助资料"), QStringLiteral("导出辅助资料"),
               list ? QString::fromUtf8(list->title) : QString());
}

// ---------------------------------------------------------------------------------------------

TfrmAddAssistant::TfrmAddAssistant(QWidget *parent) : TFormShowDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAddAssistant"));
    auto *nameLabel = new QLabel(QStringLiteral("名称:"), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    nameLabel->setGeometry(16, 18, 70, 22);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setGeometry(90, 16, 190, 24);
    lstock = new QLabel(QStringLiteral("所属仓库:"), this);
    lstock->setObjectName(QStringLiteral("lstock"));
    lstock->setGeometry(16, 52, 70, 22);
    edstock = new QComboBox(this);
    edstock->setObjectName(QStringLiteral("edstock"));
    edstock->setEditable(false);
    edstock->setGeometry(90, 50, 190, 24);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 86, 284, 2);
    btnYES = new QPushButton(QStringLiteral("确定"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    // As the default button, 确定 confirms on Enter in the name field.
    btnYES->setDefault(true);
    btnYES->setGeometry(124, 97, 75, 26);
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    btnNO->setGeometry(206, 97, 75, 26);
    // This size fits the third-value row. FormShow shrinks the dialog when the list has none.
    setFixedSize(300, 150);

    connect(btnYES, &QPushButton::clicked, this, &TfrmAddAssistant::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmAddAssistant::btnNOClick);
}

void TfrmAddAssistant::FormShow()
{
    setWindowTitle(l_Title);
    const AuxList *list = FindAuxListByTable(l_Table);
    const QString third = list ? QLatin1String(list->third) : QString();
    // Warehouses come from the database with nothing preselected (index -1), while the fixed types
    // preselect the first.
    if (third == QLatin1String("FStock")) {
        lstock->setText(QString::fromUtf8(list->thirdLabel));
        edstock->clear();
        edstock->addItems(WarehouseNames(frmData->db()));
        edstock->setCurrentIndex(-1);
    } else if (third == QLatin1String("FType")) {
        lstock->setText(QString::fromUtf8(list->thirdLabel));
        edstock->clear();
        edstock->addItems(WarehouseTypes());
        edstock->setCurrentIndex(0);
    }
    if (l_IFNEW) {
        setWindowTitle(l_Title + QStringLiteral(" - 新增"));
    } else {
        edName->setText(l_Name);
        // findText gives -1 when l_Stock is not offered, which leaves the combo box empty.
        edstock->setCurrentIndex(edstock->findText(l_Stock, Qt::MatchExactly));
        setWindowTitle(l_Title + QStringLiteral(" - 编辑"));
    }
    // Without a third value, the bevel and buttons move up 34 pixels (86 to 52, 97 to 63) and the
    // height drops from 150 to 118.
    if (third.isEmpty()) {
        lstock->hide();
        edstock->hide();
        Bevel1->move(Bevel1->x(), 52);
        btnYES->move(btnYES->x(), 63);
        btnNO->move(btnNO->x(), 63);
        setFixedSize(width(), 118);
    }
    edName->setFocus();
}

void TfrmAddAssistant::btnYESClick()
{
    ReportErrors(this, [this] {
        // Only the six lists are ever written.
        const AuxList *list = FindAuxListByTable(l_Table);
        if (!list)
            throw std::invalid_argument("unknown auxiliary list");
        Db &db = frmData->db();
        AuxSaveResult r;
        // The log is written only with a saved entry, inside the same write action.
        RunWriteAction(db, [&] {
            r = SaveAuxEntry(db, *list, l_IFNEW, l_ItemID.toInt(), edName->text(),
                             edstock->currentText(), l_Listed);
            if (r.outcome == AuxSaveResult::Saved)
                WriteOperationLog(db, l_Log);
        });
        // On a refusal the dialog stays open with the input kept. A missing type puts the focus on
        // the combo box, and any other refusal on the name.
        if (r.outcome != AuxSaveResult::Saved) {
            Msg::info(r.message, this);
            if (r.outcome == AuxSaveResult::NoType)
                edstock->setFocus();
            else
                edName->setFocus();
            return;
        }
        accept();
    });
}

void TfrmAddAssistant::btnNOClick()
{
    reject();
}

} // namespace vorda
