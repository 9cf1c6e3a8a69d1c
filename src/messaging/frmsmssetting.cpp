/*
 * Builds the SMS settings dialog, fills it with the settings as stored in the database when it is
 * shown, and on 确定 checks, proves and stores what was typed. FormShow reloads the stored settings
 * before reading them into the fields. btnYESGWAClick runs CheckSmsSettings, then
 * ProveSmsSettings, and stores through StoreSmsSettings inside RunUserAction only after a
 * successful proof. The busy_ flag and the disabled button keep a second click from starting
 * another proof while one is running.
 */
#include "messaging/frmsmssetting.h"

#include "base/DataModule.h"
#include "messaging/SmsSettings.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorda {

TfrmSMSSetting::TfrmSMSSetting(QWidget *parent) : TUserDialog(parent, "TfrmSMSSetting", true)
{
    setWindowTitle(QStringLiteral("短信设置"));
    edaccount = makeEdit("edaccount");
    edpassword = makeEdit("edpassword", true);
    edqianming = makeEdit("edqianming");
    edproductid = makeEdit("edproductid");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("短信平台账号:"), edaccount);
    form->addRow(QStringLiteral("短信平台密码:"), edpassword);
    form->addRow(QStringLiteral("短信末尾签名:"), edqianming);
    form->addRow(QStringLiteral("短信产品ＩＤ:"), edproductid);
    btnYESGWA = makeButton("btnYESGWA", QStringLiteral("确定"));
    btnNO = makeButton("btnNO", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnYESGWA);
    buttons->addWidget(btnNO);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedBorder(380, 210);
    connect(btnYESGWA, &QPushButton::clicked, this, &TfrmSMSSetting::btnYESGWAClick);
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSMSSetting::FormShow()
{
    // The password is put into a field that never shows it; one sealed with another key file
    // cannot be opened here and must be typed again.
    // The settings as stored now: another workstation may have stored them since this one
    // started, and empty fields would invite the user to overwrite the shop's account.
    ReportErrors(this, [] { ReloadSmsSettings(frmData->db()); });
    // Read after the reload, so the fields show what was just fetched rather than what this
    // workstation held before.
    const SmsSettingsInput s = StoredSmsSettings();
    edaccount->setText(s.account);
    edpassword->setText(s.password);
    // An empty placeholder is set otherwise, so a hint from an earlier showing does not stay
    // behind once a password is stored here.
    edpassword->setPlaceholderText(
        SmsPasswordMissingHere() ? QStringLiteral("本机还没有保存密码，请输入一次") : QString());
    edqianming->setText(s.signature);
    edproductid->setText(s.productId);
}

void TfrmSMSSetting::btnYESGWAClick()
{
    if (busy_)
        return;
    const SmsSettingsInput input{edaccount->text(), edpassword->text(), edqianming->text(),
                                 edproductid->text()};
    QString field;
    // An empty result means the input passes. Otherwise `field` receives the object name of the
    // offending edit, which findChild looks up among the edits named by makeEdit so the focus
    // lands there.
    const QString refused = CheckSmsSettings(input, &field);
    if (!refused.isEmpty()) {
        Msg::info(refused, this);
        if (auto *edit = findChild<QLineEdit *>(field))
            edit->setFocus();
        return;
    }
    busy_ = true;
    btnYESGWA->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SmsOutcome o = ProveSmsSettings(input);
    QApplication::restoreOverrideCursor();
    // Pending events are handled after the wait cursor is restored, before any message box opens.
    QCoreApplication::processEvents();
    if (!o.success) {
        if (o.detail.isEmpty())
            Msg::error(o.message, this);
        else
            Msg::error(o.message, o.detail, this);
    } else if (RunUserAction(this, [&] { StoreSmsSettings(frmData->db(), input); })) {
        Msg::info(o.message, this);
        // Reset before accept, so the dialog is usable again if it is shown another time.
        btnYESGWA->setEnabled(true);
        busy_ = false;
        accept();
        return;
    }
    // Reached after a failed proof or a failed store: the dialog stays open and 确定 can be pressed
    // again.
    btnYESGWA->setEnabled(true);
    busy_ = false;
}

} // namespace vorda
