// The staff and contact book: the person editor (name required, namesakes allowed, the photo
// stored at once by its buttons), the browser's four search columns, its class rules (the last
// class may go) and its log entries. Runs on both engines (SchemaDbTest).

#include "MasterDataTest.h"

#include "db/Schema.h"
#include "masterdata/frmpersonbrowsers.h"
#include "masterdata/frmpersoneditors.h"
#include "ui/ClassTree.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class StaffTest : public MasterDataTest {
protected:
    // Seeds two top-level classes (FParentID 0, keys 1 and 2) and one person with key 10 in class
    // 1, with mobile, family phone, a third phone, company and address filled. The identity is
    // then resynced so that the next insert gets a key after the explicit ones instead of
    // colliding with them.
    void book()
    {
        db->exec(QStringLiteral("insert into piperlink(FItemID,FParentID,fname,FIndex,fhide) "
                                "values (1,0,?,1,0),(2,0,?,2,0)"),
                 {s("同事"), s("朋友")});
        db->exec(QStringLiteral("insert into piperlink(FItemID,FParentID,fname,fmobile,"
                                "ffamilyphone,fxiaolingtong,fcompany,faddress,FIndex,fhide) "
                                "values (10,1,?,'13900001111','021-888','0571-66',?,?,1,0)"),
                 {s("李明"), s("上海宏达"), s("上海市")});
        ResyncIdentity(*db, QStringLiteral("piperlink"), QStringLiteral("FItemID"));
    }
    // Reads one column of the person `id` as text. The column name is pasted into the SQL, so only
    // literal column names belong here.
    QString value(const char *column, int id)
    {
        return db->scalarText(QStringLiteral("select ") + QLatin1String(column) +
                                  QStringLiteral(" from piperlink where FItemID=?"),
                              {id});
    }
    // The browser is sized and shown before use, so that clicks and current-cell changes reach
    // visible widgets.
    std::unique_ptr<TfrmLinker> open()
    {
        auto w = std::make_unique<TfrmLinker>();
        w->resize(1000, 600);
        w->show();
        return w;
    }
    // Column 1 of the grid holds the keys. Empty cells are dropped, so the comparisons see only
    // the listed people.
    static QStringList ids(const TfrmLinker &w)
    {
        QStringList v = column(*w.advgrid, 1);
        v.removeAll(QString());
        return v;
    }
    // Counts the log entries for `action` under the staff module's title.
    int logs(const char *action) { return logCount(s("职员资料"), s(action)); }
};

TEST_F(StaffTest, NamesakesAreSavedAndOnlyTheNameIsRequired)
{
    book();
    auto w = open();
    EXPECT_EQ(w->windowTitle(), s("职员资料"));
    EXPECT_EQ(w->lheader->text(), s("  管理职员资料"));
    EXPECT_EQ(w->tvlinker->objectName(), QStringLiteral("tvlinker"));
    EXPECT_EQ(w->sbAddLinker->objectName(), QStringLiteral("sbAddLinker"));
    // At first only the seeded person is listed.
    EXPECT_EQ(ids(*w), QStringList{"10"});
    int shown = 0;
    // onModal receives each dialog the browser shows modally. This handler drives the editor for a
    // new person and counts its calls in `shown`.
    onModal = [&](QDialog &d) {
        auto &e = dynamic_cast<TfrmModLinker &>(d);
        EXPECT_EQ(e.windowTitle(), s("联系人资料"));
        EXPECT_EQ(e.pages->count(), 4);
        // An item id of "0" is how the editor marks a row not yet stored.
        EXPECT_EQ(e.l_ItemID, QStringLiteral("0"));
        e.show();
        Msg::Script msg;
        // Saving with nothing typed is refused with exactly one error, which asks for the name. No
        // other field is checked.
        QTest::mouseClick(e.btnSave, Qt::LeftButton);
        EXPECT_EQ(msg.texts(), QStringList{s("请输入【姓名】。")});
        EXPECT_EQ(msg.records()[0].kind, Msg::Kind::Error);
        // The name typed repeats the seeded person's name. Together with sex and QQ, it is enough
        // for the save to succeed (l_IFOK).
        e.setFieldText(QStringLiteral("fname"), s("李明"));
        e.setFieldText(QStringLiteral("fsex"), s("男"));
        e.setFieldText(QStringLiteral("fqq"), QStringLiteral("12345"));
        QTest::mouseClick(e.btnSave, Qt::LeftButton);
        EXPECT_TRUE(e.l_IFOK);
        ++shown;
    };
    QTest::mouseClick(w->sbAddLinker, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    // The list was refreshed after the save, so the new person is shown next to the seeded one.
    EXPECT_EQ(ids(*w).size(), 2);
    // Two rows share the name, so namesakes are stored and not refused.
    EXPECT_EQ(count(QStringLiteral("select count(*) from piperlink where fname=?"), {s("李明")}),
              2);
    EXPECT_EQ(logs("新增职员资料"), 1);
    const int id = ids(*w).last().toInt();
    EXPECT_EQ(value("fsex", id), s("男"));
    EXPECT_EQ(value("fqq", id), QStringLiteral("12345"));
    // The new person's FIndex is 2, after the seeded person's 1 in the same class.
    EXPECT_EQ(value("FIndex", id), QStringLiteral("2"));

    // Editing logs the name of the current row of the refreshed list.
    w->advgrid->setCurrentCell(1, 1);
    // When an existing row is edited, the editor loads its stored fields, as the mobile number
    // shows.
    onModal = [](QDialog &d) {
        auto &e = dynamic_cast<TfrmModLinker &>(d);
        e.show();
        EXPECT_EQ(e.fieldText(QStringLiteral("fmobile")), QStringLiteral("13900001111"));
        e.setFieldText(QStringLiteral("fname"), s("李明明"));
        QTest::mouseClick(e.btnSave, Qt::LeftButton);
    };
    // The double-click opens the editor for the current row set just above. The check on key 10
    // shows that row 1 is the seeded person.
    emit w->advgrid->dblClickCell(1, 1);
    EXPECT_EQ(logs("编辑职员"), 1);
    EXPECT_EQ(value("fname", 10), s("李明明"));
}

TEST_F(StaffTest, PhotoButtonsStoreAtOnceAndOnlyForSavedPeople)
{
    book();
    // The small red JPEG is written to a temporary directory so that its bytes can later be
    // compared with the stored blob.
    QTemporaryDir dir;
    const QString jpg = dir.filePath(QStringLiteral("p.jpg"));
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(jpg, "JPG"));
    {
        // In an editor for an unsaved person (l_IFNEW), both photo buttons are refused, one
        // message each, and nothing is written.
        TfrmModLinker e;
        e.l_IFNEW = true;
        e.show();
        Msg::Script msg;
        QTest::mouseClick(e.sbaddphoto, Qt::LeftButton);
        QTest::mouseClick(e.sbclearphoto, Qt::LeftButton);
        EXPECT_EQ(msg.texts(), (QStringList{s("必须在编辑状态下才能添加照片，请先保存！"),
                                            s("必须在编辑状态下才能清除照片，请先保存！")}));
    }
    {
        // An editor for the saved person 10, who has no photo yet.
        TfrmModLinker e;
        e.l_IFNEW = false;
        e.l_ItemID = QStringLiteral("10");
        e.show();
        // Clearing a person without a photo is silent.
        QTest::mouseClick(e.sbclearphoto, Qt::LeftButton);
        // FileDialogs::Script answers the next file dialog with the JPEG's path.
        FileDialogs::Script files;
        files.answer(jpg);
        QTest::mouseClick(e.sbaddphoto, Qt::LeftButton);
        EXPECT_FALSE(e.iphoto->pixmap().isNull());
        // The editor exits without saving. The comparison below shows that the add button wrote
        // FPhoto by itself.
        QTest::mouseClick(e.btnExit, Qt::LeftButton); // the photo stays
    }
    QFile f(jpg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The stored blob must match the file's bytes exactly.
    EXPECT_EQ(
        db->scalar(QStringLiteral("select FPhoto from piperlink where FItemID=10")).toByteArray(),
        f.readAll());
    {
        // A reopened editor loads the photo from the row. Clearing it empties the label and, as
        // checked after the block, sets FPhoto to NULL at once.
        TfrmModLinker e;
        e.l_IFNEW = false;
        e.l_ItemID = QStringLiteral("10");
        e.show();
        EXPECT_FALSE(e.iphoto->pixmap().isNull());
        QTest::mouseClick(e.sbclearphoto, Qt::LeftButton);
        EXPECT_TRUE(e.iphoto->pixmap().isNull());
    }
    EXPECT_TRUE(
        db->scalar(QStringLiteral("select FPhoto from piperlink where FItemID=10")).isNull());
}

TEST_F(StaffTest, SearchTakesFourColumnsAndTheLastClassMayGo)
{
    book();
    auto w = open();
    // Each case pairs the text typed into the search box with the keys expected in the grid.
    struct Case {
        const char *typed;
        QStringList ids;
    };
    // The name and the three phone columns each find person 10. Text that occurs in both the
    // company and the address finds no one, so neither of those columns is searched.
    for (const Case &c : {Case{"李", {"10"}}, Case{"13900", {"10"}}, Case{"021-888", {"10"}},
                          Case{"0571", {"10"}}, Case{"上海", {}}}) {
        SCOPED_TRACE(c.typed);
        w->edsearch->setText(s(c.typed));
        QTest::keyClick(w->edsearch, Qt::Key_Return);
        EXPECT_EQ(ids(*w), c.ids);
    }
    {
        // The deletion of class 1 is confirmed, then refused because a person is still in it. Two
        // messages are expected: the confirmation and the refusal.
        Msg::Script msg;
        msg.answer(true);
        w->tree->setCurrentItem(w->tree->topLevelItem(0));
        QTest::mouseClick(w->sbdelete, Qt::LeftButton);
        EXPECT_EQ(msg.texts(),
                  (QStringList{s("确实要删除联系人分类【同事】吗？"),
                               s("联系人分类【同事】下存在联系人名单，不能删除此联系人分类！")}));
    }
    // Removes every person and class 1, which leaves class 2 as the only class.
    db->exec(QStringLiteral("delete from piperlink where FParentID<>0 or FItemID=1"));
    // A fresh browser, so that its tree holds just the remaining class.
    auto single = open();
    single->tree->setCurrentItem(single->tree->topLevelItem(0));
    Msg::Script msg;
    msg.answer(true);
    // Deleting the last class is allowed. The table and the tree become empty, and one class
    // deletion is logged.
    QTest::mouseClick(single->sbdelete, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("select count(*) from piperlink")), 0);
    EXPECT_EQ(single->tree->topLevelItemCount(), 0);
    EXPECT_EQ(logs("删除职员分类"), 1);
    // Without a class no one can be added.
    QTest::mouseClick(single->sbAddLinker, Qt::LeftButton);
    // No editor dialog was shown.
    EXPECT_TRUE(shownModal.isEmpty());
    // The import button tests its right and does nothing else.
    QTest::mouseClick(single->sbImport, Qt::LeftButton);
    // Still only one message, the delete confirmation, so the import click added none.
    EXPECT_EQ(msg.texts().size(), 1);
}

} // namespace
