#pragma once
// TfrmPrintEdit, the editor of one print parameter: its name and the text a template prints
// under that name. The system settings window opens it for a new parameter (l_IFNEW) or for the
// row ITEMID; the dialog checks and writes the parameter itself.

#include "base/ShownRow.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vorda {

class TfrmPrintEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintEdit(QWidget *parent = nullptr);

    bool l_IFNEW = false; // true: adds a parameter
    QString ITEMID;       // FItemID of the parameter edited

    void FormShow();
    void btnYESClick();
    void btnNOClick();

    QLineEdit *edname = nullptr;
    QPlainTextEdit *edvalue = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShownRow loaded_; // the parameter as FormShow read it: what the save acts on
};

} // namespace vorda
