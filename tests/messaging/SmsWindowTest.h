#pragma once
// The SMS windows' fixture: a logged-in database, the fake gateway named in setting.ini, a
// stored account, scripted messages, and the SMS dialogs handed to the test instead of shown
// modally.

#include "FakeSmsGateway.h"
#include "TestDb.h"

#include "base/Ini.h"
#include "base/SysParas.h"
#include "messaging/SmsSettings.h"
#include "messaging/frmsmsdialogs.h"
#include "ui/Msg.h"

#include <QDialog>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vorda::test {

inline const QString kSmsTestPassword = QStringLiteral("p&=+secret");

class SmsWindowTest : public LoggedInDbTest {
protected:
    void SetUp() override
    {
        LoggedInDbTest::SetUp();
        gateway.nameInSettingIni();
        StoreSmsSettings(*db, {QStringLiteral("acc"), kSmsTestPassword, QStringLiteral("【衡舟】"),
                               QStringLiteral("1")});
        messages = std::make_unique<Msg::Script>();
        qtMessages().clear();
        previousHandler_ =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
                qtMessages() << text;
            });
        SetSmsDialogHook([this](QDialog *d) {
            ++dialogsShown;
            if (onDialog)
                onDialog(d);
        });
    }
    void TearDown() override
    {
        SetSmsDialogHook({});
        qInstallMessageHandler(previousHandler_);
        messages.reset();
        LoggedInDbTest::TearDown();
    }

    // A user who is no administrator, with the given rights, logged in.
    void loginAsClerk(std::initializer_list<int> rights)
    {
        const QString name = QStringLiteral("短信员%1").arg(++clerks_);
        db->exec(
            QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
                           "values(?,?,?,1,0)"),
            {name, name, QString()});
        const qint64 id =
            db->scalar(QStringLiteral("select FUserID from cq_user where FUserName=?"), {name})
                .toLongLong();
        for (int right : rights)
            db->exec(
                QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) values(?,?)"),
                {id, right});
        loginAs(name);
    }

    int count(const QString &sql, const Params &params = {})
    {
        return db->scalar(sql, params).toInt();
    }

    // What Qt's own message handler was given while the test ran.
    static QStringList &qtMessages()
    {
        static QStringList texts;
        return texts;
    }

    // The password is in no message box, no Qt message, no history row and no log entry.
    void expectPasswordNowhere()
    {
        for (const QString &t : qtMessages())
            EXPECT_FALSE(t.contains(kSmsTestPassword)) << t.toStdString();
        for (const Msg::Record &r : messages->records()) {
            EXPECT_FALSE(r.text.contains(kSmsTestPassword)) << r.text.toStdString();
            EXPECT_FALSE(r.detail.contains(kSmsTestPassword)) << r.detail.toStdString();
        }
        const QString p = QStringLiteral("%") + kSmsTestPassword + QStringLiteral("%");
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from SMS_SendDuanxin where FSendPhone like ? "
                                 "or FSendContent like ? or FSendResult like ?"),
                  {p, p, p}),
            0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation where FModule like ? or "
                                       "FFunction like ? or FMemo like ?"),
                        {p, p, p}),
                  0);
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from pisysparameter where fparameter like ?"),
                  {p}),
            0);
    }

    FakeSmsGateway gateway;
    std::unique_ptr<Msg::Script> messages;
    std::function<void(QDialog *)> onDialog;
    int dialogsShown = 0;

private:
    int clerks_ = 0;
    QtMessageHandler previousHandler_ = nullptr;
};

} // namespace vorda::test
