#pragma once
// TfrmProduct, the product browser "产品库" (an MDI child of the main window): the two-level
// category tree, the products of the selected category or of a keyword search over all
// categories, and the product and category actions with their rights.
//
// The product picker (TfrmProductSelect) is this same window body in picker mode: no popup
// menus, no import, its own delete questions, and the last major category may be deleted.
//
// Picks: with l_Select true, a double-click on a product row, or Enter while the list has the
// focus, emits WM_ADDPRODUCT with the row's FModelID (list column 1), once per pick; a row whose
// column 1 is empty gives none. Receivers connect with Qt::QueuedConnection (see
// TfrmProductSelect::SetBillHandle), so a pick reaches the bill editor through its event queue.

#include "masterdata/frmmasterbrowser.h"

class QAction;
class QMenu;

namespace vorda {

class TfrmProduct : public MasterBrowser {
    Q_OBJECT
public:
    enum class Mode { Browser, Picker };

    explicit TfrmProduct(QWidget *parent = nullptr, Mode mode = Mode::Browser);

    Mode mode() const { return mode_; }

    // True: a double-click or Enter in the list picks the product instead of editing it.
    bool l_Select = false;
    // A preset search: when not empty at opening it is searched instead of listing a node.
    QString l_SQLSTR;

    void FormShow() override;

    // --- handlers ---
    void tvproductChange();
    void sbsearchClick();
    void sbAddGuigeClick();
    void advgridDblClick();
    void sbdeleteGuigeClick();
    void sbaddclassClick();
    void sbaddmodelClick();
    void sbeditClick();
    void sbdeleteClick();
    void sbtvceClick();
    void sbexcelClick();
    void sbImportClick();
    void bulkUnitClick(const QString &item); // tokm, togl, toqm, tom, tomi
    void N2Click();
    void mniN4Click();
    void mgridsettingClick();
    void mniN6Click();
    void mniN8Click();
    // Emits WM_ADDPRODUCT for the current row (when its key is not empty).
    void pickCurrent();

    QToolButton *sbaddmodel = nullptr;
    QToolButton *sbtvce = nullptr;
    QToolButton *&sbAddGuige = sbAdd;
    QToolButton *&sbdeleteGuige = sbDelete;
    ClassTree *&tvproduct = tree;
    QMenu *pm = nullptr;     // tree menu (browser only)
    QMenu *pmgrid = nullptr; // list menu (browser only)

signals:
    // One product picked: its FModelID.
    void WM_ADDPRODUCT(int FModelID);

protected:
    void loadTree() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    using MasterBrowser::rebuildTree;
    // Rebuilds the tree after a category change (keeping the node the user was on), expanded or
    // collapsed.
    void rebuildTree(bool expanded);
    void showTreeExpanded(bool expanded);
    // After a category dialog: the tree as the dialog leaves it when it saved, and as the user
    // had it when it found a class changed elsewhere.
    void afterCategoryDialog(bool saved, bool stale, bool expanded);
    // Shows the product editor on the selected category ("0": a new product); `log` is written
    // with the product. True when it saved.
    bool openEditor(const QString &modelId, const ChangeLogEntry &log);
    void editProduct();

    Mode mode_;
};

} // namespace vorda
