// The workbook reader of the imports: sheet names in order, the used range wherever it starts,
// texts and numbers as the user sees them, dates, empty cells, both formats; and the files it
// must refuse with a clear reason (no workbook, a password, a truncated file, a huge range).

#include "WorkbookFixtures.h"

#include "base/SpreadsheetReader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vorda;
using namespace vorda::test;

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A sheet whose used range starts at C3: titles, a Chinese text, numbers, an empty cell.
std::vector<FixtureSheet> sampleSheets(bool withFormats)
{
    FixtureSheet first{s("客户资料"),
                       {
                           {2, 2, s("客户名称")},
                           {2, 3, s("条形码")},
                           {2, 4, s("数量")},
                           {2, 5, s("单价")},
                           {3, 2, s("上海宏达五金")},
                           {3, 3, 6901234567890.0},
                           {3, 4, 5.0},
                           {3, 5, 12.5, withFormats ? "0.00" : nullptr},
                           // row 4 holds only its last column; C4..E4 stay empty
                           {4, 5, 1234.5, withFormats ? "#,##0.00" : nullptr},
                           {5, 2, s("O'Brien & 张")},
                           {5, 4, -0.25},
                       }};
    FixtureSheet second{s("第二页"), {{0, 0, s("x")}}};
    FixtureSheet third{QStringLiteral("Sheet3"), {}};
    return {first, second, third};
}

class SpreadsheetReaderTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

// What every format must give for the sample sheet (formats aside).
void expectSample(const SheetRange &r, bool withFormats)
{
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.left, 2);
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.columns, 4);
    EXPECT_EQ(r.rows[0], (QStringList{s("客户名称"), s("条形码"), s("数量"), s("单价")}));
    EXPECT_EQ(r.rows[1][0], s("上海宏达五金"));
    EXPECT_EQ(r.rows[1][1], QStringLiteral("6901234567890")); // no exponent
    EXPECT_EQ(r.rows[1][2], QStringLiteral("5"));             // not "5.0"
    EXPECT_EQ(r.rows[1][3], withFormats ? QStringLiteral("12.50") : QStringLiteral("12.5"));
    EXPECT_EQ(r.rows[2],
              (QStringList{QString(), QString(), QString(),
                           withFormats ? QStringLiteral("1,234.50") : QStringLiteral("1234.5")}));
    EXPECT_EQ(r.rows[3][0], s("O'Brien & 张"));
    EXPECT_EQ(r.rows[3][2], QStringLiteral("-0.25"));
}

TEST_F(SpreadsheetReaderTest, BothFormatsGiveSheetsInOrderAndTheUsedRange)
{
    struct Case {
        const char *file;
        int kind; // 0 xls, 1 xlsx shared strings, 2 xlsx inline strings
    };
    for (const Case c :
         {Case{"a.xls", 0}, Case{"b.xlsx", 1}, Case{"c.xlsx", 2}, Case{"d-no-extension", 1}}) {
        SCOPED_TRACE(c.file);
        const bool formats = c.kind != 0;
        const auto sheets = sampleSheets(formats);
        ASSERT_TRUE(c.kind == 0 ? WriteXls(path(c.file), sheets)
                                : WriteXlsx(path(c.file), sheets, c.kind == 2));
        SpreadsheetReader reader;
        ASSERT_TRUE(reader.open(path(c.file))) << reader.errorText().toStdString();
        EXPECT_EQ(reader.sheetNames(), (QStringList{s("客户资料"), s("第二页"), "Sheet3"}));
        SheetRange r;
        ASSERT_TRUE(reader.read(0, r)) << reader.errorText().toStdString();
        expectSample(r, formats);
        ASSERT_TRUE(reader.read(1, r));
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.rows, (std::vector<QStringList>{{"x"}}));
        ASSERT_TRUE(reader.read(2, r));
        EXPECT_TRUE(r.isEmpty());
        EXPECT_FALSE(reader.read(3, r));
    }
}

TEST_F(SpreadsheetReaderTest, NumbersShowAsTheirFormatSays)
{
    struct Case {
        double value;
        const char *format;
        const char *shown;
    };
    const Case cases[] = {
        {5, "General", "5"},
        {6901234567890.0, "General", "6901234567890"},
        {0.1 + 0.2, "General", "0.3"},
        {1e20, "General", "100000000000000000000"},
        {3, "0.00", "3.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "#,##0", "-1,235"},
        {0.125, "0.0%", "12.5%"},
        {-0.001, "0.00", "0.00"},
        {45356, "yyyy-mm-dd", "2024-03-05"},
        {45356.75, "yyyy/m/d h:mm", "2024-03-05 18:00:00"},
        {0.5, "hh:mm:ss", "12:00:00"},
        {45356, "[$-804]yyyy\"年\"m\"月\"d\"日\"", "2024-03-05"},
        {12, "\"第\"0\"号\"", "12"},
        {7, "@", "7"},
        // Codes kept with their leading zeros.
        {124, "00000", "00124"},
        {124, "000000", "000124"},
        {-7, "000", "-007"},
        {3.5, "000.00", "003.50"},
        {123456, "00000", "123456"},
        // Elapsed times count on past a day; clock times do not.
        {1.5, "[h]:mm", "36:00"},
        {1.5 + 75.0 / 86400, "[h]:mm:ss", "36:01:15"},
        {0.0625, "[mm]:ss", "90:00"},
        {0.75, "h:mm", "18:00:00"},
        // Fractions as the sheet shows them.
        {1.5, "# ?/?", "1 1/2"},
        {0.75, "# ?/?", "3/4"},
        {2, "# ?/?", "2"},
        {1.5, "?/?", "3/2"},
        {3.14159,
         "# ?"
         "?/??",
         "3 14/99"}, // written apart: "??/" reads as a trigraph
        {0.3, "# ?/8", "2/8"},
        {-1.25, "# ?/?", "-1 1/4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(SpreadsheetNumberText(c.value, QLatin1String(c.format)), s(c.shown));
    }
    // The 1904 date system counts from 1904-01-01.
    EXPECT_EQ(SpreadsheetNumberText(0, QStringLiteral("yyyy-mm-dd"), true),
              QStringLiteral("1904-01-01"));
}

TEST_F(SpreadsheetReaderTest, DatesOfAnXlsxComeAsIsoDates)
{
    ASSERT_TRUE(WriteXlsx(
        path("d.xlsx"),
        {{QStringLiteral("S"),
          {{0, 0, s("日期")}, {1, 0, 45356.0, "date"}, {2, 0, 45356.5, "yyyy-mm-dd hh:mm"}}}}));
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.open(path("d.xlsx")));
    SheetRange r;
    ASSERT_TRUE(reader.read(0, r));
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[1][0], QStringLiteral("2024-03-05"));
    EXPECT_EQ(r.rows[2][0], QStringLiteral("2024-03-05 12:00:00"));
}

// What the user sees in the sheet is what the import gets: codes with their leading zeros,
// elapsed times and fractions as shown; a formula kept without its result (as programs that do
// not calculate write them) says so instead of passing for an empty cell.
TEST_F(SpreadsheetReaderTest, CellsReadAsTheUserSeesThemOrSayWhyNot)
{
    ASSERT_TRUE(WriteXlsx(path("f.xlsx"), {{QStringLiteral("S"),
                                            {{0, 0, 124.0, "00000"},
                                             {0, 1, 124.0, "000000"},
                                             {0, 2, 1.5, "[h]:mm"},
                                             {0, 3, 1.5, "# ?/?"},
                                             {1, 0, s("螺丝")},
                                             {1, 1, QStringLiteral("=A1*2"), "formula"},
                                             {1, 2, QStringLiteral("=\"x\"&\"\""), "formula"}}}}));
    ASSERT_TRUE(DropFormulaResults(path("f.xlsx")));
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.open(path("f.xlsx"))) << reader.errorText().toStdString();
    SheetRange r;
    ASSERT_TRUE(reader.read(0, r)) << reader.errorText().toStdString();
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0], (QStringList{"00124", "000124", "36:00", "1 1/2"}));
    EXPECT_EQ(r.rows[1][0], s("螺丝"));
    EXPECT_EQ(r.rows[1][1], QString::fromUtf8(kFormulaWithoutValueText));
    EXPECT_EQ(r.rows[1][2], QString::fromUtf8(kFormulaWithoutValueText));
}

TEST_F(SpreadsheetReaderTest, BadFilesAreRefusedWithTheirReason)
{
    ASSERT_TRUE(WriteXlsx(path("good.xlsx"), sampleSheets(true)));
    ASSERT_TRUE(WriteXls(path("good.xls"), sampleSheets(false)));
    QFile good(path("good.xlsx"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray xlsx = good.readAll();
    QFile goodXls(path("good.xls"));
    ASSERT_TRUE(goodXls.open(QIODevice::ReadOnly));
    const QByteArray xls = goodXls.readAll();

    ASSERT_TRUE(WriteFile(path("text.xls"), "name,phone\nA,1\n"));
    ASSERT_TRUE(WriteFile(path("empty.xlsx"), QByteArray()));
    ASSERT_TRUE(WriteFile(path("cut.xlsx"), xlsx.left(xlsx.size() / 2)));
    ASSERT_TRUE(WriteFile(path("cut.xls"), xls.left(1200)));
    // Excel keeps a workbook with a password as an encrypted package in a compound file.
    ASSERT_TRUE(WriteFile(path("locked.xlsx"),
                          CompoundFile(QStringLiteral("EncryptedPackage"), QByteArray(5000, 'x'))));
    // A zip archive that holds no workbook.
    {
        QByteArray zipBytes = xlsx;
        zipBytes.replace("xl/workbook.xml", "xl/workbooq.xml");
        ASSERT_TRUE(WriteFile(path("noworkbook.xlsx"), zipBytes));
    }

    struct Case {
        const char *file;
        const char *reason;
    };
    const Case cases[] = {
        {"missing.xlsx", "文件不存在："},
        {"text.xls", "此文件不是EXCEL工作簿。"},
        {"empty.xlsx", "此文件不是EXCEL工作簿。"},
        {"cut.xlsx", "此EXCEL文件已损坏或不完整，无法读取。"},
        {"cut.xls", "此EXCEL文件已损坏或不完整，无法读取。"},
        {"locked.xlsx", "此EXCEL文件设有密码保护，请先在EXCEL中取消密码后再导入。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        SpreadsheetReader reader;
        EXPECT_FALSE(reader.open(path(c.file)));
        EXPECT_TRUE(reader.errorText().startsWith(s(c.reason))) << reader.errorText().toStdString();
        EXPECT_TRUE(reader.sheetNames().isEmpty());
    }
    // The altered archive fails its checks or has no workbook; either way it is refused.
    SpreadsheetReader reader;
    EXPECT_FALSE(reader.open(path("noworkbook.xlsx")));
    EXPECT_FALSE(reader.errorText().isEmpty());
}

TEST_F(SpreadsheetReaderTest, LargeSheetsAreReadWithProgressAndHugeRangesRefused)
{
    // 100,000 rows of three columns, as the program's export writes them.
    FixtureSheet big{QStringLiteral("Big"), {}};
    big.cells.reserve(300000);
    for (int r = 0; r < 100000; ++r) {
        big.cells.push_back({r, 0, QStringLiteral("客户%1").arg(r)});
        big.cells.push_back({r, 1, static_cast<double>(r)});
        big.cells.push_back({r, 2, QStringLiteral("x")});
    }
    ASSERT_TRUE(WriteXlsx(path("big.xlsx"), {big}, true));
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.open(path("big.xlsx")));
    SheetRange r;
    int reports = 0;
    int lastReport = 0;
    ASSERT_TRUE(reader.read(0, r, [&](int rows) {
        ++reports;
        lastReport = rows;
        return true;
    }));
    ASSERT_EQ(r.rows.size(), 100000u);
    EXPECT_EQ(r.rows[99999][0], QStringLiteral("客户99999"));
    EXPECT_EQ(r.rows[99999][1], QStringLiteral("99999"));
    EXPECT_GT(reports, 10);
    EXPECT_GE(lastReport, 99000);

    // Stopping through the progress callback gives no range.
    EXPECT_FALSE(reader.read(0, r, [](int) { return false; }));
    EXPECT_EQ(reader.errorText(), QStringLiteral("已取消"));

    // Two cells a million rows and the whole width apart span more cells than are read.
    ASSERT_TRUE(WriteXlsx(path("sparse.xlsx"),
                          {{QStringLiteral("S"), {{0, 0, s("a")}, {1000000, 16000, s("b")}}}}));
    SpreadsheetReader sparse;
    ASSERT_TRUE(sparse.open(path("sparse.xlsx")));
    EXPECT_FALSE(sparse.read(0, r));
    EXPECT_TRUE(sparse.errorText().startsWith(s("工作表太大")));
}

} // namespace
