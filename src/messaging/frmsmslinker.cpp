/*
 * Runs the SMS contact book: a dialog with groups on the left and a contact grid on the right,
 * plus small dialogs to edit a contact, add or rename a group, and move a contact to another
 * group. Clicking a group fills the grid through LoadLinkers, which keeps listed_ in step with the
 * grid so edits and deletes act on the contact as it was listed. Groups are known by the key and
 * name stored in their list items. Ticking rows and pressing the select button joins their phone
 * numbers into s_SelLinker and sets f_selected. Each database step runs inside RunUserAction,
 * whose result decides whether a dialog accepts.
 */
#include "messaging/frmsmslinker.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "messaging/SmsContacts.h"
#include "messaging/frmsmsdialogs.h"
#include "ui/ClickLabel.h"
#include "ui/DataGrid.h"
#include "ui/ListedRows.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// kTick holds the checkboxes and kId the hidden contact key; the constructor's caption and width
// tables need one entry per column, eight now.
enum Col { kNo, kTick, kId, kName, kPhone, kCompany, kAddress, kPostCode, kColCount };

// The key of a list item: its data (set with the item), an integer.
std::optional<qint64> itemKey(const QListWidgetItem *item)
{
    // A null item, or data that does not convert to an integer, gives no key.
    if (!item)
        return std::nullopt;
    bool ok = false;
    const qint64 key = item->data(Qt::UserRole).toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

QString itemName(const QListWidgetItem *item)
{
    // The name under UserRole + 1 is kept apart from the displayed "id : name" text, so it never
    // has to be parsed out.
    return item ? item->data(Qt::UserRole + 1).toString() : QString();
}

// The group of a list item as the list read it: its key and its name, which is what a group is
// known by (kSmsGroupNaming).
ShownRow groupAsRead(qint64 key, const QString &name)
{
    return ShownRow{key, {name}};
}

} // namespace

void FillSmsGroupList(QListWidget *list)
{
    // Clearing first drops any selection and current item on every refill.
    list->clear();
    for (const SmsGroup &g : ReadSmsGroups(frmData->db())) {
        // A group with id 12 named Clients shows as "12 : Clients"; the id and name also go into
        // the item data, which itemKey and itemName read back.
        auto *item =
            new QListWidgetItem(QString::number(g.id) + QStringLiteral(" : ") + g.name, list);
        item->setData(Qt::UserRole, g.id);
        item->setData(Qt::UserRole + 1, g.name);
    }
}

// --- contact editor ---------------------------------------------------------------------------

TfrmSMSLinkerEdit::TfrmSMSLinkerEdit(QWidget *parent)
    : TUserDialog(parent, "TfrmSMSLinkerEdit", true)
{
    setWindowTitle(QStringLiteral("联系人"));
    // btnYESClick looks up the field named by the check with findChild by object name, so that
    // name must be the one an edit carries.
    edname = makeEdit("edname");
    edcompany = makeEdit("edcompany");
    edphone = makeEdit("edphone");
    edaddress = makeEdit("edaddress");
    edpostcode = makeEdit("edpostcode");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("联系人姓名:"), edname);
    form->addRow(QStringLiteral("单位名称:"), edcompany);
    form->addRow(QStringLiteral("电话号码:"), edphone);
    form->addRow(QStringLiteral("详细地址:"), edaddress);
    form->addRow(QStringLiteral("邮政编码:"), edpostcode);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(makeYesNo(&btnYES, &btnNO));
    setFixedBorder(400, 240);
    connect(btnYES, &QPushButton::clicked, this, &TfrmSMSLinkerEdit::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSMSLinkerEdit::FormShow()
{
    // loaded_ is reset first; a key of 0, text that is not a number, or a contact no longer stored
    // leaves it empty and the fields blank.
    loaded_ = {};
    const auto key = KeyFromText(l_ItemID);
    if (!key || *key == 0)
        return;
    RunUserAction(this, [&] {
        if (const auto c = ReadSmsContact(frmData->db(), *key)) {
            loaded_ = c->shown;
            edname->setText(c->name);
            edphone->setText(c->phone);
            edcompany->setText(c->company);
            edaddress->setText(c->address);
            edpostcode->setText(c->postCode);
        }
    });
}

void TfrmSMSLinkerEdit::btnYESClick()
{
    // The input carries loaded_, the contact as it was read, along with the typed fields and the
    // parent group l_ParentID.
    const SmsContactInput input{
        l_ItemID,          l_ParentID,        edname->text(),     edphone->text(),
        edcompany->text(), edaddress->text(), edpostcode->text(), loaded_};
    QString field;
    QString refused;
    // If the check itself fails, the dialog stays open; a returned refusal is shown and the dialog
    // also stays open.
    if (!RunUserAction(this, [&] { refused = CheckSmsContact(frmData->db(), input, &field); }))
        return;
    if (!refused.isEmpty()) {
        Msg::info(refused, this);
        // findChild searches by object name; an empty or unknown field name moves no focus.
        if (auto *e = field.isEmpty() ? nullptr : findChild<QLineEdit *>(field))
            e->setFocus();
        return;
    }
    // The dialog accepts only when the save succeeded.
    if (RunUserAction(this, [&] { SaveSmsContact(frmData->db(), input); }))
        accept();
}

// --- group editor -----------------------------------------------------------------------------

TfrmSMSLinkerAddClass::TfrmSMSLinkerAddClass(QWidget *parent)
    : TUserDialog(parent, "TfrmSMSLinkerAddClass", true)
{
    setWindowTitle(QStringLiteral("联系人分组"));
    edClass = makeEdit("edClass");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("分组名称:"), edClass);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(makeYesNo(&btnYES, &btnNO));
    setFixedBorder(340, 120);
    connect(btnYES, &QPushButton::clicked, this, &TfrmSMSLinkerAddClass::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSMSLinkerAddClass::FormShow()
{
    setWindowTitle(QStringLiteral("联系人分组") +
                   (l_IFNEW ? QStringLiteral(" - 新增") : QStringLiteral(" - 编辑")));
    // Only an edit is prefilled; a new group starts with an empty name.
    if (!l_IFNEW)
        edClass->setText(l_Name);
}

void TfrmSMSLinkerAddClass::btnYESClick()
{
    if (RunUserAction(this, [&] {
            // A new group is saved with no key and an empty ShownRow; an edit passes l_ClassID and
            // the group as read, with key 0 when l_ClassID is not a number.
            SaveSmsGroup(frmData->db(), l_IFNEW ? QString() : l_ClassID, edClass->text(),
                         l_IFNEW ? ShownRow{}
                                 : groupAsRead(KeyFromText(l_ClassID).value_or(0), l_Name));
        })) {
        // l_IFOK lets callers that ignore ExecSmsDialog's return, such as sbaddclassClick, see
        // that the save went through.
        l_IFOK = true;
        accept();
    }
}

// --- group changer ----------------------------------------------------------------------------

TfrmSMSLinkerChangeClass::TfrmSMSLinkerChangeClass(QWidget *parent)
    : TUserDialog(parent, "TfrmSMSLinkerChangeClass", false)
{
    setWindowTitle(QStringLiteral("更改短信联系人分组"));
    lbName = new QLabel(this);
    lbName->setObjectName(QStringLiteral("lbName"));
    LBSMSCLASS = new QListWidget(this);
    LBSMSCLASS->setObjectName(QStringLiteral("LBSMSCLASS"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbName);
    layout->addWidget(new QLabel(QStringLiteral("请选择资料类别"), this));
    layout->addWidget(LBSMSCLASS, 1);
    layout->addLayout(makeYesNo(&btnYES, &btnNO));
    setFixedBorder(300, 360);
    connect(btnYES, &QPushButton::clicked, this, &TfrmSMSLinkerChangeClass::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSMSLinkerChangeClass::FormShow()
{
    // Without a readable key or a stored contact, loaded_ stays empty and the label shows no name;
    // the group list is filled either way.
    loaded_ = {};
    RunUserAction(this, [&] {
        const auto key = KeyFromText(l_ItemID);
        const auto c = key ? ReadSmsContact(frmData->db(), *key) : std::nullopt;
        if (c)
            loaded_ = c->shown;
        lbName->setText(QStringLiteral("短信联系人：") + (c ? c->name : QString()));
        FillSmsGroupList(LBSMSCLASS);
    });
}

void TfrmSMSLinkerChangeClass::btnYESClick()
{
    // A current item with a numeric key is required; otherwise nothing is saved and the dialog
    // stays open.
    const auto group = itemKey(LBSMSCLASS->currentItem());
    if (!group) {
        Msg::info(QStringLiteral("请先选择一个短信联系人分组！"), this);
        return;
    }
    if (RunUserAction(this, [&] {
            // logModule and logMemo are set by the caller before the dialog runs; mniN2Click
            // passes its window title and the selected group's name.
            ChangeSmsContactGroup(frmData->db(), loaded_, *group, logModule, logMemo);
        })) {
        l_IFOK = true;
        accept();
    }
}

// --- contact list -----------------------------------------------------------------------------

TfrmSMSLinker::TfrmSMSLinker(QWidget *parent) : TUserDialog(parent, "TfrmSMSLinker", false)
{
    setWindowTitle(QStringLiteral("短信联系人"));
    LBSMSCLASS = new QListWidget(this);
    LBSMSCLASS->setObjectName(QStringLiteral("LBSMSCLASS"));
    sbaddclass = makeButton("sbaddclass", QStringLiteral("新增"));
    sbeditclass = makeButton("sbeditclass", QStringLiteral("编辑"));
    sbdelclass = makeButton("sbdelclass", QStringLiteral("删除"));
    edsearch = makeEdit("edsearch");
    edsearch->setToolTip(QStringLiteral("可输入多个条件，空格分隔"));
    sbsearch = makeButton("sbsearch", QStringLiteral("搜索"));
    sbsearch->setToolTip(QStringLiteral("搜索"));
    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setContextMenuPolicy(Qt::CustomContextMenu);
    pmgrid = new QMenu(this);
    mniN2 = pmgrid->addAction(QStringLiteral("更改短信联系人分组"));
    mniN2->setObjectName(QStringLiteral("mniN2"));
    lselect = new ClickLabel(QStringLiteral("<u>反选</u>"), this);
    lselect->setObjectName(QStringLiteral("lselect"));
    lselect->setCursor(Qt::PointingHandCursor);
    sbNEW = makeButton("sbNEW", QStringLiteral("新增"));
    sbEDIT = makeButton("sbEDIT", QStringLiteral("编辑"));
    sbDELETE = makeButton("sbDELETE", QStringLiteral("删除"));
    sbEXCEL = makeButton("sbEXCEL", QStringLiteral("导出"));
    sbEXCEL->setToolTip(QStringLiteral("导出EXCEL"));
    btnYES = makeButton("btnYES", QStringLiteral("选择"));
    btnNO = makeButton("btnNO", QStringLiteral("关闭"));

    auto *left = new QVBoxLayout;
    auto *groupHead = new QHBoxLayout;
    groupHead->addWidget(new QLabel(QStringLiteral(" 分组:"), this));
    groupHead->addStretch(1);
    for (QPushButton *b : {sbaddclass, sbeditclass, sbdelclass}) {
        b->setMaximumWidth(48);
        groupHead->addWidget(b);
    }
    left->addLayout(groupHead);
    left->addWidget(LBSMSCLASS, 1);
    auto *right = new QVBoxLayout;
    auto *contactHead = new QHBoxLayout;
    contactHead->addWidget(new QLabel(QStringLiteral("联系人:"), this));
    for (QPushButton *b : {sbNEW, sbEDIT, sbDELETE, sbEXCEL})
        contactHead->addWidget(b);
    contactHead->addStretch(1);
    contactHead->addWidget(new QLabel(QStringLiteral("搜索:"), this));
    contactHead->addWidget(edsearch);
    contactHead->addWidget(sbsearch);
    right->addLayout(contactHead);
    right->addWidget(advgrid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lselect);
    bottom->addStretch(1);
    bottom->addWidget(btnYES);
    bottom->addWidget(btnNO);
    right->addLayout(bottom);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    // The group list gets one part of the width and the contacts get four.
    layout->addLayout(right, 4);
    resize(1000, 520);

    advgrid->setColCount(kColCount);
    advgrid->setRowCount(2);
    static const char *const captions[] = {"",         "选择",     "ID",       "姓名",
                                           "电话号码", "单位名称", "详细地址", "邮政编码"};
    // The ID column has width 0 and is also hidden below; its cells still hold the key that
    // currentKey reads.
    static const int widths[] = {30, 37, 0, 67, 104, 142, 374, 73};
    for (int c = 0; c < kColCount; ++c) {
        advgrid->setCells(c, 0, QString::fromUtf8(captions[c]));
        advgrid->setColWidth(c, widths[c]);
    }
    advgrid->hideColumn(kId);
    advgrid->setColAlignment(kNo, Qt::AlignCenter);
    // Only tick cells in data rows count as editable, so the checkboxes toggle while the other
    // cells stay read-only.
    advgrid->setOnCanEditCell([](int col, int row) { return col == kTick && row > 0; });

    // A click loads that group's contacts, still narrowed by the search text; an item without a
    // numeric key only shows a message.
    connect(LBSMSCLASS, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (const auto key = itemKey(item))
            LoadLinkers(QString::number(*key));
        else
            Msg::info(QStringLiteral("编辑过程出现问题，请检查！"), this);
    });
    connect(sbsearch, &QPushButton::clicked, this, &TfrmSMSLinker::sbsearchClick);
    connect(edsearch, &QLineEdit::returnPressed, this, &TfrmSMSLinker::sbsearchClick);
    connect(sbaddclass, &QPushButton::clicked, this, &TfrmSMSLinker::sbaddclassClick);
    connect(sbeditclass, &QPushButton::clicked, this, &TfrmSMSLinker::sbeditclassClick);
    connect(sbdelclass, &QPushButton::clicked, this, &TfrmSMSLinker::sbdelclassClick);
    connect(sbNEW, &QPushButton::clicked, this, &TfrmSMSLinker::sbNEWClick);
    connect(sbEDIT, &QPushButton::clicked, this, &TfrmSMSLinker::sbEDITClick);
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int col, int row) {
        // Double-clicking a tick cell or the caption row does not open the editor, so toggling a
        // checkbox is not taken as an edit.
        if (row > 0 && col != kTick)
            sbEDITClick();
    });
    connect(sbDELETE, &QPushButton::clicked, this, &TfrmSMSLinker::sbDELETEClick);
    connect(sbEXCEL, &QPushButton::clicked, this, &TfrmSMSLinker::sbEXCELClick);
    connect(mniN2, &QAction::triggered, this, &TfrmSMSLinker::mniN2Click);
    connect(advgrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmgrid->popup(advgrid->viewport()->mapToGlobal(pos)); });
    connect(lselect, &ClickLabel::clicked, this, &TfrmSMSLinker::lselectClick);
    connect(btnYES, &QPushButton::clicked, this, &TfrmSMSLinker::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, [this] {
        // f_selected is cleared so that closing reports no choice.
        f_selected = false;
        reject();
    });
}

void TfrmSMSLinker::FormShow()
{
    f_selected = false;
    LoadLinkers(QString());
    LoadGroups();
}

void TfrmSMSLinker::LoadGroups()
{
    RunUserAction(this, [this] { FillSmsGroupList(LBSMSCLASS); });
}

void TfrmSMSLinker::LoadLinkers(const QString &groupKey)
{
    RunUserAction(this, [&] {
        const auto contacts =
            ReadSmsContacts(frmData->db(), KeyFromText(groupKey), edsearch->text());
        // listed_ is refilled in the same order as the grid rows below, so ListedRowOf finds the
        // contact the user saw.
        listed_.clear();
        for (const SmsContact &c : contacts)
            listed_.push_back(c.shown);
        DataGrid::UpdateScope update(*advgrid);
        advgrid->clearRows(1, advgrid->rowCount() - 1);
        // The caption row plus one row per contact, at least two: 5 contacts give 6 rows, none
        // gives the caption row and one empty row.
        advgrid->setRowCount(std::max<int>(2, static_cast<int>(contacts.size()) + 1));
        int row = 1;
        for (const SmsContact &c : contacts) {
            advgrid->setCells(kNo, row, QString::number(row));
            // Every row starts unticked, so ticks do not survive a reload.
            advgrid->addCheckBox(kTick, row, false);
            advgrid->setCells(kId, row, c.id);
            advgrid->setCells(kName, row, c.name);
            advgrid->setCells(kPhone, row, c.phone);
            advgrid->setCells(kCompany, row, c.company);
            advgrid->setCells(kAddress, row, c.address);
            advgrid->setCells(kPostCode, row, c.postCode);
            ++row;
        }
        advgrid->setRow(1);
    });
}

QString TfrmSMSLinker::selectedGroupKey() const
{
    const auto key = itemKey(LBSMSCLASS->currentItem());
    // The key is set only for a non-null item, so the isSelected call never sees null; a current
    // item counts only while it is selected, and after sbsearchClick clears both, the group
    // actions refuse.
    return key && LBSMSCLASS->currentItem()->isSelected() ? QString::number(*key) : QString();
}

QString TfrmSMSLinker::selectedGroupName() const
{
    // A name comes back only when a group counts as selected, so it never pairs with an empty key.
    return selectedGroupKey().isEmpty() ? QString() : itemName(LBSMSCLASS->currentItem());
}

QString TfrmSMSLinker::currentKey() const
{
    const int row = advgrid->row();
    return row >= 1 ? advgrid->cells(kId, row).trimmed() : QString();
}

void TfrmSMSLinker::reloadLinkers()
{
    // Reloads with the selected group, or with no group key when none is selected.
    LoadLinkers(selectedGroupKey());
}

void TfrmSMSLinker::sbsearchClick()
{
    // Dropping the group selection makes the search run with no group key, and later reloads keep
    // it that way until a group is clicked.
    LBSMSCLASS->clearSelection();
    LBSMSCLASS->setCurrentItem(nullptr);
    LoadLinkers(QString());
}

void TfrmSMSLinker::sbaddclassClick()
{
    TfrmSMSLinkerAddClass editor(this);
    editor.l_IFNEW = true;
    ExecSmsDialog(editor);
    // ExecSmsDialog's result is not used; l_IFOK tells whether the group was saved, and only then
    // are the groups reloaded and the add logged.
    if (!editor.l_IFOK)
        return;
    LoadGroups();
    RunUserAction(this, [&] {
        WriteOperationLog(windowTitle(), QStringLiteral("新增短信联系人分组"), QString());
    });
}

void TfrmSMSLinker::sbeditclassClick()
{
    const QString key = selectedGroupKey();
    if (key.isEmpty()) {
        Msg::info(QStringLiteral("请先选择一个短信联系人分组！"), this);
        return;
    }
    const QString name = selectedGroupName();
    // The editor starts from the group as the list shows it, so it opens only while that is the
    // group stored.
    const ShownRow listed = groupAsRead(key.toLongLong(), name);
    RunUserAction(this, [&] {
        EditListedRow(
            this, frmData->db(), kSmsGroupNaming, listed,
            [&] {
                TfrmSMSLinkerAddClass editor(this);
                editor.l_IFNEW = false;
                editor.l_ClassID = key;
                editor.l_Name = name;
                ExecSmsDialog(editor);
                // The editor reports success through l_IFOK, which is also what EditListedRow is
                // told.
                if (editor.l_IFOK)
                    WriteOperationLog(windowTitle(), QStringLiteral("编辑短信联系人分组"),
                                      editor.l_Name);
                return editor.l_IFOK;
            },
            RowList{LBSMSCLASS, [this] { LoadGroups(); }});
    });
}

void TfrmSMSLinker::sbdelclassClick()
{
    const QString key = selectedGroupKey();
    if (key.isEmpty()) {
        Msg::info(QStringLiteral("请先选择一个短信联系人分组！"), this);
        return;
    }
    const QString name = selectedGroupName();
    const ShownRow listed = groupAsRead(key.toLongLong(), name);
    // Group and contact deletes share deleteListed; here the removal returns DeleteSmsGroup's
    // refusal text, empty when the group was deleted.
    deleteListed(
        kSmsGroupNaming, listed,
        QStringLiteral("确实要删除短信联系人分组【") + name + QStringLiteral("】吗？"),
        [&](Db &db) {
            QString refused;
            RunWriteAction(db, [&] {
                refused = DeleteSmsGroup(db, listed);
                // The log entry is written only when nothing was refused, through the same db and
                // inside the same RunWriteAction as the delete.
                if (refused.isEmpty())
                    WriteOperationLog(db, windowTitle(), QStringLiteral("删除短信联系人分组"),
                                      name);
            });
            return refused;
        },
        RowList{LBSMSCLASS, [this] { LoadGroups(); }});
}

void TfrmSMSLinker::deleteListed(const RowNaming &naming, const ShownRow &listed,
                                 const QString &question,
                                 const std::function<QString(Db &)> &remove, const RowList &list)
{
    // The db is fetched inside RunUserAction and handed to remove, so the confirmation step and
    // the removal work on the same db.
    RunUserAction(this, [&] {
        Db &db = frmData->db();
        DeleteListedRow(
            this, db, naming, listed, question, [&] { return remove(db); }, list);
    });
}
void TfrmSMSLinker::sbNEWClick()
{
    const QString group = selectedGroupKey();
    if (group.isEmpty()) {
        Msg::info(QStringLiteral("请先选择一个短信联系人分组！"), this);
        return;
    }
    TfrmSMSLinkerEdit editor(this);
    // Key "0" makes the editor start as a new contact, since its FormShow reads no contact for 0.
    editor.l_ItemID = QStringLiteral("0");
    editor.l_ParentID = group;
    ExecSmsDialog(editor);
    // The selected group reloads whatever the dialog returned.
    LoadLinkers(group);
}

void TfrmSMSLinker::sbEDITClick()
{
    const QString key = currentKey();
    if (key.isEmpty()) {
        Msg::warning(QStringLiteral("请选择一个短信联系人后，再进行编辑操作！"), this);
        return;
    }
    // true asks for the grid to be reloaded after every run of the editor, accepted or not.
    editContact(
        key,
        [&] {
            TfrmSMSLinkerEdit editor(this);
            editor.l_ItemID = key;
            return ExecSmsDialog(editor) == QDialog::Accepted;
        },
        true);
}

void TfrmSMSLinker::editContact(const QString &key, const std::function<bool()> &edit,
                                bool relistAfterEveryEditor)
{
    RunUserAction(this, [&] {
        // The contact is taken from listed_ as the grid showed it, and the reload goes through
        // reloadLinkers, which keeps the selected group.
        EditListedRow(this, frmData->db(), kSmsContactNaming, ListedRowOf(listed_, key), edit,
                      RowList{advgrid, [this] { reloadLinkers(); }, relistAfterEveryEditor});
    });
}

void TfrmSMSLinker::sbDELETEClick()
{
    const QString key = currentKey();
    if (key.isEmpty()) {
        Msg::warning(QStringLiteral("请选择一个短信联系人后，再进行删除操作！"), this);
        return;
    }
    const ShownRow listed = ListedRowOf(listed_, key);
    deleteListed(
        kSmsContactNaming, listed, QStringLiteral("确实要删除选中短信联系人吗？"),
        [&](Db &db) { return DeleteSmsContact(db, listed); },
        RowList{advgrid, [this] { reloadLinkers(); }});
}

void TfrmSMSLinker::mniN2Click()
{
    const QString key = currentKey();
    if (key.isEmpty()) {
        Msg::warning(QStringLiteral("请选择一个短信联系人后，再进行操作！"), this);
        return;
    }
    // The relist flag is left out here, unlike in sbEDITClick.
    editContact(key, [&] {
        TfrmSMSLinkerChangeClass changer(this);
        changer.l_ItemID = key;
        changer.logModule = windowTitle();
        // The memo is the group selected in the list, empty when none is, not the group the
        // contact moves to.
        changer.logMemo = selectedGroupName();
        ExecSmsDialog(changer);
        return changer.l_IFOK;
    });
}

void TfrmSMSLinker::sbEXCELClick()
{
    // The log entry is written after ExportUserGrid, whatever it did.
    ExportUserGrid(this, sbEXCEL, advgrid, QStringLiteral("短信联系人列表"));
    RunUserAction(this, [this] {
        WriteOperationLog(windowTitle(), QStringLiteral("导出短信联系人"), QString());
    });
}

void TfrmSMSLinker::lselectClick()
{
    // Row 0 is the caption row; rows without a checkbox, such as the empty row of an empty list,
    // are skipped.
    for (int row = 1; row < advgrid->rowCount(); ++row)
        if (advgrid->hasCheckBox(kTick, row))
            advgrid->setChecked(kTick, row, !advgrid->isChecked(kTick, row));
}

void TfrmSMSLinker::btnYESClick()
{
    QString numbers;
    bool any = false;
    for (int row = 1; row < advgrid->rowCount(); ++row) {
        if (advgrid->hasCheckBox(kTick, row) && advgrid->isChecked(kTick, row)) {
            any = true;
            // Each ticked row adds its trimmed phone and a space: ticks on "111" and "222" give
            // "111 222 ", which is trimmed to "111 222" below.
            numbers += advgrid->cells(kPhone, row).trimmed() + QLatin1Char(' ');
        }
    }
    if (!any) {
        Msg::warning(QStringLiteral("请选择一个或者多个短信联系人后，再进行选择操作！"), this);
        return;
    }
    s_SelLinker = numbers.trimmed();
    f_selected = true;
    accept();
}

} // namespace vorda
