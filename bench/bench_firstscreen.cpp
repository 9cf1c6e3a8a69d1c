// The first screen of the year-wide lists, read beside the window as the program reads them, as
// the user sees it: from the click on the search button to the first paint of the grid that
// shows lines (first_paint_ms, the time of a case), the longest the window's thread went without
// turning its events from the click until the last line was read (stall_ms: the window frozen,
// the worst of the runs; stall_mean_ms the mean of the runs' worst; stall_cpu_ms the most
// processor time it spent between two turns, the stall without the waits of a loaded machine
// for a processor), and the last line read
// (all_rows_ms), each beside the plain SQL of the whole list run straight on the engine's own
// client in the same run (plain_ms), program and plain alternating (PlainSql.h), on a three-year
// history:
//   - the sales bill list: delivery notes, returns and orders, one row per line and per bill, no
//     search word, one, two;
//   - the stock bill list: goods in per line, goods out per bill;
//   - the customer statement: every customer, the busiest one;
//   - the batch windows: batch print, batch sign-back, the status change;
//   - the customer-product table (a report window read in spans of customers) and the
//     product-customer table (ordered by the description, which no index leads: the period's
//     descriptions first, then the least of them, then all the others).
// Targets: the first paint within 0.5 s, no stall of 0.1 s or more; every line still listed
// (rows: the lines the grid shows at the end, beside plain_values, the values of the plain SQL).
//
// The window is shown at 1280 x 800. With DISPLAY set (and QT_QPA_PLATFORM not), it is shown on
// that X server (Xvfb: xvfb-run -a -s "-screen 0 1600x1000x24" bench_firstscreen), where a paint
// is drawn and sent to the server as on a user's screen; otherwise it is painted offscreen.
//
// Run: bench_firstscreen [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history
// made by vorda_gen (else one is made first); VORDA_BENCH_PG a PostgreSQL description of a
// database filled by vorda_gen (else the PostgreSQL cases are skipped).

#include "BenchSupport.h"
#include "base/BackgroundRead.h"
#include "base/DataModule.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "finance/SaleStatement.h"
#include "finance/frmrptsale11.h"
#include "reports/frmrptsale03.h"
#include "salelists/frmsalebatch.h"
#include "salelists/frmsalebillmanagement.h"
#include "stock/StockBillList.h"
#include "stock/frmckcpbillmanagement.h"
#include "ui/DataGrid.h"

#include "GenHistory.h"
#include "PlainSql.h"
#include "SaleHistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>

using namespace vorda;
using vorda::bench::EngineArg;
using vorda::bench::History;
using vorda::bench::history;
using vorda::bench::runUntil;

namespace {

bool reading(const QWidget &w)
{
    const auto labels = w.findChildren<QLabel *>(QStringLiteral("readprogress"));
    return std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return !l->isHidden(); });
}

int gridRows(const QWidget &w)
{
    const auto *grid = w.findChild<DataGrid *>(QStringLiteral("advgrid"));
    return grid ? grid->lastDataRow() : 0;
}

// What the user sees of a search, from the click: the first paint of the grid's viewport that
// shows lines (taken in the turn of the events after it, once the paint has been drawn and sent
// out), and the longest gap between two turns of the window's events. A turn is seen by an
// event another thread posts to the window's thread every millisecond, handled in the thread's
// next pass over its events, as a key or a click would be. (A timer would not see the turns:
// Qt lets its timers wait while posted events keep coming, as the hand-overs of a read do, so
// a timer's gap spans several turns of a thread that answers the user between them.)
class UserView : public QObject {
public:
    explicit UserView(const QWidget &window)
        : window_(window),
          viewport_(window.findChild<DataGrid *>(QStringLiteral("advgrid"))->viewport())
    {
        viewport_->installEventFilter(this);
    }
    ~UserView() override
    {
        stopProbe();
        viewport_->removeEventFilter(this);
    }

    // At the click.
    void start()
    {
        clock_.start();
        lastTurnNs_ = 0;
        longestNs_ = 0;
        lastTurnCpuNs_ = threadCpuNs();
        longestCpuNs_ = 0;
        paintedNs_ = -1;
        painting_ = false;
        stopProbe();
        probing_ = true;
        probe_ = std::thread([this] {
            while (probing_) {
                QMetaObject::invokeMethod(
                    this, [this] { turned(); }, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    // Once the last line is read.
    void stop()
    {
        turned();
        stopProbe();
        // The probe's events still queued are the window's own turns from now on.
        QCoreApplication::removePostedEvents(this);
    }
    bool painted() const { return paintedNs_ >= 0; }
    double sinceClickMs() const { return double(clock_.nsecsElapsed()) / 1e6; }
    double firstPaintMs() const { return double(paintedNs_) / 1e6; }
    double longestStallMs() const { return double(longestNs_) / 1e6; }
    // The most processor time the window's thread spent between two turns: the stall's own
    // work, without the waits for a processor of a loaded machine.
    double longestStallCpuMs() const { return double(longestCpuNs_) / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == viewport_ && event->type() == QEvent::Paint && probing_ &&
            !painting_ && paintedNs_ < 0 && gridRows(window_) > 1) {
            painting_ = true;
            QMetaObject::invokeMethod(
                this, [this] { paintedNs_ = clock_.nsecsElapsed(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void turned()
    {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        longestNs_ = std::max(longestNs_, now - lastTurnNs_);
        longestCpuNs_ = std::max(longestCpuNs_, cpu - lastTurnCpuNs_);
        lastTurnNs_ = now;
        lastTurnCpuNs_ = cpu;
    }
    static qint64 threadCpuNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    void stopProbe()
    {
        probing_ = false;
        if (probe_.joinable())
            probe_.join();
    }

    const QWidget &window_;
    QWidget *viewport_;
    std::atomic_bool probing_{false};
    std::thread probe_;
    QElapsedTimer clock_;
    qint64 lastTurnNs_ = 0;
    qint64 longestNs_ = 0;
    qint64 paintedNs_ = -1;
    qint64 lastTurnCpuNs_ = 0;
    qint64 longestCpuNs_ = 0;
    bool painting_ = false;
};

QStringList texts(const Params &params)
{
    QStringList t;
    for (const QVariant &v : params)
        t << v.toString();
    return t;
}

// What a case opens and searches, and the plain SQL of its whole list.
struct Window {
    std::unique_ptr<QWidget> widget;
    std::function<void()> search;
    SqlCondition plain;
};

enum Which {
    DeliveryLines,
    DeliveryLinesWord,
    DeliveryLinesTwoWords,
    DeliveryBills,
    ReturnLines,
    ReturnBills,
    OrderLines,
    OrderBills,
    GoodsInLines,
    GoodsOutBills,
    Statement,
    StatementCustomer,
    BatchPrint,
    BatchSignBack,
    BatchStatus,
    CustomerProducts,
    ProductCustomers,
};

const char *const kNames[] = {"sales list, notes per line",
                              "sales list, notes per line, one word",
                              "sales list, notes per line, two words",
                              "sales list, notes per bill",
                              "sales list, returns per line",
                              "sales list, returns per bill",
                              "sales list, orders per line",
                              "sales list, orders per bill",
                              "stock list, goods in per line",
                              "stock list, goods out per bill",
                              "customer statement",
                              "customer statement, busiest customer",
                              "batch print",
                              "batch sign-back",
                              "batch status change",
                              "customer-product table",
                              "product-customer table"};

Window open(Which which, History &h, const DateRange &year)
{
    Db &db = frmData->db();
    Window w;
    if (which <= OrderBills) {
        const bool bills = which == DeliveryBills || which == ReturnBills || which == OrderBills;
        SysParas.BILLSHOWSTYLE = bills ? QStringLiteral("1") : QStringLiteral("0");
        const int kind = which <= DeliveryBills ? 0 : which <= ReturnBills ? 1 : 2;
        auto list = std::make_unique<Tfrmsalebillmanagement>();
        list->show();
        runUntil([&] { return !reading(*list); });
        list->cbshowxiaoji->setChecked(true);
        {
            const QSignalBlocker quiet(list->edtype);
            list->edtype->setCurrentIndex(kind);
        }
        list->dtpfrom->setDate(year.from);
        list->dtpto->setDate(year.to);
        QStringList words;
        if (which == DeliveryLinesWord || which == DeliveryLinesTwoWords)
            words << h.customer.left(2);
        if (which == DeliveryLinesTwoWords)
            words << h.product.left(2);
        list->edsearchtext->setEditText(words.join(QLatin1Char(' ')));
        const SaleListKind k = SaleListKind(kind);
        w.plain =
            MemberStatement(SaleListMember(k, bills ? SaleListView::Bills : SaleListView::Lines),
                            year, words.join(QLatin1Char(' ')), std::nullopt, db.engine());
        w.search = [p = list.get()] { p->sbsearch->click(); };
        w.widget = std::move(list);
    } else if (which <= GoodsOutBills) {
        const bool in = which == GoodsInLines;
        SysParas.BILLSHOWSTYLE = in ? QStringLiteral("0") : QStringLiteral("1");
        auto list = std::make_unique<Tfrmckcpbillmanagement>();
        list->show();
        runUntil([&] { return !reading(*list); });
        list->cbshowxiaoji->setChecked(true);
        {
            const QSignalBlocker quiet(list->edtype);
            list->edtype->setCurrentIndex(in ? 0 : 1);
        }
        list->dtpfrom->setDate(year.from);
        list->dtpto->setDate(year.to);
        list->edsearchtext->setEditText(QString());
        w.plain = MemberStatement(StockListMember(in ? StockListKind::In : StockListKind::Out,
                                                  in ? StockListView::Lines : StockListView::Bills),
                                  year, QString(), std::nullopt, db.engine());
        w.search = [p = list.get()] { p->sbsearch->click(); };
        w.widget = std::move(list);
    } else if (which <= StatementCustomer) {
        auto statement = std::make_unique<TfrmRptSale11>();
        statement->show();
        runUntil([&] { return !reading(*statement); });
        statement->dtpfrom->setDate(year.from);
        statement->dtpend->setDate(year.to);
        const QString words = which == StatementCustomer ? h.customer : QString();
        statement->edsearchcontent->setEditText(words);
        w.plain = SaleStatementSql(year, words, statement->readFields(), db.engine());
        w.search = [p = statement.get()] { p->sbsearch->click(); };
        w.widget = std::move(statement);
    } else if (which <= BatchStatus) {
        std::unique_ptr<SaleBatchWindow> batch;
        SaleBatchMode mode = SaleBatchMode::Status;
        if (which == BatchStatus) {
            batch = std::make_unique<TfrmSaleBatchUpdateStatus>();
        } else {
            auto b = std::make_unique<TfrmSaleBatch>();
            b->l_TYPE = which == BatchPrint ? 1 : 2;
            mode = which == BatchPrint ? SaleBatchMode::Print : SaleBatchMode::SignBack;
            batch = std::move(b);
        }
        batch->dtpfrom->setDate(year.from);
        batch->dtpto->setDate(year.to);
        batch->show();
        runUntil([&] { return !reading(*batch); });
        w.plain = SaleBatchStatement(mode, year, QString(), db.engine());
        w.search = [p = batch.get()] { p->sbsearch->click(); };
        w.widget = std::move(batch);
    } else {
        const bool byCustomer = which == CustomerProducts;
        std::unique_ptr<TfrmReportSummary> table;
        if (byCustomer)
            table = std::make_unique<TfrmRptSale03>();
        else
            table = std::make_unique<TfrmRptSale04>();
        table->show();
        runUntil([&] { return !reading(*table); });
        table->dtpfrom->setDate(year.from);
        table->dtpend->setDate(year.to);
        w.plain.sql =
            byCustomer
                ? QStringLiteral("select fcs, fname, fxinghao, fguige, funit, sum(fqty), "
                                 "sum(famount), sum(fqty*(fprice-fgrcb)) from cqsalebill where "
                                 "fdate>=? and fdate<? and FBillStatus<>? group by fcs, fname, "
                                 "fxinghao, fguige, funit order by fcs")
                : QStringLiteral("select fname, fxinghao, fguige, funit, fcs, sum(fqty), "
                                 "sum(famount), sum(fqty*(fprice-fgrcb)) from cqsalebill where "
                                 "fdate>=? and fdate<? and FBillStatus<>? group by fname, "
                                 "fxinghao, fguige, funit, fcs order by fname, fxinghao, fguige, "
                                 "funit, fcs");
        w.plain.params = {year.from.toString(Qt::ISODate), year.to.addDays(1).toString(Qt::ISODate),
                          QStringLiteral("已作废")};
        w.search = [p = table.get()] { p->sbsearch->click(); };
        w.widget = std::move(table);
    }
    return w;
}

// engine, window
void BM_FirstScreen(benchmark::State &state)
{
    const int engine = int(state.range(0));
    const auto which = Which(state.range(1));
    History &h = history(engine);
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return;
    }
    BackgroundReader::setReadsBeside(true);
    const FixedToday today(h.last);
    const DateRange year{h.last.addYears(-1).addDays(1), h.last};
    Window w = open(which, h, year);
    w.widget->resize(1280, 800);
    runUntil([&] { return !reading(*w.widget); });
    const QStringList params = texts(w.plain.params);

    // The first paint that shows lines, then every line read.
    UserView view(*w.widget);
    double allMs = 0;
    double stallMs = 0;
    double stallSumMs = 0;
    double stallCpuMs = 0;
    int rows = 0;
    bench::Side program = bench::timedOnly([&] {
        view.start();
        w.search();
        runUntil(
            [&] { return view.painted() || (!reading(*w.widget) && gridRows(*w.widget) <= 1); });
    });
    program.after = [&] {
        runUntil([&] { return !reading(*w.widget); });
        view.stop();
        allMs += view.sinceClickMs();
        stallMs = std::max(stallMs, view.longestStallMs());
        stallSumMs += view.longestStallMs();
        stallCpuMs = std::max(stallCpuMs, view.longestStallCpuMs());
        rows = gridRows(*w.widget);
    };
    long long plainValues = 0;
    bench::Side plain =
        bench::timedOnly([&] { plainValues = bench::PlainRun(h.lite, h.pg, w.plain.sql, params); });
    bench::WarmBoth(QString(), program.run, plain.run);
    if (program.after)
        program.after();
    allMs = 0;
    stallMs = 0;
    stallSumMs = 0;
    stallCpuMs = 0;
    bench::RunAlternately(state, QString(), program, plain);
    BackgroundReader::setReadsBeside(false);
    const double runs = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["all_rows_ms"] = allMs / runs;
    state.counters["first_paint_ms"] = state.counters["program_ms"];
    state.counters["stall_ms"] = stallMs;
    state.counters["stall_mean_ms"] = stallSumMs / runs;
    state.counters["stall_cpu_ms"] = stallCpuMs;
    state.counters["rows"] = rows;
    state.counters["plain_values"] = double(plainValues);
    state.SetLabel(std::string(engine == EngineArg::SQLite ? "SQLite, " : "PostgreSQL, ") +
                   kNames[which]);
}

void cases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine", "window"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        for (int which = DeliveryLines; which <= ProductCustomers; ++which)
            b->Args({engine, which});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_FirstScreen)->Apply(cases);

} // namespace

int main(int argc, char **argv)
{
    // On the X server when there is one: the paint as the user's screen gets it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return vorda::bench::runWithApplication(argc, argv);
}
