// Notices, SMS templates, contacts, contact groups and history rows, documents, document classes
// and print parameters as their lists and editors read them, acted on after the row was deleted,
// replaced under its key or renamed elsewhere, on both engines; and their keys never given twice.
#include "db/PrintParas.h"
#include "db/Users.h"
#include "masterdata/ClassRows.h"
#include "messaging/DocLibrary.h"
#include "messaging/Notices.h"
#include "messaging/SmsContacts.h"
#include "messaging/SmsHistory.h"
#include "messaging/SmsTemplates.h"

#include "base/SysParas.h"
#include "support/StaleRows.h"
#include "support/TestDb.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::StaleRowKind;

namespace {

template <class Row> ShownRow listedOf(const std::vector<Row> &rows, qint64 key)
{
    for (const Row &r : rows)
        if (r.shown.key == key)
            return r.shown;
    return {};
}

// What a routine refuses with UserActionRefused, as the window shows it; "" when it went through.
QString refusalOf(const std::function<void()> &write)
{
    try {
        write();
        return QString();
    } catch (const UserActionRefused &r) {
        return r.text();
    }
}

qint64 keyOf(const QString &key)
{
    return key.toLongLong();
}

const StaleRowKind &notices()
{
    static const StaleRowKind kind{
        "notice",
        kNoticeNaming,
        [](Db &db, const QString &name) {
            Notice n;
            n.caption = name;
            n.content = QStringLiteral("内容");
            return qint64(SaveNotice(db, 0, n, QStringLiteral("系统管理员")).key);
        },
        [](Db &db, qint64 key) { return listedOf(LoadNoticeList(db, NoticeFilter::All), key); },
        [](Db &db, const ShownRow &listed) { return DeleteNotice(db, listed); },
        [](Db &db, qint64 key) {
            Notice read;
            EXPECT_TRUE(ReadNotice(db, int(key), read));
            return std::function<QString(Db &)>([read, key](Db &db) {
                Notice typed = read;
                typed.content = QStringLiteral("改过的内容");
                typed.valid = false;
                return SaveNotice(db, int(key), typed, QStringLiteral("系统管理员")).refused;
            });
        },
        {QStringLiteral("cq_gg_user")}};
    return kind;
}

const StaleRowKind &smsTemplates()
{
    static const StaleRowKind kind{
        "SMS template",
        kSmsTemplateNaming,
        [](Db &db, const QString &name) {
            return keyOf(SaveSmsTemplate(db, QStringLiteral("0"), name));
        },
        [](Db &db, qint64 key) { return listedOf(ReadSmsTemplates(db, QString()), key); },
        [](Db &db, const ShownRow &listed) { return DeleteSmsTemplate(db, listed); },
        [](Db &db, qint64 key) {
            const std::optional<SmsTemplate> read = ReadSmsTemplate(db, key);
            EXPECT_TRUE(read.has_value());
            return std::function<QString(Db &)>([read](Db &db) {
                // A template is its text: the editor's input changes it.
                return refusalOf([&] {
                    SaveSmsTemplate(db, read->id, read->content + QStringLiteral("，谢谢"),
                                    read->shown);
                });
            });
        }};
    return kind;
}

// The group as the contact list's group list reads it: its key and name.
ShownRow listedGroup(Db &db, qint64 key)
{
    for (const SmsGroup &g : ReadSmsGroups(db))
        if (g.id == key)
            return ShownRow{g.id, {g.name}};
    return {};
}

const StaleRowKind &smsGroups()
{
    static const StaleRowKind kind{
        "SMS contact group",
        kSmsGroupNaming,
        [](Db &db, const QString &name) { return keyOf(SaveSmsGroup(db, QString(), name)); },
        listedGroup,
        [](Db &db, const ShownRow &listed) {
            QString refused;
            const QString rule = refusalOf([&] { refused = DeleteSmsGroup(db, listed); });
            return rule.isEmpty() ? refused : rule;
        },
        [](Db &db, qint64 key) {
            // The group editor is given the group as the list read it.
            const ShownRow read = listedGroup(db, key);
            return std::function<QString(Db &)>([read](Db &db) {
                return refusalOf([&] {
                    SaveSmsGroup(db, QString::number(read.key),
                                 read.names.value(0) + QStringLiteral("组"), read);
                });
            });
        }};
    return kind;
}

const StaleRowKind &smsContacts()
{
    static const StaleRowKind kind{
        "SMS contact",
        kSmsContactNaming,
        [](Db &db, const QString &name) {
            QString group = db.scalarText(QStringLiteral(
                "select FItemID from SMS_Linker where FParentID=0 and FName='客户'"));
            if (group.isEmpty())
                group = SaveSmsGroup(db, QString(), QStringLiteral("客户"));
            SmsContactInput input;
            input.parentId = group;
            input.name = name;
            input.phone = name + QStringLiteral("-139");
            return keyOf(SaveSmsContact(db, input));
        },
        [](Db &db, qint64 key) { return listedOf(ReadSmsContacts(db, std::nullopt, {}), key); },
        [](Db &db, const ShownRow &listed) { return DeleteSmsContact(db, listed); },
        [](Db &db, qint64 key) {
            const std::optional<SmsContact> read = ReadSmsContact(db, key);
            EXPECT_TRUE(read.has_value());
            return std::function<QString(Db &)>([read](Db &db) {
                SmsContactInput typed;
                typed.itemId = read->id;
                typed.name = read->name;
                typed.phone = read->phone;
                typed.address = QStringLiteral("新地址");
                typed.read = read->shown;
                return refusalOf([&] { SaveSmsContact(db, typed); });
            });
        }};
    return kind;
}

const StaleRowKind &smsHistory()
{
    static const StaleRowKind kind{
        "SMS history row",
        kSmsHistoryNaming,
        [](Db &db, const QString &name) {
            return keyOf(
                AddSendHistory(db, name, QStringLiteral("到货通知"), QStringLiteral("发送成功")));
        },
        [](Db &db, qint64 key) {
            const QDate today = QDate::currentDate();
            return listedOf(ReadSendHistory(db, SmsHistoryFilter{{today, today}, QString()}), key);
        },
        [](Db &db, const ShownRow &listed) { return DeleteSendHistory(db, listed); },
        // The history has no editor.
        {}};
    return kind;
}

const StaleRowKind &docClasses()
{
    static const StaleRowKind kind{
        "document class", ClassRowNaming(ClassRowKind::DocClass),
        [](Db &db, const QString &name) {
            const ClassSaveResult r = SaveClassRow(db, ClassRowKind::DocClass, true, 0, name);
            EXPECT_EQ(r.outcome, ClassSaveResult::Saved);
            return qint64(r.key);
        },
        // The tree reads a class's key and name.
        [](Db &db, qint64 key) {
            return ReadShownRow(db, ClassRowNaming(ClassRowKind::DocClass), key);
        },
        [](Db &db, const ShownRow &listed) {
            return DocClassDeleteText(DeleteDocClass(db, listed), listed.names.value(0));
        },
        // The rename dialog saves a new name of the class as the tree read it.
        [](Db &db, qint64 key) {
            const ShownRow read = ReadShownRow(db, ClassRowNaming(ClassRowKind::DocClass), key);
            return std::function<QString(Db &)>([read](Db &db) {
                return SaveClassRow(db, ClassRowKind::DocClass, false, int(read.key),
                                    read.names.value(0) + QStringLiteral("改"), 0, read)
                    .message;
            });
        }};
    return kind;
}

// The file every document of the table is added with.
QString documentFile()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("说明.txt"));
    QFile f(path);
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.write("text");
    return path;
}

const StaleRowKind &documents()
{
    static const StaleRowKind kind{
        "document",
        kDocNaming,
        [](Db &db, const QString &name) {
            int classId = db.scalar(QStringLiteral("select FClassID from cq_doc_doc_class where "
                                                   "FName='制度'"))
                              .toInt();
            if (classId == 0)
                classId =
                    SaveClassRow(db, ClassRowKind::DocClass, true, 0, QStringLiteral("制度")).key;
            const DocSaveResult r = AddDocument(db, classId, name, QString(), documentFile(),
                                                QStringLiteral("系统管理员"));
            EXPECT_EQ(r.message, QString());
            return r.itemId;
        },
        [](Db &db, qint64 key) { return listedOf(SearchDocs(db, QStringList(), 0, true), key); },
        [](Db &db, const ShownRow &listed) { return DeleteDocument(db, listed); },
        [](Db &db, qint64 key) {
            // What the document dialog reads: the document's key and name among its fields.
            const ShownRow read = ReadShownRow(db, kDocNaming, key);
            return std::function<QString(Db &)>([read](Db &db) {
                return EditDocument(db, read.key, read.names.value(0), QStringLiteral("新说明"),
                                    read)
                    .message;
            });
        }};
    return kind;
}

const StaleRowKind &printParas()
{
    static const StaleRowKind kind{
        "print parameter",
        kPrintParaNaming,
        [](Db &db, const QString &name) {
            const auto failed =
                SavePrintPara(db, true, QString(), name, QStringLiteral("打印的文字"));
            EXPECT_FALSE(failed.has_value());
            return db
                .scalar(QStringLiteral("select FItemID from cqprintpara where FName=?"), {name})
                .toLongLong();
        },
        [](Db &db, qint64 key) { return listedOf(LoadPrintParaRows(db), key); },
        [](Db &db, const ShownRow &listed) { return DeletePrintPara(db, listed); },
        [](Db &db, qint64 key) {
            const std::optional<PrintParaRow> read = LoadPrintPara(db, QString::number(key));
            EXPECT_TRUE(read.has_value());
            return std::function<QString(Db &)>([read](Db &db) {
                const auto failed = SavePrintPara(db, false, read->FItemID, read->FName,
                                                  QStringLiteral("改过的文字"), read->shown);
                return failed ? failed->message : QString();
            });
        }};
    return kind;
}

std::vector<const StaleRowKind *> kinds()
{
    return {&notices(),    &smsTemplates(), &smsGroups(), &smsContacts(),
            &smsHistory(), &docClasses(),   &documents(), &printParas()};
}

class MessagingStaleRows : public vorda::test::SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        // Documents and print parameters are an administrator's to change.
        test::SetCurrentUser(
            QStringLiteral("系统管理员"),
            db->scalarText(QStringLiteral("select FUserID from cq_user where FIfAdmin=1")),
            QStringLiteral("1"));
    }
    void TearDown() override
    {
        SysParas = TSysParas();
        SchemaDbTest::TearDown();
    }
};

TEST_F(MessagingStaleRows, AStaleListOrEditorActsOnlyOnTheRowItRead)
{
    for (const StaleRowKind *kind : kinds())
        vorda::test::RunStaleRowCases(*db, *kind);
}

TEST_F(MessagingStaleRows, ADeletedRowsKeyIsNeverGivenAgain)
{
    for (const StaleRowKind *kind : kinds()) {
        SCOPED_TRACE(kind->name);
        vorda::test::RunNewKeyCases(*database, *db, *kind);
    }
}

} // namespace
