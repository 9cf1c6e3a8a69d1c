#pragma once
// TfrmSMSSend, the send dialog "短信群发": numbers one a line, the text, pickers for numbers
// (contact list) and texts (templates), the send and the balance query. A send of more numbers
// than one post carries goes in batches under a progress dialog whose 取消 stops before the
// next batch.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;

namespace vorda {

class TfrmSMSSend : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSMSSend(QWidget *parent = nullptr);

    // "0": a new message; else the FItemID of a history row to send again.
    QString l_ItemID = QStringLiteral("0");

    void FormShow();
    void mSendContentChange();
    void btnTXLClick();
    void btnDXMBClick();
    void btnSendGWAClick();
    void btnBalanceGWAClick();

    QLabel *Label1 = nullptr;
    QPlainTextEdit *mSendNos = nullptr;
    QPushButton *btnTXL = nullptr;
    QLabel *Label2 = nullptr;
    QPlainTextEdit *mSendContent = nullptr;
    QPushButton *btnDXMB = nullptr;
    QLabel *lstringcount = nullptr;
    QPushButton *btnSendGWA = nullptr;
    QPushButton *btnBalanceGWA = nullptr;
    QPushButton *btnNO = nullptr;

    // The progress dialog of a send in batches while it runs (tests cancel through it).
    QProgressDialog *progress() const { return progress_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool busy_ = false;
    QProgressDialog *progress_ = nullptr;
};

// The balance query of the send dialog and of the SMS main window: permission 180018, an
// account, then the query with the stored settings and its message.
void SmsBalanceQuery(QWidget *parent);

// "您还没有设置短信用户名或者密码！短信是付费增值服务，" + the purchase hint.
QString SmsNoAccountText();

} // namespace vorda
