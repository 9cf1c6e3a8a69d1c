// Saving delivery notes on a three-year history, with every follow-up the default settings ask
// for (order quantities, the goods-out bill, delivered quantities of the quoted order, products,
// costs and the customer into the master data, the log entry), one transaction each:
//   - BM_SaveNewNote20: a new 20-line note quoting an order; the median of single saves;
//   - BM_ResaveNote20: the same note saved again (its lines and goods-out bill replaced);
//   - BM_SaveNote1000: a new note of 1,000 lines;
//   - BM_PlainInsert20: the 20 line rows inserted with plain SQL in one transaction: the
//     database's own share, for the ratio.
//
// Run: bench_billsave [--benchmark_filter=...]. VORDA_BENCH_HISTORY names an existing history
// (SQLite file); it is copied first, so the saves never change it.

#include "BenchSupport.h"
#include "GenHistory.h"

#include "bills/BillFollowUps.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;

namespace {

struct History {
    QTemporaryDir dir;
    TfrmData data;
    QString orderNo;
    std::vector<std::tuple<QString, QString, QString>> products; // code, name, size (FGuige)
    QString customer;
    QString resaveId, resaveNo;

    History()
    {
        // The saves go into a copy: the history stays as it was for the other benchmarks.
        const QString file = dir.path() + QStringLiteral("/history.db");
        if (!QFile::copy(HistoryFile(), file))
            qFatal("cannot copy the history");
        OpenHistory(data, file);
        Db &db = data.db();
        // The settings of a shop that uses every follow-up.
        SysParas.SSHAUTO = QStringLiteral("1");
        SysParas.AUTOSAVEMODEL = QStringLiteral("1");
        SysParas.AutoSaveCB = QStringLiteral("1");
        SysParas.AUTOSAVECSINFO = QStringLiteral("1");
        SysParas.GENERALORDERNO = QStringLiteral("0");

        orderNo = db.scalarText("select fbillno from cqorderbill order by FInterID desc limit 1");
        customer = db.scalarText("select fname from picuslink where FParentID<>0 limit 1");
        Query q = db.query("select fbianma,fxinghao,fguige from cqproduct order by FModelID "
                           "limit 1000");
        while (q.next())
            products.emplace_back(q.text(0), q.text(1), q.text(2));
        if (products.empty() || orderNo.isEmpty())
            qFatal("the history has no products or orders");
    }
};

std::unique_ptr<History> made;
History &history()
{
    if (!made)
        made = std::make_unique<History>();
    return *made;
}

const char *const kFields[] = {"FBIANMA",     "FXINGHAO",      "FGUIGE",        "FNAME",
                               "FUNIT",       "FQTY",          "FPRICE",        "FAMOUNT",
                               "FWEIGHT",     "FGRCB",         "FCOLOR",        "FDESCRIPTION",
                               "FXINGHAOPYM", "FQuoteInterID", "FQuoteEntryID", "FENTRYID"};

BillDocument note(History &h, int lines, const QString &id = QStringLiteral("0"),
                  const QString &number = QStringLiteral("新"))
{
    BillDocument d;
    d.interId = id;
    d.header = {{"fbillno", number},          {"fcs", h.customer},
                {"fdate", "2024-06-30"},      {"forderno", h.orderNo},
                {"fzhidan", "系统管理员"},    {"fcsaddress", "北京路1号"},
                {"fcsphone", "020-1234"},     {"fmemo", "基准"},
                {"fselfshoukuanamount", "0"}, {"fselfshoukuandate", "2024-06-30"}};
    for (const char *f : kFields)
        d.columns.push_back({QString::fromLatin1(f), QString::fromLatin1(f),
                             QLatin1String(f) != QLatin1String("FENTRYID"),
                             QLatin1String(f) == QLatin1String("FQTY"),
                             QLatin1String(f) == QLatin1String("FQTY")});
    for (int i = 0; i < lines; ++i) {
        const auto &[code, name, guige] = h.products[size_t(i) % h.products.size()];
        BillLine l;
        l.cells = {code,
                   name,
                   guige,
                   QString(),
                   QStringLiteral("个"),
                   QString::number(1 + i % 7),
                   QStringLiteral("12.50"),
                   QString::number((1 + i % 7) * 12.5, 'f', 2),
                   QStringLiteral("0.75"),
                   QStringLiteral("8.00"),
                   QString(),
                   QStringLiteral("第%1行").arg(i + 1),
                   QString(),
                   QStringLiteral("0"),
                   QStringLiteral("0"),
                   QString::number(i + 1)};
        l.storedEntry = id == QLatin1String("0") ? 0 : i + 1;
        d.lines.push_back(l);
    }
    return d;
}

void check(benchmark::State &state, const BillSaveResult &r)
{
    if (!r.saved)
        state.SkipWithError(r.refusal.message.toStdString().c_str());
}

void BM_SaveNewNote20(benchmark::State &state)
{
    History &h = history();
    const BillDocument d = note(h, 20);
    for (auto _ : state)
        check(state, SaveDeliveryNote(h.data.db(), d));
}
BENCHMARK(BM_SaveNewNote20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(40)
    ->ReportAggregatesOnly(true);

void BM_ResaveNote20(benchmark::State &state)
{
    History &h = history();
    if (h.resaveId.isEmpty()) {
        const BillSaveResult r = SaveDeliveryNote(h.data.db(), note(h, 20));
        h.resaveId = r.interId;
        h.resaveNo = r.billNo;
    }
    const BillDocument d = note(h, 20, h.resaveId, h.resaveNo);
    for (auto _ : state)
        check(state, SaveDeliveryNote(h.data.db(), d));
}
BENCHMARK(BM_ResaveNote20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(40)
    ->ReportAggregatesOnly(true);

void BM_SaveNote1000(benchmark::State &state)
{
    History &h = history();
    const BillDocument d = note(h, 1000);
    for (auto _ : state)
        check(state, SaveDeliveryNote(h.data.db(), d));
}
BENCHMARK(BM_SaveNote1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PlainInsert20(benchmark::State &state)
{
    History &h = history();
    Db &db = h.data.db();
    qint64 id = db.scalar("select max(FInterID) from cqsalebill").toLongLong() + 1000000;
    for (auto _ : state) {
        Db::Transaction t(db);
        for (int i = 0; i < 20; ++i) {
            const auto &[code, name, guige] = h.products[size_t(i)];
            db.exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fcs,FDate,fbianma,"
                    "fxinghao,fguige,fqty,fprice,famount) values(?,?,1,?,?,?,?,?,?,?,?,?)",
                    {id, i + 1, QStringLiteral("PLAIN-%1").arg(id), h.customer,
                     QStringLiteral("2024-06-30"), code, name, guige, 2.0, 12.5, 25.0});
        }
        t.commit();
        ++id;
    }
}
BENCHMARK(BM_PlainInsert20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(40)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    const int result = vorda::bench::runWithApplication(argc, argv);
    frmData = nullptr;
    made.reset();
    return result;
}
