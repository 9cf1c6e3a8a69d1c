#pragma once
// The two information windows of the help menu: the about box TFRMABOUT ("关于软件") and the
// customisation-service window TFRMDINGZHI ("定制开发服务"). Both are opened modally by the main
// window without a right or a log entry; Esc closes either.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace vorda {

class ClickLabel;

class TFRMABOUT : public QDialog {
    Q_OBJECT

public:
    explicit TFRMABOUT(QWidget *parent = nullptr);

    // Fills the caption's version, the logo, the user and the company; run when first shown.
    void FormShow();

    // The links: each hands its address to the desktop; the window stays open.
    void LWEBClick();
    void QQCONSULTClick();
    void LMAILClick();
    void QQTECHClick();

    QFrame *Panel1 = nullptr;
    QLabel *ilogo = nullptr;
    QLabel *linfo1 = nullptr;
    QLabel *linfo2 = nullptr;
    QLabel *linfo3 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *luser = nullptr;
    QLabel *pcompany = nullptr;
    QFrame *Panel2 = nullptr;
    ClickLabel *LWEB = nullptr;
    ClickLabel *QQCONSULT = nullptr;
    ClickLabel *LMAIL = nullptr;
    ClickLabel *LCORPORATION = nullptr;
    ClickLabel *QQTECH = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // A click anywhere but on the four links closes the window.
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool shown_ = false;
};

class TFRMDINGZHI : public QDialog {
    Q_OBJECT

public:
    explicit TFRMDINGZHI(QWidget *parent = nullptr);

    void Label4Click();
    void lzixunqq1Click();
    void lzixunqq2Click();
    void btnexitClick();

    QFrame *Panel1 = nullptr;
    QLabel *ITITLE = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *ILIUCHENG = nullptr;
    ClickLabel *Label4 = nullptr;
    ClickLabel *lzixunqq1 = nullptr;
    ClickLabel *lzixunqq2 = nullptr;
    QLabel *Label5 = nullptr;
    QPushButton *btnexit = nullptr;
};

} // namespace vorda
