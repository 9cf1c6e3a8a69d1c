#pragma once
// The auxiliary lists (units, colours, packaging, departments, warehouses, storage places):
// TfrmAssistant "辅助资料" (an MDI child) shows one list at a time by the fixed nodes of its tree
// and deletes, exports and logs; TfrmAddAssistant adds or renames one entry.

#include "masterdata/AuxLists.h"
#include "masterdata/frmmasterbrowser.h"
#include "masterdata/frmmastershared.h"

class QComboBox;
class QFrame;

namespace vorda {

class TfrmAssistant : public MasterBrowser {
    Q_OBJECT
public:
    explicit TfrmAssistant(QWidget *parent = nullptr);

    void FormShow() override;
    void tvAssistChange();
    void sbAddLinkerClick();
    void advgridDblClick();
    void sbdeleteLinkerClick();
    void sbexcelClick();

    ClassTree *&tvAssist = tree;
    QToolButton *&sbAddLinker = sbAdd;
    QToolButton *&sbdeleteLinker = sbDelete;

    // Lists the selected node again.
    void refresh() override;

protected:
    void loadTree() override;

private:
    // The list of the selected node; nullptr when none is selected.
    const AuxList *currentList() const;
    void SetGridTitle(const AuxList &list);
    // The entry dialog: a new entry, or the current row's entry while it is stored. The list is
    // read again however it ended, and a dialog left without saving is logged on its own.
    void openEditor(bool isNew);
};

class TfrmAddAssistant : public TFormShowDialog {
    Q_OBJECT
public:
    explicit TfrmAddAssistant(QWidget *parent = nullptr);

    bool l_IFNEW = true;
    QString l_Title; // the list's node text; the window caption
    QString l_Table; // the list's table, one of the six
    QString l_ItemID;
    QString l_Name;
    QString l_Stock;   // warehouses and storage places: the third column now
    ShownRow l_Listed; // edit: the entry as the list read it, what the rename acts on
    // Written with the entry, in its transaction.
    std::optional<ChangeLogEntry> l_Log;

    void FormShow() override;
    void btnYESClick();
    void btnNOClick();

    QLineEdit *edName = nullptr;
    QLabel *lstock = nullptr;
    QComboBox *edstock = nullptr;
    QFrame *Bevel1 = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;
};

} // namespace vorda
