#pragma once
// The editors of the two books of people, each created for one use and shown modally by its
// browser:
//   TfrmModCustomer  "客户资料": one customer, on the pages 基本信息, 详细资料 and 注释
//   TfrmModLinker    "联系人资料": one person of the staff and contact book, on the pages 基本信息
//                    (with the photo), 工作信息, 私人信息 and 注释
// The caller sets l_IFNEW, l_ItemID (the member's key; "0" when adding) and l_ParentID (the class
// a new member goes into), shows the dialog and reads l_IFOK: true only when the member was saved.
// An edited member stays in its own class. The log entry the caller puts in l_Log is written with
// the member, in its transaction. The save and the photo buttons of an edit act on the member as
// the editor read it: one deleted or changed elsewhere since is refused with the typed input kept.
//
// Keys: Enter moves on to the next field; in the notes Enter does nothing and Ctrl+Enter starts a
// new line.

#include "masterdata/MasterRecords.h"
#include "masterdata/PersonBooks.h"
#include "masterdata/frmmastershared.h"

#include <QHash>

class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vorda {

class TPersonEditor : public TFormShowDialog {
    Q_OBJECT
public:
    bool l_IFNEW = true;
    QString l_ItemID = QStringLiteral("0");
    QString l_ParentID;
    std::optional<ChangeLogEntry> l_Log;
    bool l_IFOK = false;

    void FormShow() override;
    void LoadRecord();
    void btnSaveClick();
    void btnExitClick();

    // The edit of a column (QLineEdit, QComboBox or the notes), its text, and its label.
    QWidget *field(const QString &column) const { return fields_.value(column); }
    QString fieldText(const QString &column) const;
    void setFieldText(const QString &column, const QString &text);
    QLabel *fieldLabel(const QString &column) const { return labels_.value(column); }

    QTabWidget *pages = nullptr;
    QPlainTextEdit *fmemo = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;

protected:
    enum class Kind { Line, Combo, List };
    TPersonEditor(PersonBook book, const QString &objectName, const QString &caption,
                  QWidget *parent);

    // Builds the edits of every field; combo lists for the columns named in `combos`, a
    // choice-only list for those in `lists`.
    void makeFields(const QStringList &combos, const QStringList &lists = {});
    // A page of label/edit pairs in two columns: each entry of `rows` is a left and a right
    // column ("" for none); the tab order runs left to right, top to bottom.
    QWidget *pairPage(const QList<QPair<QString, QString>> &rows, QGridLayout **grid = nullptr);
    // The notes page: the label above the memo.
    QWidget *memoPage();
    void finishLayout(int width, int height);

    // After the record was loaded (or a new one prepared).
    virtual void afterShow() {}

    bool eventFilter(QObject *watched, QEvent *event) override;

    PersonBook book_;
    ShownRow loaded_; // the member as LoadRecord read it: what the save and the photos act on

private:
    QHash<QString, QWidget *> fields_;
    QHash<QString, QLabel *> labels_;
};

class TfrmModCustomer : public TPersonEditor {
    Q_OBJECT
public:
    explicit TfrmModCustomer(QWidget *parent = nullptr);

    QLabel *lzhekou = nullptr;
    QComboBox *fgroup = nullptr;
    QComboBox *FPRICESTYLE = nullptr;

protected:
    void afterShow() override;
};

class TfrmModLinker : public TPersonEditor {
    Q_OBJECT
public:
    explicit TfrmModLinker(QWidget *parent = nullptr);

    void sbaddphotoClick();
    void sbclearphotoClick();
    void ShowPhoto();
    void SavePhoto(const QString &fileName);

    QLabel *iphoto = nullptr;
    QToolButton *sbaddphoto = nullptr;
    QToolButton *sbclearphoto = nullptr;

protected:
    void afterShow() override;

private:
    bool saved() const;
};

} // namespace vorda
