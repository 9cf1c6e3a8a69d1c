#pragma once
// TFRMLOGIN, the login window: the first window a user sees. It fills the fixed product texts of
// SysParas, applies the chosen skin, offers the known user names, and on 登录 opens the database
// (data module frmData) and checks the user against cq_user.
//
// The program shows it with execLogin() and acts on the outcome: LoggedIn goes on with the
// start-up, Exited ends quietly, ConnectionFailed ends with a non-zero exit code. Tests show() it
// and drive it by typing and clicking; nothing in it blocks except execLogin() itself.

#include "base/LoginThrottle.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorda {

class TFRMLOGIN : public QDialog {
    Q_OBJECT

public:
    enum class Outcome { Pending, LoggedIn, Exited, ConnectionFailed };

    explicit TFRMLOGIN(QWidget *parent = nullptr);

    // Shows the window modally until it ends; returns how it ended.
    Outcome execLogin();
    Outcome outcome() const { return outcome_; }
    // What the program ends with when the login did not succeed.
    int exitCode() const { return outcome_ == Outcome::ConnectionFailed ? 1 : 0; }

    // The workstation name and clock the wait after failed logins goes by (tests set their own).
    void setLoginThrottle(const QString &workstation, LoginThrottle::Clock clock)
    {
        throttleWorkstation_ = workstation;
        throttleClock_ = std::move(clock);
    }

    // Handlers, in the order the window runs them.
    void FormShow();
    void btnLoginClick();
    void btncloseClick();

    QLabel *Image1 = nullptr;
    QLabel *lver = nullptr;
    QLabel *Label7 = nullptr;
    QComboBox *edUser = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *edPassword = nullptr;
    QLabel *lpasswordhint = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnclose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // The window has no close box and ignores Escape: it ends only through its buttons.
    void reject() override;

private:
    void finish(Outcome outcome);
    void applySkin();

    Outcome outcome_ = Outcome::Pending;
    bool ending_ = false;
    QString throttleWorkstation_;
    LoginThrottle::Clock throttleClock_;
};

} // namespace vorda
