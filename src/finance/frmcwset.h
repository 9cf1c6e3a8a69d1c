#pragma once
// The finance master data window Tfrmcwset "财务资料设置" (an MDI child): a tree of two lists,
// the bank and cash accounts and the income and expense items, one grid that shows the list
// chosen, and the two dialogs that add or edit one row, Tfrmaddcwaccount "银行账户" and
// Tfrmaddcwszitem "收支项目". Storage lives in FinanceMasters.h.

#include "base/ShownRow.h"
#include "masterdata/frmmastershared.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace vorda {

class DataGrid;

class Tfrmcwset : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmcwset(QWidget *parent = nullptr);

    void FormShow();
    void tvcwsetChange();
    void sbAddLinkerClick();
    void advgridDblClick();
    void sbdeleteLinkerClick();
    void sbexcelClick();

    QTreeWidget *tvcwset = nullptr;
    QToolButton *sbAddLinker = nullptr;
    QToolButton *sbdeleteLinker = nullptr;
    QToolButton *sbexcel = nullptr;
    DataGrid *advgrid = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // 1 accounts, 2 items, 0 no node selected.
    int node() const;
    QString nodeText() const;
    void SetGridTitle(int layout);
    void openDialog(bool isNew, const QString &itemId);
    bool run(const std::function<void()> &handler);
    bool shown_ = false;
    std::vector<ShownRow> listed_; // the rows as the grid shows them: what a delete acts on
};

class Tfrmaddcwaccount : public TFormShowDialog {
    Q_OBJECT
public:
    explicit Tfrmaddcwaccount(QWidget *parent = nullptr);
    void FormShow() override;
    void btnYESClick();

    bool l_IFNEW = true;
    QString l_Table = QStringLiteral("cqcwaccount");
    QString l_Title;
    QString l_ItemID;

    QLineEdit *edname = nullptr;
    QLineEdit *edbank = nullptr;
    QLineEdit *edaccount = nullptr;
    QLineEdit *edbalance = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ShownRow loaded_; // the account as the dialog read it
};

class Tfrmaddcwszitem : public TFormShowDialog {
    Q_OBJECT
public:
    explicit Tfrmaddcwszitem(QWidget *parent = nullptr);
    void FormShow() override;
    void btnYESClick();

    bool l_IFNEW = true;
    QString l_Table = QStringLiteral("cqcwszitem");
    QString l_Title;
    QString l_ItemID;

    QLineEdit *edname = nullptr;
    QComboBox *edtype = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

private:
    ShownRow loaded_; // the item as the dialog read it
};

} // namespace vorda
