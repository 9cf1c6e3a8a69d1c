#pragma once
// TfrmSMSSetting, "短信设置": account, password (never shown), signature and product id of the
// SMS gateway. "确定" proves the typed account with a balance query and only then stores it.

#include "db/frmuserdialogs.h"

class QLineEdit;
class QPushButton;

namespace vorda {

class TfrmSMSSetting : public TUserDialog {
    Q_OBJECT
public:
    explicit TfrmSMSSetting(QWidget *parent = nullptr);

    void btnYESGWAClick();

    QLineEdit *edaccount = nullptr;
    QLineEdit *edpassword = nullptr;
    QLineEdit *edqianming = nullptr;
    QLineEdit *edproductid = nullptr;
    QPushButton *btnYESGWA = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void FormShow() override;

private:
    bool busy_ = false;
};

} // namespace vorda
