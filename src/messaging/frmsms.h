#pragma once
// TfrmSMS, "增值服务 - 短信群发": the send history for a range of days and keywords, and the
// toolbar that sends, sets up the gateway and asks for the balance. An MDI child of the main
// window.

#include "base/ShownRow.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QAction;
class QPushButton;

namespace vorda {

class DataGrid;
class DateRangeEdit;
class QuickDateButton;

class TfrmSMS : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSMS(QWidget *parent = nullptr);

    void FormShow();
    void LoadHistory();
    void sbsearchClick();
    void spsendClick();
    void spsettingClick();
    void spbalanceClick();
    void ndeletemessageClick();
    void nrepeatmessageClick();
    void nexportexcelClick();

    QLabel *ptitle = nullptr;
    QPushButton *spclose = nullptr;
    QPushButton *spsetting = nullptr;
    QPushButton *spsend = nullptr;
    QPushButton *spbalance = nullptr;
    QLabel *Panel7 = nullptr;
    QuickDateButton *spb = nullptr;
    DateRangeEdit *dates = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpend = nullptr;
    QComboBox *edsearch = nullptr;
    QPushButton *sbsearch = nullptr;
    DataGrid *advgrid = nullptr;
    QMenu *pmgrid = nullptr;
    QAction *ndeletemessage = nullptr;
    QAction *nrepeatmessage = nullptr;
    QAction *nexportexcel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString currentKey() const;
    void closeWindow();
    bool shown_ = false;
    std::vector<ShownRow> listed_; // the history rows as the grid shows them
};

} // namespace vorda
