// The customer sales report on the last year of a three-year history, from the click on
// "生成报表" to the filled grid, each beside the plain SQL of the same answer run straight on the
// engine's own client library (sqlite3 / libpq):
//   - BM_CustomerSalesSummary: the summary window's search (every customer of the year);
//   - BM_CustomerSalesDetail: the detail window's search for the customer with the most lines;
//   - BM_CustomerKeyList: the key list both windows fill on opening (a walk along the
//     customer index), beside the plain "select distinct fcs".
// The other report families on the same year, each summary (every row of the year) and each
// detail for its busiest key, beside the plain SQL of the same answer as the reports were first
// written (grouped by the columns as stored):
//   - BM_FamilySummary / BM_FamilyDetail: products, salespersons, drivers, vehicles, orders by
//     customer and by product, and the open-order list (summary only); a detail's plain SQL
//     must count the window's lines and a product summary's its products: the product
//     windows' plain takes every spelling of the name and size as the windows do, and the
//     statement of one exact spelling (the summaries: grouped by the texts as stored) is timed
//     beside it (plain_exact_ms);
//   - BM_ProductKeyLists: the product names and sizes the product windows offer;
//   - BM_FamilySummary also runs the analyses without drill-down: the ABC analyses of customers
//     and products in both modes, the sales profit (beside the plain sales and stock sums) and
//     the customer-product and product-customer tables.
// Targets: each search under 0.5 s and at most 1.3 times its plain SQL; the key list under 100 ms.
// Program and plain runs alternate (PlainSql.h).
//
// Run: bench_salereport [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history made
// by vorda_gen (else one is made first); VORDA_BENCH_PG a PostgreSQL description of a database
// filled by vorda_gen (else the PostgreSQL cases are skipped).

#include "BenchSupport.h"
#include "BothSides.h"
#include "base/BillStatus.h"
#include "base/DataModule.h"
#include "reports/ProductReport.h"
#include "reports/SaleReport.h"
#include "reports/frmrptsale01.h"
#include "reports/frmrptsale02.h"
#include "reports/frmrptsale03.h"
#include "reports/frmrptsale05.h"
#include "reports/frmrptsale07.h"
#include "reports/frmrptsale10.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include "GenHistory.h"
#include "PlainSql.h"
#include "WallCauses.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace vorda;
using vorda::bench::EngineArg;

namespace {

// One history, reached through the program (the data module) and through the plain client.
struct History : bench::BothSidesHistory {
    QString customer; // most lines in the year
    QDate from, to;   // the last year of the history, both days in
};

History *openHistory(int which)
{
    return bench::OpenBothSides<History>(which, [](History &h) {
        Db &db = h.data.db();
        h.to = QDate::fromString(db.scalarText(QStringLiteral("select max(fdate) from cqsalebill")),
                                 QStringLiteral("yyyy-MM-dd"));
        h.from = h.to.addDays(1).addYears(-1);
        h.customer = db.scalarText(QStringLiteral("select fcs from cqsalebill where fdate>=? and "
                                                  "fdate<? group by fcs order by count(*) desc "
                                                  "limit 1"),
                                   {h.from, h.to.addDays(1)});
    });
}

History &history(int which)
{
    return bench::CachedHistory(which, &openHistory);
}

long long plainRun(History &h, const QString &sql, const QStringList &params)
{
    return bench::PlainRun(h.lite, h.pg, sql, params);
}

// The message boxes of the whole run: a search that fails (its log row not written while another
// process holds the history, say) shows its error in a box that no one would close. Recorded
// instead, a box fails the case with its text.
Msg::Script *boxes = nullptr;

void failOnBox()
{
    if (boxes && !boxes->records().empty()) {
        const QString text = boxes->lastText();
        boxes->clear();
        throw std::runtime_error("message box: " + text.toStdString());
    }
}

void runAlternately(benchmark::State &state, History &h, const std::function<void()> &program,
                    const std::function<void()> &plain)
{
    try {
        failOnBox(); // the window's opening search
        bench::WarmBoth(
            h.skipReason,
            [&] {
                program();
                failOnBox();
            },
            plain);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    // On PostgreSQL the processor time of the server process of each side as well: a statement
    // the server runs longer for the program shows there, not in this thread.
    const qint64 programPid =
        h.pg ? h.data.db().scalar(QStringLiteral("select pg_backend_pid()")).toLongLong() : 0;
    const qint64 plainPid = h.pg ? PQbackendPID(h.pg) : 0;
    bench::WallCauses programCauses, plainCauses;
    bench::RunAlternately(state, h.skipReason, bench::timedOnly([&] {
                              programCauses.measure(programPid, [&] {
                                  program();
                                  failOnBox();
                              });
                          }),
                          bench::timedOnly([&] { plainCauses.measure(plainPid, plain); }));
    if (h.pg) {
        programCauses.report(state, "program");
        plainCauses.report(state, "plain");
    }
}

// The detail's statement as the program runs it.
const char *const kDetailSql =
    "select FInterID, FDate, FBillNo, FZBBillNo, fcs, fxinghao, fguige, fcolor, fpack, fqty, "
    "ffenduan, funit, fprice, famount, fqty*(fprice-fgrcb), fcompany, fdescription, finvoice, "
    "finvoiceno, fcontractno, faddress, fmemo, fzhidan, fjingshou, fyewuyuan, ftype from "
    "cqsalebill where FBillStatus<>? and fdate>=? and fdate<? and fcs=? order by FDate, "
    "FInterID, FEntryID";

QStringList periodParams(const History &h)
{
    return {QString::fromUtf8(kStatusVoid), h.from.toString(Qt::ISODate),
            h.to.addDays(1).toString(Qt::ISODate)};
}

std::string label(int which, const QString &more)
{
    return std::string(which == EngineArg::SQLite ? "SQLite" : "PostgreSQL") + ", " +
           more.toStdString();
}

void BM_CustomerSalesSummary(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    TfrmRptSale01 w;
    w.show(); // the opening search, on the default period
    w.dtpfrom->setDate(h.from);
    w.dtpend->setDate(h.to);
    runAlternately(
        state, h, [&] { w.sbsearch->click(); },
        [&] {
            plainRun(h,
                     QStringLiteral("select fcs, sum(fqty), sum(famount), "
                                    "sum(fqty*(fprice-fgrcb)) from cqsalebill where "
                                    "FBillStatus<>? and fdate>=? and fdate<? group by fcs order "
                                    "by fcs"),
                     periodParams(h));
        });
    state.SetLabel(label(which, QStringLiteral("%1 rows").arg(w.advgrid->rowCount() - 2)));
}

void BM_CustomerSalesDetail(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    TfrmRptSale01 w;
    w.show();
    w.dtpfrom->setDate(h.from);
    w.dtpend->setDate(h.to);
    w.edcs->setEditText(h.customer);
    w.sbsearch->click();
    TfrmReportDetail *d = w.advgridButtonClick(1);
    if (!d) {
        state.SkipWithError("no customer row");
        return;
    }
    QStringList params = periodParams(h);
    params << h.customer;
    runAlternately(
        state, h, [&] { d->sbsearch->click(); },
        [&] { plainRun(h, QString::fromLatin1(kDetailSql), params); });
    state.SetLabel(
        label(which, h.customer + QStringLiteral(", %1 lines").arg(d->advgrid->rowCount() - 2)));
    d->close();
}

void BM_CustomerKeyList(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    QStringList keys;
    runAlternately(
        state, h, [&] { keys = SaleReportQuery(h.data.db(), SaleKey::Customer).keys(); },
        [&] { plainRun(h, QStringLiteral("select distinct fcs from cqsalebill"), {}); });
    state.SetLabel(label(which, QStringLiteral("%1 customers").arg(keys.size())));
}

// The detail's query alone, without the grid: what the fill adds is the rest.
void BM_CustomerSalesDetailQuery(benchmark::State &state)
{
    const int which = int(state.range(0));
    History &h = history(which);
    QStringList params = periodParams(h);
    params << h.customer;
    long long lines = 0;
    runAlternately(
        state, h,
        [&] {
            lines = 0;
            SaleReportQuery(h.data.db(), SaleKey::Customer)
                .lines({h.from, h.to}, h.customer, [&](ReportRow &&) { ++lines; });
        },
        [&] { plainRun(h, QString::fromLatin1(kDetailSql), params); });
    state.SetLabel(label(which, QStringLiteral("%1 lines").arg(lines)));
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgName("engine")
        ->Arg(EngineArg::SQLite)
        ->Arg(EngineArg::PostgreSQL)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CustomerSalesSummary)->Apply(engines)->Iterations(5);
BENCHMARK(BM_CustomerSalesDetail)->Apply(engines)->Iterations(5);
BENCHMARK(BM_CustomerSalesDetailQuery)->Apply(engines)->Iterations(5);
BENCHMARK(BM_CustomerKeyList)->Apply(engines)->Iterations(10);

// --- the other report families ---

struct Family {
    const char *name;
    std::function<ReportSummaryDef()> def;
    int view;
    const char *table;                 // whose busiest key the detail shows
    const char *keys;                  // the key columns of the detail, busiest first
    const char *plainSummary;          // period conditions bound as in periodParams
    const char *plainDetail;           // the period, then the keys
    const char *plainSecond = nullptr; // a second statement of the same answer, also timed
    // One untimed run of each side first: the program runs first in every alternation, and the
    // first statement after other work reads the pages of the year's index that the server's
    // buffers no longer hold (a few thousand on PostgreSQL, 0.5-1 s on a busy machine), which
    // the plain run after it then finds in memory.
    bool warmFirst = false;
    // The detail's plain SQL as first written, matching one stored spelling of the key exactly:
    // a narrower answer than the program's (which takes every spelling, blanks and letter case
    // aside), timed after the case for reference.
    const char *plainDetailExact = nullptr;
    // The same for the summary: grouped by the texts as stored, each spelling a group of its
    // own, timed after the case for reference.
    const char *plainSummaryExact = nullptr;
};

const char *const kSaleLineSelect =
    "select FInterID, FDate, FBillNo, FZBBillNo, fcs, fxinghao, fguige, fcolor, fpack, fqty, "
    "ffenduan, funit, fprice, famount, fqty*(fprice-fgrcb), fcompany, fdescription, finvoice, "
    "finvoiceno, fcontractno, faddress, fmemo, fzhidan, fjingshou, fyewuyuan, ftype ";
const char *const kOrderLineSelect =
    "select FInterID, FDate, FBillNo, FZBBillNo, fcs, fxinghao, fguige, fcolor, fpack, fqty, "
    "ffenduan, funit, famount, fjhdate, fcompany, fdescription, fcontractno, faddress, fmemo ";
const char *const kPeriod = " where FBillStatus<>? and fdate>=? and fdate<? ";
// The lines of one product name and size as the product details take them: every spelling,
// surrounding blanks, a NULL as the empty text and the letter case of a-z aside.
const char *const kProductIs = "and upper(trim(coalesce(fxinghao,'')))=upper(?) and "
                               "upper(trim(coalesce(fguige,'')))=upper(?) ";
// The product summaries' groups, taken the same way: one row per product whatever its
// spellings, shown in one of them.
const char *const kProductSums =
    "select min(trim(coalesce(fname,''))),min(trim(coalesce(fxinghao,''))),"
    "min(trim(coalesce(fguige,''))),sum(fqty),sum(famount),sum(fqty*(fprice-fgrcb)) from ";
const char *const kProductGroups =
    "group by upper(trim(coalesce(fname,''))),upper(trim(coalesce(fxinghao,''))),"
    "upper(trim(coalesce(fguige,''))) order by 1,2,3";

const char *const kAbcPlain =
    "select fcs,sum(case when ftype=1 then fqty end),sum(case when ftype=1 then famount end),"
    "abs(sum(case when ftype=2 then fqty end)),abs(sum(case when ftype=2 then famount end)) "
    "from cqsalebill%1group by fcs";
const char *const kAbcProductPlain =
    "select fxinghao,fguige,sum(case when ftype=1 then fqty end),"
    "sum(case when ftype=1 then famount end),abs(sum(case when ftype=2 then fqty end)),"
    "abs(sum(case when ftype=2 then famount end)) from cqsalebill%1group by fxinghao,fguige";

std::function<ReportSummaryDef()> abcDef(AbcKey key, AbcMode mode)
{
    return [key, mode] {
        return AbcSummaryDef(key, std::make_shared<AbcRun>(AbcRun{nullptr, mode}));
    };
}

std::vector<Family> families()
{
    const auto member = [](SaleKey key) {
        return [key] { return SaleSummaryDef(SaleKeyReportOf(key)); };
    };
    return {
        {"products", &ProductSaleSummaryDef, 0, "cqsalebill", "fxinghao,fguige",
         "%5cqsalebill%1%6", "%2from cqsalebill%1%4order by FDate, FInterID, FEntryID", nullptr,
         false,
         "%2from cqsalebill%1and fxinghao=? and fguige=? order by FDate, FInterID, FEntryID",
         "select fname,fxinghao,fguige,sum(fqty),sum(famount),sum(fqty*(fprice-fgrcb)) from "
         "cqsalebill%1group by fname,fxinghao,fguige order by fname,fxinghao,fguige"},
        {"salespersons", member(SaleKey::Salesperson), 0, "cqsalebill", "fyewuyuan",
         "select fyewuyuan,sum(fqty),sum(famount),sum(fqty*(fprice-fgrcb)) from "
         "cqsalebill%1group by fyewuyuan order by fyewuyuan",
         "%2from cqsalebill%1and fyewuyuan=? order by FDate, FInterID, FEntryID"},
        {"drivers", member(SaleKey::Driver), 0, "cqsalebill", "fsiji",
         "select fsiji,sum(fqty),sum(famount),sum(fqty*(fprice-fgrcb)) from "
         "cqsalebill%1group by fsiji order by fsiji",
         "%2, fsiji from cqsalebill%1and fsiji=? order by FDate, FInterID, FEntryID"},
        {"vehicles", member(SaleKey::Vehicle), 0, "cqsalebill", "fchepai",
         "select fchepai,sum(fqty),sum(famount),sum(fqty*(fprice-fgrcb)) from "
         "cqsalebill%1group by fchepai order by fchepai",
         "%2, fsiji, fchepai from cqsalebill%1and fchepai=? order by FDate, FInterID, FEntryID"},
        {"orders by customer", &OrderSummaryDef, kOrdersByCustomerView, "cqorderbill", "fcs",
         "select fcs,sum(fqty),sum(famount),sum(fqty*(fprice-fgrcb)) from "
         "cqorderbill%1group by fcs order by fcs",
         "%3from cqorderbill%1and fcs=? order by FDate, FInterID, FEntryID"},
        {"orders by product", &OrderSummaryDef, kOrdersByProductView, "cqorderbill",
         "fxinghao,fguige", "%5cqorderbill%1%6",
         "%3from cqorderbill%1%4order by FDate, FInterID, FEntryID", nullptr, false,
         "%3from cqorderbill%1and fxinghao=? and fguige=? order by FDate, FInterID, FEntryID",
         "select fname,fxinghao,fguige,sum(fqty),sum(famount),sum(fqty*(fprice-fgrcb)) from "
         "cqorderbill%1group by fname,fxinghao,fguige order by fname,fxinghao,fguige"},
        {"open orders", &OrderSummaryDef, kOpenOrdersView, nullptr, nullptr,
         "select FInterID,FEntryID,fcs,FDate,fbillno,fzbbillno,fcontractno,fxinghao,fguige,fqty,"
         "fjhdate,famount,funit,(fqty-foutqty) as leftqty,FDescription from cqorderbill%1"
         "and (fqty-foutqty)>0 order by FInterID, FEntryID",
         nullptr},
        // The analyses without drill-down: the plain SQL groups by the columns as stored.
        {"ABC customers by amount", abcDef(AbcKey::Customer, AbcMode::Amount), 0, nullptr, nullptr,
         kAbcPlain, nullptr, nullptr, true},
        {"ABC customers by quantity", abcDef(AbcKey::Customer, AbcMode::Quantity), 0, nullptr,
         nullptr, kAbcPlain, nullptr, nullptr, true},
        {"ABC products by amount", abcDef(AbcKey::Product, AbcMode::Amount), 0, nullptr, nullptr,
         kAbcProductPlain, nullptr, nullptr, true},
        {"ABC products by quantity", abcDef(AbcKey::Product, AbcMode::Quantity), 0, nullptr,
         nullptr, kAbcProductPlain, nullptr, nullptr, true},
        {"sales profit", &SalesProfitSummaryDef, 0, nullptr, nullptr,
         "select fxinghao,fguige,funit,sum(fqty),sum(famount) from cqsalebill%1"
         "group by fxinghao,fguige,funit",
         nullptr,
         "select fxinghao,fguige,funit,sum(fqty),sum(famount) from cqstockbill%1"
         "and ftype=1 group by fxinghao,fguige,funit",
         true},
        {"customer-product table", [] { return CrossSummaryDef(CrossGroup::Customer); }, 0, nullptr,
         nullptr,
         "select fcs,fname,fxinghao,fguige,funit,sum(fqty),sum(famount),"
         "sum(fqty*(fprice-fgrcb)) from cqsalebill%1group by fcs,fname,fxinghao,fguige,funit "
         "order by fcs",
         nullptr, nullptr, true},
        {"product-customer table", [] { return CrossSummaryDef(CrossGroup::Product); }, 0, nullptr,
         nullptr,
         "select fname,fxinghao,fguige,funit,fcs,sum(fqty),sum(famount),"
         "sum(fqty*(fprice-fgrcb)) from cqsalebill%1group by fname,fxinghao,fguige,funit,fcs "
         "order by fname,fxinghao,fguige,funit,fcs",
         nullptr, nullptr, true},
    };
}

// The history of the case's engine (its first argument); nullptr, the case skipped, without one.
History *caseHistory(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return nullptr;
    }
    return &h;
}

QString familySql(const char *sql)
{
    return QString::fromLatin1(sql)
        .replace(QLatin1String("%1"), QLatin1String(kPeriod))
        .replace(QLatin1String("%2"), QLatin1String(kSaleLineSelect))
        .replace(QLatin1String("%3"), QLatin1String(kOrderLineSelect))
        .replace(QLatin1String("%4"), QLatin1String(kProductIs))
        .replace(QLatin1String("%5"), QLatin1String(kProductSums))
        .replace(QLatin1String("%6"), QLatin1String(kProductGroups));
}

// Whether the plain SQL is the window's answer (as many rows as the window lists), checked after
// a case; the narrower statement written first (one stored spelling) is then timed three times
// for reference. False, with the case marked failed, when the counts differ.
bool checkPlain(benchmark::State &state, History &h, const char *plain, long long shown,
                const char *exact, const QStringList &params)
{
    const auto rowsOf = [&](const char *sql) {
        Params bound;
        for (const QString &p : params)
            bound << p;
        return h.data.db()
            .scalar(QStringLiteral("select count(*) from (%1) x").arg(familySql(sql)), bound)
            .toLongLong();
    };
    if (rowsOf(plain) != shown) {
        state.SkipWithError("the plain SQL lists other rows than the window");
        return false;
    }
    if (exact) {
        state.counters["plain_exact_rows"] = double(rowsOf(exact));
        state.counters["plain_exact_ms"] =
            bench::MeanWallMs(3, [&] { plainRun(h, familySql(exact), params); });
    }
    return true;
}

void BM_FamilySummary(benchmark::State &state)
{
    const int which = int(state.range(0));
    const Family f = families()[state.range(1)];
    History *hp = caseHistory(state);
    if (!hp)
        return;
    History &h = *hp;
    TfrmReportSummary w(f.def());
    w.show();
    w.setView(f.view);
    w.dtpfrom->setDate(h.from);
    w.dtpend->setDate(h.to);
    const auto plain = [&] {
        plainRun(h, familySql(f.plainSummary), periodParams(h));
        if (f.plainSecond)
            plainRun(h, familySql(f.plainSecond), periodParams(h));
    };
    if (f.warmFirst) {
        w.sbsearch->click();
        plain();
    }
    runAlternately(
        state, h, [&] { w.sbsearch->click(); }, plain);
    state.counters["statements"] = bench::StatementsOf(h.data.db(), [&] { w.sbsearch->click(); });
    // The product summaries' plain SQL is the same answer: as many products as the window lists.
    if (f.plainSummaryExact && !checkPlain(state, h, f.plainSummary, w.advgrid->rowCount() - 2,
                                           f.plainSummaryExact, periodParams(h)))
        return;
    state.SetLabel(label(which, QString::fromUtf8(f.name) +
                                    QStringLiteral(", %1 rows").arg(w.advgrid->rowCount() - 2)));
}

void BM_FamilyDetail(benchmark::State &state)
{
    const int which = int(state.range(0));
    const Family f = families()[state.range(1)];
    History *hp = caseHistory(state);
    if (!hp)
        return;
    History &h = *hp;
    // The busiest key of the year.
    const QString keys = QString::fromLatin1(f.keys);
    Query q = h.data.db().query(
        QStringLiteral("select %1 from %2 where fdate>=? and fdate<? and %3 group by %1 order by "
                       "count(*) desc limit 1")
            .arg(keys, QString::fromLatin1(f.table),
                 keys.split(QLatin1Char(',')).join(QStringLiteral("<>'' and ")) +
                     QStringLiteral("<>''")),
        {h.from, h.to.addDays(1)});
    if (!q.next()) {
        state.SkipWithError("no key");
        return;
    }
    QStringList key;
    for (int i = 0; i < keys.count(QLatin1Char(',')) + 1; ++i)
        key << q.text(i);
    const ReportSummaryDef def = f.def();
    TfrmReportDetail d(*def.views[f.view].detail, nullptr);
    d.l_keys = key;
    d.dtpfrom->setDate(h.from);
    d.dtpend->setDate(h.to);
    d.show();
    QStringList params = periodParams(h);
    params << key;
    runAlternately(
        state, h, [&] { d.sbsearch->click(); },
        [&] { plainRun(h, familySql(f.plainDetail), params); });
    state.counters["statements"] = bench::StatementsOf(h.data.db(), [&] { d.sbsearch->click(); });
    // The plain SQL is the same answer: as many lines as the window lists.
    if (!checkPlain(state, h, f.plainDetail, d.advgrid->rowCount() - 2, f.plainDetailExact,
                    params))
        return;
    state.SetLabel(label(which, QString::fromUtf8(f.name) + QStringLiteral(", ") +
                                    key.join(QLatin1Char('/')) +
                                    QStringLiteral(", %1 lines").arg(d.advgrid->rowCount() - 2)));
}

void BM_ProductKeyLists(benchmark::State &state)
{
    const int which = int(state.range(0));
    History *hp = caseHistory(state);
    if (!hp)
        return;
    History &h = *hp;
    const bool guiges = state.range(1) == 1;
    QStringList keys;
    runAlternately(
        state, h,
        [&] {
            const ProductReportQuery q(h.data.db(), ReportTable::Sales);
            keys = guiges ? q.guiges() : q.names();
        },
        [&] {
            plainRun(h,
                     guiges ? QStringLiteral("select distinct fguige from cqsalebill")
                            : QStringLiteral("select distinct fxinghao from cqsalebill"),
                     {});
        });
    state.SetLabel(
        label(which, QStringLiteral("%1 %2")
                         .arg(keys.size())
                         .arg(guiges ? QStringLiteral("sizes") : QStringLiteral("names"))));
}

void familyCases(benchmark::internal::Benchmark *b, bool details)
{
    b->ArgNames({"engine", "family"});
    const std::vector<Family> all = families();
    for (int engine : {int(EngineArg::SQLite), int(EngineArg::PostgreSQL)})
        for (int f = 0; f < static_cast<int>(all.size()); ++f)
            if (!details || all[f].plainDetail)
                b->Args({engine, f});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_FamilySummary)->Apply([](auto *b) { familyCases(b, false); });
BENCHMARK(BM_FamilyDetail)->Apply([](auto *b) { familyCases(b, true); });
BENCHMARK(BM_ProductKeyLists)
    ->ArgNames({"engine", "guiges"})
    ->Args({EngineArg::SQLite, 0})
    ->Args({EngineArg::SQLite, 1})
    ->Args({EngineArg::PostgreSQL, 0})
    ->Args({EngineArg::PostgreSQL, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    Msg::Script script;
    boxes = &script;
    return vorda::bench::runWithApplication(argc, argv);
}
