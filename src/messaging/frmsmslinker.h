#pragma once
// TfrmSMSLinker, "短信联系人": groups on the left, contacts with tick boxes on the right; the
// ticked numbers go back to the send dialog. With the contact editor TfrmSMSLinkerEdit, the
// group editor TfrmSMSLinkerAddClass and the group changer TfrmSMSLinkerChangeClass.

#include "base/ShownRow.h"
#include "db/frmuserdialogs.h"

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;

namespace vorda {

class ClickLabel;
class DataGrid;
struct RowList;

// The groups into a list, one item per group: "key : name", the key also as the item's data.
void FillSmsGroupList(QListWidget *list);

class TfrmSMSLinkerEdit : public TUserDialog {
    Q_OBJECT
public:
    explicit TfrmSMSLinkerEdit(QWidget *parent = nullptr);
    QString l_ItemID = QStringLiteral("0");
    QString l_ParentID;
    void btnYESClick();
    QLineEdit *edname = nullptr;
    QLineEdit *edcompany = nullptr;
    QLineEdit *edphone = nullptr;
    QLineEdit *edaddress = nullptr;
    QLineEdit *edpostcode = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void FormShow() override;

private:
    ShownRow loaded_; // the contact as FormShow read it: what the save acts on
};

class TfrmSMSLinkerAddClass : public TUserDialog {
    Q_OBJECT
public:
    explicit TfrmSMSLinkerAddClass(QWidget *parent = nullptr);
    bool l_IFNEW = true;
    QString l_ClassID;
    QString l_Name;
    bool l_IFOK = false;
    void btnYESClick();
    QLineEdit *edClass = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void FormShow() override;
};

class TfrmSMSLinkerChangeClass : public TUserDialog {
    Q_OBJECT
public:
    explicit TfrmSMSLinkerChangeClass(QWidget *parent = nullptr);
    QString l_ItemID;
    bool l_IFOK = false;
    // Module and memo of the log entry the change writes.
    QString logModule;
    QString logMemo;
    void btnYESClick();
    QLabel *lbName = nullptr;
    QListWidget *LBSMSCLASS = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void FormShow() override;

private:
    ShownRow loaded_; // the contact as FormShow read it: what the change acts on
};

class TfrmSMSLinker : public TUserDialog {
    Q_OBJECT
public:
    explicit TfrmSMSLinker(QWidget *parent = nullptr);

    bool f_selected = false;
    QString s_SelLinker;

    void LoadGroups();
    void LoadLinkers(const QString &groupKey);
    void sbsearchClick();
    void sbaddclassClick();
    void sbeditclassClick();
    void sbdelclassClick();
    void sbNEWClick();
    void sbEDITClick();
    void sbDELETEClick();
    void mniN2Click();
    void sbEXCELClick();
    void lselectClick();
    void btnYESClick();

    QListWidget *LBSMSCLASS = nullptr;
    QPushButton *sbaddclass = nullptr;
    QPushButton *sbeditclass = nullptr;
    QPushButton *sbdelclass = nullptr;
    QLineEdit *edsearch = nullptr;
    QPushButton *sbsearch = nullptr;
    DataGrid *advgrid = nullptr;
    QMenu *pmgrid = nullptr;
    QAction *mniN2 = nullptr;
    ClickLabel *lselect = nullptr;
    QPushButton *sbNEW = nullptr;
    QPushButton *sbEDIT = nullptr;
    QPushButton *sbDELETE = nullptr;
    QPushButton *sbEXCEL = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void FormShow() override;

private:
    QString selectedGroupKey() const;
    QString selectedGroupName() const;
    QString currentKey() const;
    void reloadLinkers();
    // Deletes the row `listed` as `list` read it (ui/ListedRows.h): `remove` deletes it in one
    // write action and returns its refusal; a failure is shown as it comes.
    void deleteListed(const RowNaming &naming, const ShownRow &listed, const QString &question,
                      const std::function<QString(Db &)> &remove, const RowList &list);
    // Runs `edit`, the editor of the contact `key` (its saved or moved: true), only while the
    // contact the list shows is stored (ui/ListedRows.h).
    void editContact(const QString &key, const std::function<bool()> &edit,
                     bool relistAfterEveryEditor = false);
    std::vector<ShownRow> listed_; // the contacts as the grid shows them
};

} // namespace vorda
