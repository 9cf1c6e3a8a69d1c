#pragma once
// The company document library "公司文档管理" (an MDI child): the two-level class tree with its
// class dialogs and browsing rights on the left, the documents of the selected class (or of a
// search over every class) on the right, and below them the pane that shows a document.
//
// Browsing, searching and showing obey the classes' rights lists; everything that changes a
// document, and the rights themselves, is for administrators. Storage lives in DocLibrary.h.

#include "masterdata/frmclassdialogs.h"
#include "masterdata/frmmasterbrowser.h"
#include "messaging/DocLibrary.h"

#include <vector>

class QAction;
class QMenu;
class QTextBrowser;

namespace vorda {

class DataGrid;

class Tfrmdoc : public MasterBrowser {
    Q_OBJECT
public:
    explicit Tfrmdoc(QWidget *parent = nullptr);

    void FormShow() override;
    void tvdocChange();
    // The documents of a class (empty key: the rows given), after the class's rights test; a
    // refusal keeps the list as it was.
    void LoadDocList(const QString &classKey);
    void search() override;
    void sbtvceClick();
    void sbaddclassClick();
    void sbaddmodelClick();
    void sbeditClick();
    void sbdeleteClick();
    void N1Click();
    void sbexcelClick();

    void sbAddGuigeClick();
    void advgridDblClick();
    void sbdeleteGuigeClick();
    void sbuploadClick();
    void sbdownloadClick();
    void btnshowdocClick();

    ClassTree *&tvdoc = tree;
    QToolButton *&sbAddGuige = sbAdd;
    QToolButton *&sbdeleteGuige = sbDelete;
    QToolButton *sbaddmodel = nullptr;
    QToolButton *sbtvce = nullptr;
    QToolButton *sbupload = nullptr;
    QToolButton *sbdownload = nullptr;
    QToolButton *btnshowdoc = nullptr;
    QMenu *pm = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QTextBrowser *WebBrowser = nullptr;
    QString l_FilePath; // the file last written for showing

    // The desktop's viewer for PDF, Word and Excel files; tests replace it.
    static std::function<bool(const QString &path)> openExternally;

protected:
    void loadTree() override;
    void listNothing() override;

private:
    void fillList(const std::vector<DocRow> &rows);
    void listAgain();
    bool hasClass() const { return hasNode(); }
    // The current row's document, after the administrator's right; nothing without a class or
    // a row.
    std::optional<qint64> documentKey();
    // Upload and download: the action on the current document, logged however it ends unless
    // it returns false (a refusal, which writes nothing).
    void fileAction(const QString &logAction, bool (Tfrmdoc::*action)(qint64));
    bool UploadDoc(qint64 key);
    bool DownloadDoc(qint64 key);
    void showEmptyPage();
    std::vector<ShownRow> listedDocs_; // the documents as the grid shows them
};

class TfrmAddDOCClass : public TClassNameDialog {
    Q_OBJECT
public:
    explicit TfrmAddDOCClass(QWidget *parent = nullptr);
};

class TfrmAddDOCClass2 : public TSubClassDialog {
    Q_OBJECT
public:
    explicit TfrmAddDOCClass2(QWidget *parent = nullptr);
};

// The users allowed to browse one class: every user who is not an administrator on the left,
// the allowed ones on the right; a double-click moves a user across.
class TfrmUserPermissionDOC : public TFormShowDialog {
    Q_OBJECT
public:
    explicit TfrmUserPermissionDOC(QWidget *parent = nullptr);

    int l_ClassID = 0;

    void FormShow() override;
    void NONPRICEGRIDDblClick(int row);
    void ALLEMPLOYEEGRIDDblClick(int row);
    void btnYESClick();
    void btnNOClick();

    DataGrid *NONPRICEGRID = nullptr;
    DataGrid *ALLEMPLOYEEGRID = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;
};

// One document: name, description and, for a new one, its file.
class Tfrmadddoc : public TFormShowDialog {
    Q_OBJECT
public:
    explicit Tfrmadddoc(QWidget *parent = nullptr);

    bool l_IFNEW = true;
    int l_ParentID = 0;
    qint64 l_ItemID = 0;
    bool l_IFOK = false;
    // Written with the document, in its transaction.
    std::optional<ChangeLogEntry> l_Log;

    void FormShow() override;
    void btnYESClick();
    void btnNOClick();
    void sbfileClick();

    QLineEdit *edname = nullptr;
    QLineEdit *eddescription = nullptr;
    QLineEdit *edfilename = nullptr;
    QToolButton *sbfile = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShownRow loaded_; // the document as FormShow read it: what the save acts on
};

// The filter of the document file dialogs.
extern const char *const kDocFileFilter;

} // namespace vorda
