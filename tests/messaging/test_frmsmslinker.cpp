// Contacts, groups and templates offscreen: the rules of groups and phone numbers, choosing and
// inverting ticks, searches with bound words, the template editor.

// On both engines: the fixture is a LoggedInDbTest.

#include "SmsWindowTest.h"
#include "support/StaleListWindows.h"
#include "support/StaleRows.h"

#include "messaging/SmsContacts.h"
#include "messaging/SmsTemplates.h"
#include "messaging/frmsmslinker.h"
#include "messaging/frmsmsmuban.h"
#include "ui/ClickLabel.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace vorda;
using namespace vorda::test;

namespace {

// Adds helpers to the shared SMS fixture that read the contact grid and group list, script the
// next contact or group dialog, and store two groups with one contact directly through the storage
// functions.
class ContactsTest : public SmsWindowTest {
protected:
    QStringList names(TfrmSMSLinker &w)
    {
        QStringList n;
        // Row 0 is the header; a row counts only when its key in column 2 is set, and its name is
        // read from column 3.
        for (int row = 1; row < w.advgrid->rowCount(); ++row)
            if (!w.advgrid->cells(2, row).isEmpty())
                n << w.advgrid->cells(3, row);
        return n;
    }
    void selectGroup(TfrmSMSLinker &w, int index)
    {
        // setCurrentRow does not emit itemClicked, so the signal is emitted by hand to make the
        // window load that group's contacts.
        w.LBSMSCLASS->setCurrentRow(index);
        emit w.LBSMSCLASS->itemClicked(w.LBSMSCLASS->item(index));
    }
    // Fills the contact editor the list opens and saves it.
    void editContact(const QString &name, const QString &phone)
    {
        // Only sets the handler for the next dialog; the caller's button click opens the editor,
        // which is filled and saved.
        onDialog = [=](QDialog *d) {
            auto *e = qobject_cast<TfrmSMSLinkerEdit *>(d);
            ASSERT_NE(e, nullptr);
            e->edname->setText(name);
            e->edphone->setText(phone);
            e->btnYES->click();
        };
    }
    void nameGroup(const QString &name)
    {
        onDialog = [=](QDialog *d) {
            auto *e = qobject_cast<TfrmSMSLinkerAddClass *>(d);
            ASSERT_NE(e, nullptr);
            e->edClass->setText(name);
            e->btnYES->click();
        };
    }
    // The group list's names, in its order.
    static QStringList groupNames(TfrmSMSLinker &w)
    {
        QStringList names;
        for (int i = 0; i < w.LBSMSCLASS->count(); ++i)
            names << w.LBSMSCLASS->item(i)->text().section(QStringLiteral(" : "), 1);
        return names;
    }
    // The groups 客户 and 供应商, and 张三 in 客户: their keys.
    struct TwoGroups {
        QString customers, suppliers, contact;
    };
    // Returns the keys of both groups and the contact, so later steps can address exactly these
    // rows.
    TwoGroups storeTwoGroups()
    {
        TwoGroups g;
        g.customers = SaveSmsGroup(*db, QString(), QStringLiteral("客户"));
        g.suppliers = SaveSmsGroup(*db, QString(), QStringLiteral("供应商"));
        SmsContactInput zhang;
        zhang.parentId = g.customers;
        zhang.name = QStringLiteral("张三");
        zhang.phone = QStringLiteral("131");
        g.contact = SaveSmsContact(*db, zhang);
        return g;
    }
};

} // namespace

TEST_F(ContactsTest, GroupsComeFirstAndTheLastOneStays)
{
    TfrmSMSLinker w;
    w.show();
    // With no group chosen, a new contact is refused with a warning and no dialog opens.
    w.sbNEW->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("请先选择一个短信联系人分组！")});
    EXPECT_EQ(dialogsShown, 0);

    nameGroup(QStringLiteral("客户"));
    w.sbaddclass->click();
    ASSERT_EQ(w.LBSMSCLASS->count(), 1);
    // The list shows the new group with its key 1 before its name.
    EXPECT_EQ(w.LBSMSCLASS->item(0)->text(), QStringLiteral("1 : 客户"));
    // The same name again (letters compared without case) is refused.
    messages->clear();
    // Surrounding spaces are trimmed before the name is compared, so " 客户 " counts as the existing
    // name and is refused.
    nameGroup(QStringLiteral(" 客户 "));
    w.sbaddclass->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("【分组名称】已经使用，请重新输入！")});
    EXPECT_EQ(w.LBSMSCLASS->count(), 1);

    // The only group, empty, cannot go.
    selectGroup(w, 0);
    messages->clear();
    messages->answer(true);
    // Even with the confirmation answered yes, the only group cannot be deleted.
    w.sbdelclass->click();
    EXPECT_EQ(messages->lastText(),
              QStringLiteral("必须至少有一个短信联系人分组，不能删除最后一个短信联系人分组！"));

    // A contact in it; a second group; the first still cannot go while it holds the contact.
    editContact(QStringLiteral("张三"), QStringLiteral("139"));
    // The new contact goes into the group chosen above.
    w.sbNEW->click();
    EXPECT_EQ(names(w), QStringList{QStringLiteral("张三")});
    nameGroup(QStringLiteral("供应商"));
    w.sbaddclass->click();
    selectGroup(w, 0);
    messages->clear();
    messages->answer(true);
    // A group holding a contact is refused even though a second group now exists.
    w.sbdelclass->click();
    EXPECT_EQ(
        messages->lastText(),
        QStringLiteral("短信联系人分组【客户】下存在短信联系人名单，不能删除此短信联系人分组！"));
    // The empty second group can go, since another group remains, and its delete writes one log
    // entry.
    selectGroup(w, 1);
    messages->answer(true);
    w.sbdelclass->click();
    EXPECT_EQ(w.LBSMSCLASS->count(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation where FFunction=?"),
                    {QStringLiteral("删除短信联系人分组")}),
              1);
}

TEST_F(ContactsTest, PhoneNumbersOccurOnce)
{
    // The group is written directly with key 1 so the window lists it at start.
    db->exec(QStringLiteral("insert into SMS_Linker(FItemID,FParentID,FName) values(1,0,'组')"));
    TfrmSMSLinker w;
    w.show();
    selectGroup(w, 0);
    editContact(QStringLiteral("甲"), QStringLiteral("139"));
    w.sbNEW->click();
    editContact(QStringLiteral("乙"), QStringLiteral("139"));
    w.sbNEW->click();
    // The second contact with the same phone is refused and not saved.
    EXPECT_EQ(messages->lastText(), QStringLiteral("【电话号码:139】已经使用，请重新输入！"));
    EXPECT_EQ(names(w), QStringList{QStringLiteral("甲")});
    // Its own unchanged number saves; the key drawn inside is max + 1 over groups and contacts.
    EXPECT_EQ(w.advgrid->cells(2, 1), QStringLiteral("2"));
    w.advgrid->setRow(1);
    // Saving a contact with its own unchanged phone is no duplicate, and a quote in the name is
    // stored as typed.
    editContact(QStringLiteral("甲'乙"), QStringLiteral("139"));
    messages->clear();
    w.sbEDIT->click();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(names(w), QStringList{QStringLiteral("甲'乙")});
    // Empty fields are refused before any write.
    editContact(QString(), QStringLiteral("1"));
    w.sbNEW->click();
    EXPECT_EQ(messages->lastText(), QStringLiteral("必须输入【联系人姓名】！"));
    // A phone of one space counts as empty.
    editContact(QStringLiteral("丙"), QStringLiteral(" "));
    w.sbNEW->click();
    EXPECT_EQ(messages->lastText(), QStringLiteral("必须输入【电话号码】！"));
    // Only the first contact was stored; every refused save wrote nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SMS_Linker where FParentID<>0")), 1);
}

TEST_F(ContactsTest, ChoosingInvertingAndSearching)
{
    db->exec(QStringLiteral(
        "insert into SMS_Linker(FItemID,FParentID,FName) values(1,0,'甲组'),(2,0,'乙组')"));
    const struct {
        int group;
        const char *name;
        const char *phone;
        const char *company;
    } rows[] = {{1, "张三", "131", "衡舟公司"},
                {1, "李四", "132 133", "别家"},
                {2, "王五", "134", "衡舟"},
                {2, "赵六", "135", "x"},
                {2, "钱七", "136", "y"}};
    // Groups use keys 1 and 2, so the five contacts get keys 3 to 7.
    int key = 3;
    for (const auto &r : rows)
        db->exec(QStringLiteral("insert into SMS_Linker(FItemID,FParentID,FName,FPhone,FCompany) "
                                "values(?,?,?,?,?)"),
                 {key++, r.group, QString::fromUtf8(r.name), QString::fromUtf8(r.phone),
                  QString::fromUtf8(r.company)});
    TfrmSMSLinker w;
    w.show();
    // At start every group's contacts are listed: five names.
    EXPECT_EQ(names(w).size(), 5);
    // Choosing with nothing ticked warns and leaves f_selected false.
    w.btnYES->click();
    EXPECT_EQ(messages->lastText(),
              QStringLiteral("请选择一个或者多个短信联系人后，再进行选择操作！"));
    EXPECT_FALSE(w.f_selected);

    // Two of five ticked, inverted: the other three.
    w.advgrid->setChecked(1, 1, true);
    w.advgrid->setChecked(1, 2, true);
    // Ticking rows 1 and 2 (张三 and 李四) and inverting leaves the other three ticked.
    emit w.lselect->clicked();
    QStringList ticked;
    for (int row = 1; row <= 5; ++row)
        if (w.advgrid->isChecked(1, row))
            ticked << w.advgrid->cells(3, row);
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("王五"), QStringLiteral("赵六"),
                                   QStringLiteral("钱七")}));

    // The keyword is ignored by a group click and applied by the search over all groups.
    w.edsearch->setText(QStringLiteral("衡舟"));
    // A group click lists that group's contacts and ignores the keyword, giving 张三 and 李四.
    selectGroup(w, 0);
    EXPECT_EQ(names(w), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    // The search runs over all groups and matches the company too: 衡舟公司 and 衡舟 give 张三 and 王五, and
    // the group list loses its selection.
    w.sbsearch->click();
    EXPECT_EQ(names(w), (QStringList{QStringLiteral("张三"), QStringLiteral("王五")}));
    EXPECT_EQ(w.LBSMSCLASS->selectedItems().size(), 0);
    // Both words must match, and 王五's company has no 公司, so only 张三 remains.
    w.edsearch->setText(QStringLiteral("衡舟 公司"));
    w.sbsearch->click();
    EXPECT_EQ(names(w), QStringList{QStringLiteral("张三")});
    // "%" is matched literally, and no field holds it.
    w.edsearch->setText(QStringLiteral("%"));
    w.sbsearch->click();
    EXPECT_TRUE(names(w).isEmpty());

    // Three ticked in grid order.
    w.edsearch->clear();
    w.sbsearch->click();
    for (int row : {1, 2, 3})
        w.advgrid->setChecked(1, row, true);
    // The phones of the ticked rows are joined with spaces in grid order: 131, then 李四's "132
    // 133", then 134, giving "131 132 133 134".
    w.btnYES->click();
    EXPECT_TRUE(w.f_selected);
    EXPECT_EQ(w.s_SelLinker, QStringLiteral("131 132 133 134"));
}

TEST_F(ContactsTest, AContactChangesItsGroup)
{
    db->exec(QStringLiteral(
        "insert into SMS_Linker(FItemID,FParentID,FName) values(1,0,'甲组'),(2,0,'乙组')"));
    db->exec(QStringLiteral(
        "insert into SMS_Linker(FItemID,FParentID,FName,FPhone) values(3,1,'张三','131')"));
    TfrmSMSLinker w;
    w.show();
    selectGroup(w, 0);
    w.advgrid->setRow(1);
    onDialog = [](QDialog *d) {
        auto *c = qobject_cast<TfrmSMSLinkerChangeClass *>(d);
        ASSERT_NE(c, nullptr);
        // The changer names the contact it was opened for.
        EXPECT_EQ(c->lbName->text(), QStringLiteral("短信联系人：张三"));
        // Row 1 of the changer's list is the second group.
        c->LBSMSCLASS->setCurrentRow(1);
        c->btnYES->click();
    };
    w.mniN2->trigger();
    // The contact leaves the shown group, and its stored parent becomes 2.
    EXPECT_TRUE(names(w).isEmpty());
    EXPECT_EQ(count(QStringLiteral("select FParentID from SMS_Linker where FItemID=3")), 2);
    // The log entry carries the name of the group the contact left.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from piOperation where FFunction=? and FMemo=?"),
              {QStringLiteral("更改短信联系人分组"), QStringLiteral("甲组")}),
        1);
}

TEST_F(ContactsTest, TemplatesSearchOneLiteralPieceAndRefuseBlankTexts)
{
    TfrmSMSMuban w;
    w.show();
    const auto texts = [&] {
        QStringList t;
        for (int row = 1; row < w.advgrid->rowCount(); ++row)
            if (!w.advgrid->cells(1, row).isEmpty())
                t << w.advgrid->cells(2, row);
        return t;
    };
    // Each text is saved with leading spaces and a trailing newline; the search cases below expect
    // them trimmed.
    for (const char *text : {"到货 通知", "到货通知", "100% 折扣"}) {
        onDialog = [text](QDialog *d) {
            auto *e = qobject_cast<TfrmSMSMubanEdit *>(d);
            ASSERT_NE(e, nullptr);
            e->edcontent->setPlainText(QStringLiteral("  ") + QString::fromUtf8(text) +
                                       QStringLiteral("\n"));
            e->btnYES->click();
        };
        w.sbNEW->click();
    }
    EXPECT_EQ(texts().size(), 3);
    // Text of spaces and a newline is refused, and nothing is added.
    onDialog = [](QDialog *d) {
        auto *e = qobject_cast<TfrmSMSMubanEdit *>(d);
        e->edcontent->setPlainText(QStringLiteral("  \n "));
        e->btnYES->click();
    };
    w.sbNEW->click();
    EXPECT_EQ(messages->lastText(), QStringLiteral("必须输入【短信内容】！"));
    EXPECT_EQ(texts().size(), 3);

    // The search text is one literal piece, not split into words: "到货 通知" finds only the text with
    // that exact phrase, "%" only the text holding a percent, and a quote finds nothing.
    const struct {
        const char *search;
        QStringList found;
    } cases[] = {{"到货 通知", {QStringLiteral("到货 通知")}},
                 {"通知", {QStringLiteral("到货 通知"), QStringLiteral("到货通知")}},
                 {"%", {QStringLiteral("100% 折扣")}},
                 {"'", {}}};
    for (const auto &c : cases) {
        w.edsearch->setText(QString::fromUtf8(c.search));
        w.sbsearch->click();
        EXPECT_EQ(texts(), c.found) << c.search;
    }

    // Nothing selected: edit, delete and choose warn.
    w.edsearch->setText(QStringLiteral("'"));
    w.sbsearch->click();
    messages->clear();
    w.sbEDIT->click();
    w.sbDELETE->click();
    w.btnYES->click();
    EXPECT_EQ(messages->texts(),
              (QStringList{QStringLiteral("请选择一个短信后，再进行编辑操作！"),
                           QStringLiteral("请选择一个短信后，再进行删除操作！"),
                           QStringLiteral("请选择一个短信后，再进行选择操作！")}));
    // Only the three accepted saves were logged; the refused one was not.
    EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation where FMemo=?"),
                    {QStringLiteral("编辑/新增短信模板")}),
              3);
}

// The contact list, its group list and the template list still showing a row that was deleted,
// replaced by another under its key or renamed elsewhere: a delete asks nothing, names what
// happened, deletes and logs nothing, and the list shows what is stored; the editors and the
// group changer opened on the row before keep what was typed and write nothing.
TEST_F(ContactsTest, TheListsAndTheirEditorsActOnlyOnTheRowsTheyRead)
{
    // Both tables are read into one list, the template rows padded to five columns with empty
    // text, so a single comparison covers every stored row.
    const auto rows = [&] {
        QStringList out;
        for (const char *sql : {"select FItemID, FParentID, FName, FPhone, FAddress from "
                                "SMS_Linker order by 1",
                                "select FItemID, FContent, '', '', '' from SMS_Muban order by 1"}) {
            Query q = db->query(QString::fromLatin1(sql));
            while (q.next())
                out << QStringList{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)}.join('/');
        }
        return out;
    };
    const auto texts = [](TfrmSMSMuban &w) {
        QStringList t;
        for (int row = 1; row < w.advgrid->rowCount(); ++row)
            if (!w.advgrid->cells(1, row).isEmpty())
                t << w.advgrid->cells(2, row);
        return t;
    };
    // Gives a row a different key, so a new row can sit under a key the lists still show.
    const auto moveKey = [&](const char *table, const QString &from, const QString &to) {
        db->exec(QStringLiteral("update ") + QLatin1String(table) +
                     QStringLiteral(" set FItemID=? where FItemID=?"),
                 {to.toLongLong(), from.toLongLong()});
    };
    // Each case starts from empty tables, so the keys returned below are the only rows.
    for (const SinceCase &c : kSince) {
        SCOPED_TRACE(c.deleteSaid);
        db->exec(QStringLiteral("delete from SMS_Linker"));
        db->exec(QStringLiteral("delete from SMS_Muban"));
        const auto [customers, suppliers, contact] = storeTwoGroups();
        const QString text = SaveSmsTemplate(*db, QStringLiteral("0"), QStringLiteral("到货通知"));

        TfrmSMSLinker w;
        w.show();
        ASSERT_EQ(names(w), QStringList{QStringLiteral("张三")});
        w.advgrid->setRow(1);
        TfrmSMSMuban templates;
        templates.show();
        templates.advgrid->setRow(1);
        // The editors and the changer, opened on the rows before they change.
        TfrmSMSLinkerEdit editor;
        // Each editor and the changer is opened on the current rows before anything changes, as if
        // left open.
        editor.l_ItemID = contact;
        editor.show();
        TfrmSMSLinkerAddClass groupEditor;
        // The group editor is set to edit the existing group under its listed key and name.
        groupEditor.l_IFNEW = false;
        groupEditor.l_ClassID = customers;
        groupEditor.l_Name = QStringLiteral("客户");
        groupEditor.show();
        TfrmSMSLinkerChangeClass changer;
        changer.l_ItemID = contact;
        changer.show();
        TfrmSMSMubanEdit templateEditor;
        templateEditor.l_ItemID = text;
        templateEditor.show();
        ASSERT_EQ(templateEditor.edcontent->toPlainText(), QStringLiteral("到货通知"));

        // Meanwhile, elsewhere.
        if (c.since == Since::Renamed) {
            // Renamed changes the contact's name, the group's name and the template's text under
            // their keys.
            db->exec(QStringLiteral("update SMS_Linker set FName='张三丰' where FItemID=?"),
                     {contact.toLongLong()});
            db->exec(QStringLiteral("update SMS_Linker set FName='老客户' where FItemID=?"),
                     {customers.toLongLong()});
            db->exec(QStringLiteral("update SMS_Muban set FContent='到货通知！'"));
        } else {
            // The contact, its group and the template go, and new rows are written in their place.
            db->exec(QStringLiteral("delete from SMS_Linker where FItemID in (?,?)"),
                     {contact.toLongLong(), customers.toLongLong()});
            db->exec(QStringLiteral("delete from SMS_Muban"));
            SmsContactInput li;
            li.parentId = suppliers;
            li.name = QStringLiteral("李四");
            li.phone = QStringLiteral("132");
            const QString otherContact = SaveSmsContact(*db, li);
            const QString otherGroup = SaveSmsGroup(*db, QString(), QStringLiteral("新客户"));
            const QString otherText =
                SaveSmsTemplate(*db, QStringLiteral("0"), QStringLiteral("开会通知"));
            // The new group's key lies above the old contact's key.
            EXPECT_GT(otherGroup.toLongLong(), contact.toLongLong());
            if (c.since == Since::Replaced) {
                // Replaced moves each new row onto the key of the row it replaces.
                moveKey("SMS_Linker", otherContact, contact);
                moveKey("SMS_Linker", otherGroup, customers);
                moveKey("SMS_Muban", otherText, text);
            }
        }
        const QStringList stored = rows();
        const int logsBefore = count(QStringLiteral("select count(*) from piOperation"));
        const QString deleteSaid = RelistedSaid(c.deleteSaid);
        const QString saveSaid = QString::fromUtf8(c.saveSaid);
        // Any confirmation would be answered yes, so a delete that went ahead would show here.
        messages->answer(true);

        messages->clear();
        w.sbDELETE->click();
        // Each delete gives only the RelistedSaid text, and its list is read again to show what is
        // stored.
        EXPECT_EQ(messages->texts(), QStringList{deleteSaid})
            << "nothing is asked about a contact that is no longer the one listed";
        EXPECT_EQ(names(w), QStringList{c.since == Since::Renamed ? QStringLiteral("张三丰")
                                                                  : QStringLiteral("李四")});
        messages->clear();
        w.LBSMSCLASS->setCurrentRow(0);
        w.sbdelclass->click();
        EXPECT_EQ(messages->texts(), QStringList{deleteSaid});
        // The group list follows key order: the customers key is below the suppliers key, so
        // whatever sits under it lists first; when deleted, the new group's higher key puts it
        // last.
        EXPECT_EQ(groupNames(w),
                  c.since == Since::Deleted
                      ? (QStringList{QStringLiteral("供应商"), QStringLiteral("新客户")})
                      : (QStringList{c.since == Since::Renamed ? QStringLiteral("老客户")
                                                               : QStringLiteral("新客户"),
                                     QStringLiteral("供应商")}));
        messages->clear();
        templates.sbDELETE->click();
        EXPECT_EQ(messages->texts(), QStringList{deleteSaid});
        EXPECT_EQ(texts(templates),
                  QStringList{c.since == Since::Renamed ? QStringLiteral("到货通知！")
                                                        : QStringLiteral("开会通知")});

        messages->clear();
        // Every save of an editor opened on the old rows is refused with the same text, four in
        // all.
        editor.edaddress->setText(QStringLiteral("新地址"));
        editor.btnYES->click();
        groupEditor.edClass->setText(QStringLiteral("客户甲"));
        groupEditor.btnYES->click();
        changer.LBSMSCLASS->setCurrentRow(1);
        changer.btnYES->click();
        templateEditor.edcontent->setPlainText(QStringLiteral("到货通知，请查收"));
        templateEditor.btnYES->click();
        EXPECT_EQ(messages->texts(), QStringList(4, saveSaid));
        for (QDialog *d :
             std::initializer_list<QDialog *>{&editor, &groupEditor, &changer, &templateEditor})
            EXPECT_TRUE(d->isVisible()) << d->objectName().toStdString();
        EXPECT_EQ(editor.edaddress->text(), QStringLiteral("新地址"));
        EXPECT_FALSE(groupEditor.l_IFOK);
        EXPECT_FALSE(changer.l_IFOK);

        // No row was written and no entry logged in any case.
        EXPECT_EQ(rows(), stored);
        EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation")), logsBefore);
    }
}

// The editors that start from what the list shows: the group editor takes the group's name from
// the list, so a group renamed elsewhere before it opened is refused at 确定 and the list is read
// again when the editor is left; the group changer of a contact deleted elsewhere does not open,
// and one whose change is refused leaves the contacts read again. No row stays current.
TEST_F(ContactsTest, GroupEditorAndChangerOpenOnlyOnTheRowsTheListShows)
{
    const auto [customers, suppliers, contact] = storeTwoGroups();
    TfrmSMSLinker w;
    w.show();

    // The group is chosen while it reads 客户, then renamed in the table behind the list.
    selectGroup(w, 0);
    db->exec(QStringLiteral("update SMS_Linker set FName='老客户' where FItemID=?"),
             {customers.toLongLong()});
    int opened = 0;
    onDialog = [&](QDialog *d) {
        ++opened;
        auto *e = qobject_cast<TfrmSMSLinkerAddClass *>(d);
        ASSERT_NE(e, nullptr);
        // The editor starts from the name the list showed, not the stored one, and its save is
        // refused while it stays open.
        EXPECT_EQ(e->edClass->text(), QStringLiteral("客户"));
        e->edClass->setText(QStringLiteral("大客户"));
        e->btnYES->click();
        EXPECT_EQ(messages->texts(), QStringList{QStringLiteral(
                                         "该记录已在别处被修改，不能保存。请重新查询后再操作。")});
        EXPECT_TRUE(e->isVisible());
        e->btnNO->click();
    };
    messages->clear();
    w.sbeditclass->click();
    EXPECT_EQ(opened, 1);
    // Leaving the editor reads the list again, so the new name shows and no group stays current.
    EXPECT_EQ(groupNames(w), (QStringList{QStringLiteral("老客户"), QStringLiteral("供应商")}));
    EXPECT_TRUE(NoRowCurrent(w.LBSMSCLASS));
    messages->clear();
    // With no group current, a second edit is refused with a warning and opens nothing.
    w.sbeditclass->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("请先选择一个短信联系人分组！")});
    EXPECT_EQ(opened, 1);

    // The changer of a contact whose change is refused, it having gone while the changer was open.
    w.sbsearch->click();
    ChooseRowShowing(w.advgrid, QStringLiteral("张三"));
    onDialog = [&](QDialog *d) {
        ++opened;
        auto *c = qobject_cast<TfrmSMSLinkerChangeClass *>(d);
        ASSERT_NE(c, nullptr);
        // The contact is deleted after the changer has opened, so its save finds it gone.
        db->exec(QStringLiteral("delete from SMS_Linker where FItemID=?"), {contact.toLongLong()});
        c->LBSMSCLASS->setCurrentRow(1);
        c->btnYES->click();
        EXPECT_EQ(messages->texts(),
                  QStringList{QStringLiteral("该记录已在别处被删除，不能保存。")});
        c->btnNO->click();
    };
    messages->clear();
    w.mniN2->trigger();
    EXPECT_EQ(opened, 2);
    // The contacts are read again: the list is empty, no row is current, and nothing moved into
    // the suppliers group.
    EXPECT_EQ(names(w), QStringList{});
    EXPECT_TRUE(NoRowCurrent(w.advgrid));
    EXPECT_EQ(count(QStringLiteral("select count(*) from SMS_Linker where FParentID=?"),
                    {suppliers.toLongLong()}),
              0);

    // Another contact, deleted elsewhere while listed: its changer does not open.
    SmsContactInput liInput;
    liInput.parentId = customers;
    liInput.name = QStringLiteral("李四");
    liInput.phone = QStringLiteral("132");
    const QString li = SaveSmsContact(*db, liInput);
    w.sbsearch->click();
    ChooseRowShowing(w.advgrid, QStringLiteral("李四"));
    // This contact is deleted before the changer is asked for, so no dialog opens and the deleted
    // text is shown.
    db->exec(QStringLiteral("delete from SMS_Linker where FItemID=?"), {li.toLongLong()});
    messages->clear();
    w.mniN2->trigger();
    EXPECT_EQ(opened, 2) << "a changer for a contact no longer stored";
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("该记录已在别处被删除。")});
    EXPECT_TRUE(NoRowCurrent(w.advgrid));
}
