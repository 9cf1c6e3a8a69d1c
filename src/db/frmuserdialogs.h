#pragma once
// What the user and permission windows share: how a handler reports a refusal or a failure,
// the header strip with the window's title, and dialogs in which Enter moves the focus on.

#include "db/Users.h"
#include "ui/Msg.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorda {

// Runs a handler of an administration window: a refusal shows its text (information icon), any
// other failure its message (error icon, a database's Chinese text first). Nothing escapes into the
// event loop. True when the handler ran through.
template <class F> bool RunUserAction(QWidget *parent, F &&handler)
{
    try {
        handler();
        return true;
    } catch (const UserActionRefused &r) {
        Msg::info(r.text(), parent);
    } catch (const std::exception &e) {
        Msg::failure(e, parent);
    }
    return false;
}

class DataGrid;

// Exports a window's grid to Excel (the user picks the file) with `button` and the grid disabled
// meanwhile; both are enabled again however the export ends.
void ExportUserGrid(QWidget *owner, QPushButton *button, DataGrid *grid, const QString &sheet);

// The strip across the top of a window: its title in large type and an optional note beside
// it. `title` receives the title label (double-clicks on it reach its event filters).
QWidget *MakeHeaderStrip(QWidget *parent, const QString &titleText, const QString &note,
                         QLabel **title = nullptr);

// The frame of the user and permission windows: the help keyword, FormShow when the program
// shows the window, and (for the entry dialogs) Enter moving the focus to the next control and
// going no further; on a button it presses the button.
class TUserDialog : public QDialog {
    Q_OBJECT
public:
    TUserDialog(QWidget *parent, const char *objectName, bool enterMovesFocus);

protected:
    // A button that Enter in a field never presses by accident.
    QPushButton *makeButton(const char *name, const QString &text);
    QLineEdit *makeEdit(const char *name, bool password = false);
    // 确定 (btnYES) and 取消 (btnNO) at the right of a row.
    QHBoxLayout *makeYesNo(QPushButton **yes, QPushButton **no);
    // A fixed border with the system menu and the close box only.
    void setFixedBorder(int width, int height);

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Runs when the window is shown by the program (not when it comes back from minimised).
    virtual void FormShow() {}

private:
    bool enterMovesFocus_;
};

} // namespace vorda
