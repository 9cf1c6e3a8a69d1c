/*
 * The company document window is built here together with its dialogs: one for a top-level class,
 * one for a subclass, one for a class's browsing rights, and one for a single document. Choosing a
 * tree node lists that class's documents, if the user may browse it, into advgrid. listedDocs_
 * keeps each listed row's ShownRow, so edit and delete act on the row as it was read. Upload,
 * download and show act on the current grid row's key, and the preview pane loads nothing from
 * outside. The rights dialog moves users between two grids and saves the right-hand one.
 */
#include "messaging/frmdoc.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "masterdata/ClassRows.h"
#include "messaging/frmdocshared.h"
#include "ui/ClassTree.h"
#include "ui/DataGrid.h"
#include "ui/ListedRows.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vorda {

// Shared by the upload picker, the download save dialog and the document dialog's file picker.
// Each entry accepts both upper- and lower-case extensions.
const char *const kDocFileFilter =
    "WORD文档 (*.DOC *.doc);;EXCEL文档 (*.XLS *.xls);;GIF图片 (*.GIF *.gif);;"
    "JPG图片 (*.JPG *.jpg);;HTM文件 (*.HTM *.htm);;PDF文档 (*.PDF *.pdf)";

// A static hook that can be replaced. The default hands the path, as a local file URL, to the
// desktop's handler and returns whether that succeeded.
std::function<bool(const QString &)> Tfrmdoc::openExternally = [](const QString &path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};

namespace {

// The order of advgrid's columns. ColItemId and ColParentId are kept at width 0.
enum DocCol { ColNo, ColItemId, ColParentId, ColName, ColDescription, ColCreateMan, ColCreateDate };

// Reads the name as it is stored now, so a log written after an edit records the new name.
QString docName(Db &db, qint64 key)
{
    return GetFieldValue(db, QStringLiteral("cq_doc_doc"), QStringLiteral("FName"),
                         QStringLiteral(" where FItemID=?"), {key});
}

// Only the exact text "1" counts as admin.
bool isAdmin()
{
    return SysParas.IfAdmin == QLatin1String("1");
}

// The pane a document is shown in fetches nothing, neither from the network nor from the disk (a
// page's "file:" or relative pictures included): its document loads no resource at all, and a
// picture being shown is handed to it as a resource of its own.
class SealedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    // An empty QVariant for every type and URL, so no image, style sheet or page is ever fetched
    // from the network or the disk.
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

class DocViewer : public QTextBrowser {
public:
    explicit DocViewer(QWidget *parent) : QTextBrowser(parent)
    {
        // The viewer is the parent, so it owns the sealed document.
        setDocument(new SealedDocument(this));
    }
    // QTextBrowser has its own loadResource as well, and it is sealed the same way.
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

class WaitCursor {
public:
    // A scoped wait cursor. The destructor restores the cursor even when the code under it throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The window

Tfrmdoc::Tfrmdoc(QWidget *parent)
    : MasterBrowser(QStringLiteral("公司文档管理"), QStringLiteral("  管理公司文档"),
                    QStringLiteral("   公司文档列表 "), MasterListSource{}, parent)
{
    setObjectName(QStringLiteral("Tfrmdoc"));
    tvdoc->setObjectName(QStringLiteral("tvdoc"));
    edsearch->setToolTip(QStringLiteral("可输入: 文档名称. 如果有多个条件, 请使用空格分隔"));
    sbaddclass->setToolTip(QStringLiteral("新增文档大类"));
    sbedit->setToolTip(QStringLiteral("编辑"));
    sbdelete->setToolTip(QStringLiteral("删除"));
    sbaddmodel = makeButton(QStringLiteral("sbaddmodel"), QString(), QStringLiteral("新增文档分类"),
                            QStyle::SP_FileDialogNewFolder);
    // The add-subclass button goes in at index 1 of the class buttons, and the collapse/expand
    // button at index 4.
    classButtons()->insertWidget(1, sbaddmodel);
    sbtvce =
        makeButton(QStringLiteral("sbtvce"), QStringLiteral("收起"), QString(), QStyle::SP_ArrowUp);
    sbtvce->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    classButtons()->insertWidget(4, sbtvce);
    sbImport->hide();

    sbAddGuige->setObjectName(QStringLiteral("sbAddGuige"));
    sbdeleteGuige->setObjectName(QStringLiteral("sbdeleteGuige"));
    sbupload = makeButton(QStringLiteral("sbupload"), QStringLiteral("上传"), QString(),
                          QStyle::SP_ArrowUp);
    sbdownload = makeButton(QStringLiteral("sbdownload"), QStringLiteral("下载"), QString(),
                            QStyle::SP_ArrowDown);
    btnshowdoc = makeButton(QStringLiteral("btnshowdoc"), QStringLiteral("显示"), QString(),
                            QStyle::SP_FileDialogContentsView);
    for (QToolButton *b : {sbupload, sbdownload, btnshowdoc}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        titleButtons()->addWidget(b);
    }

    // The tree's context menu. N2 is a disabled entry that only carries a note.
    pm = popupMenu(tvdoc, QStringLiteral("pm"));
    N1 = menuItem(pm, QStringLiteral("N1"), QStringLiteral("设置浏览权限"),
                  handler(&Tfrmdoc::N1Click));
    N2 = pm->addAction(QStringLiteral("--未设置权限表示所有人可浏览--"));
    N2->setObjectName(QStringLiteral("N2"));
    N2->setEnabled(false);

    // Row 0 is the header and documents start at row 1. The key and parent columns get width 0.
    InitTextGrid(*advgrid, {{"", 30},
                            {"FItemID", 0},
                            {"FParentID", 0},
                            {"文档名称", 278},
                            {"说明", 296},
                            // Wide enough for a user name and a date and time in this font.
                            {"创建人", 80},
                            {"创建时间", 150}});
    // Rows stay in the order they were read, so the numbers in ColNo run in that order.
    advgrid->setSortOnHeaderClick(false);

    // The document pane below the list, behind a splitter.
    WebBrowser = new DocViewer(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setOpenLinks(false);
    WebBrowser->setOpenExternalLinks(false);
    QWidget *right = advgrid->parentWidget();
    auto *column = static_cast<QVBoxLayout *>(right->layout());
    auto *split = new QSplitter(Qt::Vertical, right);
    split->setObjectName(QStringLiteral("splitterdoc"));
    // The splitter takes the grid's place in the column layout, and the grid then moves into the
    // splitter above the viewer.
    column->replaceWidget(advgrid, split);
    split->addWidget(advgrid);
    split->addWidget(WebBrowser);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // The grid and the pane start as equal halves.
    split->setSizes({300, 300});
    column->setStretchFactor(split, 1);

    connect(tvdoc, &QTreeWidget::currentItemChanged, this, handler(&Tfrmdoc::tvdocChange));
    connect(sbtvce, &QToolButton::clicked, this, handler(&Tfrmdoc::sbtvceClick));
    connect(sbaddclass, &QToolButton::clicked, this, handler(&Tfrmdoc::sbaddclassClick));
    connect(sbaddmodel, &QToolButton::clicked, this, handler(&Tfrmdoc::sbaddmodelClick));
    connect(sbedit, &QToolButton::clicked, this, handler(&Tfrmdoc::sbeditClick));
    connect(sbdelete, &QToolButton::clicked, this, handler(&Tfrmdoc::sbdeleteClick));
    connect(sbexcel, &QToolButton::clicked, this, handler(&Tfrmdoc::sbexcelClick));
    connect(sbAddGuige, &QToolButton::clicked, this, handler(&Tfrmdoc::sbAddGuigeClick));
    connect(sbdeleteGuige, &QToolButton::clicked, this, handler(&Tfrmdoc::sbdeleteGuigeClick));
    connect(sbupload, &QToolButton::clicked, this, handler(&Tfrmdoc::sbuploadClick));
    connect(sbdownload, &QToolButton::clicked, this, handler(&Tfrmdoc::sbdownloadClick));
    connect(btnshowdoc, &QToolButton::clicked, this, handler(&Tfrmdoc::btnshowdocClick));
    // Row 0 is the header, so a double click on it opens nothing.
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        if (row > 0)
            run([this] { advgridDblClick(); });
    });
}

void Tfrmdoc::loadTree()
{
    Db &db = frmData->db();
    {
        // With signals blocked, filling the tree fires no currentItemChanged, and tvdocChange does
        // not run for each item that gets added.
        const QSignalBlocker quiet(tvdoc);
        LoadDocClassRoots(db, *tvdoc);
        // Only the first root goes through ExpandDocClassNode before the whole tree is expanded.
        if (tvdoc->topLevelItemCount() > 0)
            ExpandDocClassNode(db, *tvdoc, tvdoc->topLevelItem(0));
        tvdoc->expandAll();
    }
    // The button text doubles as the tree's state, so it has to say 收起 once the tree is expanded.
    sbtvce->setText(QStringLiteral("收起"));
}

void Tfrmdoc::listNothing()
{
    edsearch->clear();
    fillList({});
}

void Tfrmdoc::FormShow()
{
    MasterBrowser::FormShow();
    // The hidden columns are set back to width 0 after the base class's FormShow has run.
    advgrid->setColWidth(ColItemId, 0);
    advgrid->setColWidth(ColParentId, 0);
}

void Tfrmdoc::tvdocChange()
{
    edsearch->clear();
    // With no class chosen, the grid keeps what it showed before.
    if (!hasClass())
        return;
    LoadDocList(QString::number(currentNode().FClassID));
}

void Tfrmdoc::LoadDocList(const QString &classKey)
{
    Db &db = frmData->db();
    const int key = classKey.toInt();
    // The rights are checked for every listing. A refused class shows only a message and leaves
    // the grid unchanged.
    if (!MayBrowseDocClass(db, key, SysParas.UserID.toInt(), isAdmin())) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    fillList(vorda::LoadDocList(db, key));
}

void Tfrmdoc::fillList(const std::vector<DocRow> &rows)
{
    // listedDocs_ is rebuilt in the grid's row order, so a later lookup by key finds the row as
    // this list read it.
    listedDocs_.clear();
    for (const DocRow &d : rows)
        listedDocs_.push_back(d.shown);
    DataGrid::UpdateScope update(*advgrid);
    // Every old data row is cleared first, so a shorter list leaves no old cells behind in its
    // blank row.
    advgrid->clearRows(1, advgrid->rowCount() - 1);
    // Always at least the header plus one row. For example, 0 documents gives 2 rows and 3
    // documents gives 4.
    advgrid->setRowCount(std::max<int>(2, int(rows.size()) + 1));
    int r = 1;
    for (const DocRow &d : rows) {
        advgrid->setCells(ColNo, r, QString::number(r));
        advgrid->setCells(ColItemId, r, QString::number(d.itemId));
        advgrid->setCells(ColParentId, r, QString::number(d.parentId));
        advgrid->setCells(ColName, r, d.name);
        advgrid->setCells(ColDescription, r, d.description);
        advgrid->setCells(ColCreateMan, r, d.createMan);
        advgrid->setCells(ColCreateDate, r, d.createDate);
        ++r;
    }
}

void Tfrmdoc::search()
{
    const QString typed = edsearch->text().trimmed();
    // An empty search does nothing at all, and the grid keeps its list.
    if (typed.isEmpty())
        return;
    // Each word separated by spaces becomes its own condition. Which classes are searched depends
    // on the user's id and admin flag.
    fillList(SearchDocs(frmData->db(), SplitBySpace(typed), SysParas.UserID.toInt(), isAdmin()));
    advgrid->setFocus();
}

// This is the refresh after a change. It repeats the search when search text is present, and
// otherwise lists the current class again. With neither, it does nothing.
void Tfrmdoc::listAgain()
{
    if (!edsearch->text().trimmed().isEmpty())
        search();
    else if (hasClass())
        LoadDocList(QString::number(currentNode().FClassID));
}

void Tfrmdoc::sbtvceClick()
{
    // The state is read from the button's own text, which loadTree sets to 收起 after it expands.
    if (sbtvce->text() == QStringLiteral("收起")) {
        tvdoc->collapseAll();
        sbtvce->setText(QStringLiteral("展开"));
    } else {
        tvdoc->expandAll();
        sbtvce->setText(QStringLiteral("收起"));
    }
}

void Tfrmdoc::sbaddclassClick()
{
    // The numeric codes passed to permitted gate each action. permitted(0) is used for the
    // document actions.
    if (!permitted(101311))
        return;
    TfrmAddDOCClass dialog(this);
    dialog.l_IFNEW = true;
    dialog.l_Log = logEntry(QStringLiteral("新增文档大类"));
    ModalDialogs::exec(dialog);
    // The tree is rebuilt when the dialog saved, or when it found the class changed elsewhere, so
    // that it shows what is stored.
    if (dialog.l_IFOK || dialog.l_Stale)
        rebuildTree();
}

void Tfrmdoc::sbaddmodelClick()
{
    if (!permitted(101311))
        return;
    TfrmAddDOCClass2 dialog(this);
    dialog.l_IFNEW = true;
    dialog.l_Log = logEntry(QStringLiteral("新增文档分类"));
    ModalDialogs::exec(dialog);
    if (dialog.l_IFOK || dialog.l_Stale)
        rebuildTree();
}

void Tfrmdoc::sbeditClick()
{
    if (!permitted(101311) || !hasClass())
        return;
    const TBases node = currentNode();
    // FParentID 0 marks a top-level class, which is edited in the top-level dialog. Any other
    // value means a subclass, and that dialog also gets its parent.
    if (node.FParentID == 0) {
        TfrmAddDOCClass dialog(this);
        dialog.l_IFNEW = false;
        dialog.l_ClassID = QString::number(node.FClassID);
        dialog.l_Name = node.FName;
        dialog.l_Log = logEntry(QStringLiteral("编辑文档大类"), node.FName);
        ModalDialogs::exec(dialog);
        if (dialog.l_IFOK || dialog.l_Stale)
            rebuildTree();
    } else {
        TfrmAddDOCClass2 dialog(this);
        dialog.l_IFNEW = false;
        dialog.l_ClassID = QString::number(node.FClassID);
        dialog.l_ParentID = QString::number(node.FParentID);
        dialog.l_Name = node.FName;
        dialog.l_Log = logEntry(QStringLiteral("编辑文档分类"), node.FName);
        ModalDialogs::exec(dialog);
        if (dialog.l_IFOK || dialog.l_Stale)
            rebuildTree();
    }
}

void Tfrmdoc::sbdeleteClick()
{
    if (!permitted(101312) || !hasClass())
        return;
    const TBases node = currentNode();
    const bool top = node.FParentID == 0;
    // The class as the tree read it: its key and its name.
    const ShownRow listed{node.FClassID, {node.FName}};
    Db &db = frmData->db();
    DeleteListedRow(
        this, db, ClassRowNaming(ClassRowKind::DocClass), listed,
        (top ? QStringLiteral("确实要删除公司文档大类【")
             : QStringLiteral("确实要删除公司文档分类【")) +
            node.FName + QStringLiteral("】吗？"),
        [&] {
            // Starts as Gone. DeleteDocClass sets it inside the write action, and the log entry is
            // written in the same action only when the class was really deleted.
            DocClassDelete outcome = DocClassDelete::Gone;
            RunWriteAction(db, [&] {
                outcome = DeleteDocClass(db, listed);
                if (outcome == DocClassDelete::Deleted)
                    WriteOperationLog(db, caption(), QStringLiteral("删除文档分类"), node.FName);
            });
            // Turns the outcome into the text DeleteListedRow shows or treats as done.
            return DocClassDeleteText(outcome, node.FName);
        },
        RowList{tvdoc, [this] { rebuildTree(); }});
}

void Tfrmdoc::N1Click()
{
    if (!permitted(0) || !hasClass())
        return;
    const TBases node = currentNode();
    TfrmUserPermissionDOC dialog(this);
    dialog.l_ClassID = node.FClassID;
    ModalDialogs::exec(dialog);
    // Logged however the dialog was closed, with the name of the current tree item.
    log(QStringLiteral("设置文档分类权限"), tvdoc->currentItem()->text(0));
}

void Tfrmdoc::sbexcelClick()
{
    if (!permitted(101313))
        return;
    // When a class is chosen, its name goes into the export as detail.
    exportList(QStringLiteral("公司文档列表"), QStringLiteral("导出文档列表"),
               hasClass() ? currentNode().FName : QString());
}

// ---------------------------------------------------------------------------------------------
// Documents

void Tfrmdoc::sbAddGuigeClick()
{
    if (!permitted(0) || !hasClass())
        return;
    Tfrmadddoc dialog(this);
    dialog.l_IFNEW = true;
    // Key 0 with the current class as the parent marks a new document.
    dialog.l_ItemID = 0;
    dialog.l_ParentID = currentNode().FClassID;
    dialog.l_Log = logEntry(QStringLiteral("新增文档"));
    ModalDialogs::exec(dialog);
    // The list is read again only when the dialog saved.
    if (dialog.l_IFOK)
        LoadDocList(QString::number(currentNode().FClassID));
}

std::optional<qint64> Tfrmdoc::documentKey()
{
    // Needs permission and a chosen class. The current row's key text is then parsed, and a blank
    // or non-numeric key gives nullopt.
    if (!permitted(0) || !hasClass())
        return std::nullopt;
    return KeyFromText(currentKey());
}

void Tfrmdoc::advgridDblClick()
{
    const std::optional<qint64> key = documentKey();
    if (!key)
        return;
    // Taken before the dialog opens, so the list that is reloaded afterwards is this class's, even
    // if the tree selection changes meanwhile.
    const int classId = currentNode().FClassID;
    EditListedRow(
        this, frmData->db(), kDocNaming, ListedRowOf(listedDocs_, *key),
        [&] {
            Tfrmadddoc dialog(this);
            dialog.l_IFNEW = false;
            dialog.l_ItemID = *key;
            dialog.l_ParentID = classId;
            ChangeLogEntry entry = logEntry(QStringLiteral("编辑文档"));
            // Runs after the change and reads the name from the database, so the log entry carries
            // the saved name.
            entry.memoAfterChange = [id = *key](Db &db) { return docName(db, id); };
            dialog.l_Log = entry;
            ModalDialogs::exec(dialog);
            // Whether the dialog saved is what EditListedRow gets back.
            return dialog.l_IFOK;
        },
        RowList{advgrid, [this, classId] { LoadDocList(QString::number(classId)); }});
}

void Tfrmdoc::sbdeleteGuigeClick()
{
    const std::optional<qint64> key = documentKey();
    if (!key)
        return;
    // The name as the grid shows it, used in the question and in the log.
    const QString name = rowText(ColName);
    const ShownRow listed = ListedRowOf(listedDocs_, *key);
    DeleteListedRow(
        this, frmData->db(), kDocNaming, listed,
        QStringLiteral("确实要删除公司文档【") + name + QStringLiteral("】吗？"),
        [&] {
            QString r;
            // The lambda reports success only when DeleteDocument gave no refusal text.
            writeLogged(QStringLiteral("删除文档"), name, [&](Db &db) {
                r = DeleteDocument(db, listed);
                return r.isEmpty();
            });
            // Empty means deleted. Otherwise this is the refusal text DeleteListedRow shows.
            return r;
        },
        RowList{advgrid, [this] { listAgain(); }});
}

void Tfrmdoc::sbuploadClick()
{
    fileAction(QStringLiteral("上传文档"), &Tfrmdoc::UploadDoc);
}

// The return value tells fileAction whether to write the log entry. A cancelled question or file
// dialog still returns true, and false comes only when the document is gone.
bool Tfrmdoc::UploadDoc(qint64 key)
{
    Db &db = frmData->db();
    Query q =
        db.query(QStringLiteral("select FName,FFileName from cq_doc_doc where FItemID=?"), {key});
    // false when the row has been deleted since the grid listed it.
    const bool stored = q.next();
    DocSaveResult r;
    if (stored) {
        const QString name = q.text(0);
        const QString fileName = q.text(1);
        if (!Msg::ask(QStringLiteral("上传将覆盖原来的文档文件【") + name +
                          QStringLiteral("】，继续上传吗？"),
                      this))
            return true;
        const QString path = FileDialogs::getOpenFileName(this, QStringLiteral("打开"), fileName,
                                                          QString::fromUtf8(kDocFileFilter));
        if (path.isEmpty())
            return true;
        WaitCursor wait;
        r = ReplaceDocumentFile(db, key, path);
    }
    // Covers both a row found missing here and one that ReplaceDocumentFile reports as Stale.
    if (!stored || r.outcome == DocSaveResult::Stale) {
        // Deleted since the list showed it: the list shows what is stored, with no document
        // current, and nothing is logged.
        RelistWithoutCurrentRow(RowList{advgrid, [this] { listAgain(); }});
        Msg::info(RelistedRefusalText(ShownRowRefusalText(RowAct::Save, true)), this);
        return false;
    }
    // Any other failure shows its message, and the attempt is still logged.
    if (r.outcome != DocSaveResult::Saved)
        Msg::info(r.message, this);
    return true;
}

void Tfrmdoc::sbdownloadClick()
{
    fileAction(QStringLiteral("下载文档"), &Tfrmdoc::DownloadDoc);
}

// The action's result decides the log entry. It starts as true, so an action that throws is still
// logged.
void Tfrmdoc::fileAction(const QString &logAction, bool (Tfrmdoc::*action)(qint64))
{
    const std::optional<qint64> key = documentKey();
    if (!key)
        return;
    // The entry is written however the action ends, as the trail of an attempt; an error too.
    bool logged = true;
    // qScopeGuard runs on a normal return and during stack unwinding alike, so the entry is
    // written in both cases.
    const auto trail = qScopeGuard([&] {
        if (logged)
            log(logAction, docName(frmData->db(), *key));
    });
    logged = (this->*action)(*key);
}

bool Tfrmdoc::DownloadDoc(qint64 key)
{
    const DocFile f = ReadDocumentFile(frmData->db(), key);
    // A document that is no longer found ends silently, and the attempt is still logged.
    if (!f.found)
        return true;
    if (!f.hasFile) {
        Msg::info(QStringLiteral("还没有上传文件，下载失败！"), this);
        return true;
    }
    const QString path =
        FileDialogs::getSaveFileName(this, QStringLiteral("保存"), DocShowFileName(f.fileName, key),
                                     QString::fromUtf8(kDocFileFilter), false);
    if (path.isEmpty())
        return true;
    // An existing file is overwritten only after the user confirms.
    if (QFileInfo::exists(path) &&
        !Msg::ask(QStringLiteral("文件【") + path +
                      QStringLiteral("】已存在，下载将覆盖原文件，继续吗？"),
                  this))
        return true;
    QString failure;
    {
        WaitCursor wait;
        failure = WriteDocumentBytes(path, f.content);
    }
    if (!failure.isEmpty()) {
        Msg::warning(QStringLiteral("下载失败，请检查文件是否正在使用！"), failure, this);
        return true;
    }
    Msg::info(QStringLiteral("下载成功。存放地址：") + path, this);
    return true;
}

void Tfrmdoc::showEmptyPage()
{
    WebBrowser->clear();
}

void Tfrmdoc::btnshowdocClick()
{
    // Cleared first, so any early return leaves no path behind from an earlier show.
    l_FilePath.clear();
    // The button stays disabled while the work runs. The guard enables it again on every way out,
    // errors included.
    btnshowdoc->setEnabled(false);
    const auto enable = qScopeGuard([this] { btnshowdoc->setEnabled(true); });
    if (!hasClass())
        return;
    const std::optional<qint64> key = KeyFromText(currentKey());
    if (!key)
        return;
    Db &db = frmData->db();
    // The class is read from the document's own row, and browsing rights are checked for that
    // class. Search results can list documents of any class.
    const int classId = GetFieldValue(db, QStringLiteral("cq_doc_doc"), QStringLiteral("FParentID"),
                                      QStringLiteral(" where FItemID=?"), {*key})
                            .toInt();
    if (!MayBrowseDocClass(db, classId, SysParas.UserID.toInt(), isAdmin())) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    // The pane is emptied before extracting, so a show that fails leaves nothing from the last
    // document.
    showEmptyPage();
    DocShown shown;
    {
        WaitCursor wait;
        shown = ExtractDocToTemp(db, *key);
    }
    // When nothing was written to disk, nothing is shown.
    if (!shown.written)
        return;
    l_FilePath = shown.path;
    QFile file(shown.path);
    // A kind the pane cannot show goes to the system viewer, and only after the user agrees.
    if (shown.kind == DocShowKind::External) {
        if (Msg::ask(QStringLiteral("文档【") + QFileInfo(shown.path).fileName() +
                         QStringLiteral("】需要用系统的查看程序打开，继续吗？"),
                     this))
            openExternally(shown.path);
        return;
    }
    // The None kind, or a file that cannot be read, leaves the pane empty.
    if (shown.kind == DocShowKind::None || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    switch (shown.kind) {
    case DocShowKind::Picture: {
        const QImage image = QImage::fromData(bytes);
        if (image.isNull())
            return;
        // The picture is placed in the document's resource cache under a private URL. The img tag
        // finds it there, and loadResource is never asked.
        const QUrl url(QStringLiteral("vorda-doc:picture"));
        WebBrowser->document()->addResource(QTextDocument::ImageResource, url, image);
        WebBrowser->setHtml(QStringLiteral("<img src=\"vorda-doc:picture\">"));
        break;
    }
    case DocShowKind::Html: {
        // decoderForHtml chooses the encoding from a BOM or a charset declaration in the bytes.
        // When it finds none valid, the bytes are read as UTF-8.
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        WebBrowser->setHtml(decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes));
        break;
    }
    case DocShowKind::Text:
        // Shown as plain text, so markup in the file is not interpreted.
        WebBrowser->setPlainText(QString::fromUtf8(bytes));
        break;
    case DocShowKind::External:
    case DocShowKind::None:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Class dialogs

TfrmAddDOCClass::TfrmAddDOCClass(QWidget *parent)
    : TClassNameDialog(ClassRowKind::DocClass, QStringLiteral("公司文档大类"),
                       QStringLiteral("大类名称:"), parent)
{
    setObjectName(QStringLiteral("TfrmAddDOCClass"));
}

TfrmAddDOCClass2::TfrmAddDOCClass2(QWidget *parent)
    : TSubClassDialog({ClassRowKind::DocSubClass, "公司文档分类", "文档分类:",
                       "请在上面输入文档分类，\n并在右边选择该分类的所属文档大类。\n\n"
                       "在编辑文档分类的时候，\n您可以重新选择文档大类，\n"
                       "将该文档分类归属到别的文档大类中。",
                       "请选择文档大类", "必须输入【文档分类】！", "必须选择【文档大类】！",
                       &LoadDocClassRoots},
                      parent)
{
    setObjectName(QStringLiteral("TfrmAddDOCClass2"));
}

// ---------------------------------------------------------------------------------------------
// Browsing rights

namespace {

enum RightsCol { RightsNo, RightsId, RightsName };

// A read-only grid with whole-row selection. The user id column has width 0.
DataGrid *rightsGrid(QWidget *owner, const char *name, const QString &hint)
{
    auto *g = new DataGrid(owner);
    g->setObjectName(QLatin1String(name));
    g->setToolTip(hint);
    g->setEditable(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    InitTextGrid(*g, {{"", 30}, {"职员ID", 0}, {"姓名", 150}});
    g->setMinimumSize(220, 280);
    return g;
}

// Only rows holding a user id get a number, so the blank row kept in an empty grid shows none.
void renumber(DataGrid &g)
{
    for (int r = 1; r < g.rowCount(); ++r)
        g.setCells(RightsNo, r,
                   g.cells(RightsId, r).trimmed().isEmpty() ? QString() : QString::number(r));
}

} // namespace

TfrmUserPermissionDOC::TfrmUserPermissionDOC(QWidget *parent) : TFormShowDialog(parent)
{
    setObjectName(QStringLiteral("TfrmUserPermissionDOC"));
    setWindowTitle(QStringLiteral("允许查看该目录的用户"));
    NONPRICEGRID = rightsGrid(this, "NONPRICEGRID", QStringLiteral("双击选择"));
    ALLEMPLOYEEGRID = rightsGrid(this, "ALLEMPLOYEEGRID", QStringLiteral("双击删除"));
    btnYES = new QPushButton(QStringLiteral("确定"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    auto *note = new QLabel(QStringLiteral("说明: 未设置允许用户表示所有用户都可浏览"), this);
    note->setObjectName(QStringLiteral("lnote"));

    auto *grids = new QGridLayout;
    grids->addWidget(new QLabel(QStringLiteral("所有用户列表"), this), 0, 0);
    grids->addWidget(new QLabel(QStringLiteral("允许用户列表"), this), 0, 1);
    grids->addWidget(NONPRICEGRID, 1, 0);
    grids->addWidget(ALLEMPLOYEEGRID, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(note);
    buttons->addStretch();
    buttons->addWidget(btnYES);
    buttons->addWidget(btnNO);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grids, 1);
    main->addLayout(buttons);

    connect(NONPRICEGRID, &DataGrid::dblClickCell, this,
            [this](int, int row) { NONPRICEGRIDDblClick(row); });
    connect(ALLEMPLOYEEGRID, &DataGrid::dblClickCell, this,
            [this](int, int row) { ALLEMPLOYEEGRIDDblClick(row); });
    connect(btnYES, &QPushButton::clicked, this,
            [this] { ReportErrors(this, [this] { btnYESClick(); }); });
    connect(btnNO, &QPushButton::clicked, this, &TfrmUserPermissionDOC::btnNOClick);
}

void TfrmUserPermissionDOC::FormShow()
{
    Db &db = frmData->db();
    setWindowTitle(QStringLiteral("允许查看该目录的用户  【") +
                   GetFieldValue(db, QStringLiteral("cq_doc_doc_class"), QStringLiteral("FName"),
                                 QStringLiteral(" where FClassID=?"), {l_ClassID}) +
                   QStringLiteral("】"));
    // The left grid lists every candidate. The right grid lists the allowed ones, in the same
    // order as the left.
    const std::vector<DocUser> users = DocRightsCandidates(db);
    const QList<int> allowed = DocClassRights(db, l_ClassID);
    NONPRICEGRID->setRowCount(std::max<int>(2, int(users.size()) + 1));
    int left = 1;
    int right = 0;
    for (const DocUser &u : users) {
        NONPRICEGRID->setCells(RightsId, left, QString::number(u.id));
        NONPRICEGRID->setCells(RightsName, left, u.name);
        ++left;
        if (allowed.contains(u.id)) {
            ++right;
            // The right grid grows one row for each allowed user, and never below the header plus
            // one row.
            ALLEMPLOYEEGRID->setRowCount(std::max(2, right + 1));
            ALLEMPLOYEEGRID->setCells(RightsId, right, QString::number(u.id));
            ALLEMPLOYEEGRID->setCells(RightsName, right, u.name);
        }
    }
    renumber(*NONPRICEGRID);
    renumber(*ALLEMPLOYEEGRID);
}

void TfrmUserPermissionDOC::NONPRICEGRIDDblClick(int row)
{
    // The header row and rows out of range are ignored.
    if (row < 1 || row >= NONPRICEGRID->rowCount())
        return;
    const QString id = NONPRICEGRID->cells(RightsId, row).trimmed();
    if (id.isEmpty())
        return;
    DataGrid &g = *ALLEMPLOYEEGRID;
    // A user who is already allowed is not added a second time.
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.cells(RightsId, r).trimmed() == id)
            return;
    // A blank last row is reused, as in an empty grid of 2 rows. Otherwise a row is appended.
    int target = g.rowCount() - 1;
    if (!g.cells(RightsId, target).trimmed().isEmpty()) {
        g.setRowCount(g.rowCount() + 1);
        target = g.rowCount() - 1;
    }
    g.setCells(RightsId, target, id);
    g.setCells(RightsName, target, NONPRICEGRID->cells(RightsName, row));
    renumber(g);
}

void TfrmUserPermissionDOC::ALLEMPLOYEEGRIDDblClick(int row)
{
    DataGrid &g = *ALLEMPLOYEEGRID;
    if (row < 1 || row >= g.rowCount() || g.cells(RightsId, row).trimmed().isEmpty())
        return;
    // The last remaining user row is cleared rather than removed, so the grid keeps its header
    // plus one row.
    if (g.rowCount() <= 2)
        g.clearRows(1, 1);
    else
        g.removeRows(row);
    renumber(g);
}

void TfrmUserPermissionDOC::btnYESClick()
{
    QList<int> ids;
    // Rows without a numeric id, such as the blank row, are left out. An empty list is saved as no
    // rights set.
    for (int r = 1; r < ALLEMPLOYEEGRID->rowCount(); ++r)
        if (const std::optional<qint64> id = KeyFromText(ALLEMPLOYEEGRID->cells(RightsId, r)))
            ids << int(*id);
    const QString refused = SaveDocClassRights(frmData->db(), l_ClassID, ids);
    if (!refused.isEmpty()) {
        // The class was deleted since the dialog opened: the choice stays on screen.
        Msg::info(refused, this);
        return;
    }
    accept();
}

void TfrmUserPermissionDOC::btnNOClick()
{
    reject();
}

// ---------------------------------------------------------------------------------------------
// One document

Tfrmadddoc::Tfrmadddoc(QWidget *parent) : TFormShowDialog(parent)
{
    setObjectName(QStringLiteral("Tfrmadddoc"));
    setWindowTitle(QStringLiteral("公司文档"));
    edname = new QLineEdit(this);
    edname->setObjectName(QStringLiteral("edname"));
    eddescription = new QLineEdit(this);
    eddescription->setObjectName(QStringLiteral("eddescription"));
    edfilename = new QLineEdit(this);
    edfilename->setObjectName(QStringLiteral("edfilename"));
    sbfile = new QToolButton(this);
    sbfile->setObjectName(QStringLiteral("sbfile"));
    sbfile->setText(QStringLiteral("..."));
    QHBoxLayout *buttons = DialogButtons(this, btnYES, btnNO);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("文档名称:"), this), 0, 0);
    form->addWidget(edname, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("说明:"), this), 1, 0);
    form->addWidget(eddescription, 1, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("文档文件:"), this), 2, 0);
    form->addWidget(edfilename, 2, 1);
    form->addWidget(sbfile, 2, 2);
    form->setColumnMinimumWidth(1, 320);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addSpacing(8);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    // The three edits go through eventFilter for their key presses.
    for (QLineEdit *e : {edname, eddescription, edfilename})
        e->installEventFilter(this);
    connect(sbfile, &QToolButton::clicked, this, &Tfrmadddoc::sbfileClick);
    connect(btnYES, &QPushButton::clicked, this,
            [this] { ReportErrors(this, [this] { btnYESClick(); }); });
    connect(btnNO, &QPushButton::clicked, this, &Tfrmadddoc::btnNOClick);
}

bool Tfrmadddoc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return or Enter moves the focus to the next control. The event is consumed, so it does
        // not reach the dialog's buttons.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return TFormShowDialog::eventFilter(watched, event);
}

void Tfrmadddoc::FormShow()
{
    // Reset, so a new document is saved with an empty ShownRow.
    loaded_ = {};
    if (l_IFNEW) {
        setWindowTitle(QStringLiteral("公司文档 - 新增"));
    } else {
        Query q = frmData->db().query(QStringLiteral("select FName,FFileName,FDescription,") +
                                          ShownRowColumns(kDocNaming) +
                                          QStringLiteral(" from cq_doc_doc where FItemID=?"),
                                      {l_ItemID});
        if (q.next()) {
            // The shown-row columns start at index 3, after FName, FFileName and FDescription.
            loaded_ = ShownRowOf(q, kDocNaming, 3);
            edname->setText(q.text(0));
            edfilename->setText(q.text(1));
            eddescription->setText(q.text(2));
        }
        setWindowTitle(QStringLiteral("公司文档 - 编辑"));
        // A stored file is replaced only through 上传.
        edfilename->setReadOnly(true);
        edfilename->setEnabled(false);
        sbfile->setEnabled(false);
    }
    edname->setFocus();
}

void Tfrmadddoc::sbfileClick()
{
    const QString path = FileDialogs::getOpenFileName(
        this, QStringLiteral("打开"), edfilename->text(), QString::fromUtf8(kDocFileFilter));
    if (!path.isEmpty())
        edfilename->setText(path);
}

void Tfrmadddoc::btnYESClick()
{
    Db &db = frmData->db();
    DocSaveResult r;
    {
        WaitCursor wait;
        RunWriteAction(db, [&] {
            // A new document takes the trimmed file path and the user name. An edit passes
            // loaded_, which lets EditDocument find a row changed since it was loaded.
            r = l_IFNEW
                    ? AddDocument(db, l_ParentID, edname->text(), eddescription->text(),
                                  edfilename->text().trimmed(), SysParas.UserName)
                    : EditDocument(db, l_ItemID, edname->text(), eddescription->text(), loaded_);
            // The log entry is written in the same write action, and only when the save succeeded.
            if (r.outcome == DocSaveResult::Saved)
                WriteOperationLog(db, l_Log);
        });
    }
    switch (r.outcome) {
    case DocSaveResult::Saved:
        // The key handed back in the result becomes l_ItemID, so a new document's key is known
        // once the dialog closes.
        l_ItemID = r.itemId;
        l_IFOK = true;
        accept();
        return;
    // Problems with the name put the focus on the name edit, and problems with the file put it on
    // the file edit.
    case DocSaveResult::EmptyName:
    case DocSaveResult::NameTaken:
        Msg::info(r.message, this);
        edname->setFocus();
        return;
    case DocSaveResult::FileMissing:
    case DocSaveResult::TooLarge:
    case DocSaveResult::ReadFailed:
        Msg::info(r.message, this);
        edfilename->setFocus();
        return;
    case DocSaveResult::Stale:
    case DocSaveResult::ClassGone:
        // The typed input stays in the dialog.
        Msg::info(r.message, this);
        return;
    }
}

void Tfrmadddoc::btnNOClick()
{
    reject();
}

} // namespace vorda
