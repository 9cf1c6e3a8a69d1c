// The goods-in editor on a three-year history, on SQLite (argument 0) and PostgreSQL (1):
//   - BM_OpenStoredInStockBill: the window made, shown (laid out, product drop-down and header
//     lists filled, a stored bill of 200 lines loaded, totals) and painted once;
//   - BM_OpenStoredOrderBill: the same for a stored sales order of 200 lines;
//   - BM_OpenStoredReturnBill: the same for a stored sales return of 200 lines;
//   - BM_StockCellList/<field>: the list of a combo cell as it is read at each edit, with the
//     lists from past stock lines (xsdqslzy "2"): FNAME, FXINGHAO narrowed by a description,
//     FGUIGE narrowed by a product name, FSTOCKPLACE, FGUIGE1;
//   - BM_StockProductDropDown2: the product drop-down from the past stock lines ("2");
//   - BM_SaveInStock20: a new 20-line goods-in bill saved (one transaction); the median;
//   - BM_SaveInStock1000: a new bill of 1,000 lines.
//
// Run: bench_instockbill [--benchmark_filter=...]. VORDA_BENCH_HISTORY names an existing history
// (SQLite file); the saves go into a copy of it. VORDA_BENCH_PG names a PostgreSQL database
// filled by vorda_gen (the bench bill and the saves stay in it); without it the PostgreSQL
// cases are skipped.

#include "BenchSupport.h"
#include "GenHistory.h"

#include "base/DataModule.h"
#include "bills/LineEditors.h"
#include "bills/frmorderbill.h"
#include "bills/frmsalebilltuihuo.h"
#include "stock/StockBills.h"
#include "stock/frminstockbill.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;

namespace {

constexpr int kLines = 200;

struct History {
    QTemporaryDir dir;
    TfrmData data;
    QString billId;
    QString orderId;
    QString returnId;
    QString name, description;
    QString skipReason;

    explicit History(int engine)
    {
        QString where;
        if (engine == bench::SQLite) {
            where = dir.path() + QStringLiteral("/history.db");
            QFile::copy(HistoryFile(), where);
        } else {
            where = qEnvironmentVariable("VORDA_BENCH_PG");
            if (where.isEmpty()) {
                skipReason = QStringLiteral("VORDA_BENCH_PG is not set");
                return;
            }
        }
        OpenHistory(data, where);
        Db &db = data.db();
        Db::Transaction t(db);
        // A stored goods-in bill, a stored order and a stored return of kLines lines each (the
        // order and the return opened on the same base for comparison); the part ids and header
        // columns differ.
        billId =
            QString::number(db.scalar("select max(FInterID) from cqstockbill").toLongLong() + 1);
        orderId =
            QString::number(db.scalar("select max(FInterID) from cqorderbill").toLongLong() + 1);
        returnId =
            QString::number(db.scalar("select max(FInterID) from cqsalebill").toLongLong() + 1);
        const QString customer =
            db.scalarText("select fname from picuslink where FParentID<>0 limit 1");
        const QString lineColumns = QStringLiteral(
            "FDate,fzhidan,FBillStatus,fbianma,fxinghao,fguige,funit,fqty,fprice,famount,FWeight");
        const QString marks = QStringLiteral(",?,?,?,?,?,?,?,?,?,?,?)");
        for (int line = 1; line <= kLines; ++line) {
            const Params values{QStringLiteral("2024-06-30"),
                                QStringLiteral("系统管理员"),
                                QStringLiteral("未打印"),
                                QStringLiteral("B%1").arg(line),
                                QStringLiteral("产品%1").arg(line),
                                QStringLiteral("规格%1").arg(line),
                                QStringLiteral("个"),
                                1.0 + line,
                                12.5,
                                (1.0 + line) * 12.5,
                                0.75};
            db.exec(
                QStringLiteral("insert into cqstockbill(FInterID,FEntryID,ftype,fbillno,fstock,") +
                    lineColumns + QStringLiteral(") values(?,?,1,?,?") + marks,
                Params{billId.toLongLong(), line, QStringLiteral("JC-BENCH-") + billId,
                       QStringLiteral("成品仓")} +
                    values);
            db.exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,fcs,") +
                        lineColumns + QStringLiteral(") values(?,?,?,?") + marks,
                    Params{orderId.toLongLong(), line, QStringLiteral("DD-BENCH-") + orderId,
                           customer} +
                        values);
            // A return stores its quantity, amount and weight negated.
            Params returned = values;
            for (int negated : {7, 9, 10})
                returned[negated] = -returned[negated].toDouble();
            db.exec(QStringLiteral("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fcs,") +
                        lineColumns + QStringLiteral(") values(?,?,2,?,?") + marks,
                    Params{returnId.toLongLong(), line, QStringLiteral("TH-BENCH-") + returnId,
                           customer} +
                        returned);
        }
        t.commit();
        name = db.scalarText("select fxinghao from cqstockbill where ftype=1 and fxinghao<>'' "
                             "limit 1");
        description = db.scalarText("select fname from cqstockbill where fname<>'' limit 1");
    }
    ~History() { frmData = nullptr; }

    // This history's connection is the program's, with the lists from all past lines.
    Db &use()
    {
        frmData = &data;
        SysParas.xsdqslzy = QStringLiteral("2");
        SysParas.savepanduan = QStringLiteral("1");
        SysParas.savehint = QStringLiteral("0");
        return data.db();
    }
};

std::unique_ptr<History> made[2];

// The history of the case's engine, or nullptr when the case was skipped.
History *history(benchmark::State &state, int engine)
{
    if (!made[engine])
        made[engine] = std::make_unique<History>(engine);
    History &h = *made[engine];
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(h.skipReason.toStdString().c_str());
        return nullptr;
    }
    h.use();
    return &h;
}

// A stored bill of kLines lines opened in a new window of the kind, shown and painted once.
template <class Window> void openStored(benchmark::State &state, QString History::*id)
{
    History *h = history(state, int(state.range(0)));
    if (!h)
        return;
    Msg::Script noBoxes;
    for (auto _ : state) {
        auto w = std::make_unique<Window>();
        w->l_InterID = h->*id;
        w->show();
        QApplication::processEvents();
        state.PauseTiming();
        if (w->advgrid->rowCount() != kLines + 1 || !noBoxes.records().empty())
            state.SkipWithError("the bill was not shown as stored");
        w.reset();
        state.ResumeTiming();
    }
}

void BM_OpenStoredInStockBill(benchmark::State &state)
{
    openStored<TfrmInStockBill>(state, &History::billId);
}
BENCHMARK(BM_OpenStoredInStockBill)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The sales order editor opened the same way: the bill base's opening with the order's header.
void BM_OpenStoredOrderBill(benchmark::State &state)
{
    openStored<TfrmOrderBill>(state, &History::orderId);
}
BENCHMARK(BM_OpenStoredOrderBill)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The sales return editor: the delivery note's layout with the return's header and lists.
void BM_OpenStoredReturnBill(benchmark::State &state)
{
    openStored<TfrmSaleBillTuihuo>(state, &History::returnId);
}
BENCHMARK(BM_OpenStoredReturnBill)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(20);

const char *const kListFields[] = {"FNAME", "FXINGHAO", "FGUIGE", "FSTOCKPLACE", "FGUIGE1"};

void BM_StockCellList(benchmark::State &state)
{
    History *hp = history(state, int(state.range(1)));
    if (!hp)
        return;
    History &h = *hp;
    LineComboContext c;
    c.lineTable = QStringLiteral("cqstockbill");
    c.xsdqslzy = QStringLiteral("2");
    c.description = h.description;
    c.productName = h.name;
    const QString field = QString::fromLatin1(kListFields[state.range(0)]);
    state.SetLabel(field.toStdString());
    qint64 items = 0;
    for (auto _ : state)
        items += LineComboItems(h.data.db(), field, c).size();
    state.counters["items"] = double(items) / double(state.iterations());
}
BENCHMARK(BM_StockCellList)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_StockProductDropDown2(benchmark::State &state)
{
    History *hp = history(state, int(state.range(0)));
    if (!hp)
        return;
    History &h = *hp;
    qint64 items = 0;
    for (auto _ : state)
        items += qint64(LoadProductDropDownItems(h.data.db(), QStringLiteral("cqstockbill"),
                                                 QStringLiteral("2"), QString())
                            .size());
    state.counters["items"] = double(items) / double(state.iterations());
}
BENCHMARK(BM_StockProductDropDown2)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

BillDocument document(int lines)
{
    BillDocument d;
    d.header = {{"fbillno", QStringLiteral("新")},        {"fdate", QStringLiteral("2024-06-30")},
                {"fstock", QStringLiteral("成品仓")},     {"fdepartment", QStringLiteral("生产部")},
                {"fuse", QStringLiteral("入库")},         {"fjingshou", QStringLiteral("老王")},
                {"fzhidan", QStringLiteral("系统管理员")}};
    for (const char *f : {"FBIANMA", "FXINGHAO", "FGUIGE", "FUNIT", "FQTY", "FPRICE", "FAMOUNT",
                          "FWEIGHT", "FDESCRIPTION"})
        d.columns.push_back({QString::fromLatin1(f), QString::fromLatin1(f), true, false, false});
    for (int i = 1; i <= lines; ++i)
        d.lines.push_back({{QStringLiteral("B%1").arg(i), QStringLiteral("产品%1").arg(i % 50),
                            QStringLiteral("规格%1").arg(i), QStringLiteral("个"),
                            QString::number(i), QStringLiteral("2.5"), QString::number(i * 2.5),
                            QStringLiteral("0.5"), QStringLiteral("行%1").arg(i)},
                           0});
    return d;
}

void saveBills(benchmark::State &state, int lines)
{
    History *hp = history(state, int(state.range(0)));
    if (!hp)
        return;
    History &h = *hp;
    const BillDocument d = document(lines);
    for (auto _ : state) {
        const BillSaveResult r = SaveInStockBill(h.data.db(), d);
        if (!r.saved)
            state.SkipWithError(r.refusal.message.toStdString().c_str());
    }
}

void BM_SaveInStock20(benchmark::State &state)
{
    saveBills(state, 20);
}
BENCHMARK(BM_SaveInStock20)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_SaveInStock1000(benchmark::State &state)
{
    saveBills(state, 1000);
}
BENCHMARK(BM_SaveInStock1000)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    const int result = vorda::bench::runWithApplication(argc, argv);
    for (auto &h : made)
        h.reset();
    return result;
}
