#pragma once
// TfrmSMSMuban, "短信模板": the template list the send dialog picks a text from, with its
// editor TfrmSMSMubanEdit.

#include "base/ShownRow.h"
#include "db/frmuserdialogs.h"

#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vorda {

class DataGrid;

class TfrmSMSMubanEdit : public TUserDialog {
    Q_OBJECT
public:
    explicit TfrmSMSMubanEdit(QWidget *parent = nullptr);
    QString l_ItemID = QStringLiteral("0");
    void btnYESClick();
    QPlainTextEdit *edcontent = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void FormShow() override;

private:
    ShownRow loaded_; // the template as FormShow read it: what the save acts on
};

class TfrmSMSMuban : public TUserDialog {
    Q_OBJECT
public:
    explicit TfrmSMSMuban(QWidget *parent = nullptr);

    bool f_selected = false;
    QString s_SelContent;

    void LoadMuban();
    void sbNEWClick();
    void sbEDITClick();
    void sbDELETEClick();
    void sbEXCELClick();
    void btnYESClick();

    QLineEdit *edsearch = nullptr;
    QPushButton *sbsearch = nullptr;
    DataGrid *advgrid = nullptr;
    QPushButton *sbNEW = nullptr;
    QPushButton *sbEDIT = nullptr;
    QPushButton *sbDELETE = nullptr;
    QPushButton *sbEXCEL = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNO = nullptr;

protected:
    void FormShow() override;

private:
    QString currentKey() const;
    // The editor of the template `key` ("0": a new one); true when it saved.
    bool edit(const QString &key);
    std::vector<ShownRow> listed_; // the templates as the grid shows them
};

} // namespace vorda
