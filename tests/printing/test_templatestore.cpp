// The template store: the list of a bill kind, records with unique names of the template folder,
// content that is always a template of this program, and the cache file that is the stored
// version or nothing.

#include "TestDb.h"

#include "base/ProgramFolder.h"
#include "printing/ReportTemplate.h"
#include "printing/TemplateStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <thread>

using namespace vorda;
using namespace vorda::test;

namespace {

// Builds the smallest template this program writes: one 50×6 text item in a 10-high page header.
// Two calls differ only in the item's text, so "old", "new" and "stored" make distinguishable
// versions whose bytes the tests compare exactly.
QByteArray templateBytes(const QString &text)
{
    ReportTemplate t;
    ReportItem item;
    item.type = ReportItemType::Text;
    item.text = text;
    item.width = 50;
    item.height = 6;
    t.pageHeader.height = 10;
    t.pageHeader.items.push_back(item);
    return WriteReportTemplate(t);
}

// An unopenable file yields the marker "<absent>" instead of empty bytes, so an expected template
// compared against a missing file fails with a readable value.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate makes the file hold exactly these bytes afterwards, even when an older and longer
    // version was there.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Makes the table refuse every change of stored templates, with the database's own message.
void refuseTemplateChanges(Db &db)
{
    // On PostgreSQL both inserts and updates are refused through a plpgsql trigger function. On
    // SQLite only updates are refused, so the rows that add() inserts before this call stay
    // untouched either way.
    if (db.isPg()) {
        db.exec("create function refuse_template() returns trigger as $$ begin raise exception "
                "'template store refused'; end $$ language plpgsql");
        db.exec("create trigger refuse_template before update or insert on cq_doc_template for "
                "each row execute function refuse_template()");
    } else {
        db.exec("create trigger refuse_template before update on cq_doc_template begin select "
                "raise(abort, 'template store refused'); end");
    }
}

// Each test starts with an empty cq_doc_template table, so ids, counts and list order come only
// from the test's own add() calls.
class TemplateStoreTest : public LoggedInDbTest {
protected:
    void SetUp() override
    {
        LoggedInDbTest::SetUp();
        db->exec("delete from cq_doc_template");
    }
    qint64 add(const QString &name, int kind, const QByteArray &content = {})
    {
        // Empty content is bound as a typed null QByteArray, so the row gets a NULL FContent
        // rather than an empty blob. The description is "说明" plus the name, which the list test
        // checks.
        db->exec(
            "insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
            "values(?,?,?,0,?)",
            {name, kind, QStringLiteral("说明") + name,
             content.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(content)});
        // The largest FItemID is returned as the new row's id; the list test relies on these ids
        // to check order.
        return db->scalar("select max(FItemID) from cq_doc_template").toLongLong();
    }
    QString storedContent(const QString &name)
    {
        return QString::fromUtf8(
            db->scalar("select FContent from cq_doc_template where FName=?", {name}).toByteArray());
    }
    // Both sides go through upper(), so "Note", "NOTE" and "note" count as one name. This matches
    // the store's rule that names are unique without regard to case.
    int rows(const QString &name)
    {
        return db
            ->scalar("select count(*) from cq_doc_template where upper(FName)=upper(?)", {name})
            .toInt();
    }
    QString file(const char *name, const QByteArray &bytes)
    {
        // The file lands at the program folder's root, outside the template cache folder, and its
        // full path becomes the record's file path.
        const QString path = folder->path() + QString::fromUtf8(name);
        writeFile(path, bytes);
        return path;
    }
};

TEST_F(TemplateStoreTest, ListsTheTemplatesOfAKindInListOrder)
{
    // B is added before A, and A's kind-103 row follows an unrelated kind-102 row. The expected
    // order b, a is therefore insertion order, not name order.
    const qint64 b = add("送货单B", 103);
    add("订单", 102);
    const qint64 a = add("送货单A", 103);
    std::vector<TemplateListRow> list = LoadTemplateList(*db, 103);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].FItemID.toLongLong(), b);
    EXPECT_EQ(list[1].FItemID.toLongLong(), a);
    EXPECT_EQ(list[1].FFileName, "送货单A");
    EXPECT_EQ(list[1].FGongnengID, "103");
    EXPECT_EQ(list[1].FDescription, "说明送货单A");
    // Kind 0 lists every template, all three here; a kind with no rows gives an empty list.
    EXPECT_EQ(LoadTemplateList(*db, 0).size(), 3u);
    EXPECT_TRUE(LoadTemplateList(*db, 1).empty());
}

TEST_F(TemplateStoreTest, FetchWritesTheStoredVersionOverAnOlderFileAndRemovesAGoneOne)
{
    add("Note", 103, templateBytes("stored"));
    const QString path = TemplateCachePath("Note");
    writeFile(path, templateBytes("older"));
    // Names are known without regard to case; the file takes the name as asked.
    TemplateFetch fetch = FetchTemplate(*db, "NOTE");
    EXPECT_EQ(fetch.result, TemplateFetch::Ready);
    // The stored row is "Note", yet the cache path is built from "NOTE", the name as it was asked
    // for.
    EXPECT_EQ(fetch.path, TemplateCachePath("NOTE"));
    EXPECT_EQ(fileBytes(fetch.path), templateBytes("stored"));
    EXPECT_EQ(fetch.content, templateBytes("stored"));

    // A row without content counts as Missing, and the older cache file under that name is
    // deleted. A stale file therefore cannot pass as the template.
    add("Empty", 103);
    writeFile(TemplateCachePath("Empty"), templateBytes("older"));
    EXPECT_EQ(FetchTemplate(*db, "Empty").result, TemplateFetch::Missing);
    EXPECT_FALSE(QFile::exists(TemplateCachePath("Empty")));
    // A name with no row at all is also Missing, not BadName.
    EXPECT_EQ(FetchTemplate(*db, "Nothing").result, TemplateFetch::Missing);
}

TEST_F(TemplateStoreTest, NamesLeavingTheTemplateFolderAreRefusedOnSaveAndOnUse)
{
    const QString ok = file("ok.grf", templateBytes("x"));
    // The names cover parent-directory steps, both slash kinds, a leading "..", and control
    // characters (tab, newline).
    for (const QString &name :
         {QStringLiteral("../setting"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
          QStringLiteral("..x"), QStringLiteral("tab\there"), QStringLiteral("n\nl")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(TemplateNameProblem(name).isEmpty());
        // Every other field of the record is valid, so the name is the only reason the save can
        // fail.
        const auto failure =
            SaveTemplateRecord(*db, {true, "0", name, "销售送货单", "", false, ok});
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->field, TemplateRecordFailure::Name);
        EXPECT_EQ(rows(name), 0);
        // A row an older program stored under such a name is never written out.
        add(name, 103, templateBytes("x"));
        // Fetch reports BadName with the same text TemplateNameProblem gives, and it writes no
        // file. Upload is refused for such a name as well.
        const TemplateFetch fetch = FetchTemplate(*db, name);
        EXPECT_EQ(fetch.result, TemplateFetch::BadName);
        EXPECT_EQ(fetch.error, TemplateNameProblem(name));
        EXPECT_FALSE(
            UploadTemplate(*db, name, templateBytes("y"), "y.grf", "上传打印模板").isEmpty());
    }
    // Had "../setting" been written out, it would have landed as setting.grf in the program folder
    // itself.
    EXPECT_FALSE(QFile::exists(folder->path() + "setting.grf"));
    // Parentheses, spaces, dots inside the name and non-ASCII text are all accepted.
    EXPECT_TRUE(TemplateNameProblem("送货单(不含价格) v2.1").isEmpty());
}

TEST_F(TemplateStoreTest, RecordChecksInOrderAndNamesUniqueWithoutRegardToCase)
{
    const QString good = file("good.grf", templateBytes("good"));
    const QString other = file("other.txt", "Object Report\n  Version = 5\n");
    struct Case {
        const char *what;
        TemplateRecord record;
        TemplateRecordFailure::Field field;
        QString message;
    };
    // This existing "Note" is what the case-only case "NOTE" collides with.
    add("Note", 103, templateBytes("old"));
    // In each case every field before the expected one is valid. Their order thus shows the check
    // order: name, kind, path given, file exists, file is a template of this program, and finally
    // name uniqueness.
    const Case cases[] = {
        {"no name",
         {true, "0", "  ", "销售送货单", "", false, good},
         TemplateRecordFailure::Name,
         "必须输入【打印模板名称】！"},
        {"no kind",
         {true, "0", "A", " ", "", false, good},
         TemplateRecordFailure::Kind,
         "必须选择【模板所属功能】！"},
        {"no path",
         {true, "0", "A", "销售送货单", "", false, " "},
         TemplateRecordFailure::Path,
         "必须输入【模板文件路径】！"},
        {"no file",
         {true, "0", "A", "销售送货单", "", false, good + "x"},
         TemplateRecordFailure::Path,
         "必须选择正确的【模板文件路径】！"},
        {"not a template",
         {true, "0", "A", "销售送货单", "", false, other},
         TemplateRecordFailure::Path,
         ReportFileErrorText({ReportFileError::OtherFormat, {}}, "other.txt")},
        {"case-only name",
         {true, "0", "NOTE", "销售送货单", "", false, good},
         TemplateRecordFailure::Name,
         "【打印模板名称】已经使用，请重新输入！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto failure = SaveTemplateRecord(*db, c.record);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->field, c.field);
        EXPECT_EQ(failure->message, c.message);
    }
    // None of the refused records left a row; only "Note" remains.
    EXPECT_EQ(db->scalar("select count(*) from cq_doc_template").toInt(), 1);

    // Added with its file: row, content and cache file.
    EXPECT_FALSE(
        SaveTemplateRecord(*db, {true, "0", " Label ", "销售送货单", " 标签 ", false, good}));
    // The name " Label " is stored trimmed as "Label", and the kind text 销售送货单 is stored as 103.
    EXPECT_EQ(storedContent("Label"), QString::fromUtf8(templateBytes("good")));
    EXPECT_EQ(fileBytes(TemplateCachePath("Label")), templateBytes("good"));
    EXPECT_EQ(db->scalarText("select FGongneng from cq_doc_template where FName='Label'"), "103");
    // Edited under its own name in another case and without a file: the content stays and the
    // cache follows the new name.
    const QString id = db->scalarText("select FItemID from cq_doc_template where FName='Note'");
    // A false first field with Note's id edits that row. The empty path keeps its content, and
    // 销售订单 is stored as kind 102.
    EXPECT_FALSE(SaveTemplateRecord(*db, {false, id, "NOTE", "销售订单", "新说明", true, ""}));
    EXPECT_EQ(db->scalarText("select FName from cq_doc_template where FItemID=?", {id}), "NOTE");
    EXPECT_EQ(db->scalarText("select FGongneng from cq_doc_template where FItemID=?", {id}), "102");
    EXPECT_EQ(storedContent("NOTE"), QString::fromUtf8(templateBytes("old")));
    EXPECT_EQ(fileBytes(TemplateCachePath("NOTE")), templateBytes("old"));
    // Added without a file: a row without content.
    EXPECT_FALSE(SaveTemplateRecord(*db, {true, "0", "Blank", "销售送货单", "", true, ""}));
    EXPECT_TRUE(db->scalar("select FContent from cq_doc_template where FName='Blank'").isNull());

    // Deleting removes the row only; the cache file on disk is not touched.
    DeleteTemplate(*db, id);
    EXPECT_EQ(rows("NOTE"), 0);
    EXPECT_TRUE(QFile::exists(TemplateCachePath("NOTE"))); // the cache file stays
}

TEST_F(TemplateStoreTest, UploadStoresOnlyTemplatesAndLogsItInTheSameAction)
{
    add("Note", 103, templateBytes("old"));
    const int logs = db->scalar("select count(*) from piOperation").toInt();
    // Non-template bytes and an unknown name are both refused before anything changes, so neither
    // the content nor the operation log moves.
    EXPECT_EQ(UploadTemplate(*db, "Note", "Object Report\n", "mine.grf", "上传打印模板"),
              ReportFileErrorText({ReportFileError::OtherFormat, {}}, "mine.grf"));
    EXPECT_EQ(UploadTemplate(*db, "Gone", templateBytes("new"), "mine.grf", "上传打印模板"),
              "打印模板【Gone】不存在，请检查！");
    EXPECT_EQ(storedContent("Note"), QString::fromUtf8(templateBytes("old")));
    EXPECT_EQ(db->scalar("select count(*) from piOperation").toInt(), logs);

    // An empty string means success. "note" matches "Note" without regard to case, while the cache
    // file takes "note" as asked.
    EXPECT_EQ(UploadTemplate(*db, "note", templateBytes("new"), "mine.grf", "上传打印模板"), "");
    EXPECT_EQ(storedContent("Note"), QString::fromUtf8(templateBytes("new")));
    EXPECT_EQ(fileBytes(TemplateCachePath("note")), templateBytes("new"));
    // The newest log row records the module passed in, with 模板相关 as its function.
    EXPECT_EQ(
        db->scalarText("select FModule||'/'||FFunction from piOperation order by FItemID desc"),
        "上传打印模板/模板相关");

    const QString target = folder->path() + "out.grf";
    EXPECT_EQ(DownloadTemplate(*db, "NOTE", target), "");
    EXPECT_EQ(fileBytes(target), templateBytes("new"));
    add("Empty", 103);
    // A row without content cannot be downloaded, and the earlier file at the target keeps its
    // bytes.
    EXPECT_EQ(DownloadTemplate(*db, "Empty", target),
              "打印模板【Empty】在数据库中没有模板文件，无法下载！");
    EXPECT_EQ(fileBytes(target), templateBytes("new"));
}

TEST_F(TemplateStoreTest, AFailingStoreKeepsTheOldContentAndSaysWhy)
{
    add("Note", 103, templateBytes("old"));
    // The fetch writes the old version to the cache first, so the later file check proves the
    // failed upload left that file alone.
    FetchTemplate(*db, "Note");
    refuseTemplateChanges(*db);
    try {
        // The refusal comes back as a thrown DbError that carries the database's own message, not
        // as a returned error string.
        UploadTemplate(*db, "Note", templateBytes("new"), "new.grf", "上传打印模板");
        FAIL() << "the refused store was reported as done";
    } catch (const DbError &e) {
        EXPECT_TRUE(ErrorText(e).contains("template store refused")) << ErrorText(e).toStdString();
    }
    EXPECT_EQ(storedContent("Note"), QString::fromUtf8(templateBytes("old")));
    EXPECT_EQ(fileBytes(TemplateCachePath("Note")), templateBytes("old"));
    // No log entry survives the failed store, so the log is written in the same action as the
    // content.
    EXPECT_EQ(db->scalar("select count(*) from piOperation where FModule='上传打印模板'").toInt(),
              0);
}

TEST_F(TemplateStoreTest, TwoWorkstationsAddingOneNameStoreOneRow)
{
    const QString good = file("good.grf", templateBytes("good"));
    for (int round = 0; round < 3; ++round) {
        const QString name = QStringLiteral("Same%1").arg(round);
        // Starting at -1 means a thread that never stored its result would spoil the sum checked
        // below.
        std::vector<int> failures(2, -1);
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                // Each thread opens its own connection, so the two saves behave as two
                // workstations would.
                auto conn = database->connect();
                // One writes the name as typed, the other in capitals.
                const QString typed = i == 0 ? name : name.toUpper();
                failures[i] =
                    SaveTemplateRecord(*conn, {true, "0", typed, "销售送货单", "", false, good})
                        ? 1
                        : 0;
            });
        for (std::thread &t : threads)
            t.join();
        EXPECT_EQ(rows(name), 1) << name.toStdString();
        // Exactly one save may succeed, and the other must be refused; each round uses a fresh
        // name.
        EXPECT_EQ(failures[0] + failures[1], 1);
    }
}

} // namespace
