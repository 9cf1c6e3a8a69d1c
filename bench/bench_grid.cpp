// The grid with a large result: 100,000 rows of 20 columns filled, sorted, added up and
// exported to .xlsx; and the row colours and check boxes of a long pick list. Each case reports the
// process's peak memory so far (peak_rss_mb).
//
// Run: bench_grid [--benchmark_filter=...]; under /usr/bin/time -v for the whole run's peak.

#include "BenchSupport.h"
#include "base/Db.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/GridLayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace vorda;
using vorda::bench::peakRssMb;

namespace {

// Rows and columns are numbered from 1; row 0 takes the column titles and column 0 the row
// numbers, so the grid is sized kCols + 1 wide and kRows + 2 high, leaving one row past the last
// data row unfilled.
constexpr int kRows = 100000;
constexpr int kCols = 20;

// The text of a cell as a database driver hands it over (UTF-8): codes, names, dates,
// quantities and amounts with thousands separators. Made on the fly, as a query would.
QByteArray sourceCell(int r, int c)
{
    // Stays within int: at most 100000 * 7919 + 20 * 104729 = 793,994,580. For r = 1, c = 4, x =
    // 426835 % 100000 = 26835, which takes the default branch and gives "26,835.25".
    const int x = (r * 7919 + c * 104729) % 100000;
    // Each column's kind is c % 5, so every kind repeats four times across the 20 columns.
    switch (c % 5) {
    case 0:
        return QByteArray("XS-2024") + QByteArray::number(100000 + r);
    case 1:
        return QByteArray("\xe4\xba\xa7\xe5\x93\x81") + QByteArray::number(x % 500) + " M" +
               QByteArray::number(c); // 产品
    case 2:
        // Months are 10 to 12 and days 10 to 27, always two digits, so text order matches date
        // order.
        return QByteArray("2024-") + QByteArray::number(10 + x % 3) + "-" +
               QByteArray::number(10 + x % 18);
    case 3:
        return QByteArray::number(x % 1000) + ".00";
    default:
        // The middle part is 100 to 999 and the decimals 10 to 99, so every amount has a full
        // three-digit group and two decimals.
        return QByteArray::number(x / 1000) + "," + QByteArray::number(100 + x % 900) + "." +
               QByteArray::number(10 + x % 90);
    }
}

// Every cell is set between beginUpdate and endUpdate, and the footer is switched on before the
// update closes.
void fill(DataGrid &grid)
{
    grid.beginUpdate();
    grid.setColCount(kCols + 1);
    grid.setRowCount(kRows + 2);
    for (int c = 1; c <= kCols; ++c) {
        grid.setCells(c, 0, QStringLiteral("列%1").arg(c));
        grid.setColWidth(c, 80);
    }
    for (int r = 1; r <= kRows; ++r) {
        grid.setCells(0, r, QString::number(r));
        for (int c = 1; c <= kCols; ++c)
            grid.setCells(c, r, QString::fromUtf8(sourceCell(r, c)));
    }
    grid.setFooterVisible(true);
    grid.endUpdate();
}

// A function-local static that is built, shown and filled once and never freed. The sort, total
// and export cases all use it, so each starts from the row order the one before it left.
DataGrid &sharedGrid()
{
    static DataGrid *grid = [] {
        auto *g = new DataGrid;
        g->resize(1000, 600);
        g->show();
        fill(*g);
        return g;
    }();
    return *grid;
}

void BM_GridFill(benchmark::State &state)
{
    for (auto _ : state) {
        // Making, showing and destroying the grid are paused out, so only the fill and the repaint
        // that follows it are timed.
        state.PauseTiming();
        auto grid = std::make_unique<DataGrid>();
        grid->resize(1000, 600);
        grid->show();
        state.ResumeTiming();
        fill(*grid);
        QApplication::processEvents(); // the one repaint after the fill
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    // The process's peak so far, which includes every case that ran earlier.
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_GridFill)->Unit(benchmark::kMillisecond)->Iterations(3);

// A long pick list's looks without its texts (they come from a cell source): every row coloured
// by one of a few statuses, with an unticked, centred check box; then every row's look read
// back as the view and the export read it.
void BM_GridRowLooks(benchmark::State &state)
{
    // (r / 7) % 4 picks the colour: rows 1 to 6 get index 0, rows 7 to 13 index 1, and row 28
    // wraps back to index 0.
    const QColor statuses[] = {QColor(255, 128, 0), QColor(255, 255, 255), QColor(0, 128, 255),
                               QColor(255, 128, 255)};
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<DataGrid>();
        grid->resize(1000, 600);
        grid->show();
        state.ResumeTiming();
        {
            // The scope object stands in for beginUpdate/endUpdate; the inner block closes it
            // before the looks are read back.
            DataGrid::UpdateScope update(*grid);
            grid->setColCount(kCols + 1);
            grid->setRowCount(kRows + 2);
            // Texts are computed on request from the cell position, so no cell text is stored for
            // the 100,000 rows.
            grid->gridModel()->setCellSource([](int c, int r) { return QString::number(r + c); });
            for (int r = 1; r <= kRows; ++r) {
                grid->setRowColor(r, statuses[(r / 7) % 4]);
                grid->addCheckBox(2, r, false);
                grid->setCellAlignment(2, r, Qt::AlignCenter);
            }
            grid->setFooterVisible(true);
        }
        // Three reads per row are summed only to keep them from being optimised away. If the grid
        // returns what was set, each row adds 0 (unticked) + 1 + 1, so the sum is 200,000.
        int ticked = 0;
        for (int r = 1; r <= kRows; ++r)
            ticked += grid->isChecked(2, r) + grid->rowColor(r).isValid() +
                      (grid->cellAlignment(2, r) & Qt::AlignHCenter ? 1 : 0);
        benchmark::DoNotOptimize(ticked);
        QApplication::processEvents();
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_GridRowLooks)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same texts made without a grid: what of BM_GridFill is the source's own work.
void BM_SourceTextsOnly(benchmark::State &state)
{
    // The same sourceCell calls and UTF-8 conversions as fill, including the row-number text, but
    // with no grid and no memory counter.
    for (auto _ : state) {
        qint64 chars = 0;
        for (int r = 1; r <= kRows; ++r) {
            chars += QString::number(r).size();
            for (int c = 1; c <= kCols; ++c)
                chars += QString::fromUtf8(sourceCell(r, c)).size();
        }
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_SourceTextsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GridSortNumbers(benchmark::State &state)
{
    DataGrid &grid = sharedGrid();
    // The direction alternates, so no iteration re-sorts rows already in the order it asks for.
    bool up = true;
    for (auto _ : state) {
        // Column 4 holds the default-branch amounts with a thousands comma, so they have to sort
        // as numbers rather than as text.
        grid.sortRows(4, up ? Qt::AscendingOrder : Qt::DescendingOrder); // amounts "1,234.56"
        up = !up;
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_GridSortNumbers)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_GridSortText(benchmark::State &state)
{
    DataGrid &grid = sharedGrid();
    bool up = true;
    for (auto _ : state) {
        grid.sortRows(1, up ? Qt::AscendingOrder : Qt::DescendingOrder); // product names
        up = !up;
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_GridSortText)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_GridColumnTotal(benchmark::State &state)
{
    DataGrid &grid = sharedGrid();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetGridColumnTotalWithMask(grid, 4, QStringLiteral("#,##0.00")));
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_GridColumnTotal)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GridExportXlsx(benchmark::State &state)
{
    DataGrid &grid = sharedGrid();
    // The folder is removed when the function returns, so the file size is read before that; each
    // iteration overwrites the same file.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("grid.xlsx"));
    for (auto _ : state) {
        const QString failure = WriteGridWorkbook(grid, path, QStringLiteral("销售明细"));
        if (!failure.isEmpty())
            state.SkipWithError(failure.toStdString().c_str());
    }
    // Bytes divided by 1048576 to give MiB.
    state.counters["file_mb"] = QFile(path).size() / 1048576.0;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_GridExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

// A list fill from the database against reading the same rows with plain SQL.
struct DbRows {
    std::unique_ptr<Db> db;
    DbRows()
    {
        db = Db::openSqliteMemory();
        QString create = QStringLiteral("create table bigsrc (");
        for (int c = 1; c <= kCols; ++c)
            create += QStringLiteral("%1f%2 varchar(40)").arg(c > 1 ? "," : "").arg(c);
        db->exec(create + QStringLiteral(")"));
        db->exec(QStringLiteral("create table picxGridsetting (FItemID integer primary key, "
                                "ftablename text, ffieldname text, fshowname text, fwidth integer, "
                                "findex integer, fhide integer default 0, falign integer)"));
        for (int c = 1; c <= kCols; ++c)
            db->exec(QStringLiteral("insert into picxGridsetting (ftablename, ffieldname, "
                                    "fshowname, fwidth, findex, falign) values (?,?,?,?,?,?)"),
                     {QStringLiteral("big"), QStringLiteral("f%1").arg(c),
                      QStringLiteral("列%1").arg(c), 80, c, c % 5 >= 3 ? 1 : -1});
        // One placeholder per column: "?" followed by kCols - 1 copies of ",?".
        QString insert = QStringLiteral("insert into bigsrc values (?");
        for (int c = 2; c <= kCols; ++c)
            insert += QStringLiteral(",?");
        insert += QStringLiteral(")");
        // All 100,000 inserts run in one transaction, committed at the end.
        Db::Transaction t(*db);
        for (int r = 1; r <= kRows; ++r) {
            Params p;
            for (int c = 1; c <= kCols; ++c)
                p << QString::fromUtf8(sourceCell(r, c));
            db->exec(insert, p);
        }
        t.commit();
    }
};

DbRows &dbRows()
{
    // Built on the first call, which comes before either case's timed loop, so loading the rows is
    // never timed.
    static DbRows rows;
    return rows;
}

void BM_GridFillFromDataset(benchmark::State &state)
{
    Db &db = *dbRows().db;
    // One grid is refilled by every iteration rather than made anew.
    DataGrid grid;
    for (auto _ : state) {
        Query q = db.query(QStringLiteral("select * from bigsrc"));
        FillGridFromDataset(db, grid, q, QStringLiteral("big"));
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_GridFillFromDataset)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PlainSqlReadOfTheSameRows(benchmark::State &state)
{
    Db &db = *dbRows().db;
    for (auto _ : state) {
        Query q = db.query(QStringLiteral("select * from bigsrc"));
        qint64 chars = 0;
        // Reads every column of every row as text, the plain baseline for BM_GridFillFromDataset.
        while (q.next())
            for (int c = 0; c < kCols; ++c)
                chars += q.text(c).size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_PlainSqlReadOfTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
