/*
 * Loads, checks, proves and stores the four SMS gateway parameters held in SysParas. The settings
 * dialog reads the stored values, checks the typed ones, proves them with a balance post, and only
 * then stores them. StoreSmsSettings writes all four rows and a log entry in one write action, and
 * copies them into the in-memory SysParas only after that action returns. The password is sealed
 * against its row's value as read under a table lock, not against this workstation's copy.
 */
#include "messaging/SmsSettings.h"

#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/SysParasReload.h"
#include "base/WriteAction.h"
#include "messaging/SmsSecret.h"

namespace vorda {

void ReloadSmsSettings(Db &db)
{
    ReloadSysParameters(db, {&TSysParas::SMS_ACCOUNT, &TSysParas::SMS_PASSWORD,
                             &TSysParas::SMS_QIANMING, &TSysParas::SMS_PRODUCTID});
}

bool SmsPasswordMissingHere()
{
    // Missing only when all three hold: a non-blank account, a non-empty stored password, and no
    // copy this workstation can open. An account with no stored password does not count as
    // missing.
    return !TrimBlanks(SysParas.SMS_ACCOUNT).isEmpty() && !SysParas.SMS_PASSWORD.isEmpty() &&
           !OpenSmsPassword(SysParas.SMS_PASSWORD);
}

SmsSettingsInput StoredSmsSettings()
{
    // A password that cannot be opened here comes out as an empty string, so the dialog shows an
    // empty password edit.
    return {SysParas.SMS_ACCOUNT, OpenSmsPassword(SysParas.SMS_PASSWORD).value_or(QString()),
            SysParas.SMS_QIANMING, SysParas.SMS_PRODUCTID};
}

QString CheckSmsSettings(const SmsSettingsInput &input, QString *field)
{
    // The entries refer to the input's own strings, so nothing is copied. Their order is the order
    // of the checks, and the first blank value wins. Example: account "  " and an empty password
    // gives the account message, with field set to "edaccount".
    const struct {
        const QString &value;
        const char *edit;
        const char *text;
    } checks[] = {
        {input.account, "edaccount", "必须输入【短信平台账号】！"},
        {input.password, "edpassword", "必须输入【短信平台密码】！"},
        {input.productId, "edproductid", "必须输入【短信产品ID】！"},
    };
    for (const auto &c : checks) {
        if (TrimBlanks(c.value).isEmpty()) {
            if (field)
                *field = QString::fromLatin1(c.edit);
            return QString::fromUtf8(c.text);
        }
    }
    return QString();
}

SmsOutcome ProveSmsSettings(const SmsSettingsInput &input)
{
    // Trimmed the same way StoreSmsSettings trims, so the account the balance post proves is the
    // one that gets stored.
    const SmsAccount account{TrimBlanks(input.account), TrimBlanks(input.password),
                             TrimBlanks(input.productId)};
    const SmsExchange exchange = SmsBalancePost(ReadSmsGatewayAddress(), account);
    return SmsBalanceOutcome(exchange,
                             QStringLiteral("设置成功，您现在可以正常发送短信了！您的短信余额："));
}

void StoreSmsSettings(Db &db, const SmsSettingsInput &input)
{
    // The password slot stays empty until the write action runs, because sealing needs the stored
    // row read inside the lock.
    std::pair<QString TSysParas::*, QString> values[] = {
        {&TSysParas::SMS_ACCOUNT, NotNullText(TrimBlanks(input.account))},
        {&TSysParas::SMS_PASSWORD, QString()},
        {&TSysParas::SMS_QIANMING, NotNullText(TrimBlanks(input.signature))},
        {&TSysParas::SMS_PRODUCTID, NotNullText(TrimBlanks(input.productId))},
    };
    // A snapshot of every parameter, used to put the four fields back if the write action throws.
    TSysParas before = SysParas;
    try {
        RunWriteAction(db, [&] {
            // The copies of the other workstations as the database holds them now, not as this
            // one read them at its start: one entered meanwhile elsewhere is kept too.
            db.lockTable(QStringLiteral("pisysparameter"));
            const QString stored = db.scalarText(
                QStringLiteral("select fparameter from pisysparameter where fname=?"),
                {QString::fromUtf8(FindSysParameter(&TSysParas::SMS_PASSWORD)->fname)});
            values[1].second = SealSmsPassword(TrimBlanks(input.password), stored);
            for (const auto &[field, value] : values)
                WriteSysParameter(db, field, value);
            WriteOperationLog(db, QStringLiteral("短信群发"), QString(),
                              QStringLiteral("短信设置"));
        });
    } catch (...) {
        // Each of the four fields is reset from the snapshot before the error goes on to the
        // caller.
        for (const auto &v : values)
            SysParas.*(v.first) = before.*(v.first);
        throw;
    }
    // Runs only after RunWriteAction has returned. SysParas then holds the sealed password from
    // values[1], not the typed one.
    for (const auto &[field, value] : values)
        SysParas.*field = value;
}

} // namespace vorda
