#pragma once
// TfrmModule ("权限设置"): grants and withdraws the rights of one ordinary user, module by
// module. A hidden generator (double-click the header) rebuilds the permission definitions of
// the selected module, for administrators only.

#include "db/frmuserdialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace vorda {

class ClassTree;
class DataGrid;

class TfrmModule : public TUserDialog {
    Q_OBJECT
public:
    enum Col {
        colNo = 0,
        colId = 1,
        colGranted = 2,
        colName = 3,
        colCount = 4,
    };
    // The generator's boxes P10 to P18.
    static constexpr int kFirstCode = 10;
    static constexpr int kCodeCount = 9;

    explicit TfrmModule(QWidget *parent = nullptr);

    QString l_UserID;   // the user whose rights are edited
    QString l_UserName; // shown in the caption and the export's sheet name

    // Fills the grid with the rights of the modules in `moduleIds` (comma-separated), ticking
    // those the user holds.
    void showmodulepermission(const QString &moduleIds);
    void tvproductChange(QTreeWidgetItem *node);
    void sbeditClick();
    void sbexcelClick();
    void sbexitClick();
    void Button1Click();
    // The header's double-click: shows or hides the generator.
    void HeaderDblClick();

    ClassTree *tvproduct = nullptr;
    DataGrid *advgrid = nullptr;
    QPushButton *sbedit = nullptr;
    QPushButton *sbexcel = nullptr;
    QPushButton *sbexit = nullptr;
    QLabel *header = nullptr;
    QWidget *pqxgn = nullptr;
    QCheckBox *P[kCodeCount] = {};   // P10 .. P18
    QLineEdit *edP[kCodeCount] = {}; // edP10 .. edP18
    QPushButton *Button1 = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vorda
