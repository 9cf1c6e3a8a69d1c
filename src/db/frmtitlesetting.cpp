/*
 * Lets an administrator edit the header label settings of one grid key in a grid, with row 0
 * holding the captions and one data row per label. The constructor sets up the grid's editor
 * kinds, the custom editors, the read-only columns and the alignment. FormShow hides the id
 * columns and loads the rows through runLoad. btnsaveClick commits any open edit, collects every
 * data row and writes them through runSave. Each colour cell is painted in the colour it names
 * after a load and after each edit of that cell.
 */
#include "db/frmtitlesetting.h"

#include "base/DataModule.h"
#include "db/GridSettings.h"
#include "db/frmtitleeditors.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vorda {

namespace {

const char *const kSavedText = "设置成功。点击确定按钮退出即可看到效果。";

// Text that stays readable on the colour behind it.
QColor textColorOn(const QColor &background)
{
    // Weighted luminance on a 0 to 255 scale. Pure blue (0,0,255) gives 114*255/1000 = 29, below
    // 140, so the text is white. Yellow (255,255,0) gives (76245+149685)/1000 = 225, so the text
    // is black.
    const int luminance =
        (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luminance < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

bool OpenTitleSetting(QWidget *parent, const QString &caption, const QString &gridKey)
{
    return OpenAdministratorDialog(parent, [&] {
        auto dialog = std::make_unique<Tfrmtitlesetting>(parent);
        dialog->setWindowTitle(caption);
        // l_tn must be set before the dialog is shown, because LoadSettingRows reads the rows of
        // that key.
        dialog->l_tn = gridKey;
        return dialog;
    });
}

Tfrmtitlesetting::Tfrmtitlesetting(QWidget *parent)
    : TSettingGridDialog(parent, "frmtitlesetting", QStringLiteral("单据标题文字设置"), 551, 420,
                         381)
{
    advgrid->setColCount(colCount);
    // The caption row plus one empty data row, the same minimum that LoadSettingRows keeps.
    advgrid->setRowCount(2);
    const char *captions[colCount] = {"",         "ID",       "COLID",    "名称",    "字体大小",
                                      "字体名称", "字体颜色", "字体格式", "原始名称"};
    const int widths[colCount] = {30, 3, 14, 119, 64, 78, 88, 131, 2};
    for (int c = 0; c < colCount; ++c) {
        advgrid->setCells(c, 0, QString::fromUtf8(captions[c]));
        advgrid->setColWidth(c, widths[c]);
    }

    // The font names and colour names are set into the grid each time an editor opens. The Custom
    // kinds are built by the factory below.
    advgrid->setOnGetEditorType([this](int col, int row) {
        switch (col) {
        case colFontSize:
            return DataGrid::EditorKind::Number;
        case colFontName:
            advgrid->setComboItems(TitleFontNames());
            return DataGrid::EditorKind::Combo;
        case colFontColor: {
            // The cell's own spelling of its colour ("NAVY" as saved, "Navy" as offered) keeps
            // it chosen when the list opens.
            QStringList names = TitleColorNames();
            const QString current = advgrid->cells(col, row).trimmed();
            for (QString &n : names) {
                // The match ignores case. Only the entry matching the cell takes the cell's
                // spelling, and every other name keeps the list's spelling.
                if (n.compare(current, Qt::CaseInsensitive) == 0)
                    n = current;
            }
            advgrid->setComboItems(names);
            return DataGrid::EditorKind::Custom;
        }
        case colFontStyle:
            return DataGrid::EditorKind::Custom;
        default:
            return DataGrid::EditorKind::Default;
        }
    });
    advgrid->setCustomEditorFactory([](QWidget *parent, int col, int) -> QWidget * {
        if (col == colFontColor)
            return new TitleColorCombo(parent);
        if (col == colFontStyle)
            return new CheckListEdit(TitleFontStyles(), parent);
        return nullptr;
    });
    // The id, the column id and the default text are never edited here. The default text only
    // feeds Button1Click.
    advgrid->setOnCanEditCell(
        [](int col, int) { return col != colId && col != colColId && col != colDefaultText; });
    advgrid->setOnGetAlignment([](int col, int) -> std::optional<Qt::Alignment> {
        // The range covers font size through font style and relies on the order of the Col enum.
        if (col >= colFontSize && col <= colFontStyle)
            return Qt::AlignCenter;
        return std::nullopt;
    });
    // Only a colour edit repaints its cell. Edits in other columns leave the cell colours alone.
    connect(advgrid, &DataGrid::editingDone, this, [this](int col, int row) {
        if (col == colFontColor)
            paintColorCell(row);
    });

    Button1 = new QPushButton(QStringLiteral("恢复默认名称"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    buttonStrip()->insertWidget(0, Button1);

    connect(Button1, &QPushButton::clicked, this, &Tfrmtitlesetting::Button1Click);
    connect(btnsave, &QPushButton::clicked, this, &Tfrmtitlesetting::btnsaveClick);
    connect(btncancel, &QPushButton::clicked, this, &Tfrmtitlesetting::btncancelClick);
}

Tfrmtitlesetting::~Tfrmtitlesetting()
{
    // A cell still being edited is dropped while the window is whole: the end of an edit repaints
    // the colour cell through the window.
    advgrid->discardEdit();
}

void Tfrmtitlesetting::FormShow()
{
    // These columns are hidden by a zero width, not removed, so their cells still hold the ids and
    // default texts that btnsaveClick writes back.
    for (int c : {colId, colColId, colDefaultText})
        advgrid->setColWidth(c, 0);
    runLoad([this] { LoadSettingRows(); });
}

void Tfrmtitlesetting::LoadSettingRows()
{
    const std::vector<TitleSettingRow> rows = LoadTitleSettingRows(frmData->db(), l_tn);
    DataGrid::UpdateScope update(*advgrid);
    // Fresh rows: no text or colour of an earlier load stays behind.
    advgrid->setRowCount(1);
    // Three stored rows give four grid rows. No stored rows give two, one of them a blank data
    // row.
    advgrid->setRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    for (size_t i = 0; i < rows.size(); ++i) {
        const TitleSettingRow &s = rows[i];
        const int r = static_cast<int>(i) + 1;
        // The number shown equals the grid row, so numbering starts at 1 below the caption row.
        advgrid->setCells(colNo, r, QString::number(r));
        advgrid->setCells(colId, r, s.fitemid);
        advgrid->setCells(colColId, r, s.FCOLID);
        advgrid->setCells(colText, r, s.fshowname);
        advgrid->setCells(colFontSize, r, s.FFONTSIZE);
        advgrid->setCells(colFontName, r, s.FFONTNAME);
        advgrid->setCells(colFontColor, r, s.FFONTCOLOR);
        advgrid->setCells(colFontStyle, r, s.FFONTSTYLE);
        advgrid->setCells(colDefaultText, r, s.FStr1);
        paintColorCell(r);
    }
}

void Tfrmtitlesetting::paintColorCell(int row)
{
    const QString name = advgrid->cells(colFontColor, row).trimmed();
    QColor background;
    if (name.isEmpty()) {
        // An empty name is painted black, and textColorOn then picks white text (luminance 0).
        background = Qt::black;
    } else if (const std::optional<Rgb> rgb = TitleColorRgb(name)) {
        background = QColor(rgb->r, rgb->g, rgb->b);
    } else {
        return; // a name outside the sixteen keeps the cell as it is
    }
    advgrid->setCellColor(colFontColor, row, background, textColorOn(background));
}

void Tfrmtitlesetting::FormDblClick()
{
    // This only widens the column. OnCanEditCell still keeps it read-only.
    advgrid->setColWidth(colDefaultText, 100);
}

void Tfrmtitlesetting::Button1Click()
{
    // An edit still open is finished first, so its text is in the cell before the default texts
    // replace the text column.
    advgrid->commitEdit();
    for (int r = 1; r < advgrid->rowCount(); ++r)
        advgrid->setCells(colText, r, advgrid->cells(colDefaultText, r));
}

void Tfrmtitlesetting::btnsaveClick()
{
    // Commits the text being typed so that it is in the cells read below.
    advgrid->commitEdit();
    std::vector<TitleSettingRow> rows;
    // Starting at row 1 skips the caption row. Every data row is collected, blank ones included.
    for (int r = 1; r < advgrid->rowCount(); ++r) {
        TitleSettingRow s;
        s.fitemid = advgrid->cells(colId, r);
        s.FCOLID = advgrid->cells(colColId, r);
        s.fshowname = advgrid->cells(colText, r);
        s.FFONTSIZE = advgrid->cells(colFontSize, r);
        s.FFONTNAME = advgrid->cells(colFontName, r);
        s.FFONTCOLOR = advgrid->cells(colFontColor, r);
        s.FFONTSTYLE = advgrid->cells(colFontStyle, r);
        s.FStr1 = advgrid->cells(colDefaultText, r);
        rows.push_back(s);
    }
    // The rows are captured by reference and written inside runSave, and kSavedText is handed to
    // runSave together with the write.
    runSave([&] { SaveTitleSettingRows(frmData->db(), rows); }, QString::fromUtf8(kSavedText));
}

void Tfrmtitlesetting::btncancelClick()
{
    reject();
}

} // namespace vorda
