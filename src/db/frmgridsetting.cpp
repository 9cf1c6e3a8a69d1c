/*
 * Lets an administrator edit the column settings of one grid, named by l_tn, in a ten-column grid.
 * Row 0 holds the captions and each later row holds one setting. OpenGridSetting builds the dialog
 * inside OpenAdministratorDialog, which decides whether it is shown. FormShow hides the ID and
 * technical columns and loads the rows. The grid callbacks decide, column by column, which editor,
 * alignment, colour and editability a cell gets. Save collects the rows and writes them through
 * runSave, with a note that the change appears at the next login. l_flag, set before showing, can
 * lock the read-only and required columns.
 */
#include "db/frmgridsetting.h"

#include "base/DataModule.h"
#include "db/GridSettings.h"
#include "ui/DataGrid.h"

#include <QPalette>
#include <QPushButton>

namespace vorda {

namespace {

const char *const kSavedText = "保存成功！在您下次登录系统时才能看到效果。";

} // namespace

bool OpenGridSetting(QWidget *parent, const QString &caption, const QString &gridKey,
                     const QString &flag)
{
    // The lambda holds references to this function's arguments, so it is valid only while
    // OpenGridSetting is running.
    return OpenAdministratorDialog(parent, [&] {
        auto dialog = std::make_unique<Tfrmgridsetting>(parent);
        dialog->setWindowTitle(caption);
        dialog->l_tn = gridKey;
        dialog->l_flag = flag;
        return dialog;
    });
}

Tfrmgridsetting::Tfrmgridsetting(QWidget *parent)
    : TSettingGridDialog(parent, "frmgridsetting", QStringLiteral("表格设置"), 378, 358, 329)
{
    // The grid starts with two rows: the caption row and one empty data row.
    advgrid->setColCount(colCount);
    advgrid->setRowCount(2);
    // Both tables are indexed by the Col values, so their order must match the enum.
    const char *captions[colCount] = {"",     "ID",   "名称",     "宽度",     "只读",
                                      "对齐", "必填", "数据类型", "原始名称", "COLID"};
    const int widths[colCount] = {30, 3, 113, 55, 50, 50, 50, 64, 64, 64};
    for (int c = 0; c < colCount; ++c) {
        advgrid->setCells(c, 0, QString::fromUtf8(captions[c]));
        advgrid->setColWidth(c, widths[c]);
    }

    advgrid->setOnGetEditorType([this](int col, int) {
        switch (col) {
        case colWidth:
            return DataGrid::EditorKind::PositiveNumber;
        case colAlign:
            // The combo is filled with the alignment texts each time an editor is requested for
            // the alignment column.
            advgrid->setComboItems(GridAlignTexts());
            return DataGrid::EditorKind::ComboList;
        default:
            return DataGrid::EditorKind::Default;
        }
    });
    // ID, editor type, default caption and COLID are never editable, even after FormDblClick
    // widens them.
    advgrid->setOnCanEditCell([this](int col, int) {
        switch (col) {
        case colId:
        case colEditorType:
        case colDefaultCaption:
        case colColId:
            return false;
        case colReadOnly:
        case colRequired:
            return !flagsLocked();
        default:
            return true;
        }
    });
    advgrid->setOnGetAlignment([](int col, int) -> std::optional<Qt::Alignment> {
        switch (col) {
        case colWidth:
            return Qt::AlignRight | Qt::AlignVCenter;
        case colReadOnly:
        case colAlign:
        case colRequired:
            return Qt::AlignCenter;
        default:
            return std::nullopt;
        }
    });
    advgrid->setOnGetCellColor([this](int col, int) -> std::optional<QColor> {
        if (col == colId)
            return QColor(231, 231, 231);
        if ((col == colReadOnly || col == colRequired) && flagsLocked())
            return palette().color(QPalette::Button);
        return std::nullopt;
    });

    connect(btnsave, &QPushButton::clicked, this, &Tfrmgridsetting::btnsaveClick);
    connect(btncancel, &QPushButton::clicked, this, &Tfrmgridsetting::btncancelClick);
}

Tfrmgridsetting::~Tfrmgridsetting()
{
    // A cell still being edited is dropped while the window is whole: the grid asks the window
    // which cells may be edited and how they look.
    advgrid->discardEdit();
}

bool Tfrmgridsetting::flagsLocked() const
{
    // These are exact, case-sensitive matches. Any other flag, including the empty one, leaves
    // read-only and required editable.
    return l_flag == QLatin1String("BASE") || l_flag == QLatin1String("REPORT");
}

void Tfrmgridsetting::FormShow()
{
    for (int c : {colId, colEditorType, colDefaultCaption, colColId})
        advgrid->setColWidth(c, 0);
    runLoad([this] { LoadSettingRows(); });
}

void Tfrmgridsetting::LoadSettingRows()
{
    const std::vector<GridSettingRow> rows = LoadGridSettingRows(frmData->db(), l_tn);
    DataGrid::UpdateScope update(*advgrid);
    // Fresh rows: no text, check box or colour of an earlier load stays behind.
    advgrid->setRowCount(1);
    // There is one grid row per setting after the caption row, and never fewer than one data row:
    // 5 settings give 6 rows, and none gives 2 rows with row 1 empty.
    advgrid->setRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    for (size_t i = 0; i < rows.size(); ++i) {
        const GridSettingRow &s = rows[i];
        const int r = static_cast<int>(i) + 1;
        advgrid->setCells(colNo, r, QString::number(r));
        advgrid->setCells(colId, r, s.fitemid);
        advgrid->setCells(colCaption, r, s.fshowname);
        advgrid->setCells(colWidth, r, s.fwidth);
        // A setting without a read-only value gets no check box, so its cell stays plain text.
        if (s.readOnly)
            advgrid->addCheckBox(colReadOnly, r, *s.readOnly);
        advgrid->setCells(colAlign, r, s.align);
        if (s.required)
            advgrid->addCheckBox(colRequired, r, *s.required);
        advgrid->setCells(colEditorType, r, s.FEDITORTYPE);
        advgrid->setCells(colDefaultCaption, r, s.FStr1);
        advgrid->setCells(colColId, r, s.FCOLID);
    }
}

void Tfrmgridsetting::FormDblClick()
{
    advgrid->setColWidth(colEditorType, 80);
    advgrid->setColWidth(colDefaultCaption, 100);
    advgrid->setColWidth(colColId, 50);
}

void Tfrmgridsetting::btnsaveClick()
{
    // Commits the cell being edited, so its text is included in the rows read below.
    advgrid->commitEdit();
    std::vector<GridSettingRow> rows;
    // Every data row is collected, including an empty row 1. Editor type, default caption and
    // COLID are not read back.
    for (int r = 1; r < advgrid->rowCount(); ++r) {
        GridSettingRow s;
        s.fitemid = advgrid->cells(colId, r);
        s.fshowname = advgrid->cells(colCaption, r);
        s.fwidth = advgrid->cells(colWidth, r);
        s.readOnly = advgrid->isChecked(colReadOnly, r);
        s.align = advgrid->cells(colAlign, r);
        s.required = advgrid->isChecked(colRequired, r);
        rows.push_back(s);
    }
    runSave([&] { SaveGridSettingRows(frmData->db(), rows); }, QString::fromUtf8(kSavedText));
}

void Tfrmgridsetting::btncancelClick()
{
    reject();
}

} // namespace vorda
