#pragma once
// The print dialog of every bill: the templates stored for the bill kind, the price option, the
// print or preview of the chosen template (ui_BillPrintRun), and the management of the stored
// templates (add, edit, delete for administrators; upload for administrators, download for
// everyone).
//
// The caller creates the dialog, sets the public fields and shows it with ModalDialogs::exec;
// afterwards it reads the bill's status again from the database. The caller does not log the
// print itself: the run logs l_Log when, and only when, it sent a print.

#include "base/SaveStamp.h"
#include "printing/BillPrint.h"
#include "printing/ReportData.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace vorda {

class DataGrid;
class Db;
class Report;

class Tfrmbillprintselect : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmbillprintselect(QWidget *parent = nullptr);
    ~Tfrmbillprintselect() override;

    int l_GongnengID = 0; // the bill kind (103 delivery note, …, 1001 statement)
    QString l_InterID;    // the bill (FInterID; FItemID of a voucher)
    // The bill l_InterID as the caller shows it, or several delivery notes printed in one run,
    // in their order: a bill stored otherwise since is neither printed nor stamped. A bill named
    // by l_InterID alone is taken as shown with no stamp and no number, which only a bill
    // stored so is.
    std::vector<ShownBill> l_Shown;
    // The ticked order lines (FInterID, FEntryID) of a label run of kind 102.
    std::vector<std::pair<qint64, int>> l_OrderLines;
    std::optional<ReportRows> l_Rows; // kind 1001: the statement's rows
    // The caller's operation-log entry of the print: written by a run once a print of it was
    // sent (to the printer, also from the preview), never for a refused, cancelled or failed one.
    std::optional<PrintLog> l_Log;
    int l_IfPreview = 0;              // 1 preview, 0 print
    QString l_EntryID = QStringLiteral("0");
    int l_IfPrintLabel = 0;

    DataGrid *advgrid = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cbprint = nullptr;
    QCheckBox *cbautoclose = nullptr;
    QCheckBox *cbshowdialog = nullptr;
    QLabel *lLabelCount = nullptr;
    QLineEdit *edLabelCount = nullptr;
    QPushButton *btnyes = nullptr;
    QToolButton *sbedit = nullptr;
    QToolButton *sbupload = nullptr;
    QToolButton *sbnew = nullptr;
    QToolButton *sbclose = nullptr;
    QMenu *pm1 = nullptr;
    QMenu *pm2 = nullptr;
    QAction *nnew = nullptr;
    QAction *nedit = nullptr;
    QAction *ndelete = nullptr;
    QAction *nupload = nullptr;
    QAction *ndownload = nullptr;
    Report *GridppReport = nullptr;

    void FormShow();
    void btnyesClick();
    void sbcloseClick();
    void sbnewClick();
    void sbuploadClick();
    void sbeditClick();
    void nnewClick();
    void neditClick();
    void ndeleteClick();
    void nuploadClick();
    void ndownloadClick();
    void LoadTemplateList(int kind);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Db &db() const;
    void guarded(const std::function<void()> &f);
    QString currentCell(int col) const;
    void selectTemplateNamed(const QString &name);
    // True for an administrator; anyone else is told and refused.
    bool administrator();
    bool shown_ = false;
};

} // namespace vorda
