/*
 * Builds the window body the master-data browsers share: a styled header with a keyword search,
 * and a splitter with the class tree and its toolbar on the left and a titled, read-only grid on
 * the right. The first show loads the tree through the derived loadTree() and may select the top
 * node. listNode, search and refresh all fill the grid through fillList, which also records each
 * row read in listed_, so deletes and edits act on the row as it was read. Changes go through
 * writeLogged, so a change and its log entry share one transaction.
 */
#include "masterdata/frmmasterbrowser.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "masterdata/frmclassdialogs.h"
#include "masterdata/frmmastershared.h"
#include "ui/ClassTree.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/GridLayout.h"
#include "ui/ListedRows.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// The selectors match the object names given to the header frame and the title label below;
// renaming either object drops its styling.
const char *const kHeaderStyle =
    "#pheader { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dbe8f7, "
    "stop:1 #b8cfee); border-bottom: 1px solid #8fa9cf; }";
const char *const kTitleStyle =
    "#ptitle { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6f9, "
    "stop:1 #dfe4ec); border: 1px solid #b9c2cf; color: #1c3b6e; }";

// Enter in the search box presses the search button.
class SearchKeys : public QObject {
public:
    SearchKeys(QObject *parent, std::function<void()> onEnter)
        : QObject(parent), onEnter_(std::move(onEnter))
    {
    }
    // Both Return and keypad Enter fire the callback. Returning true consumes the key so the line
    // edit never sees it, and every other event passes on unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onEnter_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onEnter_;
};

} // namespace

MasterBrowser::MasterBrowser(const QString &caption, const QString &header,
                             const QString &listTitle, const MasterListSource &source,
                             QWidget *parent)
    : QWidget(parent), caption_(caption), source_(source)
{
    setWindowTitle(caption);

    // Header panel across the top, with the search at its right.
    auto *pheader = new QFrame(this);
    pheader->setObjectName(QStringLiteral("pheader"));
    pheader->setStyleSheet(QLatin1String(kHeaderStyle));
    pheader->setFixedHeight(44);
    lheader = new QLabel(header, pheader);
    lheader->setObjectName(QStringLiteral("lheader"));
    QFont big = lheader->font();
    // The header font is 1.3 times the inherited size, so 9pt becomes 11.7pt.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    lheader->setFont(big);
    lsearch = new QLabel(QStringLiteral("搜索:"), pheader);
    lsearch->setObjectName(QStringLiteral("lsearch"));
    edsearch = new QLineEdit(pheader);
    edsearch->setObjectName(QStringLiteral("edsearch"));
    edsearch->setFixedWidth(220);
    sbsearch = new QToolButton(pheader);
    sbsearch->setObjectName(QStringLiteral("sbsearch"));
    sbsearch->setToolTip(QStringLiteral("搜索"));
    sbsearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    auto *headerRow = new QHBoxLayout(pheader);
    headerRow->setContentsMargins(8, 4, 8, 4);
    headerRow->addWidget(lheader);
    headerRow->addStretch();
    headerRow->addWidget(lsearch);
    headerRow->addWidget(edsearch);
    headerRow->addWidget(sbsearch);

    // Left: class toolbar, tree, import button.
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("pleft"));
    // Created without a parent; it is owned once addLayout below places it in the left column.
    classButtons_ = new QHBoxLayout;
    classButtons_->setSpacing(2);
    sbaddclass = makeButton(QStringLiteral("sbaddclass"), QString(), QString(),
                            QStyle::SP_FileDialogNewFolder);
    sbedit = makeButton(QStringLiteral("sbedit"), QString(), QString(),
                        QStyle::SP_FileDialogDetailedView);
    sbdelete = makeButton(QStringLiteral("sbdelete"), QString(), QString(),
                          QStyle::SP_DialogDiscardButton);
    classButtons_->addWidget(sbaddclass);
    classButtons_->addWidget(sbedit);
    classButtons_->addWidget(sbdelete);
    classButtons_->addStretch();
    tree = new ClassTree(left);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setImageList(MasterTreeImages());
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeepSelectionVisible(*tree);
    sbImport = new QPushButton(left);
    sbImport->setObjectName(QStringLiteral("sbImport"));
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(2);
    leftColumn->addLayout(classButtons_);
    leftColumn->addWidget(tree, 1);
    leftColumn->addWidget(sbImport);

    // Right: title panel with the list's buttons, and the list.
    auto *right = new QWidget(this);
    ptitle = new QLabel(listTitle, right);
    ptitle->setObjectName(QStringLiteral("ptitle"));
    ptitle->setStyleSheet(QLatin1String(kTitleStyle));
    ptitle->setFixedHeight(30);
    // The layout sits on the label itself, so the buttons appear inside the title bar, pushed to
    // the right by the leading stretch.
    titleButtons_ = new QHBoxLayout(ptitle);
    titleButtons_->setContentsMargins(4, 1, 4, 1);
    titleButtons_->setSpacing(2);
    titleButtons_->addStretch();
    sbAdd =
        makeButton(QStringLiteral("sbAdd"), QStringLiteral("新增"), QString(), QStyle::SP_FileIcon);
    sbDelete = makeButton(QStringLiteral("sbDelete"), QStringLiteral("删除"), QString(),
                          QStyle::SP_TrashIcon);
    sbexcel = makeButton(QStringLiteral("sbexcel"), QStringLiteral("导出"),
                         QStringLiteral("导出EXCEL"), QStyle::SP_DialogSaveButton);
    // makeButton parents these to the browser; addWidget reparents them into the title label.
    for (QToolButton *b : {sbAdd, sbDelete, sbexcel}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        titleButtons_->addWidget(b);
    }
    advgrid = new DataGrid(right);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    // Whole-row selection is what row() and rowText rely on when an action reads the current row.
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setSortOnHeaderClick(true);
    KeepSelectionVisible(*advgrid);
    ShowCutOffHints(*advgrid);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(ptitle);
    rightColumn->addWidget(advgrid, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitter"));
    split->addWidget(left);
    split->addWidget(right);
    // Only the list column takes extra width when the window grows; 210/800 is just the starting
    // split.
    split->setStretchFactor(1, 1);
    split->setSizes({210, 800});

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);
    main->addWidget(pheader);
    main->addWidget(split, 1);

    // The filter is parented to the line edit and dies with it. Enter clicks sbsearch, so both
    // ways of searching reach the same run-wrapped search().
    edsearch->installEventFilter(new SearchKeys(edsearch, [this] { edsearchKeyPress(); }));
    connect(sbsearch, &QToolButton::clicked, this, [this] { run([this] { search(); }); });
}

QToolButton *MasterBrowser::makeButton(const QString &name, const QString &text,
                                       const QString &hint, int standardIcon)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // The int is cast back to QStyle::StandardPixmap, so callers must pass a value of that enum.
    b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon)));
    return b;
}

QMenu *MasterBrowser::popupMenu(QAbstractScrollArea *view, const QString &name)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in viewport coordinates, so it is mapped from the viewport. The menu is
    // the connection's context, so the connection ends when the menu is destroyed.
    connect(view, &QWidget::customContextMenuRequested, menu,
            [view, menu](const QPoint &p) { menu->popup(view->viewport()->mapToGlobal(p)); });
    return menu;
}

QAction *MasterBrowser::menuItem(QMenu *menu, const QString &name, const QString &text,
                                 const std::function<void()> &slot)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    // The browser is the context object, so the slot is disconnected when the browser is
    // destroyed.
    connect(a, &QAction::triggered, this, slot);
    return a;
}

void MasterBrowser::setSearchVisible(bool on)
{
    lsearch->setVisible(on);
    edsearch->setVisible(on);
    sbsearch->setVisible(on);
}

void MasterBrowser::edsearchKeyPress()
{
    // Clicking rather than calling search() keeps Enter identical to the button, including error
    // reporting through run().
    sbsearch->click();
}

void MasterBrowser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // shown_ limits FormShow to the first show; showing the window again after hiding it does not
    // reload the tree.
    if (!shown_) {
        shown_ = true;
        run([this] { FormShow(); });
    }
}

void MasterBrowser::FormShow()
{
    loadTree();
    // With a single node (nodeCount() == 1) nothing is selected, so the list stays empty until the
    // user picks the node.
    if (nodeCount() > 1 && tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    advgrid->setFocus();
}

bool MasterBrowser::run(const std::function<void()> &handler)
{
    return ReportErrors(this, handler);
}

void MasterBrowser::fillList(const ListStatement &statement)
{
    Db &db = frmData->db();
    Query q = db.query(statement.sql, statement.params);
    // Cleared before reading, so listed_ holds only the rows of this statement; the callback adds
    // one entry per record the grid takes.
    listed_.clear();
    FillGridFromDataset(db, *advgrid, q, source_.gridKey, [&](const Query &record) {
        listed_.push_back(ShownRowOf(record, source_.naming, statement.shownFrom));
    });
    // Index -1 removes the sort arrow, because freshly read rows are in query order and not sorted
    // by any column.
    advgrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void MasterBrowser::listNode()
{
    // Emptying the box first makes a later refresh() list the node again rather than repeat an old
    // search.
    edsearch->clear();
    if (!hasNode())
        return;
    fillList(MasterNodeListSql(frmData->db(), source_, currentNode().FClassID));
}

void MasterBrowser::rebuildTree()
{
    // loadTree runs inside rebuildKeepingCurrent so the previous node can be found again
    // afterwards. When none is current, the grid is emptied.
    tree->rebuildKeepingCurrent([this] { loadTree(); });
    if (!hasNode())
        listNothing();
}

void MasterBrowser::listNothing()
{
    edsearch->clear();
    listed_.clear();
    // Updates are batched while the rows go. The grid is left with two rows: row 0 and one empty
    // row 1.
    DataGrid::UpdateScope update(*advgrid);
    advgrid->clearRows(1, advgrid->rowCount() - 1);
    advgrid->setRowCount(2);
}

void MasterBrowser::search()
{
    const std::optional<ListStatement> s =
        MasterSearchSql(frmData->db(), source_, edsearch->text());
    // An empty optional leaves the list and the focus as they were.
    if (!s)
        return;
    fillList(*s);
    advgrid->setFocus();
}

void MasterBrowser::refresh()
{
    // Trimming makes a box holding only blanks count as empty, so "  " lists the node.
    if (!edsearch->text().trimmed().isEmpty())
        search();
    else
        listNode();
}

bool MasterBrowser::hasNode() const
{
    return tree->currentItem() != nullptr;
}

TBases MasterBrowser::currentNode() const
{
    return tree->currentData();
}

QString MasterBrowser::rowText(int col) const
{
    const int row = advgrid->row();
    // Row 0, rows past lastDataRow and columns past the grid's width all yield an empty string,
    // never an out-of-range cell read.
    if (row < 1 || row > advgrid->lastDataRow() || col >= advgrid->colCount())
        return QString();
    return advgrid->cells(col, row).trimmed();
}

ShownRow MasterBrowser::listedRow() const
{
    // Looks the current key up among the rows the last fill recorded, not in the grid cells.
    return ListedRowOf(listed_, currentKey());
}

QString MasterBrowser::rowTexts(std::initializer_list<int> cols) const
{
    QStringList parts;
    // Empty cells still add a part. For cols {2, 3} with "abc" and "", the result is "abc " with a
    // trailing blank.
    for (int c : cols)
        parts << rowText(c);
    return parts.join(QLatin1Char(' '));
}

int MasterBrowser::nodeCount() const
{
    int n = 0;
    // The iterator visits child items as well as top-level ones, so each node counts once whatever
    // its depth.
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        ++n;
    return n;
}

bool MasterBrowser::permitted(int permissionId)
{
    return Permitted(permissionId, this);
}

void MasterBrowser::log(const QString &action, const QString &memo)
{
    WriteOperationLog(caption_, action, memo);
}

ChangeLogEntry MasterBrowser::logEntry(const QString &action, const QString &memo) const
{
    return ChangeLogEntry{caption_, action, memo, {}};
}

bool MasterBrowser::writeLogged(const QString &action, const QString &memo,
                                const std::function<bool(Db &)> &change)
{
    Db &db = frmData->db();
    // The change runs on the same Db the log entry is written through, which is what keeps both in
    // one transaction.
    return RunLoggedWriteAction(db, logEntry(action, memo), [&] { return change(db); });
}

void MasterBrowser::exportList(const QString &sheetName, const QString &logAction,
                               const QString &logMemo)
{
    // Both stay disabled for the whole export. The scope guard re-enables them on any exit,
    // including a throw from ExportGridToExcel. In that case the log line below is skipped.
    sbexcel->setEnabled(false);
    advgrid->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] {
        sbexcel->setEnabled(true);
        advgrid->setEnabled(true);
    });
    ExportGridToExcel(*advgrid, TSAVEGRID{QString(), sheetName}, this);
    log(logAction, logMemo);
}

void MasterBrowser::deleteAllOfNode(ClassRowKind kind,
                                    const std::function<void(Db &, int)> &deleteAll)
{
    // The right is checked before the node, so the refusal box shows even when no node is
    // selected.
    if (!permitted(0) || !hasNode())
        return;
    const TBases node = currentNode();
    if (!Msg::ask(QStringLiteral("删除该分类【") + node.FName +
                      QStringLiteral("】下所有资料，确认继续吗？"),
                  this))
        return;
    QString refused;
    writeLogged(QStringLiteral("删除分类下资料"), QStringLiteral(" 分类名称:") + node.FName,
                [&](Db &db) {
                    // The table is locked before the class is checked, so the class cannot vanish
                    // between the check and deleteAll. A refusal returns false and leaves refused
                    // set for the code after the write.
                    db.lockTable(QLatin1String(ClassRowNaming(kind).table));
                    refused = ClassGoneRefusal(db, kind, node.FClassID, QStringLiteral("删除"));
                    if (!refused.isEmpty())
                        return false;
                    deleteAll(db, node.FClassID);
                    return true;
                });
    // The tree is rebuilt before the message, so the user reads it over the current tree.
    if (!refused.isEmpty()) {
        rebuildTree();
        Msg::info(refused, this);
        return;
    }
    listNode();
}

void MasterBrowser::deleteListedRow(const RowNaming &naming, const QString &question,
                                    const QString &logAction, const QString &logMemo,
                                    const std::function<QString(Db &, const ShownRow &)> &remove)
{
    // The row is taken once, so the comparison inside DeleteListedRow and the remove callback see
    // the same snapshot.
    const ShownRow listed = listedRow();
    DeleteListedRow(
        this, frmData->db(), naming, listed, question,
        [&] {
            QString refused;
            writeLogged(logAction, logMemo, [&](Db &writer) {
                refused = remove(writer, listed);
                // An empty refusal means the row was deleted; this result tells writeLogged
                // whether anything changed.
                return refused.isEmpty();
            });
            return refused;
        },
        RowList{advgrid, [this] { refresh(); }});
}

bool MasterBrowser::editListedRow(const RowNaming &naming, const std::function<bool()> &edit,
                                  bool relistAfterEveryEditor)
{
    // The RowList gives the helper the grid and refresh(), so a save or a refusal relists
    // whichever way the list was filled, by node or by search.
    return EditListedRow(this, frmData->db(), naming, listedRow(), edit,
                         RowList{advgrid, [this] { refresh(); }, relistAfterEveryEditor});
}

void MasterBrowser::changeClassOfRow(TChangeClassDialog &dialog, int permissionId,
                                     const QString &memo)
{
    if (!hasNode())
        return;
    // The key is read before the right is checked, so a missing row shows no refusal box.
    const QString id = currentKey();
    if (id.isEmpty() || !permitted(permissionId))
        return;
    dialog.l_ItemID = id;
    dialog.l_Log = logEntry(QStringLiteral("更改资料分类"), memo);
    ModalDialogs::exec(dialog);
    // l_Stale is checked first; rebuildTree lists the node itself, so only one relist happens.
    if (dialog.l_Stale)
        rebuildTree();
    else if (dialog.l_IFOK)
        listNode();
}

void MasterBrowser::rebuildPinyin(const std::function<void(Db &)> &rebuild, const QString &doneText,
                                  const QString &failedText)
{
    // Only std::exception is caught. The done message is shown only when rebuild returned
    // normally.
    try {
        rebuild(frmData->db());
    } catch (const std::exception &) {
        Msg::error(failedText, this);
        return;
    }
    Msg::info(doneText, this);
}

} // namespace vorda
