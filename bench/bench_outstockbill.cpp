// The goods-out bill on a three-year history, on SQLite and PostgreSQL:
//   - BM_SaveOutStock20: a new 20-line goods-out bill shipping a delivery note's lines, saved
//     with the count of the note's shipped quantities (one transaction); the median;
//   - BM_SaveOutStock1000: the same with 1,000 lines;
//   - BM_ImportPicked200: 200 picked delivery lines read and written into the goods-out
//     window's grid with its totals;
//   - BM_OpenSaleLinesYear: the pick dialog's 刷新(&R) over the last year of the history (the
//     open lines with subtotal rows and footer) with the newest month's notes made open (in the
//     run's copy), beside the plain statement of the same answer run straight on sqlite3,
//     alternately;
//   - BM_OpenSaleLinesYearPg: the same list on PostgreSQL, beside libpq.
//
// Run: bench_outstockbill [--benchmark_filter=...]. VORDA_BENCH_HISTORY names an existing
// history (SQLite file); the benchmarks work on a copy of it. On PostgreSQL the cases that write
// (the saves, the import's notes, the opened month) need VORDA_BENCH_PG_COPY, a database made
// for them as a copy of the history ("create database … template …"), never the shared one;
// without it the list runs on VORDA_BENCH_PG as generated, only read, and the others are skipped.

#include "../tests/support/ShownBills.h"
#include "BenchSupport.h"
#include "GenHistory.h"
#include "PlainSql.h"

#include "base/DataModule.h"
#include "stock/SaleLinesImport.h"
#include "stock/StockBills.h"
#include "stock/frmimportsale.h"
#include "stock/frmoutstockbill.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;

namespace {

// The history the goods-out cases write into: on SQLite a copy of VORDA_BENCH_HISTORY made for
// the run; on PostgreSQL the database VORDA_BENCH_PG_COPY describes, which must be a copy made
// for benchmarks (the cases write into it), never the shared history. Three notes of 20, 1,000
// and 200 lines are added to it, dated the newest day.
struct History {
    QTemporaryDir dir;
    QString file;
    TfrmData data;
    qint64 note20 = 0, note1000 = 0, note200 = 0;
    QDate newest;
    QString skipReason;

    explicit History(int engine)
    {
        if (engine == bench::EngineArg::PostgreSQL) {
            const QString copy = qEnvironmentVariable("VORDA_BENCH_PG_COPY");
            if (copy.isEmpty()) {
                skipReason = QStringLiteral("VORDA_BENCH_PG_COPY is not set");
                return;
            }
            OpenHistory(data, copy);
        } else {
            file = dir.path() + QStringLiteral("/history.db");
            QFile::copy(HistoryFile(), file);
            OpenHistory(data, file);
        }
        Db &db = data.db();
        newest = QDate::fromString(db.scalarText("select max(FDate) from cqsalebill"), Qt::ISODate);
        Db::Transaction t(db);
        qint64 id = db.scalar("select max(FInterID) from cqsalebill").toLongLong();
        for (auto [note, lines] : {std::pair{&note20, 20}, {&note1000, 1000}, {&note200, 200}}) {
            *note = ++id;
            for (int line = 1; line <= lines; ++line)
                db.exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,"
                        "FBillStatus,fbianma,fxinghao,fguige,funit,fqty,fprice,famount,FWeight) "
                        "values(?,?,1,?,?,?,?,?,?,?,?,?,?,?,?)",
                        {id, line, QStringLiteral("XS-BENCH-%1").arg(id),
                         newest.toString(Qt::ISODate), QStringLiteral("甲公司"),
                         QStringLiteral("未打印"), QStringLiteral("B%1").arg(line),
                         QStringLiteral("产品%1").arg(line), QStringLiteral("规格%1").arg(line),
                         QStringLiteral("个"), 1.0e6, 12.5, 1.25e7, 0.75});
        }
        t.commit();
        SysParas.savepanduan = QStringLiteral("1");
        SysParas.savehint = QStringLiteral("0");
    }
    ~History() { frmData = nullptr; }
};

std::unique_ptr<History> made[2];

History &history(int engine)
{
    if (!made[engine])
        made[engine] = std::make_unique<History>(engine);
    frmData = &made[engine]->data;
    return *made[engine];
}

BillDocument shipping(qint64 note, int lines)
{
    BillDocument d;
    d.header = {{"fbillno", QStringLiteral("新")},        {"fdate", QStringLiteral("2024-06-30")},
                {"fstock", QStringLiteral("成品仓")},     {"fdepartment", QStringLiteral("生产部")},
                {"fuse", QStringLiteral("出库")},         {"fjingshou", QStringLiteral("老王")},
                {"fzhidan", QStringLiteral("系统管理员")}};
    for (const char *f : {"FBIANMA", "FXINGHAO", "FGUIGE", "FUNIT", "FQTY", "FPRICE", "FAMOUNT",
                          "FWEIGHT", "FSaleInterID", "FSaleEntryID"})
        d.columns.push_back({QString::fromLatin1(f), QString::fromLatin1(f), true, false, false});
    for (int i = 1; i <= lines; ++i)
        d.lines.push_back({{QStringLiteral("B%1").arg(i), QStringLiteral("产品%1").arg(i),
                            QStringLiteral("规格%1").arg(i), QStringLiteral("个"),
                            QStringLiteral("1"), QStringLiteral("12.5"), QStringLiteral("12.5"),
                            QStringLiteral("0.75"), QString::number(note), QString::number(i)},
                           0});
    return d;
}

void saveBills(benchmark::State &state, qint64 History::*note, int lines)
{
    History &h = history(int(state.range(0)));
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    const BillDocument d = shipping(h.*note, lines);
    for (auto _ : state) {
        const BillSaveResult r = SaveOutStockBill(h.data.db(), d);
        if (!r.saved)
            state.SkipWithError(r.refusal.message.toStdString().c_str());
    }
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgName("engine")->Arg(bench::EngineArg::SQLite)->Arg(bench::EngineArg::PostgreSQL);
}

void BM_SaveOutStock20(benchmark::State &state)
{
    saveBills(state, &History::note20, 20);
}
BENCHMARK(BM_SaveOutStock20)
    ->Apply(engines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_SaveOutStock1000(benchmark::State &state)
{
    saveBills(state, &History::note1000, 1000);
}
BENCHMARK(BM_SaveOutStock1000)->Apply(engines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportPicked200(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    Msg::Script noBoxes;
    auto w = std::make_unique<TfrmOutStockBill>();
    w->show();
    QApplication::processEvents();
    QStringList ids, entries;
    for (int i = 1; i <= 200; ++i) {
        ids << QString::number(h.note200);
        entries << QString::number(i);
    }
    // The note as the pick dialog lists it.
    const std::vector<ShownBill> listed = {
        test::StoredAsShown(h.data.db(), "cqsalebill", h.note200, 0, ShownIn::Pick)};
    // The last picked line in the 200th row, the empty lines of a new bill after it.
    const int link = FindGridCol(*w->advgrid, QStringLiteral("FSaleEntryID"));
    for (auto _ : state) {
        w->importSaleLines(ids, entries, listed);
        state.PauseTiming();
        if (link <= 0 || w->advgrid->cells(link, 200) != QLatin1String("200") ||
            !w->advgrid->cells(link, 201).isEmpty() || !noBoxes.records().empty())
            state.SkipWithError("the picked lines were not imported");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportPicked200)->Apply(engines)->Unit(benchmark::kMillisecond)->Iterations(10);

// The pick list's statement as the program runs it, for the engine's own client.
const char *const kOpenLinesSql =
    "select FInterID,FEntryID,fcs,FDate,fbillno,fcontractno,fxinghao,fguige,fcolor,fpack,"
    "abs(fqty),ffenduan,funit,abs(coalesce(fqty,0))-coalesce(foutqty,0) as leftqty from cqsalebill "
    "where ftype=? and FDate>=? and FDate<=? and abs(coalesce(fqty,0))-coalesce(foutqty,0)>0 "
    "and coalesce(FBillStatus,'')<>? order by FInterID, FEntryID";

// The pick dialog's 刷新(&R) over the period (the open lines with their subtotal rows and footer)
// beside the same statement on the engine's own client.
void runOpenLines(benchmark::State &state, sqlite3 *lite, PGconn *pg, const QDate &from,
                  const QDate &to)
{
    const QString plainSql = QString::fromUtf8(kOpenLinesSql);
    const QStringList params{QStringLiteral("1"), from.toString(Qt::ISODate),
                             to.toString(Qt::ISODate), QStringLiteral("已作废")};
    TfrmImportSale d;
    d.l_type = 1;
    d.show(); // the opening refresh, this month
    d.dtpfrom->setDate(from);
    d.dtpend->setDate(to);
    d.edcs->setEditText(QString());
    bench::RunAlternately(state, QString(), bench::timedOnly([&] { d.sprefresh->click(); }),
                          bench::timedOnly([&] { bench::PlainRun(lite, pg, plainSql, params); }));
    int lines = 0;
    const int entry = FindGridCol(*d.advgrid, QStringLiteral("FEntryID"));
    for (int r = 1; r <= d.advgrid->lastDataRow(); ++r)
        lines += !d.advgrid->cells(entry, r).isEmpty();
    state.counters["lines"] = double(lines);
}

void BM_OpenSaleLinesYear(benchmark::State &state)
{
    History &h = history(bench::EngineArg::SQLite);
    Db &db = h.data.db();
    const QDate to = h.newest, from = to.addYears(-1).addDays(1);
    const QDate month(to.year(), to.month(), 1);
    sqlite3 *lite = nullptr;
    if (sqlite3_open_v2(h.file.toUtf8().constData(), &lite, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        state.SkipWithError("sqlite3_open failed");
        return;
    }
    sqlite3_busy_timeout(lite, 10000);
    // The newest month's notes made open; the history is this run's own copy.
    const int opened = db.exec(QStringLiteral("update cqsalebill set FOutQty=0 where ftype=1 and "
                                              "FDate>=?"),
                               {month.toString(Qt::ISODate)});
    runOpenLines(state, lite, nullptr, from, to);
    state.counters["opened"] = double(opened);
    sqlite3_close(lite);
}
BENCHMARK(BM_OpenSaleLinesYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same list on PostgreSQL beside the same statement on libpq: on the copy VORDA_BENCH_PG_COPY
// names with the newest month's notes made open, as on SQLite; without a copy on the history
// VORDA_BENCH_PG names as it was generated, only read.
void BM_OpenSaleLinesYearPg(benchmark::State &state)
{
    const bool copy = !qEnvironmentVariableIsEmpty("VORDA_BENCH_PG_COPY");
    TfrmData own;
    TfrmData *data = &own;
    PGconn *pg = nullptr;
    try {
        if (copy) {
            History &h = history(bench::EngineArg::PostgreSQL);
            data = &h.data;
            pg = PQconnectdb(qEnvironmentVariable("VORDA_BENCH_PG_COPY").toUtf8().constData());
            if (PQstatus(pg) != CONNECTION_OK)
                throw std::runtime_error(PQerrorMessage(pg));
        } else {
            sqlite3 *lite = nullptr;
            const QString description = bench::OpenPlainClient(QString(), lite, pg);
            if (description.isEmpty()) {
                state.SkipWithError("VORDA_BENCH_PG is not set");
                return;
            }
            OpenHistory(own, description);
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    frmData = data;
    Db &db = data->db();
    const QDate to =
        QDate::fromString(db.scalarText("select max(FDate) from cqsalebill"), Qt::ISODate);
    const QDate from = to.addYears(-1).addDays(1);
    if (copy)
        state.counters["opened"] = double(
            db.exec(QStringLiteral("update cqsalebill set FOutQty=0 where ftype=1 and FDate>=? and "
                                   "(FOutQty is null or FOutQty<>0)"),
                    {QDate(to.year(), to.month(), 1).toString(Qt::ISODate)}));
    runOpenLines(state, nullptr, pg, from, to);
    PQfinish(pg);
    frmData = copy ? data : nullptr;
}
BENCHMARK(BM_OpenSaleLinesYearPg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    const int result = vorda::bench::runWithApplication(argc, argv);
    for (auto &h : made)
        h.reset();
    return result;
}
