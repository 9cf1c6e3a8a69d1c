#pragma once
// Notices: the list window Tfrmgg "公告管理" (an MDI child) filters by validity, adds, edits,
// deletes and exports notices; the dialog TfrmggADD edits one notice and the users it goes to.
// Storage lives in Notices.h.

#include "base/GridTypes.h"
#include "masterdata/MasterRecords.h"
#include "masterdata/frmmastershared.h"
#include "messaging/Notices.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vorda {

class CheckListPopup;
class DataGrid;

class Tfrmgg : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmgg(QWidget *parent = nullptr);

    void FormShow();
    void rballClick();
    void rbvalidClick();
    void rbdisvalidClick();
    void sbAddGuigeClick();
    void sbdeleteGuigeClick();
    void advgridDblClickCell(int row, int col);
    void sbexcelClick();

    QToolButton *sbAddGuige = nullptr;
    QToolButton *sbdeleteGuige = nullptr;
    QToolButton *sbexcel = nullptr;
    QRadioButton *rball = nullptr;
    QRadioButton *rbvalid = nullptr;
    QRadioButton *rbdisvalid = nullptr;
    DataGrid *advgrid = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    NoticeFilter currentMode() const;
    void InitNoticeGrid(DataGrid &grid);
    void LoadNoticeList(DataGrid &grid, NoticeFilter mode);
    void reload();
    bool run(const std::function<void()> &handler);
    bool shown_ = false;
    std::vector<ShownRow> listed_; // the notices as the grid shows them: what a delete acts on
};

// A line that shows the checked entries of its drop-down list as "[a,b]".
class TCheckListEdit : public QWidget {
    Q_OBJECT
public:
    explicit TCheckListEdit(QWidget *parent = nullptr);

    void clearItems();
    void addItem(const QString &text, const TCombos &data);
    int count() const;
    const TCombos &itemData(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    QString text() const;
    void setText(const QString &text);
    // Opens the list (its own window; see CheckListPopup for what closes it).
    void dropDown();
    bool isDroppedDown() const;

    QListWidget *list() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showChecked();
    QLineEdit *edit_ = nullptr;
    QToolButton *button_ = nullptr;
    CheckListPopup *popup_ = nullptr;
    std::vector<TCombos> data_;
};

class TfrmggADD : public TFormShowDialog {
    Q_OBJECT
public:
    explicit TfrmggADD(QWidget *parent = nullptr);

    bool l_IFNEW = true;
    QString l_ItemID = QStringLiteral("0");
    bool l_IFOK = false;
    // Written with the notice, in its transaction.
    std::optional<ChangeLogEntry> l_Log;

    void FormShow() override;
    void btnYESClick();
    void btnNOClick();

    QLineEdit *edCaption = nullptr;
    QPlainTextEdit *edcontent = nullptr;
    TCheckListEdit *edusers = nullptr;
    QCheckBox *edvalid = nullptr;
    QDateEdit *edbegdate = nullptr;
    QDateEdit *edenddate = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShownRow loaded_; // the notice as FormShow read it: what the save acts on
};

} // namespace vorda
