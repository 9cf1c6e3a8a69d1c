// What the report grids add to the data grid: button cells, merged cells, per-cell fonts, hints
// of clipped cells, group captions over the captions and row numbers that can be switched off.
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"

#include <QFont>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorda;

namespace {

// Rows 1 and 2 of columns 1 to 4 hold "c-r", so column 3, row 2 holds "3-2". Column 5 is left
// empty.
class ReportGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(600, 300);
        grid.setColCount(5);
        grid.setRowCount(4);
        grid.setFooterVisible(true);
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 4; ++c)
                grid.setCells(c, r, QStringLiteral("%1-%2").arg(c).arg(r));
        grid.show();
    }
    // Grid positions are 1-based and column first. The model index is 0-based and row first, so
    // centre(4, 1) is the middle of model cell (0, 3).
    QPoint centre(int col, int row)
    {
        return grid.visualRect(grid.gridModel()->index(row - 1, col - 1)).center();
    }
    DataGrid grid;
};

} // namespace

TEST_F(ReportGridTest, AButtonCellReportsItsClickAndAnEmptyOneDoesNot)
{
    grid.setButtonColumn(4);
    grid.setCells(4, 2, QString());
    QSignalSpy clicks(&grid, &DataGrid::buttonClick);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(4, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(4, 2));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(3, 1)); // no button column
    // Only cell (4, 1) counts: (4, 2) was emptied. The signal carries the column, then the row.
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 4);
    EXPECT_EQ(clicks[0][1].toInt(), 1);
    EXPECT_FALSE(grid.grab().isNull()); // painted without a widget per row
}

TEST_F(ReportGridTest, MergedCellsInDataRowsAndTheFooterAreUndoneTogether)
{
    const int footer = grid.footerRow();
    // A merge is given as (column, row, span). mergedCells returns that span at the start cell,
    // and 1 where nothing is merged.
    grid.mergeCells(1, 1, 2);
    grid.mergeCells(2, footer, 3);
    EXPECT_EQ(grid.mergedCells(1, 1), 2);
    EXPECT_EQ(grid.mergedCells(2, footer), 3);
    EXPECT_EQ(grid.mergedCells(1, 2), 1);
    grid.mergeCells(2, footer, 9); // no further than the last column
    // The span stays 3, not the 4 that would reach column 5. An over-wide request leaves the
    // existing merge as it was.
    EXPECT_EQ(grid.mergedCells(2, footer), 3);
    EXPECT_FALSE(grid.grab().isNull());
    grid.clearMerges();
    EXPECT_EQ(grid.mergedCells(1, 1), 1);
    EXPECT_EQ(grid.mergedCells(2, footer), 1);
}

TEST_F(ReportGridTest, CellsKeepTheirOwnFontsThroughASort)
{
    grid.setCells(1, 1, QStringLiteral("b"));
    grid.setCells(1, 2, QStringLiteral("a"));
    grid.setCellFont(1, 1, true, false);
    grid.setCellFont(2, 2, false, true);
    // "a" sorts into row 1 and "b" into row 2. The bold font follows "b" to (1, 2), and the italic
    // font from (2, 2) moves to (2, 1).
    grid.sortRows(1, Qt::AscendingOrder);
    const auto font = [&](int col, int row) {
        return grid.gridModel()->data(grid.gridModel()->index(row - 1, col - 1), Qt::FontRole);
    };
    EXPECT_TRUE(font(1, 2).value<QFont>().bold()); // "b" moved down with its font
    EXPECT_TRUE(font(2, 1).value<QFont>().italic());
    // A cell without its own font returns an invalid FontRole value.
    EXPECT_FALSE(font(1, 1).isValid());
    // Turning both bold and italic off removes the cell's font instead of storing a plain one.
    grid.setCellFont(1, 2, false, false);
    EXPECT_FALSE(font(1, 2).isValid());
}

TEST_F(ReportGridTest, OnlyACellWhoseTextDoesNotFitIsClipped)
{
    grid.setCells(2, 1, QStringLiteral("一段很长很长很长很长很长很长的说明文字"));
    // 40 pixels is too narrow for the long text, while 200 pixels fits "1-1".
    grid.setColWidth(2, 40);
    grid.setColWidth(1, 200);
    EXPECT_TRUE(grid.isCellClipped(2, 1));
    EXPECT_FALSE(grid.isCellClipped(1, 1));
    EXPECT_FALSE(grid.isCellClipped(3, 3)); // empty
    grid.autoSizeColumns();
    EXPECT_FALSE(grid.isCellClipped(2, 1));
}

TEST_F(ReportGridTest, GroupCaptionsMakeTheHeaderTwoRowsHigh)
{
    const int one = grid.horizontalHeader()->sizeHint().height();
    grid.setHeaderGroup(2, 2, QStringLiteral("本期"));
    // Columns 2 and 3 now share the caption "本期" in a second header row.
    EXPECT_EQ(grid.horizontalHeader()->sizeHint().height(), 2 * one);
    ASSERT_NE(grid.headerGroupOf(3), nullptr);
    EXPECT_EQ(grid.headerGroupOf(3)->caption, QStringLiteral("本期"));
    EXPECT_EQ(grid.headerGroupOf(1), nullptr);
    // The new group covers columns 3 and 4, which overlaps columns 2 and 3. The whole earlier
    // group is dropped, so column 2 has no group.
    grid.setHeaderGroup(3, 2, QStringLiteral("上期")); // an overlapping group replaces it
    EXPECT_EQ(grid.headerGroupOf(2), nullptr);
    EXPECT_EQ(grid.headerGroupOf(4)->caption, QStringLiteral("上期"));
    EXPECT_FALSE(grid.grab().isNull());
    grid.clearHeaderGroups();
    EXPECT_EQ(grid.horizontalHeader()->sizeHint().height(), one);
}

TEST_F(ReportGridTest, RowNumbersCanBeSwitchedOff)
{
    // Row numbers are shown by default.
    EXPECT_TRUE(grid.rowNumbersVisible());
    grid.setRowNumbersVisible(false);
    EXPECT_FALSE(grid.rowNumbersVisible());
    grid.setRowNumbersVisible(true);
    EXPECT_TRUE(grid.rowNumbersVisible());
}
