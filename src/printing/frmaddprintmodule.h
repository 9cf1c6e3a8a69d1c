#pragma once
// Adding or editing a stored print template: name, bill kind, description and the template file
// to store (or none). Administrators only; the checks and the write are TemplateStore's.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vorda {

class TfrmAddPrintModule : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddPrintModule(QWidget *parent = nullptr);

    bool l_IFNEW = true;
    QString l_ItemID = QStringLiteral("0");
    QString l_ModuleName;
    QString l_GongnengName;
    QString l_Description;
    bool l_IFOK = false;

    QLineEdit *edName = nullptr;
    QComboBox *edGongneng = nullptr;
    QLineEdit *edDescription = nullptr;
    QLineEdit *edpath = nullptr;
    QToolButton *btnpath = nullptr;
    QCheckBox *cbnofile = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

    void FormShow();
    void btnYESClick();
    void btnpathClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool shown_ = false;
};

} // namespace vorda
