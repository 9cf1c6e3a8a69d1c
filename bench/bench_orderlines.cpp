// Typing sales order lines on a three-year history, on SQLite and on PostgreSQL:
//   - BM_RecentPricesNeverOrdered: the recent-prices panel of a product no order holds (every
//     cell move reads it), by anyone's orders and by the customer's;
//   - BM_RecentPricesOrdered: the same for the product ordered most often;
//   - BM_CodeLookup: a typed product code worked out into its line (product, cost, price, amount);
//   - BM_PastValueLists: the lists of product names ("2": every past order, "3": the
//     customer's), of the 规格 of one product name, of descriptions, and the product drop-down
//     from past orders;
//   - BM_Revalidate1000: the quantity and price of 1,000 order lines validated again.
//
// Run: bench_orderlines [--benchmark_filter=...]. VORDA_BENCH_HISTORY names an existing history
// (SQLite file) to use instead of generating one with vorda_gen; VORDA_BENCH_PG names a
// PostgreSQL database filled by vorda_gen, without which the PostgreSQL cases are skipped.

#include "BenchSupport.h"
#include "GenHistory.h"

#include "base/Numbers.h"
#include "bills/LineEditors.h"
#include "bills/SaleLineRules.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;
using namespace vorda::bench;

namespace {

constexpr int kLines = 1000;

struct History {
    TfrmData data;
    QString skipReason;
    QString customer;                                  // the customer with the most order lines
    QString neverName, neverGuige;                     // a product no order holds
    QString oftenName, oftenGuige;                     // the product ordered most often
    QString code;                                      // a product code held by one product
    std::vector<std::pair<QString, QString>> products; // name, 规格 of the lines to validate

    explicit History(int engine)
    {
        QString where = engine == SQLite ? HistoryFile() : qEnvironmentVariable("VORDA_BENCH_PG");
        if (where.isEmpty()) {
            skipReason = QStringLiteral("VORDA_BENCH_PG is not set");
            return;
        }
        OpenHistory(data, where);
        Db &db = data.db();
        customer = db.scalarText("select fcs from cqorderbill group by fcs order by count(*) desc "
                                 "limit 1");
        Query often = db.query("select fxinghao,fguige from cqorderbill group by fxinghao,fguige "
                               "order by count(*) desc limit 1");
        if (often.next()) {
            oftenName = often.text(0);
            oftenGuige = often.text(1);
        }
        // A product of the master data with a name no order line holds, else one made up.
        neverName = db.scalarText(
            "select p.FXinghao from cqproduct p where not exists (select 1 from cqorderbill o "
            "where upper(o.fxinghao)=upper(p.FXinghao)) order by p.FModelID limit 1");
        neverGuige = QStringLiteral("从未订过");
        if (neverName.isEmpty())
            neverName = QStringLiteral("从未订过的产品");
        code = db.scalarText("select FBianma from cqproduct where FBianma<>'' group by FBianma "
                             "having count(*)=1 order by FBianma limit 1");
        Query q =
            db.query("select FXinghao,FGuige from cqproduct order by FModelID limit ?", {kLines});
        while (q.next())
            products.emplace_back(q.text(0), q.text(1));
        if (products.empty() || customer.isEmpty() || code.isEmpty())
            qFatal("the history has no products, codes or orders");
        std::fprintf(stderr, "%s: %s order lines\n", engine == SQLite ? "SQLite" : "PostgreSQL",
                     qPrintable(db.scalarText("select count(*) from cqorderbill")));
    }

    Db &use()
    {
        frmData = &data;
        SysParas.AutoFillPrice = QStringLiteral("1");
        SysParas.PRICEZHEKOU = QStringLiteral("0");
        SysParas.IFSHOW5PRICE = QStringLiteral("1");
        return data.db();
    }
};

std::unique_ptr<History> made[2];

History *history(benchmark::State &state)
{
    const int engine = int(state.range(0));
    if (!made[engine])
        made[engine] = std::make_unique<History>(engine);
    History &h = *made[engine];
    state.SetLabel(engine == SQLite ? "SQLite" : "PostgreSQL");
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return nullptr;
    }
    h.use();
    return &h;
}

// The order's line columns as a grid shows them.
QStringList orderFields()
{
    return {"FBIANMA",        "FXINGHAO",       "FGUIGE",         "FNAME",
            "FUNIT",          "FJIANQTY",       "FQTY",           "FPRICE",
            "FAMOUNT",        "FWEIGHT",        "FGRCB",          "FLINKPROPERTY1",
            "FLINKPROPERTY2", "FLINKPROPERTY3", "FLINKPROPERTY4", "FLINKPROPERTY5",
            "FXINGHAOPYM"};
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgName("engine")->Arg(SQLite)->Arg(PostgreSQL)->Unit(benchmark::kMillisecond);
}

void recentPrices(benchmark::State &state, bool never)
{
    History *h = history(state);
    if (!h)
        return;
    SysParas.SHOW5CUSPRICE = state.range(1) ? QStringLiteral("1") : QStringLiteral("0");
    const QString name = never ? h->neverName : h->oftenName;
    const QString guige = never ? h->neverGuige : h->oftenGuige;
    size_t length = 0;
    for (auto _ : state)
        length += RecentPricesText(h->data.db(), name, guige, QStringLiteral("12.5"), h->customer,
                                   "cqorderbill")
                      .size();
    benchmark::DoNotOptimize(length);
}

void BM_RecentPricesNeverOrdered(benchmark::State &state)
{
    recentPrices(state, true);
}
BENCHMARK(BM_RecentPricesNeverOrdered)
    ->ArgNames({"engine", "customer_only"})
    ->ArgsProduct({{SQLite, PostgreSQL}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_RecentPricesOrdered(benchmark::State &state)
{
    recentPrices(state, false);
}
BENCHMARK(BM_RecentPricesOrdered)
    ->ArgNames({"engine", "customer_only"})
    ->ArgsProduct({{SQLite, PostgreSQL}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_CodeLookup(benchmark::State &state)
{
    History *h = history(state);
    if (!h)
        return;
    MemoryLineCells cells(orderFields(), 1);
    cells.setText(QStringLiteral("FQTY"), 1, QStringLiteral("3"));
    const int codeCol = cells.findCol(QStringLiteral("FBIANMA"));
    for (auto _ : state) {
        QString value = h->code;
        const CellValidateOutcome out =
            LineRules(h->data.db(), cells, OrderLineOptions(), h->customer)
                .validate(codeCol, 1, value);
        if (out.moveToCol == 0) {
            state.SkipWithError("the code found no product");
            break;
        }
    }
}
BENCHMARK(BM_CodeLookup)->Apply(engines);

// Which list: 0 product names "2", 1 product names "3", 2 规格 of a name "2", 3 descriptions
// "2", 4 the product drop-down "2".
void BM_PastValueLists(benchmark::State &state)
{
    History *h = history(state);
    if (!h)
        return;
    const int which = int(state.range(1));
    LineComboContext c;
    c.lineTable = QStringLiteral("cqorderbill");
    c.xsdqslzy = which == 1 ? QStringLiteral("3") : QStringLiteral("2");
    c.customer = h->customer;
    c.productName = which == 2 ? h->oftenName : QString();
    c.dimensionLists = false;
    static const char *const fields[] = {"FXINGHAO", "FXINGHAO", "FGUIGE", "FNAME"};
    qsizetype items = 0;
    for (auto _ : state) {
        if (which == 4)
            items = qsizetype(
                LoadProductDropDownItems(h->data.db(), c.lineTable, c.xsdqslzy, QString()).size());
        else
            items = LineComboItems(h->data.db(), QString::fromLatin1(fields[which]), c).size();
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_PastValueLists)
    ->ArgNames({"engine", "list"})
    ->ArgsProduct({{SQLite, PostgreSQL}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

void BM_Revalidate1000(benchmark::State &state)
{
    History *h = history(state);
    if (!h)
        return;
    MemoryLineCells cells(orderFields(), kLines);
    for (int r = 1; r <= kLines; ++r) {
        const auto &[name, guige] = h->products[size_t(r - 1) % h->products.size()];
        cells.setCell(0, r, QString::number(r));
        cells.setText(QStringLiteral("FXINGHAO"), r, name);
        cells.setText(QStringLiteral("FGUIGE"), r, guige);
        cells.setText(QStringLiteral("FQTY"), r, QString::number(1 + r % 37) + ".50");
        cells.setText(QStringLiteral("FPRICE"), r, QStringLiteral("1,23%1.25").arg(r % 10));
    }
    const int qty = cells.findCol(QStringLiteral("FQTY"));
    const int price = cells.findCol(QStringLiteral("FPRICE"));
    bool second = false;
    for (auto _ : state) {
        second = !second;
        SysParas.qtyround = second ? QStringLiteral("#,##0.000") : QStringLiteral("#0.00");
        SysParas.jineround = second ? QStringLiteral("#,##0.00") : QStringLiteral("#0.00");
        LineRules rules(h->data.db(), cells, OrderLineOptions(), h->customer);
        for (int r = 1; r <= kLines; ++r)
            for (int c : {qty, price}) {
                QString value = cells.cell(c, r);
                rules.validate(c, r, value);
                cells.setCell(c, r, value);
            }
    }
    if (cells.text(QStringLiteral("FAMOUNT"), 3) != FormatFloat(SysParas.jineround, 4.5 * 1233.25))
        state.SkipWithError("the lines were not priced");
    state.counters["lines/s"] = benchmark::Counter(double(kLines) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Revalidate1000)->Apply(engines)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    const int result = vorda::bench::runWithApplication(argc, argv);
    frmData = nullptr;
    for (auto &h : made)
        h.reset();
    return result;
}
