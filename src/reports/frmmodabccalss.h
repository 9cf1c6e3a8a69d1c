#pragma once
// "ABC分类设定": the three class limits of the ABC analyses, shared by both analyses and every
// workstation. Administrators only: the opener checks the right, and the save again as it
// writes.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vorda {

class TfrmMODABCCALSS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMODABCCALSS(QWidget *parent = nullptr);

    QLineEdit *edA = nullptr;
    QLineEdit *edB = nullptr;
    QLineEdit *edC = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

    void FormShow();
    // Checks the three texts and stores them; the dialog closes when they are stored.
    void btnYESClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool shown_ = false;
};

} // namespace vorda
