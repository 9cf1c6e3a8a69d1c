// The grid widget itself: cells by (column, row), columns that carry their settings when
// dragged, the footer, sorting, keyboard editing and the editing hooks the bill editors use.

#include "base/Numbers.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/Msg.h"
#include "ui/TextWidths.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>

using namespace vorda;

namespace {

TCols cols(const QString &field, int readOnly = -1, int align = -1)
{
    TCols t;
    t.ffieldname = field;
    t.FReadOnly = readOnly;
    t.falign = align;
    return t;
}

// A shown grid of `columns` data columns and `rows` data rows, captions "C1".., cells "r,c".
struct Fixture {
    DataGrid grid;
    Fixture(int columns, int rows, bool fill = true)
    {
        grid.setColCount(columns + 1);
        grid.setRowCount(rows + 1);
        for (int c = 1; c <= columns; ++c) {
            grid.setCells(c, 0, QStringLiteral("C%1").arg(c));
            grid.setColSettings(c, cols(QStringLiteral("F%1").arg(c)));
            grid.setColWidth(c, 40 + 10 * c);
            for (int r = 1; fill && r <= rows; ++r)
                grid.setCells(c, r, QStringLiteral("%1,%2").arg(r).arg(c));
        }
        for (int r = 1; r <= rows; ++r)
            grid.setCells(0, r, QString::number(r));
        grid.resize(600, 300);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
};

// Where typed keys go: the open editor's focus widget, else the grid.
QWidget *keyTarget(DataGrid &grid)
{
    if (!grid.isEditing())
        return &grid;
    QWidget *editor = grid.indexWidget(grid.currentIndex());
    if (!editor)
        return &grid;
    while (editor->focusProxy())
        editor = editor->focusProxy();
    return editor;
}

void type(DataGrid &grid, const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(keyTarget(grid), c.toLatin1());
}

// One typed character, also one no ASCII key gives (QTest types ASCII only).
void typeChar(QWidget *target, QChar ch)
{
    if (ch.unicode() < 128) {
        QTest::keyClicks(target, QString(ch));
        return;
    }
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &release);
}

void key(DataGrid &grid, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(grid), k, m);
}

QStringList column(const DataGrid &grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid.rowCount(); ++r)
        out << grid.cells(col, r);
    return out;
}

} // namespace

TEST(DataGrid, CellsCaptionsAndRowNumbersAreAddressedByColumnAndRow)
{
    Fixture f(3, 2);
    DataGrid &g = f.grid;
    EXPECT_EQ(g.colCount(), 4);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cells(2, 1), "1,2");
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "C2");
    EXPECT_EQ(g.model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "2");
    EXPECT_EQ(g.model()->data(g.model()->index(1, 2), Qt::DisplayRole).toString(), "2,3");
    // Out of range reads give nothing and writes are ignored.
    EXPECT_EQ(g.cells(9, 9), "");
    g.setCells(9, 9, "x");
    EXPECT_EQ(g.rowCount(), 3);

    g.insertRows(1, 1);
    EXPECT_EQ(g.cells(2, 1), "");
    EXPECT_EQ(g.cells(2, 2), "1,2");
    g.removeRows(1, 1);
    EXPECT_EQ(g.cells(2, 1), "1,2");
    g.setRowCount(2);
    EXPECT_EQ(g.model()->rowCount(), 1);
}

TEST(DataGrid, CellNumbersReadAsTheTolerantReaderReadsThem)
{
    const QStringList texts{"",
                            " ",
                            "0",
                            "10",
                            " 10 ",
                            "-3",
                            "+4",
                            "1,234.50",
                            "1,2,3",
                            ",",
                            ".5",
                            "5.",
                            "1e3",
                            "5e-3",
                            "+",
                            "-",
                            "+-5",
                            "--5",
                            "1-2",
                            "1.2.3",
                            "abc",
                            "12a",
                            "inf",
                            "nan",
                            "\t7\t",
                            "０１",
                            "1 234",
                            "1e999",
                            "007",
                            "-0",
                            "99999999999999999999"};
    for (const QString &t : texts) {
        bool fast = false;
        bool slow = false;
        const double a = GridCellNumber(t, &fast);
        const double b = StrToNum(t, &slow);
        EXPECT_EQ(fast, slow) << t.toStdString();
        if (fast && slow) {
            EXPECT_DOUBLE_EQ(a, b) << t.toStdString();
        }
    }
}

TEST(DataGrid, AFillThatFailsHalfwayStillLeavesAPaintingGrid)
{
    Fixture f(2, 1);
    DataGrid &g = f.grid;
    try {
        DataGrid::UpdateScope update(g);
        g.setRowCount(50);
        g.setCells(1, 40, "written before the error");
        throw std::runtime_error("the query failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(g.updatesEnabled());
    EXPECT_EQ(g.model()->rowCount(), 49); // the view knows of the rows written so far
    EXPECT_EQ(g.model()->data(g.model()->index(39, 0), Qt::DisplayRole).toString(),
              "written before the error");
}

TEST(DataGrid, ADraggedColumnTakesItsCellsSettingsAndWidthAlong)
{
    Fixture f(3, 2);
    DataGrid &g = f.grid;
    g.setRowColor(1, Qt::yellow);
    g.setCellColor(3, 2, Qt::red);
    QSignalSpy moved(&g, &DataGrid::columnMoved);
    // The user drags the third column to the first place.
    g.horizontalHeader()->moveSection(2, 0);

    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 3);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 1);
    EXPECT_EQ(g.colSettings(1)->ffieldname, "F3");
    EXPECT_EQ(g.colSettings(2)->ffieldname, "F1");
    EXPECT_EQ(g.colSettings(3)->ffieldname, "F2");
    EXPECT_EQ(g.cells(1, 0), "C3");
    EXPECT_EQ(g.cells(1, 1), "1,3");
    EXPECT_EQ(g.cells(2, 2), "2,1");
    EXPECT_EQ(g.colWidth(1), 70);
    EXPECT_EQ(g.colWidth(2), 50);
    EXPECT_EQ(g.horizontalHeader()->sectionSize(0), 70);
    EXPECT_EQ(g.cellColor(1, 2), QColor(Qt::red));
    EXPECT_EQ(g.cellColor(2, 1), QColor(Qt::yellow));
    // Column numbers stay display positions.
    for (int i = 0; i < g.horizontalHeader()->count(); ++i)
        EXPECT_EQ(g.horizontalHeader()->visualIndex(i), i);

    // A resize by the user is what the column reports afterwards.
    g.horizontalHeader()->resizeSection(1, 123);
    EXPECT_EQ(g.colWidth(2), 123);
}

TEST(DataGrid, ColumnsFitTheirWidestTextAmongManyRows)
{
    DataGrid grid;
    grid.setColCount(5);
    grid.setRowCount(20002);
    grid.setCells(1, 0, QStringLiteral("时间"));
    grid.setCells(2, 0, QStringLiteral("一个比内容宽得多的标题"));
    for (int r = 1; r <= 20001; ++r) {
        grid.setCells(0, r, QString::number(r));
        grid.setCells(1, r, QStringLiteral("WWWW%1").arg(r % 10));
        grid.setCells(2, r, QStringLiteral("x"));
        grid.setCells(3, r, QStringLiteral("内容"));
        grid.setCells(4, r, QStringLiteral("隐藏"));
    }
    // One long text deep among the rows, and letters far wider than the row's length says.
    grid.setCells(3, 15000, QStringLiteral("加厚型不锈钢重型合页（带轴承）"));
    grid.setCells(1, 12345, QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"));
    grid.setColWidth(4, 0);
    grid.autoSizeColumns();

    const QFontMetrics fm(grid.font());
    EXPECT_GE(grid.colWidth(1), fm.horizontalAdvance(QStringLiteral("WWWW0")));
    EXPECT_GE(grid.colWidth(1), fm.horizontalAdvance(QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiii"
                                                                    "iiiiiii")));
    EXPECT_GE(grid.colWidth(2), grid.horizontalHeader()->fontMetrics().horizontalAdvance(
                                    QStringLiteral("一个比内容宽得多的标题")));
    const int longest = fm.horizontalAdvance(QStringLiteral("加厚型不锈钢重型合页（带轴承）"));
    EXPECT_GE(grid.colWidth(3), longest);
    EXPECT_LT(grid.colWidth(3), longest + 40); // fitted, not merely wide
    EXPECT_GE(grid.colWidth(0), grid.verticalHeader()->fontMetrics().horizontalAdvance("20001"));
    EXPECT_EQ(grid.colWidth(4), 0); // a column of width 0 stays hidden
}

// A text held as UTF-8 is as roughly wide as the same text decoded: Latin, accented, Chinese and
// characters beyond U+FFFF, in texts shorter and longer than the eight bytes counted at a time.
TEST(DataGrid, RoughWidthsOfUtf8TextsAreThoseOfTheDecodedTexts)
{
    const char *const texts[] = {"",
                                 "a",
                                 "1234567",
                                 "12345678",
                                 "123456789",
                                 "é",
                                 "甲",
                                 "甲公司",
                                 "abc甲公司def",
                                 "加厚型不锈钢重型合页（带轴承）",
                                 "𠀋",
                                 "x𠀋y𠀋",
                                 "Ünïcödé straße 甲乙丙丁戊己庚辛 𠀋𠀋𠀋 end"};
    for (const char *text : texts) {
        const QByteArray utf8(text);
        EXPECT_EQ(RoughUtf8Width(utf8.constData(), utf8.size()),
                  RoughTextWidth(QString::fromUtf8(utf8)))
            << text;
    }
}

// A fit measures the rows of the largest rough widths: exactly as many as it measures (every row
// when there are fewer), each once, and no narrower row in place of a wider one; whether the
// widths are small, all equal, or wide enough that many share the top count.
TEST(DataGrid, TheRoughlyWidestRowsAreThoseOfTheLargestRoughWidths)
{
    std::mt19937 random(7);
    const auto widths = [&](int n, int low, int high) {
        std::vector<int> w(size_t(n), 0);
        std::uniform_int_distribution<int> pick(low, high);
        for (int &x : w)
            x = pick(random);
        return w;
    };
    const auto mixed = [&](int n, int wide) {
        std::vector<int> w = widths(n, 0, 40);
        const std::vector<int> large = widths(wide, 255, 1000);
        std::copy(large.begin(), large.end(), w.begin() + (n - wide) / 2);
        return w;
    };
    const std::vector<std::vector<int>> cases = {
        widths(50, 0, 30), widths(1000, 0, 40),      std::vector<int>(1000, 10),   mixed(1000, 300),
        mixed(1000, 150),  std::vector<int>(201, 0), widths(kMeasuredTexts, 0, 5),
    };
    const int first = 5;
    for (const std::vector<int> &w : cases) {
        const int n = int(w.size());
        const std::vector<int> rows =
            RoughlyWidestRows(first, first + n - 1, [&](int r) { return w[size_t(r - first)]; });
        const size_t kept = std::min(size_t(n), size_t(kMeasuredTexts));
        ASSERT_EQ(rows.size(), kept) << n;
        std::set<int> distinct(rows.begin(), rows.end());
        EXPECT_EQ(distinct.size(), kept);
        EXPECT_GE(*distinct.begin(), first);
        EXPECT_LE(*distinct.rbegin(), first + n - 1);
        std::vector<int> chosen, widest = w;
        for (const int r : rows)
            chosen.push_back(w[size_t(r - first)]);
        std::sort(chosen.begin(), chosen.end(), std::greater<>());
        std::sort(widest.begin(), widest.end(), std::greater<>());
        widest.resize(kept);
        EXPECT_EQ(chosen, widest) << n;
    }
}

// The caption row measures each caption text once and keeps the size: after any change of
// captions, font or sort indicator it must still be as tall and wide as a header that measures
// every time says.
TEST(DataGrid, TheCaptionRowKeepsTheSizeItsCaptionsFontAndSortIndicatorGiveIt)
{
    Fixture f(3, 2);
    DataGrid &g = f.grid;
    QHeaderView measuring(Qt::Horizontal);
    measuring.setModel(g.model());
    QHeaderView *hh = g.horizontalHeader();
    QFont big = hh->font();
    big.setPointSize(big.pointSize() * 3);
    const QFont usual = hh->font();
    struct Step {
        const char *what;
        std::function<void()> change;
    };
    const std::vector<Step> steps{
        {"as filled", [] {}},
        {"a caption of two lines", [&] { g.setCells(2, 0, QStringLiteral("两行\n标题")); }},
        {"a long caption", [&] { g.setCells(1, 0, QStringLiteral("一个比内容宽得多的标题")); }},
        {"captions back",
         [&] {
             g.setCells(1, 0, QStringLiteral("C1"));
             g.setCells(2, 0, QStringLiteral("C2"));
         }},
        {"a larger font",
         [&] {
             hh->setFont(big);
             measuring.setFont(big);
         }},
        {"a caption of two lines in it", [&] { g.setCells(3, 0, QStringLiteral("两行\n标题")); }},
        {"the usual font",
         [&] {
             hh->setFont(usual);
             measuring.setFont(usual);
         }},
        {"the sort indicator",
         [&] {
             g.sortRows(1, Qt::AscendingOrder);
             measuring.setSortIndicatorShown(hh->isSortIndicatorShown());
         }},
        {"columns laid out again",
         [&] {
             g.setColCount(2);
             g.setColCount(4);
             g.setCells(3, 0, QStringLiteral("三\n行\n标题"));
         }},
    };
    QSize first;
    for (const Step &step : steps) {
        step.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(hh->sizeHint(), measuring.sizeHint()) << step.what;
        if (first.isEmpty())
            first = hh->sizeHint();
    }
    // The changes above do change the size: the comparison is not between constants.
    g.setCells(3, 0, QStringLiteral("两行\n标题"));
    const QSize twoLines = hh->sizeHint();
    g.setCells(3, 0, QStringLiteral("C3"));
    EXPECT_GT(twoLines.height(), hh->sizeHint().height());
}

TEST(DataGrid, TheFooterIsTheLastRowAndStaysBelowTheData)
{
    Fixture f(2, 0);
    DataGrid &g = f.grid;
    g.setRowCount(1000 + 2);
    for (int r = 1; r <= 1000; ++r)
        g.setCells(1, r,
                   r == 1   ? QStringLiteral("1,234.50")
                   : r == 2 ? QString()
                            : QStringLiteral("10"));
    g.setFooterVisible(true);
    EXPECT_EQ(g.footerRow(), 1001);
    EXPECT_EQ(g.lastDataRow(), 1000);
    EXPECT_EQ(g.model()->rowCount(), 1000);

    g.setFloatFormat("%.3f");
    g.setCells(1, 1001, "999999");
    g.setFooterSum(1);
    EXPECT_EQ(g.cells(1, 1001), "11214.500"); // 1234.5 + 998 * 10, the footer left out

    QWidget *footer = g.findChild<QWidget *>("footer");
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisible());
    g.scrollToBottom();
    QApplication::processEvents();
    const QRect last = g.visualRect(g.model()->index(999, 0));
    EXPECT_LE(g.viewport()->mapTo(&g, last.bottomLeft()).y(), footer->geometry().top());
    EXPECT_GE(footer->geometry().top(), g.viewport()->geometry().bottom());

    g.setFooterVisible(false);
    EXPECT_FALSE(footer->isVisible());
    EXPECT_EQ(g.lastDataRow(), 1001);
}

// A total wider than its column is never shown cut (a cut total reads as another figure): the
// column widens to it, whether the total comes after the width, the width after the total, the
// user narrows the column or the font grows; a merged footer cell widens its first column. The
// row numbers' cell cannot widen: its text is cut at its end with "…", and its tooltip gives it
// whole.
TEST(DataGrid, AFooterTotalIsShownWholeAndItsColumnWidensToIt)
{
    struct Case {
        const char *what;
        QString total;
        int width;
        bool widthLast; // the width set after the total
    };
    const Case cases[] = {
        {"fits", QStringLiteral("2,428,361.000"), 200, false},
        {"twelve digits, the total after the width", QStringLiteral("3,282,000,000.00"), 70, false},
        {"twelve digits, the width after the total", QStringLiteral("328,200,000,000.00"), 70,
         true},
        {"negative", QStringLiteral("-1,331,054,007.070"), 70, true},
        {"a caption", QStringLiteral("合计金额"), 40, false},
    };
    const auto shownWhole = [](DataGrid &g, int col, const QString &total) {
        EXPECT_EQ(g.footerShownText(col), total);
        const QFontMetrics m(g.findChild<QWidget *>("footer")->font());
        EXPECT_GE(g.colWidth(col), m.horizontalAdvance(total) + 6);
        EXPECT_EQ(g.horizontalHeader()->sectionSize(col - 1), g.colWidth(col));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(3, 2);
        DataGrid &g = f.grid;
        g.setRowCount(4);
        g.setFooterVisible(true);
        if (!c.widthLast)
            g.setColWidth(2, c.width);
        g.setCells(2, g.footerRow(), c.total);
        if (c.widthLast)
            g.setColWidth(2, c.width);
        QApplication::processEvents();
        shownWhole(g, 2, c.total);
        EXPECT_GE(g.colWidth(2), c.width); // never narrower than it was made

        // The user narrows it by its caption's edge: it keeps its total's width.
        g.horizontalHeader()->resizeSection(1, 30);
        shownWhole(g, 2, c.total);
        // A larger font widens it again.
        QFont big = g.font();
        big.setPointSizeF(big.pointSizeF() * 1.6);
        g.setFont(big);
        QApplication::processEvents();
        shownWhole(g, 2, c.total);
    }

    // A merged cell: the columns together hold the text.
    Fixture f(3, 2);
    DataGrid &g = f.grid;
    g.setFooterVisible(true);
    g.setColWidth(1, 20);
    g.setColWidth(2, 20);
    g.mergeCells(1, g.footerRow(), 2);
    const QString caption = QStringLiteral("所有合计(本页以外)");
    g.setCells(1, g.footerRow(), caption);
    EXPECT_EQ(g.footerShownText(1), caption);
    // A hidden column is left hidden.
    g.setColWidth(3, 0);
    g.setCells(3, g.footerRow(), QStringLiteral("123,456,789.00"));
    EXPECT_EQ(g.colWidth(3), 0);
    EXPECT_TRUE(g.footerShownText(3).isEmpty());

    // The row numbers' cell shows what fits and gives the whole text as its tooltip.
    const QString numbers = QStringLiteral("-1,331,054,007.070");
    g.setCells(0, g.footerRow(), numbers);
    const QString shown = g.footerShownText(0);
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown;
    EXPECT_TRUE(numbers.startsWith(shown.chopped(1))) << shown;
    QWidget *footer = g.findChild<QWidget *>("footer");
    ASSERT_NE(footer, nullptr);
    const QPoint at(g.verticalHeader()->width() / 2, footer->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, footer->mapToGlobal(at));
    QApplication::sendEvent(footer, &help);
    EXPECT_EQ(QToolTip::text(), numbers);
    QToolTip::hideText();
}

// A figure (a number, a date, a time) wider than its column is never shown cut, as a footer total
// is not: the column widens to it before the row is painted, whether the figure comes after the
// width or the width after the figure, the cell is bold, or the user narrows the column. Texts that
// are no figure keep their column's width and show themselves as the cell's hint; a hidden or
// nearly hidden column stays as it is.
TEST(DataGrid, AFigureInACellIsShownWholeAndItsColumnWidensToIt)
{
    struct Case {
        const char *what;
        QString text;
        bool bold;
        bool widthLast; // the width set after the text
        bool widens;
    };
    const Case cases[] = {
        {"twelve digits", QStringLiteral("123456789012.00"), false, false, true},
        {"with separators, the width after the text", QStringLiteral("123,456,789,012.00"), false,
         true, true},
        {"negative", QStringLiteral("-1,331,054,007.07"), false, false, true},
        {"bold", QStringLiteral("3,282,000,000.00"), true, false, true},
        {"a date and time", QStringLiteral("2024-06-01 10:25:00"), false, false, true},
        {"a percentage", QStringLiteral("-1,234,567.5%"), false, false, true},
        {"a name", QStringLiteral("加厚型不锈钢重型合页"), false, false, false},
        {"a bill number with digits", QStringLiteral("XS20240601000123"), false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(3, 4);
        DataGrid &g = f.grid;
        if (!c.widthLast)
            g.setColWidth(2, 40);
        g.setCells(2, 3, c.text);
        if (c.bold)
            g.setCellFont(2, 3, true, false);
        if (c.widthLast)
            g.setColWidth(2, 40);
        QApplication::processEvents();
        QFont font = g.font();
        font.setBold(c.bold);
        const int need = QFontMetrics(font).horizontalAdvance(c.text) + 6 + 1;
        if (c.widens) {
            EXPECT_GE(g.colWidth(2), need);
            EXPECT_EQ(g.horizontalHeader()->sectionSize(1), g.colWidth(2));
            EXPECT_FALSE(g.isCellClipped(2, 3));
            // The user narrows it by its caption's edge: it takes its figure's width again.
            g.horizontalHeader()->resizeSection(1, 30);
            QApplication::processEvents();
            EXPECT_GE(g.colWidth(2), need);
            EXPECT_FALSE(g.isCellClipped(2, 3));
        } else {
            EXPECT_EQ(g.colWidth(2), 40);
            EXPECT_TRUE(g.isCellClipped(2, 3));
        }
        EXPECT_EQ(g.colWidth(1), 50); // the other columns keep their widths
        EXPECT_EQ(g.colWidth(3), 70);
    }

    // Hidden and nearly hidden columns stay so, whatever they hold.
    Fixture f(3, 2);
    DataGrid &g = f.grid;
    g.setColWidth(1, 0);
    g.setColWidth(2, DataGrid::kNarrowColumn - 1);
    g.hideColumn(3);
    for (int c = 1; c <= 3; ++c)
        g.setCells(c, 1, QStringLiteral("123,456,789,012.00"));
    QApplication::processEvents();
    EXPECT_EQ(g.colWidth(1), 0);
    EXPECT_EQ(g.colWidth(2), DataGrid::kNarrowColumn - 1);
    EXPECT_TRUE(g.isColumnHidden(3));
}

// A long list measures the figures of the rows on screen only, and those again only when they or
// the rows on screen change: a figure far down widens its column when it is scrolled into view,
// and the row numbers' column widens to the numbers it shows.
TEST(DataGrid, OnlyTheFiguresOnScreenAreMeasured)
{
    constexpr int kRows = 100000;
    DataGrid g;
    g.resize(600, 300);
    g.setColCount(3);
    g.setRowCount(kRows + 1);
    g.setColWidth(1, 60);
    g.setColWidth(2, 60);
    const QString far = QStringLiteral("123,456,789,012.00");
    int asked = 0;
    const std::function<QString(int, int)> source = [&](int col, int row) {
        ++asked;
        if (col == 0)
            return QString::number(row);
        return col == 2 && row == 90000 ? far : QStringLiteral("12.50");
    };
    g.gridModel()->setCellSource(source);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QApplication::processEvents();
    EXPECT_EQ(g.colWidth(2), 60);
    EXPECT_LT(asked, 3000) << "more than the rows on screen were read";

    // The rows are measured once after a change, not at every paint.
    g.gridModel()->setCellSource(source);
    asked = 0;
    g.viewport()->repaint();
    const int measuredAndPainted = asked;
    asked = 0;
    g.viewport()->repaint();
    EXPECT_LT(asked, measuredAndPainted);

    g.scrollTo(g.model()->index(90000 - 1, 1));
    QApplication::processEvents(); // the rows are painted ...
    QApplication::processEvents(); // ... and the row numbers' header laid out as they asked
    EXPECT_GE(g.colWidth(2), g.fontMetrics().horizontalAdvance(far) + 6 + 1);
    EXPECT_FALSE(g.isCellClipped(2, 90000));
    EXPECT_EQ(g.colWidth(1), 60);
    EXPECT_GE(g.verticalHeader()->width(),
              g.verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("90000")));
}

TEST(DataGrid, SortingMovesWholeRowsButKeepsRowNumbersAndFooter)
{
    Fixture f(2, 4);
    DataGrid &g = f.grid;
    const QStringList amounts{"10", "1,200.00", "", "-3"};
    const QStringList names{"乙", "甲", "丙", "a"};
    for (int r = 1; r <= 4; ++r) {
        g.setCells(1, r, amounts[r - 1]);
        g.setCells(2, r, names[r - 1]);
    }
    g.setRowColor(2, Qt::green);
    g.setRowCount(6);
    g.setFooterVisible(true);
    g.setCells(1, 5, "footer");

    g.sortRows(1, Qt::AscendingOrder);
    EXPECT_EQ(column(g, 1), (QStringList{"", "-3", "10", "1,200.00", "footer"}));
    EXPECT_EQ(column(g, 0), (QStringList{"1", "2", "3", "4", ""}));
    EXPECT_EQ(g.rowColor(4), QColor(Qt::green)); // went with "1,200.00"

    g.sortRows(1, Qt::DescendingOrder);
    EXPECT_EQ(column(g, 1).mid(0, 4), (QStringList{"1,200.00", "10", "-3", ""}));

    // Text is sorted by collation, Chinese by pinyin: 丙 bing, 甲 jia, 乙 yi.
    g.sortRows(2, Qt::AscendingOrder);
    QStringList han = column(g, 2).mid(0, 4);
    han.removeAll("a");
    EXPECT_EQ(han, (QStringList{"丙", "甲", "乙"}));

    // A click on a caption sorts lists, a second click reverses.
    g.setSortOnHeaderClick(true);
    QHeaderView *hh = g.horizontalHeader();
    const QPoint at(hh->sectionViewportPosition(0) + 5, hh->height() / 2);
    QTest::mouseClick(hh->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(column(g, 1).mid(0, 4), (QStringList{"", "-3", "10", "1,200.00"}));
    QTest::mouseClick(hh->viewport(), Qt::LeftButton, {}, at + QPoint(0, 1));
    EXPECT_EQ(column(g, 1).mid(0, 4), (QStringList{"1,200.00", "10", "-3", ""}));
}

TEST(DataGrid, TypingEditsAndEnterOrTabMoveOn)
{
    Fixture f(3, 2);
    DataGrid &g = f.grid;
    g.setEditable(true);
    g.hideColumn(2);
    QSignalSpy done(&g, &DataGrid::editingDone);
    g.setCurrentCell(1, 1);

    type(g, "ab");
    EXPECT_TRUE(g.isEditing());
    key(g, Qt::Key_Return);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.cells(1, 1), "ab"); // typing replaces the cell
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toInt(), 1);
    // Enter moves right, past the hidden column.
    EXPECT_EQ(g.col(), 3);
    EXPECT_EQ(g.row(), 1);
    // At the end of a row Tab goes on to the next row.
    key(g, Qt::Key_Tab);
    EXPECT_EQ(g.col(), 1);
    EXPECT_EQ(g.row(), 2);

    // F2 edits the text as it is.
    key(g, Qt::Key_F2);
    ASSERT_TRUE(g.isEditing());
    key(g, Qt::Key_End);
    type(g, "x");
    key(g, Qt::Key_Tab);
    EXPECT_EQ(g.cells(1, 2), "2,1x");
    EXPECT_EQ(g.col(), 3);

    // Escape throws the typing away and reports no edit.
    done.clear();
    type(g, "zzz");
    key(g, Qt::Key_Escape);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.cells(3, 2), "2,3");
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(g.col(), 3);

    // A save started by a shortcut stores the open edit first and stays on the cell.
    type(g, "q");
    g.commitEdit();
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.cells(3, 2), "q");
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(g.col(), 3);
    EXPECT_EQ(g.row(), 2);
    g.commitEdit(); // nothing open: nothing happens
    EXPECT_EQ(done.count(), 1);

    // Escape outside an edit is left to the window (lists close on it).
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&g, &esc);
    EXPECT_FALSE(esc.isAccepted());
}

// A click on the white below the last row is on no cell: the cell current before it (being
// edited or not) must not take the next key. The window's hook chooses the cell the click means;
// without one no cell is current. A grid that is not edited keeps the view's own way.
TEST(DataGrid, AClickBelowTheLastRowLeavesNoKeyToTheCellCurrentBeforeIt)
{
    Fixture f(3, 2);
    DataGrid &g = f.grid;
    const QStringList before = column(g, 2);
    const QRect last = g.visualRect(g.model()->index(1, 1));
    const QPoint below(last.center().x(), last.bottom() + 30);
    ASSERT_LT(below.y(), g.viewport()->height());
    ASSERT_FALSE(g.indexAt(below).isValid());

    g.setEditable(true);
    g.setFocus();
    g.setCurrentCell(2, 1);
    type(g, "ab"); // still being typed when the click comes
    ASSERT_TRUE(g.isEditing());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, below);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.cells(2, 1), "ab"); // stored, as a click elsewhere stores it
    EXPECT_EQ(g.row(), 0);
    type(g, "z");
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.cells(2, 1), "ab");
    EXPECT_EQ(g.cells(2, 2), before[1]);

    std::vector<int> asked;
    g.setOnClickBelowRows([&](int col) {
        asked.push_back(col);
        g.addRow();
        g.setCurrentCell(col > 0 ? col : 1, g.lastDataRow());
    });
    g.setCurrentCell(2, 2);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, below);
    // Right of the last column: no column under the click.
    const QRect end = g.visualRect(g.model()->index(1, 2));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(end.right() + 20, below.y() + 21));
    EXPECT_EQ(asked, (std::vector<int>{2, 0}));
    EXPECT_EQ(g.row(), 4);
    type(g, "n");
    key(g, Qt::Key_Return);
    EXPECT_EQ(g.cells(1, 4), "n");
    EXPECT_EQ(g.cells(2, 2), before[1]);

    // Not edited: the view keeps its current cell, and the hook hears nothing.
    g.setEditable(false);
    g.setCurrentCell(3, 1);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {},
                      QPoint(below.x(), g.viewport()->height() - 3));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.col(), 3);
}

TEST(DataGrid, ValidationMayRewriteTheTextRefuseItOrMoveTheCursor)
{
    Fixture f(3, 2);
    DataGrid &g = f.grid;
    g.setEditable(true);
    int calls = 0;
    g.setOnCellValidate([&](int col, int row, QString &value, bool &valid) {
        ++calls;
        if (value == "no") {
            valid = false;
            return;
        }
        value = QStringLiteral("<%1>").arg(value);
        g.setCells(3, row, QStringLiteral("from %1").arg(col));
        g.setCol(3); // as the product code rule moves on to the quantity
    });
    QSignalSpy done(&g, &DataGrid::editingDone);
    g.setCurrentCell(1, 1);
    type(g, "7");
    key(g, Qt::Key_Return);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g.cells(1, 1), "<7>");
    EXPECT_EQ(g.cells(3, 1), "from 1");
    EXPECT_EQ(g.col(), 3); // where validation put it, not one further
    EXPECT_EQ(done.count(), 1);

    g.setCurrentCell(2, 2);
    type(g, "no");
    key(g, Qt::Key_Return);
    EXPECT_EQ(g.cells(2, 2), "2,2");
}

TEST(DataGrid, AValidationThatFailsIsReportedAndLeavesTheGridWorking)
{
    // Bill editors look typed codes up in the database; a failed look-up must not end the
    // program nor leave the grid unable to store or move.
    Fixture f(3, 2);
    DataGrid &g = f.grid;
    g.setEditable(true);
    Msg::Script msgs;
    bool fail = true;
    g.setOnCellValidate([&](int, int, QString &value, bool &) {
        if (fail)
            throw std::runtime_error("database gone");
        value = value.toUpper();
    });
    g.setCurrentCell(1, 1);
    type(g, "x");
    key(g, Qt::Key_Return);
    EXPECT_EQ(g.cells(1, 1), "1,1");
    ASSERT_EQ(msgs.texts().size(), 1);
    EXPECT_TRUE(msgs.texts()[0].contains("database gone"));

    fail = false;
    g.setCurrentCell(2, 2);
    EXPECT_EQ(g.col(), 2);
    EXPECT_EQ(g.row(), 2);
    type(g, "y");
    key(g, Qt::Key_Return);
    EXPECT_EQ(g.cells(2, 2), "Y");
    EXPECT_EQ(g.col(), 3);
}

TEST(DataGrid, ReadOnlyColumnsAreShadedAndRefuseEditing)
{
    Fixture f(3, 2);
    DataGrid &g = f.grid;
    g.setEditable(true);
    g.setColSettings(2, cols("FAMOUNT", 0, 1));
    g.setColSettings(3, cols("FQTY", -1, 0));
    g.setReadOnlyFromSettings(true);
    g.setAlignFromSettings(true);

    EXPECT_FALSE(g.canEditCell(2, 1));
    EXPECT_TRUE(g.canEditCell(3, 1));
    EXPECT_FALSE(g.canEditCell(0, 1));
    EXPECT_EQ(g.cellColor(2, 1), QColor(233, 236, 237));
    EXPECT_FALSE(g.cellColor(3, 1).isValid());
    EXPECT_EQ(g.cellAlignment(2, 1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(g.cellAlignment(3, 1) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(g.cellAlignment(2, 0) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    g.setCurrentCell(2, 1);
    type(g, "9");
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.cells(2, 1), "1,2");

    // A window's own rule decides cell by cell.
    g.setOnCanEditCell([](int col, int row) { return !(col == 3 && row == 2); });
    EXPECT_TRUE(g.canEditCell(3, 1));
    EXPECT_FALSE(g.canEditCell(3, 2));
    g.setOnGetCellColor([](int col, int) -> std::optional<QColor> {
        if (col == 2)
            return QColor(Qt::blue);
        return std::nullopt;
    });
    EXPECT_EQ(g.cellColor(2, 1), QColor(Qt::blue));
}

TEST(DataGrid, EditorsFollowTheEditorTypeHook)
{
    Fixture f(5, 1);
    DataGrid &g = f.grid;
    g.setEditable(true);
    g.setOnGetEditorType([&](int col, int) {
        switch (col) {
        case 1:
            g.clearComboItems();
            g.addComboItem("个");
            g.addComboItem("箱");
            return DataGrid::EditorKind::Combo;
        case 2:
            return DataGrid::EditorKind::Float;
        case 3:
            return DataGrid::EditorKind::Date;
        case 4:
            return DataGrid::EditorKind::EditBtn;
        default:
            return DataGrid::EditorKind::Default;
        }
    });

    g.editCell(1, 1);
    auto *combo = qobject_cast<QComboBox *>(g.indexWidget(g.currentIndex()));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "箱");
    combo->setCurrentIndex(1);
    key(g, Qt::Key_Return);
    EXPECT_EQ(g.cells(1, 1), "箱");

    g.setCurrentCell(2, 1);
    type(g, "1a2.5x");
    key(g, Qt::Key_Return);
    EXPECT_EQ(g.cells(2, 1), "12.5"); // letters never reach a number cell

    g.setCells(3, 1, "2024-02-29");
    g.editCell(3, 1);
    auto *date = qobject_cast<QDateEdit *>(g.indexWidget(g.currentIndex()));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->date(), QDate(2024, 2, 29));
    date->setDate(QDate(2024, 3, 1));
    key(g, Qt::Key_Return);
    EXPECT_EQ(g.cells(3, 1), "2024-03-01");

    QSignalSpy ellipsis(&g, &DataGrid::ellipsClick);
    g.editCell(4, 1);
    QWidget *editor = g.indexWidget(g.currentIndex());
    ASSERT_NE(editor, nullptr);
    auto *button = editor->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(ellipsis.count(), 1);
    EXPECT_EQ(ellipsis.at(0).at(0).toInt(), 4);
    key(g, Qt::Key_End);
    type(g, "X");
    key(g, Qt::Key_Return);
    EXPECT_EQ(g.cells(4, 1), "1,4X");
}

// Every kind of cell that holds a text: a key typed over a filled cell replaces it (a drop-down
// cell as much as a plain one: "M10" and a typed "Q" is "Q", never "M10Q"), and a click on a
// cell with a list opens the list at once, which typing does not turn into appending either.
TEST(DataGrid, TypingReplacesAFilledCellOfEveryKindAndAClickDropsItsList)
{
    using Kind = DataGrid::EditorKind;
    struct Case {
        const char *what;
        Kind kind;
        const char *typed;
        const char *stored;
        bool list; // a click opens a list
    };
    const Case cases[] = {
        {"text", Kind::Default, "Q", "Q", false},
        {"text with a button", Kind::EditBtn, "Q", "Q", false},
        {"number", Kind::Float, "7", "7", false},
        {"combo list with free text", Kind::Combo, "Q", "Q", true},
        // The list completes what is typed: "螺" offers 螺丝, and 母 replaces what was offered.
        {"a name retyped in a combo", Kind::Combo, "螺母", "螺母", true},
        {"combo list, pick only: the key picks its item", Kind::ComboList, "Z", "Z8", true},
        {"multi-column drop-down", Kind::GridDropDown, "Q", "Q", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(2, 2);
        DataGrid &g = f.grid;
        g.setEditable(true);
        int asked = 0;
        g.setOnGetEditorType([&](int col, int) {
            if (col != 1)
                return Kind::Default;
            ++asked;
            g.setComboItems({"M10", "M12", "Z8", "螺丝"});
            return c.kind;
        });
        g.setDropDownColumns({{"编码", false, 60}, {"名称", false, 80}});
        g.addDropDownItem({"M10", "螺丝"});
        g.addDropDownItem({"Z8", "垫片"});
        QString filled = QStringLiteral("M10");
        if (c.kind == Kind::Float)
            filled = QStringLiteral("12.50");
        else if (QString::fromUtf8(c.typed) == QStringLiteral("螺母"))
            filled = QStringLiteral("螺丝");
        g.setCells(1, 1, filled);

        // One key (or word) typed over the filled cell.
        g.setFocus();
        g.setCurrentCell(1, 1);
        for (const QChar ch : QString::fromUtf8(c.typed))
            typeChar(keyTarget(g), ch);
        ASSERT_TRUE(g.isEditing());
        key(g, Qt::Key_Return);
        EXPECT_FALSE(g.isEditing());
        EXPECT_EQ(g.cells(1, 1), QString::fromUtf8(c.stored));

        // A click on the cell: the list drops down, its kind asked once.
        g.setCells(1, 1, filled);
        g.setCurrentCell(2, 1);
        asked = 0;
        const QPoint at = g.visualRect(g.model()->index(0, 0)).center();
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, at);
        if (!c.list) {
            EXPECT_FALSE(g.isEditing()); // a click only makes the cell current
            continue;
        }
        ASSERT_TRUE(g.isEditing());
        EXPECT_EQ(asked, 1);
        if (c.kind == Kind::GridDropDown) {
            EXPECT_TRUE(g.isDropDownOpen());
        } else {
            auto *combo = qobject_cast<QComboBox *>(g.indexWidget(g.currentIndex()));
            ASSERT_NE(combo, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }));
        }
        // Typed with the list open, the key still replaces the cell (a pick-only list picks
        // by it). Keys go to an open popup first, as the application sends them.
        const auto popup = [] {
            QWidget *p = QApplication::activePopupWidget();
            return p && p->focusWidget() ? p->focusWidget() : p;
        };
        for (const QChar ch : QString::fromUtf8(c.typed))
            typeChar(popup() ? popup() : keyTarget(g), ch);
        if (QWidget *open = popup())
            QTest::keyClick(open, Qt::Key_Return); // the pick
        key(g, Qt::Key_Return);
        EXPECT_FALSE(g.isEditing());
        EXPECT_EQ(g.cells(1, 1), QString::fromUtf8(c.stored));
    }

    // A click on a list cell the window refuses, or in a grid that is not edited, opens nothing.
    Fixture f(2, 1);
    DataGrid &g = f.grid;
    g.setOnGetEditorType([](int, int) { return Kind::Combo; });
    const QPoint at = g.visualRect(g.model()->index(0, 0)).center();
    g.setEditable(false);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(g.isEditing());
    g.setEditable(true);
    g.setOnCanEditCell([](int, int) { return false; });
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(g.isEditing());
}

// Columns a layout hides, by hiding them or by a width under five pixels, never take the current
// cell from the keyboard: each key goes on past them the way it goes, and stays where no column
// the user can see lies that way.
TEST(DataGrid, NoKeyMakesAHiddenOrNarrowColumnCurrent)
{
    Fixture f(7, 2);
    DataGrid &g = f.grid;
    g.setEditable(true);
    g.setColWidth(1, 0);
    g.setColWidth(3, 3);
    g.hideColumn(4);
    g.setColWidth(7, 0);
    EXPECT_EQ(g.lastShownCol(), 6);
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(g.isColumnShown(c), c == 2 || c == 5 || c == 6) << c;
    struct Case {
        const char *what;
        int fromCol, fromRow;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int col, row;
    };
    const Case cases[] = {
        {"right past narrow and hidden", 2, 1, Qt::Key_Right, Qt::NoModifier, 5, 1},
        {"right at the last shown stays", 6, 1, Qt::Key_Right, Qt::NoModifier, 6, 1},
        {"left past narrow and hidden", 5, 1, Qt::Key_Left, Qt::NoModifier, 2, 1},
        {"left at the first shown stays", 2, 1, Qt::Key_Left, Qt::NoModifier, 2, 1},
        {"home", 6, 1, Qt::Key_Home, Qt::NoModifier, 2, 1},
        {"end", 2, 1, Qt::Key_End, Qt::NoModifier, 6, 1},
        {"tab past them", 2, 1, Qt::Key_Tab, Qt::NoModifier, 5, 1},
        {"tab at the end of a row", 6, 1, Qt::Key_Tab, Qt::NoModifier, 2, 2},
        {"back tab to the end of the row above", 2, 2, Qt::Key_Backtab, Qt::ShiftModifier, 6, 1},
        {"enter", 2, 1, Qt::Key_Return, Qt::NoModifier, 5, 1},
        {"down keeps the column", 5, 1, Qt::Key_Down, Qt::NoModifier, 5, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g.setFocus();
        g.setCurrentCell(c.fromCol, c.fromRow);
        key(g, c.key, c.modifiers);
        EXPECT_EQ(g.col(), c.col);
        EXPECT_EQ(g.row(), c.row);
        // And the same key ending an edit of the cell.
        g.setCurrentCell(c.fromCol, c.fromRow);
        g.editCell(c.fromCol, c.fromRow);
        ASSERT_TRUE(g.isEditing());
        key(g, c.key, c.modifiers);
        if (c.key == Qt::Key_Return || c.key == Qt::Key_Tab || c.key == Qt::Key_Backtab ||
            c.key == Qt::Key_Down) {
            EXPECT_FALSE(g.isEditing());
            EXPECT_EQ(g.col(), c.col);
            EXPECT_EQ(g.row(), c.row);
        } else if (g.isEditing()) {
            key(g, Qt::Key_Escape); // the arrows along a line move in the text being typed
        }
    }
}

TEST(DataGrid, TheDropDownFollowsTheTypedTextAndKeepsThePick)
{
    Fixture f(2, 1);
    DataGrid &g = f.grid;
    g.setEditable(true);
    g.setOnGetEditorType([](int col, int) {
        return col == 1 ? DataGrid::EditorKind::GridDropDown : DataGrid::EditorKind::Default;
    });
    g.setDropDownColumns({{"内码", false, 0}, {"拼音码", false, 80}, {"名称", false, 120}});
    g.setDropDownLookupColumn(1);
    g.addDropDownItem({"1", "xab", "甲"});
    g.addDropDownItem({"2", "abc", "乙"});
    g.addDropDownItem({"3", "abd", "丙"});
    // The bill editors drop the list down while the user types.
    QObject::connect(&g, &DataGrid::editChange, &g, [&g](int, int, const QString &) {
        if (!g.isDropDownOpen())
            g.openDropDown();
    });
    int picked = -2;
    QObject::connect(&g, &DataGrid::editingDone, &g,
                     [&](int, int) { picked = g.dropDownSelectedItem(); });

    g.setCurrentCell(1, 1);
    type(g, "ab");
    EXPECT_TRUE(g.isDropDownOpen());
    EXPECT_EQ(g.dropDownSelectedItem(), 1); // "abc" starts with the text; "xab" only holds it
    key(g, Qt::Key_Down);
    EXPECT_EQ(g.dropDownSelectedItem(), 2);
    key(g, Qt::Key_Return);
    EXPECT_FALSE(g.isEditing());
    EXPECT_FALSE(g.isDropDownOpen());
    EXPECT_EQ(picked, 2);
    EXPECT_EQ(g.cells(1, 1), "ab");

    // Escape closes the list and forgets the pick.
    g.setCurrentCell(1, 1);
    type(g, "x");
    EXPECT_EQ(g.dropDownSelectedItem(), 0);
    key(g, Qt::Key_Escape);
    EXPECT_FALSE(g.isDropDownOpen());
    EXPECT_TRUE(g.isEditing());
    key(g, Qt::Key_Return);
    EXPECT_EQ(picked, -1);

    // Text matching nothing selects nothing.
    g.setCurrentCell(1, 1);
    type(g, "qq");
    EXPECT_EQ(g.dropDownSelectedItem(), -1);
    key(g, Qt::Key_Return);
    EXPECT_EQ(picked, -1);
}

TEST(DataGrid, CheckBoxesToggleByClickUnlessTheWindowRefuses)
{
    Fixture f(2, 3);
    DataGrid &g = f.grid;
    for (int r = 1; r <= 3; ++r)
        g.addCheckBox(2, r);
    QSignalSpy clicked(&g, &DataGrid::checkBoxClicked);
    const QModelIndex i = g.model()->index(0, 1);
    EXPECT_TRUE(g.model()->setData(i, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(g.isChecked(2, 1));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_TRUE(clicked.at(0).at(2).toBool());

    g.setOnCanEditCell([](int, int row) { return row != 2; });
    EXPECT_FALSE(g.model()->setData(g.model()->index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(g.isChecked(2, 2));

    // In an editable grid the box is the cell's editor: Space ticks it, typing or a
    // double-click opens no text editor over it.
    g.setEditable(true);
    g.setCurrentCell(2, 3);
    key(g, Qt::Key_Space);
    EXPECT_TRUE(g.isChecked(2, 3));
    type(g, "x");
    EXPECT_FALSE(g.isEditing());
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.currentIndex()).center());
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.cells(2, 3), "3,2");
    EXPECT_TRUE(g.canEditCell(2, 3));
    g.setChecked(2, 3, false);

    // The tick travels with its row.
    g.setCells(1, 1, "c");
    g.setCells(1, 2, "b");
    g.setCells(1, 3, "a");
    g.sortRows(1, Qt::AscendingOrder);
    EXPECT_TRUE(g.isChecked(2, 3));
    EXPECT_FALSE(g.isChecked(2, 1));
    EXPECT_FALSE(g.hasCheckBox(1, 1));
}

namespace {

// What a row of the grid should look like, kept the plain way: its texts, its colours and a
// map of its cells' own attributes.
struct ExpectedRow {
    std::vector<QString> texts;
    QColor background, foreground;
    std::map<int, DataGridModel::CellAttrs> cells;
};

bool sameAttrs(const DataGridModel::CellAttrs &a, const DataGridModel::CellAttrs &b)
{
    return a.background == b.background && a.foreground == b.foreground &&
           a.alignment == b.alignment && a.check == b.check && a.bold == b.bold &&
           a.italic == b.italic;
}

} // namespace

// Rows that look alike share their look: changing one row's colour, box or alignment must
// never show on another row, and every look must follow its row and column through inserts,
// removals, sorting, moved and dropped columns and clearing. A long random run of changes on a
// small grid, checked after each change against the plain picture; many colours make the grid
// forget looks no row uses any more, several times over.
TEST(DataGrid, RowAndCellLooksStayWithTheirRowsThroughEveryChange)
{
    DataGridModel m;
    m.setGridColCount(6);
    m.setGridRowCount(9);
    std::vector<ExpectedRow> rows(8, ExpectedRow{std::vector<QString>(6), {}, {}, {}});
    std::mt19937 random(20240605);
    auto pick = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    const QColor palette[] = {QColor(), QColor(Qt::yellow), QColor(255, 128, 255),
                              QColor(244, 198, 216), QColor(Qt::red)};
    auto colour = [&]() {
        // Mostly a few colours, as the lists have; often enough one of millions.
        return pick(0, 2) == 0 ? QColor::fromRgb(pick(0, 0xffffff)) : palette[pick(0, 4)];
    };
    auto attrs = [&]() {
        DataGridModel::CellAttrs a;
        if (pick(0, 5) == 0)
            return a; // none: the cell's own look goes
        a.background = pick(0, 2) ? QColor() : colour();
        a.foreground = pick(0, 3) ? QColor() : colour();
        a.alignment = pick(0, 1) ? Qt::Alignment() : Qt::Alignment(Qt::AlignCenter);
        a.check = pick(-1, 1);
        a.bold = pick(0, 3) == 0;
        a.italic = pick(0, 5) == 0;
        return a;
    };
    auto numberOf = [](const QString &t) {
        return t.isEmpty() ? -std::numeric_limits<double>::infinity() : t.toDouble();
    };

    // The grid against the plain picture.
    auto check = [&] {
        ASSERT_EQ(m.gridRowCount(), int(rows.size()) + 1);
        for (int r = 1; r <= int(rows.size()); ++r) {
            const ExpectedRow &e = rows[size_t(r) - 1];
            ASSERT_EQ(m.rowColor(r), e.background) << "row " << r;
            ASSERT_EQ(m.rowHasAttrs(r),
                      e.background.isValid() || e.foreground.isValid() || !e.cells.empty())
                << "row " << r;
            for (int c = 0; c < m.gridColCount(); ++c) {
                const auto it = e.cells.find(c);
                const DataGridModel::CellAttrs want =
                    it == e.cells.end() ? DataGridModel::CellAttrs() : it->second;
                ASSERT_TRUE(sameAttrs(m.cellAttrs(c, r), want)) << "cell " << c << "," << r;
                ASSERT_EQ(m.cell(c, r), e.texts[size_t(c)]) << "cell " << c << "," << r;
                if (c == 0)
                    continue;
                const QColor bg = want.background.isValid() ? want.background : e.background;
                ASSERT_EQ(m.cellBackground(c, r), bg) << "cell " << c << "," << r;
                const QColor fg = want.foreground.isValid() ? want.foreground : e.foreground;
                const QVariant brush = m.data(m.index(r - 1, c - 1), Qt::ForegroundRole);
                ASSERT_EQ(brush.isValid() ? brush.value<QBrush>().color() : QColor(), fg)
                    << "cell " << c << "," << r;
            }
        }
    };

    for (int step = 0; step < 6000; ++step) {
        const int nrows = int(rows.size());
        const int ncols = m.gridColCount();
        SCOPED_TRACE(step);
        switch (pick(0, 12)) {
        case 0:
        case 1:
        case 2:
            if (nrows > 0) {
                const int r = pick(1, nrows);
                const QColor bg = colour(), fg = pick(0, 3) ? QColor() : colour();
                m.setRowColor(r, bg, fg);
                rows[r - 1].background = bg;
                rows[r - 1].foreground = fg;
            }
            break;
        case 3:
        case 4:
        case 5:
            if (nrows > 0) {
                const int r = pick(1, nrows), c = pick(0, ncols - 1);
                const DataGridModel::CellAttrs a = attrs();
                m.setCellAttrs(c, r, a);
                if (a.empty())
                    rows[r - 1].cells.erase(c);
                else
                    rows[r - 1].cells[c] = a;
            }
            break;
        case 6: {
            const int r = pick(1, nrows + 1), n = pick(1, 3);
            if (nrows + n <= 14) {
                m.insertGridRows(r, n);
                rows.insert(rows.begin() + (r - 1), size_t(n),
                            ExpectedRow{std::vector<QString>(size_t(ncols)), {}, {}, {}});
            }
            break;
        }
        case 7:
            if (nrows > 2) {
                const int r = pick(1, nrows), n = std::min(pick(1, 2), nrows - r + 1);
                m.removeGridRows(r, n);
                rows.erase(rows.begin() + (r - 1), rows.begin() + (r - 1 + n));
            }
            break;
        case 8: {
            const int c = pick(1, ncols - 1);
            const bool desc = pick(0, 1) == 1;
            m.sortRows(c, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
            if (nrows >= 2) {
                std::vector<QString> numbers;
                for (ExpectedRow &r : rows)
                    numbers.push_back(r.texts[0]);
                std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) {
                    return desc ? numberOf(b.texts[size_t(c)]) < numberOf(a.texts[size_t(c)])
                                : numberOf(a.texts[size_t(c)]) < numberOf(b.texts[size_t(c)]);
                });
                for (size_t i = 0; i < rows.size(); ++i)
                    rows[i].texts[0] = numbers[i];
            }
            break;
        }
        case 9: {
            const int from = pick(1, ncols - 1), to = pick(1, ncols - 1);
            m.moveGridColumn(from, to);
            if (from == to)
                break;
            std::vector<int> order(static_cast<size_t>(ncols));
            std::iota(order.begin(), order.end(), 0);
            const int moved = order[size_t(from)];
            order.erase(order.begin() + from);
            order.insert(order.begin() + to, moved); // order[new] = old
            for (ExpectedRow &r : rows) {
                std::vector<QString> texts(static_cast<size_t>(ncols));
                std::map<int, DataGridModel::CellAttrs> cells;
                for (int i = 0; i < ncols; ++i) {
                    texts[size_t(i)] = r.texts[size_t(order[size_t(i)])];
                    if (auto it = r.cells.find(order[size_t(i)]); it != r.cells.end())
                        cells[i] = it->second;
                }
                r.texts = std::move(texts);
                r.cells = std::move(cells);
            }
            break;
        }
        case 10: {
            const int n = pick(3, 8);
            m.setGridColCount(n);
            for (ExpectedRow &r : rows) {
                r.texts.resize(size_t(n));
                r.cells.erase(r.cells.lower_bound(n), r.cells.end());
            }
            break;
        }
        case 11:
            if (nrows > 0) {
                if (pick(0, 20) == 0) {
                    m.clearAll();
                    for (ExpectedRow &r : rows)
                        r = ExpectedRow{std::vector<QString>(size_t(ncols)), {}, {}, {}};
                } else {
                    const int r = pick(1, nrows), n = pick(1, 3);
                    m.clearRows(r, n);
                    for (int i = r; i < r + n && i <= nrows; ++i)
                        rows[size_t(i) - 1] =
                            ExpectedRow{std::vector<QString>(size_t(ncols)), {}, {}, {}};
                }
            }
            break;
        case 12:
            if (nrows > 0) {
                const int r = pick(1, nrows), c = pick(1, ncols - 1);
                const QString t = pick(0, 6) == 0 ? QString() : QString::number(pick(-50, 50));
                m.setCell(c, r, t);
                rows[size_t(r) - 1].texts[size_t(c)] = t;
            }
            break;
        }

        ASSERT_NO_FATAL_FAILURE(check());
    }

    // One row given thousands of colours in turn: the looks no row uses any more are forgotten
    // on the way, and every other row keeps its own.
    ASSERT_FALSE(rows.empty());
    for (int i = 0; i < 3000; ++i) {
        const QColor bg = QColor::fromRgb(QRgb(0x10000 + i));
        m.setRowColor(1, bg, rows[0].foreground);
        rows[0].background = bg;
    }
    check();
}
