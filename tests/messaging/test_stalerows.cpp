// Notices, SMS templates, contacts, contact groups and history rows, documents, document classes
// and print parameters as their lists and editors read them, acted on after the row was deleted,
// replaced under its key or renamed elsewhere, on both engines: through the routines, and in the
// list windows as their users drive them; and their keys never given twice.
#include "db/PrintParas.h"
#include "db/Users.h"
#include "masterdata/ClassRows.h"
#include "messaging/DocLibrary.h"
#include "messaging/Notices.h"
#include "messaging/SmsContacts.h"
#include "messaging/SmsHistory.h"
#include "messaging/SmsTemplates.h"

#include "messaging/frmdoc.h"
#include "messaging/frmgg.h"
#include "messaging/frmsms.h"
#include "messaging/frmsmsdialogs.h"
#include "messaging/frmsmslinker.h"
#include "messaging/frmsmsmuban.h"
#include "ui/ClassTree.h"

#include "base/SysParas.h"
#include "masterdata/MasterDataTest.h"
#include "support/StaleListWindows.h"
#include "support/StaleRows.h"
#include "support/TestDb.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::StaleRowKind;

namespace {

template <class Row> ShownRow listedOf(const std::vector<Row> &rows, qint64 key)
{
    // Linear search for the row the list shows under key; a default ShownRow when the key is not
    // listed, for example after the row was deleted.
    for (const Row &r : rows)
        if (r.shown.key == key)
            return r.shown;
    return {};
}

// What a routine refuses with UserActionRefused, as the window shows it; "" when it went through.
QString refusalOf(const std::function<void()> &write)
{
    // Only UserActionRefused becomes text; any other exception leaves through the caller.
    try {
        write();
        return QString();
    } catch (const UserActionRefused &r) {
        return r.text();
    }
}

qint64 keyOf(const QString &key)
{
    // The save routines return keys as text; text that is not a number gives 0.
    return key.toLongLong();
}

const StaleRowKind &notices()
{
    // Built once on first call, so every test uses the same instance.
    static const StaleRowKind kind{
        "notice",
        kNoticeNaming,
        [](Db &db, const QString &name) {
            Notice n;
            n.caption = name;
            n.content = QStringLiteral("内容");
            // Passing key 0 adds a new notice, while the editor below passes the row's own key to
            // save over it.
            return qint64(SaveNotice(db, 0, n, QStringLiteral("系统管理员")).key);
        },
        [](Db &db, qint64 key) { return listedOf(LoadNoticeList(db, NoticeFilter::All), key); },
        [](Db &db, const ShownRow &listed) { return DeleteNotice(db, listed); },
        [](Db &db, qint64 key) {
            // The notice is read when the editor is made, and the returned function saves later.
            // This lets the runner change or delete the row in between and see whether the save of
            // the stale copy is refused.
            Notice read;
            EXPECT_TRUE(ReadNotice(db, int(key), read));
            return std::function<QString(Db &)>([read, key](Db &db) {
                Notice typed = read;
                typed.content = QStringLiteral("改过的内容");
                typed.valid = false;
                // Yields the refusal text of the save, empty when it went through.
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
            // "0" as the id adds a new template; the returned key text becomes a number through
            // keyOf.
            return keyOf(SaveSmsTemplate(db, QStringLiteral("0"), name));
        },
        [](Db &db, qint64 key) { return listedOf(ReadSmsTemplates(db, QString()), key); },
        [](Db &db, const ShownRow &listed) { return DeleteSmsTemplate(db, listed); },
        [](Db &db, qint64 key) {
            // The check only records a failure; the function below dereferences read regardless.
            const std::optional<SmsTemplate> read = ReadSmsTemplate(db, key);
            EXPECT_TRUE(read.has_value());
            return std::function<QString(Db &)>([read](Db &db) {
                // A template is its text: the editor's input changes it.
                return refusalOf([&] {
                    // The template is saved with its own id and the row as it was read, so the
                    // routine can tell whether it still matches what is stored.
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
    // A group's ShownRow has its id as key and its name as its only name; a default ShownRow when
    // the group is gone.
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
            // A group delete can both return a refusal and throw one; a thrown rule wins, so
            // either way one text comes back.
            QString refused;
            const QString rule = refusalOf([&] { refused = DeleteSmsGroup(db, listed); });
            return rule.isEmpty() ? refused : rule;
        },
        [](Db &db, qint64 key) {
            // The group editor is given the group as the list read it.
            const ShownRow read = listedGroup(db, key);
            return std::function<QString(Db &)>([read](Db &db) {
                return refusalOf([&] {
                    // The key goes back as text, with "组" appended to the name as read and the
                    // read row passed along.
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
            // Every contact goes into one top-level group, which is created the first time it is
            // missing.
            QString group = db.scalarText(QStringLiteral(
                "select FItemID from SMS_Linker where FParentID=0 and FName='客户'"));
            if (group.isEmpty())
                group = SaveSmsGroup(db, QString(), QStringLiteral("客户"));
            SmsContactInput input;
            input.parentId = group;
            input.name = name;
            // The phone is derived from the name so each contact's differs, for example "A" gives
            // "A-139".
            input.phone = name + QStringLiteral("-139");
            return keyOf(SaveSmsContact(db, input));
        },
        [](Db &db, qint64 key) { return listedOf(ReadSmsContacts(db, std::nullopt, {}), key); },
        [](Db &db, const ShownRow &listed) { return DeleteSmsContact(db, listed); },
        [](Db &db, qint64 key) {
            const std::optional<SmsContact> read = ReadSmsContact(db, key);
            EXPECT_TRUE(read.has_value());
            return std::function<QString(Db &)>([read](Db &db) {
                // Built from the contact as read, with only the address changed and the read row
                // carried in typed.read.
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
            // The name stands in the numbers column, so the history list and the rename below both
            // go by it.
            return keyOf(
                AddSendHistory(db, name, QStringLiteral("到货通知"), QStringLiteral("发送成功")));
        },
        [](Db &db, qint64 key) {
            // Rows are added with today's date, so a today-to-today filter lists them.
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
            // true with key 0 adds a class; the rename below passes false with the read key.
            const ClassSaveResult r = SaveClassRow(db, ClassRowKind::DocClass, true, 0, name);
            EXPECT_EQ(r.outcome, ClassSaveResult::Saved);
            return qint64(r.key);
        },
        // The tree reads a class's key and name.
        [](Db &db, qint64 key) {
            return ReadShownRow(db, ClassRowNaming(ClassRowKind::DocClass), key);
        },
        [](Db &db, const ShownRow &listed) {
            // The delete result is turned into the text the window would show, naming the class as
            // the tree read it.
            return DocClassDeleteText(DeleteDocClass(db, listed), listed.names.value(0));
        },
        // The rename dialog saves a new name of the class as the tree read it.
        [](Db &db, qint64 key) {
            const ShownRow read = ReadShownRow(db, ClassRowNaming(ClassRowKind::DocClass), key);
            return std::function<QString(Db &)>([read](Db &db) {
                // Saves the name as read with "改" appended under the read key, passing the read
                // row; the result's message is the text returned to the runner.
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
    // The static directory lasts for the whole test program, so every added document points at the
    // same existing file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("说明.txt"));
    QFile f(path);
    // Written only when the file is absent and can be opened, so repeated calls leave it as it is.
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
            // A missing class gives 0 from toInt, and then the class is created; the document
            // window later selects this class in its tree.
            int classId = db.scalar(QStringLiteral("select FClassID from cq_doc_doc_class where "
                                                   "FName='制度'"))
                              .toInt();
            if (classId == 0)
                classId =
                    SaveClassRow(db, ClassRowKind::DocClass, true, 0, QStringLiteral("制度")).key;
            const DocSaveResult r = AddDocument(db, classId, name, QString(), documentFile(),
                                                QStringLiteral("系统管理员"));
            EXPECT_EQ(r.message, QString());
            // The new document's key, taken from the add result.
            return r.itemId;
        },
        [](Db &db, qint64 key) { return listedOf(SearchDocs(db, QStringList(), 0, true), key); },
        [](Db &db, const ShownRow &listed) { return DeleteDocument(db, listed); },
        [](Db &db, qint64 key) {
            // What the document dialog reads: the document's key and name among its fields.
            const ShownRow read = ReadShownRow(db, kDocNaming, key);
            return std::function<QString(Db &)>([read](Db &db) {
                // Changes only the description, keeping the key and the name as read.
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
            // The save returns a failure only when it did not go through, and no key, so the key
            // is read back by the name just saved.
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
            // The print parameter is looked up by its key as text.
            const std::optional<PrintParaRow> read = LoadPrintPara(db, QString::number(key));
            EXPECT_TRUE(read.has_value());
            return std::function<QString(Db &)>([read](Db &db) {
                // false saves over the row under the FItemID and FName it was read with.
                const auto failed = SavePrintPara(db, false, read->FItemID, read->FName,
                                                  QStringLiteral("改过的文字"), read->shown);
                return failed ? failed->message : QString();
            });
        }};
    return kind;
}

std::vector<const StaleRowKind *> kinds()
{
    // All eight kinds, each built once by its own function.
    return {&notices(),    &smsTemplates(), &smsGroups(), &smsContacts(),
            &smsHistory(), &docClasses(),   &documents(), &printParas()};
}

class MessagingStaleRows : public vorda::test::SchemaDbTest {
protected:
    void SetUp() override
    {
        // The current user is set to the first administrator found in cq_user.
        SchemaDbTest::SetUp();
        // Documents and print parameters are an administrator's to change.
        test::SetCurrentUser(
            QStringLiteral("系统管理员"),
            db->scalarText(QStringLiteral("select FUserID from cq_user where FIfAdmin=1")),
            QStringLiteral("1"));
    }
    void TearDown() override
    {
        // SysParas is global, so it is reset here to keep a test's parameters from reaching the
        // next test.
        SysParas = TSysParas();
        SchemaDbTest::TearDown();
    }
};

TEST_F(MessagingStaleRows, AStaleListOrEditorActsOnlyOnTheRowItRead)
{
    // Each kind goes through the same stale-row cases.
    for (const StaleRowKind *kind : kinds())
        vorda::test::RunStaleRowCases(*db, *kind);
}

TEST_F(MessagingStaleRows, ADeletedRowsKeyIsNeverGivenAgain)
{
    for (const StaleRowKind *kind : kinds()) {
        // Failures name the kind, since all kinds run in one test.
        SCOPED_TRACE(kind->name);
        vorda::test::RunNewKeyCases(*database, *db, *kind);
    }
}

// The list windows, administrator logged in; the SMS windows' dialogs, modal in the program, go
// to the same handler as the others.
class MessagingStaleListWindows : public vorda::test::MasterDataTest {
protected:
    using ListWindow = vorda::test::ListWindow;
    using ListWindowKind = vorda::test::ListWindowKind;

    void SetUp() override
    {
        MasterDataTest::SetUp();
        // Every SMS dialog the windows open is passed to onModal when one is set, so the runner
        // can drive it.
        SetSmsDialogHook([this](QDialog *d) {
            if (onModal)
                onModal(*d);
        });
    }
    void TearDown() override
    {
        // Cleared so a later test's dialogs do not reach a closure that still captures this
        // fixture.
        SetSmsDialogHook({});
        MasterDataTest::TearDown();
    }

    // Column `c` of the grid's rows that hold a key in column `keyColumn`.
    static QStringList keyedColumn(const DataGrid &grid, int keyColumn, int c)
    {
        QStringList out;
        // Row 0 is skipped as the header, and so is any row with an empty key cell, which holds no
        // record.
        for (int r = 1; r < grid.rowCount(); ++r)
            if (!grid.cells(keyColumn, r).isEmpty())
                out << grid.cells(c, r);
        return out;
    }

    static ListWindowKind noticeList()
    {
        // The fields in order: a label, the naming, how to add a row, how to open the window, the
        // texts given next, and how to fill in and confirm the editor dialog.
        return {"notices",
                kNoticeNaming,
                notices().add,
                [] {
                    auto w = std::make_shared<Tfrmgg>();
                    w->resize(1000, 600);
                    w->show();
                    Tfrmgg *p = w.get();
                    // The window is kept alive by the shared_ptr; the grid's column 3 gives the
                    // shown names, the delete button deletes, and a double-click on the current
                    // row opens the editor.
                    return ListWindow{w, p->advgrid, [p] { return column(*p->advgrid, 3); },
                                      [p] { QTest::mouseClick(p->sbdeleteGuige, Qt::LeftButton); },
                                      [p] { vorda::test::DoubleClickCurrentRow(p->advgrid); }};
                },
                {},
                [](QDialog &dialog) {
                    // A reference cast throws std::bad_cast when some other dialog comes up.
                    auto &d = dynamic_cast<TfrmggADD &>(dialog);
                    d.edcontent->setPlainText(QStringLiteral("改过的内容"));
                    QTest::mouseClick(d.btnYES, Qt::LeftButton);
                }};
    }

    static ListWindowKind documentList()
    {
        return {"documents",
                kDocNaming,
                documents().add,
                [] {
                    auto w = std::make_shared<Tfrmdoc>();
                    w->resize(1000, 700);
                    w->show();
                    // The documents are added under the class "制度", so that class must be found
                    // exactly once in the tree and made current for the grid to list them.
                    const auto found = w->tvdoc->findItems(QStringLiteral("制度"),
                                                           Qt::MatchExactly | Qt::MatchRecursive);
                    EXPECT_EQ(found.size(), 1);
                    if (!found.isEmpty())
                        w->tvdoc->setCurrentItem(found.first());
                    Tfrmdoc *p = w.get();
                    return ListWindow{w, p->advgrid, [p] { return column(*p->advgrid, 3); },
                                      [p] { QTest::mouseClick(p->sbdeleteGuige, Qt::LeftButton); },
                                      [p] { vorda::test::DoubleClickCurrentRow(p->advgrid); }};
                },
                {},
                [](QDialog &dialog) {
                    auto &d = dynamic_cast<Tfrmadddoc &>(dialog);
                    typeInto(d.eddescription, QStringLiteral("新说明"));
                    QTest::mouseClick(d.btnYES, Qt::LeftButton);
                }};
    }

    static ListWindowKind templateList()
    {
        return {"SMS templates",
                kSmsTemplateNaming,
                smsTemplates().add,
                [] {
                    auto w = std::make_shared<TfrmSMSMuban>();
                    w->show();
                    TfrmSMSMuban *p = w.get();
                    // The names are in column 2 of the rows keyed in column 1; the edit button
                    // opens the editor.
                    return ListWindow{w, p->advgrid, [p] { return keyedColumn(*p->advgrid, 1, 2); },
                                      [p] { QTest::mouseClick(p->sbDELETE, Qt::LeftButton); },
                                      [p] { QTest::mouseClick(p->sbEDIT, Qt::LeftButton); }};
                },
                {QStringLiteral("请选择一个短信后，再进行删除操作！")},
                [](QDialog &dialog) {
                    auto &d = dynamic_cast<TfrmSMSMubanEdit &>(dialog);
                    d.edcontent->setPlainText(d.edcontent->toPlainText() +
                                              QStringLiteral("，谢谢"));
                    QTest::mouseClick(d.btnYES, Qt::LeftButton);
                }};
    }

    static ListWindowKind contactList()
    {
        return {"SMS contacts",
                kSmsContactNaming,
                smsContacts().add,
                [] {
                    auto w = std::make_shared<TfrmSMSLinker>();
                    w->show();
                    TfrmSMSLinker *p = w.get();
                    // Contacts are keyed in column 2, with their names in column 3.
                    return ListWindow{w, p->advgrid, [p] { return keyedColumn(*p->advgrid, 2, 3); },
                                      [p] { QTest::mouseClick(p->sbDELETE, Qt::LeftButton); },
                                      [p] { QTest::mouseClick(p->sbEDIT, Qt::LeftButton); }};
                },
                {QStringLiteral("请选择一个短信联系人后，再进行删除操作！")},
                [](QDialog &dialog) {
                    auto &d = dynamic_cast<TfrmSMSLinkerEdit &>(dialog);
                    typeInto(d.edaddress, QStringLiteral("No.9"));
                    QTest::mouseClick(d.btnYES, Qt::LeftButton);
                }};
    }

    static ListWindowKind groupList()
    {
        return {"SMS contact groups",
                kSmsGroupNaming,
                smsGroups().add,
                [] {
                    // Groups are shown in the same window's list widget rather than its grid.
                    auto w = std::make_shared<TfrmSMSLinker>();
                    w->show();
                    TfrmSMSLinker *p = w.get();
                    return ListWindow{w, p->LBSMSCLASS,
                                      [p] {
                                          QStringList names;
                                          for (int i = 0; i < p->LBSMSCLASS->count(); ++i)
                                              names << p->LBSMSCLASS->item(i)->text().section(
                                                  QStringLiteral(" : "), 1);
                                          return names;
                                      },
                                      [p] { QTest::mouseClick(p->sbdelclass, Qt::LeftButton); },
                                      [p] { QTest::mouseClick(p->sbeditclass, Qt::LeftButton); }};
                },
                {QStringLiteral("请先选择一个短信联系人分组！")},
                [](QDialog &dialog) {
                    auto &d = dynamic_cast<TfrmSMSLinkerAddClass &>(dialog);
                    // Appends "组" to the name, as the routine-level editor for groups does.
                    typeInto(d.edClass, d.edClass->text() + QStringLiteral("组"));
                    QTest::mouseClick(d.btnYES, Qt::LeftButton);
                }};
    }

    static ListWindowKind historyList()
    {
        ListWindowKind kind{"SMS history",
                            kSmsHistoryNaming,
                            smsHistory().add,
                            [] {
                                // The history window has a delete action but no edit action, so
                                // its last entry is empty.
                                auto w = std::make_shared<TfrmSMS>();
                                w->resize(1000, 600);
                                w->show();
                                TfrmSMS *p = w.get();
                                return ListWindow{w,
                                                  p->advgrid,
                                                  [p] { return keyedColumn(*p->advgrid, 1, 3); },
                                                  [p] { p->ndeletemessage->trigger(); },
                                                  {}};
                            },
                            {QStringLiteral("请选择历史短信后，再进行删除操作！")}};
        // The time of sending is of the day the list shows: the numbers stand for the row.
        kind.rename = [](Db &db, qint64 key, const QString &name) {
            // A history row is renamed by rewriting its numbers, the column the list shows; the
            // sending date stays today, so the row is still listed.
            db.exec(QStringLiteral("update SMS_SendDuanxin set FSendPhone=? where FItemID=?"),
                    {name, key});
        };
        return kind;
    }
};

TEST_F(MessagingStaleListWindows, AfterARefusalTheListShowsWhatIsStoredWithNoRowCurrent)
{
    // Each window kind runs with the fixture's onModal, which the dialog hook in SetUp calls.
    for (const ListWindowKind &kind :
         {noticeList(), documentList(), templateList(), contactList(), groupList(), historyList()})
        vorda::test::RunStaleListWindowCases(*db, kind, onModal);
}

} // namespace
