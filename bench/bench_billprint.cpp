// Printing delivery notes on a three-year history, on SQLite and on PostgreSQL:
//   - BM_PrepareNote: what a print of a 20-line note of the busiest customer reads before the
//     engine lays it out: the rows the seed template 送货单 prints, the boxed digits and the eight
//     figures (ReadBillPrintRows, ReadBillPrintValues);
//   - BM_PlainNoteSql: the same statements with the same values, read straight, for the ratio;
//   - BM_MultiBillRun: 100 notes printed in one run to the test printer (PDF files), with the
//     stamp after each; the counter "beyond_engine_ms_per_bill" is the run's time per bill less
//     the engine's own time for the same 100 prints (BM_EnginePrintOnly);
//   - BM_EnginePrintOnly: the engine printing the 100 notes with their data already set.
//
// Run: bench_billprint [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history made
// by vorda_gen (else one is made first); VORDA_BENCH_PG a PostgreSQL description of a database
// filled by vorda_gen (else the PostgreSQL cases are skipped). The notes added for the run are
// removed at the end.

#include "../tests/support/ShownBills.h"
#include "BenchSupport.h"
#include "GenHistory.h"
#include "PreparedNotes.h"

#include "base/DataModule.h"
#include "base/MiscRoutines.h"
#include "base/SysParas.h"
#include "db/SeedTemplates.h"
#include "printing/BillPrint.h"
#include "printing/ui_BillPrintRun.h"
#include "printing/ui_Report.h"
#include "ui/Msg.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace vorda;

namespace {

constexpr int kLines = 20;
constexpr int kRunNotes = 100;

struct History {
    TfrmData data;
    QString customer;
    qint64 note = 0;           // the 20-line note
    std::vector<qint64> notes; // the notes of the multi-bill run
    QByteArray seed;           // the template 送货单
    QString skipReason;

    explicit History(bool pg)
    {
        if (pg) {
            const QString description = qEnvironmentVariable("VORDA_BENCH_PG");
            if (description.isEmpty()) {
                skipReason = QStringLiteral("VORDA_BENCH_PG is not set");
                return;
            }
            OpenHistory(data, description);
        } else {
            OpenHistory(data);
        }
        for (const SeedTemplate &s : SeedTemplates())
            if (s.name == QStringLiteral("送货单"))
                seed = s.content();
        Db &db = data.db();
        customer = db.scalarText("select fcs from cqsalebill where ftype=1 group by fcs "
                                 "order by count(*) desc limit 1");
        Db::Transaction t(db);
        qint64 next = db.scalar("select max(FInterID) from cqsalebill").toLongLong() + 1;
        auto add = [&](int lines) {
            const qint64 id = next++;
            for (int line = 1; line <= lines; ++line)
                db.exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fcs,FDate,fzhidan,"
                        "FBillStatus,fbianma,fxinghao,fguige,funit,fqty,fprice,famount,"
                        "FSelfShoukuanAmount) values(?,?,1,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                        {id, line, QStringLiteral("XS-BENCH-%1").arg(id), customer,
                         QStringLiteral("2024-06-30"), QStringLiteral("系统管理员"),
                         QStringLiteral("未打印"), QStringLiteral("B%1").arg(line),
                         QStringLiteral("产品%1").arg(line), QStringLiteral("规格%1").arg(line),
                         QStringLiteral("个"), 1.0 + line, 12.5, (1.0 + line) * 12.5, 100.0});
            return id;
        };
        note = add(kLines);
        for (int i = 0; i < kRunNotes; ++i)
            notes.push_back(add(1 + i % 8));
        t.commit();
    }

    ~History()
    {
        if (!skipReason.isEmpty())
            return;
        data.db().exec("delete from cqsalebill where fbillno like 'XS-BENCH-%'");
        frmData = nullptr;
    }
};

std::map<bool, std::unique_ptr<History>> made;

History &history(bool pg)
{
    if (!made.count(pg)) {
        // One history open at a time: the data module is the program's one connection.
        made.clear();
        made[pg] = std::make_unique<History>(pg);
    }
    History &h = *made[pg];
    frmData = &h.data;
    return h;
}

// The history of the case's engine (argument 0 SQLite, 1 PostgreSQL); nullptr, with the case
// skipped, when that engine is not offered.
History *historyOf(benchmark::State &state)
{
    History &h = history(state.range(0) != 0);
    if (h.skipReason.isEmpty())
        return &h;
    state.SkipWithError(h.skipReason.toUtf8().constData());
    return nullptr;
}

QStringList seedFields(const History &h)
{
    ReportTemplate t;
    ParseReportTemplate(h.seed, &t);
    return ReportTemplateFields(t);
}

void BM_PrepareNote(benchmark::State &state)
{
    History *history = historyOf(state);
    if (!history)
        return;
    History &h = *history;
    Db &db = h.data.db();
    const QStringList fields = seedFields(h);
    for (auto _ : state) {
        const ReportRows rows = ReadBillPrintRows(db, 103, PrintAllData, h.note, false, fields);
        const BillPrintValues values = ReadBillPrintValues(db, 103, h.note);
        if (rows.rowCount() != kLines || values.numbers.size() != 8)
            state.SkipWithError("the note was not read");
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_PrepareNote)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);

// The same statements and values, each row read as text, nothing else.
void BM_PlainNoteSql(benchmark::State &state)
{
    History *history = historyOf(state);
    if (!history)
        return;
    History &h = *history;
    Db &db = h.data.db();
    const auto [rowsSql, rowsParams] = BillPrintStatement(db, 103, PrintAllData, h.note);
    // The same previous bill as the program finds.
    const qint64 previous =
        db.scalar("select FInterID from cqsalebill where FCS=? and FInterID<? and ftype=1 and "
                  "coalesce(FBillStatus,'')<>'已作废' order by FInterID desc limit 1",
                  {h.customer, h.note})
            .toLongLong();
    const QString previousNo =
        db.scalarText("select FBillNo from cqsalebill where FInterID=?", {previous});
    for (auto _ : state) {
        qint64 chars = 0;
        auto read = [&](const QString &sql, const Params &params) {
            Query q = db.query(sql, params);
            const int fields = q.fieldCount();
            while (q.next())
                for (int i = 0; i < fields; ++i)
                    chars += q.text(i).size();
        };
        read("select FName, FValue from cqprintpara", {});
        read(rowsSql, rowsParams);
        read("select sum(ABS(FAmount)) from cqsalebill where FInterID=?", {h.note});
        read("select FCS from cqsalebill where FInterID=?", {h.note});
        read("select FSelfShoukuanAmount from cqsalebill where FInterID=?", {h.note});
        read("select sum(FAmount) from cqsalebill where FInterID=?", {h.note});
        read("select FInterID from cqsalebill where FCS=? and FInterID<? and ftype=1 and "
             "coalesce(FBillStatus,'')<>'已作废' order by FInterID desc limit 1",
             {h.customer, h.note});
        read("select sum(FAmount) from cqsalebill where FInterID=?", {previous});
        read("select FBillNo from cqsalebill where FInterID=?", {previous});
        read("select sum(famount) from cqsalebill where fbillno=? and FBillStatus<>'已作废'",
             {previousNo});
        read("select sum(famount) from cqsaleshoukuan where foutstockno=? and "
             "FBillStatus<>'已作废'",
             {previousNo});
        read("select sum(famount) from cqsalebill where fcs=? and FBillStatus<>'已作废'",
             {h.customer});
        read("select sum(famount) from cqsaleshoukuan where fcs=? and FBillStatus<>'已作废'",
             {h.customer});
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_PlainNoteSql)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_MultiBillRun(benchmark::State &state)
{
    History *history = historyOf(state);
    if (!history)
        return;
    History &h = *history;
    Db &db = h.data.db();
    Msg::Script noBoxes;
    // The notes as the batch window lists them.
    std::vector<ShownBill> shown;
    for (qint64 id : h.notes)
        shown.push_back(test::StoredAsShownForPrint(db, 103, id, ShownIn::List));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir out;
        ReportOutput::Script printer(out.path());
        Report report;
        report.LoadFromBytes(h.seed, QStringLiteral("送货单.grf"));
        state.ResumeTiming();
        RunBillPrintJob(report, db, {103, PrintAllData, shown, {}, false, false}, nullptr);
        state.PauseTiming();
        if (printer.jobs().size() != size_t(kRunNotes) || !noBoxes.records().empty())
            state.SkipWithError("the run did not print every note");
        db.exec("update cqsalebill set FBillStatus='未打印' where fbillno like 'XS-BENCH-%'");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MultiBillRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EnginePrintOnly(benchmark::State &state)
{
    History *history = historyOf(state);
    if (!history)
        return;
    History &h = *history;
    Db &db = h.data.db();
    // Every note's data read once beforehand; only the engine's part is timed.
    const std::vector<bench::PreparedNote> prepared = bench::PrepareNotes(db, h.seed, h.notes);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir out;
        ReportOutput::Script printer(out.path());
        Report report;
        report.LoadFromBytes(h.seed, QStringLiteral("送货单.grf"));
        state.ResumeTiming();
        bench::PrintPrepared(report, prepared);
    }
}
BENCHMARK(BM_EnginePrintOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    const int result = vorda::bench::runWithApplication(argc, argv);
    made.clear();
    return result;
}
