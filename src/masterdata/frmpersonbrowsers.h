#pragma once
// The browsers of the two books of people, MDI children of the main window:
//   TfrmCustomer  "客户资料": customer classes and customers; its list menu offers the grid
//                 settings, the move to another class and the pinyin rebuild, its tree menu the
//                 deletion of every customer of a class; customers are imported from Excel.
//   TfrmLinker    "职员资料": staff and contact classes and people; no menus, no import.
// Both are the shared master browser (frmmasterbrowser.h): a one-level class tree, the list of
// the selected class or of a search over every class, and the class and member actions with
// their rights, questions and log entries. The add and edit entries are logged only when the
// editor saved.

#include "masterdata/PersonBooks.h"
#include "masterdata/frmmasterbrowser.h"

namespace vorda {

class TPersonBrowser : public MasterBrowser {
    Q_OBJECT
public:
    // The texts, names and rights of one book's browser.
    struct Texts {
        const char *caption, *header, *listTitle, *tree, *add, *addHint, *del, *delHint;
        const char *addClassHint, *editClassHint, *deleteClassHint, *import, *importHint;
        const char *logAddClass, *logEditClass, *logDeleteClass, *logAdd, *logEdit, *logDelete;
        const char *logExport, *deleteQuestion, *deleteClassQuestion, *sheet;
        int permission; // the window's own; +1 add and edit, +2 delete, +3 export
    };
    // --- handlers ---
    void treeChange();
    void sbsearchClick();
    void sbaddclassClick();
    void sbeditClick();
    void sbdeleteClick();
    void sbAddClick();
    void advgridDblClick();
    void sbDeleteClick();
    void sbexcelClick();
    virtual void sbImportClick();

protected:
    TPersonBrowser(PersonBook book, const Texts &texts, QWidget *parent);

    void loadTree() override;
    // The class dialog; the tree is read again when it saved or found the class changed
    // elsewhere. `log` is written with the change.
    void classDialog(bool isNew, const TBases &node, const ChangeLogEntry &log);
    // The editor: true when it saved. `log` is written with the change.
    bool openEditor(bool isNew, const QString &itemId, const ChangeLogEntry &log);

    PersonBook book_;
    const Texts &texts_;
};

class TfrmCustomer : public TPersonBrowser {
    Q_OBJECT
public:
    explicit TfrmCustomer(QWidget *parent = nullptr);

    void sbImportClick() override;
    void mgridsettingClick();
    void mniN2Click();
    void mniN4Click();
    void mniN5Click();

    ClassTree *&tvcustomer = tree;
    QToolButton *&sbAddGuige = sbAdd;
    QToolButton *&sbdeleteGuige = sbDelete;
    QMenu *pm = nullptr;     // tree menu
    QMenu *pmgrid = nullptr; // list menu
};

class TfrmLinker : public TPersonBrowser {
    Q_OBJECT
public:
    explicit TfrmLinker(QWidget *parent = nullptr);

    ClassTree *&tvlinker = tree;
    QToolButton *&sbAddLinker = sbAdd;
    QToolButton *&sbdeleteLinker = sbDelete;
};

} // namespace vorda
