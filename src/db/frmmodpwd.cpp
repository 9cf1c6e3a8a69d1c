/*
 * Lets the logged-in user change their own password. The constructor builds a disabled, read-only
 * user-name field and a group holding the old, new and confirmation fields. FormShow fills in the
 * name from SysParas.UserName and puts the cursor on the old password. The OK button runs
 * ChangeOwnPassword inside RunUserAction and turns each outcome into a message and a focus change.
 * Both buttons clear the three password fields before the dialog closes.
 */
#include "db/frmmodpwd.h"

#include "base/DataModule.h"
#include "base/SysParas.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorda {

TfrmModPWD::TfrmModPWD(QWidget *parent) : TUserDialog(parent, "frmModPWD", true)
{
    setWindowTitle(QStringLiteral("更改密码"));
    setFixedBorder(340, 250);

    edusername = makeEdit("edusername");
    edusername->setEnabled(false);
    edusername->setReadOnly(true);
    auto *group = new QGroupBox(QStringLiteral("更改密码"), this);
    foldpw = makeEdit("foldpw", true);
    edpw1 = makeEdit("edpw1", true);
    edpw2 = makeEdit("edpw2", true);
    QHBoxLayout *buttons = makeYesNo(&btnYES, &btnNO);

    auto *top = new QFormLayout;
    top->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addRow(QStringLiteral("用户名称:"), edusername);
    auto *fields = new QFormLayout(group);
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->setVerticalSpacing(8);
    fields->addRow(QStringLiteral("原密码:"), foldpw);
    fields->addRow(QStringLiteral("新密码:"), edpw1);
    fields->addRow(QStringLiteral("确认密码:"), edpw2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addWidget(group);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(btnYES, &QPushButton::clicked, this, &TfrmModPWD::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmModPWD::btnNOClick);
}

void TfrmModPWD::FormShow()
{
    edusername->setText(SysParas.UserName);
    foldpw->setFocus();
}

void TfrmModPWD::btnYESClick()
{
    // This starting value only gives the variable a defined state; it is read only when
    // RunUserAction reports that the lambda ran and assigned it.
    PasswordChange outcome = PasswordChange::UserGone;
    const bool ran = RunUserAction(this, [&] {
        outcome = ChangeOwnPassword(frmData->db(), CurrentActingUser(), foldpw->text(),
                                    edpw1->text(), edpw2->text());
    });
    // The action did not complete, so the dialog stays open and the typed text is kept.
    if (!ran)
        return;
    switch (outcome) {
    // On each failure the typed passwords stay and focus moves to the field to retype; UserGone
    // shows its message without moving focus.
    case PasswordChange::WrongOldPassword:
        Msg::error(QString::fromUtf8(UserTexts::WrongOldPassword), this);
        foldpw->setFocus();
        return;
    case PasswordChange::PasswordsDiffer:
        Msg::error(QString::fromUtf8(UserTexts::PasswordsDiffer), this);
        edpw1->setFocus();
        return;
    case PasswordChange::UserGone:
        Msg::error(QString::fromUtf8(UserTexts::PasswordNotChanged), this);
        return;
    case PasswordChange::Changed:
        break;
    }
    // Only a Changed outcome reaches this point, so the passwords are wiped before the dialog is
    // accepted.
    clearPasswords();
    accept();
}

void TfrmModPWD::btnNOClick()
{
    clearPasswords();
    reject();
}

void TfrmModPWD::clearPasswords()
{
    // Only the three password fields are emptied; the user name stays.
    for (QLineEdit *e : {foldpw, edpw1, edpw2})
        e->clear();
}

} // namespace vorda
