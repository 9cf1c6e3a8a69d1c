// Saving delivery notes on a three-year history, with every follow-up the default settings ask
// for (order quantities, the goods-out bill, delivered quantities of the quoted order, products,
// costs and the customer into the master data, the log entry), one transaction each, on SQLite,
// on PostgreSQL over its local socket, and on PostgreSQL over an emulated link of 20 ms
// round-trip time (a proxy on 127.0.0.1 that holds every chunk 10 ms in each direction):
//   - BM_SaveNewNote20: a new 20-line note quoting an order (each save the next of the newest
//     orders); the median of single saves;
//   - BM_SaveNewNote1, BM_SaveNewNote32: the same with one line and with 32 (one statement of
//     lines): the round trips of a save do not grow with its lines;
//   - BM_ResaveNote20: the same note saved again (its lines and goods-out bill replaced);
//   - BM_SaveNote1000: a new note of 1,000 lines;
//   - BM_SaveBurst1000: 1,000 new 20-line notes saved back to back, the mean per save (SQLite's
//     log is copied back beside the saves and begins again as they go on);
//   - BM_PlainInsert20: the 20 line rows inserted with plain SQL in one transaction: the
//     database's own share, for the ratio;
//   - BM_SaveNewOrder20, BM_SaveOrder1000: a new sales order of 20 and of 1,000 lines (the
//     order's open quantities counted in the same transaction);
//   - BM_SaveNewReturn20, BM_SaveReturn1000: a new sales return of 20 and of 1,000 lines with
//     its goods-in bill (STHAUTO "1"), in the same transaction;
//   - BM_Login: a workstation's login from the click to the main window, on a new connection:
//     the session, the check of the server's database, the wait after failed logins, the
//     password, the failures cleared, the start-up upgrade (nothing to do) and the parameters.
// Every save case also runs the plain insert of as many lines as its note after each save,
// untimed for the case, and reports its mean (plain_ms; over the link only up to 32 lines) and
// the round trips of one save (round_trips, counted by the connection; on the link also the
// chunks the proxy carried to the server). The PostgreSQL cases report what one save and one
// plain insert wrote into the server's write-ahead log (wal_kb, plain_wal_kb).
// VORDA_BENCH_SHOW_SQL=1 prints the statements of one more, untimed, save of each case with the
// time each took; VORDA_BENCH_SHOW_PAGES=1 the tables and indexes whose pages one more save wrote
// (SQLite). The SQLite cases count the pages each save and each plain insert wrote
// (pages, plain_pages: the pages their commits put into the write-ahead log).
//
// Run: bench_billsave [--benchmark_filter=...]. VORDA_BENCH_HISTORY names an existing history
// (SQLite file); it is copied first, so the saves never change it. VORDA_BENCH_PG names a
// PostgreSQL database filled by vorda_gen (the saves stay in it); without it the PostgreSQL
// cases are skipped.

#include "BenchSupport.h"
#include "GenHistory.h"
#include "LinkProxy.h"

#include "app/DatabaseSetup.h"
#include "base/LoginThrottle.h"
#include "base/Password.h"
#include "bills/BillFollowUps.h"
#include "bills/OrderBill.h"
#include "bills/ReturnBill.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace vorda;

namespace {

enum Engine { SQLite = 0, PostgreSQL = 1, Link = 2 };

struct History {
    QTemporaryDir dir;
    std::unique_ptr<bench::LinkProxy> proxy;
    TfrmData data;
    QString orderNo;
    // The newest orders, newest first: each save quotes the next one, as each delivery of a
    // shop quotes an order of its own (an order of the history has 5-6 delivered lines, at most
    // 10). Saves that all quoted one order would sum a longer list of its deliveries at each.
    QStringList orders;
    qsizetype nextOrder = 0;
    std::vector<std::tuple<QString, QString, QString>> products; // code, name, size (FGuige)
    QString customer;
    QString resaveId, resaveNo;
    QString skipReason;
    QString where; // the database as a workstation names it

    explicit History(int engine)
    {
        QString where;
        if (engine == SQLite) {
            // The saves go into a copy: the history stays as it was for the other benchmarks.
            // Its write-ahead log goes with it: what was not yet written back into the file
            // (an upgrade's last steps) belongs to the history.
            where = dir.path() + QStringLiteral("/history.db");
            const QString wal = HistoryFile() + QStringLiteral("-wal");
            if (!QFile::copy(HistoryFile(), where) ||
                (QFile::exists(wal) && !QFile::copy(wal, where + QStringLiteral("-wal"))))
                qFatal("cannot copy the history");
        } else {
            where = qEnvironmentVariable("VORDA_BENCH_PG");
            if (where.isEmpty()) {
                skipReason = QStringLiteral("VORDA_BENCH_PG is not set");
                return;
            }
            if (engine == Link)
                where = bench::ThroughLink(where, proxy);
        }
        this->where = where;
        OpenHistory(data, where);
        Db &db = data.db();
        Query o = db.query("select fbillno from cqorderbill where FEntryID=1 order by FInterID "
                           "desc limit 400");
        while (o.next())
            orders << o.text(0);
        orderNo = orders.value(0);
        customer = db.scalarText("select fname from picuslink where FParentID<>0 limit 1");
        Query q = db.query("select fbianma,fxinghao,fguige from cqproduct order by FModelID "
                           "limit 1000");
        while (q.next())
            products.emplace_back(q.text(0), q.text(1), q.text(2));
        if (products.empty() || orderNo.isEmpty())
            qFatal("the history has no products or orders");
    }

    // This history's connection is the program's, with the settings of a shop that uses every
    // follow-up.
    Db &use()
    {
        frmData = &data;
        SysParas.SSHAUTO = QStringLiteral("1");
        SysParas.AUTOSAVEMODEL = QStringLiteral("1");
        SysParas.AutoSaveCB = QStringLiteral("1");
        SysParas.AUTOSAVECSINFO = QStringLiteral("1");
        SysParas.GENERALORDERNO = QStringLiteral("0");
        SysParas.STHAUTO = QStringLiteral("1");
        SysParas.STHAUTOPRICE = QStringLiteral("1");
        return data.db();
    }
};

std::unique_ptr<History> made[3];
History &history(int engine)
{
    if (!made[engine])
        made[engine] = std::make_unique<History>(engine);
    return *made[engine];
}

// The history of the case's engine, or none when the case is skipped.
History *usable(benchmark::State &state, int engine)
{
    History &h = history(engine);
    if (h.skipReason.isEmpty())
        return &h;
    state.SkipWithError(qPrintable(h.skipReason));
    return nullptr;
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

// The same lines as a sales order: the order has no delivery-only header fields, no pinyin code
// and quotes nothing.
BillDocument order(History &h, int lines)
{
    BillDocument d = note(h, lines);
    for (const char *f : {"forderno", "fselfshoukuanamount", "fselfshoukuandate"})
        d.header.remove(QString::fromLatin1(f));
    for (const char *f : {"FXINGHAOPYM", "FQuoteInterID", "FQuoteEntryID"}) {
        const int c = d.columnOf(QString::fromLatin1(f));
        d.columns.erase(d.columns.begin() + c);
        for (BillLine &l : d.lines)
            l.cells.erase(l.cells.begin() + c);
    }
    return d;
}

// The same lines as a sales return with its goods-in bill: the return has no order, contract
// or payment fields; its warehouse names the goods-in bill's.
BillDocument returnBill(History &h, int lines)
{
    BillDocument d = order(h, lines);
    d.header.remove(QStringLiteral("fcsaddress"));
    d.header.insert(QStringLiteral("fstock"), QStringLiteral("成品仓"));
    return d;
}

const char *engineName(int engine)
{
    return engine == SQLite       ? "SQLite"
           : engine == PostgreSQL ? "PostgreSQL"
                                  : "PostgreSQL, 20 ms link";
}

// The line rows of a note (20 unless told) inserted with plain SQL in one transaction, a
// statement each. They are of a kind no bill has (ftype 0), so that their numbers never stand as
// the newest delivery note's for the numbering of the next save, which would then search the
// notes' numbers instead of reading the newest one's.
void plainInsert(History &h, qint64 id, int lines = 20)
{
    Db &db = h.data.db();
    Db::Transaction t(db);
    for (int i = 0; i < lines; ++i) {
        const auto &[code, name, guige] = h.products[size_t(i) % h.products.size()];
        db.exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fcs,FDate,fbianma,"
                "fxinghao,fguige,fqty,fprice,famount) values(?,?,0,?,?,?,?,?,?,?,?,?)",
                {id, i + 1, QStringLiteral("PLAIN-%1").arg(id), h.customer,
                 QStringLiteral("2024-06-30"), code, name, guige, 2.0, 12.5, 25.0});
    }
    t.commit();
}

qint64 plainId(Db &db)
{
    return db.scalar("select max(FInterID) from cqsalebill").toLongLong() + 1000000;
}

// The plain rows go again at once, untimed: left in the history, their ids far above the bills'
// would make the next save's bill ids jump there too, and the lists that walk the bills by spans
// of ids would meet a history no shop has.
void removePlain(History &h, qint64 id)
{
    h.data.db().exec(QStringLiteral("delete from cqsalebill where FInterID=?"), {id});
}

// The statements of one untimed run of `work`, each with the milliseconds from its start to the
// next one's (the last one's to the end of the work, its commit included), on standard error.
void showStatements(Db &db, const std::function<void()> &work)
{
    std::vector<std::pair<qint64, QString>> seen;
    QElapsedTimer t;
    t.start();
    db.setStatementObserver(
        [&](const QString &sql) { seen.emplace_back(t.nsecsElapsed(), sql.simplified()); });
    work();
    db.setStatementObserver({});
    const qint64 end = t.nsecsElapsed();
    for (size_t i = 0; i < seen.size(); ++i) {
        const qint64 next = i + 1 < seen.size() ? seen[i + 1].first : end;
        fprintf(stderr, "  %7.3f ms  %s\n", double(next - seen[i].first) / 1e6,
                qPrintable(seen[i].second.left(200)));
    }
    fprintf(stderr, "  %7.3f ms in all, %zu statements\n", double(end) / 1e6, seen.size());
}

// The pages SQLite has written for the connection so far: each commit writes every page it
// changed once into the write-ahead log, so the difference over a save is the pages the save
// changed. -1 on PostgreSQL.
long long pagesWritten(Db &db)
{
    if (!db.isSqlite())
        return -1;
    sqlite3 *lite = db.sqliteConnection();
    int now = 0, highest = 0;
    if (!lite ||
        sqlite3_db_status(lite, SQLITE_DBSTATUS_CACHE_WRITE, &now, &highest, 0) != SQLITE_OK)
        return -1;
    return now;
}

// PostgreSQL: where the server's write-ahead log stands, in bytes; the difference over a save is
// what the save wrote into it (its changed pages, whole at a page's first change after a
// checkpoint). -1 on SQLite.
long long walPosition(Db &db)
{
    if (!db.isPg())
        return -1;
    return db.scalar(QStringLiteral("select pg_wal_lsn_diff(pg_current_wal_insert_lsn(), "
                                    "'0/0')::bigint"))
        .toLongLong();
}

// The b-trees (tables and indexes) whose pages one untimed run of `work` wrote, on standard
// error, most pages first: the run's frames read back from the write-ahead log (emptied before
// it; a checkpoint during the run copies frames but leaves them in the log) and named through
// dbstat. SQLite only.
void showPages(Db &db, const std::function<void()> &work)
{
    if (!db.isSqlite())
        return;
    const QString file = db.scalarText(QStringLiteral("select file from pragma_database_list "
                                                      "where name='main'"));
    db.foldLog();
    work();
    QFile wal(file + QStringLiteral("-wal"));
    QSet<quint32> pages;
    if (wal.open(QIODevice::ReadOnly)) {
        const QByteArray all = wal.readAll();
        const auto word = [&all](qsizetype at) {
            return quint32(quint8(all[at])) << 24 | quint32(quint8(all[at + 1])) << 16 |
                   quint32(quint8(all[at + 2])) << 8 | quint32(quint8(all[at + 3]));
        };
        if (all.size() >= 32) {
            const quint32 pageSize = word(8);
            for (qsizetype at = 32; at + 24 + qsizetype(pageSize) <= all.size();
                 at += 24 + qsizetype(pageSize))
                pages.insert(word(at));
        }
    }
    QHash<QString, int> byName;
    Query q = db.query(QStringLiteral("select name, pageno from dbstat"));
    while (q.next())
        if (pages.contains(quint32(q.value(1).toLongLong())))
            ++byName[q.text(0)];
    std::vector<std::pair<int, QString>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted.emplace_back(it.value(), it.key());
    std::sort(sorted.rbegin(), sorted.rend());
    int named = 0;
    for (const auto &[n, name] : sorted) {
        fprintf(stderr, "  %5d pages  %s\n", n, qPrintable(name));
        named += n;
    }
    fprintf(stderr, "  %5lld pages in all (%d named)\n", (long long)pages.size(), named);
}

// Saves of `d` (made afresh by `make` once), each timed, each followed by the plain insert.
void saves(benchmark::State &state, const std::function<BillDocument(History &)> &make,
           BillSaveResult (*save)(Db &, const BillDocument &) = SaveDeliveryNote)
{
    const int engine = int(state.range(0));
    History *found = usable(state, engine);
    if (!found)
        return;
    History &h = *found;
    Db &db = h.use();
    const BillDocument d = make(h);
    double plain = 0;
    quint64 trips = 0;
    long long chunks = 0;
    long long pages = 0, plainPages = 0;
    long long wal = 0, plainWal = 0;
    // The plain insert of as many lines as the note, a round trip each: over the link only for
    // the short notes, where it stays a measure of the database and not of the link.
    const int lines = int(d.lines.size());
    const bool plainToo = !h.proxy || lines <= 32;
    BillDocument each = d;
    for (auto _ : state) {
        if (each.header.contains(QStringLiteral("forderno")))
            each.header[QStringLiteral("forderno")] = h.orders[h.nextOrder++ % h.orders.size()];
        const long long walBefore = walPosition(db);
        const quint64 before = db.roundTrips();
        const long long pagesBefore = pagesWritten(db);
        const long long chunksBefore = h.proxy ? h.proxy->chunksToServer() : 0;
        QElapsedTimer t;
        t.start();
        const BillSaveResult r = save(db, each);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        trips = db.roundTrips() - before;
        chunks = h.proxy ? h.proxy->chunksToServer() - chunksBefore : 0;
        pages = pagesWritten(db) - pagesBefore;
        wal = walPosition(db) - walBefore;
        if (!r.saved) {
            state.SkipWithError(r.refusal.message.toStdString().c_str());
            return;
        }
        // A window saving its bill again holds the stamp of its last save.
        each.loadedStamp = r.saveStamp;
        if (!plainToo)
            continue;
        const qint64 id = plainId(db);
        const long long plainBefore = pagesWritten(db);
        const long long plainWalBefore = walPosition(db);
        t.restart();
        plainInsert(h, id, lines);
        plain += double(t.nsecsElapsed()) / 1e6;
        plainPages = pagesWritten(db) - plainBefore;
        plainWal = walPosition(db) - plainWalBefore;
        removePlain(h, id);
    }
    state.counters["round_trips"] = double(trips);
    if (db.isSqlite()) {
        state.counters["pages"] = double(pages);
        state.counters["plain_pages"] = double(plainPages);
    } else {
        state.counters["wal_kb"] = double(wal) / 1024;
        if (plainToo)
            state.counters["plain_wal_kb"] = double(plainWal) / 1024;
    }
    if (h.proxy)
        state.counters["link_chunks"] = double(chunks);
    if (plainToo)
        state.counters["plain_ms"] = plain / double(state.iterations());
    state.SetLabel(engineName(engine));
    // Once a case, not at each repetition.
    static QSet<QString> shown;
    const QString kind = QStringLiteral("%1 %2 %3 %4")
                             .arg(engine)
                             .arg(quintptr(save))
                             .arg(d.lines.size())
                             .arg(d.interId);
    if (qEnvironmentVariableIntValue("VORDA_BENCH_SHOW_SQL") == 1 && !shown.contains(kind)) {
        shown.insert(kind);
        showStatements(db, [&] { save(db, d); });
    }
    if (qEnvironmentVariableIntValue("VORDA_BENCH_SHOW_PAGES") == 1 &&
        !shown.contains(kind + 'p')) {
        shown.insert(kind + 'p');
        showPages(db, [&] { save(db, d); });
    }
}

void engines(benchmark::internal::Benchmark *b, int repetitions)
{
    b->ArgName("engine")
        ->Arg(SQLite)
        ->Arg(PostgreSQL)
        ->Arg(Link)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

void BM_SaveNewNote20(benchmark::State &state)
{
    saves(state, [](History &h) { return note(h, 20); });
}
BENCHMARK(BM_SaveNewNote20)->Apply([](auto *b) { engines(b, 40); });

// The fixed cost of a save: a note of one line and one of a whole batch of lines (RowBatch's 32
// lines of this width in one statement) take as many round trips as the 20-line note.
void BM_SaveNewNote1(benchmark::State &state)
{
    saves(state, [](History &h) { return note(h, 1); });
}
BENCHMARK(BM_SaveNewNote1)->Apply([](auto *b) { engines(b, 20); });

void BM_SaveNewNote32(benchmark::State &state)
{
    saves(state, [](History &h) { return note(h, 32); });
}
BENCHMARK(BM_SaveNewNote32)->Apply([](auto *b) { engines(b, 20); });

void BM_ResaveNote20(benchmark::State &state)
{
    saves(state, [](History &h) {
        if (h.resaveId.isEmpty()) {
            const BillSaveResult r = SaveDeliveryNote(h.data.db(), note(h, 20));
            h.resaveId = r.interId;
            h.resaveNo = r.billNo;
        }
        // As the window that has just read the bill holds it.
        BillDocument d = note(h, 20, h.resaveId, h.resaveNo);
        d.loadedStamp = h.data.db().scalarText(
            QStringLiteral("select FSaveStamp from cqsalebill where FInterID=? and FEntryID=1"),
            {h.resaveId.toLongLong()});
        d.loadedBillNo = h.resaveNo;
        return d;
    });
}
BENCHMARK(BM_ResaveNote20)->Apply([](auto *b) { engines(b, 40); });

void BM_SaveNote1000(benchmark::State &state)
{
    saves(state, [](History &h) { return note(h, 1000); });
}
BENCHMARK(BM_SaveNote1000)->Apply([](auto *b) { engines(b, 5); });

void BM_SaveNewOrder20(benchmark::State &state)
{
    saves(
        state, [](History &h) { return order(h, 20); }, SaveOrder);
}
BENCHMARK(BM_SaveNewOrder20)->Apply([](auto *b) { engines(b, 40); });

void BM_SaveOrder1000(benchmark::State &state)
{
    saves(
        state, [](History &h) { return order(h, 1000); }, SaveOrder);
}
BENCHMARK(BM_SaveOrder1000)->Apply([](auto *b) { engines(b, 5); });

void BM_SaveNewReturn20(benchmark::State &state)
{
    saves(
        state, [](History &h) { return returnBill(h, 20); }, SaveReturn);
}
BENCHMARK(BM_SaveNewReturn20)->Apply([](auto *b) { engines(b, 40); });

void BM_SaveReturn1000(benchmark::State &state)
{
    saves(
        state, [](History &h) { return returnBill(h, 1000); }, SaveReturn);
}
BENCHMARK(BM_SaveReturn1000)->Apply([](auto *b) { engines(b, 5); });

// A burst: 1,000 new 20-line notes saved one after another, each as soon as the one before is
// saved (a batch import, a busy counter), timed whole; the time reported is the mean per save.
void BM_SaveBurst1000(benchmark::State &state)
{
    const int engine = int(state.range(0));
    History *found = usable(state, engine);
    if (!found)
        return;
    History &h = *found;
    Db &db = h.use();
    BillDocument each = note(h, 20);
    constexpr int kSaves = 1000;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kSaves; ++i) {
            each.header[QStringLiteral("forderno")] = h.orders[h.nextOrder++ % h.orders.size()];
            const BillSaveResult r = SaveDeliveryNote(db, each);
            if (!r.saved) {
                state.SkipWithError(r.refusal.message.toStdString().c_str());
                return;
            }
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9 / kSaves);
    }
    state.SetLabel(engineName(engine));
}
BENCHMARK(BM_SaveBurst1000)->Apply([](auto *b) { engines(b, 3); });

void BM_Login(benchmark::State &state)
{
    const int engine = int(state.range(0));
    History *found = usable(state, engine);
    if (!found)
        return;
    History &h = *found;
    const TSysParas before = SysParas; // the login loads them afresh
    const QString user = SysParas.UserName;
    quint64 trips = 0;
    long long chunks = 0;
    for (auto _ : state) {
        const long long chunksBefore = h.proxy ? h.proxy->chunksToServer() : 0;
        QElapsedTimer t;
        t.start();
        TfrmData data;
        try {
            data.setConnection(Db::open(h.where));
        } catch (const DbError &e) {
            // A machine too busy to connect within the connection's timeout.
            state.SkipWithError(e.what());
            break;
        }
        Db &db = data.db();
        PrepareServerDatabase(db);
        LoginThrottle throttle(db);
        const bool waits = throttle.secondsToWait(user) > 0;
        const bool known = !waits && CheckLogin(db, user, QString()).has_value();
        if (known)
            throttle.recordSuccess(user);
        RunDatabaseUpgrade(db);
        LoadSysParas(db);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        trips = db.roundTrips();
        chunks = h.proxy ? h.proxy->chunksToServer() - chunksBefore : 0;
        if (!known) {
            state.SkipWithError("the administrator cannot log in");
            break;
        }
    }
    SysParas = before;
    h.use(); // the history's own connection again, for the other cases
    state.counters["round_trips"] = double(trips);
    if (h.proxy)
        state.counters["link_chunks"] = double(chunks);
    state.SetLabel(engineName(engine));
}
BENCHMARK(BM_Login)->Apply([](auto *b) { engines(b, 10); });

void BM_PlainInsert20(benchmark::State &state)
{
    const int engine = int(state.range(0));
    History *found = usable(state, engine);
    if (!found)
        return;
    History &h = *found;
    const qint64 id = plainId(h.use());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        plainInsert(h, id);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        removePlain(h, id);
    }
    state.SetLabel(engineName(engine));
}
BENCHMARK(BM_PlainInsert20)->Apply([](auto *b) { engines(b, 40); });

} // namespace

int main(int argc, char **argv)
{
    const int result = vorda::bench::runWithApplication(argc, argv);
    frmData = nullptr;
    for (auto &h : made)
        h.reset();
    return result;
}
