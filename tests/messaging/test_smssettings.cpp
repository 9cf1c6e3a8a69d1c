// The gateway settings: proven with a balance query, stored together with the password sealed,
// SysParas changed only after the commit; sealed and older clear passwords at use.

#include "FakeSmsGateway.h"
#include "TestDb.h"

#include "base/Ini.h"
#include "base/SysParas.h"
#include "messaging/SmsSecret.h"
#include "messaging/SmsSend.h"
#include "messaging/SmsSettings.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

class SmsSettingsTest : public LoggedInDbTest {
protected:
    void SetUp() override
    {
        LoggedInDbTest::SetUp();
        gateway.nameInSettingIni();
    }
    QString stored(const char *name)
    {
        return db->scalarText(QStringLiteral("select fparameter from pisysparameter where fname=?"),
                              {QString::fromUtf8(name)});
    }
    FakeSmsGateway gateway;
    const SmsSettingsInput input{QStringLiteral("acc"), QStringLiteral("pw'1"),
                                 QStringLiteral("【衡舟】"), QStringLiteral("7")};
};

} // namespace

TEST_F(SmsSettingsTest, ChecksComeInOrderBeforeAnyRequest)
{
    const struct {
        SmsSettingsInput in;
        const char *text;
        const char *field;
    } cases[] = {
        {{" ", "", "", ""}, "必须输入【短信平台账号】！", "edaccount"},
        {{"a", " ", "", ""}, "必须输入【短信平台密码】！", "edpassword"},
        {{"a", "p", "s", " "}, "必须输入【短信产品ID】！", "edproductid"},
        {{"a", "p", "", "1"}, "", ""},
    };
    for (const auto &c : cases) {
        QString field;
        EXPECT_EQ(CheckSmsSettings(c.in, &field), QString::fromUtf8(c.text));
        EXPECT_EQ(field, QString::fromLatin1(c.field));
    }
    EXPECT_TRUE(gateway.requests.empty());
}

TEST_F(SmsSettingsTest, TheBalanceCheckUsesTheTypedValues)
{
    SysParas.SMS_ACCOUNT = QStringLiteral("old");
    gateway.answer("-1");
    SmsOutcome o = ProveSmsSettings(input);
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.message, QStringLiteral("用户名或者密码不正确，请重新设置！") + SmsPurchaseHint());
    gateway.answer("0");
    o = ProveSmsSettings(input);
    EXPECT_TRUE(o.success);
    EXPECT_EQ(o.message, QStringLiteral("设置成功，您现在可以正常发送短信了！您的短信余额：0条"));
    ASSERT_EQ(gateway.requests.size(), 2u);
    EXPECT_EQ(gateway.requests[1].path, "/jkyy.aspx");
    EXPECT_EQ(gateway.requests[1].body, "zh=acc&&mm=pw'1&&sms_type=7");
}

TEST_F(SmsSettingsTest, StoredTogetherWithThePasswordSealed)
{
    StoreSmsSettings(*db, input);
    EXPECT_EQ(stored("短信平台账号"), QStringLiteral("acc"));
    EXPECT_EQ(stored("短信末尾签名"), QStringLiteral("【衡舟】"));
    EXPECT_EQ(stored("短信产品ID"), QStringLiteral("7"));
    const QString sealed = stored("短信平台密码");
    EXPECT_TRUE(IsSealedSmsPassword(sealed));
    EXPECT_FALSE(sealed.contains(QStringLiteral("pw'1")));
    EXPECT_EQ(SysParas.SMS_PASSWORD, sealed);
    EXPECT_EQ(OpenSmsPassword(sealed), QStringLiteral("pw'1"));
    EXPECT_EQ(SysParas.SMS_QIANMING, QStringLiteral("【衡舟】"));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from piOperation where FMemo=?"),
                         {QStringLiteral("短信设置")})
                  .toInt(),
              1);
    // The key file is its owner's alone.
    EXPECT_EQ(QFile::permissions(SmsKeyFilePath()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // An empty signature is stored empty.
    SmsSettingsInput noSignature = input;
    noSignature.signature.clear();
    StoreSmsSettings(*db, noSignature);
    EXPECT_EQ(stored("短信末尾签名"), QString());
    EXPECT_EQ(SysParas.SMS_QIANMING, QString());
}

TEST_F(SmsSettingsTest, AFailureAtTheThirdUpdateStoresNothing)
{
    StoreSmsSettings(*db, input);
    const TSysParas before = SysParas;
    int updates = 0;
    Db &windows = frmData->db();
    windows.setStatementObserver([&](const QString &sql) {
        if (sql.contains(QStringLiteral("update pisysparameter")) && ++updates == 3)
            throw DbError(sql, QStringLiteral("injected"));
    });
    SmsSettingsInput changed{QStringLiteral("new"), QStringLiteral("np"), QStringLiteral("s2"),
                             QStringLiteral("8")};
    EXPECT_THROW(StoreSmsSettings(windows, changed), DbError);
    windows.setStatementObserver({});
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(stored("短信平台账号"), QStringLiteral("acc"));
    EXPECT_EQ(stored("短信平台密码"), before.SMS_PASSWORD);
    for (auto field : {&TSysParas::SMS_ACCOUNT, &TSysParas::SMS_PASSWORD, &TSysParas::SMS_QIANMING,
                       &TSysParas::SMS_PRODUCTID})
        EXPECT_EQ(SysParas.*field, before.*field);
}

TEST_F(SmsSettingsTest, OlderClearPasswordsWorkAndForeignSealedOnesAreRefused)
{
    // A clear password of an older database is used as it is.
    SmsPreparedAccount p =
        PrepareSmsAccount(QStringLiteral("acc"), QStringLiteral("clear"), QStringLiteral("1"));
    EXPECT_TRUE(p.problem.isEmpty());
    EXPECT_EQ(p.account.password, QStringLiteral("clear"));

    // Sealed with another key file: refused before any request.
    const QString sealed = SealSmsPassword(QStringLiteral("pw"));
    ASSERT_TRUE(QFile::remove(SmsKeyFilePath()));
    SealSmsPassword(QStringLiteral("other")); // a new key file
    p = PrepareSmsAccount(QStringLiteral("acc"), sealed, QStringLiteral("1"));
    EXPECT_EQ(p.problem, QString::fromUtf8(kSmsPasswordUnreadableText));
    EXPECT_EQ(OpenSmsPassword(sealed), std::nullopt);
    EXPECT_EQ(OpenSmsPassword(QStringLiteral("sodium1:!!")), std::nullopt);

    // No gateway host: refused before any request.
    WriteIniString(QStringLiteral("SMS"), QStringLiteral("HOST"), QString());
    p = PrepareSmsAccount(QStringLiteral("acc"), QStringLiteral("clear"), QStringLiteral("1"));
    EXPECT_EQ(p.problem, QString::fromUtf8(kSmsNoHostText));
    EXPECT_TRUE(gateway.requests.empty());
}

// Two program folders on one database, each with its own key file: each sends once the password
// was entered there (a database of the release that kept one copy included), entering it at one
// never takes it from the other, and neither the database nor the log holds it in the clear.
TEST_F(SmsSettingsTest, EveryWorkstationOfOneDatabaseSendsOnceThePasswordWasEnteredThere)
{
    QTemporaryDir second;
    const QByteArray first = qgetenv("VORDA_HOME");
    const auto restore = qScopeGuard([&first] { qputenv("VORDA_HOME", first); });
    // A workstation as it is after its start: its program folder, the parameters it read.
    const auto at = [this](const QByteArray &folder) {
        qputenv("VORDA_HOME", folder);
        LoadSysParas(*db);
    };
    // What the gateway got as the password of a send from here, or why nothing was posted.
    const auto send = [this]() -> QString {
        const SmsPreparedAccount p = PrepareStoredSmsAccount();
        if (!p.problem.isEmpty())
            return p.problem;
        const size_t before = gateway.requests.size();
        SendSmsBatches(*db, p, QStringLiteral("13800000000"), QStringLiteral("hi"));
        if (gateway.requests.size() != before + 1)
            return QStringLiteral("no post");
        const QByteArray body = gateway.requests.back().body;
        const qsizetype from = body.indexOf("&&mm=") + 5;
        return QString::fromUtf8(body.mid(from, body.indexOf("&&", from) - from));
    };
    const QString pw = input.password;

    // The earlier release's one copy, sealed at the first workstation.
    at(first);
    const QString one = SealSmsPassword(pw);
    StoreSmsSettings(*db, input);
    db->exec(QStringLiteral("update pisysparameter set fparameter=? where fname=?"),
             {QStringLiteral("sodium1:") + one.mid(one.indexOf(QLatin1Char(':')) + 1),
              QStringLiteral("短信平台密码")});
    at(first);
    EXPECT_EQ(send(), pw);

    at(second.path().toLocal8Bit());
    gateway.nameInSettingIni();
    EXPECT_EQ(send(), QString::fromUtf8(kSmsPasswordUnreadableText));
    EXPECT_EQ(StoredSmsSettings().password, QString());
    StoreSmsSettings(*db, input);
    EXPECT_EQ(send(), pw);
    at(first);
    EXPECT_EQ(send(), pw);

    // A new password entered at one workstation is used there at once; the other keeps its own
    // until it is entered there too.
    SmsSettingsInput changed = input;
    changed.password = QStringLiteral("new&pw");
    StoreSmsSettings(*db, changed);
    EXPECT_EQ(send(), QStringLiteral("new%26pw"));
    at(second.path().toLocal8Bit());
    EXPECT_EQ(send(), pw);
    StoreSmsSettings(*db, changed);
    EXPECT_EQ(send(), QStringLiteral("new%26pw"));
    at(first);
    EXPECT_EQ(send(), QStringLiteral("new%26pw"));

    const QString stored = this->stored("短信平台密码");
    for (const QString &secret : {pw, changed.password}) {
        EXPECT_FALSE(stored.contains(secret));
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from piOperation where FModule like ? "
                                            "or FFunction like ? or FMemo like ?"),
                             {QLatin1Char('%') + secret + QLatin1Char('%'),
                              QLatin1Char('%') + secret + QLatin1Char('%'),
                              QLatin1Char('%') + secret + QLatin1Char('%')})
                      .toInt(),
                  0);
    }
    QFile keyA(QString::fromLocal8Bit(first) + QStringLiteral("/sms.key"));
    QFile keyB(second.filePath(QStringLiteral("sms.key")));
    ASSERT_TRUE(keyA.open(QIODevice::ReadOnly) && keyB.open(QIODevice::ReadOnly));
    EXPECT_NE(keyA.readAll(), keyB.readAll());
}
