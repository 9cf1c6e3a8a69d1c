/*
 * Builds the user administration window and wires its menu items, buttons and grid double-click to
 * handlers. LoadUserList fills the grid from vorda::LoadUserList. Row 0 holds the captions, and
 * each data row keeps the user's id in a zero-width column. selectedUser reads a row back into a
 * Selected, which each handler needs before it acts. Deleting, clearing a password and enabling or
 * disabling go through checkAskAndRun, which asks the database for a refusal, asks the user and
 * reloads the list. Editing, assigning rights and copying rights open modal dialogs that receive
 * the user's id and name as text.
 */
#include "db/frmuser.h"

#include "base/DataModule.h"
#include "db/frmmodule.h"
#include "db/frmpermissioncopy.h"
#include "db/frmuseredit.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// Text of the type column; assignPermissions and ncopyperClick compare the trimmed cell with
// kAdminType to turn administrators away.
const char *const kAdminType = "系统管理员";
const char *const kUserType = "普通用户";

// Joins the UTF-8 pieces around the user name, giving for example 确实要删除用户【name】吗？.
QString quoted(const char *before, const QString &name, const char *after)
{
    return QString::fromUtf8(before) + name + QString::fromUtf8(after);
}

} // namespace

TfrmUser::TfrmUser(QWidget *parent) : TUserDialog(parent, "frmUser", false)
{
    setWindowTitle(QStringLiteral("用户权限管理"));
    resize(720, 480);

    auto *menuBar = new QMenuBar(this);
    // Returns the new action so that the constructor can keep each one in its member for the
    // connects below.
    auto item = [](QMenu *menu, const char *name, const char *text) {
        QAction *a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenu *actions = menuBar->addMenu(QStringLiteral("操作"));
    N4 = item(actions, "N4", "清除当前用户密码（设置为空密码）");
    actions->addSeparator();
    N6 = item(actions, "N6", "设置当前用户为生效");
    N7 = item(actions, "N7", "设置当前用户为失效");
    actions->addSeparator();
    N9 = item(actions, "N9", "关闭");
    QMenu *rights = menuBar->addMenu(QStringLiteral("权限管理"));
    nfenpeiper = item(rights, "nfenpeiper", "分配权限");
    rights->addSeparator();
    ncopyper = item(rights, "ncopyper", "权限复制");
    rights->addSeparator();
    nmodiusername = item(rights, "nmodiusername", "更改用户名称");

    snnew = makeButton("snnew", QStringLiteral("新增用户"));
    sbdelete = makeButton("sbdelete", QStringLiteral("删除用户"));
    sbexcel = makeButton("sbexcel", QStringLiteral("导出"));
    sbexcel->setToolTip(QStringLiteral("导出EXCEL"));
    sbexit = makeButton("sbexit", QStringLiteral("退出"));

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setToolTip(QStringLiteral("双击:为某个用户分配权限"));
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setEditable(false);
    // The validity box shows the state; it is changed through the menu only.
    advgrid->setOnCanEditCell([](int, int) { return false; });
    // Two rows to begin with: the captions in row 0 and one empty data row until LoadUserList
    // fills the grid.
    advgrid->setColCount(colCount);
    advgrid->setRowCount(2);
    const char *captions[colCount] = {"",         "FUserID",  "用户编码", "用户名称",
                                      "是否生效", "用户类型", "说明"};
    // Width 0 hides the id column while it still holds the key that selectedUser reads; FormShow
    // sets it to 0 again.
    const int widths[colCount] = {30, 0, 90, 140, 70, 100, 220};
    for (int c = 0; c < colCount; ++c) {
        advgrid->setCells(c, 0, QString::fromUtf8(captions[c]));
        advgrid->setColWidth(c, widths[c]);
    }
    advgrid->setColAlignment(colValid, Qt::AlignCenter);

    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(6, 4, 6, 4);
    for (QPushButton *b : {snnew, sbdelete, sbexcel, sbexit})
        strip->addWidget(b);
    strip->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(MakeHeaderStrip(this, QStringLiteral("  用户及权限管理"),
                                      QStringLiteral("(双击用户分配权限)")));
    layout->addLayout(strip);
    layout->addWidget(advgrid, 1);

    connect(snnew, &QPushButton::clicked, this, &TfrmUser::snnewClick);
    connect(sbdelete, &QPushButton::clicked, this, &TfrmUser::sbdeleteClick);
    connect(sbexcel, &QPushButton::clicked, this, &TfrmUser::sbexcelClick);
    connect(sbexit, &QPushButton::clicked, this, &TfrmUser::sbexitClick);
    connect(N4, &QAction::triggered, this, &TfrmUser::N4Click);
    connect(N6, &QAction::triggered, this, &TfrmUser::N6Click);
    connect(N7, &QAction::triggered, this, &TfrmUser::N7Click);
    // The close item shares the exit button's handler.
    connect(N9, &QAction::triggered, this, &TfrmUser::sbexitClick);
    connect(nfenpeiper, &QAction::triggered, this, &TfrmUser::nfenpeiperClick);
    connect(ncopyper, &QAction::triggered, this, &TfrmUser::ncopyperClick);
    connect(nmodiusername, &QAction::triggered, this, &TfrmUser::nmodiusernameClick);
    // A double-click on a data row opens the rights of that row's user; selectedUser yields
    // nothing on the caption row or on a row without a numeric id, so nothing opens there.
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        if (std::optional<Selected> user = selectedUser(row))
            assignPermissions(*user);
    });
}

void TfrmUser::FormShow()
{
    // Runs on each show the program requests: it hides the id column again, then reloads the
    // users.
    advgrid->setColWidth(colId, 0);
    LoadUserList();
}

void TfrmUser::LoadUserList()
{
    // The users are read before the grid is touched, so a failed read leaves the grid as it was
    // and RunUserAction shows the error.
    RunUserAction(this, [this] {
        const std::vector<UserRow> users = vorda::LoadUserList(frmData->db());
        DataGrid::UpdateScope update(*advgrid);
        // Fresh rows: no text or box of an earlier load stays behind.
        advgrid->setRowCount(1);
        // At least two rows, so an empty list still has one blank data row; with 3 users the grid
        // gets 4 rows, the captions plus rows 1 to 3.
        advgrid->setRowCount(std::max<int>(2, static_cast<int>(users.size()) + 1));
        for (size_t i = 0; i < users.size(); ++i) {
            const UserRow &u = users[i];
            // Data rows start at 1 because row 0 holds the captions; the number column shows this
            // row index.
            const int r = static_cast<int>(i) + 1;
            advgrid->setCells(colNo, r, QString::number(r));
            advgrid->setCells(colId, r, QString::number(u.FUserID));
            advgrid->setCells(colCode, r, u.FUsreCode);
            advgrid->setCells(colName, r, u.FUserName);
            advgrid->addCheckBox(colValid, r, u.valid);
            // The type text comes from the admin flag, and selectedUser later returns this text to
            // the handlers.
            advgrid->setCells(colType, r, QString::fromUtf8(u.admin ? kAdminType : kUserType));
            advgrid->setCells(colDescription, r, u.FDescription);
        }
    });
}

std::optional<TfrmUser::Selected> TfrmUser::selectedUser(int row) const
{
    // Row 0 is the caption row, and rows past lastDataRow hold no user.
    if (row < 1 || row > advgrid->lastDataRow())
        return std::nullopt;
    bool numeric = false;
    // The id comes from the hidden column; an empty or non-numeric cell, as on the blank row of an
    // empty list, yields no user.
    const qint64 id = advgrid->cells(colId, row).trimmed().toLongLong(&numeric);
    if (!numeric)
        return std::nullopt;
    return Selected{id, advgrid->cells(colName, row).trimmed(),
                    advgrid->cells(colType, row).trimmed()};
}

std::optional<TfrmUser::Selected> TfrmUser::selectedUser() const
{
    // Uses the grid's current row, so menu and button handlers act on the row that holds the
    // cursor.
    return selectedUser(advgrid->row());
}

void TfrmUser::snnewClick()
{
    {
        // The inner block ends the dialog before the list is reloaded; l_UserID "0" makes
        // TfrmUserEdit treat the entry as a new user.
        TfrmUserEdit edit(this);
        edit.l_UserID = QStringLiteral("0");
        edit.l_UserName.clear();
        ModalDialogs::exec(edit);
    }
    // The list is reloaded whether the dialog was accepted or cancelled.
    LoadUserList();
}

void TfrmUser::nmodiusernameClick()
{
    const std::optional<Selected> user = selectedUser();
    // A row without a name is not opened for editing.
    if (!user || user->name.isEmpty())
        return;
    {
        TfrmUserEdit edit(this);
        edit.l_UserID = QString::number(user->id);
        edit.l_UserName = user->name;
        ModalDialogs::exec(edit);
    }
    LoadUserList();
}

void TfrmUser::sbdeleteClick()
{
    const std::optional<Selected> user = selectedUser();
    if (!user)
        return;
    // The refusal callback lets the database veto the delete before the question is shown;
    // DeleteUser receives the same acting user.
    checkAskAndRun(
        [&](Db &db, const ActingUser &acting) { return DeleteUserRefusal(db, user->id, acting); },
        quoted("确实要删除用户【", user->name, "】吗？"),
        [&](Db &db, const ActingUser &acting) { DeleteUser(db, user->id, acting); });
}

void TfrmUser::N4Click()
{
    const std::optional<Selected> user = selectedUser();
    if (!user)
        return;
    // No refusal check: the empty std::function makes checkAskAndRun go straight to the question.
    checkAskAndRun({}, quoted("确实要清除用户【", user->name, "】的密码吗？"),
                   [&](Db &db, const ActingUser &) { ClearUserPassword(db, user->id); });
}

void TfrmUser::N6Click()
{
    setValid(true);
}

void TfrmUser::N7Click()
{
    setValid(false);
}

// Shared by N6Click (true) and N7Click (false); only the question text and the flag passed on
// differ.
void TfrmUser::setValid(bool valid)
{
    const std::optional<Selected> user = selectedUser();
    if (!user)
        return;
    checkAskAndRun(
        [&](Db &db, const ActingUser &acting) {
            return SetUserValidRefusal(db, user->id, valid, acting);
        },
        valid ? quoted("确实要使用户【", user->name, "】生效吗？")
              : quoted("确实要使用户【", user->name, "】失效吗？"),
        [&](Db &db, const ActingUser &acting) { SetUserValid(db, user->id, valid, acting); });
}

void TfrmUser::checkAskAndRun(const std::function<QString(Db &, const ActingUser &)> &refusal,
                              const QString &question,
                              const std::function<void(Db &, const ActingUser &)> &action)
{
    // All three callbacks run synchronously inside this lambda, so a UserActionRefused or a
    // std::exception thrown by any of them ends in RunUserAction's message box.
    RunUserAction(this, [&] {
        Db &db = frmData->db();
        // The acting user is read once, so the refusal check and the action see the same one.
        const ActingUser acting = CurrentActingUser();
        // A missing refusal function counts as no refusal.
        const QString refused = refusal ? refusal(db, acting) : QString();
        if (!refused.isEmpty()) {
            Msg::info(refused, this);
            return;
        }
        // The action runs only on a Yes answer.
        if (Msg::ask(question, this))
            action(db, acting);
    });
    // This call is outside RunUserAction, so the list is reloaded after a refusal, a No answer or
    // a failure alike.
    LoadUserList();
}

void TfrmUser::nfenpeiperClick()
{
    if (const std::optional<Selected> user = selectedUser())
        assignPermissions(*user);
}

void TfrmUser::assignPermissions(const Selected &user)
{
    // A row without a name gets no rights dialog.
    if (user.name.isEmpty())
        return;
    // Administrators get a message instead of the module dialog; this relies on the trimmed type
    // cell matching kAdminType exactly.
    if (user.type == QString::fromUtf8(kAdminType)) {
        Msg::info(QString::fromUtf8(UserTexts::AdminNeedsNoRights), this);
        return;
    }
    // The module dialog receives the user's id and name as text before it is shown modally.
    TfrmModule module(this);
    module.l_UserID = QString::number(user.id);
    module.l_UserName = user.name;
    ModalDialogs::exec(module);
}

void TfrmUser::ncopyperClick()
{
    const std::optional<Selected> user = selectedUser();
    if (!user || user->name.isEmpty())
        return;
    // The same administrator check as in assignPermissions, with its own message.
    if (user->type == QString::fromUtf8(kAdminType)) {
        Msg::info(QString::fromUtf8(UserTexts::AdminRightsNotCopied), this);
        return;
    }
    TfrmPermissionCopy copy(this);
    copy.l_UserID = QString::number(user->id);
    copy.l_UserName = user->name;
    ModalDialogs::exec(copy);
}

void TfrmUser::sbexcelClick()
{
    // The export button and the grid are disabled while the export runs; the sheet is named after
    // the window's heading.
    ExportUserGrid(this, sbexcel, advgrid, QStringLiteral("用户及权限管理"));
}

void TfrmUser::sbexitClick()
{
    close();
}

} // namespace vorda
