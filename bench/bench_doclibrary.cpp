// The document library and the notices on both engines:
//   - a 50 MB file stored into a new document and written back out (time, peak memory);
//   - the list of one class and a two-word search over 10,000 documents;
//   - the notice list of 1,000 notices with 20 recipients each, beside the plain SQL that reads
//     the same rows (ratio of the means).
// Each case reports the process's peak memory so far (peak_rss_mb).
//
// Run: bench_doclibrary [--benchmark_filter=...]. VORDA_BENCH_PG names a PostgreSQL server
// ("host=… user=…") on which the database vorda_bench_doc is made afresh; without it the
// PostgreSQL cases are skipped.

#include "BenchSupport.h"
#include "base/Db.h"
#include "base/SysParas.h"
#include "db/Schema.h"
#include "masterdata/ClassRows.h"
#include "messaging/DocLibrary.h"
#include "messaging/Notices.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorda;
using vorda::bench::peakRssMb;

namespace {

// These values are the first benchmark argument and also index `engines` in library(), so SQLite
// has to stay 0 and PostgreSQL 1.
enum { SQLite = 0, PostgreSQL = 1 };
// Each document gets FParentID 1 + i % 20. That gives 500 rows to each parent value, and 2 is the
// one BM_ClassList lists.
constexpr int kDocs = 10000;
constexpr int kNotices = 1000;
// The 20 users inserted here have FIfAdmin=0. Each notice is linked to every user with FIfAdmin=0,
// so each notice gets at least 20 recipients.
constexpr int kRecipients = 20;

// There is one Library per engine, reused by every case of that engine. `dir` holds the SQLite
// file, the 50 MB source and the download target. A non-empty `skip` makes ready() skip the case
// with that text.
struct Library {
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    QString skip;
    int bigClass = 0;
    QString bigFile;
};

// All rows go in one transaction and are committed before the 50 MB file is written. The file is
// written outside the database.
void fill(Db &db, Library &l)
{
    Db::Transaction t(db);
    for (int c = 1; c <= 20; ++c)
        SaveClassRow(db, ClassRowKind::DocClass, true, 0, QStringLiteral("类%1").arg(c));
    // A name is words[i % 7], words[(i / 7) % 7] and i. For example, i = 28 gives "合同 年度 28".
    // Exactly the i with i % 49 equal to 4 or 28 pair 合同 with 年度, which makes 408 of the 10,000
    // names.
    static const char *const words[] = {"合同", "报价", "制度", "手册", "年度", "计划", "总结"};
    for (int i = 0; i < kDocs; ++i)
        db.exec(QStringLiteral("insert into cq_doc_doc(FParentID,FName,FFileName,FCreateMan,"
                               "FCreateDate,FDescription,FContent) values (?,?,?,?,") +
                    db.sqlNow() + QStringLiteral(",?,?)"),
                {1 + i % 20,
                 QStringLiteral("%1 %2 %3")
                     .arg(QString::fromUtf8(words[i % 7]), QString::fromUtf8(words[(i / 7) % 7]))
                     .arg(i),
                 QStringLiteral("f%1.doc").arg(i), QStringLiteral("系统管理员"),
                 QStringLiteral("说明"), QByteArray(2048, 'd')});
    for (int u = 1; u <= kRecipients; ++u)
        db.exec(QStringLiteral("insert into cq_user(FUserName,FValid,FIfAdmin) values (?,1,0)"),
                {QStringLiteral("用户%1").arg(u)});
    // User IDs are assigned by the database, so they are read back rather than counted from 1.
    QList<int> users;
    Query q = db.query(QStringLiteral("select FUserID from cq_user where FIfAdmin=0"));
    while (q.next())
        users << q.value(0).toInt();
    for (int n = 1; n <= kNotices; ++n) {
        // FValid is n % 2, so the odd-numbered notices, 500 of them, get 1 and the others 0. The
        // dates are fixed texts.
        db.exec(QStringLiteral("insert into cq_gg(FItemID,FCaption,fbegdate,fenddate,FContent,"
                               "fcreateman,fcreatedate,FValid) values "
                               "(?,?,'2024-01-01','2024-01-03',?,'系统管理员','2024-01-01',?)"),
                {n, QStringLiteral("公告%1").arg(n), QStringLiteral("内容").repeated(20), n % 2});
        for (int u : users)
            db.exec(QStringLiteral("insert into cq_gg_user(FItemID,FUserID) values (?,?)"), {n, u});
    }
    t.commit();
    l.bigClass = 1;
    // The file is 50 blocks of 1 MiB each, 52,428,800 bytes in all.
    l.bigFile = l.dir.filePath(QStringLiteral("big.pdf"));
    QFile f(l.bigFile);
    f.open(QIODevice::WriteOnly);
    const QByteArray mb(1024 * 1024, 'p');
    for (int i = 0; i < 50; ++i)
        f.write(mb);
}

// Any std::exception thrown while opening, creating or filling is turned into the skip reason, so
// that engine's cases are skipped instead of the run stopping. The caller receives the Library as
// a raw pointer.
Library *open(int engine)
{
    auto l = std::make_unique<Library>();
    try {
        if (engine == SQLite) {
            l->db = Db::openSqliteFile(l->dir.filePath(QStringLiteral("vorda.db")));
        } else {
            const QString server = qEnvironmentVariable("VORDA_BENCH_PG");
            if (server.isEmpty()) {
                // The engine is left without a database, so ready() skips every PostgreSQL case.
                l->skip = QStringLiteral("VORDA_BENCH_PG is not set");
                return l.release();
            }
            {
                // The admin connection lives only inside this block. It is closed before the new
                // database is opened.
                auto admin = Db::openPostgres(server);
                admin->exec(QStringLiteral("drop database if exists vorda_bench_doc"));
                admin->exec(QStringLiteral("create database vorda_bench_doc"));
            }
            l->db = Db::openPostgres(server + QStringLiteral(" dbname=vorda_bench_doc"));
        }
        CreateDatabase(*l->db);
        fill(*l->db, *l);
        // The documents are stored by the administrator.
        SysParas.UserID =
            l->db->scalarText(QStringLiteral("select FUserID from cq_user where FIfAdmin=1"));
    } catch (const std::exception &e) {
        l->skip = QString::fromUtf8(e.what());
    }
    return l.release();
}

// Each engine is opened and filled once, on the first case that asks for it. Later cases see what
// earlier ones left, which is why the 50 MB cases delete the documents they add.
Library *library(int engine)
{
    static Library *engines[2] = {nullptr, nullptr};
    if (!engines[engine])
        engines[engine] = open(engine);
    return engines[engine];
}

Library *ready(benchmark::State &state)
{
    // state.range(0) is the engine argument given at registration.
    Library *l = library(int(state.range(0)));
    if (!l->skip.isEmpty()) {
        state.SkipWithError(l->skip.toUtf8().constData());
        return nullptr;
    }
    return l;
}

void BM_Upload50MB(benchmark::State &state)
{
    Library *l = ready(state);
    if (!l)
        return;
    // The counter makes each stored name unique: 大文件1, 大文件2, and so on.
    int n = 0;
    for (auto _ : state) {
        const DocSaveResult r =
            AddDocument(*l->db, l->bigClass, QStringLiteral("大文件%1").arg(++n), QString(),
                        l->bigFile, QStringLiteral("系统管理员"));
        if (r.outcome != DocSaveResult::Saved)
            state.SkipWithError("not stored");
        // Only AddDocument is timed. The deletion runs with timing paused and keeps the library at
        // its filled size for the next iteration.
        state.PauseTiming();
        DeleteDocument(*l->db, ReadShownRow(*l->db, kDocNaming, r.itemId));
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_Download50MB(benchmark::State &state)
{
    Library *l = ready(state);
    if (!l)
        return;
    // The document is stored once, before the loop, so the timed part is only reading it from the
    // database and writing it to disk.
    const DocSaveResult r = AddDocument(*l->db, l->bigClass, QStringLiteral("下载用"), QString(),
                                        l->bigFile, QStringLiteral("系统管理员"));
    const QString target = l->dir.filePath(QStringLiteral("out.pdf"));
    for (auto _ : state) {
        const DocFile f = ReadDocumentFile(*l->db, r.itemId);
        // A non-empty return from WriteDocumentBytes is taken as a failed write.
        if (!WriteDocumentBytes(target, f.content).isEmpty())
            state.SkipWithError("not written");
    }
    DeleteDocument(*l->db, ReadShownRow(*l->db, kDocNaming, r.itemId));
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_ClassList(benchmark::State &state)
{
    Library *l = ready(state);
    if (!l)
        return;
    size_t rows = 0;
    for (auto _ : state)
        rows = LoadDocList(*l->db, 2).size();
    state.counters["rows"] = double(rows);
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_TwoWordSearch(benchmark::State &state)
{
    Library *l = ready(state);
    if (!l)
        return;
    size_t rows = 0;
    // The second argument picks the admin (1) or non-admin (0) search.
    const bool admin = state.range(1) == 1;
    for (auto _ : state)
        rows =
            SearchDocs(*l->db, {QStringLiteral("合同"), QStringLiteral("年度")}, 999, admin).size();
    state.counters["rows"] = double(rows);
    state.counters["peak_rss_mb"] = peakRssMb();
}

// The notice list and the plain SQL reading the same rows, alternating so that a busy machine
// slows both alike.
void BM_NoticeList(benchmark::State &state)
{
    Library *l = ready(state);
    if (!l)
        return;
    Db &db = *l->db;
    // These hold running sums in milliseconds, each from nsecsElapsed / 1e6.
    double program = 0, plain = 0;
    int runs = 0;
    size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rows = LoadNoticeList(db, NoticeFilter::All).size();
        program += double(t.nsecsElapsed()) / 1e6;
        // The plain side runs with timing paused, so the benchmark's own time is the program's
        // alone. Its time is still taken by the QElapsedTimer.
        state.PauseTiming();
        t.restart();
        // Every value is turned into text, so the plain side also pays the conversion cost and not
        // just the query itself.
        QStringList texts;
        Query q = db.query(QStringLiteral("select FItemID,FCaption,fbegdate,fenddate,FContent,"
                                          "fcreateman,fcreatedate,FValid from cq_gg order by "
                                          "FItemID"));
        while (q.next())
            for (int i = 0; i < 8; ++i)
                texts << q.text(i);
        // The left join keeps a recipient row even if its user is missing from cq_user.
        Query u = db.query(QStringLiteral("select g.FItemID,g.FUserID,u.FUserName from cq_gg_user "
                                          "g left join cq_user u on u.FUserID=g.FUserID order by "
                                          "g.FItemID,g.FUserID"));
        while (u.next())
            for (int i = 0; i < 3; ++i)
                texts << u.text(i);
        plain += double(t.nsecsElapsed()) / 1e6;
        ++runs;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["program_ms"] = program / runs;
    state.counters["plain_sql_ms"] = plain / runs;
    // Both sums cover the same runs, so their ratio equals the ratio of the means. For example,
    // 300 ms against 100 ms over 3 runs gives 3.
    state.counters["ratio"] = program / plain;
    state.counters["peak_rss_mb"] = peakRssMb();
}

} // namespace

// Each iteration moves 50 MB, so the iteration count is fixed at 3 instead of being left for the
// library to choose.
BENCHMARK(BM_Upload50MB)
    ->Arg(SQLite)
    ->Arg(PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Download50MB)
    ->Arg(SQLite)
    ->Arg(PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ClassList)->Arg(SQLite)->Arg(PostgreSQL)->Unit(benchmark::kMillisecond);
// Each pair is {engine, admin}, so both engines are searched as admin and as non-admin.
BENCHMARK(BM_TwoWordSearch)
    ->Args({SQLite, 1})
    ->Args({SQLite, 0})
    ->Args({PostgreSQL, 1})
    ->Args({PostgreSQL, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeList)->Arg(SQLite)->Arg(PostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return vorda::bench::runWithCoreApplication(argc, argv);
}
