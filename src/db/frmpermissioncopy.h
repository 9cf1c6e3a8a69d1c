#pragma once
// TfrmPermissionCopy ("权限复制"): replaces the rights of an ordinary user by those of the user
// l_UserID. Administrators are never offered as targets.

#include "db/frmuserdialogs.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace vorda {

class TfrmPermissionCopy : public TUserDialog {
    Q_OBJECT
public:
    explicit TfrmPermissionCopy(QWidget *parent = nullptr);

    QString l_UserID;   // the user whose rights are copied
    QString l_UserName; // its name

    void btnYESClick();
    void btnNOClick();

    QLabel *lHINT = nullptr;
    QListWidget *LB = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void FormShow() override;
};

} // namespace vorda
