// The document library window on both engines: the first selection, class dialogs, browsing
// rights as a user meets them, documents added, downloaded, replaced, deleted and shown.
#include "masterdata/ClassTreeCases.h"
#include "masterdata/MasterDataTest.h"
#include "support/StaleListWindows.h"
#include "support/StaleRows.h"

#include "messaging/frmdoc.h"
#include "ui/ClassTree.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>

using namespace vorda;
using namespace vorda::test;
using vorda::test::MasterDataTest;

namespace {

// Fixture for the document window tests. Its helpers seed classes and documents straight into the
// database, pick tree nodes and list rows by their visible text, and count operation-log rows, so
// each test can set up what the window reads before opening it.
class DocWindowTest : public MasterDataTest {
protected:
    // Each call builds a new window that reads the database as it stands at that moment. The first
    // test relies on this by opening a second window after adding a class. The returned pointer
    // owns the window, so the window closes when the test's scope ends.
    std::unique_ptr<Tfrmdoc> open()
    {
        auto w = std::make_unique<Tfrmdoc>();
        w->resize(1000, 700);
        w->show();
        return w;
    }
    // Inserts a class row directly, without the window. FIndex reuses the id, and a parent of 0
    // makes a top-level node in the tree. rights goes into FPermission as given; the tests pass
    // either nothing or a single user's FUserID.
    void docClass(int id, int parent, const QString &name, const QString &rights = QString())
    {
        db->exec("insert into cq_doc_doc_class(FClassID,FParentID,FName,FIndex,FPermission) "
                 "values (?,?,?,?,?)",
                 {id, parent, name, id, rights});
    }
    // AddDocument takes the document from a path, so the bytes are first written to a file in the
    // fixture's temporary folder. The file stays there, and later steps reuse it: abc.doc becomes
    // an upload source and a.txt an upload path.
    qint64 doc(int classId, const QString &name, const QByteArray &bytes, const QString &file)
    {
        const QString path = files.filePath(file);
        QFile f(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        return AddDocument(*db, classId, name, QString(), path, "系统管理员").itemId;
    }
    // Looks through every level of the tree for an exact text match. Exactly one match is
    // required, so a missing or duplicated class name fails with that name. Setting the current
    // item makes the window react as it would to a user's click; the rights test depends on that
    // to get its refusal message.
    static void select(Tfrmdoc &w, const QString &name)
    {
        const auto found = w.tvdoc->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        w.tvdoc->setCurrentItem(found.first());
    }
    // Scans the data rows from 1 up to lastDataRow in column 3, which shows the document name, and
    // makes the first match current. A missing name is recorded as a failure without stopping the
    // test.
    static void selectRow(Tfrmdoc &w, const QString &name)
    {
        for (int r = 1; r <= w.advgrid->lastDataRow(); ++r)
            if (w.advgrid->cells(3, r) == name) {
                w.advgrid->setCurrentCell(3, r);
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    // A memo of "*" counts every log row for the action. Any other memo must match exactly, so
    // logs("删除文档分类", "人事") counts only the deletions of the class 人事.
    int logs(const QString &action, const QString &memo = QStringLiteral("*"))
    {
        return memo == QLatin1String("*")
                   ? count("select count(*) from piOperation where FFunction=?", {action})
                   : count("select count(*) from piOperation where FFunction=? and FMemo=?",
                           {action, memo});
    }
    // Deleted together with the fixture. It holds the source files that documents are added from
    // and uploaded from.
    QTemporaryDir files;
};

// With a single class, the tree holds one node and the window selects nothing. Once a sub-class is
// added, a new window selects the first class and lists its documents.
TEST_F(DocWindowTest, TheFirstClassIsSelectedOnlyWhenTheTreeHoldsTwoNodes)
{
    docClass(1, 0, "制度");
    doc(1, "考勤制度", "x", "a.txt");
    {
        // Inner scope, so the first window is destroyed before the second one is opened.
        auto w = open();
        EXPECT_EQ(w->windowTitle(), "公司文档管理");
        EXPECT_EQ(w->tvdoc->currentItem(), nullptr);
        // With nothing selected, the list still shows one blank row, so the name column reads as a
        // single empty string.
        EXPECT_EQ(column(*w->advgrid, 3), QStringList{""});
        select(*w, "制度");
        EXPECT_EQ(column(*w->advgrid, 3), QStringList{"考勤制度"});
        // Columns 1 and 2 are hidden at width 0. Column 1 still holds the document's item id,
        // which a later test reads back.
        EXPECT_EQ(w->advgrid->colWidth(1), 0);
        EXPECT_EQ(w->advgrid->colWidth(2), 0);
    }
    // The sub-class under class 1 gives the tree its second node.
    docClass(2, 1, "人事");
    auto w = open();
    ASSERT_NE(w->tvdoc->currentItem(), nullptr);
    EXPECT_EQ(w->tvdoc->currentItem()->text(0), "制度");
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{"考勤制度"});

    // sbtvce toggles between collapsing and expanding the tree. Its caption names the next action:
    // after a collapse it reads 展开, and after an expand it reads 收起.
    w->sbtvce->click();
    EXPECT_EQ(w->sbtvce->text(), "展开");
    EXPECT_FALSE(w->tvdoc->topLevelItem(0)->isExpanded());
    w->sbtvce->click();
    EXPECT_EQ(w->sbtvce->text(), "收起");
    EXPECT_TRUE(w->tvdoc->topLevelItem(0)->isExpanded());
}

TEST_F(DocWindowTest, ClassesAreAddedAndDeletedThroughTheWindow)
{
    docClass(1, 0, "制度");
    auto w = open();
    Msg::Script messages;
    // The handler given to onModal drives each modal dialog the window opens and closes it with
    // its own button clicks.
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmAddDOCClass2 &>(dialog);
        EXPECT_EQ(d.windowTitle(), "公司文档分类 - 新增");
        typeInto(d.edModel, "人事");
        // The first save has no parent class chosen. It is refused with a message and the dialog
        // stays open, which is why the second click below can still reach it.
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), "必须选择【文档大类】！");
        // Chooses the top class 制度 as the parent, which is why the new row is expected under
        // FParentID 1.
        d.tvproduct->setCurrentItem(d.tvproduct->topLevelItem(0));
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    };
    QTest::mouseClick(w->sbaddmodel, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from cq_doc_doc_class where FParentID=1 and FName='人事'"), 1);
    EXPECT_EQ(logs("新增文档分类"), 1);
    ASSERT_EQ(w->tvdoc->topLevelItem(0)->childCount(), 1);

    // A top class with a sub-class stays.
    messages.answer(true);
    select(*w, "制度");
    // A top class that still has a sub-class is refused before anything is deleted, so both class
    // rows remain.
    QTest::mouseClick(w->sbdelete, Qt::LeftButton);
    EXPECT_EQ(messages.lastText(),
              "公司文档大类【制度】下存在公司文档分类，不能删除此公司文档大类！");
    EXPECT_EQ(count("select count(*) from cq_doc_doc_class"), 2);
    messages.answer(true);
    select(*w, "人事");
    QTest::mouseClick(w->sbdelete, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from cq_doc_doc_class"), 1);
    EXPECT_EQ(logs("删除文档分类", "人事"), 1);
    // The tree is read again after the deletion and left expanded, so the toggle's caption still
    // offers 收起.
    EXPECT_EQ(w->sbtvce->text(), "收起");
}

TEST_F(DocWindowTest, AUserOutsideTheRightsListKeepsThePreviousList)
{
    addUser("张三", {101310});
    addUser("李四", {101310});
    // 张三's FUserID becomes the only entry in the rights list of 财务. 李四 is left outside it.
    const QString zhang = db->scalarText("select FUserID from cq_user where FUserName='张三'");
    docClass(1, 0, "公开");
    docClass(2, 0, "财务", zhang);
    doc(1, "公开 报告", "x", "a.txt");
    doc(2, "财务 报告", "<p>钱</p>", "b.htm");
    loginAs("李四");
    auto w = open();
    // The two top classes make the window select 公开 on opening, so its document is listed.
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{"公开 报告"});
    Msg::Script messages;
    // Selecting a class the user may not browse gives the rights message. The list keeps the
    // previous class's documents instead of being emptied.
    select(*w, "财务");
    EXPECT_EQ(messages.texts(), QStringList{"您没有权限进行此操作！请咨询系统管理员。"});
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{"公开 报告"});
    // Both document names contain 报告, but the search result still holds only the document in the
    // class 李四 may browse.
    typeInto(w->edsearch, "报告");
    QTest::keyClick(w->edsearch, Qt::Key_Return);
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{"公开 报告"});

    // Shown only while the class allows it.
    messages.clear();
    selectRow(*w, "公开 报告");
    // The rights of the already-listed document's class change after it was listed. Showing is
    // checked again at the click, so it is refused and no file is extracted: l_FilePath stays
    // empty.
    db->exec("update cq_doc_doc_class set FPermission=? where FClassID=1", {zhang});
    QTest::mouseClick(w->btnshowdoc, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"您没有权限进行此操作！请咨询系统管理员。"});
    EXPECT_TRUE(w->l_FilePath.isEmpty());
    // Changing documents is for administrators.
    messages.clear();
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"您没有权限进行此操作！请咨询系统管理员。"});

    // loginAs switches the user under the same open window. Selecting 公开 first makes the step to
    // 财务 a real change of the current node, so its rights are checked for 张三.
    loginAs("张三");
    select(*w, "公开");
    messages.clear();
    select(*w, "财务");
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{"财务 报告"});
}

// The rights dialog offers every user in NONPRICEGRID and holds the chosen ones in
// ALLEMPLOYEEGRID. Column 2 is the user name in both grids, and a double-click adds or removes a
// user by row number.
TEST_F(DocWindowTest, TheRightsDialogStoresTheChosenUsers)
{
    addUser("张三", {});
    addUser("李四", {});
    const QString li = db->scalarText("select FUserID from cq_user where FUserName='李四'");
    docClass(1, 0, "财务");
    docClass(2, 1, "报表");
    auto w = open();
    select(*w, "财务");
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmUserPermissionDOC &>(dialog);
        EXPECT_EQ(d.windowTitle(), "允许查看该目录的用户  【财务】");
        EXPECT_EQ(column(*d.NONPRICEGRID, 2), (QStringList{"张三", "李四"}));
        EXPECT_EQ(column(*d.ALLEMPLOYEEGRID, 2), QStringList{""});
        // Row 2 is 李四. The second double-click on that row adds no duplicate. Row 1 then adds 张三
        // after 李四, because chosen users keep the order in which they were added.
        d.NONPRICEGRIDDblClick(2);
        d.NONPRICEGRIDDblClick(2); // already there
        d.NONPRICEGRIDDblClick(1);
        EXPECT_EQ(column(*d.ALLEMPLOYEEGRID, 2), (QStringList{"李四", "张三"}));
        // Double-clicking row 2 of the chosen grid removes 张三. Only 李四's FUserID is then stored in
        // FPermission.
        d.ALLEMPLOYEEGRIDDblClick(2);
        EXPECT_EQ(column(*d.ALLEMPLOYEEGRID, 2), QStringList{"李四"});
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    };
    // N1 opens the rights dialog for the class that is current in the tree.
    w->N1->trigger();
    EXPECT_EQ(db->scalarText("select FPermission from cq_doc_doc_class where FClassID=1"), li);
    EXPECT_EQ(logs("设置文档分类权限", "财务"), 1);

    // Emptied again, and cancelled: both still logged.
    onModal = [&](QDialog &dialog) {
        // The dialog loads the stored list. Removing its only user leaves one blank row, and
        // saving then stores an empty FPermission.
        auto &d = dynamic_cast<TfrmUserPermissionDOC &>(dialog);
        EXPECT_EQ(column(*d.ALLEMPLOYEEGRID, 2), QStringList{"李四"});
        d.ALLEMPLOYEEGRIDDblClick(1);
        EXPECT_EQ(column(*d.ALLEMPLOYEEGRID, 2), QStringList{""});
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    };
    w->N1->trigger();
    EXPECT_EQ(db->scalarText("select FPermission from cq_doc_doc_class where FClassID=1"), "");
    onModal = [&](QDialog &dialog) {
        // Closing with btnNO changes nothing stored, yet is logged. The expected count of three
        // covers the two saves and this cancel.
        QTest::mouseClick(dynamic_cast<TfrmUserPermissionDOC &>(dialog).btnNO, Qt::LeftButton);
    };
    w->N1->trigger();
    EXPECT_EQ(logs("设置文档分类权限", "财务"), 3);
}

TEST_F(DocWindowTest, DocumentsAreAddedDownloadedReplacedAndDeleted)
{
    docClass(1, 0, "制度");
    docClass(2, 1, "人事");
    // Abc already exists under class 1. Its file abc.doc stays on disk and is reused later as an
    // upload source.
    doc(1, "Abc", "abc", "abc.doc");
    auto w = open();
    // Msg::Script records message texts and supplies queued answers to questions.
    // FileDialogs::Script supplies queued paths to file dialogs, and an empty path acts as a
    // cancelled dialog.
    Msg::Script messages;
    FileDialogs::Script paths;

    // A new document: a mistyped file, a namesake in other case, then saved.
    const QString source = files.filePath("合同.pdf");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 body");
    }
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<Tfrmadddoc &>(dialog);
        EXPECT_EQ(d.windowTitle(), "公司文档 - 新增");
        // aBC differs from the stored Abc only in letter case, and it is still refused as a name
        // already used.
        typeInto(d.edname, "aBC");
        d.edfilename->setText(source);
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), "【文档名称】已经使用，请重新输入！");
        typeInto(d.edname, "合同");
        // A path to a file that does not exist is refused, and the dialog stays open for the next
        // try.
        d.edfilename->setText(files.filePath("没有.pdf"));
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), "文件不存在，请重新选择！");
        d.edfilename->setText(source);
        d.eddescription->setText("说明");
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    };
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    EXPECT_EQ(column(*w->advgrid, 3), (QStringList{"Abc", "合同"}));
    EXPECT_EQ(logs("新增文档"), 1);
    selectRow(*w, "合同");
    // Column 1 is the hidden item id of the current row. It is read so the stored file can be
    // checked directly with ReadDocumentFile.
    const qint64 id = w->advgrid->cells(1, w->advgrid->row()).toLongLong();

    // Download: the file comes back; an existing target is replaced only after the question.
    const QString target = files.filePath("下载.pdf");
    paths.answer(target);
    QTest::mouseClick(w->sbdownload, Qt::LeftButton);
    EXPECT_EQ(messages.lastText(), "下载成功。存放地址：" + target);
    QFile back(target);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("%PDF-1.4 body"));
    back.close();
    // The second download goes to the same path. The file is cut to 3 bytes first, so an overwrite
    // would be visible. Answering no to the overwrite question leaves it at 3 bytes. The log count
    // of 2 shows that the declined download is logged too.
    paths.answer(target);
    messages.answer(false);
    messages.clear();
    QFile::resize(target, 3);
    QTest::mouseClick(w->sbdownload, Qt::LeftButton);
    EXPECT_EQ(messages.texts(),
              QStringList{"文件【" + target + "】已存在，下载将覆盖原文件，继续吗？"});
    EXPECT_EQ(QFileInfo(target).size(), 3);
    EXPECT_EQ(logs("下载文档", "合同"), 2);

    // Upload cancelled: logged, nothing changed; then replaced.
    messages.answer(true);
    paths.answer(QString());
    QTest::mouseClick(w->sbupload, Qt::LeftButton);
    EXPECT_EQ(logs("上传文档", "合同"), 1);
    EXPECT_EQ(ReadDocumentFile(*db, id).content, QByteArray("%PDF-1.4 body"));
    messages.answer(true);
    // A completed upload replaces both the stored content and the stored file name, here with
    // abc.doc.
    paths.answer(files.filePath("abc.doc"));
    QTest::mouseClick(w->sbupload, Qt::LeftButton);
    EXPECT_EQ(ReadDocumentFile(*db, id).content, QByteArray("abc"));
    EXPECT_EQ(ReadDocumentFile(*db, id).fileName, "abc.doc");
    EXPECT_EQ(logs("上传文档", "合同"), 2);

    // A document without a file.
    db->exec("update cq_doc_doc set FContent=NULL where FItemID=?", {id});
    messages.clear();
    QTest::mouseClick(w->sbdownload, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"还没有上传文件，下载失败！"});

    // Deleting with a search text lists the search again.
    typeInto(w->edsearch, "b");
    QTest::keyClick(w->edsearch, Qt::Key_Return);
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{"Abc"});
    messages.answer(true);
    selectRow(*w, "Abc");
    QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
    EXPECT_EQ(messages.lastText(), "确实要删除公司文档【Abc】吗？");
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{""});
    EXPECT_EQ(logs("删除文档", "Abc"), 1);
    EXPECT_EQ(count("select count(*) from cq_doc_doc"), 1);
}

TEST_F(DocWindowTest, ShowingRunsNoScriptLoadsNothingAndAsksBeforeAViewer)
{
    docClass(1, 0, "制度");
    docClass(2, 1, "人事");
    // The page carries a script, a remote image and a local absolute path as image sources, so the
    // test can check that none of them is run or loaded when the page is shown.
    doc(1, "网页",
        "<html><body><script>document.write('RAN')</script><p>正文</p>"
        "<img src=\"http://example.invalid/x.png\"><img src=\"/etc/hostname\">"
        "</body></html>",
        "page.htm");
    doc(1, "手册", "%PDF-1.4", "book.pdf");
    doc(1, "程序", "#!/bin/sh\necho hi\n", "run.sh");
    auto w = open();
    QStringList opened;
    // openExternally is a static hook. It is replaced here so paths are recorded instead of
    // launching a viewer, and it is put back at the end of the test.
    const auto previous = Tfrmdoc::openExternally;
    Tfrmdoc::openExternally = [&](const QString &path) {
        opened << path;
        return true;
    };
    Msg::Script messages;

    selectRow(*w, "网页");
    QTest::mouseClick(w->btnshowdoc, Qt::LeftButton);
    // The page's text shows in the browser, but the script neither ran nor appears as text. Both
    // image resources come back null, meaning neither was loaded.
    EXPECT_TRUE(w->WebBrowser->toPlainText().contains("正文"));
    EXPECT_FALSE(w->WebBrowser->toPlainText().contains("RAN"));
    EXPECT_FALSE(w->WebBrowser->toPlainText().contains("document.write"));
    const QTextDocument *page = w->WebBrowser->document();
    EXPECT_TRUE(page->resource(QTextDocument::ImageResource, QUrl("http://example.invalid/x.png"))
                    .isNull());
    EXPECT_TRUE(page->resource(QTextDocument::ImageResource, QUrl("/etc/hostname")).isNull());
    // The document is extracted under its stored file name into a tmp/doc folder, and the show
    // button stays enabled afterwards.
    EXPECT_TRUE(w->l_FilePath.endsWith("/tmp/doc/page.htm"));
    EXPECT_TRUE(w->btnshowdoc->isEnabled());

    selectRow(*w, "手册");
    // A PDF is offered to a viewer only after a question. Answering no opens nothing. Answering
    // yes passes the extracted path, and the show folder then holds only book.pdf, so the page
    // extracted before is no longer there.
    messages.answer(false);
    QTest::mouseClick(w->btnshowdoc, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    messages.answer(true);
    QTest::mouseClick(w->btnshowdoc, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{w->l_FilePath});
    EXPECT_EQ(QDir(DocShowFolder()).entryList(QDir::Files), QStringList{"book.pdf"});

    messages.clear();
    // A shell script gets no question and no viewer, and the browser is left empty.
    selectRow(*w, "程序");
    QTest::mouseClick(w->btnshowdoc, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1) << "a script never goes to a viewer";
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(w->WebBrowser->toPlainText().isEmpty());
    Tfrmdoc::openExternally = previous;
}

// The list and the tree still showing a document or a class that was deleted, replaced by
// another row under its key or renamed elsewhere: a delete asks nothing, names what happened,
// deletes and logs nothing, and the window shows what is stored; the document dialog opened
// before keeps what was typed and saves nothing.
TEST_F(DocWindowTest, TheWindowActsOnlyOnTheDocumentsAndClassesItRead)
{
    // Snapshots both tables as text rows. Comparing the snapshot taken after the outside change
    // with one taken at the end proves that the window and the dialog wrote nothing.
    const auto rows = [&] {
        QStringList out;
        for (const char *sql : {"select FItemID, FParentID, FName, FDescription from cq_doc_doc "
                                "order by 1",
                                "select FClassID, FParentID, FName, '' from cq_doc_doc_class "
                                "order by 1"}) {
            Query q = db->query(QString::fromLatin1(sql));
            while (q.next())
                out << q.text(0) + '/' + q.text(1) + '/' + q.text(2) + '/' + q.text(3);
        }
        return out;
    };
    const auto topClasses = [](Tfrmdoc &w) {
        QStringList names;
        for (int i = 0; i < w.tvdoc->topLevelItemCount(); ++i)
            names << w.tvdoc->topLevelItem(i)->text(0);
        return names;
    };
    // Each kSince case describes one outside change and the messages expected for it. Both tables
    // are emptied and seeded again, so every round starts from the same two classes and one
    // document.
    for (const SinceCase &c : kSince) {
        SCOPED_TRACE(c.deleteSaid);
        db->exec("delete from cq_doc_doc");
        db->exec("delete from cq_doc_doc_class");
        docClass(1, 0, "制度");
        docClass(2, 0, "通知");
        const qint64 id = doc(1, "考勤", "x", "a.txt");
        auto w = open();
        selectRow(*w, "考勤");
        // An edit dialog opened on the document before the change. It loads the stored name, which
        // the ASSERT confirms.
        Tfrmadddoc dialog;
        dialog.l_IFNEW = false;
        dialog.l_ItemID = id;
        dialog.l_ParentID = 1;
        dialog.show();
        ASSERT_EQ(dialog.edname->text(), "考勤");

        // Meanwhile, elsewhere.
        if (c.since == Since::Renamed) {
            db->exec("update cq_doc_doc set FName='考勤制度' where FItemID=?", {id});
            db->exec("update cq_doc_doc_class set FName='规章' where FClassID=2");
        } else {
            db->exec("delete from cq_doc_doc where FItemID=?", {id});
            const qint64 other = doc(1, "请假", "y", "b.txt");
            db->exec("delete from cq_doc_doc_class where FClassID=2");
            docClass(c.since == Since::Replaced ? 2 : 3, 0, "公告");
            if (c.since == Since::Replaced)
                db->exec("update cq_doc_doc set FItemID=? where FItemID=?", {id, other});
        }
        const QStringList stored = rows();
        const int logsBefore = count("select count(*) from piOperation");

        Msg::Script messages;
        messages.answer(true);
        // A yes is queued, yet no question is asked. Only the relisted message for the case
        // appears, and the list then shows the stored document name.
        QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{RelistedSaid(c.deleteSaid)})
            << "nothing is asked about a document that is no longer the one listed";
        EXPECT_EQ(column(*w->advgrid, 3),
                  QStringList{c.since == Since::Renamed ? "考勤制度" : "请假"});

        // The dialog's save is refused with the case's message. The dialog stays open and keeps
        // the description that was typed.
        typeInto(dialog.eddescription, "新说明");
        QTest::mouseClick(dialog.btnYES, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.saveSaid));
        EXPECT_TRUE(dialog.isVisible()) << "the typed input stays in the dialog";
        EXPECT_EQ(dialog.eddescription->text(), "新说明");

        // The class the tree still shows under its old name.
        messages.clear();
        // 通知 is still shown in the tree under its old name. Deleting it is refused in the same
        // way, and the tree is read again to show the stored top classes.
        select(*w, "通知");
        QTest::mouseClick(w->sbdelete, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{RelistedSaid(c.deleteSaid)});
        EXPECT_EQ(topClasses(*w),
                  (QStringList{"制度", c.since == Since::Renamed ? "规章" : "公告"}));

        EXPECT_EQ(rows(), stored);
        EXPECT_EQ(count("select count(*) from piOperation"), logsBefore);
    }
}

// A document or a class deleted elsewhere while the window shows it: its file is not replaced,
// no rights are stored for it, no document is added under it; each says so, logs nothing and
// keeps the dialog open.
TEST_F(DocWindowTest, WritesIntoADocumentOrAClassDeletedElsewhereSaySo)
{
    docClass(1, 0, "制度");
    docClass(2, 0, "通知");
    const qint64 id = doc(1, "考勤", "x", "a.txt");
    auto w = open();
    Msg::Script messages;
    FileDialogs::Script paths;
    const auto logs = [&] { return count("select count(*) from piOperation"); };
    const int logsBefore = logs();

    // The listed document is deleted behind the window. The upload is refused and the list is read
    // again, leaving one blank row and no current row.
    selectRow(*w, "考勤");
    db->exec("delete from cq_doc_doc where FItemID=?", {id});
    messages.answer(true);
    paths.answer(files.filePath("a.txt"));
    QTest::mouseClick(w->sbupload, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{RelistedSaid("该记录已在别处被删除，不能保存。")});
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{""});
    EXPECT_TRUE(NoRowCurrent(w->advgrid));

    // Opened on the class before it went.
    Tfrmadddoc adding;
    adding.l_IFNEW = true;
    adding.l_ParentID = 2;
    adding.show();
    TfrmUserPermissionDOC rights;
    rights.l_ClassID = 2;
    rights.show();
    db->exec("delete from cq_doc_doc_class where FClassID=2");

    messages.clear();
    typeInto(adding.edname, "放假");
    adding.edfilename->setText(files.filePath("a.txt"));
    QTest::mouseClick(adding.btnYES, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"该分类已在别处被删除，不能保存。"});
    EXPECT_TRUE(adding.isVisible());
    QTest::mouseClick(rights.btnYES, Qt::LeftButton);
    EXPECT_EQ(messages.lastText(), "该记录已在别处被删除，不能保存。");
    EXPECT_TRUE(rights.isVisible());

    // Zero documents remain: the only one was deleted above, and the adding dialog stored nothing.
    EXPECT_EQ(count("select count(*) from cq_doc_doc"), 0);
    EXPECT_EQ(logs(), logsBefore);
}

// The class tree read again after every class change, a refusal included: the node the user was
// on stays current and the list shows its documents; a class dialog refused because the class
// changed elsewhere leaves the tree showing what is stored (ClassTreeCases.h).
class DocClassTreeTest : public ClassTreeCases {
protected:
    // Holds the file that each document added by the tree cases is read from.
    QTemporaryDir files;
};

TEST_F(DocClassTreeTest, TheNodeTheUserWasOnStaysCurrentAfterEveryReadingOfTheTree)
{
    // Documents are cleared so the shared cases start with every class empty.
    db->exec("delete from cq_doc_doc");
    const QString path = files.filePath("a.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // runCases receives a label, the row kinds for class and sub-class, a factory for a new
    // window, a callback that adds one document under a class and expects it to be saved, and the
    // query that lists a class's documents.
    runCases({"document classes", ClassRowKind::DocClass, ClassRowKind::DocSubClass,
              [] { return std::make_unique<Tfrmdoc>(); },
              [&](int classId, const QString &name) {
                  EXPECT_EQ(AddDocument(*db, classId, name, QString(), path, "系统管理员").outcome,
                            DocSaveResult::Saved);
              },
              "select FItemID from cq_doc_doc where FParentID=?"});
}

} // namespace
