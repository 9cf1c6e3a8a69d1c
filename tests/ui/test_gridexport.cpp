// Excel export of a grid, read back from the .xlsx package.

#include "TestDb.h"

#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/Msg.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <zip.h>

using namespace vorda;
using vorda::test::TempProgramFolder;

namespace {

// One cell read back from the sheet: its text, and whether the sheet stores it as a number (no
// type attribute, or type "n").
struct Cell {
    QString text;
    bool number = false;
};

// ok is set only from the worksheet reader's error state. cells is keyed by reference such as
// "B3", so absent cells are simply missing keys.
struct Workbook {
    bool ok = false;
    QStringList sheets;
    QMap<QString, Cell> cells; // by reference, "B3"
    // The text of every cell in reference order. The tests use it to check that a hidden caption
    // or value appears nowhere in the sheet.
    QStringList texts() const
    {
        QStringList out;
        for (const Cell &c : cells)
            out << c.text;
        return out;
    }
};

// Returns the whole entry, or an empty array when the entry is missing, cannot be opened, or is
// read short. An empty result never passes as partial data.
QByteArray readEntry(zip_t *z, const char *name)
{
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0)
        return {};
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        return {};
    // The buffer is sized from the stat before the read, so one zip_fread fills it when the entry
    // is intact.
    QByteArray data(static_cast<qsizetype>(st.size), '\0');
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    return n == static_cast<zip_int64_t>(st.size) ? data : QByteArray();
}

// Reads the first sheet of an .xlsx file: inline or shared strings, numbers.
Workbook readWorkbook(const QString &path)
{
    Workbook wb;
    int err = 0;
    // If the archive does not open, the workbook comes back with ok still false.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return wb;
    QStringList shared;
    {
        // Every "t" element is appended in document order, so the number in a shared cell's "v"
        // indexes this list. For example, t="s" with v="0" reads shared[0].
        QXmlStreamReader x(readEntry(z, "xl/sharedStrings.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
                shared << x.readElementText();
    }
    {
        // Sheet names are collected in workbook order, so a file with a single sheet yields a
        // one-element list.
        QXmlStreamReader x(readEntry(z, "xl/workbook.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement &&
                x.name() == QLatin1String("sheet"))
                wb.sheets << x.attributes().value("name").toString();
    }
    QXmlStreamReader x(readEntry(z, "xl/worksheets/sheet1.xml"));
    // ref and type hold the attributes of the latest "c" element until its "v" or inline "t" child
    // arrives.
    QString ref;
    QString type;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            // An out-of-range index reads as an empty string, because QStringList::value does not
            // fail on a bad index.
            if (type == QLatin1String("s"))
                wb.cells[ref] = {shared.value(v.toInt()), false};
            else
                wb.cells[ref] = {v, type.isEmpty() || type == QLatin1String("n")};
        } else if (x.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            wb.cells[ref] = {x.readElementText(), false};
        }
    }
    zip_close(z);
    wb.ok = !x.hasError();
    return wb;
}

// 名称 | 数量 | (hidden) 隐藏 | 编码 | (width 0) 内码, two data rows and a footer.
void fillGrid(DataGrid &g)
{
    // Column 0 carries the row numbers, and columns 1 to 5 carry the data. Row 0 holds the
    // captions and row 3 the footer.
    g.setColCount(6);
    g.setRowCount(4);
    const QStringList captions{"名称", "数量", "隐藏", "编码", "内码"};
    for (int c = 1; c <= 5; ++c)
        g.setCells(c, 0, captions[c - 1]);
    const QStringList rows[] = {{"螺丝 M6", "1,234.50", "秘密", "007", "11"},
                                {"开关", "10", "秘密", "12", "12"}};
    for (int r = 1; r <= 2; ++r) {
        g.setCells(0, r, QString::number(r));
        for (int c = 1; c <= 5; ++c)
            g.setCells(c, r, rows[r - 1][c - 1]);
    }
    // Column 3 is hidden and column 5 has width 0, and the export must drop both.
    g.hideColumn(3);
    g.setColWidth(5, 0);
    g.setFooterVisible(true);
    g.setCells(1, 3, "合计");
    // The footer sums column 2: 1234.5 + 10 = 1244.5.
    g.setFooterSum(2);
}

class GridExportTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder. msgs and dialogs record the messages and save dialogs the
    // export raises, and they hand back the answers that the test scripts with answer().
    QTemporaryDir dir;
    DataGrid grid;
    Msg::Script msgs;
    FileDialogs::Script dialogs;
    void SetUp() override { fillGrid(grid); }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
};

} // namespace

TEST_F(GridExportTest, TheSheetHoldsCaptionsRowNumbersAndValuesButNoHiddenColumns)
{
    // The name is given without an extension, and the file is written with ".xlsx" added.
    const ExportResult result = ExportGridToExcel(grid, {path("客户清单"), "客户清单"});
    ASSERT_EQ(result, ExportResult::Written);
    EXPECT_TRUE(dialogs.titles().isEmpty()); // a file name given: no dialog
    EXPECT_TRUE(msgs.records().empty());
    const Workbook wb = readWorkbook(path("客户清单.xlsx"));
    ASSERT_TRUE(wb.ok);
    EXPECT_EQ(wb.sheets, QStringList{"客户清单"});

    // Captions in row 1, the row-number column first.
    EXPECT_EQ(wb.cells.value("B1").text, "名称");
    EXPECT_EQ(wb.cells.value("C1").text, "数量");
    EXPECT_EQ(wb.cells.value("D1").text, "编码");
    // Only columns A to D exist, because the hidden column and the zero-width column were left
    // out.
    EXPECT_FALSE(wb.cells.contains("E1"));
    EXPECT_FALSE(wb.texts().contains("隐藏"));
    EXPECT_FALSE(wb.texts().contains("秘密"));
    EXPECT_FALSE(wb.texts().contains("内码"));

    EXPECT_EQ(wb.cells.value("A2").text, "1");
    EXPECT_TRUE(wb.cells.value("A2").number);
    EXPECT_EQ(wb.cells.value("B2").text, "螺丝 M6");
    EXPECT_FALSE(wb.cells.value("B2").number);
    // The grouping comma in "1,234.50" is parsed away, and the cell is written as the number
    // 1234.5.
    EXPECT_DOUBLE_EQ(wb.cells.value("C2").text.toDouble(), 1234.5);
    EXPECT_TRUE(wb.cells.value("C2").number);
    EXPECT_TRUE(wb.cells.value("C3").number);
    // A code with a leading zero keeps its zero: the column stays text.
    EXPECT_EQ(wb.cells.value("D2").text, "007");
    EXPECT_FALSE(wb.cells.value("D2").number);
    EXPECT_EQ(wb.cells.value("D3").text, "12");
    EXPECT_FALSE(wb.cells.value("D3").number);
    // The footer row comes last.
    EXPECT_EQ(wb.cells.value("B4").text, "合计");
    EXPECT_DOUBLE_EQ(wb.cells.value("C4").text.toDouble(), 1244.5);
}

TEST_F(GridExportTest, TheSaveDialogProposesTheSheetNameAndCancelWritesNothing)
{
    TempProgramFolder folder;
    dialogs.answer(QString()); // cancel
    // The proposed file name replaces ':' and '/' with '_' and sits in the program folder. An
    // empty answer counts as cancel, and then no file, not even a hidden one, is written.
    EXPECT_EQ(ExportGridToExcel(grid, {"", "客户:清单/2024"}), ExportResult::Cancelled);
    ASSERT_EQ(dialogs.titles(), QStringList{"保存"});
    EXPECT_EQ(dialogs.dirs().value(0), folder.path() + "客户_清单_2024");
    EXPECT_TRUE(
        QDir(folder.path()).entryList({"*.xlsx", ".*xlsx"}, QDir::Files | QDir::Hidden).isEmpty());

    dialogs.answer(path("list"));
    // A file name made only of spaces counts as none, so the dialog opens. With no sheet name the
    // dialog starts at the folder itself, and the sheet is named "Sheet1".
    EXPECT_EQ(ExportGridToExcel(grid, {"  ", ""}), ExportResult::Written);
    EXPECT_EQ(dialogs.dirs().value(1), folder.path()); // no sheet name: just the folder
    EXPECT_TRUE(QFile::exists(path("list.xlsx")));
    const Workbook wb = readWorkbook(path("list.xlsx"));
    EXPECT_EQ(wb.sheets, QStringList{"Sheet1"});
}

TEST_F(GridExportTest, FileNamesGetTheWorkbookExtensionOnce)
{
    struct Case {
        QString typed;
        QString written;
    };
    const Case cases[] = {
        {"a", "a.xlsx"}, {"b.XLSX", "b.XLSX"}, {"c.xlsx", "c.xlsx"}, {"d.xls", "d.xls.xlsx"}};
    for (const Case &c : cases) {
        EXPECT_EQ(ExportGridToExcel(grid, {path(c.typed), "x"}), ExportResult::Written) << c.typed;
        EXPECT_TRUE(QFile::exists(path(c.written))) << c.typed;
    }
    // Nothing is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_F(GridExportTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    const QString target = path("old.xlsx");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // Declining the overwrite prompt must leave the old bytes untouched.
    msgs.answer(false);
    EXPECT_EQ(ExportGridToExcel(grid, {target, "s"}), ExportResult::Declined);
    EXPECT_EQ(msgs.lastText(), "File " + target + " 文件已经存在，是否覆盖文件 ?");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
    f.close();

    msgs.answer(true);
    EXPECT_EQ(ExportGridToExcel(grid, {target, "s"}), ExportResult::Written);
    EXPECT_TRUE(readWorkbook(target).ok);
    EXPECT_EQ(readWorkbook(target).cells.value("B1").text, "名称");
}

TEST_F(GridExportTest, AFileThatCannotBeWrittenIsReportedNotPretended)
{
    const QString target = path("missing/folder/out.xlsx");
    // When the parent folder is missing, the result is Failed with exactly one error message, and
    // no file appears.
    EXPECT_EQ(ExportGridToExcel(grid, {target, "s"}), ExportResult::Failed);
    ASSERT_EQ(msgs.records().size(), 1u);
    EXPECT_EQ(msgs.records()[0].kind, Msg::Kind::Error);
    EXPECT_TRUE(msgs.lastText().startsWith("导出失败：" + target));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(GridExportTest, HeaderGroupsAreWrittenAsACaptionRowAboveTheCaptions)
{
    // A group spanning columns 1 and 2 adds a row above the captions. Every later row moves down
    // by one, so the footer lands on row 5.
    grid.setHeaderGroup(1, 2, "本期");
    ASSERT_EQ(ExportGridToExcel(grid, {path("分组"), "分组"}), ExportResult::Written);
    const Workbook wb = readWorkbook(path("分组.xlsx"));
    ASSERT_TRUE(wb.ok);
    EXPECT_EQ(wb.cells.value("B1").text, "本期");
    EXPECT_TRUE(wb.cells.value("C1").text.isEmpty());
    EXPECT_EQ(wb.cells.value("B2").text, "名称");
    EXPECT_EQ(wb.cells.value("C2").text, "数量");
    EXPECT_EQ(wb.cells.value("B3").text, "螺丝 M6");
    EXPECT_EQ(wb.cells.value("B5").text, "合计");
}
