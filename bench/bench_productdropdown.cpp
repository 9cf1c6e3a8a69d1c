// The product drop-down of the bill lines with 50,000 products: each key typed into the pinyin
// cell filters the list (pinyin code and product name) and highlights the first product. The
// time per key covers what the user waits for: the filter, the list's model and its selection.
//
// Run: bench_productdropdown [--benchmark_filter=...]

#include "BenchSupport.h"
#include "bills/LineEditors.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

using namespace vorda;

namespace {

constexpr int kProducts = 50000;

// Pinyin initials of made-up product names: two to five letters from a small alphabet, so that
// short prefixes match many products, as real initials do.
QString pinyinOf(int i)
{
    static const char letters[] = "bcdghjlmnpqstwxyz";
    QString out;
    int x = i * 7919 + 13;
    const int n = 2 + i % 4;
    for (int k = 0; k < n; ++k) {
        out += QLatin1Char(letters[x % 17]);
        x /= 17;
    }
    return out + QString::number(i % 100);
}

QString nameOf(int i)
{
    static const QString words[] = {QStringLiteral("不锈钢"), QStringLiteral("螺丝"),
                                    QStringLiteral("垫片"),   QStringLiteral("螺母"),
                                    QStringLiteral("铜管"),   QStringLiteral("阀门")};
    return words[i % 6] + words[(i / 6) % 6] + QString::number(i);
}

// A line grid whose cell (1, 1) edits with the product drop-down of 50,000 products, laid out
// as the bill windows lay it out.
struct DropDownGrid {
    DataGrid grid;
    QLineEdit *editor = nullptr;

    DropDownGrid()
    {
        grid.setColCount(2);
        grid.setRowCount(3);
        grid.setColWidth(1, 120);
        grid.setEditable(true);
        grid.setOnGetEditorType([](int, int) { return DataGrid::EditorKind::GridDropDown; });
        QList<DataGrid::DropDownColumn> columns;
        for (const ProductDropColumn &c : ProductDropColumns())
            columns.append({QString::fromUtf8(c.header), c.image, c.width});
        grid.setDropDownColumns(columns);
        grid.setDropDownLookupColumn(kProductDropLookupColumn);
        grid.setDropDownAlsoMatched({kProductDropNameColumn});
        grid.setDropDownRowHeight(18);
        grid.setDropDownHeaderHeight(1);
        for (int i = 0; i < kProducts; ++i)
            grid.addDropDownItem({QString::number(i + 1), QString(),
                                  QStringLiteral("P%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                                  pinyinOf(i), QString(), nameOf(i),
                                  QStringLiteral("M%1").arg(i % 30)},
                                 kProductDropImage);
        QObject::connect(&grid, &DataGrid::editChange, &grid, [this] {
            if (!grid.isDropDownOpen())
                grid.openDropDown();
        });
        grid.resize(400, 200);
        grid.show();
        grid.setFocus();
        grid.editCell(1, 1);
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor)
            editor = grid.findChild<QLineEdit *>();
    }
};

// One key per iteration, typing "bcd" and then "螺丝" over and over: the first keys match many
// products, the later ones few.
void BM_ProductDropDownKey(benchmark::State &state)
{
    DropDownGrid g;
    if (!g.editor) {
        state.SkipWithError("no cell editor");
        return;
    }
    const QString typed = QStringLiteral("bcd螺丝");
    int k = 0;
    for (auto _ : state) {
        const int step = k % 5;
        // Each key arrives as its text, as a keyboard or an input method hands it over.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed.at(step)));
        QApplication::sendEvent(g.editor, &key);
        state.PauseTiming();
        if (g.editor->text().isEmpty() || !g.grid.isDropDownOpen()) {
            state.SkipWithError("the key did not reach the open drop-down");
            break;
        }
        if (step == 2 || step == 4)
            g.editor->clear();
        ++k;
        state.ResumeTiming();
    }
    state.counters["listed_b"] = double(g.grid.dropDownMatches(QStringLiteral("b")).size());
    state.counters["listed_bcd"] = double(g.grid.dropDownMatches(QStringLiteral("bcd")).size());
    state.counters["peak_rss_mb"] = bench::peakRssMb();
}
BENCHMARK(BM_ProductDropDownKey)->Unit(benchmark::kMillisecond)->Iterations(100);

// The filter alone, without the list: the first key over every product.
void BM_ProductDropDownFilterOnly(benchmark::State &state)
{
    DropDownGrid g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.grid.dropDownMatches(QStringLiteral("b")));
}
BENCHMARK(BM_ProductDropDownFilterOnly)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
