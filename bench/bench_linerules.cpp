// Working out every line of a 1,000-line delivery note again after the precision masks changed:
// the quantity and the price of each line validated as if typed again (amounts, discount, the
// weight from the product, the typed number written with the new mask), on a three-year history.
//   - BM_RevalidateLinesInMemory: the line rules on lines held in memory;
//   - BM_RevalidateLinesInWindow: the same on the window's own grid, then its totals;
//   - BM_PlainWeightLookups: the product weights read with plain SQL, one statement a line as
//     the rules read them: the database's own share, for the ratio.
//
// Run: bench_linerules [--benchmark_filter=...]. VORDA_BENCH_HISTORY names an existing history
// database (SQLite file) to use instead of generating one with vorda_gen.

#include "BenchSupport.h"
#include "GenHistory.h"

#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "bills/SaleLineRules.h"
#include "bills/frmsalebill.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;

namespace {

constexpr int kLines = 1000;

struct Line {
    QString code, name, guige, unit;
};

// The history brought up to date, the administrator logged in, and the products of the bill.
struct History {
    TfrmData data;
    std::vector<Line> lines;
    QStringList fields; // the delivery note's grid columns as shipped

    History()
    {
        OpenHistory(data);
        Db &db = data.db();

        std::vector<Line> products;
        Query q = db.query(QStringLiteral("select FBianma,FXinghao,FGuige,FUnit from cqproduct "
                                          "order by FModelID limit ?"),
                           {kLines});
        while (q.next())
            products.push_back({q.text(0), q.text(1), q.text(2), q.text(3)});
        if (products.empty())
            qFatal("the history has no products");
        for (int i = 0; i < kLines; ++i)
            lines.push_back(products[size_t(i) % products.size()]);
        fields = GetGridSettingList(db, QStringLiteral("cqsalebill"),
                                    QStringLiteral("picxGridsetting"), QStringLiteral("ffieldname"))
                     .split(QLatin1Char(','));
        for (const char *f : {"FZHEKOU", "FZHEKOUAMOUNT", "FAMOUNTBEFORE", "FQTY2", "FPRICE2"})
            if (!fields.contains(QString::fromLatin1(f), Qt::CaseInsensitive))
                fields << QString::fromLatin1(f);
    }

    ~History() { frmData = nullptr; }
};

std::unique_ptr<History> made;

History &history()
{
    if (!made)
        made = std::make_unique<History>();
    return *made;
}

void fillLines(LineCells &cells, const History &h)
{
    for (int r = 1; r <= kLines; ++r) {
        const Line &l = h.lines[size_t(r - 1)];
        cells.setCell(0, r, QString::number(r));
        cells.setText(QStringLiteral("FBIANMA"), r, l.code);
        cells.setText(QStringLiteral("FXINGHAO"), r, l.name);
        cells.setText(QStringLiteral("FGUIGE"), r, l.guige);
        cells.setText(QStringLiteral("FUNIT"), r, l.unit);
        cells.setText(QStringLiteral("FQTY"), r, QString::number(1 + r % 37) + ".50");
        cells.setText(QStringLiteral("FPRICE"), r, QStringLiteral("1,23%1.25").arg(r % 10));
        cells.setText(QStringLiteral("FZHEKOU"), r, r % 3 == 0 ? QStringLiteral("9.5") : QString());
    }
}

// The masks switch between two sets, as a change in the settings would.
void changeMasks(bool second)
{
    SysParas.qtyround = second ? QStringLiteral("#,##0.000") : QStringLiteral("#0.00");
    SysParas.priceround = second ? QStringLiteral("#0.0000") : QStringLiteral("#0.00");
    SysParas.jineround = second ? QStringLiteral("#,##0.00") : QStringLiteral("#0.00");
    SysParas.weighrround = second ? QStringLiteral("#0.000") : QStringLiteral("#0.00");
}

// Every line's quantity and price validated again, as if typed again.
void revalidate(Db &db, LineCells &cells)
{
    LineRules rules(db, cells, DeliveryNoteLineOptions(), QStringLiteral("基准客户"));
    const int qty = cells.findCol(QStringLiteral("FQTY"));
    const int price = cells.findCol(QStringLiteral("FPRICE"));
    for (int r = 1; r <= kLines; ++r) {
        for (int c : {qty, price}) {
            QString value = cells.cell(c, r);
            rules.validate(c, r, value);
            cells.setCell(c, r, value);
        }
    }
}

// Line 3: 4.50 x 1,233.25 at 9.5.
bool priced(const LineCells &cells)
{
    return cells.text(QStringLiteral("FAMOUNT"), 3) ==
           FormatFloat(SysParas.jineround, 4.5 * 1233.25 * 0.95);
}

void BM_RevalidateLinesInMemory(benchmark::State &state)
{
    History &h = history();
    MemoryLineCells cells(h.fields, kLines);
    fillLines(cells, h);
    bool second = false;
    for (auto _ : state) {
        changeMasks(second = !second);
        revalidate(h.data.db(), cells);
        state.PauseTiming();
        if (!priced(cells))
            state.SkipWithError("the lines were not priced");
        state.ResumeTiming();
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLines) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RevalidateLinesInMemory)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RevalidateLinesInWindow(benchmark::State &state)
{
    History &h = history();
    Msg::Script noBoxes;
    TfrmSaleBill w;
    w.show();
    QApplication::processEvents();
    w.advgrid->setRowCount(kLines + 1);
    GridLineCells cells(*w.advgrid);
    fillLines(cells, h);
    bool second = false;
    for (auto _ : state) {
        changeMasks(second = !second);
        {
            DataGrid::UpdateScope update(*w.advgrid);
            revalidate(h.data.db(), cells);
        }
        w.RefreshTotals();
        QApplication::processEvents(); // the repaint
        state.PauseTiming();
        if (!priced(cells) || w.pamount->text().isEmpty() || !noBoxes.records().empty())
            state.SkipWithError("the lines were not priced");
        state.ResumeTiming();
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLines) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RevalidateLinesInWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PlainWeightLookups(benchmark::State &state)
{
    History &h = history();
    Db &db = h.data.db();
    for (auto _ : state) {
        int found = 0;
        for (const Line &l : h.lines)
            found += !db.scalarText(QStringLiteral("select FWeight from cqproduct where "
                                                   "upper(FXinghao)=upper(?) and "
                                                   "coalesce(upper(FGuige),'')=upper(?) "
                                                   "order by FModelID"),
                                    {l.name, l.guige})
                          .isNull();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainWeightLookups)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    const int result = vorda::bench::runWithApplication(argc, argv);
    made.reset();
    return result;
}
