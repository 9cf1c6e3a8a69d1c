// Taking open order lines into a delivery note, on the last year of a three-year history:
//   - BM_OpenOrderLines: the order-line pick dialog's 刷新(&R) over the year (the open lines with
//     their subtotal rows and footer), without words and with two (a customer and a product name),
//     beside the plain SQL of the same answer run straight on the engine's own client library;
//   - BM_ImportPickedLines: 200 picked lines taken into the delivery note (read in one statement,
//     written into the grid, totals), beside the plain read of their orders.
// Targets: the list under 0.5 s and at most 1.3 times its plain SQL; the import under 100 ms.
// Program and plain runs alternate (PlainSql.h).
//
// Run: bench_importorder [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history made
// by vorda_gen (else one is made first); VORDA_BENCH_PG a PostgreSQL description of a database
// filled by vorda_gen (else the PostgreSQL cases are skipped).

#include "../tests/support/ShownBills.h"
#include "BenchSupport.h"
#include "BothSides.h"
#include "base/DataModule.h"
#include "bills/OrderBill.h"
#include "bills/OrderImport.h"
#include "bills/frmimportorder.h"
#include "bills/frmsalebill.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include "GenHistory.h"
#include "PlainSql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace vorda;
using vorda::bench::EngineArg;

namespace {

struct History : bench::BothSidesHistory {
    QDate from, to;                 // the last year of the orders, both days in
    QString words;                  // a customer and a product name of its open lines
    QStringList interIds, entryIds; // 200 open lines, newest first
};

History *openHistory(int which)
{
    return bench::OpenBothSides<History>(which, [](History &h) {
        Db &db = h.data.db();
        h.to = QDate::fromString(
            db.scalarText(QStringLiteral("select max(fdate) from cqorderbill")), Qt::ISODate);
        h.from = h.to.addDays(1).addYears(-1);
        const QString open = QStringLiteral(" and ") + OpenOrderLineCondition();
        const Params period = Params{h.from, h.to.addDays(1)} + OpenOrderLineParams();
        const QString customer =
            db.scalarText(QStringLiteral("select fcs from cqorderbill where fdate>=? and fdate<?") +
                              open + QStringLiteral(" group by fcs order by count(*) desc limit 1"),
                          period);
        const QString product = db.scalarText(
            QStringLiteral("select fxinghao from cqorderbill where fdate>=? and fdate<?") + open +
                QStringLiteral(" and fcs=? group by fxinghao order by count(*) desc limit 1"),
            period + Params{customer});
        h.words = customer + QLatin1Char(' ') + product;
        Query q = db.query(QStringLiteral("select FInterID, FEntryID from cqorderbill where ") +
                               OpenOrderLineCondition() +
                               QStringLiteral(" order by FInterID desc, FEntryID limit 200"),
                           OpenOrderLineParams());
        while (q.next()) {
            h.interIds << q.text(0);
            h.entryIds << q.text(1);
        }
    });
}

History &history(int which)
{
    return bench::CachedHistory(which, &openHistory);
}

QStringList textParams(const Params &params)
{
    QStringList out;
    for (const QVariant &v : params)
        out << (v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                      : v.toString());
    return out;
}

std::string label(int which, const QString &more)
{
    return std::string(which == EngineArg::SQLite ? "SQLite" : "PostgreSQL") + ", " +
           more.toStdString();
}

void BM_OpenOrderLines(benchmark::State &state)
{
    const int which = int(state.range(0));
    const bool withWords = state.range(1) != 0;
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    TfrmImportOrder d;
    d.show(); // the opening refresh, this month
    d.dtpfrom->setDate(h.from);
    d.dtpend->setDate(h.to);
    const QString words = withWords ? h.words : QString();
    d.edsearchcontent->setEditText(words);
    const OrderLinesStatement s = OpenOrderLinesSql({h.from, h.to}, words);
    const QStringList params = textParams(s.params);
    bench::RunAlternately(state, h.skipReason, bench::timedOnly([&] { d.sprefresh->click(); }),
                          bench::timedOnly([&] { bench::PlainRun(h.lite, h.pg, s.sql, params); }));
    int lines = 0;
    const int entry = FindGridCol(*d.advgrid, QStringLiteral("FENTRYID"));
    for (int r = 1; r <= d.advgrid->lastDataRow(); ++r)
        lines += !d.advgrid->cells(entry, r).isEmpty();
    state.SetLabel(
        label(which, QStringLiteral("%1 lines%2")
                         .arg(lines)
                         .arg(withWords ? QStringLiteral(", words ") + words : QString())));
}

void BM_ImportPickedLines(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    Msg::Script messages; // nothing may wait for an answer
    TfrmSaleBill w;
    w.show();
    QStringList marks, ids;
    for (const QString &id : h.interIds)
        if (!ids.contains(id))
            ids << id;
    // The orders as the pick dialog lists them.
    std::vector<ShownBill> listed;
    for (const QString &id : ids)
        listed.push_back(
            test::StoredAsShown(frmData->db(), "cqorderbill", id.toLongLong(), 0, ShownIn::Pick));
    for (qsizetype i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    const QString plain = QStringLiteral("select *, fqty-foutqty from cqorderbill where FInterID "
                                         "in (") +
                          marks.join(QLatin1Char(',')) + QLatin1Char(')');
    bench::RunAlternately(state, h.skipReason, bench::timedOnly([&] {
                              w.ImportOrderLines(h.interIds, h.entryIds, listed);
                          }),
                          bench::timedOnly([&] { bench::PlainRun(h.lite, h.pg, plain, ids); }));
    state.SetLabel(label(which, QStringLiteral("%1 lines of %2 orders, total %3")
                                    .arg(h.interIds.size())
                                    .arg(ids.size())
                                    .arg(w.pqty->text())));
    w.b_IfEdit = false; // leaves without the unsaved-work question
    w.close();
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine", "words"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        for (int words : {0, 1})
            b->Args({engine, words});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void enginesOnly(benchmark::internal::Benchmark *b)
{
    b->ArgName("engine")
        ->Arg(EngineArg::SQLite)
        ->Arg(EngineArg::PostgreSQL)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OpenOrderLines)->Apply(engines)->Iterations(5);
BENCHMARK(BM_ImportPickedLines)->Apply(enginesOnly)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
