/*
 * Copies the rights of the user l_UserID onto another user picked from a list. FormShow writes the
 * hint and fills the list from PermissionCopyTargets, storing each target's id on its item. OK or
 * a double-click checks the choice, asks for confirmation and runs CopyUserPermissions; the dialog
 * closes only after a completed copy.
 */
#include "db/frmpermissioncopy.h"

#include "base/DataModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorda {

TfrmPermissionCopy::TfrmPermissionCopy(QWidget *parent)
    : TUserDialog(parent, "frmPermissionCopy", false)
{
    setWindowTitle(QStringLiteral("权限复制"));
    setFixedBorder(340, 360);

    lHINT = new QLabel(this);
    lHINT->setObjectName(QStringLiteral("lHINT"));
    lHINT->setWordWrap(true);
    auto *choose = new QLabel(QStringLiteral("选择一个用户"), this);
    LB = new QListWidget(this);
    LB->setObjectName(QStringLiteral("LB"));
    QHBoxLayout *buttons = makeYesNo(&btnYES, &btnNO);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lHINT);
    layout->addSpacing(4);
    layout->addWidget(choose);
    layout->addWidget(LB, 1);
    layout->addLayout(buttons);

    connect(btnYES, &QPushButton::clicked, this, &TfrmPermissionCopy::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmPermissionCopy::btnNOClick);
    connect(LB, &QListWidget::itemDoubleClicked, this, &TfrmPermissionCopy::btnYESClick);
}

void TfrmPermissionCopy::FormShow()
{
    lHINT->setText(QStringLiteral("将用户【") + l_UserName + QStringLiteral("】的权限复制到:"));
    // Emptied before each fill, so opening the dialog again does not duplicate entries.
    LB->clear();
    RunUserAction(this, [this] {
        for (const UserRow &u : PermissionCopyTargets(frmData->db(), l_UserID.toLongLong())) {
            auto *item = new QListWidgetItem(u.FUserName, LB);
            // The target's id is kept under Qt::UserRole and read back in btnYESClick.
            item->setData(Qt::UserRole, u.FUserID);
        }
    });
}

void TfrmPermissionCopy::btnYESClick()
{
    QListWidgetItem *item = LB->currentItem();
    // A current item can exist without being selected; both are required.
    if (!item || !item->isSelected()) {
        Msg::info(QStringLiteral("请选择一个用户！"), this);
        return;
    }
    const QString target = item->text();
    const qint64 targetId = item->data(Qt::UserRole).toLongLong();
    // The question names both users and warns that the target's existing rights are cleared;
    // answering No leaves the dialog open.
    if (!Msg::ask(QStringLiteral("将用户【") + l_UserName + QStringLiteral("】的权限复制到用户【") +
                      target + QStringLiteral("】。\n注意：复制过程将清空用户【") + target +
                      QStringLiteral("】原有的权限！\n确实要复制吗？"),
                  this))
        return;
    const bool copied = RunUserAction(
        this, [&] { CopyUserPermissions(frmData->db(), l_UserID.toLongLong(), targetId); });
    // A copy that did not complete keeps the dialog open so another target can be chosen.
    if (!copied)
        return;
    Msg::info(QStringLiteral("权限复制成功。"), this);
    accept();
}

void TfrmPermissionCopy::btnNOClick()
{
    reject();
}

} // namespace vorda
