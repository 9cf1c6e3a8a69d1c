// The batch windows of delivery notes on a three-year history:
//   - the batch list (batch print's list, and the status change's with no word and with one), a
//     month and a year, from the click on "搜索" to the filled grid, beside the plain SQL of the
//     same rows run straight on the engine's own client library (PlainSql.h);
//   - 1,000 bills signed back as the batch sign-back does it (one transaction, a log row per bill);
//   - the batch print with a fixed template (ONLYMODULE): 100 twenty-line notes printed to the test
//     printer (PDF files) and marked, bill by bill; beside it the engine printing the same 100
//     notes with their data already set. "beyond_engine_ms_per_bill" is the difference per bill.
// Targets: the list for a month under 0.5 s, for a year at most 1.3 times its plain SQL; 1,000
// bills signed back under 10 s (SQLite); the fixed-template print under 60 ms per bill beyond the
// engine's own time.
//
// The sign-back and the print WRITE: run them on a copy of the history only (the print's notes
// are removed at the end of its case).
// Run: bench_salebatch [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history made
// by vorda_gen (else one is made first); VORDA_BENCH_PG a PostgreSQL description of a database
// filled by vorda_gen (else the PostgreSQL cases are skipped). The signed-back bills get their
// statuses back after each run (untimed).

#include "../tests/support/ShownBills.h"
#include "BenchSupport.h"
#include "base/DataModule.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "bills/BillStatusService.h"
#include "bills/BillTraits.h"
#include "db/SeedTemplates.h"
#include "printing/BillPrint.h"
#include "printing/ui_BillPrintRun.h"
#include "printing/ui_Report.h"
#include "salelists/frmsalebatch.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include "PreparedNotes.h"
#include "SaleHistory.h"
#include "WallCauses.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;
using vorda::bench::EngineArg;

namespace {

using vorda::bench::History;
using vorda::bench::history;

// engine, window (0 batch print, 1 status change), period (0 month, 1 year), words (0, 1)
void BM_SaleBatchList(benchmark::State &state)
{
    const int which = int(state.range(0));
    const bool status = state.range(1) == 1;
    const bool year = state.range(2) == 1;
    const bool word = state.range(3) == 1;
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    const FixedToday today(h.last);
    std::unique_ptr<SaleBatchWindow> w;
    QComboBox *box = nullptr;
    if (status) {
        auto u = std::make_unique<TfrmSaleBatchUpdateStatus>();
        box = u->edsearchcontent;
        w = std::move(u);
    } else {
        auto b = std::make_unique<TfrmSaleBatch>();
        b->l_TYPE = 1;
        box = b->edcs;
        w = std::move(b);
    }
    w->show(); // the opening search of the current month
    const DateRange range{year ? h.last.addYears(-1).addDays(1) : h.last.addMonths(-1).addDays(1),
                          h.last};
    w->dtpfrom->setDate(range.from);
    w->dtpto->setDate(range.to);
    const QString text = word ? (status ? h.customer.left(2) : h.customer) : QString();
    box->setEditText(text);

    const SqlCondition plain = SaleBatchStatement(
        status ? SaleBatchMode::Status : SaleBatchMode::Print, range, text, frmData->db().engine());
    QStringList params;
    for (const QVariant &v : plain.params)
        params << v.toString();
    // On PostgreSQL the server's processor time of each side as well.
    const qint64 programPid =
        h.pg ? h.data.db().scalar(QStringLiteral("select pg_backend_pid()")).toLongLong() : 0;
    const qint64 plainPid = h.pg ? PQbackendPID(h.pg) : 0;
    bench::WallCauses programCauses, plainCauses;
    bench::RunAlternately(
        state, QString(),
        bench::timedOnly([&] { programCauses.measure(programPid, [&] { w->sbsearch->click(); }); }),
        bench::timedOnly([&] {
            plainCauses.measure(plainPid,
                                [&] { bench::PlainRun(h.lite, h.pg, plain.sql, params); });
        }));
    programCauses.report(state, "program");
    plainCauses.report(state, "plain");
    state.counters["rows"] = w->advgrid->lastDataRow();
    state.SetLabel(std::string(which == EngineArg::SQLite ? "SQLite" : "PostgreSQL") +
                   (status ? ", status change" : ", batch print") + (year ? ", year" : ", month") +
                   ", " + text.toStdString());
}

void listCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine", "status", "year", "word"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        for (int status : {0, 1})
            for (int year : {0, 1})
                for (int word : {0, 1})
                    b->Args({engine, status, year, word});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_SaleBatchList)->Apply(listCases);

// 1,000 unprinted or printed notes of the last year signed back as the window does it.
void BM_SaleBatchSignBack(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    Db &db = h.data.db();
    std::vector<BatchBill> bills;
    std::vector<QString> before;
    Query q = db.query(
        QStringLiteral("select FInterID,max(fbillno),max(FBillStatus) from cqsalebill where "
                       "ftype=1 and FBillStatus in (?,?) and fdate>=? group by FInterID order by "
                       "FInterID desc limit 1000"),
        {QStringLiteral("未打印"), QStringLiteral("已打印"), h.last.addYears(-1)});
    while (q.next()) {
        bills.push_back(
            test::StoredAsShown(db, "cqsalebill", q.value(0).toLongLong(), 1, ShownIn::List));
        before.push_back(q.text(2));
    }
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const BatchOutcome out = SignBackBatch(db, bills);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.counters["changed"] = out.changed.size();
        // Untimed: the statuses back for the next run.
        Db::Transaction t(db);
        for (size_t i = 0; i < bills.size(); ++i)
            db.exec(QStringLiteral("update cqsalebill set FBillStatus=? where FInterID=?"),
                    {before[i], bills[i].id});
        t.commit();
    }
    state.SetLabel(state.range(0) == EngineArg::SQLite ? "SQLite" : "PostgreSQL");
}

// The writing cases: each engine, two timed runs.
void writingCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        b->Args({engine});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK(BM_SaleBatchSignBack)->Apply(writingCases);

// 100 twenty-line notes printed with the fixed template as the batch print does it, then the
// engine alone on the same notes.
void BM_SaleBatchFixedPrint(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    constexpr int kNotes = 100;
    constexpr int kLines = 20;
    Db &db = h.data.db();
    QByteArray seed;
    for (const SeedTemplate &t : SeedTemplates())
        if (t.name == QStringLiteral("送货单"))
            seed = t.content();
    std::vector<BatchBill> bills;
    {
        Db::Transaction t(db);
        qint64 next =
            db.scalar(QStringLiteral("select max(FInterID) from cqsalebill")).toLongLong();
        for (int n = 0; n < kNotes; ++n) {
            const qint64 id = ++next;
            const QString no = QStringLiteral("XS-BATCHBENCH-%1").arg(id);
            for (int line = 1; line <= kLines; ++line)
                db.exec(QStringLiteral(
                            "insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fcs,FDate,"
                            "fzhidan,FBillStatus,fbianma,fxinghao,fguige,funit,fqty,fprice,"
                            "famount,FSelfShoukuanAmount) values(?,?,1,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                        {id, line, no, h.customer, h.last, QStringLiteral("系统管理员"),
                         QStringLiteral("未打印"), QStringLiteral("B%1").arg(line),
                         QStringLiteral("产品%1").arg(line), QStringLiteral("规格%1").arg(line),
                         QStringLiteral("个"), 1.0 + line, 1234.5, (1.0 + line) * 1234.5, 100.0});
            bills.push_back({id, QString(), no, ShownIn::List});
        }
        t.commit();
    }
    const auto removeNotes = qScopeGuard([&db] {
        db.exec(QStringLiteral("delete from cqsalebill where fbillno like 'XS-BATCHBENCH-%'"));
    });
    Msg::Script noBoxes;
    double batchSeconds = 0;
    double engineSeconds = 0;
    size_t printed = 0;
    for (auto _ : state) {
        {
            QTemporaryDir out;
            ReportOutput::Script printer(out.path());
            Report report;
            report.LoadFromBytes(seed, QStringLiteral("送货单.grf"));
            const auto t0 = std::chrono::steady_clock::now();
            const BatchOutcome outcome = PrintSaleBatch(report, db, bills);
            const double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.SetIterationTime(s);
            batchSeconds += s;
            printed = printer.jobs().size();
            if (outcome.changed.size() != size_t(kNotes) || printed != size_t(kNotes))
                state.SkipWithError("the batch did not print every note");
        }
        // The engine alone, every note's data read beforehand (untimed).
        std::vector<qint64> ids;
        for (const BatchBill &b : bills)
            ids.push_back(b.id);
        const std::vector<bench::PreparedNote> prepared = bench::PrepareNotes(db, seed, ids);
        QTemporaryDir out;
        ReportOutput::Script printer(out.path());
        Report report;
        report.LoadFromBytes(seed, QStringLiteral("送货单.grf"));
        const auto t0 = std::chrono::steady_clock::now();
        bench::PrintPrepared(report, prepared);
        engineSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        db.exec(QStringLiteral("update cqsalebill set FBillStatus=? where fbillno like "
                               "'XS-BATCHBENCH-%'"),
                {QStringLiteral("未打印")});
    }
    const double runs = double(state.iterations());
    state.counters["batch_ms_per_bill"] = batchSeconds * 1000 / runs / kNotes;
    state.counters["engine_ms_per_bill"] = engineSeconds * 1000 / runs / kNotes;
    state.counters["beyond_engine_ms_per_bill"] =
        (batchSeconds - engineSeconds) * 1000 / runs / kNotes;
    state.SetLabel(state.range(0) == EngineArg::SQLite ? "SQLite" : "PostgreSQL");
}

BENCHMARK(BM_SaleBatchFixedPrint)->Apply(writingCases);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
