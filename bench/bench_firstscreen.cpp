// The first search of a freshly opened window over a year-wide list, read beside the window as
// the program reads it, as the user sees it. Each run opens a new window and shows it (its own
// first search, of the days the parameter 自动查单天数 names, runs at its show and is read to its
// end), sets the case's search fields and clicks the search button once. Counted:
//   - first_paint_ms (the time of a case): from the click to the first paint of the grid that
//     shows lines;
//   - stall_ms: the longest the window's thread went without turning its events, from the show
//     until the click's last line was read (the window frozen; the worst of the runs),
//     stall_mean_ms the mean of the runs' worst, stall_cpu_ms the most processor time the thread
//     spent between two turns (the stall's own work, without the waits of a loaded machine for
//     a processor); show_stall_ms and show_stall_cpu_ms the same of the show and its own search
//     alone; first_window_stall_ms and first_window_stall_cpu_ms the same of the case's first
//     window (untimed: it reads the pages first, and what the process does once falls on it
//     when the case runs first);
//   - all_rows_ms: from the click to the last line read; create_ms the window's making before its
//     show, close_ms the longest its closing took;
// each beside the plain SQL of the whole list run straight on the engine's own client in the
// same run (plain_ms), program and plain alternating (PlainSql.h), on a three-year history:
//   - the sales bill list: delivery notes, returns and orders, one row per line and per bill, no
//     search word, one, two;
//   - the stock bill list: goods in per line, goods out per bill;
//   - the customer statement: every customer, the busiest one;
//   - the batch windows: batch print, batch sign-back, the status change (these search the year
//     at their show already);
//   - the customer-product table (a report window read in spans of customers) and the
//     product-customer table (ordered by the description, which no index leads: the period's
//     descriptions first, then the least of them, then all the others);
//   - the customer sales summary ("客户销售汇总表", its grouping read beside the window) opened
//     right after a year-wide customer statement was read to its end and closed: the statement
//     has filled the server's cache (and SQLite's) with other pages than the summary reads.
// BM_ListMemory opens, reads to the end and closes the year's sales list per line seven times in
// a row and counts the process's resident memory with each window open and after each closed
// (closed_ratio: the last closed over the first).
// Targets: the first paint within 0.5 s, no stall of 0.1 s or more; every line still listed
// (rows: the lines the grid shows at the end, beside plain_values, the values of the plain SQL).
//
// The window is opened maximized in an MDI area as the main window's, at about 1280 x 800 (the
// area is shown once and kept, as the main window is). With DISPLAY set (and QT_QPA_PLATFORM not),
// it is shown on that X server (Xvfb: xvfb-run -a -s "-screen 0 1600x1000x24" bench_firstscreen),
// where a paint is drawn and sent to the server as on a user's screen; otherwise it is painted
// offscreen.
//
// Run: bench_firstscreen [--benchmark_filter=...]. VORDA_BENCH_HISTORY names a SQLite history
// made by vorda_gen (else one is made first); VORDA_BENCH_PG a PostgreSQL description of a
// database filled by vorda_gen (else the PostgreSQL cases are skipped). VORDA_BENCH_PG_RESTART, a
// shell command that restarts that server keeping its data (e.g. pg_ctl restart as its owner),
// is run before each run of a PostgreSQL case: its first screen is then read with nothing in the
// server's cache (server_restarted=1); the system's file cache stays as it was.

#include "BenchSupport.h"
#include "base/BackgroundRead.h"
#include "base/DataModule.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "finance/SaleStatement.h"
#include "finance/frmrptsale11.h"
#include "reports/frmrptsale01.h"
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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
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

// What the user sees of a fresh window, from its show: the first paint of the grid's viewport
// that shows lines after the click (taken in the turn of the events after it, once the paint
// has been drawn and sent out), and the longest gap between two turns of the window's events,
// from the show (which runs the window's own first search) through the last line read of the
// click's search. A turn is seen by an event another thread posts to the window's thread every
// millisecond, handled in the thread's next pass over its events, as a key or a click would be.
// (A timer would not see the turns: Qt lets its timers wait while posted events keep coming, as
// the hand-overs of a read do, so a timer's gap spans several turns of a thread that answers the
// user between them.)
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

    // Before the show.
    void start()
    {
        clock_.start();
        lastTurnNs_ = 0;
        lastTurnCpuNs_ = threadCpuNs();
        longest_ = {};
        shown_ = {};
        clickNs_ = -1;
        paintedNs_ = -1;
        ++paintWatch_;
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
    // At the click: the turns of the show and of its own search are over.
    void click()
    {
        turned();
        shown_ = longest_;
        clickNs_ = clock_.nsecsElapsed();
        paintedNs_ = -1;
        ++paintWatch_; // a paint of the show's search seen late is not the click's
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
    double sinceClickMs() const { return double(clock_.nsecsElapsed() - clickNs_) / 1e6; }
    double firstPaintMs() const { return double(paintedNs_ - clickNs_) / 1e6; }
    // The longest turn from the show on (wall clock), and the most processor time the window's
    // thread spent between two turns: the stall's own work, without the waits for a processor
    // of a loaded machine. The same of the show and its own search alone.
    double longestStallMs() const { return double(longest_.wallNs) / 1e6; }
    double longestStallCpuMs() const { return double(longest_.cpuNs) / 1e6; }
    double showStallMs() const { return double(shown_.wallNs) / 1e6; }
    double showStallCpuMs() const { return double(shown_.cpuNs) / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == viewport_ && event->type() == QEvent::Paint && probing_ && clickNs_ >= 0 &&
            paintedNs_ < 0 && paintSeen_ != paintWatch_ && gridRows(window_) > 1) {
            paintSeen_ = paintWatch_;
            QMetaObject::invokeMethod(
                this,
                [this, watch = paintWatch_] {
                    if (watch == paintWatch_)
                        paintedNs_ = clock_.nsecsElapsed();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Longest {
        qint64 wallNs = 0;
        qint64 cpuNs = 0;
    };
    void turned()
    {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (const int shown = qEnvironmentVariableIntValue("VORDA_BENCH_SHOW_STALLS");
            shown > 0 && now - lastTurnNs_ >= qint64(shown) * 1000000) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            const double end = double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
            fprintf(stderr, "  stall %.6f-%.6f %.1f ms (cpu %.1f ms)%s\n",
                    end - double(now - lastTurnNs_) / 1e9, end, double(now - lastTurnNs_) / 1e6,
                    double(cpu - lastTurnCpuNs_) / 1e6, clickNs_ >= 0 ? " after the click" : "");
        }
        longest_.wallNs = std::max(longest_.wallNs, now - lastTurnNs_);
        longest_.cpuNs = std::max(longest_.cpuNs, cpu - lastTurnCpuNs_);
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
    qint64 lastTurnCpuNs_ = 0;
    Longest longest_;
    Longest shown_;
    qint64 clickNs_ = -1;
    qint64 paintedNs_ = -1;
    int paintWatch_ = 0;
    int paintSeen_ = -1;
};

QStringList texts(const Params &params)
{
    QStringList t;
    for (const QVariant &v : params)
        t << v.toString();
    return t;
}

QMdiArea &host();

// A year-wide statement (every customer) opened in the main window's area, searched to its last
// line and closed, as a user does before opening a report.
void yearStatement(const DateRange &year)
{
    auto *statement = new TfrmRptSale11();
    std::unique_ptr<QMdiSubWindow> sub(host().addSubWindow(statement));
    sub->showMaximized();
    vorda::bench::runUntil([&] { return !reading(*statement); });
    statement->dtpfrom->setDate(year.from);
    statement->dtpend->setDate(year.to);
    statement->edsearchcontent->setEditText(QString());
    statement->sbsearch->click();
    vorda::bench::runUntil([&] { return !reading(*statement); });
}

// What a case opens and searches: the window made but not yet shown, what is set before its
// show (the batch windows search at their show) and after it (the search fields of the case,
// as the user sets them in the window the show left), the click, and the plain SQL of the whole
// list (once the fields are set).
struct Window {
    std::unique_ptr<QWidget> widget;
    std::function<void()> beforeShow = [] {};
    std::function<void()> afterShow = [] {};
    std::function<void()> search;
    std::function<SqlCondition()> plain;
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
    CustomerSales,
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
                              "product-customer table",
                              "customer sales summary, after a year's statement"};

Window create(Which which, History &h, const DateRange &year)
{
    const Engine engine = frmData->db().engine();
    Window w;
    if (which <= OrderBills) {
        const bool bills = which == DeliveryBills || which == ReturnBills || which == OrderBills;
        SysParas.BILLSHOWSTYLE = bills ? QStringLiteral("1") : QStringLiteral("0");
        const int kind = which <= DeliveryBills ? 0 : which <= ReturnBills ? 1 : 2;
        auto *list = new Tfrmsalebillmanagement();
        w.widget.reset(list);
        QStringList words;
        if (which == DeliveryLinesWord || which == DeliveryLinesTwoWords)
            words << h.customer.left(2);
        if (which == DeliveryLinesTwoWords)
            words << h.product.left(2);
        const QString text = words.join(QLatin1Char(' '));
        w.afterShow = [list, kind, year, text] {
            list->cbshowxiaoji->setChecked(true);
            {
                const QSignalBlocker quiet(list->edtype);
                list->edtype->setCurrentIndex(kind);
            }
            list->dtpfrom->setDate(year.from);
            list->dtpto->setDate(year.to);
            list->edsearchtext->setEditText(text);
        };
        w.plain = [kind, bills, year, text, engine] {
            return MemberStatement(SaleListMember(SaleListKind(kind), bills ? SaleListView::Bills
                                                                            : SaleListView::Lines),
                                   year, text, std::nullopt, engine);
        };
        w.search = [list] { list->sbsearch->click(); };
    } else if (which <= GoodsOutBills) {
        const bool in = which == GoodsInLines;
        SysParas.BILLSHOWSTYLE = in ? QStringLiteral("0") : QStringLiteral("1");
        auto *list = new Tfrmckcpbillmanagement();
        w.widget.reset(list);
        w.afterShow = [list, in, year] {
            list->cbshowxiaoji->setChecked(true);
            {
                const QSignalBlocker quiet(list->edtype);
                list->edtype->setCurrentIndex(in ? 0 : 1);
            }
            list->dtpfrom->setDate(year.from);
            list->dtpto->setDate(year.to);
            list->edsearchtext->setEditText(QString());
        };
        w.plain = [in, year, engine] {
            return MemberStatement(
                StockListMember(in ? StockListKind::In : StockListKind::Out,
                                in ? StockListView::Lines : StockListView::Bills),
                year, QString(), std::nullopt, engine);
        };
        w.search = [list] { list->sbsearch->click(); };
    } else if (which <= StatementCustomer) {
        auto *statement = new TfrmRptSale11();
        w.widget.reset(statement);
        const QString words = which == StatementCustomer ? h.customer : QString();
        w.afterShow = [statement, year, words] {
            statement->dtpfrom->setDate(year.from);
            statement->dtpend->setDate(year.to);
            statement->edsearchcontent->setEditText(words);
        };
        w.plain = [statement, year, words, engine] {
            return SaleStatementSql(year, words, statement->readFields(), engine);
        };
        w.search = [statement] { statement->sbsearch->click(); };
    } else if (which <= BatchStatus) {
        SaleBatchWindow *batch = nullptr;
        SaleBatchMode mode = SaleBatchMode::Status;
        if (which == BatchStatus) {
            batch = new TfrmSaleBatchUpdateStatus();
        } else {
            auto *b = new TfrmSaleBatch();
            b->l_TYPE = which == BatchPrint ? 1 : 2;
            mode = which == BatchPrint ? SaleBatchMode::Print : SaleBatchMode::SignBack;
            batch = b;
        }
        w.widget.reset(batch);
        w.beforeShow = [batch, year] {
            batch->dtpfrom->setDate(year.from);
            batch->dtpto->setDate(year.to);
        };
        w.plain = [mode, year, engine] {
            return SaleBatchStatement(mode, year, QString(), engine);
        };
        w.search = [batch] { batch->sbsearch->click(); };
    } else if (which == CustomerSales) {
        auto *summary = new TfrmRptSale01();
        w.widget.reset(summary);
        w.afterShow = [summary, year] {
            summary->dtpfrom->setDate(year.from);
            summary->dtpend->setDate(year.to);
            summary->edcs->setEditText(QString());
        };
        w.plain = [year] {
            SqlCondition plain;
            plain.sql = QStringLiteral("select fcs, sum(fqty), sum(famount), "
                                       "sum(fqty*(fprice-fgrcb)) from cqsalebill where "
                                       "FBillStatus<>? and fdate>=? and fdate<? group by fcs "
                                       "order by fcs");
            plain.params = {QStringLiteral("已作废"), year.from.toString(Qt::ISODate),
                            year.to.addDays(1).toString(Qt::ISODate)};
            return plain;
        };
        w.search = [summary] { summary->sbsearch->click(); };
    } else {
        const bool byCustomer = which == CustomerProducts;
        TfrmReportSummary *table = nullptr;
        if (byCustomer)
            table = new TfrmRptSale03();
        else
            table = new TfrmRptSale04();
        w.widget.reset(table);
        w.afterShow = [table, year] {
            table->dtpfrom->setDate(year.from);
            table->dtpend->setDate(year.to);
        };
        w.plain = [byCustomer, year] {
            SqlCondition plain;
            plain.sql =
                byCustomer
                    ? QStringLiteral("select fcs, fname, fxinghao, fguige, funit, sum(fqty), "
                                     "sum(famount), sum(fqty*(fprice-fgrcb)) from cqsalebill "
                                     "where fdate>=? and fdate<? and FBillStatus<>? group by fcs, "
                                     "fname, fxinghao, fguige, funit order by fcs")
                    : QStringLiteral("select fname, fxinghao, fguige, funit, fcs, sum(fqty), "
                                     "sum(famount), sum(fqty*(fprice-fgrcb)) from cqsalebill "
                                     "where fdate>=? and fdate<? and FBillStatus<>? group by "
                                     "fname, fxinghao, fguige, funit, fcs order by fname, "
                                     "fxinghao, fguige, funit, fcs");
            plain.params = {year.from.toString(Qt::ISODate),
                            year.to.addDays(1).toString(Qt::ISODate), QStringLiteral("已作废")};
            return plain;
        };
        w.search = [table] { table->sbsearch->click(); };
    }
    return w;
}

// Sets `painted` once `widget` has been painted.
class PaintSeen : public QObject {
public:
    PaintSeen(QWidget &widget, bool &painted) : widget_(widget), painted_(painted)
    {
        widget_.installEventFilter(this);
    }
    ~PaintSeen() override { widget_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &widget_ && event->type() == QEvent::Paint)
            painted_ = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &widget_;
    bool &painted_;
};

// What the windows open in: an MDI area as the main window's, shown once for the whole run and
// kept, with a text of its own on screen (the main window's are, before any list opens). A list
// opens in it maximized, as the main window opens it, the area sized so that the list gets about
// 1280 x 800.
QMdiArea &host()
{
    static QMdiArea *area = [] {
        auto *a = new QMdiArea();
        a->setWindowTitle(QStringLiteral("衡舟销售管理系统"));
        auto *caption = new QLabel(QStringLiteral("销售管理 对账单 查找历史单据"), a);
        caption->move(8, 8);
        a->resize(1280, 830);
        a->show();
        // Painted once, as the main window is before a list opens.
        bool painted = false;
        PaintSeen seen(*a->viewport(), painted);
        runUntil([&] { return painted; });
        vorda::bench::AtRunEnd([a] { delete a; });
        return a;
    }();
    return *area;
}

// A fresh window of the case, shown as the user opens it: its own first search (at its show)
// read to the end, then the search fields of the case set. `view` watches it from the show.
struct FreshWindow {
    Window w;
    QWidget *window = nullptr; // w's widget, in `sub`
    std::unique_ptr<QMdiSubWindow> sub;
    std::unique_ptr<UserView> view;
    double createMs = 0; // the window made, before its show
};

std::unique_ptr<FreshWindow> openFresh(Which which, History &h, const DateRange &year)
{
    QMdiArea &area = host();
    auto f = std::make_unique<FreshWindow>();
    // The customer sales summary opens right after a year-wide statement, whose read has filled
    // the server's cache (and SQLite's) with the year's lines rather than the pages the summary
    // reads.
    if (which == CustomerSales)
        yearStatement(year);
    QElapsedTimer made;
    made.start();
    f->w = create(which, h, year);
    f->createMs = double(made.nsecsElapsed()) / 1e6;
    f->window = f->w.widget.get();
    f->view = std::make_unique<UserView>(*f->window);
    f->w.beforeShow();
    f->view->start();
    f->sub.reset(area.addSubWindow(f->w.widget.release()));
    f->sub->showMaximized();
    area.setActiveSubWindow(f->sub.get());
    runUntil([&] { return !reading(*f->window); });
    f->w.afterShow();
    return f;
}

// VORDA_BENCH_PG_RESTART: a shell command that restarts the PostgreSQL server of VORDA_BENCH_PG,
// its data kept. Run before each run of a PostgreSQL case, it empties the server's cache (not
// the system's file cache, which a restart keeps); the program and the plain client connect
// anew. True when the server was restarted.
bool restartServer(History &h)
{
    const QString command = qEnvironmentVariable("VORDA_BENCH_PG_RESTART");
    if (command.isEmpty() || !h.pg)
        return false;
    BackgroundReader::closeReadingConnections();
    h.data.close();
    if (QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) != 0)
        qFatal("VORDA_BENCH_PG_RESTART failed");
    h.data.setConnection(Db::open(qEnvironmentVariable("VORDA_BENCH_PG")));
    PQreset(h.pg);
    if (PQstatus(h.pg) != CONNECTION_OK)
        qFatal("the plain client did not connect again");
    return true;
}

// The history of the case's engine (its first argument), its windows reading beside them as the
// program's do; null when the case is skipped.
History *caseHistory(benchmark::State &state)
{
    History &h = history(int(state.range(0)));
    if (!h.skipReason.isEmpty()) {
        state.SkipWithError(qPrintable(h.skipReason));
        return nullptr;
    }
    BackgroundReader::setReadsBeside(true);
    return &h;
}

// engine, window
void BM_FirstScreen(benchmark::State &state)
{
    const int engine = int(state.range(0));
    const auto which = Which(state.range(1));
    History *opened = caseHistory(state);
    if (!opened)
        return;
    History &h = *opened;
    const FixedToday today(h.last);
    const DateRange year{h.last.addYears(-1).addDays(1), h.last};
    // VORDA_BENCH_SHOW_SQL=1: each statement the window's thread runs on the program's
    // connection (the reads beside the window have connections of their own), with the
    // milliseconds from its start to the next one's.
    const bool showSql = qEnvironmentVariableIntValue("VORDA_BENCH_SHOW_SQL") == 1;
    QElapsedTimer sqlClock;
    sqlClock.start();
    qint64 lastSqlNs = -1;
    QString lastSql;
    const auto printLastSql = [&] {
        if (lastSqlNs >= 0)
            fprintf(stderr, "  %8.2f ms sql: %s\n",
                    double(sqlClock.nsecsElapsed() - lastSqlNs) / 1e6, qPrintable(lastSql));
        lastSqlNs = -1;
    };
    if (showSql)
        frmData->db().setStatementObserver([&](const QString &sql) {
            printLastSql();
            lastSqlNs = sqlClock.nsecsElapsed();
            lastSql = sql.simplified().left(140);
        });
    const auto noObserver = qScopeGuard([&] {
        if (showSql)
            frmData->db().setStatementObserver({});
    });

    // Each run opens a fresh window; its first paint after the click, then every line read.
    std::unique_ptr<FreshWindow> fresh;
    SqlCondition plainSql;
    QStringList params;
    struct Seen {
        double allMs = 0, stallMs = 0, stallSumMs = 0, stallCpuMs = 0, showStallMs = 0,
               showStallCpuMs = 0, createMs = 0, closeMs = 0;
        int rows = 0;
    } seen;
    bench::Side program;
    bool restarted = false;
    program.before = [&] {
        restarted = restartServer(h);
        fresh = openFresh(which, h, year);
        if (plainSql.sql.isEmpty()) {
            plainSql = fresh->w.plain();
            params = texts(plainSql.params);
        }
    };
    program.run = [&] {
        if (showSql) {
            printLastSql();
            fprintf(stderr, "  -- the click\n");
        }
        fresh->view->click();
        fresh->w.search();
        runUntil([&] {
            return fresh->view->painted() ||
                   (!reading(*fresh->window) && gridRows(*fresh->window) <= 1);
        });
    };
    program.after = [&] {
        QWidget &window = *fresh->window;
        UserView &view = *fresh->view;
        runUntil([&] { return !reading(window); });
        view.stop();
        seen.allMs += view.sinceClickMs();
        seen.stallMs = std::max(seen.stallMs, view.longestStallMs());
        seen.stallSumMs += view.longestStallMs();
        seen.stallCpuMs = std::max(seen.stallCpuMs, view.longestStallCpuMs());
        seen.showStallMs = std::max(seen.showStallMs, view.showStallMs());
        seen.showStallCpuMs = std::max(seen.showStallCpuMs, view.showStallCpuMs());
        seen.createMs += fresh->createMs;
        seen.rows = gridRows(window);
        fresh->view.reset();
        QElapsedTimer closing;
        closing.start();
        fresh.reset();
        seen.closeMs = std::max(seen.closeMs, double(closing.nsecsElapsed()) / 1e6);
    };
    long long plainValues = 0;
    bench::Side plain = bench::timedOnly(
        [&] { plainValues = bench::PlainRun(h.lite, h.pg, plainSql.sql, params); });
    // The pages read once by each side, and the program's first window of the case (whatever
    // its process opens first, once) before the runs timed.
    program.before();
    program.run();
    program.after();
    plain.run();
    const Seen first = seen;
    seen = Seen{};
    bench::RunAlternately(state, QString(), program, plain);
    BackgroundReader::setReadsBeside(false);
    const double runs = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["all_rows_ms"] = seen.allMs / runs;
    state.counters["first_paint_ms"] = state.counters["program_ms"];
    state.counters["stall_ms"] = seen.stallMs;
    state.counters["stall_mean_ms"] = seen.stallSumMs / runs;
    state.counters["stall_cpu_ms"] = seen.stallCpuMs;
    state.counters["show_stall_ms"] = seen.showStallMs;
    state.counters["show_stall_cpu_ms"] = seen.showStallCpuMs;
    state.counters["create_ms"] = seen.createMs / runs;
    state.counters["close_ms"] = seen.closeMs;
    state.counters["first_window_stall_ms"] = first.stallMs;
    state.counters["first_window_stall_cpu_ms"] = first.stallCpuMs;
    state.counters["rows"] = seen.rows;
    state.counters["plain_values"] = double(plainValues);
    state.counters["server_restarted"] = restarted ? 1 : 0;
    state.SetLabel(std::string(engine == EngineArg::SQLite ? "SQLite, " : "PostgreSQL, ") +
                   kNames[which]);
}

void cases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"engine", "window"});
    for (int engine : {EngineArg::SQLite, EngineArg::PostgreSQL})
        for (int which = DeliveryLines; which <= CustomerSales; ++which)
            b->Args({engine, which});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_FirstScreen)->Apply(cases);

// The process's resident memory now, in MB.
double residentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // kB
    return 0;
}

// The year's sales list per line opened, searched to its last line and closed seven times in a
// row, as fresh windows of the first-screen cases: the process's resident memory with each
// window open (its lines read) and after each has closed. What a closed window read is given
// back: the last close ends near the first (closed_ratio, the last over the first).
void BM_ListMemory(benchmark::State &state)
{
    const int engine = int(state.range(0));
    History *opened = caseHistory(state);
    if (!opened)
        return;
    History &h = *opened;
    const FixedToday today(h.last);
    const DateRange year{h.last.addYears(-1).addDays(1), h.last};
    std::vector<double> open;
    std::vector<double> closed;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < 7; ++round) {
            std::unique_ptr<FreshWindow> fresh = openFresh(DeliveryLines, h, year);
            fresh->w.search();
            runUntil([&] { return !reading(*fresh->window); });
            open.push_back(residentMb());
            fresh->view.reset();
            fresh.reset();
            // What the closing posted (deferred deletions, the memory given back beside the
            // window) runs before the memory is read: the memory is read once it holds still.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QElapsedTimer settling;
            settling.start();
            double last = residentMb();
            int still = 0;
            while (still < 10 && settling.elapsed() < 5000) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const double now = residentMb();
                still = std::abs(now - last) < 1 ? still + 1 : 0;
                last = now;
            }
            closed.push_back(last);
            fprintf(stderr, "  round %d: %.0f MB open, %.0f MB closed\n", round + 1, open.back(),
                    closed.back());
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    BackgroundReader::setReadsBeside(false);
    state.counters["open_first_mb"] = open.front();
    state.counters["open_last_mb"] = open.back();
    state.counters["open_max_mb"] = *std::max_element(open.begin(), open.end());
    state.counters["closed_first_mb"] = closed.front();
    state.counters["closed_last_mb"] = closed.back();
    state.counters["closed_max_mb"] = *std::max_element(closed.begin(), closed.end());
    state.counters["closed_ratio"] = closed.back() / closed.front();
    state.SetLabel(std::string(engine == EngineArg::SQLite ? "SQLite, " : "PostgreSQL, ") +
                   kNames[DeliveryLines]);
}
BENCHMARK(BM_ListMemory)
    ->ArgName("engine")
    ->Arg(EngineArg::SQLite)
    ->Arg(EngineArg::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // On the X server when there is one: the paint as the user's screen gets it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return vorda::bench::runWithApplication(argc, argv);
}
