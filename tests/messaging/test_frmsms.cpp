// The SMS main window and the settings dialog offscreen: history search, delete, send again,
// rights and log entries; settings proven before they are stored.

// On both engines: the fixture is a LoggedInDbTest.

#include "SmsWindowTest.h"
#include "support/StaleListWindows.h"

#include "app/frmprogramwindows.h"
#include "base/Permission.h"
#include "messaging/SmsHistory.h"
#include "messaging/SmsSecret.h"
#include "messaging/frmsms.h"
#include "messaging/frmsmslinker.h"
#include "messaging/frmsmsmuban.h"
#include "messaging/frmsmssend.h"
#include "messaging/frmsmssetting.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace vorda;
using namespace vorda::test;

namespace {

// Adds two helpers to the shared SMS window fixture: one that moves a freshly written history row
// onto a chosen day, and one that reads back the keys the grid lists.
class SmsMainWindowTest : public SmsWindowTest {
protected:
    // A history row written on a given day.
    void addRow(const QString &day, const QString &phones, const QString &content,
                const QString &result)
    {
        // AddSendHistory stamps the row with the current moment and returns its key as text, which
        // is converted back to a number for the update.
        const QString key = AddSendHistory(*db, phones, content, result);
        // FSendDate gets the bare date and FSendTime the last second of that day, so a search
        // ending on that day finds the row only if its upper bound covers the whole day; the row
        // for 2024-03-31 sits at 2024-03-31 23:59:59.
        db->exec(
            QStringLiteral("update SMS_SendDuanxin set FSendDate=?, FSendTime=? where FItemID=?"),
            {QDate::fromString(day, Qt::ISODate), day + QStringLiteral(" 23:59:59"),
             key.toLongLong()});
    }
    // Row 0 is the header and column 1 holds the key; rows with an empty key are skipped because
    // the grid keeps one blank row when it has nothing to list.
    QStringList shownKeys(TfrmSMS &w)
    {
        QStringList keys;
        for (int row = 1; row < w.advgrid->rowCount(); ++row)
            if (!w.advgrid->cells(1, row).isEmpty())
                keys << w.advgrid->cells(1, row);
        return keys;
    }
};

} // namespace

// A sent message keeps the moment it was sent, in both its columns, and is found by its day.
TEST_F(SmsMainWindowTest, TheHistoryKeepsTheMomentOfSending)
{
    // The one-second margins on both sides let the test pass when the clock ticks between the
    // reads and the write.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString key = AddSendHistory(*db, QStringLiteral("13800000000"), QStringLiteral("到货"),
                                       QStringLiteral("发送成功"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QString sent =
        db->scalarText(QStringLiteral("select FSendDate from SMS_SendDuanxin where FItemID=?"),
                       {key.toLongLong()});
    // The stored text has whole seconds only, so it parses with this format or the assertion below
    // reports the raw text.
    const QDateTime moment = QDateTime::fromString(sent, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(moment.isValid()) << sent.toStdString();
    // The lower bound is cut to its whole second, because the stored moment has no milliseconds;
    // otherwise a write in the same second as before could compare as earlier.
    EXPECT_GE(moment, before.addMSecs(-before.time().msec()));
    EXPECT_LE(moment, after);
    // Both columns must carry the same full moment, not a date in one and a time in the other.
    EXPECT_EQ(sent, db->scalarText(QStringLiteral("select FSendTime from SMS_SendDuanxin where "
                                                  "FItemID=?"),
                                   {key.toLongLong()}));
    // A range whose two ends are the same day is inclusive, so the row written just now must be
    // the only one found.
    SmsHistoryFilter filter;
    filter.days = {moment.date(), moment.date()};
    const std::vector<SmsHistoryRow> rows = ReadSendHistory(*db, filter);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].itemId, key);
}

TEST_F(SmsMainWindowTest, RegisteredAndOpenedWithDefaultDates)
{
    RegisterProgramWindows();
    // The main window has to be findable by its class name once the program's windows are
    // registered.
    ASSERT_NE(FindMdiWindow(QStringLiteral("TfrmSMS")), nullptr);
    TfrmSMS w;
    w.show();
    const QDate today = QDate::currentDate();
    // The start date is today minus the AutoSearchDay parameter and the end date is the last day
    // of the current month: on 2024-02-10 with 7 days, the range is 2024-02-03 to 2024-02-29.
    EXPECT_EQ(w.dtpfrom->date(), today.addDays(-SysParas.AutoSearchDay.toInt()));
    EXPECT_EQ(w.dtpend->date(), QDate(today.year(), today.month(), today.daysInMonth()));
    // Each listed child is looked up by object name, so renaming a widget breaks this check.
    for (const char *name : {"ptitle", "spclose", "spsetting", "spsend", "spbalance", "Panel7",
                             "spb", "dtpfrom", "dtpend", "edsearch", "sbsearch", "advgrid"})
        EXPECT_NE(w.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    // The result column is column 5 of the header row.
    EXPECT_EQ(w.advgrid->cells(5, 0), QStringLiteral("发送结果"));
}

TEST_F(SmsMainWindowTest, SearchByWholeDaysAndEveryKeyword)
{
    // The four rows get keys 1 to 4 in this order, and the grid lists newest first, so March alone
    // shows 3, 2, 1.
    addRow(QStringLiteral("2024-03-01"), QStringLiteral("13912345678"), QStringLiteral("a"),
           QStringLiteral("发送成功"));
    addRow(QStringLiteral("2024-03-02"), QStringLiteral("13800000000"), QStringLiteral("139 到货"),
           QStringLiteral("发送失败：余额不足"));
    addRow(QStringLiteral("2024-03-31"), QStringLiteral("139"), QStringLiteral("100%"),
           QStringLiteral("发送成功"));
    addRow(QStringLiteral("2024-04-01"), QStringLiteral("139"), QStringLiteral("b"),
           QStringLiteral("发送成功"));
    TfrmSMS w;
    w.show();
    // Each case sets the range and the words and gives the keys expected in grid order. Every word
    // must match somewhere in phone, content or result: for "139 成功", row 2 has 139 in its content
    // but a failed result, so only 4, 3 and 1 remain. A doubled space adds no empty word, "%"
    // matches only the literal percent in row 3, a phrase with a quote and SQL words matches
    // nothing, and a start after the end lists nothing.
    const struct {
        const char *from;
        const char *to;
        const char *words;
        QStringList keys;
    } cases[] = {
        {"2024-03-01", "2024-03-31", "", {"3", "2", "1"}},
        {"2024-03-31", "2024-03-31", "", {"3"}},
        {"2024-03-01", "2024-04-30", "139 成功", {"4", "3", "1"}},
        {"2024-03-01", "2024-04-30", "139  到货", {"2"}},
        {"2024-03-01", "2024-04-30", "%", {"3"}},
        {"2024-03-01", "2024-04-30", "' or 1=1 --", {}},
        {"2024-04-02", "2024-04-01", "", {}},
    };
    // The window is reused across cases, so each search has to replace the grid and not add to it.
    for (const auto &c : cases) {
        w.dtpfrom->setDate(QDate::fromString(QString::fromLatin1(c.from), Qt::ISODate));
        w.dtpend->setDate(QDate::fromString(QString::fromLatin1(c.to), Qt::ISODate));
        // The search field is a combo box, so its text is set with setEditText.
        w.edsearch->setEditText(QString::fromUtf8(c.words));
        w.sbsearch->click();
        EXPECT_EQ(shownKeys(w), c.keys) << c.from << " " << c.words;
    }
    // Each search click writes one log entry, so after the seven cases exactly seven query entries
    // exist.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from piOperation where FModule=? and FFunction=? "
                             "and FMemo=?"),
              {QStringLiteral("短信群发"), QStringLiteral("查询"),
               QStringLiteral("短信发送历史查询")}),
        static_cast<int>(std::size(cases)));
}

TEST_F(SmsMainWindowTest, DeleteAndSendAgainNeedARowAndTheirRights)
{
    TfrmSMS w;
    w.show();
    // Only the empty row.
    w.ndeletemessage->trigger();
    // With no history row chosen, both actions only warn, in the order they were triggered, and
    // open no dialog.
    w.nrepeatmessage->trigger();
    EXPECT_EQ(messages->texts(), (QStringList{QStringLiteral("请选择历史短信后，再进行删除操作！"),
                                              QStringLiteral("请选择历史短信后再进行操作！")}));
    EXPECT_EQ(dialogsShown, 0);

    // The stored content ends in a bracketed signature, which the resend below expects to be
    // stripped, leaving the bare text in the send dialog.
    addRow(QDate::currentDate().toString(Qt::ISODate), QStringLiteral("139"),
           QStringLiteral("见面【衡舟】"), QStringLiteral("发送成功"));
    // LoadHistory refills the grid so the new row can be chosen at row 1.
    w.LoadHistory();
    w.advgrid->setRow(1);
    messages->clear();
    QString numbers, text;
    // Runs when the resend opens its dialog: it records what the dialog was filled with, sends
    // once and closes it.
    onDialog = [&](QDialog *d) {
        auto *send = qobject_cast<TfrmSMSSend *>(d);
        ASSERT_NE(send, nullptr);
        numbers = send->mSendNos->toPlainText();
        text = send->mSendContent->toPlainText();
        send->btnSendGWA->click();
        send->btnNO->click();
    };
    w.nrepeatmessage->trigger();
    EXPECT_EQ(numbers, QStringLiteral("139"));
    EXPECT_EQ(text, QStringLiteral("见面"));
    // Exactly one request reaches the gateway, from the single send click.
    EXPECT_EQ(gateway.requests.size(), 1u);
    // The new row shows at the top.
    EXPECT_EQ(w.advgrid->cells(1, 1), QStringLiteral("2"));

    // A message deleted elsewhere is not sent again from an empty window: nothing opens.
    {
        // The dialog count before the trigger proves that no send dialog opens for a row deleted
        // from the table behind the grid.
        const int shown = dialogsShown;
        db->exec(QStringLiteral("delete from SMS_SendDuanxin where FItemID=2"));
        w.advgrid->setRow(1);
        messages->clear();
        w.nrepeatmessage->trigger();
        EXPECT_EQ(dialogsShown, shown);
        EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("该记录已在别处被删除。")});
        // The grid is read again after the refusal: key 1 moves to the top and no data row stays
        // current.
        EXPECT_EQ(w.advgrid->cells(1, 1), QStringLiteral("1"));
        EXPECT_EQ(w.advgrid->row(), 0);
        // A fresh row is added and listed so the rights checks below have two rows to act on.
        addRow(QDate::currentDate().toString(Qt::ISODate), QStringLiteral("139"),
               QStringLiteral("见面【衡舟】"), QStringLiteral("发送成功"));
        w.LoadHistory();
    }

    // A clerk without the management right may not delete history.
    loginAsClerk({180010, 180017});
    // A clerk with only the listed rights is refused the delete, and both rows stay.
    w.advgrid->setRow(1);
    messages->clear();
    w.ndeletemessage->trigger();
    EXPECT_EQ(messages->texts(),
              QStringList{QStringLiteral("您没有权限进行此操作！请咨询系统管理员。")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from SMS_SendDuanxin")), 2);

    // With no rights at all, each of the three buttons gives its own refusal and opens no dialog.
    loginAsClerk({}); // no rights at all: nothing opens
    messages->clear();
    const int shown = dialogsShown;
    w.spsend->click();
    w.spsetting->click();
    w.spbalance->click();
    EXPECT_EQ(messages->texts().size(), 3);
    EXPECT_EQ(dialogsShown, shown);

    // The administrator deletes after the question, with the log entry.
    loginAs(QStringLiteral("系统管理员"));
    // answer(true) makes the delete confirmation say yes, so the delete goes through.
    messages->clear();
    messages->answer(true);
    w.advgrid->setRow(1);
    w.ndeletemessage->trigger();
    // Only the chosen row goes, and exactly one delete entry is logged.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SMS_SendDuanxin")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation where FMemo=?"),
                    {QStringLiteral("删除历史短信")}),
              1);
    expectPasswordNowhere();
}

// The history still showing a row that was deleted, replaced by another under its key or
// changed elsewhere: the delete asks nothing, names what happened, deletes and logs nothing, and
// the grid shows what is stored.
TEST_F(SmsMainWindowTest, TheHistoryDeletesOnlyTheRowItShows)
{
    // The three ways the listed row can stop being the stored one; Replaced puts a different row
    // under the same key, so the key alone cannot show the change.
    enum class Since { Deleted, Replaced, Changed };
    // Replaced and Changed give the same refusal text; only a row that is fully gone gives the
    // deleted text.
    const struct {
        Since since;
        const char *said;
    } cases[] = {
        {Since::Deleted, "该记录已在别处被删除，不能删除。"},
        {Since::Replaced, "该记录已在别处被修改，不能删除。请重新查询后再操作。"},
        {Since::Changed, "该记录已在别处被修改，不能删除。请重新查询后再操作。"},
    };
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // A snapshot of key, time and phone for every stored row, compared before and after the delete
    // to prove nothing was written.
    const auto rows = [&] {
        QStringList out;
        Query q = db->query(QStringLiteral("select FItemID, FSendTime, FSendPhone from "
                                           "SMS_SendDuanxin order by 1"));
        while (q.next())
            out << q.text(0) + '/' + q.text(1) + '/' + q.text(2);
        return out;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        // Each case starts from an empty table, so the single row added is the only one listed.
        db->exec(QStringLiteral("delete from SMS_SendDuanxin"));
        addRow(today, QStringLiteral("139"), QStringLiteral("见面"), QStringLiteral("发送成功"));
        const QString key = db->scalarText(QStringLiteral("select FItemID from SMS_SendDuanxin"));
        TfrmSMS w;
        w.show();
        w.advgrid->setRow(1);
        ASSERT_EQ(shownKeys(w), QStringList{key});

        // Meanwhile, elsewhere.
        if (c.since == Since::Changed) {
            // Only the phone changes; the key and time stay, so the delete has to compare more
            // than the key to see it.
            db->exec(QStringLiteral("update SMS_SendDuanxin set FSendPhone='138' where FItemID=?"),
                     {key.toLongLong()});
        } else {
            // The old row goes and a new one with another phone is written; for Replaced its key
            // is then set to the old key.
            db->exec(QStringLiteral("delete from SMS_SendDuanxin"));
            addRow(today, QStringLiteral("137"), QStringLiteral("开会"),
                   QStringLiteral("发送成功"));
            if (c.since == Since::Replaced)
                db->exec(QStringLiteral("update SMS_SendDuanxin set FItemID=?"),
                         {key.toLongLong()});
        }
        const QStringList stored = rows();
        const int logsBefore = count(QStringLiteral("select count(*) from piOperation"));

        messages->clear();
        messages->answer(true);
        w.ndeletemessage->trigger();
        // The expected text is the case's text passed through RelistedSaid, and no confirmation
        // question comes before it.
        EXPECT_EQ(messages->texts(), QStringList{RelistedSaid(c.said)})
            << "nothing is asked about a row that is no longer the one listed";
        EXPECT_EQ(rows(), stored);
        EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation")), logsBefore);
        // After the refusal the grid shows what is stored: column 3 holds the changed phone 138,
        // or 137 for the new row.
        EXPECT_EQ(w.advgrid->cells(3, 1),
                  c.since == Since::Changed ? QStringLiteral("138") : QStringLiteral("137"));
    }
}

TEST_F(SmsMainWindowTest, SettingsAreProvenBeforeTheyAreStored)
{
    TfrmSMSSetting dlg;
    dlg.show();
    // The password field masks its text and starts filled with the stored password.
    EXPECT_EQ(dlg.edpassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.edpassword->text(), kSmsTestPassword);
    EXPECT_EQ(dlg.edaccount->text(), QStringLiteral("acc"));
    // The stored password in its sealed form, compared below to prove a failed save leaves it
    // untouched.
    const QString sealedBefore = SysParas.SMS_PASSWORD;

    dlg.edaccount->setText(QStringLiteral("new"));
    dlg.edpassword->setText(QStringLiteral("wrong"));
    // The gateway's reply "-1" rejects the account and password, so nothing is stored and the
    // typed account stays in the field.
    gateway.answer("-1");
    dlg.btnYESGWA->click();
    EXPECT_EQ(messages->lastText(),
              QStringLiteral("用户名或者密码不正确，请重新设置！") + SmsPurchaseHint());
    EXPECT_EQ(SysParas.SMS_ACCOUNT, QStringLiteral("acc"));
    EXPECT_EQ(SysParas.SMS_PASSWORD, sealedBefore);
    EXPECT_EQ(dlg.edaccount->text(), QStringLiteral("new"));

    // An empty product id is refused before any request: the gateway still counts only the earlier
    // one.
    dlg.edproductid->clear();
    messages->clear();
    dlg.btnYESGWA->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("必须输入【短信产品ID】！")});
    EXPECT_EQ(gateway.requests.size(), 1u);

    dlg.edproductid->setText(QStringLiteral("2"));
    dlg.edqianming->clear();
    dlg.edpassword->setText(QStringLiteral("right"));
    // Reply "0" is accepted and reported as a balance of 0 messages.
    gateway.answer("0");
    messages->clear();
    dlg.btnYESGWA->click();
    EXPECT_EQ(messages->texts(),
              QStringList{QStringLiteral("设置成功，您现在可以正常发送短信了！您的短信余额：0条")});
    // The request body joins account, password and product id with doubled ampersands, in that
    // order.
    EXPECT_EQ(gateway.requests.back().body, "zh=new&&mm=right&&sms_type=2");
    EXPECT_EQ(SysParas.SMS_ACCOUNT, QStringLiteral("new"));
    // The cleared signature field is stored as an empty value.
    EXPECT_EQ(SysParas.SMS_QIANMING, QString());
    // The stored password is kept sealed; opening it gives back the typed text.
    EXPECT_EQ(OpenSmsPassword(SysParas.SMS_PASSWORD), QStringLiteral("right"));
    // A successful save closes the dialog.
    EXPECT_FALSE(dlg.isVisible());
    expectPasswordNowhere();
}

// Two workstations (program folders, each with its own key file) on one database, both running:
// the settings stored at A after B had read its parameters at its start. B's settings dialog shows
// the stored account, signature and product id, not empty fields to overwrite them with; B's send
// says at once that the password must be entered once here, never that no account is set, and
// posts nothing.
TEST_F(SmsMainWindowTest, AWorkstationShowsTheSettingsStoredAtAnotherSinceItStarted)
{
    // B, started while nothing was set.
    for (QString TSysParas::*field : {&TSysParas::SMS_ACCOUNT, &TSysParas::SMS_PASSWORD,
                                      &TSysParas::SMS_QIANMING, &TSysParas::SMS_PRODUCTID})
        WriteSysParameter(*db, field, QString());
    // A copy of the parameters B read at its start, restored after A's save.
    const TSysParas atB = SysParas;
    const QByteArray folderB = qgetenv("VORDA_HOME");
    QTemporaryDir folderA;
    ASSERT_TRUE(folderA.isValid());
    {
        // The guard restores B's folder and parameters even when StoreSmsSettings throws, so later
        // checks run as B.
        const auto backToB = qScopeGuard([&] {
            qputenv("VORDA_HOME", folderB);
            SysParas = atB;
        });
        // Pointing VORDA_HOME at A's folder makes the save use A's key file.
        qputenv("VORDA_HOME", folderA.path().toLocal8Bit());
        StoreSmsSettings(*db, {QStringLiteral("shop"), QStringLiteral("shop-pw"),
                               QStringLiteral("【衡舟】"), QStringLiteral("9")});
    }
    ASSERT_EQ(SysParas.SMS_ACCOUNT, QString()); // what B read at its start

    TfrmSMS w;
    w.show();
    QStringList shown;
    // The settings dialog records its four fields and is cancelled; the send dialog records its
    // count label, then fills in a number and text, sends and closes.
    onDialog = [&](QDialog *d) {
        if (auto *setting = qobject_cast<TfrmSMSSetting *>(d)) {
            shown << setting->edaccount->text() << setting->edpassword->text()
                  << setting->edqianming->text() << setting->edproductid->text();
            // The password field is empty, because B cannot read A's sealed password, but it
            // carries a placeholder that asks for entry.
            EXPECT_FALSE(setting->edpassword->placeholderText().isEmpty());
            setting->btnNO->click();
        } else if (auto *send = qobject_cast<TfrmSMSSend *>(d)) {
            shown << send->lstringcount->text();
            send->mSendNos->setPlainText(QStringLiteral("13800000000"));
            send->mSendContent->setPlainText(QStringLiteral("到货"));
            send->btnSendGWA->click();
            send->btnNO->click();
        }
    };
    w.spsetting->click();
    // Account, signature and product id come from the database; the password field stays empty.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("shop"), QString(), QStringLiteral("【衡舟】"),
                                  QStringLiteral("9")}));
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();

    shown.clear();
    w.spsend->click();
    const QString passwordHere = QString::fromUtf8(kSmsPasswordUnreadableText);
    // The same message appears twice and no message mentions a missing account.
    EXPECT_EQ(messages->texts(), (QStringList{passwordHere, passwordHere}));
    // The send dialog counts the stored signature.
    EXPECT_EQ(shown, QStringList{QStringLiteral("字数(含签名): 4")});
    for (const QString &t : messages->texts())
        EXPECT_FALSE(t.contains(SmsPurchaseHint())) << t.toStdString();
    // Nothing is posted and no history row is written.
    EXPECT_TRUE(gateway.requests.empty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from SMS_SendDuanxin")), 0);
    // The stored settings are as A stored them: nothing was written at B.
    EXPECT_EQ(SysParas.SMS_ACCOUNT, QStringLiteral("shop"));
    EXPECT_EQ(db->scalarText(QStringLiteral("select fparameter from pisysparameter where fname=?"),
                             {QStringLiteral("短信平台账号")}),
              QStringLiteral("shop"));
}

// Every SMS window has room for what it holds; VORDA_SCREENSHOT_DIR keeps a picture of each.
TEST_F(SmsMainWindowTest, EveryWindowHoldsItsContents)
{
    // One group, one contact, one template and one two-number history row give every window
    // content to lay out.
    db->exec(QStringLiteral("insert into SMS_Linker(FItemID,FParentID,FName) values(1,0,'客户')"));
    db->exec(QStringLiteral(
        "insert into SMS_Linker(FItemID,FParentID,FName,FPhone,FCompany,FAddress) "
        "values(2,1,'张三','13800000000','衡舟贸易有限公司','杭州市西湖区文三路1号')"));
    db->exec(QStringLiteral(
        "insert into SMS_Muban(FItemID,FContent) values(1,'您订购的货物已发出，请注意查收。')"));
    AddSendHistory(*db, QStringLiteral("13800000000\n13900000000"),
                   QStringLiteral("新品到货，欢迎选购！【衡舟】"), QStringLiteral("发送成功"));
    TfrmSMS main;
    // The main window is given a set size so its layout's minimum is checked against it.
    main.resize(1000, 500);
    TfrmSMSSend send;
    send.mSendNos->setPlainText(QStringLiteral("13800000000\n13900000000"));
    TfrmSMSSetting setting;
    TfrmSMSLinker linker;
    TfrmSMSLinkerEdit contact;
    TfrmSMSLinkerAddClass group;
    TfrmSMSLinkerChangeClass changer;
    // The group changer is opened for the contact with key 2.
    changer.l_ItemID = QStringLiteral("2");
    TfrmSMSMuban templates;
    TfrmSMSMubanEdit templateEditor;
    const struct {
        QWidget *w;
        const char *file;
    } windows[] = {{&main, "sms_main.png"},
                   {&send, "sms_send.png"},
                   {&setting, "sms_setting.png"},
                   {&linker, "sms_linker.png"},
                   {&contact, "sms_contact.png"},
                   {&group, "sms_group.png"},
                   {&changer, "sms_changegroup.png"},
                   {&templates, "sms_templates.png"},
                   {&templateEditor, "sms_template.png"}};
    const QString folder = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
    for (const auto &w : windows) {
        w.w->show();
        // Processing events lets each window lay itself out before its layout's minimum size is
        // measured.
        QCoreApplication::processEvents();
        // A window is too small when its layout needs more width or height than the window has.
        const QSize need = w.w->layout()->minimumSize();
        EXPECT_LE(need.width(), w.w->width()) << w.file;
        EXPECT_LE(need.height(), w.w->height()) << w.file;
        // A picture is saved only when VORDA_SCREENSHOT_DIR is set, under the file name in the
        // table.
        if (!folder.isEmpty())
            w.w->grab().save(QDir(folder).filePath(QString::fromLatin1(w.file)));
        // Hiding each window before the next keeps only one on screen at a time.
        w.w->hide();
    }
}
