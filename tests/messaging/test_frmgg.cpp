// The notice list and dialog on both engines: recipients chosen in the check list, the validity
// filter, rights, and a cancelled dialog that writes nothing.
#include "masterdata/MasterDataTest.h"
#include "support/StaleListWindows.h"
#include "support/StaleRows.h"

#include "messaging/frmgg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace vorda;
using namespace vorda::test;
using vorda::test::MasterDataTest;

namespace {

// Fixture for the notice window tests. Its helpers open the list, fill and save the notice dialog,
// and read back the stored recipients and log counts.
class NoticeWindowTest : public MasterDataTest {
protected:
    std::unique_ptr<Tfrmgg> open()
    {
        auto w = std::make_unique<Tfrmgg>();
        w->resize(1000, 600);
        w->show();
        return w;
    }
    int userId(const QString &name)
    {
        return db->scalar("select FUserID from cq_user where FUserName=?", {name}).toInt();
    }
    // Types the title, checks the users named and saves.
    void fill(TfrmggADD &d, const QString &title, const QStringList &users)
    {
        // Every check-list item whose STR1 is among users is checked and every other item is
        // unchecked, so the result depends only on the users named. An empty list leaves nobody
        // checked.
        typeInto(d.edCaption, title);
        for (int i = 0; i < d.edusers->count(); ++i)
            d.edusers->setChecked(i, users.contains(d.edusers->itemData(i).STR1));
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    }
    // Reads a notice's recipient FUserIDs in order. The all-users notice stores a single row with
    // user id 0.
    QStringList recipients(int itemId)
    {
        QStringList ids;
        Query q =
            db->query("select FUserID from cq_gg_user where FItemID=? order by FUserID", {itemId});
        while (q.next())
            ids << q.text(0);
        return ids;
    }
    int logs(const QString &action)
    {
        return count("select count(*) from piOperation where FFunction=?", {action});
    }
};

TEST_F(NoticeWindowTest, RecipientsAreAllUsersOrEveryUserChecked)
{
    addUser("张三", {});
    addUser("停用", {});
    db->exec("update cq_user set FValid=0 where FUserName='停用'");
    auto w = open();
    EXPECT_EQ(w->advgrid->rowCount(), 2);
    EXPECT_EQ(w->advgrid->colCount(), 10);
    EXPECT_EQ(w->advgrid->rowHeight(0), 60);

    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmggADD &>(dialog);
        EXPECT_EQ(d.windowTitle(), "公告 【新增】");
        // With nobody checked, the field reads [所有用户]. Only the two active users are offered,
        // because 停用 was made invalid.
        EXPECT_EQ(d.edusers->text(), "[所有用户]");
        EXPECT_EQ(d.edusers->count(), 2) << "the inactive user is not offered";
        // A new notice defaults to being valid from today to two days ahead.
        EXPECT_EQ(d.edbegdate->date(), QDate::currentDate());
        EXPECT_EQ(d.edenddate->date(), QDate::currentDate().addDays(2));
        fill(d, "全员", {});
    };
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmggADD &>(dialog);
        d.edusers->setChecked(0, true);
        d.edusers->setChecked(1, true);
        EXPECT_EQ(d.edusers->text(), "[系统管理员,张三]");
        fill(d, "每人", {"系统管理员", "张三"});
    };
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    // The first notice was saved with nobody checked, so it stores user id 0. The second stores
    // both users' ids.
    EXPECT_EQ(recipients(1), QStringList{"0"});
    EXPECT_EQ(recipients(2), (QStringList{QString::number(userId("系统管理员")),
                                          QString::number(userId("张三"))}));
    EXPECT_EQ(column(*w->advgrid, 3), (QStringList{"全员", "每人"}));
    // Column 7 shows the recipients: the all-users text for the first notice, and the checked
    // names joined by commas for the second.
    EXPECT_EQ(column(*w->advgrid, 7), (QStringList{"[所有用户]", "系统管理员,张三"}));
    EXPECT_EQ(logs("新增公告"), 2);

    // An inactive recipient is not checked and drops out on the next save.
    db->exec("insert into cq_gg_user(FItemID,FUserID) values (2,?)", {userId("停用")});
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmggADD &>(dialog);
        EXPECT_EQ(d.windowTitle(), "公告 【编辑】");
        EXPECT_EQ(d.edCaption->text(), "每人");
        EXPECT_TRUE(d.edusers->isChecked(0));
        EXPECT_TRUE(d.edusers->isChecked(1));
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    };
    w->advgridDblClickCell(2, 3);
    EXPECT_EQ(recipients(2).size(), 2);
    EXPECT_EQ(logs("编辑公告"), 1);

    // Editing the all-users notice shows nobody checked.
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmggADD &>(dialog);
        EXPECT_FALSE(d.edusers->isChecked(0));
        EXPECT_FALSE(d.edusers->isChecked(1));
        EXPECT_EQ(d.edusers->text(), "[所有用户]");
        fill(d, "全员改", {"张三"});
    };
    // The all-users notice opens with nobody checked. Saving with 张三 checked replaces the stored
    // user 0 by 张三's id.
    w->advgridDblClickCell(1, 6);
    EXPECT_EQ(recipients(1), QStringList{QString::number(userId("张三"))});
}

TEST_F(NoticeWindowTest, TheDialogChecksTheTitleAndACancelWritesNothing)
{
    auto w = open();
    Msg::Script messages;
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmggADD &>(dialog);
        // A title of blanks only is refused, and l_IFOK stays false.
        typeInto(d.edCaption, "  ");
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), "必须输入【标题】！");
        EXPECT_FALSE(d.l_IFOK);
        // Enter moves on from the title; Ctrl+Enter breaks a line in the text, Enter does not.
        d.edCaption->setFocus();
        // Enter in the title moves focus to the content. In the content, plain Enter adds nothing
        // and Ctrl+Enter breaks the line, giving "a\nb".
        QTest::keyClick(d.edCaption, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.edcontent);
        QTest::keyClicks(d.edcontent, "a");
        QTest::keyClick(d.edcontent, Qt::Key_Return);
        QTest::keyClick(d.edcontent, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(d.edcontent, "b");
        EXPECT_EQ(d.edcontent->toPlainText(), "a\nb");
        // Cancelling the dialog stores no notice and logs nothing.
        QTest::mouseClick(d.btnNO, Qt::LeftButton);
    };
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from cq_gg"), 0);
    EXPECT_EQ(logs("新增公告"), 0);

    // The empty list: deleting and double-clicking its empty row change nothing.
    w->advgrid->setCurrentCell(3, 1);
    // The delete and the double-click on the empty list's blank row ask nothing and open nothing.
    // Only the earlier title message has been recorded.
    QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
    w->advgridDblClickCell(1, 3);
    EXPECT_EQ(messages.texts(), QStringList{"必须输入【标题】！"});
}

TEST_F(NoticeWindowTest, FiltersDeletesAndRightsFollowTheList)
{
    Notice valid;
    valid.caption = "生效的";
    // This end date is long past, yet the valid filter still lists the notice. The filter follows
    // the stored valid flag, not the end date.
    valid.endDate = "2000-01-01";
    Notice invalid;
    invalid.caption = "失效的";
    invalid.valid = false;
    // Key 0 stores each notice as new. 失效的 becomes item 2, which the recipient check below refers
    // to.
    SaveNotice(*db, 0, valid, "系统管理员");
    SaveNotice(*db, 0, invalid, "系统管理员");
    auto w = open();
    EXPECT_EQ(column(*w->advgrid, 3), (QStringList{"生效的", "失效的"}));
    QTest::mouseClick(w->rbvalid, Qt::LeftButton);
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{"生效的"});
    QTest::mouseClick(w->rbdisvalid, Qt::LeftButton);
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{"失效的"});

    Msg::Script messages;
    messages.answer(true);
    w->advgrid->setCurrentCell(3, 1);
    // Under the invalid filter, row 1 is 失效的. Deleting it removes the notice and its recipient
    // rows, and the filtered list is left with one blank row.
    QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
    EXPECT_EQ(messages.lastText(), "确实要删除公告【失效的】吗？");
    EXPECT_EQ(count("select count(*) from cq_gg"), 1);
    EXPECT_EQ(count("select count(*) from cq_gg_user where FItemID=2"), 0);
    EXPECT_EQ(column(*w->advgrid, 3), QStringList{""});
    EXPECT_EQ(logs("删除公告"), 1);

    // A user holding only right 101010 is refused the edit, the add and the delete. Each attempt
    // gives the rights message and no dialog is shown.
    addUser("只看", {101010});
    loginAs("只看");
    messages.clear();
    w->advgridDblClickCell(0, 3);
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList(3, "您没有权限进行此操作！请咨询系统管理员。"));
    EXPECT_EQ(shownModal.size(), 0);
}

// The list still showing a notice that was deleted, replaced by another notice under its key or
// retitled elsewhere: the delete asks nothing, names what happened, deletes and logs nothing,
// and the list shows what is stored; the dialog opened on the notice before keeps what was typed
// and saves nothing (the notice is not brought back).
TEST_F(NoticeWindowTest, TheListAndItsDialogActOnlyOnTheNoticeTheyRead)
{
    // Snapshots notices and their recipients as text rows, so the end of each round can prove that
    // nothing was written.
    const auto rows = [&] {
        QStringList out;
        Query q = db->query("select FItemID, FCaption, FContent, FValid from cq_gg order by 1");
        while (q.next())
            out << q.text(0) + '/' + q.text(1) + '/' + q.text(2) + '/' + q.text(3);
        Query u = db->query("select FItemID, FUserID from cq_gg_user order by 1, 2");
        while (u.next())
            out << u.text(0) + ':' + u.text(1);
        return out;
    };
    for (const SinceCase &c : kSince) {
        SCOPED_TRACE(c.deleteSaid);
        db->exec("delete from cq_gg");
        db->exec("delete from cq_gg_user");
        Notice notice;
        notice.caption = "放假";
        const int id = SaveNotice(*db, 0, notice, "系统管理员").key;
        auto w = open();
        w->advgrid->setCurrentCell(3, 1);
        // An edit dialog opened on the notice before the change. It loads the stored title, which
        // the ASSERT confirms.
        TfrmggADD dialog;
        dialog.l_IFNEW = false;
        dialog.l_ItemID = QString::number(id);
        dialog.show();
        ASSERT_EQ(dialog.edCaption->text(), "放假");

        // Meanwhile, elsewhere.
        if (c.since == Since::Renamed) {
            db->exec("update cq_gg set FCaption='放假通知' where FItemID=?", {id});
        } else {
            db->exec("delete from cq_gg where FItemID=?", {id});
            db->exec("delete from cq_gg_user where FItemID=?", {id});
            notice.caption = "开会";
            const int other = SaveNotice(*db, 0, notice, "系统管理员").key;
            EXPECT_GT(other, id);
            if (c.since == Since::Replaced) {
                db->exec("update cq_gg set FItemID=? where FItemID=?", {id, other});
                db->exec("update cq_gg_user set FItemID=? where FItemID=?", {id, other});
            }
        }
        const QStringList stored = rows();
        const int logsBefore = count("select count(*) from piOperation");

        Msg::Script messages;
        messages.answer(true);
        // A yes is queued, yet no question is asked. The list is read again and shows the stored
        // title.
        QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{RelistedSaid(c.deleteSaid)})
            << "nothing is asked about a notice that is no longer the one listed";
        EXPECT_EQ(column(*w->advgrid, 3),
                  QStringList{c.since == Since::Renamed ? "放假通知" : "开会"});

        dialog.edcontent->setPlainText("改过的内容");
        // The save is refused with the case's message. l_IFOK stays false and the typed content
        // stays in the dialog, so the deleted notice is not brought back.
        QTest::mouseClick(dialog.btnYES, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.saveSaid));
        EXPECT_TRUE(dialog.isVisible()) << "the typed notice stays in the dialog";
        EXPECT_FALSE(dialog.l_IFOK);
        EXPECT_EQ(dialog.edcontent->toPlainText(), "改过的内容");

        EXPECT_EQ(rows(), stored);
        EXPECT_EQ(count("select count(*) from piOperation"), logsBefore);
    }
}

} // namespace
