#include "lists/ui_BillListGrid.h"

#include "base/Permission.h"
#include "base/SysParas.h"
#include "lists/ReportRows.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/GridExport.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <memory>

namespace vorda {

namespace {

QColor qcolor(const Rgb &rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

} // namespace

namespace {

// What the grid's cell source needs: the result, the rows shown, and which field each column
// shows (found again when the user has moved a column).
struct ListCells {
    ListCells(ListResult r, bool withSubtotals, const DataGrid &g)
        : result(std::move(r)), subtotals(withSubtotals), grid(&g)
    {
    }
    ListResult result;
    std::vector<ListGridRow> plan;
    bool subtotals = false;
    const DataGrid *grid = nullptr;
    QHash<QString, int> fieldOf;      // lower-case field name -> field
    QSet<int> headerFields;           // blanked on the later lines of a bill
    QHash<int, ListCellRule> sumRule; // field -> its subtotal rule
    int labelField = -1;
    // Per grid column: the field name it was mapped from, and the field (-1: none).
    std::vector<QString> mappedName;
    std::vector<int> fieldOfCol;

    int field(int col)
    {
        const TCols *settings = grid->colSettings(col);
        const QString name = settings ? settings->ffieldname : QString();
        if (static_cast<size_t>(col) >= fieldOfCol.size()) {
            fieldOfCol.resize(col + 1, -1);
            mappedName.resize(col + 1);
        }
        if (mappedName[col] != name || (name.isEmpty() && fieldOfCol[col] != -1)) {
            mappedName[col] = name;
            fieldOfCol[col] = fieldOf.value(name.toLower(), -1);
        }
        return fieldOfCol[col];
    }

    QString text(int col, int row)
    {
        if (row < 1 || row > static_cast<int>(plan.size()))
            return QString();
        const ListGridRow &r = plan[row - 1];
        if (col == 0)
            return r.numbered() ? QString::number(row) : QString();
        const int f = field(col);
        if (f < 0)
            return QString();
        if (r.numbered()) {
            if (subtotals && r.laterLine && headerFields.contains(f))
                return QString();
            return result.cellText(r.line, f);
        }
        if (!r.subtotal())
            return QString();
        if (f == labelField)
            return QString::fromUtf8(kSubtotalCaption);
        const auto rule = sumRule.constFind(f);
        if (rule == sumRule.cend())
            return QString();
        return FormatListNumber(*rule, SumListRows(result, f, r.firstLine, r.lastLine));
    }
};

} // namespace

void FillListGrid(DataGrid &grid, ListResult result, bool subtotals)
{
    DataGrid::UpdateScope update(grid);
    auto cells = std::make_shared<ListCells>(std::move(result), subtotals, grid);
    const ListResult &res = cells->result;
    const ListMember &member = res.member();
    cells->plan = PlanListRows(res, subtotals);
    for (size_t f = 0; f < member.fields.size(); ++f)
        cells->fieldOf.insert(QString::fromLatin1(member.fields[f].name).toLower(),
                              static_cast<int>(f));
    for (const char *h : member.headerFields)
        cells->headerFields.insert(member.fieldIndex(QString::fromLatin1(h)));
    for (const auto &pass : member.subtotalPasses)
        for (const ListSum &s : pass)
            cells->sumRule.insert(member.fieldIndex(QString::fromLatin1(s.name)), s.rule);
    cells->labelField = member.fieldIndex(QString::fromLatin1(member.labelField));

    // A list holds few statuses: each is turned into its colour once.
    QHash<QString, std::optional<QColor>> statusColours;
    auto statusColour = [&](const QString &status) {
        auto it = statusColours.constFind(status);
        if (it == statusColours.cend()) {
            const auto rgb = StatusRowColor(status);
            it = statusColours.insert(status, rgb ? std::optional(qcolor(*rgb)) : std::nullopt);
        }
        return *it;
    };
    const int checkCol = member.checkBoxes ? FindGridCol(grid, QStringLiteral("FCHECK")) : 0;
    const int labelCol = FindGridCol(grid, QString::fromLatin1(member.labelField));

    // The texts come from the values as the grid shows them; only the look of a row is stored.
    grid.setFooterVisible(true);
    grid.setRowCount(static_cast<int>(cells->plan.size()) + 2);
    for (size_t i = 0; i < cells->plan.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const ListGridRow &row = cells->plan[i];
        if (row.numbered()) {
            // The row knows its bill whatever columns the layout shows.
            grid.setRowKey(r, res.billId(row.line));
            if (const auto colour = statusColour(res.status(row.line)))
                grid.setRowColor(r, *colour);
            if (checkCol > 0)
                grid.addCheckBox(checkCol, r, false);
        } else if (row.subtotal()) {
            grid.setRowColor(r, qcolor(kSubtotalRowColor));
        }
    }
    grid.gridModel()->setCellSource([cells](int col, int row) { return cells->text(col, row); });

    // The footer: the sums of the lines (never of the subtotal rows), the label.
    const int footer = grid.footerRow();
    grid.setRowColor(footer, kListFooterColor);
    grid.setFloatFormat(
        QStringLiteral("%.%1f").arg(TotalDecimals(SysParas.qtyround, SysParas.priceround)));
    for (const char *name : member.footerSums) {
        const int col = FindGridCol(grid, QString::fromLatin1(name));
        if (col <= 0)
            continue;
        const double sum =
            SumListRows(res, member.fieldIndex(QString::fromLatin1(name)), 0, res.rows() - 1);
        grid.setCells(col, footer, grid.formatFloat(sum));
    }
    if (labelCol > 0)
        grid.setCells(labelCol, footer, QString::fromUtf8(member.footerLabel));
}

QString ListRowBillId(const DataGrid &grid, int row)
{
    if (row < 1 || row > grid.lastDataRow())
        return QString();
    const int col = FindGridCol(grid, QStringLiteral("FInterID"));
    return col > 0 ? grid.cells(col, row).trimmed() : QString();
}

void ExportBillList(QWidget *window, QWidget *button, DataGrid &grid, const QString &kindCaption)
{
    button->setEnabled(false);
    grid.setEnabled(false);
    const auto restore = qScopeGuard([button, &grid] {
        button->setEnabled(true);
        grid.setEnabled(true);
    });
    const QString sheet = kindCaption + QStringLiteral("单据列表");
    ReportErrors(window, [&] { ExportGridToExcel(grid, TSAVEGRID{QString(), sheet}, window); });
    ReportErrors(window, [&] {
        WriteOperationLog(kindCaption, QStringLiteral("导出"),
                          QStringLiteral("单据查询界面导出查询结果"));
    });
}

} // namespace vorda
