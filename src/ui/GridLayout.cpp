#include "ui/GridLayout.h"

#include "base/Ini.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "ui/DataGridModel.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"

namespace vorda {

namespace {

const QString kSettingsColumns = QStringLiteral(
    "FItemID, FCOLID, findex, ftablename, fshowname, ffieldname, fwidth, ftype, falign, FIsSave, "
    "FReadOnly, FCalc, FHint, FEDITORTYPE, FNULL, FSTR1, FSTR2, FSTR3, FSTR4, FSTR5");

const IniKey kGridTweakCompanyKey{"SYSTEM", "GRIDTWEAKCOMPANY", ""};

// NULL and text that is not a whole number read as 0. The settings are read by position, in the
// order their statement names them: a value read by name asks the driver for the whole record
// each time, which on PostgreSQL costs more than reading the layout itself.
int intOf(const Query &q, int index)
{
    const QVariant v = q.value(index);
    if (v.isNull())
        return 0;
    bool ok = false;
    const int i = v.toInt(&ok);
    if (ok)
        return i;
    const double d = valueText(v).trimmed().toDouble(&ok);
    return ok ? static_cast<int>(d) : 0;
}

QString textOf(const Query &q, int index)
{
    const QVariant v = q.value(index);
    return v.isNull() ? QString() : valueText(v);
}

// A row of kSettingsColumns.
TCols colsFromRow(const Query &q)
{
    TCols t;
    t.FItemID = intOf(q, 0);
    t.FCOLID = intOf(q, 1);
    t.findex = intOf(q, 2);
    t.ftablename = textOf(q, 3);
    t.fshowname = textOf(q, 4);
    t.ffieldname = textOf(q, 5);
    t.fwidth = intOf(q, 6);
    t.ftype = textOf(q, 7);
    t.falign = intOf(q, 8);
    t.FIsSave = intOf(q, 9);
    t.FReadOnly = intOf(q, 10);
    t.FCalc = textOf(q, 11);
    t.FHint = textOf(q, 12);
    t.FEDITORTYPE = textOf(q, 13);
    t.FNULL = intOf(q, 14);
    t.FSTR1 = textOf(q, 15);
    t.FSTR2 = textOf(q, 16);
    t.FSTR3 = textOf(q, 17);
    t.FSTR4 = textOf(q, 18);
    t.FSTR5 = textOf(q, 19);
    return t;
}

// Empties the grid and gives it `columns` data columns and `rows` rows; column 0 keeps its
// width and caption.
void resetGrid(DataGrid &grid, int columns, int rows)
{
    const QString fixedCaption = grid.cells(0, 0);
    // The old rows go first, so emptying touches the captions only, not every old cell.
    grid.setRowCount(1);
    grid.clear();
    grid.setColCount(columns + 1);
    for (int c = 1; c <= columns; ++c)
        grid.resetColumn(c);
    grid.setRowCount(rows);
    grid.setCells(0, 0, fixedCaption);
}

// The settings rows of a key in findex order: those the windows show (fhide 0), or those the
// layout hides.
std::vector<TCols> settingsRows(Db &db, const QString &gridKey, bool hiddenRows)
{
    Query q = db.query(QStringLiteral("select ") + kSettingsColumns +
                           QStringLiteral(" from picxGridsetting where ftablename=? and ") +
                           (hiddenRows ? QStringLiteral("fhide<>0") : QStringLiteral("fhide=0")) +
                           QStringLiteral(" order by findex asc"),
                       {gridKey});
    std::vector<TCols> columns;
    while (q.next())
        columns.push_back(colsFromRow(q));
    return columns;
}

} // namespace

void LoadGridColumns(Db &db, DataGrid &grid, const QString &gridKey, int rowCount)
{
    const std::vector<TCols> columns = settingsRows(db, gridKey, false);

    DataGrid::UpdateScope update(grid);
    resetGrid(grid, static_cast<int>(columns.size()), rowCount);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = static_cast<int>(i) + 1;
        const TCols &t = columns[i];
        grid.setColSettings(c, t);
        grid.setCells(c, 0, t.fshowname);
        grid.setColWidth(c, t.fwidth);
    }
}

void AppendHiddenGridColumns(Db &db, DataGrid &grid, const QString &gridKey)
{
    const std::vector<TCols> hidden = settingsRows(db, gridKey, true);
    if (hidden.empty())
        return;
    DataGrid::UpdateScope update(grid);
    const int first = grid.colCount();
    grid.setColCount(first + static_cast<int>(hidden.size()));
    for (size_t i = 0; i < hidden.size(); ++i) {
        const int c = first + static_cast<int>(i);
        TCols t = hidden[i];
        t.FItemID = 0; // not shown, so never written back as a shown column
        grid.resetColumn(c);
        grid.setColSettings(c, t);
        grid.setCells(c, 0, t.fshowname);
        grid.setColWidth(c, t.fwidth);
        grid.hideColumn(c);
    }
}

void FillGridFromDataset(Db &db, DataGrid &grid, Query &dataset, const QString &gridKey,
                         const std::function<void(const Query &)> &eachRecord)
{
    DataGrid::UpdateScope update(grid);
    // The records go straight into the cells, all of them before the settings are read: on
    // PostgreSQL a result still being read is cut short by the next statement on the
    // connection.
    const int fieldCount = dataset.fieldCount();
    resetGrid(grid, fieldCount, 1);
    int r = 1;
    while (dataset.next()) {
        grid.setRowCount(r + 1);
        grid.setCells(0, r, QString::number(r));
        for (int j = 0; j < fieldCount; ++j)
            grid.setCells(j + 1, r, dataset.text(j));
        if (eachRecord)
            eachRecord(dataset);
        ++r;
    }
    grid.setRowCount(std::max(r, 2));

    // The settings rows are read as rows, not as comma-joined lists, so a caption holding a
    // comma stays one caption.
    struct Setting {
        QString caption;
        int width = 0;
        QString align;
    };
    std::vector<Setting> settings;
    Query s = db.query(QStringLiteral("select fshowname, fwidth, falign from picxGridsetting "
                                      "where ftablename=? and fhide=0 order by findex asc"),
                       {gridKey});
    while (s.next())
        settings.push_back({textOf(s, 0), intOf(s, 1), textOf(s, 2).trimmed()});

    // One column per settings row: fields beyond them are not shown, settings rows beyond
    // the fields stay empty.
    const int columns = static_cast<int>(settings.size());
    grid.setColCount(columns + 1);
    for (int i = 0; i < columns; ++i) {
        const int c = i + 1;
        grid.resetColumn(c);
        grid.setColWidth(c, settings[i].width);
        grid.setCells(c, 0, settings[i].caption);
        TCols t;
        t.FCOLID = c;
        grid.setColSettings(c, t);
        const QString &a = settings[i].align;
        if (a == QLatin1String("-1"))
            grid.setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        else if (a == QLatin1String("0"))
            grid.setColAlignment(c, Qt::AlignCenter);
        else if (a == QLatin1String("1"))
            grid.setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void SaveGridColumnLayout(Db &db, const DataGrid &grid)
{
    RunWriteAction(db, [&] {
        RequireAdministrator(db);
        for (int c = 1; c < grid.colCount(); ++c) {
            const TCols *s = grid.colSettings(c);
            if (!s || s->FItemID == 0)
                continue; // a column not laid out from a settings row has nothing to write back
            db.exec(QStringLiteral("update picxGridsetting set FIndex=?, FWidth=? where FItemID=?"),
                    {c, grid.colWidth(c), s->FItemID});
        }
    });
}

void SaveGridColumnLayoutAsked(QWidget *window, Db &db, const DataGrid &grid,
                               const QString &logModule, const QString &memo)
{
    if (!CheckPermissionOrTell(0, window))
        return;
    try {
        RunWriteAction(db, [&] {
            SaveGridColumnLayout(db, grid);
            WriteOperationLog(db, logModule, QStringLiteral("其它"), memo);
        });
    } catch (const PermissionRefused &e) {
        Msg::failure(e, window);
        return;
    } catch (const std::exception &e) {
        Msg::warning(QStringLiteral("表格的宽度和列顺序保存失败。"), ErrorText(e), window);
        return;
    }
    Msg::info(QStringLiteral("表格的宽度和列顺序保存成功。"), window);
}

int FindGridCol(const DataGrid &grid, const QString &fieldName)
{
    const QString wanted = FieldKey(fieldName);
    if (wanted.isEmpty())
        return 0;
    for (int c = 1; c < grid.colCount(); ++c) {
        const TCols *s = grid.colSettings(c);
        if (s && FieldKey(s->ffieldname) == wanted)
            return c;
    }
    return 0;
}

QStringList GetGridFieldList(const DataGrid &grid)
{
    QStringList out;
    for (int c = 1; c < grid.colCount(); ++c) {
        const TCols *s = grid.colSettings(c);
        if (s && s->FIsSave == 0)
            out << s->ffieldname;
    }
    return out;
}

QString GetGridColumnTotalWithMask(const DataGrid &grid, int col, const QString &mask)
{
    double sum = 0;
    // Column 0 holds row numbers: a field missing from the layout (FindGridCol 0) totals 0.
    if (col >= 1 && col < grid.colCount()) {
        for (int r = 1; r <= grid.lastDataRow(); ++r) {
            bool ok = false;
            const double v = GridCellNumber(grid.gridModel()->cellRef(col, r), &ok);
            if (!ok)
                return QString::fromLatin1(kGridTotalNotANumber);
            sum += v;
        }
    }
    return mask.trimmed().isEmpty() ? FloatToStr(sum) : FormatFloat(mask, sum);
}

QString GetGridColumnTotal(const DataGrid &grid, int col, int roundingKind)
{
    QString mask;
    switch (roundingKind) {
    case 1:
        mask = SysParas.qtyround;
        break;
    case 2:
        mask = SysParas.priceround;
        break;
    case 3:
        mask = SysParas.jineround;
        break;
    case 4:
        mask = SysParas.weighrround;
        break;
    default:
        break;
    }
    return GetGridColumnTotalWithMask(grid, col, mask);
}

QString GridTweakCompanyName()
{
    return ReadIniString(kGridTweakCompanyKey).trimmed();
}

void ApplyCompanyGridTweak(Db &db)
{
    const QString company = GridTweakCompanyName();
    if (company.isEmpty() || SysParas.COMPANYNAME != company)
        return;
    Db::Transaction t(db);
    db.exec(
        QStringLiteral("update picxGridsetting set FEDITORTYPE=? where ftablename=? and FCOLID=30"),
        {QStringLiteral("edDateEdit"), QStringLiteral("cqsalebill")});
    t.commit();
}

} // namespace vorda
