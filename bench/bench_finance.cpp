// The receipt window on a three-year history, each case beside the plain SQL that gives the same
// answer:
//   - BM_ReceiptList: the list of the last month and of the last year, as "查询" fills it (the
//     layout read, the rows read, the amounts shown by their size, the footer, the log entry);
//     beside it the list statement alone, every value read as text;
//   - BM_LeaveCustomer: leaving the customer box for the customer with the most delivery notes
//     (its balance and the three lists of the numbers it still owes on); beside it the balance
//     and three grouped statements written by hand, every value read as text.
//   - BM_ReceivableSummary: every customer's balance to the last day, beside one grouped pass
//     over each table;
//   - BM_CustomerLedger: the busiest customer's ledger for a year, beside the opening sums and the
//     two lists written by hand;
//   - BM_AccountSummary: every account's balance, beside the grouped sums;
//   - BM_AccountLedger: the busiest account's ledger for a year, beside its opening sums and lists;
//   - BM_VoucherSummary: the year's expense per item, beside the grouped statement;
//   - BM_FinanceList: the finance document list of a year's receipts with none, one and two
//     search words, as "搜索" fills it, beside its statement.
// The plain SQL runs straight on the engine's own client (sqlite3 / libpq, PlainSql.h), every
// value of every row read as text. Program and plain runs alternate, so a busy machine slows
// both alike; the counters give both means (ms, wall clock and this thread's CPU time) and their
// ratio.
//
// Run: bench_finance [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history made
// by vorda_gen (else one is made first); VORDA_BENCH_PG a PostgreSQL description of a database
// filled by vorda_gen (else the PostgreSQL cases are skipped).

#include "BenchSupport.h"
#include "GenHistory.h"
#include "PlainSql.h"
#include "SaleHistory.h"
#include "WallCauses.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "db/Upgrade.h"
#include "finance/FinanceBillList.h"
#include "finance/FinanceReports.h"
#include "finance/frmfinancebillmanagement.h"
#include "finance/frmfinancedoc.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;
using vorda::bench::EngineArg;

namespace {

// The shared history, opened through the program and the engine's own client
// (SaleHistory.h), with what these cases pick from it.
struct History {
    TfrmData &data;
    sqlite3 *lite;
    PGconn *pg;
    QString skipReason;
    QString customer = QString(); // the most delivery notes
    QDate last = QDate();         // the newest receipt's date
};

History &history(int which)
{
    static std::unique_ptr<History> engines[2];
    bench::History &opened = bench::history(which);
    if (!engines[which]) {
        engines[which] = std::make_unique<History>(
            History{opened.data, opened.lite, opened.pg, opened.skipReason});
        History &h = *engines[which];
        if (h.skipReason.isEmpty()) {
            try {
                Db &db = h.data.db();
                h.customer =
                    db.scalarText(QStringLiteral("select fcs from cqsalebill group by fcs order by "
                                                 "count(distinct fbillno) desc limit 1"));
                h.last =
                    QDate::fromString(db.scalarText(QStringLiteral(
                                          "select max(fdate) from cqsaleshoukuan where ftype=1")),
                                      QStringLiteral("yyyy-MM-dd"));
            } catch (const std::exception &e) {
                h.skipReason = QString::fromUtf8(e.what());
            }
        }
    }
    return *engines[which];
}

// The plain SQL of a case on the engine's own client, the values bound as texts.
void plain(const History &h, const QString &sql, const Params &params = {})
{
    QStringList texts;
    for (const QVariant &v : params)
        texts << v.toString();
    bench::PlainRun(h.lite, h.pg, sql, texts);
}

// Runs program and plain alternately; the case's time is the program's. Besides the times, what
// the wall clock may hold beyond this thread's work: on PostgreSQL the server's processor time of
// each side, and the statements and round trips of one program run.
void alternate(benchmark::State &state, History &h, const std::function<void()> &program,
               const std::function<void()> &plainSide)
{
    Db &db = h.data.db();
    const qint64 programPid =
        h.pg ? db.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong() : 0;
    const qint64 plainPid = h.pg ? PQbackendPID(h.pg) : 0;
    bench::WallCauses programCauses, plainCauses;
    quint64 statements = 0;
    db.setStatementObserver([&](const QString &) { ++statements; });
    const quint64 trips = db.roundTrips();
    bench::RunAlternately(state, QString(),
                          bench::timedOnly([&] { programCauses.measure(programPid, program); }),
                          bench::timedOnly([&] { plainCauses.measure(plainPid, plainSide); }));
    db.setStatementObserver(nullptr);
    const double runs = state.iterations() > 0 ? double(state.iterations()) : 1;
    state.counters["program_statements"] = double(statements) / runs;
    state.counters["program_round_trips"] = double(db.roundTrips() - trips) / runs;
    if (h.pg) {
        programCauses.report(state, "program");
        plainCauses.report(state, "plain");
    }
}

void BM_ReceiptList(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(h.skipReason.toStdString().c_str());
        return;
    }
    const bool year = state.range(1) == 1;
    const QDate from =
        year ? h.last.addDays(1).addYears(-1) : QDate(h.last.year(), h.last.month(), 1);
    Msg::Script noBoxes;
    TfrmSaleShoukuan w;
    w.show();
    QApplication::processEvents();
    w.dates->from()->setDate(from);
    w.dates->to()->setDate(h.last);
    Db &db = h.data.db();
    const FinanceListStatement s =
        FinanceListSql(db, w.def(), from.toString(QStringLiteral("yyyy-MM-dd")),
                       h.last.toString(QStringLiteral("yyyy-MM-dd")));
    alternate(
        state, h, [&] { w.sbsearchClick(); }, [&] { plain(h, s.sql, s.params); });
    state.counters["rows"] = w.advgrid->lastDataRow();
    if (!noBoxes.records().empty())
        state.SkipWithError("a message was shown");
    state.SetLabel((state.range(0) == EngineArg::SQLite ? "SQLite, " : "PostgreSQL, ") +
                   std::string(year ? "year" : "month"));
}
BENCHMARK(BM_ReceiptList)
    ->Args({EngineArg::SQLite, 0})
    ->Args({EngineArg::SQLite, 1})
    ->Args({EngineArg::PostgreSQL, 0})
    ->Args({EngineArg::PostgreSQL, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The numbers a customer still owes on, grouped by hand: each number with its sales and, from
// a correlated sum, its receipts.
QString plainOpen(const char *saleColumn, const char *receiptColumn, const char *extra)
{
    return QStringLiteral("select b.") + QLatin1String(saleColumn) +
           QStringLiteral(", sum(b.famount) - coalesce((select sum(r.famount) from cqsaleshoukuan "
                          "r where r.") +
           QLatin1String(receiptColumn) + QStringLiteral("=b.") + QLatin1String(saleColumn) +
           QStringLiteral(" and r.FBillStatus<>'已作废'),0) from cqsalebill b where b.fcs=? and "
                          "b.FBillStatus<>'已作废'") +
           QLatin1String(extra) + QStringLiteral(" group by b.") + QLatin1String(saleColumn);
}

void BM_LeaveCustomer(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(h.skipReason.toStdString().c_str());
        return;
    }
    Msg::Script noBoxes;
    TfrmSaleShoukuan w;
    w.show();
    QApplication::processEvents();
    w.edcs->setText(h.customer);
    Db &db = h.data.db();
    const QString notes = plainOpen("fbillno", "foutstockno", "");
    const QString contracts = plainOpen("fcontractno", "fcontractno", " and b.fcontractno<>''");
    const QString invoices = plainOpen("finvoiceno", "finvoiceno", " and b.finvoiceno<>''");
    alternate(
        state, h, [&] { w.edcsExit(); },
        [&] {
            plain(h,
                  QStringLiteral("select (select sum(famount) from cqsalebill where fcs=? and "
                                 "FBillStatus<>'已作废') - (select sum(famount) from "
                                 "cqsaleshoukuan where fcs=? and FBillStatus<>'已作废')"),
                  {h.customer, h.customer});
            plain(h, contracts, {h.customer});
            plain(h, invoices, {h.customer});
            plain(h, notes, {h.customer});
        });
    state.counters["open_notes"] = w.edoutstockno->count();
    state.counters["notes"] =
        db.scalar(QStringLiteral("select count(distinct fbillno) from cqsalebill where fcs=?"),
                  {h.customer})
            .toDouble();
    if (!noBoxes.records().empty())
        state.SkipWithError("a message was shown");
    state.SetLabel(state.range(0) == EngineArg::SQLite ? "SQLite" : "PostgreSQL");
}
BENCHMARK(BM_LeaveCustomer)
    ->Arg(EngineArg::SQLite)
    ->Arg(EngineArg::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

const char *engineName(int which)
{
    return which == EngineArg::SQLite ? "SQLite" : "PostgreSQL";
}

QString iso(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The account with the most movements of the history.
QString busiestAccount(Db &db)
{
    return db.scalarText(QStringLiteral(
        "select faccount from piperfinance where faccount<>'' group by faccount order by "
        "count(*) desc limit 1"));
}

// Marks the case skipped when its engine's history could not be opened.
bool skipped(benchmark::State &state, const History &h)
{
    if (h.skipReason.isEmpty())
        return false;
    state.SkipWithError(h.skipReason.toStdString().c_str());
    return true;
}

void BM_ReceivableSummary(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (skipped(state, h))
        return;
    Db &db = h.data.db();
    const QString next = iso(h.last.addDays(1));
    size_t rows = 0;
    alternate(
        state, h, [&] { rows = ReceivableSummary(db, h.last, QString(), false).size(); },
        [&] {
            plain(h,
                  QStringLiteral("select fname from picuslink where fparentid<>0 union select "
                                 "fcs from cqsalebill union select fcs from cqsaleshoukuan"),
                  {});
            plain(h,
                  QStringLiteral("select fcs, sum(famount) from cqsalebill where "
                                 "FBillStatus<>'已作废' and fdate<? group by fcs"),
                  {next});
            plain(h,
                  QStringLiteral("select fcs, sum(famount) from cqsaleshoukuan where "
                                 "FBillStatus<>'已作废' and fdate<? group by fcs"),
                  {next});
        });
    state.counters["rows"] = double(rows);
    state.SetLabel(engineName(int(state.range(0))));
}
BENCHMARK(BM_ReceivableSummary)
    ->Arg(EngineArg::SQLite)
    ->Arg(EngineArg::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_CustomerLedger(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (skipped(state, h))
        return;
    Db &db = h.data.db();
    const DateRange year{h.last.addDays(1).addYears(-1), h.last};
    const Params period = {iso(year.from), iso(year.to.addDays(1)), h.customer};
    size_t rows = 0;
    alternate(
        state, h, [&] { rows = CustomerLedger(db, year, h.customer).lines.size(); },
        [&] {
            plain(h,
                  QStringLiteral("select (select sum(famount) from cqsalebill where fcs=? and "
                                 "fdate<? and FBillStatus<>'已作废'), (select sum(famount) from "
                                 "cqsaleshoukuan where fcs=? and FBillStatus<>'已作废' and "
                                 "(ftype=2 or (ftype=1 and fdate<?)))"),
                  {h.customer, iso(year.from), h.customer, iso(year.from)});
            plain(h,
                  QStringLiteral("select FInterID,fbillno,finvoiceno,FDate,FType,sum(FAmount),"
                                 "fmemo from cqsalebill where FBillStatus<>'已作废' and fdate>=? "
                                 "and fdate<? and fcs=? group by FInterID,fbillno,finvoiceno,"
                                 "FDate,FType,fmemo order by FDate"),
                  period);
            plain(h,
                  QStringLiteral("select FInterID,fbillno,finvoiceno,FDate,sum(FAmount),fmemo "
                                 "from cqsaleshoukuan where FBillStatus<>'已作废' and ftype=1 "
                                 "and fdate>=? and fdate<? and fcs=? group by FInterID,fbillno,"
                                 "finvoiceno,FDate,fmemo order by FDate"),
                  period);
        });
    state.counters["rows"] = double(rows);
    state.SetLabel(engineName(int(state.range(0))));
}
BENCHMARK(BM_CustomerLedger)
    ->Arg(EngineArg::SQLite)
    ->Arg(EngineArg::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_AccountSummary(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (skipped(state, h))
        return;
    Db &db = h.data.db();
    size_t rows = 0;
    alternate(
        state, h, [&] { rows = AccountSummary(db, QString()).size(); },
        [&] {
            // The same answer: the registered accounts with their opening balances, and the
            // sums of every account number (those nobody registered are the keys left over).
            plain(h, QStringLiteral("select FItemID, FNAME, FBANK, FACCOUNT, FBALANCE from "
                                    "cqcwaccount order by FItemID"));
            for (const char *table : {"cqsaleshoukuan", "cqcgfukuan"})
                plain(h,
                      QStringLiteral("select faccount, sum(abs(famount)) from ") +
                          QLatin1String(table) +
                          QStringLiteral(" where FBillStatus<>'已作废' and faccount<>'' group by "
                                         "faccount"));
            plain(h, QStringLiteral("select faccount, ftype, sum(abs(famount)) from piperfinance "
                                    "where FBillStatus<>'已作废' and faccount<>'' group by "
                                    "faccount, ftype"));
        });
    state.counters["rows"] = double(rows);
    state.SetLabel(engineName(int(state.range(0))));
}
BENCHMARK(BM_AccountSummary)
    ->Arg(EngineArg::SQLite)
    ->Arg(EngineArg::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_AccountLedger(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (skipped(state, h))
        return;
    Db &db = h.data.db();
    const QString account = busiestAccount(db);
    const DateRange year{h.last.addDays(1).addYears(-1), h.last};
    const Params period = {account, iso(year.from), iso(year.to.addDays(1))};
    size_t rows = 0;
    alternate(
        state, h, [&] { rows = AccountLedger(db, year, account).lines.size(); },
        [&] {
            for (const char *table : {"cqsaleshoukuan", "cqcgfukuan", "piperfinance"})
                plain(h,
                      QStringLiteral("select sum(abs(famount)) from ") + QLatin1String(table) +
                          QStringLiteral(" where FBillStatus<>'已作废' and faccount=? and "
                                         "fdate<?"),
                      {account, iso(year.from)});
            for (int type : {1, 2})
                plain(h,
                      QStringLiteral("select * from piperfinance where FBillStatus<>'已作废' "
                                     "and ftype=%1 and faccount=? and fdate>=? and fdate<? "
                                     "order by FDate, FItemID")
                          .arg(type),
                      period);
            for (const char *table : {"cqsaleshoukuan", "cqcgfukuan"})
                plain(h,
                      QStringLiteral("select FInterID,fbillno,FDate,sum(FAmount),fmemo from ") +
                          QLatin1String(table) +
                          QStringLiteral(" where FBillStatus<>'已作废' and ftype=1 and "
                                         "faccount=? and fdate>=? and fdate<? group by "
                                         "FInterID,fbillno,FDate,fmemo order by FDate"),
                      period);
        });
    state.counters["rows"] = double(rows);
    state.SetLabel(engineName(int(state.range(0))));
}
BENCHMARK(BM_AccountLedger)
    ->Arg(EngineArg::SQLite)
    ->Arg(EngineArg::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_VoucherSummary(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (skipped(state, h))
        return;
    Db &db = h.data.db();
    const DateRange year{h.last.addDays(1).addYears(-1), h.last};
    size_t rows = 0;
    alternate(
        state, h,
        [&] {
            rows = VoucherSummary(db, VoucherKind::Expense, VoucherGrouping::Item, year, QString(),
                                  QString())
                       .size();
        },
        [&] {
            plain(h,
                  QStringLiteral("select fstyle, sum(famount) from piperfinance where "
                                 "FBillStatus<>'已作废' and ftype=2 and fdate>=? and fdate<? "
                                 "group by fstyle order by fstyle"),
                  {iso(year.from), iso(year.to.addDays(1))});
        });
    state.counters["rows"] = double(rows);
    state.SetLabel(engineName(int(state.range(0))));
}
BENCHMARK(BM_VoucherSummary)
    ->Arg(EngineArg::SQLite)
    ->Arg(EngineArg::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_FinanceList(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (skipped(state, h))
        return;
    const QString words[] = {QString(), QStringLiteral("现金"), QStringLiteral("现金 SK-")};
    const QString typed = words[state.range(1)];
    Msg::Script noBoxes;
    Tfrmfinancebillmanagement w;
    w.show();
    QApplication::processEvents();
    w.dtpfrom->setDate(h.last.addDays(1).addYears(-1));
    w.dtpto->setDate(h.last);
    w.edsearchtext->setEditText(typed);
    Db &db = h.data.db();
    const FinanceListStatement s = FinanceListSearchSql(
        db, FinanceListKind::Receipt, {w.dtpfrom->date(), w.dtpto->date()}, typed);
    alternate(
        state, h, [&] { w.sbsearchClick(); }, [&] { plain(h, s.sql, s.params); });
    state.counters["rows"] = w.advgrid->lastDataRow();
    if (!noBoxes.records().empty())
        state.SkipWithError("a message was shown");
    state.SetLabel(std::string(engineName(int(state.range(0)))) +
                   ", words: " + std::to_string(state.range(1)));
}
BENCHMARK(BM_FinanceList)
    ->ArgsProduct({{EngineArg::SQLite, EngineArg::PostgreSQL}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithApplication(argc, argv);
}
