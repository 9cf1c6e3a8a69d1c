// How a report grid is filled from rows: shape, row numbers, totals of the cells as shown,
// the looks of rows and cells, and how the export keeps them.
#include "base/RowReader.h"
#include "base/SysParas.h"
#include "reports/frmreportbase.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/GridExport.h"

#include <QFile>
#include <QFont>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "support/TestDb.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <functional>

using namespace vorda;

namespace {

using C = ReportGridColumn;

using Fill = void (*)(DataGrid &, const std::vector<ReportGridColumn> &, int,
                      const std::function<void(const std::function<void(ReportRow &&)> &)> &);

// The row fill with its default total caption.
void fillFormatted(DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
                   const std::function<void(const std::function<void(ReportRow &&)> &)> &rows)
{
    FillReportGrid(grid, columns, labelColumn, rows);
}

void fillOnDemand(DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
                  const std::function<void(const std::function<void(ReportRow &&)> &)> &rows)
{
    FillReportGridOnDemand(grid, columns, labelColumn, rows);
}

// The fill that formats every cell at once, and the one that keeps the rows and formats a cell
// when it is asked for: both must show the same grid.
const struct {
    const char *name;
    Fill fill;
} kFills[] = {{"formatted", &fillFormatted}, {"on demand", &fillOnDemand}};

void fill(DataGrid &grid, const std::vector<ReportGridColumn> &columns,
          const std::vector<ReportRow> &rows, Fill with = &fillFormatted)
{
    SetReportGridHeader(grid, columns);
    with(grid, columns, 1, [&](const auto &row) {
        for (ReportRow r : rows)
            row(std::move(r));
    });
}

} // namespace

TEST(ReportFill, TotalsAddUpTheFiguresAsShownWithTheTotalDecimals)
{
    SysParas.qtyround = QStringLiteral("#0.00");
    SysParas.priceround = QStringLiteral("#0.00");
    SysParas.jineround = QStringLiteral("#,##0.00");
    const std::vector<ReportGridColumn> columns = {{QStringLiteral("名称")},
                                                   {QStringLiteral("数量"), C::Qty, true},
                                                   {QStringLiteral("单价"), C::Price},
                                                   {QStringLiteral("金额"), C::Amount, true}};
    for (const auto &with : kFills) {
        SCOPED_TRACE(with.name);
        DataGrid grid;
        // Three quantities that each show as 0.00 add up to the 0.000 shown, not to 0.012; the
        // amounts are read back without their thousands separators.
        fill(grid, columns,
             {{{QStringLiteral("a"), 0.004, 1.0, 1234.5}, 1},
              {{QStringLiteral("b"), 0.004, 2.0, 1000.0}, 2},
              {{QStringLiteral("c"), 0.004, 3.0, 0.5}, 1}},
             with.fill);
        ASSERT_EQ(grid.rowCount(), 3 + 2);
        EXPECT_EQ(grid.cells(0, 3), QStringLiteral("3"));
        EXPECT_EQ(grid.cells(2, 1), QStringLiteral("0.00"));
        EXPECT_EQ(grid.cells(4, 1), QStringLiteral("1,234.50"));
        const int footer = grid.footerRow();
        EXPECT_EQ(footer, 4);
        EXPECT_EQ(grid.cells(1, footer), QStringLiteral("合计"));
        EXPECT_EQ(grid.cells(2, footer), QStringLiteral("0.000"));
        EXPECT_EQ(grid.cells(3, footer), QString()); // not summed
        EXPECT_EQ(grid.cells(4, footer), QStringLiteral("2235.000"));
        EXPECT_EQ(grid.rowKey(2), 2);

        // No rows: header, one empty row, the total row; a later fill starts afresh.
        fill(grid, columns, {}, with.fill);
        EXPECT_EQ(grid.rowCount(), 3);
        EXPECT_EQ(grid.cells(1, 1), QString());
        EXPECT_EQ(grid.cells(2, 2), QStringLiteral("0.000"));
    }
}

TEST(ReportFill, LinesFilledOnDemandShowWhatTheFormattedFillShows)
{
    SysParas.qtyround = QStringLiteral("#0.00");
    SysParas.priceround = QStringLiteral("#,##0.000");
    SysParas.jineround = QStringLiteral("#,##0.00");
    const std::vector<ReportGridColumn> columns = {{QStringLiteral("名称")},
                                                   {QStringLiteral("日期"), C::Centred},
                                                   {QStringLiteral("数量"), C::Qty, true},
                                                   {QStringLiteral("单价"), C::Price, true},
                                                   {QStringLiteral("金额"), C::Amount, true},
                                                   {QStringLiteral("件数"), C::Plain, true},
                                                   {QStringLiteral("明细"), C::Button},
                                                   {QStringLiteral("备注")}};
    // Halves that a binary fraction puts just below or above the half (1.005, 2.675, 1.115),
    // negatives, large figures, zero, a figure with more digits than any mask, texts of wide
    // characters, blanks and a number given as text; a row shorter than the columns.
    std::vector<ReportRow> rows = {
        {{QStringLiteral("甲公司"), QStringLiteral("2026-03-01"), 1.005, 2.6755, 1.115, 2.5,
          QString(), QStringLiteral("备注很长很长的文字")},
         1},
        {{QStringLiteral(" b "), QStringLiteral("2026-03-02"), -1.005, -0.0005, -2.675, 0.0,
          QString(), QString()},
         2},
        {{QStringLiteral("c"), QStringLiteral("2026-03-03"), 123456789.125, 1e-7, 98765432.105, 6.0,
          QString(), QStringLiteral("12")},
         1},
        {{QString(), QString(), 0.0, 0.0, 0.0, 1.0 / 3.0, QString(), QString()}, 0},
        {{QStringLiteral("短行"), 7}, 2},
        // Figures a report gives as texts or leaves without a value, in a row counted in the
        // total and in one that is not (nor numbered).
        {{QStringLiteral("给定"), QString(), QStringLiteral("1,234.50"), QVariant(),
          QStringLiteral("-2.5"), QStringLiteral("7"), QString(), QString()},
         0},
    };
    ReportRow subtotal{{QStringLiteral("小计"), QString(), QStringLiteral("12.00"), QVariant(),
                        QStringLiteral("99,999.00"), QVariant(), QString(), QString()}};
    subtotal.numbered = false;
    subtotal.inTotal = false;
    rows.push_back(std::move(subtotal));
    // No value at all in the figure columns: empty cells, counted in no total.
    rows.push_back({{QStringLiteral("无值"), QString(), QVariant(), QVariant(), QVariant(),
                     QVariant(), QString(), QString()},
                    1});
    // A row with a look of its own: its colour, bold, and one cell's colours and alignment.
    ReportRow styled{{QStringLiteral("小计"), QString(), 1.0, 2.0, 3.0, 1.0, QString(), QString()},
                     0};
    styled.bold = true;
    styled.background = Rgb{255, 128, 255};
    styled.cellStyles.push_back(
        {.column = 4, .italic = true, .foreground = Rgb{255, 0, 0}, .alignment = Qt::AlignCenter});
    rows.push_back(styled);
    for (int i = 0; i < 300; ++i) // more lines than the width fit measures of a column
        rows.push_back(
            {{QStringLiteral("行%1").arg(i), QStringLiteral("2026-03-04"), i * 0.125, i * 1.0005,
              i * 10.005, i % 7 * 0.5, QString(), QString(i % 50, QLatin1Char('x'))},
             i % 3});
    DataGrid formatted, onDemand;
    fill(formatted, columns, rows, &fillFormatted);
    fill(onDemand, columns, rows, &fillOnDemand);
    ASSERT_EQ(onDemand.rowCount(), formatted.rowCount());
    ASSERT_EQ(onDemand.colCount(), formatted.colCount());
    for (int r = 0; r < formatted.rowCount(); ++r) {
        for (int c = 0; c < formatted.colCount(); ++c)
            EXPECT_EQ(onDemand.cells(c, r), formatted.cells(c, r)) << c << "," << r;
        if (r >= 1 && r <= formatted.lastDataRow()) {
            EXPECT_EQ(onDemand.rowKey(r), formatted.rowKey(r)) << r;
            EXPECT_EQ(onDemand.rowColor(r), formatted.rowColor(r)) << r;
            for (int c = 1; c < formatted.colCount(); ++c) {
                const auto want = formatted.gridModel()->cellAttrs(c, r);
                const auto got = onDemand.gridModel()->cellAttrs(c, r);
                EXPECT_EQ(got.bold, want.bold) << c << "," << r;
                EXPECT_EQ(got.italic, want.italic) << c << "," << r;
                EXPECT_EQ(got.foreground, want.foreground) << c << "," << r;
                EXPECT_EQ(got.alignment, want.alignment) << c << "," << r;
            }
        }
    }
    const int styledRow = static_cast<int>(rows.size()) - 300;
    EXPECT_EQ(onDemand.cells(1, styledRow), QStringLiteral("小计"));
    EXPECT_EQ(onDemand.rowColor(styledRow), QColor(255, 128, 255));
    EXPECT_EQ(onDemand.gridModel()->cellAttrs(5, styledRow).foreground, QColor(255, 0, 0));
    EXPECT_EQ(onDemand.cells(3, styledRow - 1), QString()) << "no value, no figure";
    for (int c = 0; c < formatted.colCount(); ++c)
        EXPECT_EQ(onDemand.colWidth(c), formatted.colWidth(c)) << c;
}

// Lines read straight from a statement (texts as the engine holds them, figures as numbers, NULL
// as 0) show what the row fill shows of the same values, on either engine: texts of wide and
// Latin characters with blanks, dates, NULLs, figures of every kind of column; the columns fit
// as wide; they sort as the row fill's sort, and the next fill lists them in the statement's
// order again.
TEST(ReportFill, LinesReadFromAStatementShowWhatTheRowFillShows)
{
    SysParas.qtyround = QStringLiteral("#0.00");
    SysParas.priceround = QStringLiteral("#,##0.000");
    SysParas.jineround = QStringLiteral("#,##0.00");
    const std::vector<ReportGridColumn> columns = {
        {QStringLiteral("ID"), C::Text, false, true}, {QStringLiteral("名称")},
        {QStringLiteral("日期"), C::Centred},         {QStringLiteral("数量"), C::Qty, true},
        {QStringLiteral("单价"), C::Price, true},     {QStringLiteral("金额"), C::Amount, true},
        {QStringLiteral("件数"), C::Plain, true},     {QStringLiteral("备注")}};
    const QVariant none = QVariant(QMetaType::fromType<QString>()); // NULL
    std::vector<QVariantList> values = {
        {QStringLiteral("甲公司"), QStringLiteral("2026-03-01"), 1.005, 2.6755, 1.115, 2.5,
         QStringLiteral("备注很长很长的文字")},
        {QStringLiteral(" b "), QStringLiteral("2026-03-02"), -1.005, -0.0005, -2.675, 0.0,
         QString()},
        {none, none, 123456789.125, 1e-7, 98765432.105, 1.0 / 3.0, QStringLiteral("𠀋 wide")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("2026-03-03"), none, none,
         none, none, QStringLiteral("12")},
        {QStringLiteral("Ünïcödé"), QStringLiteral("2026-03-04"), 6.0, 0.0, 0.1 + 0.2, 10.3 - 4.1,
         none},
    };
    for (int i = 0; i < 300; ++i) // more lines than the width fit measures of a column
        values.push_back({QStringLiteral("行%1").arg(i),
                          QStringLiteral("2026-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                          i * 0.125, i * 1.0005, i * 10.005, i % 7 * 0.5,
                          QString(i % 50, QChar(i % 2 ? u'x' : u'宽'))});

    test::TestDatabase database;
    const std::unique_ptr<Db> db = database.connect();
    db->exec(QStringLiteral("create table t_line (fid integer, fname varchar(60), fdate date, "
                            "fqty float, fprice float, famount float, fcount float, "
                            "fmemo varchar(200))"));
    std::vector<ReportRow> rows;
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariantList &v = values[i];
        db->exec(QStringLiteral("insert into t_line values (?, ?, ?, ?, ?, ?, ?, ?)"),
                 Params{int(i + 1)} + Params(v.begin(), v.end()));
        ReportRow row{{QString::number(i + 1)}};
        for (int c = 0; c < v.size(); ++c) {
            const bool figure = c >= 2 && c <= 5;
            row.cells.push_back(figure ? QVariant(v[c].toDouble()) : QVariant(v[c].toString()));
        }
        rows.push_back(std::move(row));
    }
    const auto readLines = [&](DataGrid &grid) {
        SetReportGridHeader(grid, columns);
        FillReportGridFromLines(grid, columns, 2, [&](const auto &line) {
            EachRow(*db, QStringLiteral("select * from t_line order by fid"), {}, line);
        });
    };
    DataGrid formatted, lines;
    SetReportGridHeader(formatted, columns);
    FillReportGrid(formatted, columns, 2, [&](const auto &row) {
        for (ReportRow r : rows)
            row(std::move(r));
    });
    readLines(lines);
    const auto expectSame = [&](const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(lines.rowCount(), formatted.rowCount());
        ASSERT_EQ(lines.colCount(), formatted.colCount());
        for (int r = 0; r < formatted.rowCount(); ++r)
            for (int c = 0; c < formatted.colCount(); ++c)
                EXPECT_EQ(lines.cells(c, r), formatted.cells(c, r)) << c << "," << r;
    };
    expectSame("filled");
    EXPECT_EQ(lines.cells(7, 1), QStringLiteral("2.5"));
    EXPECT_EQ(lines.cells(7, 2), QString());              // 0 is an empty cell
    EXPECT_EQ(lines.cells(4, 4), QStringLiteral("0.00")); // NULL as 0
    for (int c = 0; c < formatted.colCount(); ++c)
        EXPECT_EQ(lines.colWidth(c), formatted.colWidth(c)) << c;

    const struct {
        int col;
        Qt::SortOrder order;
    } sorts[] = {{7, Qt::DescendingOrder}, {2, Qt::AscendingOrder}, {4, Qt::AscendingOrder}};
    for (const auto &sort : sorts) {
        for (DataGrid *grid : {&formatted, &lines})
            grid->sortRows(sort.col, sort.order);
        expectSame("sorted");
    }
    EXPECT_NE(lines.cells(1, 1), QStringLiteral("1"));
    readLines(lines);
    EXPECT_EQ(lines.cells(1, 1), QStringLiteral("1"));
    EXPECT_EQ(lines.cells(2, 1), QStringLiteral("甲公司"));
}

namespace {

// The styles of the first sheet of an .xlsx file as the cells of a row use them: for each cell
// reference its text (shared strings resolved), whether its font is bold and its fill colour.
struct LookedCell {
    QString text;
    bool bold = false;
    QString fill; // "FFDCD9D3", empty for none
};

QByteArray zipEntry(zip_t *z, const char *name)
{
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0)
        return {};
    zip_file_t *f = zip_fopen(z, name, 0);
    QByteArray data(static_cast<qsizetype>(st.size), '\0');
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    return data;
}

QMap<QString, LookedCell> readLookedCells(const QString &path)
{
    QMap<QString, LookedCell> cells;
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return cells;
    QStringList shared;
    for (QXmlStreamReader x(zipEntry(z, "xl/sharedStrings.xml")); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
            shared << x.readElementText();
    std::vector<bool> boldFonts;
    QStringList fills;
    std::vector<std::pair<int, int>> xfs; // (font, fill)
    {
        QXmlStreamReader x(zipEntry(z, "xl/styles.xml"));
        QString section;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto name = x.name();
            if (name == QLatin1String("fonts") || name == QLatin1String("fills") ||
                name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs"))
                section = name.toString();
            else if (section == QLatin1String("fonts") && name == QLatin1String("font"))
                boldFonts.push_back(false);
            else if (section == QLatin1String("fonts") && name == QLatin1String("b"))
                boldFonts.back() = true;
            else if (section == QLatin1String("fills") && name == QLatin1String("fill"))
                fills << QString();
            else if (section == QLatin1String("fills") && name == QLatin1String("fgColor"))
                fills.back() = x.attributes().value("rgb").toString();
            else if (section == QLatin1String("cellXfs") && name == QLatin1String("xf"))
                xfs.emplace_back(x.attributes().value("fontId").toInt(),
                                 x.attributes().value("fillId").toInt());
        }
    }
    QXmlStreamReader x(zipEntry(z, "xl/worksheets/sheet1.xml"));
    QString ref;
    QString type;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
            const size_t s = x.attributes().value("s").toUInt();
            LookedCell &cell = cells[ref];
            if (s < xfs.size()) {
                const auto [font, fill] = xfs[s];
                cell.bold = font >= 0 && size_t(font) < boldFonts.size() && boldFonts[font];
                cell.fill = fills.value(fill);
            }
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            cells[ref].text = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (x.name() == QLatin1String("t")) {
            cells[ref].text = x.readElementText();
        }
    }
    zip_close(z);
    return cells;
}

const Rgb kSubtotal{220, 217, 211};

// 名称 | 数量 (分组 "本期") | 金额 (分组 "本期") | 备注: a customer's two lines, the subtotal row
// of the group, a bold line of the next customer.
std::vector<ReportGridColumn> lookColumns()
{
    std::vector<ReportGridColumn> columns = {{QStringLiteral("名称")},
                                             {QStringLiteral("数量"), C::Qty, true},
                                             {QStringLiteral("金额"), C::Amount, true},
                                             {QStringLiteral("备注"), C::Right}};
    columns[1].group = columns[2].group = QStringLiteral("本期");
    columns[2].zeroEmpty = true;
    return columns;
}

std::vector<ReportRow> lookRows()
{
    ReportRow subtotal{{QStringLiteral("小计"), 3.0, 0.0}};
    subtotal.numbered = false;
    subtotal.inTotal = false;
    subtotal.background = kSubtotal;
    subtotal.cellStyles.push_back({0, false, true, {}, {}, Qt::AlignCenter});
    ReportRow bold{{QStringLiteral("乙"), 5.0, 7.5, QStringLiteral("55.00%")}};
    bold.bold = true;
    return {{{QStringLiteral("甲"), 1.0, 10.0}},
            {{QStringLiteral(""), 2.0, -10.0}},
            std::move(subtotal),
            std::move(bold)};
}

} // namespace

// The fits remember the advances they have measured: a grid in another font is fitted to the
// widths in its own font, and a grid in the first font again to the first widths.
TEST(ReportFill, ColumnsFitTheTextsInTheGridsOwnFont)
{
    const std::vector<ReportGridColumn> columns = {{QStringLiteral("名称")},
                                                   {QStringLiteral("件数"), C::Plain, true}};
    const std::vector<ReportRow> rows = {
        {{QStringLiteral("很长很长的客户名称甲乙丙"), 123456.5}, 1},
        {{QStringLiteral("b"), 2.0}, 1},
    };
    for (const auto &f : kFills) {
        DataGrid small, large, again;
        QFont font = small.font();
        font.setPixelSize(12);
        small.setFont(font);
        again.setFont(font);
        font.setPixelSize(36);
        large.setFont(font);
        fill(small, columns, rows, f.fill);
        fill(large, columns, rows, f.fill);
        fill(again, columns, rows, f.fill);
        for (int c = 1; c <= 2; ++c) {
            EXPECT_GT(large.colWidth(c), small.colWidth(c) + 20) << f.name << " " << c;
            EXPECT_EQ(again.colWidth(c), small.colWidth(c)) << f.name << " " << c;
        }
    }
}

TEST(ReportFill, SubtotalRowsKeepTheirLookStayOutOfTheTotalAndSkipTheirNumber)
{
    SysParas.qtyround = QStringLiteral("#0.00");
    SysParas.priceround = QStringLiteral("#0.00");
    SysParas.jineround = QStringLiteral("#,##0.00");
    for (const auto &with : kFills) {
        SCOPED_TRACE(with.name);
        DataGrid grid;
        const auto columns = lookColumns();
        fill(grid, columns, lookRows(), with.fill);
        ASSERT_EQ(grid.footerRow(), 5);
        const QStringList numbers = {grid.cells(0, 1), grid.cells(0, 2), grid.cells(0, 3),
                                     grid.cells(0, 4)};
        EXPECT_EQ(numbers, QStringList({"1", "2", "", "4"}));
        // Totals over the data rows only: 1 + 2 + 5, 10 − 10 + 7.5.
        EXPECT_EQ(grid.cells(2, 5), QStringLiteral("8.000"));
        EXPECT_EQ(grid.cells(3, 5), QStringLiteral("7.500"));
        EXPECT_EQ(grid.cells(3, 3), QString()); // zero left empty
        EXPECT_EQ(grid.cells(4, 4), QStringLiteral("55.00%"));
        EXPECT_EQ(grid.cellAlignment(4, 4) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_EQ(grid.rowColor(3), QColor(220, 217, 211));
        EXPECT_EQ(grid.cellAlignment(1, 3) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_TRUE(grid.gridModel()->cellAttrs(1, 3).italic);
        for (int c = 1; c <= 4; ++c)
            EXPECT_TRUE(grid.gridModel()->cellAttrs(c, 4).bold) << c;
        EXPECT_FALSE(grid.gridModel()->cellAttrs(1, 1).bold);
        ASSERT_EQ(grid.headerGroups().size(), 1);
        EXPECT_EQ(grid.headerGroups()[0].col, 2);
        EXPECT_EQ(grid.headerGroups()[0].cols, 2);

        // A later fill of plain rows carries nothing of the looks over.
        fill(grid, columns, std::vector<ReportRow>(4, ReportRow{{QStringLiteral("丙"), 1.0, 1.0}}),
             with.fill);
        EXPECT_FALSE(grid.rowColor(3).isValid());
        EXPECT_EQ(grid.cells(0, 3), QStringLiteral("3"));
        EXPECT_FALSE(grid.gridModel()->cellAttrs(1, 4).bold);
    }
}

TEST(ReportFill, TheExportKeepsBothHeaderRowsSubtotalRowsAndBoldRows)
{
    SysParas.qtyround = QStringLiteral("#0.00");
    SysParas.jineround = QStringLiteral("#,##0.00");
    for (const auto &with : kFills) {
        SCOPED_TRACE(with.name);
        DataGrid grid;
        fill(grid, lookColumns(), lookRows(), with.fill);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("look.xlsx"));
        ASSERT_EQ(WriteGridWorkbook(grid, path, QStringLiteral("表")), QString());
        const auto cells = readLookedCells(path);
        // Row 1 the group captions, row 2 the captions, data from row 3; column A the numbers.
        EXPECT_EQ(cells.value("C1").text, QStringLiteral("本期"));
        EXPECT_EQ(cells.value("C2").text, QStringLiteral("数量"));
        EXPECT_EQ(cells.value("E2").text, QStringLiteral("备注"));
        EXPECT_EQ(cells.value("B5").text, QStringLiteral("小计"));
        for (const char *ref : {"B5", "C5", "D5", "E5"})
            EXPECT_EQ(cells.value(ref).fill, QStringLiteral("FFDCD9D3")) << ref;
        EXPECT_EQ(cells.value("C3").fill, QString());
        EXPECT_TRUE(cells.value("B6").bold);
        EXPECT_TRUE(cells.value("E6").bold);
        EXPECT_FALSE(cells.value("B3").bold);
        EXPECT_EQ(cells.value("B7").text, QStringLiteral("合计"));
    }
}
