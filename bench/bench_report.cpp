// The report engine on a long bill: a delivery note of 1,000 lines (and one of 10,000 to show that
// memory follows the rows, not the pages) printed with the shipped delivery-note template.
// Targets: the PDF of the 1,000-line note under 1 s; its first preview page on screen under
// 150 ms. Each case reports the process's peak memory so far (peak_rss_mb); BM_PrintQueryOnly is
// the plain SQL the print run starts with, for the ratio of the engine's work to the database's.
//
// Run: bench_report [--benchmark_filter=...]

#include "BenchSupport.h"
#include "base/Db.h"
#include "base/MiscRoutines.h"
#include "db/Schema.h"
#include "db/SeedTemplates.h"
#include "printing/frmReportPreview.h"
#include "printing/ui_Report.h"
#include "printing/ui_ReportRender.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace vorda;
using vorda::bench::peakRssMb;

namespace {

// A database holding one delivery note of `lines` lines, with long product names on some so
// that rows wrap.
struct Bill {
    std::unique_ptr<Db> db;
    explicit Bill(int lines)
    {
        db = Db::openSqliteMemory();
        CreateDatabase(*db);
        db->exec(QStringLiteral("insert into cqprintpara(FItemID,FName,FValue,FHide,FIndex) "
                                "values (1,'公司名称','衡舟五金商行',0,1)"));
        Db::Transaction t(*db);
        for (int i = 1; i <= lines; ++i) {
            const double qty = 1 + i % 97;
            const double price = 0.5 + (i % 331) * 0.37;
            db->exec(
                QStringLiteral(
                    "insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,"
                    "faddress,fzhidan,FBillStatus,fbianma,fxinghao,fguige,funit,fqty,fprice,"
                    "famount,fdescription) values (1,?,1,'XS-20240315-001','2024-03-15',"
                    "'华东五金机电有限公司','上海市嘉定区叶城路88号','王芳','未打印',?,?,?,"
                    "'个',?,?,?,?)"),
                {i, QStringLiteral("P-%1").arg(i, 5, 10, QLatin1Char('0')),
                 i % 10 == 0
                     ? QStringLiteral("加厚型不锈钢重型合页（带轴承，静音，适用于实木门）%1").arg(i)
                     : QStringLiteral("不锈钢合页%1").arg(i),
                 QStringLiteral("%1寸 304").arg(3 + i % 4), qty, price, qty * price,
                 i % 7 == 0 ? QStringLiteral("加急") : QString()});
        }
        t.commit();
    }
    Query query()
    {
        const PrintParaSql para = GetPrintParaSQL(*db);
        Params params = para.params;
        params << 1;
        return db->query(QStringLiteral("select ") + para.sql +
                             QStringLiteral(" * from pntSaleBill where 单据内码=? order by 序号"),
                         params);
    }
    ReportRows rows()
    {
        const PrintParaSql para = GetPrintParaSQL(*db);
        Params params = para.params;
        params << 1;
        Query q =
            db->query(QStringLiteral("select ") + para.sql +
                          QStringLiteral(" * from pntSaleBill where 单据内码=? order by 序号"),
                      params);
        return ReportRows::fromQuery(q);
    }
};

Bill &bill(int lines)
{
    static std::map<int, std::unique_ptr<Bill>> bills;
    if (bills.empty())
        bench::AtRunEnd([] { bills.clear(); });
    auto &b = bills[lines];
    if (!b)
        b = std::make_unique<Bill>(lines);
    return *b;
}

QByteArray deliveryTemplate()
{
    for (const SeedTemplate &s : SeedTemplates())
        if (s.name == QStringLiteral("送货单"))
            return s.content();
    return QByteArray();
}

void BM_PrintQueryOnly(benchmark::State &state)
{
    Bill &b = bill(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(b.rows().rowCount());
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_PrintQueryOnly)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole print to a file: the query, the template, the layout and every page.
void BM_DeliveryNoteToPdf(benchmark::State &state)
{
    Bill &b = bill(static_cast<int>(state.range(0)));
    const QByteArray tpl = deliveryTemplate();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("送货单.pdf"));
    int pages = 0;
    for (auto _ : state) {
        Report report;
        if (!report.LoadFromBytes(tpl, QStringLiteral("送货单.grf"))) {
            state.SkipWithError(report.errorString().toStdString().c_str());
            break;
        }
        Query q = b.query();
        report.DetailGrid()->setRecordset(q);
        if (!report.ExportPdf(path)) {
            state.SkipWithError(report.errorString().toStdString().c_str());
            break;
        }
        pages = report.PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["file_mb"] = QFile(path).size() / 1048576.0;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_DeliveryNoteToPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeliveryNoteToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// From the click to the first page on screen: the query, the template, the layout of every
// page (page count), and the preview window painting what is in view.
void BM_FirstPreviewPage(benchmark::State &state)
{
    Bill &b = bill(static_cast<int>(state.range(0)));
    const QByteArray tpl = deliveryTemplate();
    for (auto _ : state) {
        Report report;
        report.LoadFromBytes(tpl, QStringLiteral("送货单.grf"));
        Query q = b.query();
        report.DetailGrid()->setRecordset(q);
        TfrmReportPreview preview(report);
        preview.resize(1100, 800);
        preview.show();
        benchmark::DoNotOptimize(preview.grab());
        state.PauseTiming();
        state.counters["pages"] = report.PageCount();
        state.counters["cached_pages"] = preview.pagesView()->cachedPages();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_FirstPreviewPage)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Paging through the whole preview: memory stays at a few page images.
void BM_PreviewEveryPage(benchmark::State &state)
{
    Bill &b = bill(static_cast<int>(state.range(0)));
    Report report;
    report.LoadFromBytes(deliveryTemplate(), QStringLiteral("送货单.grf"));
    report.DetailGrid()->setRecordset(b.rows());
    TfrmReportPreview preview(report);
    preview.resize(1100, 800);
    preview.show();
    for (auto _ : state) {
        for (int page = 0; page < report.PageCount(); ++page) {
            preview.showPage(page);
            benchmark::DoNotOptimize(preview.grab());
        }
    }
    state.counters["pages"] = report.PageCount();
    state.counters["cached_pages"] = preview.pagesView()->cachedPages();
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_PreviewEveryPage)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
