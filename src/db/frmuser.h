#pragma once
// TfrmUser, the user list ("用户权限管理"): every action on users (add, change, delete, clear
// the password, enable, disable) and the way into their rights (assign, copy). Administrators
// only: the main window opens it under permission 0.

#include "db/frmuserdialogs.h"

#include <functional>
#include <optional>

class QAction;
class QPushButton;

namespace vorda {

class DataGrid;

class TfrmUser : public TUserDialog {
    Q_OBJECT
public:
    // Grid columns.
    enum Col {
        colNo = 0,
        colId = 1,
        colCode = 2,
        colName = 3,
        colValid = 4,
        colType = 5,
        colDescription = 6,
        colCount = 7,
    };

    explicit TfrmUser(QWidget *parent = nullptr);

    void LoadUserList();

    void snnewClick();
    void nmodiusernameClick();
    void sbdeleteClick();
    void N4Click();
    void N6Click();
    void N7Click();
    void nfenpeiperClick();
    void ncopyperClick();
    void sbexcelClick();
    void sbexitClick();

    QPushButton *snnew = nullptr;
    QPushButton *sbdelete = nullptr;
    QPushButton *sbexcel = nullptr;
    QPushButton *sbexit = nullptr;
    QAction *N4 = nullptr;
    QAction *N6 = nullptr;
    QAction *N7 = nullptr;
    QAction *N9 = nullptr;
    QAction *nfenpeiper = nullptr;
    QAction *ncopyper = nullptr;
    QAction *nmodiusername = nullptr;
    DataGrid *advgrid = nullptr;

protected:
    void FormShow() override;

private:
    // The user of the selected row: none on the caption row or a row without an id.
    struct Selected {
        qint64 id;
        QString name; // trimmed
        QString type; // trimmed "用户类型" text
    };
    std::optional<Selected> selectedUser(int row) const;
    std::optional<Selected> selectedUser() const;
    void assignPermissions(const Selected &user);
    // Shows the refusal when there is one, else asks and, on Yes, runs the action (which checks
    // again inside its transaction); reloads the list either way.
    void checkAskAndRun(const std::function<QString(Db &, const ActingUser &)> &refusal,
                        const QString &question,
                        const std::function<void(Db &, const ActingUser &)> &action);
    void setValid(bool valid);
};

} // namespace vorda
