#pragma once
// TfrmUserEdit: adds a user (l_UserID "0") or changes the data of one; a change leaves the
// password alone (it is cleared in the user list).

#include "db/frmuserdialogs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vorda {

class TfrmUserEdit : public TUserDialog {
    Q_OBJECT
public:
    explicit TfrmUserEdit(QWidget *parent = nullptr);

    QString l_UserID = QStringLiteral("0"); // "0": a new user
    QString l_UserName;                     // set by the callers, not used here

    void btnYESClick();
    void btnNOClick();

    QLineEdit *edusercode = nullptr;
    QLineEdit *edusername = nullptr;
    QLineEdit *eddescription = nullptr;
    QComboBox *cbtype = nullptr;
    QCheckBox *cbvalid = nullptr;
    QLineEdit *edpw1 = nullptr;
    QLineEdit *edpw2 = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void FormShow() override;

private:
    bool isNew() const { return l_UserID.trimmed() == QLatin1String("0"); }
    void clearPasswords();
};

} // namespace vorda
