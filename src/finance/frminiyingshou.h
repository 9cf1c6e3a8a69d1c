#pragma once
// Opening receivables: the list TfrmINIyingshou "客户应收款初始化" (an MDI child) of every
// customer's debt from before the system was taken into use, and the dialog TfrmINIyingshouADD
// that adds or edits one. Nothing here writes the operation log. Storage lives in
// FinanceMasters.h.

#include "base/SaveStamp.h"
#include "masterdata/frmmastershared.h"
#include "ui/ListedRows.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vorda {

class DataGrid;

class TfrmINIyingshou : public QWidget {
    Q_OBJECT
public:
    explicit TfrmINIyingshou(QWidget *parent = nullptr);

    void LoadList();
    void spnewbillClick();
    void advgridDblClickCell(int col, int row);
    void sbdeleteClick();
    void sbexcelClick();

    QToolButton *spnewbill = nullptr;
    QToolButton *sbdelete = nullptr;
    QToolButton *sbexcel = nullptr;
    DataGrid *advgrid = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString currentId() const;
    // The current row as listed; nothing when no row is current.
    std::optional<ShownBill> currentRow() const;
    // How a listed row is found stored otherwise since, or gone.
    static ListedRowCheck checkOf(const ShownBill &listed);
    // The list as a delete or an editor reads it again.
    RowList rowList();
    // The dialog on a new row ("0") or a stored one; true when it saved.
    bool openDialog(bool isNew, const QString &id);
    bool run(const std::function<void()> &handler);
    bool shown_ = false;
    // The rows as listed, by grid row - 1: what 删除 acts on.
    std::vector<ShownBill> listed_;
};

class TfrmINIyingshouADD : public TFormShowDialog {
    Q_OBJECT
public:
    explicit TfrmINIyingshouADD(QWidget *parent = nullptr);
    void FormShow() override;
    void btnYESClick();

    bool l_IFNEW = true;
    QString l_InterID = QStringLiteral("0");
    bool l_IFOK = false;

    QComboBox *edcs = nullptr;
    QComboBox *edyewuyuan = nullptr;
    QLineEdit *edamount = nullptr;
    QDateEdit *eddate = nullptr;
    QLineEdit *edmemo = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString loadedStamp_; // the save stamp of the row being edited, as read
};

} // namespace vorda
