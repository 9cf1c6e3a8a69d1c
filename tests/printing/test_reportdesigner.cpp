// The template designer as an administrator meets it from the print dialog: who may open it and
// on what, every save storing the template at once (or showing why not and storing nothing),
// closing storing nothing more, and a template saved unchanged written back byte for byte.

#include "BillTemplates.h"
#include "ReportTestUtil.h"
#include "bills/BillTestSupport.h"

#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "db/SeedTemplates.h"
#include "printing/TemplateStore.h"
#include "printing/frmReportDesign.h"
#include "printing/frmReportPreview.h"
#include "printing/frmbillprintselect.h"
#include "printing/ui_Report.h"
#include "printing/ui_ReportDesigner.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QToolButton>
#include <map>

using namespace vorda;
using namespace vorda::test;

namespace {

// The template every test stores and opens unless it names another; the designer works on it as a
// file named after it with the .grf suffix.
const QString kName = QStringLiteral("送货单");
// The one warning text expected from either save button whenever storing fails; the cause is
// carried separately in the message's detail.
const QString kFailed = QStringLiteral("打印模板【送货单.grf】保存失败！！！");

class DesignerTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        // Each test starts with no stored templates, so the print dialog lists only the rows the
        // test itself stores.
        db->exec("delete from cq_doc_template");
    }
    void store(const QString &name, const QByteArray &content)
    {
        // Empty content is bound as a null value of byte-array type, so the row exists but its
        // content column is NULL, which the "empty content" case relies on.
        db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
                 "values(?,103,'',0,?)",
                 {name, content.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                          : QVariant(content)});
    }
    QByteArray stored(const QString &name = kName)
    {
        return db->scalar("select FContent from cq_doc_template where FName=?", {name})
            .toByteArray();
    }
    // Writes the row directly, bypassing the designer, to stand for a change made at another
    // workstation while a designer is open.
    void setStored(const QByteArray &content)
    {
        db->exec("update cq_doc_template set FContent=? where FName=?", {content, kName});
    }
    // Opens the print dialog on the template and presses 设计; `drive` gets the designer window.
    void design(const std::function<void(TReportDesignForm &)> &drive, const QString &name = kName)
    {
        // Function 103 with bill 0 opens the dialog over no particular bill; the loop then makes
        // current every row whose fourth column matches, so with no match no row is current.
        Tfrmbillprintselect d;
        d.l_GongnengID = 103;
        d.l_InterID = "0";
        d.show();
        for (int row = 1; row < d.advgrid->rowCount(); ++row)
            if (d.advgrid->cells(3, row) == name)
                d.advgrid->setCurrentCell(3, row);
        // The handler must be set before the click: the designer runs modally inside the click, so
        // `drive` runs while it is open and the code after the click sees it closed.
        dialogs->setHandler([&](QDialog &dialog) {
            auto *form = qobject_cast<TReportDesignForm *>(&dialog);
            ASSERT_NE(form, nullptr);
            drive(*form);
        });
        d.sbedit->click();
    }
    // An edit as the designer makes it: the page header one millimetre taller.
    static void touch(TReportDesignForm &form)
    {
        // Each call adds 1 mm to the page header, so two touches saved in turn are expected as
        // withTallerHeader(original, 2).
        form.myGRDesigner->edit([](ReportTemplate &t) { t.pageHeader.height += 1; });
    }
    // Builds the expected stored bytes by parsing, growing the header and writing again, so
    // comparisons go through the template writer and not through hand-edited text.
    static QByteArray withTallerHeader(const QByteArray &bytes, double by)
    {
        ReportTemplate t;
        EXPECT_TRUE(ParseReportTemplate(bytes, &t).ok());
        t.pageHeader.height += by;
        return WriteReportTemplate(t);
    }
};

TEST_F(DesignerTest, OpensOnlyForAnAdministratorOnAStoredTemplateOfThisProgram)
{
    // Content in a format other than this program's; the expected message is whatever
    // TemplateContentProblem reports for these bytes under the file name.
    const QByteArray oldEngine = "Object Report\r\n  Version='5.8.0.6'\r\nEnd\r\n";
    struct Case {
        const char *what;
        std::function<void()> setup;
        QString message; // empty: the designer opens
    } cases[] = {
        {"no right",
         [this] {
             store(kName, NoteTemplateBytes("甲"));
             // This runs after the administrator login in the loop, so it replaces that user with
             // a clerk holding no rights.
             loginAsClerk({});
         },
         QString::fromUtf8(kNoPermissionText)},
        {"no row", [] {}, QStringLiteral("请选择一个打印模板！")},
        {"empty content", [this] { store(kName, {}); },
         QStringLiteral("此打印模板不存在，请检查！")},
        {"another format", [&] { store(kName, oldEngine); },
         TemplateContentProblem(oldEngine, kName + ".grf")},
        {"a template of this program", [this] { store(kName, NoteTemplateBytes("甲")); },
         QString()},
    };
    // Every case clears the table and logs in as administrator first, so its setup changes only
    // what the case names.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("delete from cq_doc_template");
        loginAs(QStringLiteral("系统管理员"));
        c.setup();
        messages->clear();
        // The dialog count accumulates across cases, so only the difference made by this case is
        // checked.
        const int before = dialogs->count();
        bool opened = false;
        // The handler runs only if the designer opens, so `opened` records whether it did.
        design([&](TReportDesignForm &form) {
            opened = true;
            EXPECT_EQ(form.windowTitle(), "模板设计");
            EXPECT_EQ(form.l_FileName, "送货单.grf");
            EXPECT_EQ(form.l_FilePath, ProgramSubfolder("template"));
            EXPECT_TRUE(form.btnSaveClose->isDefault());
            EXPECT_EQ(form.btnSave->text(), "保存模板");
            EXPECT_EQ(form.btnSaveClose->text(), "保存并关闭");
            EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
            // The designer must open on the stored row's content, parsed exactly as the stored
            // bytes give it.
            ReportTemplate expected;
            ASSERT_TRUE(ParseReportTemplate(NoteTemplateBytes("甲"), &expected).ok());
            EXPECT_EQ(form.myGRDesigner->workingTemplate(), expected);
        });
        // A case either opens exactly one dialog and shows no message, or opens none and shows
        // exactly its one message.
        EXPECT_EQ(opened, c.message.isEmpty());
        EXPECT_EQ(dialogs->count() - before, c.message.isEmpty() ? 1 : 0);
        EXPECT_EQ(messages->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// Makes the table refuse every change of stored templates, with the database's own message.
void refuseTemplateChanges(Db &db)
{
    // Only updates are refused, so storing an edit of an existing row fails while the test's own
    // inserts still work; PostgreSQL needs a trigger function, SQLite raises inside the trigger
    // body.
    if (db.isPg()) {
        db.exec("create function refuse_design() returns trigger as $$ begin raise exception "
                "'template store refused'; end $$ language plpgsql");
        db.exec("create trigger refuse_design before update on cq_doc_template for each row "
                "execute function refuse_design()");
    } else {
        db.exec("create trigger refuse_design before update on cq_doc_template begin select "
                "raise(abort, 'template store refused'); end");
    }
}

TEST_F(DesignerTest, AFailedSaveNamesTheFileKeepsTheWindowOpenAndStoresNothing)
{
    const QByteArray original = NoteTemplateBytes("甲");
    struct Case {
        const char *what;
        std::function<void()> fault;
    } cases[] = {
        // As root a read-only folder is still written; a file in the folder's place is not.
        {"template folder not writable",
         [] {
             const QString folder = ProgramFolder() + "template";
             // The folder is removed and an empty file is created at its path, so anything written
             // into the folder fails.
             QDir(folder).removeRecursively();
             QFile blocker(folder);
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         }},
        {"the store refuses", [this] { refuseTemplateChanges(*db); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("delete from cq_doc_template");
        store(kName, original);
        messages->clear();
        design([&](TReportDesignForm &form) {
            touch(form);
            // The fault is made after the edit, with the designer already open on a working folder
            // and table.
            c.fault();
            // Both buttons are tried in turn; even save-and-close must leave the window open after
            // a failed save.
            for (QPushButton *button : {form.btnSave, form.btnSaveClose}) {
                messages->clear();
                button->click();
                ASSERT_EQ(messages->records().size(), 1u) << button->objectName().toStdString();
                EXPECT_EQ(messages->records()[0].kind, Msg::Kind::Warning);
                EXPECT_EQ(messages->records()[0].text, kFailed);
                EXPECT_FALSE(messages->records()[0].detail.isEmpty());
                EXPECT_TRUE(form.isVisible());
            }
            // The edit is still unsaved, so closing asks whether to save; Discard lets it close
            // without storing.
            messages->answerSave(Msg::Choice::Discard);
            form.close();
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(stored(), original);
        // The next case starts from a folder and a table that work.
        QFile::remove(ProgramFolder() + "template");
        ProgramSubfolder("template");
        // The trigger is dropped with the syntax of each database: PostgreSQL names the table,
        // SQLite does not.
        if (db->isPg())
            db->exec("drop trigger if exists refuse_design on cq_doc_template");
        else
            db->exec("drop trigger if exists refuse_design");
    }
}

// An administrator demoted, disabled or deleted at another workstation while his designer is open
// replaces no shared template: neither the designer's save nor any other change of the store
// (the add/edit form's record, an upload, a delete) gets through, and every template stays as
// it was.
TEST_F(DesignerTest, AnAdministratorWhoLostTheRightChangesNoStoredTemplate)
{
    const QString manager = QStringLiteral("张经理");
    // An active administrator; each round deletes and reinserts him under the same id before
    // demoting him again.
    db->exec("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
             "values(?,?,'',1,1)",
             {manager, manager});
    const qint64 managerId =
        db->scalar("select FUserID from cq_user where FUserName=?", {manager}).toLongLong();
    const QByteArray original = NoteTemplateBytes("甲");
    // A template file on disk for the write that edits a record together with its file.
    const QString templateFile = folder->path() + "new.grf";
    {
        QFile f(templateFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(NoteTemplateBytes("乙"));
    }
    // Everything a change of the store could touch.
    const auto snapshot = [&] {
        // Rows of both tables in a fixed order, each flattened to its values joined by '|', so two
        // snapshots compare equal only if nothing in them changed.
        QStringList rows;
        for (const char *sql :
             {"select FItemID,FName,FGongneng,FDescription,FContent from cq_doc_template "
              "order by FItemID",
              "select FModule,FFunction,FMemo from piOperation order by FModule,FFunction"}) {
            Query q = db->query(QString::fromLatin1(sql));
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.raw().record().count(); ++i)
                    row << q.value(i).toString();
                rows << row.join(QLatin1Char('|'));
            }
        }
        return rows;
    };
    // Each statement is run against the manager's id while his designer is open, as a change from
    // another workstation.
    const std::pair<const char *, const char *> demotions[] = {
        {"no longer an administrator", "update cq_user set FIfAdmin=0 where FUserID=?"},
        {"disabled", "update cq_user set FValid=0 where FUserID=?"},
        {"deleted", "delete from cq_user where FUserID=?"},
    };
    struct Write {
        const char *what;
        std::function<void()> write; // throws PermissionRefused when refused
    };
    // Looked up at each call, because the template row is deleted and stored again every round.
    const auto id = [&] {
        return db->scalarText("select FItemID from cq_doc_template where FName=?", {kName});
    };
    const Write writes[] = {
        {"delete", [&] { DeleteTemplate(*db, id()); }},
        {"upload",
         [&] { UploadTemplate(*db, kName, NoteTemplateBytes("乙"), "new.grf", "上传打印模板"); }},
        {"record edited with its file",
         [&] { SaveTemplateRecord(*db, {false, id(), "新名字", "销售送货单", "", false,
                                        templateFile}); }},
        {"record added", [&] {
             SaveTemplateRecord(*db, {true, "0", "另一个", "销售送货单", "", true, ""});
         }},
    };
    // Each round restores the template and the manager as an administrator, since the previous
    // round demoted, disabled or deleted him.
    for (const auto &[how, statement] : demotions) {
        SCOPED_TRACE(how);
        db->exec("delete from cq_doc_template");
        store(kName, original);
        db->exec("delete from cq_user where FUserID=?", {managerId});
        db->exec("insert into cq_user(FUserID,FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
                 "values(?,?,?,'',1,1)",
                 {managerId, manager, manager});
        loginAs(manager);
        messages->clear();
        QStringList before;
        design([&](TReportDesignForm &form) {
            // The edit comes before the demotion, so the designer has a change to store when the
            // buttons are pressed.
            touch(form);
            // The other workstation's change, while the designer stays open.
            db->exec(QString::fromLatin1(statement), {managerId});
            // Taken after the demotion, so it covers only what a save or a write could change
            // afterwards.
            before = snapshot();
            for (QPushButton *button : {form.btnSave, form.btnSaveClose}) {
                SCOPED_TRACE(button->objectName().toStdString());
                messages->clear();
                button->click();
                ASSERT_EQ(messages->records().size(), 1u);
                EXPECT_EQ(messages->records()[0].text, kFailed);
                // The failure's detail is the program's own no-permission text, whichever way the
                // right was lost.
                EXPECT_EQ(messages->records()[0].detail, QString::fromUtf8(kNoPermissionText));
                EXPECT_TRUE(form.isVisible());
                EXPECT_EQ(snapshot(), before);
            }
            messages->answerSave(Msg::Choice::Discard);
            form.close();
        });
        EXPECT_EQ(snapshot(), before);
        // These run after the designer has closed; each must throw, leave no transaction open and
        // change nothing.
        for (const Write &w : writes) {
            SCOPED_TRACE(w.what);
            EXPECT_THROW(w.write(), PermissionRefused);
            EXPECT_FALSE(db->inTransaction());
            EXPECT_EQ(snapshot(), before);
        }
    }
}

TEST_F(DesignerTest, EachSaveStoresAtOnceAndClosingStoresNothingMore)
{
    const QByteArray original = NoteTemplateBytes("甲");
    store(kName, original);
    // The file copy of the template; after the run it must hold exactly the stored bytes.
    const QString cache = TemplateCachePath(kName);

    // Two saves, then closing: the second is stored, in the file too.
    design([&](TReportDesignForm &form) {
        touch(form);
        form.btnSave->click();
        // The first save is stored at once, while the designer is still open.
        EXPECT_EQ(stored(), withTallerHeader(original, 1));
        touch(form);
        // The designer's own save command (Ctrl+S).
        auto *save = form.myGRDesigner->findChild<QAction *>("actSave");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
        save->trigger();
        // After the save nothing is unsaved, so closing asks no question, which the empty message
        // list below confirms.
        EXPECT_FALSE(form.myGRDesigner->isDirty());
        form.close();
    });
    EXPECT_EQ(stored(), withTallerHeader(original, 2));
    QFile file(cache);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored());
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();

    // Another administrator stores a newer version while this one looks without saving.
    const QByteArray newer = NoteTemplateBytes("乙");
    // The designer is opened and closed without an edit while another version is stored under it;
    // closing must not write its older copy back.
    design([&](TReportDesignForm &form) {
        setStored(newer);
        form.close();
    });
    EXPECT_EQ(stored(), newer);

    // 保存并关闭 stores and closes.
    design([&](TReportDesignForm &form) {
        touch(form);
        form.btnSaveClose->click();
        EXPECT_FALSE(form.isVisible());
    });
    // The reopened designer loaded the newer version, so its one edit is applied to that: newer
    // plus 1 mm.
    EXPECT_EQ(stored(), withTallerHeader(newer, 1));
    // One operation entry per save: the button, Ctrl+S and save-and-close give three; closing
    // without saving adds none.
    EXPECT_EQ(db->scalarText("select count(*) from piOperation where FModule=?",
                             {QStringLiteral("设计打印模板")}),
              "3");
}

TEST_F(DesignerTest, ClosingWithUnsavedEditsAsksWhetherToSave)
{
    const QByteArray original = NoteTemplateBytes("甲");
    struct Case {
        Msg::Choice answer;
        bool closes;
        QByteArray stored;
    } cases[] = {
        {Msg::Choice::Save, true, withTallerHeader(original, 1)},
        {Msg::Choice::Discard, true, original},
        {Msg::Choice::Cancel, false, original},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        db->exec("delete from cq_doc_template");
        store(kName, original);
        messages->clear();
        design([&](TReportDesignForm &form) {
            // The edit makes the designer unsaved, so closing must ask; the answer is queued
            // before the close that asks it.
            touch(form);
            messages->answerSave(c.answer);
            form.close();
            EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("是否保存")});
            EXPECT_EQ(!form.isVisible(), c.closes);
            // Save stores the edit, 1 mm taller; Discard and Cancel leave the original bytes.
            EXPECT_EQ(stored(), c.stored);
            // Escape asks the same way.
            if (!c.closes) {
                // Only after Cancel is the form still open; Escape then asks the same question,
                // answered with Discard so it closes.
                messages->answerSave(Msg::Choice::Discard);
                QTest::keyClick(&form, Qt::Key_Escape);
                EXPECT_FALSE(form.isVisible());
            }
        });
        EXPECT_EQ(stored(), c.stored);
    }
}

TEST_F(DesignerTest, EverySeedTemplateSavedUnchangedIsWrittenBackByteForByte)
{
    // Guards against the loop passing with nothing checked.
    ASSERT_FALSE(SeedTemplates().empty());
    for (const SeedTemplate &seed : SeedTemplates()) {
        SCOPED_TRACE(seed.name.toStdString());
        const QByteArray content = seed.content();
        store(seed.name, content);
        design(
            [&](TReportDesignForm &form) {
                // A freshly opened seed counts as unchanged, so save-and-close writes what it
                // loaded.
                EXPECT_FALSE(form.myGRDesigner->isDirty());
                form.btnSaveClose->click();
                EXPECT_FALSE(form.isVisible());
            },
            seed.name);
        // The writer must reproduce each seed's bytes exactly, both in the table and in the cached
        // file.
        EXPECT_EQ(stored(seed.name), content);
        QFile file(TemplateCachePath(seed.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
    }
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
}

// A widget of a designer panel as it now stands (a panel is rebuilt after some edits).
template <typename T> T *panelChild(ReportDesigner &designer, const char *panel, const char *name)
{
    // A rebuilt panel replaces its scroll area's widget, so the lookup goes through the area's
    // current widget each time; a missing area or widget gives nullptr.
    auto *area = designer.findChild<QScrollArea *>(panel);
    return area && area->widget() ? area->widget()->findChild<T *>(name) : nullptr;
}

void mouse(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    // Press and release carry the left button as the acting button; a move carries none, with
    // `buttons` telling what is held.
    QMouseEvent e(type, at, w->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void dragOn(QWidget *w, QPointF from, QPointF to)
{
    // Press, a move to the midpoint, a move to the end, then a release with nothing held.
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Lines of a text without the commas JSON puts between siblings, counted.
std::map<QString, int> lineCounts(const QByteArray &text)
{
    // A trailing comma is dropped, so a JSON line that merely became or stopped being the last of
    // its siblings counts as the same line: `"x": 1,` and `"x": 1` are one key.
    std::map<QString, int> out;
    for (QString line : QString::fromUtf8(text).split('\n')) {
        if (line.endsWith(','))
            line.chop(1);
        ++out[line];
    }
    return out;
}

QStringList linesOnlyIn(const QByteArray &a, const QByteArray &b)
{
    const std::map<QString, int> inB = lineCounts(b);
    QStringList out;
    for (const auto &[line, n] : lineCounts(a)) {
        const auto it = inB.find(line);
        for (int i = it == inB.end() ? 0 : it->second; i < n; ++i)
            out << line;
    }
    return out;
}

TEST_F(DesignerTest, AScriptedEditSavesExactlyItsChangesAndPreviewsTheNewestBill)
{
    const SeedTemplate *seed = nullptr;
    for (const SeedTemplate &s : SeedTemplates())
        if (s.name == kName)
            seed = &s;
    ASSERT_NE(seed, nullptr);
    const QByteArray original = seed->content();
    store(kName, original);
    // An older note, the newest note and a newer return: the preview shows the newest note.
    InsertDeliveryNote(*db, 5, 1);
    InsertBillRows(*db, 9, 1,
                   {{"fbillno", QStringLiteral("XS-9")},
                    {"fcs", QStringLiteral("乙公司")},
                    {"FDate", QStringLiteral("2024-03-06")},
                    {"FBillStatus", QStringLiteral("未打印")}},
                   {{{"fxinghao", QStringLiteral("垫片")},
                     {"fqty", 1.0},
                     {"fprice", 1234.5},
                     {"famount", 1234.5}}});
    InsertDeliveryNote(*db, 12, 1, QStringLiteral("未打印"), 2);
    QTemporaryDir out;
    // Print jobs are captured into the temporary folder and the print dialog is answered as
    // accepted, so the preview's print becomes one job.
    ReportOutput::Script printer(out.path());
    printer.answerPrintDialog(true);

    // The seed's 电话: item, found by parsing, gives both the point to click on the canvas and the
    // item to remove from the expected template.
    const ReportItem phone = [&] {
        ReportTemplate t;
        EXPECT_TRUE(ParseReportTemplate(original, &t).ok());
        for (const ReportItem &i : t.pageHeader.items)
            if (i.text == QStringLiteral("电话:"))
                return i;
        ADD_FAILURE() << "the seed has no 电话: text";
        return ReportItem{};
    }();

    bool previewed = false;
    Tfrmbillprintselect d;
    d.l_GongnengID = 103;
    d.l_InterID = "0";
    d.show();
    // The handler serves two dialogs: the preview opened from inside the designer, which prints at
    // once, and the designer itself.
    dialogs->setHandler([&](QDialog &dialog) {
        if (auto *preview = qobject_cast<TfrmReportPreview *>(&dialog)) {
            previewed = true;
            preview->btnPrintClick();
            return;
        }
        auto *form = qobject_cast<TReportDesignForm *>(&dialog);
        ASSERT_NE(form, nullptr);
        ReportDesigner &designer = *form->myGRDesigner;
        ReportDesignCanvas *canvas = designer.canvas();
        // At 4 pixels a millimetre, `at` turns millimetres from the page header's top-left into
        // widget pixels.
        canvas->setPixelsPerMm(4);
        const QPointF header = canvas->bandRect(DesignerBand::PageHeader).topLeft();
        auto at = [&](double x, double y) { return canvas->toWidget(header + QPointF(x, y)); };

        // A field from the palette, placed in the page header.
        designer.findChild<QToolButton *>("palette_field")->click();
        mouse(canvas, QEvent::MouseButtonPress, at(192, 8), Qt::LeftButton);
        mouse(canvas, QEvent::MouseButtonRelease, at(192, 8), Qt::NoButton);
        ASSERT_NE(designer.selectedItem(), nullptr);
        EXPECT_EQ(designer.selectedItem()->type, ReportItemType::Field);
        // Dragged 10 mm to the left, then made 5 mm narrower and 1 mm taller by its corner.
        dragOn(canvas, at(200, 11), at(190, 11));
        // At 4 pixels a millimetre, 20 pixels left and 4 down on the corner handle make it 5 mm
        // narrower and 1 mm taller, ending 25 by 7.
        dragOn(canvas, canvas->handleRect(4).center(),
               canvas->handleRect(4).center() + QPointF(-20, 4));
        // Its field from the list, and a mask.
        auto *field = panelChild<QComboBox>(designer, "itemPanel", "prop_field");
        ASSERT_NE(field, nullptr);
        ASSERT_GE(field->findText("金额"), 0);
        field->setCurrentIndex(field->findText("金额"));
        panelChild<QComboBox>(designer, "itemPanel", "prop_mask")->setCurrentText("￥#,##0.00");
        // Another item selected by a click and deleted.
        mouse(canvas, QEvent::MouseButtonPress, at(phone.x + 2, phone.y + 2), Qt::LeftButton);
        mouse(canvas, QEvent::MouseButtonRelease, at(phone.x + 2, phone.y + 2), Qt::NoButton);
        ASSERT_NE(designer.selectedItem(), nullptr);
        EXPECT_EQ(designer.selectedItem()->text, "电话:");
        QTest::keyClick(canvas, Qt::Key_Delete);
        // A QR Code of the bill number in the free corner of the page header.
        designer.findChild<QToolButton *>("palette_barcode")->click();
        mouse(canvas, QEvent::MouseButtonPress, at(210, 1), Qt::LeftButton);
        mouse(canvas, QEvent::MouseButtonRelease, at(210, 1), Qt::NoButton);
        ASSERT_NE(designer.selectedItem(), nullptr);
        EXPECT_EQ(designer.selectedItem()->type, ReportItemType::Barcode);
        auto *barcodeField = panelChild<QComboBox>(designer, "itemPanel", "prop_field");
        ASSERT_NE(barcodeField, nullptr);
        ASSERT_GE(barcodeField->findText("单号"), 0);
        barcodeField->setCurrentIndex(barcodeField->findText("单号"));
        auto *symbology = panelChild<QComboBox>(designer, "itemPanel", "prop_symbology");
        ASSERT_NE(symbology, nullptr);
        symbology->setCurrentIndex(symbology->findData("qrcode"));
        // A column of the detail grid.
        panelChild<QToolButton>(designer, "detailPanel", "btnAddColumn")->click();
        auto *columns = panelChild<QTableWidget>(designer, "detailPanel", "detailColumns");
        ASSERT_NE(columns, nullptr);
        const int last = columns->rowCount() - 1;
        columns->item(last, 0)->setText("备注");
        columns->item(last, 1)->setText("表格备注");
        columns->item(last, 2)->setText("20");
        // A5 landscape.
        auto *paper = panelChild<QComboBox>(designer, "pagePanel", "pagePaper");
        paper->setCurrentIndex(paper->findData("A5"));
        // The second orientation entry is expected to give a landscape page.
        panelChild<QComboBox>(designer, "pagePanel", "pageOrientation")->setCurrentIndex(1);
        // A parameter.
        panelChild<QToolButton>(designer, "parameterPanel", "btnAddParameter")->click();
        auto *parameters = panelChild<QTableWidget>(designer, "parameterPanel", "parameterList");
        const int p = parameters->rowCount() - 1;
        parameters->item(p, 0)->setText("备注参数");
        parameters->item(p, 2)->setText("无");

        // VORDA_REPORT_SHOTS: a picture of the designer for a person to look at.
        if (const QString shots = qEnvironmentVariable("VORDA_REPORT_SHOTS"); !shots.isEmpty()) {
            designer.select({int(DesignerBand::PageHeader),
                             int(designer.workingTemplate().pageHeader.items.size()) - 1});
            form->resize(1400, 900);
            canvas->setPixelsPerMm(96 / 25.4);
            QApplication::processEvents();
            form->grab().save(shots + "/designer.png");
        }
        // The preview runs before saving, on the working template; the handler prints it, giving
        // the one print job.
        form->btnPreview->click();
        form->btnSaveClose->click();
        EXPECT_FALSE(form->isVisible());
    });
    d.sbedit->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();

    ReportTemplate expected;
    ASSERT_TRUE(ParseReportTemplate(original, &expected).ok());
    auto &items = expected.pageHeader.items;
    // The same edits are applied to the parsed original: the deleted item removed by equality, new
    // items appended in the order they were added.
    items.erase(std::find(items.begin(), items.end(), phone));
    ReportItem added;
    added.type = ReportItemType::Field;
    added.x = 182;
    added.y = 8;
    added.width = 25;
    added.height = 7;
    added.field = "金额";
    added.mask = "￥#,##0.00";
    items.push_back(added);
    ReportItem barcode;
    barcode.type = ReportItemType::Barcode;
    barcode.x = 210;
    barcode.y = 1;
    barcode.width = 40;
    barcode.height = 12;
    barcode.field = "单号";
    barcode.symbology = BarcodeSymbology::QrCode;
    items.push_back(barcode);
    ReportColumn column;
    column.title = "备注";
    column.field = "表格备注";
    column.width = 20;
    expected.detail->columns.push_back(column);
    expected.page.paper = "A5";
    // Width and height come from paperSize for A5, with landscape held apart in its flag.
    ReportPage::paperSize("A5", &expected.page.width, &expected.page.height);
    expected.page.landscape = true;
    expected.parameters.push_back({"备注参数", false, "无"});
    const QByteArray saved = stored();
    ReportTemplate got;
    ASSERT_TRUE(ParseReportTemplate(saved, &got).ok());
    EXPECT_EQ(got, expected);
    // Equal as a template and byte for byte as the writer would write it.
    EXPECT_EQ(saved, WriteReportTemplate(expected));

    // The text diff touches the page, the parameters and the items edited, nothing else.
    const QStringList removed = linesOnlyIn(original, saved);
    const QStringList added_ = linesOnlyIn(saved, original);
    // Lines allowed to differ because the page or the parameter list changed; a bare closing
    // bracket may belong to the parameter list.
    auto pageOrParameters = [](const QString &line) {
        const QString t = line.trimmed();
        for (const char *key : {"\"paper\"", "\"width\"", "\"height\"", "\"orientation\"",
                                "\"parameters\"", "{\"name\""})
            if (t.startsWith(QLatin1String(key)))
                return true;
        return t == "]"; // a list of parameters on lines of their own
    };
    for (const QString &line : removed)
        EXPECT_TRUE(pageOrParameters(line) || line.contains("\"电话:\"")) << line.toStdString();
    for (const QString &line : added_)
        EXPECT_TRUE(pageOrParameters(line) || line.contains("\"mask\": \"￥#,##0.00\"") ||
                    line.contains("\"title\": \"备注\"") || line.contains("\"type\": \"barcode\""))
            << line.toStdString();
    // Exactly one line lost with the phone item, and one each gained for the mask and the
    // parameter.
    EXPECT_EQ(removed.filter("电话:").size(), 1);
    EXPECT_EQ(added_.filter("￥#,##0.00").size(), 1);
    EXPECT_EQ(added_.filter("备注参数").size(), 1);

    // The preview showed the newest delivery note with the new field, and its print marked no
    // bill.
    EXPECT_TRUE(previewed);
    // Only the preview printed; saving printed nothing.
    ASSERT_EQ(printer.jobs().size(), 1u);
    const QString text = pdfText(printer.jobs().back().file);
    // Bill 9's amount 1234.5 through the mask ￥#,##0.00 gives ￥1,234.50, so the preview used the
    // newest note and the new field.
    EXPECT_TRUE(text.contains("￥1,234.50")) << text.toStdString();
    EXPECT_TRUE(text.contains("XS-9")) << text.toStdString();
    // Printing from the designer's preview leaves every bill's status unchanged.
    EXPECT_EQ(db->scalarText("select count(*) from cqsalebill where FBillStatus<>'未打印'"), "0");
}

} // namespace

TEST_F(DesignerTest, PanelsListEveryBandHeightShowAlignmentsByCaptionAndPickColours)
{
    // The designer is driven directly here, without the print dialog or its window.
    Report report;
    ASSERT_TRUE(report.LoadFromBytes(NoteTemplateBytes(QStringLiteral("送货单")), kName + ".grf"));
    ReportDesigner designer;
    designer.setFieldNames({QStringLiteral("单号"), QStringLiteral("金额")});
    designer.setReport(&report);
    designer.reload();
    designer.resize(1200, 800);
    designer.show();

    // Every band's height in the page panel, following an edit from either side.
    auto *pageHeader = panelChild<QDoubleSpinBox>(designer, "pagePanel", "bandHeight_0");
    ASSERT_NE(pageHeader, nullptr);
    const double before = designer.workingTemplate().pageHeader.height;
    EXPECT_DOUBLE_EQ(pageHeader->value(), before);
    pageHeader->setValue(before + 2.5);
    EXPECT_DOUBLE_EQ(designer.workingTemplate().pageHeader.height, before + 2.5);
    // An edit made as a drag must still update the spin box.
    designer.edit([](ReportTemplate &t) { t.pageHeader.height = 40; }, false); // as a drag
    EXPECT_DOUBLE_EQ(pageHeader->value(), 40);

    // A column's alignment: shown by its caption, chosen from the list, stored by its key.
    auto *columns = panelChild<QTableWidget>(designer, "detailPanel", "detailColumns");
    ASSERT_NE(columns, nullptr);
    ASSERT_GT(columns->rowCount(), 0);
    // The alignment column shows a caption for a stored key, e.g. "right" as 右对齐.
    auto *align = qobject_cast<QStyledItemDelegate *>(columns->itemDelegateForColumn(3));
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->displayText(QStringLiteral("right"), QLocale()), QStringLiteral("右对齐"));
    const QModelIndex cell = columns->model()->index(0, 3);
    std::unique_ptr<QWidget> editor(align->createEditor(columns->viewport(), {}, cell));
    auto *choice = qobject_cast<QComboBox *>(editor.get());
    ASSERT_NE(choice, nullptr);
    choice->setCurrentIndex(choice->findText(QStringLiteral("右对齐")));
    // Choosing the caption stores the key "right" in the cell and ReportAlign::Right in the
    // template.
    align->setModelData(choice, columns->model(), cell);
    EXPECT_EQ(designer.workingTemplate().detail->columns[0].align, ReportAlign::Right);
    EXPECT_EQ(columns->item(0, 3)->text(), QStringLiteral("right"));

    // A colour picked in the colour dialog lands in the item as #rrggbb.
    designer.addItem(ReportItemType::Text, DesignerBand::PageHeader, 5, 5);
    auto *pick = panelChild<QToolButton>(designer, "itemPanel", "prop_color_pick");
    ASSERT_NE(pick, nullptr);
    dialogs->setHandler([](QDialog &dialog) {
        auto *colours = qobject_cast<QColorDialog *>(&dialog);
        ASSERT_NE(colours, nullptr);
        // Red 0x33, green 0x66 and blue 0x99 must land in the item and its field as #336699.
        colours->setCurrentColor(QColor(0x33, 0x66, 0x99));
        colours->accept();
    });
    pick->click();
    ASSERT_NE(designer.selectedItem(), nullptr);
    EXPECT_EQ(designer.selectedItem()->color, QStringLiteral("#336699"));
    EXPECT_EQ(panelChild<QLineEdit>(designer, "itemPanel", "prop_color")->text(),
              QStringLiteral("#336699"));
}
