/*
 * Writes a DataGrid to an .xlsx workbook through libxlsxwriter. ExportGridToExcel settles the
 * target path, asking for a path and for permission to overwrite when needed. WriteGridWorkbook
 * then fills a temporary file in the same folder, and that file is renamed over the target.
 * WriteGridWorkbook picks the visible columns and uses parseNumber to decide, column by column,
 * whether cells go out as numbers. It writes the captions and then the rows strictly in ascending
 * order, as libxlsxwriter's constant-memory mode requires. Formats builds and caches one
 * lxw_format for each distinct combination of number mask, alignment, colours and font.
 */
#include "ui/GridExport.h"

#include "base/ProgramFolder.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/Msg.h"

#include <QBrush>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <memory>
#include <vector>

namespace vorda {

namespace {

// Excel's limits: rows per worksheet and characters per cell. Longer texts are cut to
// kMaxExcelText before they are written.
const int kMaxExcelRows = 1048576;
const int kMaxExcelText = 32767;

struct Number {
    double value = 0;
    int decimals = 0;
    bool grouped = false;
};

// A cell text that Excel should hold as a number: an optional minus, digits (grouped by ","
// in threes or not at all) and decimals. Codes with leading zeros and long digit strings
// (bill numbers, telephone numbers) stay text.
bool parseNumber(const QString &text, Number *out)
{
    const QString t = text.trimmed();
    const int n = t.size();
    int i = 0;
    if (i < n && t[i] == QLatin1Char('-'))
        ++i;
    const int intStart = i;
    int digits = 0;
    // Stays -1 until the first digit. It is checked against 3 at each comma and again at the end.
    int group = -1; // digits since the last ","
    bool grouped = false;
    for (; i < n && t[i] != QLatin1Char('.'); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char(',')) {
            // A comma needs digits before it. The first group may have at most three digits, and
            // every later group exactly three. "1,234,567" passes, "12,34" fails at the end and
            // "1234,567" fails at its comma.
            if (digits == 0 || (grouped && group != 3) || (!grouped && group > 3))
                return false;
            grouped = true;
            group = 0;
        } else if (c.isDigit() && c.unicode() < 128) {
            ++digits;
            group = group < 0 ? 1 : group + 1;
        } else {
            return false;
        }
    }
    if (digits == 0 || (grouped && group != 3))
        return false;
    if (!grouped && group < 0)
        return false;
    int decimals = 0;
    bool point = false;
    if (i < n) {
        point = true;
        for (++i; i < n; ++i) {
            if (!(t[i].isDigit() && t[i].unicode() < 128))
                return false;
            ++decimals;
        }
        // A trailing point, as in "12.", makes the text no number.
        if (decimals == 0)
            return false;
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString intPart =
        t.mid(intStart, dot < 0 ? n - intStart : dot - intStart).remove(QLatin1Char(','));
    // Leading zeros mark codes, so "007" stays text. "0.5" and "-0" pass because their integer
    // part is a single digit.
    if (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        return false;
    // Integers of more than ten digits, such as an 11-digit telephone number, stay text. With a
    // decimal point only the 15-digit limit below applies.
    if (!point && intPart.size() > 10)
        return false;
    // A double keeps about 15 significant digits, so longer figures stay text rather than lose
    // digits.
    if (intPart.size() + decimals > 15)
        return false;
    bool ok = false;
    const double v = QString(t).remove(QLatin1Char(',')).toDouble(&ok);
    if (!ok)
        return false;
    if (out)
        *out = {v, decimals, grouped};
    return true;
}

// Every workbook_add_format call adds a format that the workbook holds until workbook_close.
// Reusing one format per distinct look keeps their number small on large grids.
class Formats {
public:
    explicit Formats(lxw_workbook *wb) : wb_(wb) {}

    lxw_format *caption()
    {
        // Created once, on first use.
        if (!caption_) {
            caption_ = workbook_add_format(wb_);
            format_set_bold(caption_);
            format_set_align(caption_, LXW_ALIGN_CENTER);
            format_set_align(caption_, LXW_ALIGN_VERTICAL_CENTER);
            format_set_border(caption_, LXW_BORDER_THIN);
            format_set_bg_color(caption_, 0xF0F0F0);
        }
        return caption_;
    }

    // Text (decimals < 0) or number format of a cell, with its alignment, colours and font.
    lxw_format *cell(int decimals, bool grouped, Qt::Alignment align, const QColor &bg,
                     const QColor &fg = QColor(), bool bold = false, bool italic = false)
    {
        // Packs the properties into two 64-bit keys. The first holds decimals+1 in the low byte
        // (so text, -1, becomes 0), the grouped flag, the horizontal alignment bits, and the
        // background's validity and RGB. The second holds the text colour's RGB and validity and
        // the bold and italic flags.
        const quint64 key = (quint64(decimals + 1) & 0xFF) | (quint64(grouped) << 8) |
                            (quint64(align & Qt::AlignHorizontal_Mask) << 9) |
                            (quint64(bg.isValid()) << 24) | (quint64(bg.rgb() & 0xFFFFFF) << 25);
        const quint64 look = (quint64(fg.isValid()) << 24) | quint64(fg.rgb() & 0xFFFFFF) |
                             (quint64(bold) << 25) | (quint64(italic) << 26);
        if (lxw_format *f = cache_.value({key, look}))
            return f;
        lxw_format *f = workbook_add_format(wb_);
        format_set_border(f, LXW_BORDER_THIN);
        if (decimals >= 0) {
            // The mask follows the parsed form: grouped with 2 decimals gives "#,##0.00",
            // ungrouped with none gives "0", so Excel shows the figure as the grid did.
            QString mask = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
            if (decimals > 0)
                mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
            format_set_num_format(f, mask.toLatin1().constData());
        }
        // When several horizontal flags are set, right wins over centre and centre over left. With
        // no flag Excel's default alignment applies.
        if (align & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (align & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else if (align & Qt::AlignLeft)
            format_set_align(f, LXW_ALIGN_LEFT);
        if (bg.isValid())
            format_set_bg_color(f, static_cast<lxw_color_t>(bg.rgb() & 0xFFFFFF));
        if (fg.isValid())
            format_set_font_color(f, static_cast<lxw_color_t>(fg.rgb() & 0xFFFFFF));
        if (bold)
            format_set_bold(f);
        if (italic)
            format_set_italic(f);
        cache_.insert({key, look}, f);
        return f;
    }

private:
    lxw_workbook *wb_;
    lxw_format *caption_ = nullptr;
    QHash<QPair<quint64, quint64>, lxw_format *> cache_;
};

QString sheetNameFor(const QString &name)
{
    // Excel refuses these characters in sheet names and names longer than 31 characters.
    QString s = name.trimmed();
    for (QChar &c : s)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    // Leading apostrophes are stripped. A name that ends up empty, such as a blank one, becomes
    // "Sheet1".
    while (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    s = s.left(31);
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

QString errorText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

} // namespace

// Replaces characters that file names commonly refuse with "_". No extension is added here;
// ExportGridToExcel appends it.
QString ExportFileNameFromSheet(const QString &sheetName)
{
    QString s = sheetName;
    for (QChar &c : s)
        if (QStringLiteral("*/\\<>?\":|").contains(c))
            c = QLatin1Char('_');
    return s;
}

// Returns an empty string on success, else a message to show. The file at path is created even
// when writing fails part way.
QString WriteGridWorkbook(const DataGrid &grid, const QString &path, const QString &sheetName)
{
    // grid.rowCount() already includes the caption row, and header groups add one more row above
    // it.
    if (grid.rowCount() + (grid.headerGroups().isEmpty() ? 0 : 1) > kMaxExcelRows)
        return QStringLiteral("行数超过 Excel 的上限 %1").arg(kMaxExcelRows);
    const DataGridModel *model = grid.gridModel();

    std::vector<int> cols;
    for (int c = 0; c < grid.colCount(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        // Column 0 (row numbers) is kept even at width 0; it is given 30 pixels below.
        if (c > 0 && grid.colWidth(c) <= 0)
            continue; // a column of width 0 is as hidden as a hidden one
        cols.push_back(c);
    }
    // A column is written as numbers when every non-empty cell below the captions is one.
    std::vector<char> numeric(cols.size(), 0);
    for (size_t x = 0; x < cols.size(); ++x) {
        bool any = false;
        bool all = true;
        // The scan stops at the first non-number. A column that holds only blanks is written as
        // text, and a single text cell makes the whole column text.
        for (int r = 1; r < grid.rowCount() && all; ++r) {
            const QString &t = model->cellRef(cols[x], r);
            if (t.trimmed().isEmpty())
                continue;
            any = true;
            all = parseNumber(t, nullptr);
        }
        numeric[x] = any && all;
    }

    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // Constant-memory mode flushes each row to a temporary file in tmpdir once a later row is
    // started. Rows must therefore go out in ascending order, as the loops below write them. The
    // tmpdir byte array stays alive until the function returns.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    // ZIP64 lets the archive grow past the 4 GB limit of plain ZIP.
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb)
        return QStringLiteral("无法创建文件");
    const QByteArray sheet = sheetNameFor(sheetName).toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.constData());
    if (!ws) {
        // workbook_close also frees wb, so it is needed on this early return as well.
        workbook_close(wb);
        return QStringLiteral("无法创建工作表");
    }
    Formats formats(wb);
    for (size_t x = 0; x < cols.size(); ++x) {
        const int c = cols[x];
        const int width = c == 0 && grid.colWidth(0) <= 0 ? 30 : grid.colWidth(c);
        // Widths go by output column x, not by grid column, since skipped columns leave no gap.
        worksheet_set_column_pixels(ws, static_cast<lxw_col_t>(x), static_cast<lxw_col_t>(x),
                                    static_cast<uint32_t>(width), nullptr);
    }

    lxw_error err = LXW_NO_ERROR;
    // A grid with header groups has two caption rows: the groups' captions above the columns'.
    const lxw_row_t captionRow = grid.headerGroups().isEmpty() ? 0 : 1;
    for (size_t x = 0; x < cols.size() && !err && captionRow > 0; ++x) {
        const DataGrid::HeaderGroup *g = grid.headerGroupOf(cols[x]);
        // A group's caption goes only above the first column of each run of that group. The other
        // cells of row 0 are written blank but with the caption format, so the band keeps its
        // border and shading.
        const bool first = g && (x == 0 || grid.headerGroupOf(cols[x - 1]) != g);
        const QByteArray text = first ? g->caption.left(kMaxExcelText).toUtf8() : QByteArray();
        err = worksheet_write_string(ws, 0, static_cast<lxw_col_t>(x), text.constData(),
                                     formats.caption());
    }
    for (size_t x = 0; x < cols.size() && !err; ++x) {
        const QByteArray text = grid.cells(cols[x], 0).left(kMaxExcelText).toUtf8();
        err = worksheet_write_string(ws, captionRow, static_cast<lxw_col_t>(x), text.constData(),
                                     formats.caption());
    }
    // How the cells of a row without attributes of its own look, column by column.
    const bool hooks = model->hasLookHooks();
    std::vector<Qt::Alignment> plainAlign(cols.size(), Qt::AlignCenter);
    std::vector<QColor> plainBg(cols.size());
    for (size_t x = 0; x < cols.size(); ++x) {
        if (cols[x] > 0) {
            plainAlign[x] = model->plainAlignment(cols[x]);
            plainBg[x] = model->plainBackground(cols[x]);
        }
    }
    QByteArray buffer;
    for (int r = 1; r < grid.rowCount() && !err; ++r) {
        // With no hooks and no row attributes, every cell takes its column's precomputed look,
        // which spares per-cell lookups on long lists.
        const bool plain = !hooks && !model->rowHasAttrs(r);
        for (size_t x = 0; x < cols.size() && !err; ++x) {
            const int c = cols[x];
            const QString &t = model->cellRef(c, r);
            const Qt::Alignment align = c == 0  ? Qt::Alignment(Qt::AlignCenter)
                                        : plain ? plainAlign[x]
                                                : model->cellAlignment(c, r);
            const QColor bg = c == 0 ? QColor() : plain ? plainBg[x] : model->cellBackground(c, r);
            // The font and text colour a cell or its row was given (bold ranks, coloured
            // figures) go into the workbook as the grid shows them.
            QColor fg;
            bool bold = false;
            bool italic = false;
            // Data rows are read through model coordinates, row r-1 and column c-1. The footer is
            // not a model row, so its attributes come from cellAttrs directly.
            if (!plain && c > 0 && r <= model->lastDataRow()) {
                const QModelIndex index = model->index(r - 1, c - 1);
                const QVariant brush = model->data(index, Qt::ForegroundRole);
                if (brush.isValid())
                    fg = brush.value<QBrush>().color();
                const QVariant font = model->data(index, Qt::FontRole);
                if (font.isValid()) {
                    bold = font.value<QFont>().bold();
                    italic = font.value<QFont>().italic();
                }
            } else if (c > 0 && r == model->footerRow()) {
                const DataGridModel::CellAttrs a = model->cellAttrs(c, r);
                fg = a.foreground;
                bold = a.bold;
                italic = a.italic;
            }
            const auto xc = static_cast<lxw_col_t>(x);
            // Grid row 1 goes just below the captions; with header groups it lands on worksheet
            // row 2.
            const auto xr = static_cast<lxw_row_t>(r) + captionRow;
            // A blank cell is written only when it has a background, so the fill shows. Other
            // blank cells are left out entirely, borders included.
            if (t.trimmed().isEmpty()) {
                if (bg.isValid())
                    err = worksheet_write_blank(
                        ws, xr, xc, formats.cell(-1, false, align, bg, fg, bold, italic));
                continue;
            }
            Number num;
            // Parsed again here to get the value and its decimals for the number format.
            if (numeric[x] && parseNumber(t, &num)) {
                err = worksheet_write_number(
                    ws, xr, xc, num.value,
                    formats.cell(num.decimals, num.grouped, align, bg, fg, bold, italic));
            } else {
                // buffer holds the UTF-8 bytes through the write call and is reused across cells.
                buffer = t.left(kMaxExcelText).toUtf8();
                err = worksheet_write_string(ws, xr, xc, buffer.constData(),
                                             formats.cell(-1, false, align, bg, fg, bold, italic));
            }
        }
    }
    // Closing always runs, which writes the file and frees wb. A write error is reported ahead of
    // a close error.
    const lxw_error closeErr = workbook_close(wb);
    if (err)
        return errorText(err);
    if (closeErr)
        return errorText(closeErr);
    return QString();
}

ExportResult ExportGridToExcel(const DataGrid &grid, const TSAVEGRID &request, QWidget *owner)
{
    grid.completeRows(); // every row of a list still being read
    TSAVEGRID req = request;
    // When the request names no file, a save dialog proposes the program folder plus a name
    // derived from the sheet. An empty choice cancels.
    if (req.FILENAME.trimmed().isEmpty()) {
        QString proposed = ProgramFolder();
        if (!req.SHEETNAME.trimmed().isEmpty())
            proposed += ExportFileNameFromSheet(req.SHEETNAME.trimmed());
        const QString chosen =
            FileDialogs::getSaveFileName(owner, QStringLiteral("保存"), proposed,
                                         QStringLiteral("Excel文件（*.XLSX） (*.xlsx *.XLSX)"));
        if (chosen.trimmed().isEmpty())
            return ExportResult::Cancelled;
        req.FILENAME = chosen;
    }
    // The workbook is an .xlsx file: every spreadsheet program in use reads it.
    QString path = req.FILENAME.trimmed();
    // The check ignores case, and any other ending gets ".xlsx" appended, so "report.xls" becomes
    // "report.xls.xlsx".
    if (!path.toUpper().endsWith(QLatin1String(".XLSX")))
        path += QStringLiteral(".xlsx");

    const QFileInfo target(path);
    if (target.exists()) {
        QString question = QStringLiteral("File %s 文件已经存在，是否覆盖文件 ?");
        question.replace(QLatin1String("%s"), path);
        if (!Msg::ask(question, owner))
            return ExportResult::Declined;
    }

    // Written beside the target and renamed over it, so a failed export leaves the old file.
    QString failure;
    // Created in the target's folder so the final rename stays on one file system. QTemporaryFile
    // replaces the X's to make the name unique.
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.vorda-export-XXXXXX.xlsx"));
    if (!tmp.open()) {
        failure = tmp.errorString();
    } else {
        const QString tmpPath = tmp.fileName();
        // Closed so libxlsxwriter can write the file by its path. tmp still deletes the file on
        // destruction unless auto-removal is switched off.
        tmp.close();
        failure = WriteGridWorkbook(grid, tmpPath, req.SHEETNAME);
        if (failure.isEmpty()) {
            // QFile::rename does not overwrite an existing file, so the old file is removed first.
            if (target.exists() && !QFile::remove(path))
                failure = QStringLiteral("无法覆盖原文件");
            else if (!QFile::rename(tmpPath, path))
                failure = QStringLiteral("无法写入文件");
            else {
                tmp.setAutoRemove(false);
                // QTemporaryFile creates files readable only by their owner; this gives the
                // exported file ordinary permissions.
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther);
            }
        }
    }
    if (!failure.isEmpty()) {
        // A single message names the path and the reason, whichever step failed.
        Msg::error(QStringLiteral("导出失败：") + path + QStringLiteral("\n") + failure, owner);
        return ExportResult::Failed;
    }
    return ExportResult::Written;
}

} // namespace vorda
