// The template designer: opening the shipped delivery-note template (window, field lists, the
// designer on the loaded template, first paint) and dragging one item of a 500-item template,
// each mouse move with the repaint it causes.
// Targets: opening under 300 ms; one drag step under 16 ms (median).
//
// Run: bench_reportdesigner [--benchmark_filter=...]

#include "BenchSupport.h"
#include "base/Db.h"
#include "db/Schema.h"
#include "db/SeedTemplates.h"
#include "printing/frmReportDesign.h"
#include "printing/ui_Report.h"
#include "printing/ui_ReportDesigner.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;
using vorda::bench::peakRssMb;

namespace {

QByteArray deliveryTemplate()
{
    for (const SeedTemplate &s : SeedTemplates())
        if (s.name == QStringLiteral("送货单"))
            return s.content();
    return {};
}

Db &database()
{
    static std::unique_ptr<Db> db = [] {
        auto d = Db::openSqliteMemory();
        CreateDatabase(*d);
        bench::AtRunEnd([] { db.reset(); });
        return d;
    }();
    return *db;
}

void BM_OpenDeliveryNoteInDesigner(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("送货单.grf")));
        f.open(QIODevice::WriteOnly);
        f.write(deliveryTemplate());
    }
    for (auto _ : state) {
        TReportDesignForm form(database(), QStringLiteral("送货单"), 103);
        form.l_FilePath = dir.path() + QLatin1Char('/');
        if (!form.LoadTemplate().isEmpty())
            state.SkipWithError("template not loaded");
        form.resize(1280, 900);
        form.show();
        benchmark::DoNotOptimize(form.grab());
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_OpenDeliveryNoteInDesigner)->Unit(benchmark::kMillisecond)->Iterations(5);

void mouse(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, w->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// One mouse move of a drag and the repaint it causes, in a template of 500 items; argument 1
// repaints the whole canvas each time as well.
void BM_DragOneItemOf500(benchmark::State &state)
{
    ReportTemplate t;
    t.page.height = 400;
    t.pageHeader.height = 380;
    for (int i = 0; i < 500; ++i) {
        ReportItem it;
        it.type = i % 3 == 0 ? ReportItemType::Text : ReportItemType::Field;
        it.text = QStringLiteral("项目%1").arg(i);
        it.field = QStringLiteral("客户名称");
        it.x = (i % 10) * 19;
        it.y = (i / 10) * 7.5;
        it.width = 18;
        it.height = 6;
        it.border = QStringLiteral("B");
        t.pageHeader.items.push_back(it);
    }
    Report report;
    report.SetTemplate(t);
    ReportDesigner designer;
    designer.setReport(&report);
    designer.reload();
    designer.resize(1280, 900);
    designer.show();
    QApplication::processEvents();
    ReportDesignCanvas *canvas = designer.canvas();
    const QRectF first = canvas->itemRect(DesignerBand::PageHeader, t.pageHeader.items[255]);
    const QPointF start = first.center();
    mouse(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const QPointF to = start + QPointF(step % 40, (step / 40) % 20);
        ++step;
        mouse(canvas, QEvent::MouseMove, to, Qt::LeftButton);
        if (state.range(0) == 1)
            canvas->repaint(); // the worst case: the whole canvas, not what the drag touched
        QApplication::processEvents();
    }
    mouse(canvas, QEvent::MouseButtonRelease, start, Qt::NoButton);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_DragOneItemOf500)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
