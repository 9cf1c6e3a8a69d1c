// Label runs: the rows of 100,000 order labels from 1,000 order lines built in memory (target
// under 200 ms), the first preview page of 10,000 barcode labels on the shipped order-label
// template (under 300 ms), and 1,000 barcode labels written to PDF (under 2 s).
//
// Run: bench_labels [--benchmark_filter=...]

#include "../tests/support/ShownBills.h"
#include "BenchSupport.h"
#include "base/Db.h"
#include "db/Schema.h"
#include "db/SeedTemplates.h"
#include "printing/LabelPrint.h"
#include "printing/frmReportPreview.h"
#include "printing/ui_Report.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;
using vorda::bench::peakRssMb;

namespace {

// Each order line becomes one row of cqorderbill with quantity 100, so the 1,000 lines stand for
// the 100,000 labels that BM_OrderLabelRows builds.
constexpr int kLines = 1000;

// 1,000 order lines of quantity 100, one label per unit.
struct Orders {
    std::unique_ptr<Db> db;
    std::vector<std::pair<qint64, int>> lines;
    std::vector<ShownBill> orders; // as the list shows them
    Orders()
    {
        // The schema is created on a fresh in-memory SQLite database before any insert, so the
        // orders live only as long as this object.
        db = Db::openSqliteMemory();
        CreateDatabase(*db);
        // One transaction around all 1,000 inserts, committed once after the loop.
        Db::Transaction t(*db);
        for (int i = 1; i <= kLines; ++i) {
            // Twenty lines per bill: i = 21 gives bill 2, entry 1, and i = 1000 gives bill 50,
            // entry 20, so there are 50 bills.
            const qint64 bill = 1 + (i - 1) / 20;
            const int entry = 1 + (i - 1) % 20;
            db->exec(QStringLiteral(
                         "insert into cqorderbill(FInterID,FEntryID,fbillno,FDate,fcs,fbianma,"
                         "fxinghao,fguige,funit,fqty,fprice,FLABELQTY,FBillStatus) values "
                         "(?,?,?,'2024-03-10','华东五金机电有限公司',?,?,'4寸 304','个',100,"
                         "12.5,'1','未打印')"),
                     {bill, entry, QStringLiteral("DD-%1").arg(bill),
                      QStringLiteral("P-%1").arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("不锈钢合页%1").arg(i)});
            lines.emplace_back(bill, entry);
            // Only a bill's first entry adds it, so orders holds each of the 50 bills once.
            if (entry == 1)
                orders.push_back(
                    {bill, QString(), QStringLiteral("DD-%1").arg(bill), ShownIn::List});
        }
        t.commit();
    }
};

Orders &orders()
{
    // Built on the first call and shared by every later call and iteration, so the database setup
    // is never timed.
    static Orders o;
    return o;
}

QByteArray orderLabelTemplate()
{
    // Looks up the seed template by name; if none matches, the result is an empty QByteArray.
    for (const SeedTemplate &s : SeedTemplates())
        if (s.name == QStringLiteral("订单标签"))
            return s.content();
    return QByteArray();
}

// `count` labels as the order-label run hands them over.
ReportRows labelRows(int count)
{
    // FID plus F1 to F30 makes 31 columns, which matches the 31 cells of each row below.
    QStringList columns{QStringLiteral("FID")};
    for (int c = 1; c <= 30; ++c)
        columns << QStringLiteral("F%1").arg(c);
    ReportRows rows(columns);
    for (int i = 1; i <= count; ++i) {
        // Each row starts as 31 empty strings, and only the cells below are filled.
        QStringList row(31);
        row[0] = QString::number(i);
        // The bill number is 1 + i / 20, so i = 45 gives 3, and row[3] reuses that number in its
        // DD- text.
        row[1] = QString::number(1 + i / 20);
        row[3] = QStringLiteral("DD-%1").arg(1 + i / 20);
        row[4] = QStringLiteral("2024-03-10");
        row[5] = QStringLiteral("华东五金机电有限公司");
        row[6] = QStringLiteral("P-%1").arg(i, 5, 10, QLatin1Char('0'));
        row[8] = QStringLiteral("不锈钢合页%1").arg(i);
        row[9] = QStringLiteral("4寸 304");
        row[10] = QStringLiteral("1");
        row[11] = QStringLiteral("个");
        rows.addRow(row);
    }
    return rows;
}

void BM_OrderLabelRows(benchmark::State &state)
{
    Orders &o = orders();
    int rows = 0;
    for (auto _ : state) {
        // The labels are rebuilt from the database on every iteration, so the timing covers the
        // query and the row building.
        const LabelRun run = BuildOrderLineLabels(*o.db, o.lines, o.orders);
        if (!run.ok()) {
            // On error the case is skipped, and the break ends the loop with no further
            // iterations.
            state.SkipWithError(run.error.toStdString().c_str());
            break;
        }
        rows = run.rows.rowCount();
    }
    state.counters["labels"] = rows - 1;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_OrderLabelRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// From the rows to the first page on screen: the template, the layout of every page, the
// preview painting what is in view.
void BM_FirstPreviewPageOfBarcodeLabels(benchmark::State &state)
{
    const ReportRows rows = labelRows(static_cast<int>(state.range(0)));
    const QByteArray tpl = orderLabelTemplate();
    for (auto _ : state) {
        // Loading the template and setting the recordset happen inside the timed loop, as on each
        // opening of a preview.
        Report report;
        report.LoadFromBytes(tpl, QStringLiteral("订单标签.grf"));
        report.DetailGrid()->setRecordset(rows);
        TfrmReportPreview preview(report);
        preview.resize(1100, 800);
        preview.show();
        // grab() makes the shown window paint what is in view, and DoNotOptimize keeps the image
        // from being discarded.
        benchmark::DoNotOptimize(preview.grab());
        // Reading the page count is left out of the timing.
        state.PauseTiming();
        state.counters["pages"] = report.PageCount();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_FirstPreviewPageOfBarcodeLabels)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_BarcodeLabelsToPdf(benchmark::State &state)
{
    const ReportRows rows = labelRows(static_cast<int>(state.range(0)));
    const QByteArray tpl = orderLabelTemplate();
    // Every iteration writes the same path, so file_mb gives the size of the last PDF, read before
    // the directory goes away.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("订单标签.pdf"));
    int pages = 0;
    for (auto _ : state) {
        Report report;
        report.LoadFromBytes(tpl, QStringLiteral("订单标签.grf"));
        report.DetailGrid()->setRecordset(rows);
        if (!report.ExportPdf(path)) {
            state.SkipWithError(report.errorString().toStdString().c_str());
            break;
        }
        pages = report.PageCount();
    }
    state.counters["pages"] = pages;
    // The file size in bytes divided by 1,048,576 gives megabytes.
    state.counters["file_mb"] = QFile(path).size() / 1048576.0;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_BarcodeLabelsToPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
