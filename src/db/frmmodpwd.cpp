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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto edit = [this](const char *name, bool password) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (password)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edusername = edit("edusername", false);
    edusername->setEnabled(false);
    edusername->setReadOnly(true);
    auto *group = new QGroupBox(QStringLiteral("更改密码"), this);
    foldpw = edit("foldpw", true);
    edpw1 = edit("edpw1", true);
    edpw2 = edit("edpw2", true);
    btnYES = new QPushButton(QStringLiteral("确定"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    for (QPushButton *b : {btnYES, btnNO})
        b->setAutoDefault(false);

    auto *top = new QFormLayout;
    top->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addRow(QStringLiteral("用户名称:"), edusername);
    auto *fields = new QFormLayout(group);
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->setVerticalSpacing(8);
    fields->addRow(QStringLiteral("原密码:"), foldpw);
    fields->addRow(QStringLiteral("新密码:"), edpw1);
    fields->addRow(QStringLiteral("确认密码:"), edpw2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnYES);
    buttons->addWidget(btnNO);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addWidget(group);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setFixedSize(340, 250);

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
    PasswordChange outcome = PasswordChange::UserGone;
    const bool ran = RunUserAction(this, [&] {
        outcome = ChangeOwnPassword(frmData->db(), CurrentActingUser(), foldpw->text(),
                                    edpw1->text(), edpw2->text());
    });
    if (!ran)
        return;
    switch (outcome) {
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
    for (QLineEdit *e : {foldpw, edpw1, edpw2})
        e->clear();
}

} // namespace vorda
