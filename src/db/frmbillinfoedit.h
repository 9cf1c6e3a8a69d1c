#pragma once
// TfrmBillInfoEdit, the bill type editor: caption, number prefix and description of one bill
// kind (TYPEID), opened from the bill type list of the system settings window. It checks and
// writes the row itself.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vorda {

class TfrmBillInfoEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBillInfoEdit(QWidget *parent = nullptr);

    QString TYPEID; // FTypeID of the kind edited

    void FormShow();
    void btnYESClick();
    void btnNOClick();

    QLineEdit *edcaptionname = nullptr;
    QLineEdit *edprefix = nullptr;
    QLineEdit *eddescription = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace vorda
