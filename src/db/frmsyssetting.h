#pragma once
// TFRMSYSSETTING, the system settings window: an administrator edits the shared system
// parameters, the company record and logo, the print parameters, the bill types and the bill
// numbering rules, and runs the database upgrade. The main window opens it for administrators
// only ("参数设置").
//
// Parameters and the company record are written by 确定 only, all together in one transaction
// (db/SysSettings.h). The logo, the print parameters and the bill types are written as soon as
// the user acts on them.

#include "base/ShownRow.h"
#include "base/SysParas.h"
#include "db/SysSettings.h"

#include <QDialog>
#include <QLabel>

#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace vorda {

class ColorBox;
class DataGrid;
class UpDown;

// The company logo: the picture fitted into the control, double-click to change it.
class TLogoImage : public QLabel {
    Q_OBJECT
public:
    explicit TLogoImage(QWidget *parent = nullptr);

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class TFRMSYSSETTING : public QDialog {
    Q_OBJECT
public:
    // Columns of the two grids.
    enum PntCol { pntNo = 0, pntItemId = 1, pntName = 2, pntValue = 3, pntColCount = 4 };
    enum BillCol {
        billNo = 0,
        billTypeId = 1,
        billName = 2,
        billCaption = 3,
        billPrefix = 4,
        billDescription = 5,
        billColCount = 6,
    };

    explicit TFRMSYSSETTING(QWidget *parent = nullptr);

    void FormShow();
    void btnsaveClick();
    void btncloseClick();
    void btnUpdateDatabaseClick();
    void APLOGODblClick();
    // Leaving one of the four precision boxes.
    void precisionExit(QComboBox *box);

    void LoadPrintParaGrid();
    void LoadPrintTemplateList();
    void LoadBillTypeGrid();
    void sbpntnewClick();
    void sbpnteditClick();
    void sbpntdeleteClick();
    void sbbilleditClick();

    QTabWidget *pc = nullptr;
    QWidget *tssyspara = nullptr;
    QWidget *tskaidan1 = nullptr;
    QWidget *tskaidan2 = nullptr;
    QWidget *tsbill = nullptr;
    QWidget *fscompany = nullptr;
    QPushButton *btnsave = nullptr;
    QPushButton *btnclose = nullptr;
    QPushButton *btnUpdateDatabase = nullptr;

    DataGrid *pntgrid = nullptr;
    QToolButton *sbpntnew = nullptr;
    QToolButton *sbpntedit = nullptr;
    QToolButton *sbpntdelete = nullptr;
    DataGrid *billgrid = nullptr;
    QToolButton *sbbilledit = nullptr;

    QComboBox *edqtyround = nullptr;
    QComboBox *edpriceround = nullptr;
    QComboBox *edjineround = nullptr;
    QComboBox *edweightround = nullptr;
    QLabel *lqtyround = nullptr;
    QLabel *lpriceround = nullptr;
    QLabel *ljineround = nullptr;
    QLabel *lweightround = nullptr;

    QComboBox *edPriceSource = nullptr;
    QComboBox *edCSINFOSOURCE = nullptr;
    QComboBox *cbONLYMODULE = nullptr;
    QComboBox *edPRINTERNAME = nullptr;
    QComboBox *cbBILLNOSTYLE = nullptr;
    QCheckBox *cbtiaomastart = nullptr;
    QLineEdit *AUTOBACKUPDirectory = nullptr;
    QRadioButton *AUTOBACKUP_yes = nullptr;
    QRadioButton *AUTOBACKUP_no = nullptr;
    TLogoImage *APLOGO = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RadioChoice {
        QRadioButton *button;
        QString value;
    };
    struct RadioGroup {
        QString TSysParas::*field;
        std::vector<RadioChoice> choices;
    };
    struct Choice {
        const char *name;
        const char *caption;
        const char *value;
    };

    void buildBasicPage();
    void buildBillingPage();
    void buildOtherPage();
    void buildBillNoPage();
    void buildCompanyPage();

    QLineEdit *addEdit(QGridLayout *grid, int row, int col, const char *label, const char *name,
                       QString TSysParas::*field);
    UpDown *addUpDownEdit(QGridLayout *grid, int row, int col, const char *label, const char *name,
                          const char *upDownName, QString TSysParas::*field, int minimum,
                          int maximum);
    QComboBox *addList(QGridLayout *grid, int row, int col, const char *label, const char *name);
    void addRadioGroup(QGridLayout *grid, int row, int col, const char *label,
                       QString TSysParas::*field, const std::vector<Choice> &choices,
                       int checkedAtCreation, int span = 1);
    // "是"/"否" writing "1"/"0", named after the field (…_yes, …_no) unless names are given.
    void addYesNo(QGridLayout *grid, int row, int col, const char *label, QString TSysParas::*field,
                  bool yesAtCreation = true, const char *yesName = nullptr,
                  const char *noName = nullptr);
    QComboBox *addPrecision(QGridLayout *grid, int row, const char *label, const char *name,
                            const char *exampleName, QLabel **example);
    void addColor(QGridLayout *grid, int row, int col, const char *label, const char *name,
                  QString TSysParas::*field);

    void showValues(const TSysParas &values);
    void showCompany();
    SysSettingForm gatherForm() const;
    void showExample(QComboBox *box);

    QLabel *exampleOf(QComboBox *box) const;

    // The parameters as they were read when the window opened.
    TSysParas shown_;
    // False when the stored values could not be read: a save would write what was never shown.
    bool loaded_ = false;
    bool checkingPrecision_ = false;

    std::vector<std::pair<QString TSysParas::*, QLineEdit *>> edits_;
    std::vector<std::pair<QLineEdit *, UpDown *>> upDowns_;
    std::vector<std::pair<QString TSysParas::*, QComboBox *>> precisions_;
    std::vector<std::pair<QString TSysParas::*, ColorBox *>> colors_;
    std::vector<RadioGroup> radios_;
    std::vector<std::pair<QString TCompanyInfo::*, QLineEdit *>> companyEdits_;
    std::vector<ShownRow> pntListed_; // the print parameters as pntgrid shows them
    // The trimmed text of column `col` of pntgrid's current row; "" when no row is current.
    QString pntRowText(int col) const;
};

} // namespace vorda
