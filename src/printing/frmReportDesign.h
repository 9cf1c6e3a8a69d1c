#pragma once
// The window in which an administrator designs a stored print template.
//
// Each of the three save commands (保存模板, 保存并关闭 and the designer's own Ctrl+S) posts the
// designer's edits, writes the cache file in one step and stores the template in one write
// action; a failure is shown and changes nothing stored. Closing stores nothing more: a
// template that was not saved stays as stored, also when another administrator stored a newer
// one meanwhile, and unsaved edits are not dropped without asking.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace vorda {

class Db;
class Report;
class ReportDesigner;

class TReportDesignForm : public QDialog {
    Q_OBJECT
public:
    // `name` is the stored template's name, `kind` its bill kind (for the field lists and the
    // preview).
    TReportDesignForm(Db &db, const QString &name, int kind, QWidget *parent = nullptr);
    ~TReportDesignForm() override;

    QString l_FilePath; // the template folder, with a trailing separator
    QString l_FileName; // <name>.grf

    // Loads the cache file into the designer; "" when done, else the message (no designer then).
    QString LoadTemplate();

    // One save command; true when the template was written and stored.
    bool SaveTemplate();
    void btnSaveClick();
    void btnSaveCloseClick();
    void btnPreviewClick();

    ReportDesigner *myGRDesigner = nullptr;
    Report *myGridppReport = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnSaveClose = nullptr;
    QPushButton *btnPreview = nullptr;

    // The columns the field lists of a template of `kind` offer: the print view's columns,
    // 空白内容, the print parameters, the delivery note's digits and figures, the label columns.
    static QStringList FieldNames(Db &db, int kind);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // True when the window may close (nothing unsaved, saved, or the edits discarded).
    bool mayClose();

    Db &db_;
    QString name_;
    int kind_ = 0;
    bool closing_ = false;
};

} // namespace vorda
