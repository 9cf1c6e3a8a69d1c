/*
 * Fills a data grid with a list result's lines and reads a bill id back from it. FillListGrid
 * takes the row plan from PlanListRows and matches each field and subtotal sum to a grid column by
 * name once. It then writes numbered lines coloured by status, and subtotal rows. The footer row
 * gets whole-list sums and a label. Column 0 takes a line's number, planned rows start at grid row
 * 1, and ListRowBillId reads FInterID from such a row.
 */
#include "printing/ui_BillListGrid.h"

#include "base/SysParas.h"
#include "reports/ReportRows.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QHash>
#include <QSet>

namespace vorda {

namespace {

QColor qcolor(const Rgb &rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

} // namespace

void FillListGrid(DataGrid &grid, const ListResult &result, bool subtotals)
{
    const ListMember &member = result.member();
    DataGrid::UpdateScope update(grid);
    const std::vector<ListGridRow> plan = PlanListRows(result, subtotals);

    // Columns of the fields, found once; 0 for a field the layout does not show.
    std::vector<int> cols(member.fields.size());
    // Marks the fields named in headerFields, matched case-insensitively; with subtotals on, these
    // cells stay blank on a bill's later lines.
    std::vector<bool> header(member.fields.size(), false);
    QSet<QString> headerNames;
    for (const char *h : member.headerFields)
        headerNames.insert(QString::fromLatin1(h).toLower());
    for (size_t f = 0; f < member.fields.size(); ++f) {
        const QString name = QString::fromLatin1(member.fields[f].name);
        cols[f] = FindGridCol(grid, name);
        header[f] = headerNames.contains(name.toLower());
    }
    struct SumCol {
        int col;
        int field;
        ListCellRule rule;
    };
    std::vector<SumCol> subtotalCols;
    for (const auto &pass : member.subtotalPasses)
        for (const ListSum &s : pass) {
            const QString name = QString::fromLatin1(s.name);
            const int col = FindGridCol(grid, name);
            // A sum whose column the layout lacks is dropped, so the subtotal loop below only
            // writes to existing columns.
            if (col > 0)
                subtotalCols.push_back({col, member.fieldIndex(name), s.rule});
        }
    // A list holds few statuses: each is turned into its colour once.
    QHash<QString, std::optional<QColor>> statusColours;
    auto statusColour = [&](const QString &status) {
        auto it = statusColours.constFind(status);
        if (it == statusColours.cend()) {
            const auto rgb = StatusRowColor(status);
            // A status without a colour is cached as nullopt too, so StatusRowColor runs once per
            // distinct status either way.
            it = statusColours.insert(status, rgb ? std::optional(qcolor(*rgb)) : std::nullopt);
        }
        return *it;
    };
    const int checkCol = member.checkBoxes ? FindGridCol(grid, QStringLiteral("FCHECK")) : 0;
    const int labelCol = FindGridCol(grid, QStringLiteral("fcs"));

    grid.setFooterVisible(true);
    // The planned rows plus one row before and one after them: 5 planned rows give 7 grid rows,
    // the plan filling rows 1 to 5.
    grid.setRowCount(static_cast<int>(plan.size()) + 2);
    for (size_t i = 0; i < plan.size(); ++i) {
        // Grid row r shows the number r, so the first planned row is row 1 numbered "1"; subtotal
        // rows also take a number in this count.
        const int r = static_cast<int>(i) + 1;
        const ListGridRow &row = plan[i];
        if (row.numbered()) {
            grid.setCells(0, r, QString::number(r));
            const bool blankHeader = subtotals && row.laterLine;
            for (size_t f = 0; f < cols.size(); ++f) {
                if (cols[f] <= 0 || (blankHeader && header[f]))
                    continue;
                grid.setCells(cols[f], r, result.cellText(row.line, static_cast<int>(f)));
            }
            // Rows whose status has no colour keep the grid's default colour.
            if (const auto colour = statusColour(result.status(row.line)))
                grid.setRowColor(r, *colour);
            if (checkCol > 0)
                grid.addCheckBox(checkCol, r, false);
        } else if (row.subtotal()) {
            grid.setRowColor(r, qcolor(kSubtotalRowColor));
            if (labelCol > 0)
                grid.setCells(labelCol, r, QString::fromUtf8(kSubtotalCaption));
            // Each sum covers result lines firstLine through lastLine of this subtotal row.
            for (const SumCol &s : subtotalCols)
                grid.setCells(s.col, r,
                              FormatListNumber(s.rule, SumListRows(result, s.field, row.firstLine,
                                                                   row.lastLine)));
        }
    }

    // The footer: the sums of the lines (never of the subtotal rows), the label.
    const int footer = grid.footerRow();
    grid.setRowColor(footer, kListFooterColor);
    // The decimals come from the quantity and price rounding, so a result of 2 gives "%.2f" for
    // formatFloat below.
    grid.setFloatFormat(
        QStringLiteral("%.%1f").arg(TotalDecimals(SysParas.qtyround, SysParas.priceround)));
    for (const char *name : member.footerSums) {
        const int col = FindGridCol(grid, QString::fromLatin1(name));
        if (col <= 0)
            continue;
        const double sum =
            SumListRows(result, member.fieldIndex(QString::fromLatin1(name)), 0, result.rows() - 1);
        grid.setCells(col, footer, grid.formatFloat(sum));
    }
    if (labelCol > 0)
        grid.setCells(labelCol, footer, QString::fromUtf8(member.footerLabel));
}

QString ListRowBillId(const DataGrid &grid, int row)
{
    // Rows outside 1..lastDataRow, including the footer, give an empty id.
    if (row < 1 || row > grid.lastDataRow())
        return QString();
    const int col = FindGridCol(grid, QStringLiteral("FInterID"));
    // Empty also when the layout has no FInterID column.
    return col > 0 ? grid.cells(col, row).trimmed() : QString();
}

} // namespace vorda
