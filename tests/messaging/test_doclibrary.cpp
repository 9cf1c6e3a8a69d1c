// The document library's storage on both engines: class rules, browsing rights, unique names,
// files kept whole in the database within the size limit, and the folder documents are shown
// from.
#include "messaging/DocLibrary.h"

#include "base/ProgramFolder.h"
#include "base/SysParas.h"
#include "masterdata/ClassRows.h"

#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::SchemaDbTest;

namespace {

// Fixture on the schema database of the engine under test, with a temporary program folder and an
// administrator as the current user; its helpers make classes, users, files and documents and
// expect each of them to be saved.
class DocLibraryTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        folder = std::make_unique<test::TempProgramFolder>();
        // The documents and the rights are an administrator's to change.
        test::SetCurrentUser(
            QStringLiteral("系统管理员"),
            db->scalarText(QStringLiteral("select FUserID from cq_user where FIfAdmin=1")),
            QStringLiteral("1"));
    }
    void TearDown() override
    {
        // SysParas goes back to a default TSysParas before the program folder is dropped.
        SysParas = TSysParas();
        folder.reset();
        SchemaDbTest::TearDown();
    }

    // Adds a top document class under parent 0 and returns its key; a refusal fails the test, but
    // the key of the result is still returned.
    int topClass(const QString &name)
    {
        const ClassSaveResult r = SaveClassRow(*db, ClassRowKind::DocClass, true, 0, name);
        EXPECT_EQ(r.outcome, ClassSaveResult::Saved) << name.toStdString();
        return r.key;
    }
    // A class or a document as a list read it.
    ShownRow read(const RowNaming &naming, qint64 key) { return ReadShownRow(*db, naming, key); }
    // Adds a document subclass under the given top class and returns its key.
    int subClass(const QString &name, int parent)
    {
        const ClassSaveResult r =
            SaveClassRow(*db, ClassRowKind::DocSubClass, true, 0, name, parent);
        EXPECT_EQ(r.outcome, ClassSaveResult::Saved) << name.toStdString();
        return r.key;
    }
    // Inserts a valid user, an administrator when admin is 1, and reads the key back by name, so
    // each name may be used once per test.
    int user(const QString &name, int admin = 0)
    {
        db->exec("insert into cq_user(FUserName,FValid,FIfAdmin) values (?,1,?)", {name, admin});
        return db->scalar("select FUserID from cq_user where FUserName=?", {name}).toInt();
    }
    // Writes the bytes to a file in the temporary directory and returns its path; a second call
    // with the same name overwrites the file.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Adds a document from a file written just now, made by 系统管理员 with no description, and returns
    // its item key.
    qint64 document(int classId, const QString &name, const QByteArray &bytes = "x",
                    const QString &fileName = QStringLiteral("a.txt"))
    {
        const DocSaveResult r =
            AddDocument(*db, classId, name, QString(), file(fileName, bytes), "系统管理员");
        EXPECT_EQ(r.outcome, DocSaveResult::Saved) << r.message.toStdString();
        return r.itemId;
    }
    int count(const char *sql, const Params &params = {})
    {
        return db->scalar(QString::fromUtf8(sql), params).toInt();
    }
    static QStringList names(const std::vector<DocRow> &rows)
    {
        QStringList out;
        for (const DocRow &r : rows)
            out << r.name;
        return out;
    }

    std::unique_ptr<test::TempProgramFolder> folder;
    QTemporaryDir files;
};

TEST_F(DocLibraryTest, ClassNamesAreUniquePerLevelAndSubClassesMayMove)
{
    const int contracts = topClass("合同");
    const int forms = topClass("表格");
    const int sub = subClass("模板", contracts);
    struct Case {
        const char *what;
        ClassRowKind kind;
        bool isNew;
        int classId;
        const char *name;
        int parent;
        ClassSaveResult::Outcome outcome;
        const char *message;
    };
    // The cases run in order on one database, so each saved one changes what the next see. " 合同 "
    // clashes once trimmed, and "  " counts as empty. Once a 模板 exists under forms, moving sub
    // there clashes, but renamed to 样本 it may move.
    const Case cases[] = {
        {"top namesake", ClassRowKind::DocClass, true, 0, " 合同 ", 0, ClassSaveResult::NameTaken,
         "【大类名称】已经使用，请重新输入！"},
        {"top name empty", ClassRowKind::DocClass, true, 0, "  ", 0, ClassSaveResult::EmptyName,
         "必须输入【大类名称】！"},
        {"sub name under a second top class", ClassRowKind::DocSubClass, true, 0, "模板", forms,
         ClassSaveResult::Saved, ""},
        {"sub name twice under one top class", ClassRowKind::DocSubClass, true, 0, "模板",
         contracts, ClassSaveResult::NameTaken, "【文档分类】已经使用，请重新输入！"},
        {"sub moved beside its namesake", ClassRowKind::DocSubClass, false, sub, "模板", forms,
         ClassSaveResult::NameTaken, "【文档分类】已经使用，请重新输入！"},
        {"sub without top class", ClassRowKind::DocSubClass, true, 0, "新", 0,
         ClassSaveResult::NoParent, "必须选择【文档大类】！"},
        {"sub renamed and moved", ClassRowKind::DocSubClass, false, sub, "样本", forms,
         ClassSaveResult::Saved, ""},
        {"top renamed to itself", ClassRowKind::DocClass, false, forms, "表格", 0,
         ClassSaveResult::Saved, ""},
    };
    for (const Case &c : cases) {
        // A rename acts on the class as its tree read it.
        const ShownRow read =
            c.isNew ? ShownRow{} : ReadShownRow(*db, ClassRowNaming(c.kind), c.classId);
        // A new row passes an empty ShownRow; an edit passes the row as read just before it.
        const ClassSaveResult r = SaveClassRow(*db, c.kind, c.isNew, c.classId,
                                               QString::fromUtf8(c.name), c.parent, read);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
    }
    // The rename to 样本 left no 模板 under contracts, and sub now hangs under forms.
    EXPECT_EQ(count("select count(*) from cq_doc_doc_class where FName='合同'"), 1);
    EXPECT_EQ(count("select FParentID from cq_doc_doc_class where FClassID=?", {sub}), forms);
    EXPECT_EQ(count("select count(*) from cq_doc_doc_class where FParentID=? and FName='模板'",
                    {contracts}),
              0);
}

TEST_F(DocLibraryTest, AClassIsDeletedOnlyWhenNothingHangsUnderIt)
{
    const int top = topClass("制度");
    const int sub = subClass("人事", top);
    const int direct = topClass("通知");
    const qint64 inSub = document(sub, "考勤");
    document(direct, "放假");

    // The top class is refused for its subclass, while the subclass and the class holding a
    // document directly are refused for their documents; nothing is removed, so three classes
    // remain.
    EXPECT_EQ(DeleteDocClass(*db, read(ClassRowNaming(ClassRowKind::DocClass), top)),
              DocClassDelete::HasSubClasses);
    EXPECT_EQ(DeleteDocClass(*db, read(ClassRowNaming(ClassRowKind::DocClass), sub)),
              DocClassDelete::HasDocuments);
    EXPECT_EQ(DeleteDocClass(*db, read(ClassRowNaming(ClassRowKind::DocClass), direct)),
              DocClassDelete::HasDocuments);
    EXPECT_EQ(count("select count(*) from cq_doc_doc_class"), 3);

    // DeleteDocument gives an empty string when it succeeds; only then can the emptied sub go, and
    // after it the top, leaving 通知 alone.
    EXPECT_EQ(DeleteDocument(*db, read(kDocNaming, inSub)), "");
    EXPECT_EQ(DeleteDocClass(*db, read(ClassRowNaming(ClassRowKind::DocClass), sub)),
              DocClassDelete::Deleted);
    EXPECT_EQ(DeleteDocClass(*db, read(ClassRowNaming(ClassRowKind::DocClass), top)),
              DocClassDelete::Deleted);
    EXPECT_EQ(count("select count(*) from cq_doc_doc_class"), 1);
}

TEST_F(DocLibraryTest, RightsDecideWhoListsSearchesAndShows)
{
    const int zhang = user("张三");
    const int li = user("李四");
    user("管理员二", 1);
    const int open = topClass("公开");
    const int closed = topClass("财务");
    document(open, "公开 报告");
    document(closed, "财务 报告");

    // A list of one user closes 财务 to all others, while 公开 has no list and stays open in every
    // case.
    SaveDocClassRights(*db, closed, {zhang});
    EXPECT_EQ(DocClassRights(*db, closed), QList<int>{zhang});
    struct Case {
        const char *what;
        int userId;
        bool admin;
        bool mayBrowseClosed;
        QStringList found;
    };
    const Case cases[] = {
        {"listed user", zhang, false, true, {"公开 报告", "财务 报告"}},
        {"user outside the list", li, false, false, {"公开 报告"}},
        {"administrator outside the list", 1, true, true, {"公开 报告", "财务 报告"}},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(MayBrowseDocClass(*db, open, c.userId, c.admin)) << c.what;
        EXPECT_EQ(MayBrowseDocClass(*db, closed, c.userId, c.admin), c.mayBrowseClosed) << c.what;
        // The search runs over all classes but leaves out documents in classes the user may not
        // browse, so 李四 finds only 公开 报告.
        EXPECT_EQ(names(SearchDocs(*db, {"报告"}, c.userId, c.admin)), c.found) << c.what;
    }

    // Only the administrators are offered.
    QStringList offered;
    // The users offered for a rights list are 张三 and 李四; the administrator 管理员二 is not among them.
    for (const DocUser &u : DocRightsCandidates(*db))
        offered << u.name;
    EXPECT_EQ(offered, (QStringList{"张三", "李四"}));

    // Emptied again: open to everyone; a hand-made list is read as whole numbers only.
    SaveDocClassRights(*db, closed, {});
    EXPECT_TRUE(MayBrowseDocClass(*db, closed, li, false));
    // Of the comma-separated parts in FPermission, only the one that is a whole number, li, is
    // kept. The rest are dropped, so the class is open to li alone and zhang is refused.
    db->exec("update cq_doc_doc_class set FPermission=? where FClassID=?",
             {QStringLiteral(" %1,x,0) or (1=1").arg(li), closed});
    EXPECT_EQ(DocClassRights(*db, closed), QList<int>{li});
    EXPECT_FALSE(MayBrowseDocClass(*db, closed, zhang, false));
    // A key with no class behind it is refused, not treated as an open class.
    EXPECT_FALSE(MayBrowseDocClass(*db, 999, zhang, false)) << "a class that is gone";
}

TEST_F(DocLibraryTest, SearchNeedsEveryWordInAnyClassAndTakesWordsLiterally)
{
    const int a = topClass("甲");
    const int b = subClass("乙", a);
    document(a, "年度 销售 计划");
    document(b, "销售 合同 Plan");
    document(b, "年度计划");
    document(a, "100%_完成");
    // Every word must occur, and Latin letters match whatever their case, so "plan" finds "Plan"
    // in the subclass; 年度 销售 计划 lacks plan and is left out.
    EXPECT_EQ(names(SearchDocs(*db, {"销售", "plan"}, 0, true)), (QStringList{"销售 合同 Plan"}));
    // Words match inside longer text, so 年度计划 is found though it has no space.
    EXPECT_EQ(names(SearchDocs(*db, {"年度", "计划"}, 0, true)),
              (QStringList{"年度 销售 计划", "年度计划"}));
    // % and _ match only themselves, not as LIKE wildcards, so "%_" and "_" each find only
    // 100%_完成.
    EXPECT_EQ(names(SearchDocs(*db, {"%_"}, 0, true)), (QStringList{"100%_完成"}));
    EXPECT_TRUE(SearchDocs(*db, {"_"}, 0, true).size() == 1);
    // A class lists only what is filed directly under it.
    EXPECT_EQ(names(LoadDocList(*db, a)), (QStringList{"年度 销售 计划", "100%_完成"}));
}

TEST_F(DocLibraryTest, DocumentNamesAreUniqueWhateverTheirLetterCase)
{
    const int a = topClass("甲");
    const int b = topClass("乙");
    const qint64 abc = document(a, "Abc");
    const qint64 other = document(b, "Other");

    // aBC in another class clashes with Abc, so a document name is unique across the whole library
    // whatever its letter case.
    const DocSaveResult added =
        AddDocument(*db, b, "aBC", QString(), file("b.txt", "b"), "系统管理员");
    EXPECT_EQ(added.outcome, DocSaveResult::NameTaken);
    EXPECT_EQ(added.message, "【文档名称】已经使用，请重新输入！");
    // The name is trimmed before the check, so " aBC " clashes too.
    EXPECT_EQ(EditDocument(*db, other, " aBC ", "说明", read(kDocNaming, other)).outcome,
              DocSaveResult::NameTaken);
    // Renaming a document to another case of its own name is allowed and stored as given.
    EXPECT_EQ(EditDocument(*db, abc, "ABC", "说明", read(kDocNaming, abc)).outcome,
              DocSaveResult::Saved);
    EXPECT_EQ(EditDocument(*db, abc, "", "说明", read(kDocNaming, abc)).message,
              "必须输入【文档名称】！");
    EXPECT_EQ(count("select count(*) from cq_doc_doc"), 2);
    EXPECT_EQ(db->scalarText("select FName from cq_doc_doc where FItemID=?", {abc}), "ABC");
}

TEST_F(DocLibraryTest, FilesComeBackByteForByte)
{
    const int a = topClass("甲");
    // 10 MB of random bytes from a fixed seed, filled four bytes at a time; with an empty file and
    // a single NUL byte, the cases cover no content, binary zeros and a large file.
    QByteArray random(10 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(53);
    gen.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    const QByteArray cases[] = {QByteArray(), QByteArray("\0", 1), random};
    int n = 0;
    for (const QByteArray &bytes : cases) {
        const QString name = QStringLiteral("文件%1.bin").arg(++n);
        const qint64 id = document(a, name, bytes, name);
        // Even the empty upload counts as a stored file.
        EXPECT_TRUE(DocumentHasFile(*db, id)) << bytes.size();
        const DocFile stored = ReadDocumentFile(*db, id);
        EXPECT_EQ(stored.fileName, name);
        const QString target = files.filePath(QStringLiteral("下载") + name);
        // WriteDocumentBytes returns an empty string on success, otherwise a reason.
        EXPECT_EQ(WriteDocumentBytes(target, stored.content), QString());
        QFile back(target);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_TRUE(back.readAll() == bytes) << bytes.size();
    }

    // Upload replaces bytes and file name only.
    const qint64 id = document(a, "替换", "old", "old.txt");
    // Name, creator and creation date are joined into one text so that a single comparison shows
    // none of them changed.
    const QString before = db->scalarText(
        "select FName||'|'||FCreateMan||'|'||FCreateDate from cq_doc_doc where FItemID=?", {id});
    EXPECT_EQ(ReplaceDocumentFile(*db, id, file("新.htm", "<p>new</p>")).outcome,
              DocSaveResult::Saved);
    const DocFile now = ReadDocumentFile(*db, id);
    EXPECT_EQ(now.fileName, "新.htm");
    EXPECT_EQ(now.content, QByteArray("<p>new</p>"));
    EXPECT_EQ(db->scalarText("select FName||'|'||FCreateMan||'|'||FCreateDate from cq_doc_doc "
                             "where FItemID=?",
                             {id}),
              before);
}

TEST_F(DocLibraryTest, FilesThatCannotBeStoredLeaveNothingBehind)
{
    const int a = topClass("甲");
    const qint64 kept = document(a, "已有", "kept", "kept.txt");
    const QString huge = files.filePath("huge.pdf");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The resize makes a sparse file one byte over kDocMaxFileBytes without writing any data.
        ASSERT_TRUE(f.resize(kDocMaxFileBytes + 1)); // sparse: nothing is written
    }
    const QString exact = files.filePath("exact.pdf");
    {
        QFile f(exact);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kDocMaxFileBytes));
    }
    struct Case {
        const char *what;
        QString path;
        DocSaveResult::Outcome outcome;
        const char *message;
    };
    // Each case is tried as a new document and as a replacement for kept; neither may add a row or
    // change kept's bytes or file name.
    const Case cases[] = {
        {"over the limit", huge, DocSaveResult::TooLarge, "文件超过50MB，不能保存到文档库。"},
        {"missing file", files.filePath("没有.doc"), DocSaveResult::FileMissing,
         "文件不存在，请重新选择！"},
        {"no file named", QString(), DocSaveResult::FileMissing, "文件不存在，请重新选择！"},
        {"a folder", files.path(), DocSaveResult::FileMissing, "文件不存在，请重新选择！"},
    };
    for (const Case &c : cases) {
        const DocSaveResult added = AddDocument(*db, a, "新", QString(), c.path, "系统管理员");
        EXPECT_EQ(added.outcome, c.outcome) << c.what;
        EXPECT_EQ(added.message, QString::fromUtf8(c.message)) << c.what;
        const DocSaveResult replaced = ReplaceDocumentFile(*db, kept, c.path);
        EXPECT_EQ(replaced.outcome, c.outcome) << c.what;
    }
    EXPECT_EQ(count("select count(*) from cq_doc_doc"), 1);
    EXPECT_EQ(ReadDocumentFile(*db, kept).content, QByteArray("kept"));
    EXPECT_EQ(ReadDocumentFile(*db, kept).fileName, "kept.txt");
    // Exactly at the limit is still taken.
    EXPECT_EQ(ReplaceDocumentFile(*db, kept, exact).outcome, DocSaveResult::Saved);
    // The stored length equals the limit, so the whole file went in.
    EXPECT_EQ(count("select length(FContent) from cq_doc_doc where FItemID=?", {kept}),
              kDocMaxFileBytes);
}

TEST_F(DocLibraryTest, AFailingBlobWriteLeavesNoRow)
{
    const int a = topClass("甲");
    // The observer throws when the statement that writes FContent runs, which is after the row
    // itself exists, so AddDocument fails half-way.
    db->setStatementObserver([](const QString &sql) {
        if (sql.startsWith("update cq_doc_doc set FContent"))
            throw DbError(sql, QStringLiteral("injected fault"));
    });
    EXPECT_THROW(AddDocument(*db, a, "新", QString(), file("a.doc", "abc"), "系统管理员"), DbError);
    db->setStatementObserver(nullptr);
    // No row is left, so the row inserted before the fault was not kept.
    EXPECT_EQ(count("select count(*) from cq_doc_doc"), 0);
    // The same name is free for the next try.
    EXPECT_NE(document(a, "新"), 0);
}

TEST_F(DocLibraryTest, AWriteFailureAtDownloadLeavesTheTargetIntact)
{
    const QString target = file("目标.doc", "the user's own file");
    const QByteArray big(4 * 1024 * 1024, 'z');
    // Files of this process may grow to 1 MB: the write fails half-way, as on a full disk.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString reason = WriteDocumentBytes(target, big);
    // Limit and handler are restored straight after the call, before any assertion could leave the
    // test early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(reason.isEmpty());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's own file"));
    // Only the target is left in the directory, so the failed write left no other file behind.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files).size(), 1) << "no temporary file stays";
}

TEST_F(DocLibraryTest, ShownFilesStayInsideTheirOwnFolder)
{
    const int a = topClass("甲");
    // Something else of the program's under tmp/ is not touched by showing.
    const QString neighbour = ProgramSubfolder("tmp") + "other.txt";
    QFile(neighbour).open(QIODevice::WriteOnly);

    struct Case {
        const char *stored;
        const char *expected; // %1 the key
    };
    // A stored name with folders, a drive, .., a line break or nothing usable becomes 文档 with the
    // key, keeping the extension: "../../x.doc" becomes 文档<key>.doc, and "/etc/passwd", with none,
    // becomes 文档<key>.
    const Case cases[] = {
        {"报告.htm", "报告.htm"},
        {"../../x.doc", "文档%1.doc"},
        {"/etc/passwd", "文档%1"},
        {"..\\x", "文档%1"},
        {"", "文档%1"},
        {".", "文档%1"},
        {"a\nb.htm", "文档%1.htm"},
        {"..", "文档%1"},
        {"c:\\a\\b.xls", "文档%1.xls"},
    };
    // Paths are compared canonically so that links in the temporary folder make no difference.
    const QString showFolder = QDir(DocShowFolder()).canonicalPath();
    int n = 0;
    for (const Case &c : cases) {
        const qint64 id = document(a, QStringLiteral("文档名%1").arg(++n), "content");
        db->exec("update cq_doc_doc set FFileName=? where FItemID=?",
                 {QString::fromUtf8(c.stored), id});
        const DocShown shown = ExtractDocToTemp(*db, id);
        ASSERT_TRUE(shown.written) << c.stored;
        const QFileInfo info(shown.path);
        EXPECT_EQ(info.fileName(), QString::fromUtf8(c.expected).replace("%1", QString::number(id)))
            << c.stored;
        EXPECT_EQ(info.canonicalPath(), showFolder) << c.stored;
        // Only the file of the latest showing is there.
        EXPECT_EQ(QDir(showFolder).entryList(QDir::Files), QStringList{info.fileName()});
    }
    EXPECT_TRUE(QFile::exists(neighbour));
    EXPECT_TRUE(QFile::exists("/etc/passwd"));

    // Nothing stored: nothing written, and the folder emptied all the same.
    const DocSaveResult r = AddDocument(*db, a, "空", QString(), file("e.txt", ""), "系统管理员");
    // With FContent set to NULL the document has no file; showing it writes nothing but still
    // empties the folder.
    db->exec("update cq_doc_doc set FContent=NULL where FItemID=?", {r.itemId});
    EXPECT_FALSE(DocumentHasFile(*db, r.itemId));
    EXPECT_FALSE(ExtractDocToTemp(*db, r.itemId).written);
    EXPECT_TRUE(QDir(showFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(DocLibraryTest, OnlyKnownDocumentKindsLeaveTheProgram)
{
    struct Case {
        const char *name;
        DocShowKind kind;
    };
    // Extensions match whatever their case, and only the last one counts, so a.pdf.sh is None; a
    // name without an extension is None too.
    const Case cases[] = {
        {"a.GIF", DocShowKind::Picture},  {"a.jpg", DocShowKind::Picture},
        {"a.HTM", DocShowKind::Html},     {"a.html", DocShowKind::Html},
        {"a.txt", DocShowKind::Text},     {"a.pdf", DocShowKind::External},
        {"a.DOC", DocShowKind::External}, {"a.xls", DocShowKind::External},
        {"a.exe", DocShowKind::None},     {"a.sh", DocShowKind::None},
        {"a.desktop", DocShowKind::None}, {"a", DocShowKind::None},
        {"a.pdf.sh", DocShowKind::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DocShowKindOf(QString::fromUtf8(c.name)), c.kind) << c.name;
}

} // namespace
