#pragma once
// TfrmModPWD ("更改密码"): the logged-in user changes the own password. The old password is
// checked against the stored form in the database; the passwords typed are cleared as soon as
// the window is done with them.

#include "db/frmuserdialogs.h"

class QLineEdit;
class QPushButton;

namespace vorda {

class TfrmModPWD : public TUserDialog {
    Q_OBJECT
public:
    explicit TfrmModPWD(QWidget *parent = nullptr);

    void btnYESClick();
    void btnNOClick();

    QLineEdit *edusername = nullptr;
    QLineEdit *foldpw = nullptr;
    QLineEdit *edpw1 = nullptr;
    QLineEdit *edpw2 = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void FormShow() override;

private:
    void clearPasswords();
};

} // namespace vorda
