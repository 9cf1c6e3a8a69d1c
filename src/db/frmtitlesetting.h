#pragma once
// Tfrmtitlesetting, the bill title settings dialog: an administrator edits the texts, font
// sizes, font names, colours and styles of the delivery note's header labels, kept as the
// picxGridsetting rows of one grid key (one row per label, FCOLID naming the label).
//
// Windows open it through OpenTitleSetting only: the administrator check lives there.

#include "db/frmsettingdialog.h"

namespace vorda {

// Opens the bill title settings dialog modally for the header labels under `gridKey`
// (kSaleBillTitleKey, "送货单表头文字", for the delivery note), for administrators only: when
// CheckPermission(0) refuses, shows the refusal text (information icon) and returns false.
// True when the dialog was shown: the caller then applies its header texts again.
bool OpenTitleSetting(QWidget *parent, const QString &caption, const QString &gridKey);

class Tfrmtitlesetting : public TSettingGridDialog {
    Q_OBJECT
public:
    enum Col {
        colNo = 0,
        colId = 1,
        colColId = 2,
        colText = 3,
        colFontSize = 4,
        colFontName = 5,
        colFontColor = 6,
        colFontStyle = 7,
        colDefaultText = 8,
        colCount = 9,
    };

    explicit Tfrmtitlesetting(QWidget *parent = nullptr);
    ~Tfrmtitlesetting() override;

    // The grid key whose rows are edited; set by the opener.
    QString l_tn;

    void FormShow() override;
    void LoadSettingRows();
    // Shows the default texts (read-only still).
    void FormDblClick() override;
    // "恢复默认名称": the default texts back into the text column (written on save only).
    void Button1Click();
    void btnsaveClick();
    void btncancelClick();

    QPushButton *Button1 = nullptr;

private:
    // Paints the colour cell of the row in the colour it names.
    void paintColorCell(int row);
};

} // namespace vorda
