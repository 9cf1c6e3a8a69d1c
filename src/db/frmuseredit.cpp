/*
 * Implements the dialog that adds a user or edits one. FormShow picks the mode from l_UserID: a
 * new user gets editable, masked password fields, while an existing user gets them disabled with a
 * hint and has the stored data loaded. btnYESClick checks the entries and asks SaveUserRefusal for
 * a veto. It then calls AddUser or UpdateUser and closes the dialog on success. clearPasswords
 * empties the password fields of a new user on both exits.
 */
#include "db/frmuseredit.h"

#include "base/DataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// Shown as plain text in both password fields while editing, since an edit does not change the
// password.
const char *const kPasswordHint = "如需更改,请使用清空密码功能";

} // namespace

TfrmUserEdit::TfrmUserEdit(QWidget *parent) : TUserDialog(parent, "frmUserEdit", true)
{
    setWindowTitle(QStringLiteral("新增用户"));
    setFixedBorder(380, 300);

    edusercode = makeEdit("edusercode");
    edusername = makeEdit("edusername");
    eddescription = makeEdit("eddescription");
    cbtype = new QComboBox(this);
    cbtype->setObjectName(QStringLiteral("cbtype"));
    // Index 0 is the ordinary user and index 1 the administrator; FormShow and btnYESClick map the
    // admin flag to and from these indexes.
    cbtype->addItems({QStringLiteral("普通用户"), QStringLiteral("系统管理员")});
    cbvalid = new QCheckBox(QStringLiteral("是否生效"), this);
    cbvalid->setObjectName(QStringLiteral("cbvalid"));
    cbvalid->setChecked(true);
    edpw1 = makeEdit("edpw1", true);
    edpw2 = makeEdit("edpw2", true);
    QHBoxLayout *buttons = makeYesNo(&btnYES, &btnNO);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("用户代码:"), edusercode);
    form->addRow(QStringLiteral("用户名称:"), edusername);
    form->addRow(QStringLiteral("用户类型:"), cbtype);
    form->addRow(QString(), cbvalid);
    form->addRow(QStringLiteral("密码:"), edpw1);
    form->addRow(QStringLiteral("确认密码:"), edpw2);
    form->addRow(QStringLiteral("说明:"), eddescription);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The tab order runs down the form, then to the two buttons; with enterMovesFocus true, Enter
    // steps along the same chain.
    QWidget *order[] = {edusercode, edusername,    cbtype, cbvalid, edpw1,
                        edpw2,      eddescription, btnYES, btnNO};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(btnYES, &QPushButton::clicked, this, &TfrmUserEdit::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmUserEdit::btnNOClick);
}

void TfrmUserEdit::FormShow()
{
    // Each show starts on index 1, administrator. For an existing user the loaded flag overrides
    // it below; it stays at 1 for a new user or when no user is found.
    cbtype->setCurrentIndex(1);
    if (isNew()) {
        setWindowTitle(QStringLiteral("新增用户"));
        // Restores editable, masked password fields, undoing what the edit branch below sets.
        for (QLineEdit *e : {edpw1, edpw2}) {
            e->setEnabled(true);
            e->setReadOnly(false);
            e->setEchoMode(QLineEdit::Password);
        }
        return;
    }
    setWindowTitle(QStringLiteral("编辑用户"));
    for (QLineEdit *e : {edpw1, edpw2}) {
        e->setEnabled(false);
        e->setReadOnly(true);
        // A hint, not a password: readable.
        e->setEchoMode(QLineEdit::Normal);
        e->setText(QString::fromUtf8(kPasswordHint));
    }
    RunUserAction(this, [this] {
        // l_UserID is trimmed and parsed; when no user is found, the fields keep what the
        // constructor and the lines above set.
        const std::optional<UserRow> u = LoadUser(frmData->db(), l_UserID.trimmed().toLongLong());
        if (!u)
            return;
        edusercode->setText(u->FUsreCode);
        edusername->setText(u->FUserName);
        cbtype->setCurrentIndex(u->admin ? 1 : 0);
        cbvalid->setChecked(u->valid);
        eddescription->setText(u->FDescription);
    });
}

void TfrmUserEdit::btnYESClick()
{
    // Among the text fields only the name is checked here; the code and the description may be
    // empty.
    if (edusername->text().trimmed().isEmpty()) {
        Msg::info(QString::fromUtf8(UserTexts::NameRequired), this);
        edusername->setFocus();
        return;
    }
    if (cbtype->currentText().trimmed().isEmpty()) {
        Msg::info(QString::fromUtf8(UserTexts::TypeRequired), this);
        cbtype->setFocus();
        return;
    }
    // Passwords are taken as typed, blanks included, as the login compares them.
    if (edpw1->text() != edpw2->text()) {
        Msg::error(QString::fromUtf8(UserTexts::PasswordsDiffer), this);
        edpw1->setFocus();
        return;
    }

    UserFields fields;
    fields.code = edusercode->text();
    fields.name = edusername->text();
    fields.description = eddescription->text();
    fields.valid = cbvalid->isChecked();
    // Index 1 means administrator, matching the item order set in the constructor.
    fields.admin = cbtype->currentIndex() == 1;
    // 0 makes the save below add a user instead of updating one.
    const qint64 userId = isNew() ? 0 : l_UserID.trimmed().toLongLong();
    const ActingUser acting = CurrentActingUser();

    bool saved = false;
    RunUserAction(this, [&] {
        Db &db = frmData->db();
        // The refusal is asked first, inside the same RunUserAction, so a refused save writes
        // nothing and the dialog stays open.
        const QString refusal = SaveUserRefusal(db, userId, fields, acting);
        if (!refusal.isEmpty()) {
            Msg::info(refusal, this);
            // Focus goes to the field behind the refusal: the name when it is taken, the type when
            // the last administrator would become an ordinary user, and the validity box for any
            // other refusal.
            if (refusal == QString::fromUtf8(UserTexts::NameTaken))
                edusername->setFocus();
            else if (refusal == QString::fromUtf8(UserTexts::LastAdmin) && !fields.admin)
                cbtype->setFocus();
            else
                cbvalid->setFocus();
            return;
        }
        if (userId == 0)
            AddUser(db, fields, edpw1->text(), acting);
        else
            UpdateUser(db, userId, fields, acting);
        // Set only after the write returns; an exception skips it, the message is shown and the
        // dialog stays open.
        saved = true;
    });
    if (!saved)
        return;
    // For an edit the fields keep the hint, because clearPasswords only empties them for a new
    // user.
    clearPasswords();
    accept();
}

void TfrmUserEdit::btnNOClick()
{
    clearPasswords();
    reject();
}

void TfrmUserEdit::clearPasswords()
{
    // In edit mode the fields hold the hint, not a password, so they are left as they are.
    if (isNew()) {
        edpw1->clear();
        edpw2->clear();
    }
}

} // namespace vorda
