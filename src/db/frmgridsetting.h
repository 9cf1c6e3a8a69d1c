#pragma once
// Tfrmgridsetting, the grid column settings dialog: an administrator edits the picxGridsetting
// rows of one grid key (caption, width, alignment and, for the bill editors, read-only and
// required). It writes straight to picxGridsetting; a window shows the change the next time it
// lays its grid out.
//
// Windows open it through OpenGridSetting only: the administrator check lives there, so no
// opener can forget it.

#include "db/frmsettingdialog.h"

namespace vorda {

// Opens the grid column settings dialog modally, for administrators only: when CheckPermission(0)
// refuses, shows the refusal text (information icon) and returns false. `gridKey` is the grid's
// ftablename ("cqsalebill", "cqproduct", "销售查单-送货单2", ...); `flag` is "BASE" for the
// master-data browsers, "REPORT" for the bill lists and the customer statement, empty for the
// bill editors and the receipt and voucher windows (read-only and required are locked unless
// empty). The caller does not lay its grid out again. True when the dialog was shown.
bool OpenGridSetting(QWidget *parent, const QString &caption, const QString &gridKey,
                     const QString &flag = QString());

class Tfrmgridsetting : public TSettingGridDialog {
    Q_OBJECT
public:
    // Grid columns.
    enum Col {
        colNo = 0,
        colId = 1,
        colCaption = 2,
        colWidth = 3,
        colReadOnly = 4,
        colAlign = 5,
        colRequired = 6,
        colEditorType = 7,
        colDefaultCaption = 8,
        colColId = 9,
        colCount = 10,
    };

    explicit Tfrmgridsetting(QWidget *parent = nullptr);
    ~Tfrmgridsetting() override;

    // Set by the opener before the dialog is shown: the grid key (ftablename) and the kind
    // ("BASE", "REPORT" or empty).
    QString l_tn;
    QString l_flag;

    // Read-only and required cannot be changed for master data and lists.
    bool flagsLocked() const;

    void FormShow() override;
    void LoadSettingRows();
    // Shows the editor type, the default caption and COLID (read-only still).
    void FormDblClick() override;
    void btnsaveClick();
    void btncancelClick();
};

} // namespace vorda
