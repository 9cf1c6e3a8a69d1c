#pragma once
// The class dialogs of the master data, each created for one use and shown modally by a
// browser that reads l_IFOK afterwards and, when it is true, reloads its tree or list:
//   TfrmAddClass          a product major category (add or rename)
//   TfrmAddModel          a product category under a major category (add, rename or move)
//   TSubClassDialog       what TfrmAddModel is, for any second-level class
//   TfrmAddCustomerClass  a customer class
//   TfrmAddLinkerClass    a staff and contact class
//   TfrmChangeProductClass   files a product under another category
//   TfrmChangeCustomerClass  moves a customer to another class
// The caller sets the public fields before showing the dialog. l_IFOK becomes true only when the
// row was written; the dialog then closes. The log entry the caller puts in l_Log is written
// with the row, in its transaction. A rename acts on the class its opener's tree read
// (l_ClassID and l_Name), a move on the record as FormShow read it: one deleted or changed
// elsewhere since, or a class chosen that was deleted since, is refused and the dialog stays
// open as it is, its own tree read again. Such a refusal sets l_Stale: the opener's tree no
// longer shows what is stored, and the opener reads it again when the dialog has closed, as it
// does after a save.

#include "masterdata/ClassRows.h"
#include "masterdata/MasterRecords.h"
#include "masterdata/frmmastershared.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vorda {

class ClassTree;

// The add-or-rename dialog of the classes that have only a name.
class TClassNameDialog : public TFormShowDialog {
    Q_OBJECT
public:
    bool l_IFNEW = true;
    QString l_ClassID; // rename: the row's key
    QString l_Name;    // rename: its current name
    std::optional<ChangeLogEntry> l_Log;
    bool l_IFOK = false;
    bool l_Stale = false; // a save was refused: the class is no longer the one its opener read

    void FormShow() override;
    void btnYESClick();
    void btnNOClick();

    QLabel *Label1 = nullptr;
    QLineEdit *edClass = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    TClassNameDialog(ClassRowKind kind, const QString &caption, const QString &label,
                     QWidget *parent);

private:
    ClassRowKind kind_;
    QString caption_;
};

class TfrmAddClass : public TClassNameDialog {
    Q_OBJECT
public:
    explicit TfrmAddClass(QWidget *parent = nullptr);
};

class TfrmAddCustomerClass : public TClassNameDialog {
    Q_OBJECT
public:
    explicit TfrmAddCustomerClass(QWidget *parent = nullptr);
};

class TfrmAddLinkerClass : public TClassNameDialog {
    Q_OBJECT
public:
    explicit TfrmAddLinkerClass(QWidget *parent = nullptr);
};

// The add, rename or move dialog of a second-level class: its name, and the tree of the top
// classes it belongs under.
class TSubClassDialog : public TFormShowDialog {
    Q_OBJECT
public:
    bool l_IFNEW = true;
    QString l_ClassID;  // rename: the class's key
    QString l_ParentID; // rename: its top class now
    QString l_Name;     // rename: its current name
    std::optional<ChangeLogEntry> l_Log;
    bool l_IFOK = false;
    bool l_Stale = false; // a save was refused: the class or the top class chosen changed since

    void FormShow() override;
    void btnYESClick();
    void btnNOClick();

    QLineEdit *edModel = nullptr;
    ClassTree *tvproduct = nullptr;
    QLabel *lhelp = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    struct Texts {
        ClassRowKind kind;
        const char *caption;   // "产品分类"
        const char *label;     // "产品分类:"
        const char *help;      // the help lines beside the tree
        const char *heading;   // above the tree
        const char *emptyName; // refusal of an empty name
        const char *noParent;  // refusal without a top class
        bool (*loadRoots)(Db &, QTreeWidget &);
    };
    TSubClassDialog(const Texts &texts, QWidget *parent);

private:
    Texts texts_;
};

class TfrmAddModel : public TSubClassDialog {
    Q_OBJECT
public:
    explicit TfrmAddModel(QWidget *parent = nullptr);
};

// The change-class dialogs: a record's name line and the tree of the classes it may go to.
class TChangeClassDialog : public TFormShowDialog {
    Q_OBJECT
public:
    QString l_ItemID; // the record's key
    std::optional<ChangeLogEntry> l_Log;
    bool l_IFOK = false;
    bool l_Stale = false; // a move was refused: the record or the class chosen changed since

    void btnYESClick();
    void btnNOClick();

    QLabel *lname = nullptr;
    ClassTree *tree = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    TChangeClassDialog(const QString &treeName, QWidget *parent);
    // Fills the tree of the classes the record may go to.
    virtual void loadTree() = 0;
    // Moves the record as read (loaded_) to the class, inside the write's transaction: the
    // refusal when it is no longer that record or the class is gone, "" when moved.
    virtual QString moveTo(Db &db, int classId) = 0;

    ShownRow loaded_; // the record as FormShow read it
};

class TfrmChangeProductClass : public TChangeClassDialog {
    Q_OBJECT
public:
    explicit TfrmChangeProductClass(QWidget *parent = nullptr);
    void FormShow() override;

protected:
    void loadTree() override;
    QString moveTo(Db &db, int classId) override;
};

class TfrmChangeCustomerClass : public TChangeClassDialog {
    Q_OBJECT
public:
    explicit TfrmChangeCustomerClass(QWidget *parent = nullptr);
    void FormShow() override;

protected:
    void loadTree() override;
    QString moveTo(Db &db, int classId) override;
};

} // namespace vorda
