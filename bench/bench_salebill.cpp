// Opening a stored delivery note of 200 lines on a three-year history, as the user sees it:
//   - BM_OpenStoredBill: the window made, shown (laid out, drop-downs and header lists filled,
//     the bill loaded, totals) and painted once;
//   - BM_OpenNewBill: the same window opened for a new bill (its number drawn), for comparison;
//   - BM_LoadStoredBill: an open window moved to the bill, as previous/next and the lists do;
//   - BM_PlainBillQuery: the bill's rows read with plain SQL, every column as text: the
//     database's own share, for the ratio.
//
// Run: bench_salebill [--benchmark_filter=...]. VORDA_BENCH_HISTORY names an existing history
// database (SQLite file) to use instead of generating one with vorda_gen; the bill added for the
// run is removed at the end.

#include "BenchSupport.h"
#include "GenHistory.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "bills/frmsalebill.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;

namespace {

constexpr int kLines = 200;

// The history brought up to date, the administrator logged in and one stored
// delivery note of kLines lines.
struct History {
    TfrmData data;
    QString billId;

    History()
    {
        OpenHistory(data);
        Db &db = data.db();
        Db::Transaction t(db);
        billId =
            QString::number(db.scalar("select max(FInterID) from cqsalebill").toLongLong() + 1);
        for (int line = 1; line <= kLines; ++line)
            db.exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fcs,FDate,fzhidan,"
                    "FBillStatus,fbianma,fxinghao,fguige,funit,fqty,fprice,famount,FWeight,"
                    "fdescription) values(?,?,1,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    {billId.toLongLong(), line, QStringLiteral("XS-BENCH-") + billId,
                     QStringLiteral("基准客户"), QStringLiteral("2024-06-30"),
                     QStringLiteral("系统管理员"), QStringLiteral("未打印"),
                     QStringLiteral("B%1").arg(line), QStringLiteral("产品%1").arg(line),
                     QStringLiteral("规格%1").arg(line), QStringLiteral("个"), 1.0 + line, 12.5,
                     (1.0 + line) * 12.5, 0.75, QStringLiteral("第%1行").arg(line)});
        t.commit();
    }

    ~History()
    {
        data.db().exec("delete from cqsalebill where FInterID=?", {billId.toLongLong()});
        frmData = nullptr;
    }
};

std::unique_ptr<History> made;

History &history()
{
    if (!made)
        made = std::make_unique<History>();
    return *made;
}

bool shownAsStored(const TfrmSaleBill &w)
{
    return w.advgrid->rowCount() == kLines + 1 &&
           w.pResult->text().endsWith(QStringLiteral("查看"));
}

void BM_OpenStoredBill(benchmark::State &state)
{
    History &h = history();
    Msg::Script noBoxes;
    for (auto _ : state) {
        auto w = std::make_unique<TfrmSaleBill>();
        w->l_InterID = h.billId;
        w->show();
        QApplication::processEvents(); // the first paint
        state.PauseTiming();
        if (!shownAsStored(*w) || !noBoxes.records().empty())
            state.SkipWithError("the bill was not shown as stored");
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenStoredBill)->Unit(benchmark::kMillisecond)->Iterations(20);

// For comparison: "开送货单", a new bill with its number drawn on the same history.
void BM_OpenNewBill(benchmark::State &state)
{
    history();
    Msg::Script noBoxes;
    for (auto _ : state) {
        auto w = std::make_unique<TfrmSaleBill>();
        w->show();
        QApplication::processEvents();
        state.PauseTiming();
        if (!w->b_IfEdit || !noBoxes.records().empty())
            state.SkipWithError("the new bill did not open");
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenNewBill)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoadStoredBill(benchmark::State &state)
{
    History &h = history();
    Msg::Script noBoxes;
    TfrmSaleBill w;
    w.show();
    QApplication::processEvents();
    for (auto _ : state) {
        w.l_InterID = h.billId;
        w.GetBillStatus();
        QApplication::processEvents();
        state.PauseTiming();
        if (!shownAsStored(w) || !noBoxes.records().empty())
            state.SkipWithError("the bill was not shown as stored");
        w.spnewbillClick(); // back to an empty window for the next round
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadStoredBill)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PlainBillQuery(benchmark::State &state)
{
    History &h = history();
    Db &db = h.data.db();
    for (auto _ : state) {
        qint64 chars = 0;
        Query q = db.query("select * from cqsalebill where FInterID=? order by fentryid asc",
                           {h.billId.toLongLong()});
        int fields = -1;
        while (q.next()) {
            if (fields < 0)
                fields = q.fieldCount();
            for (int i = 0; i < fields; ++i)
                chars += q.text(i).size();
        }
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_PlainBillQuery)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    const int result = vorda::bench::runWithApplication(argc, argv);
    made.reset(); // removes the bill added for the run
    return result;
}
