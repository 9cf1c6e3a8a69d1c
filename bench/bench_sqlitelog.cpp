// The SQLite log of the program's writer while saves come back to back, and hand copies of the
// database taken while the program saves:
//   - BM_LogUnderNotes: 2,000 delivery notes (20 lines, with the follow-ups a shop that uses them
//     all has) saved one after another on a new SQLite file;
//   - BM_LogUnderBatchStatus: the batch status change (批量更改单据状态) of 3,000 such notes, a
//     transaction per bill as the window runs it, on a new file where the notes were saved
//     first and the log then folded;
//   counters: wal_mb (the largest the log file grew, looked at before every commit and at the
//   end), rounds (the rounds of the log: each begins under a header of its own), marks (the
//   page-1 marks the writer wrote: how far the file's user version went up), commits_per_save
//   (every commit of the writer, the marks among them, per note or per bill), close_marks (what
//   the writer's close added to the user version), ms_per_save (the mean, for orientation);
//   - BM_HandCopies/pace_ms: notes saved (one every pace_ms, 0: back to back) while another thread
//     copies the file and then its log at random moments, as a user copying the folder does, and
//     checks each copy as the restore checks a hand copy's log: refused_pct (the share of the
//     copies the check refuses; each is genuine), wrong (copies it takes of which SQLite does not
//     make a whole database: its integrity check fails, a note lacks lines, or a note saved
//     before the copy began is missing), refused_bad (refused copies of which SQLite would not
//     have made a whole database either). The reasons of the refusals go to standard error;
//     VORDA_BENCH_KEEP_REFUSED names a folder that gets the first 20 refused copies.
//
// Run: bench_sqlitelog [--benchmark_filter=...]. The files go into a temporary folder (TMPDIR).

#include "../tests/support/LogRounds.h"
#include "BenchSupport.h"

#include "app/Backup.h"
#include "app/DatabaseSetup.h"
#include "base/DataModule.h"
#include "base/SysParas.h"
#include "bills/BillFollowUps.h"
#include "bills/BillStatusService.h"
#include "bills/BillTraits.h"
#include "masterdata/ClassRows.h"
#include "masterdata/ProductRecord.h"
#include "salelists/SaleBatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

using namespace vorda;

namespace {

// A new database as the program makes it at a first start, logged in as the administrator, with
// the settings of a shop that uses every follow-up of a save, and products to sell.
struct Shop {
    QTemporaryDir dir;
    QString file;
    TfrmData data;
    std::vector<std::pair<QString, QString>> products; // code, name

    Shop()
    {
        file = dir.filePath(QStringLiteral("vorda.db"));
        EnsureBuiltInDatabase(file);
        data.setConnection(Db::open(file));
        frmData = &data;
        Db &db = data.db();
        SysParas = TSysParas{};
        InitProgramTexts();
        LoadSysParas(db);
        SysParas.UserName = QStringLiteral("系统管理员");
        SysParas.IfAdmin = QStringLiteral("1");
        SysParas.UserID = db.scalarText(
            QStringLiteral("select FUserID from cq_user where FUserName=?"), {SysParas.UserName});
        SysParas.SSHAUTO = QStringLiteral("1");
        SysParas.AUTOSAVEMODEL = QStringLiteral("1");
        SysParas.AutoSaveCB = QStringLiteral("1");
        SysParas.AUTOSAVECSINFO = QStringLiteral("1");
        const ClassSaveResult c =
            SaveClassRow(db, ClassRowKind::ProductMajor, true, 0, QStringLiteral("五金"));
        for (int i = 0; i < 40; ++i) {
            const QString code = QStringLiteral("LS-%1").arg(i, 3, 10, QLatin1Char('0'));
            const QString name = QStringLiteral("螺丝%1").arg(i);
            const ProductSaveResult r =
                SaveProduct(db,
                            {{QStringLiteral("FXinghao"), name},
                             {QStringLiteral("FGuige"), QStringLiteral("M6")},
                             {QStringLiteral("FBianma"), code},
                             {QStringLiteral("FUnit"), QStringLiteral("个")},
                             {QStringLiteral("FSalePrice1"), QStringLiteral("12.5")}},
                            0, c.key, QStringLiteral("1"), false);
            if (r.refused)
                qFatal("cannot add a product");
            products.emplace_back(code, name);
        }
    }
    ~Shop()
    {
        frmData = nullptr;
        data.close();
    }

    BillDocument note(int lines) const
    {
        static const char *const fields[] = {"FBIANMA", "FXINGHAO", "FGUIGE",  "FUNIT",
                                             "FQTY",    "FPRICE",   "FAMOUNT", "FENTRYID"};
        BillDocument d;
        d.header = {{"fbillno", "新"},
                    {"fcs", "老客户"},
                    {"fdate", "2026-12-16"},
                    {"fzhidan", "系统管理员"},
                    {"fcsaddress", "北京路1号"},
                    {"fselfshoukuanamount", "0"},
                    {"fselfshoukuandate", "2026-12-16"}};
        for (const char *f : fields)
            d.columns.push_back({QString::fromLatin1(f), QString::fromLatin1(f),
                                 QLatin1String(f) != QLatin1String("FENTRYID"),
                                 QLatin1String(f) == QLatin1String("FQTY"),
                                 QLatin1String(f) == QLatin1String("FQTY")});
        for (int i = 0; i < lines; ++i) {
            const auto &[code, name] = products[size_t(i) % products.size()];
            BillLine l;
            l.cells = {code,
                       name,
                       QStringLiteral("M6"),
                       QStringLiteral("个"),
                       QString::number(1 + i % 7),
                       QStringLiteral("12.50"),
                       QString::number((1 + i % 7) * 12.5, 'f', 2),
                       QString::number(i + 1)};
            d.lines.push_back(l);
        }
        return d;
    }

    void save(const BillDocument &d)
    {
        if (!SaveDeliveryNote(data.db(), d).saved)
            qFatal("a note was not saved");
    }
};

long long userVersion(const QString &file)
{
    sqlite3 *lite = nullptr;
    long long version = -1;
    if (sqlite3_open_v2(file.toUtf8().constData(), &lite, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *q = nullptr;
        if (sqlite3_prepare_v2(lite, "PRAGMA user_version", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            version = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(lite);
    return version;
}

// The counters of a run of `work` (which makes `units` saves or bill changes) on the shop's
// writer, its close included.
void logCounters(benchmark::State &state, Shop &shop, int units, const std::function<void()> &work)
{
    const long long before = userVersion(shop.file);
    long long commits = 0, rounds = 0, atClose = 0;
    double largest = 0;
    QElapsedTimer t;
    t.start();
    {
        test::LogRounds log(shop.data.db());
        work();
        log.look();
        commits = log.commits();
        rounds = log.rounds();
        largest = double(log.largestBytes()) / (1024.0 * 1024.0);
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    atClose = userVersion(shop.file);
    shop.data.close();
    const long long closed = userVersion(shop.file);
    state.counters["wal_mb"] = largest;
    state.counters["rounds"] = double(rounds);
    state.counters["marks"] = double(atClose - before);
    state.counters["close_marks"] = double(closed - atClose);
    state.counters["commits_per_save"] = double(commits) / units;
    state.counters["ms_per_save"] = ms / units;
}

void BM_LogUnderNotes(benchmark::State &state)
{
    for (auto _ : state) {
        Shop shop;
        shop.data.db().foldLog();
        const BillDocument d = shop.note(20);
        const int notes = 2000;
        logCounters(state, shop, notes, [&] {
            for (int i = 0; i < notes; ++i)
                shop.save(d);
        });
    }
}
BENCHMARK(BM_LogUnderNotes)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LogUnderBatchStatus(benchmark::State &state)
{
    for (auto _ : state) {
        Shop shop;
        const BillDocument d = shop.note(20);
        const int notes = 3000;
        for (int i = 0; i < notes; ++i)
            shop.save(d);
        Db &db = shop.data.db();
        db.foldLog();
        std::vector<BatchBill> bills;
        for (const SaleBatchBill &b :
             LoadSaleBatch(db, SaleBatchMode::Status,
                           DateRange{QDate(2026, 12, 1), QDate(2026, 12, 31)}, QString()))
            bills.push_back({b.id, b.stamp, b.billNo, ShownIn::List});
        if (int(bills.size()) != notes)
            qFatal("the batch lists %d notes", int(bills.size()));
        const BillTraits &traits = DeliveryNoteTraits();
        logCounters(state, shop, notes, [&] {
            const BatchOutcome outcome = RunBillBatch(bills, [&](const BatchBill &b) {
                return SetBillStatus(db, traits, b, QStringLiteral("已签回"), traits.captionText());
            });
            if (int(outcome.changed.size()) != notes)
                qFatal("the batch changed %d notes", int(outcome.changed.size()));
        });
    }
}
BENCHMARK(BM_LogUnderBatchStatus)->Unit(benchmark::kSecond)->Iterations(1);

// A file copied as cp copies it: read and written in pieces while the program goes on.
bool copyFile(const QString &from, const QString &to)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray piece(128 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(piece.data(), piece.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out.write(piece.constData(), n) != n)
            return false;
    }
}

// Whether SQLite makes a whole database of the copy and its log: its integrity check passes,
// every note has its 20 lines, and it holds at least the notes saved before the copy began.
bool whole(const QString &copy, int savedBefore)
{
    sqlite3 *lite = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(copy.toUtf8().constData(), &lite, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        const auto text = [lite](const char *sql) {
            sqlite3_stmt *q = nullptr;
            QString value;
            if (sqlite3_prepare_v2(lite, sql, -1, &q, nullptr) == SQLITE_OK &&
                sqlite3_step(q) == SQLITE_ROW)
                value =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
            sqlite3_finalize(q);
            return value;
        };
        ok = text("PRAGMA integrity_check") == QLatin1String("ok") &&
             text("select count(*) from (select FInterID from cqsalebill where ftype=1 "
                  "group by FInterID having count(*)<>20)") == QLatin1String("0") &&
             text("select count(distinct FInterID) from cqsalebill where ftype=1").toInt() >=
                 savedBefore;
    }
    sqlite3_close(lite);
    return ok;
}

struct Tally {
    std::mutex m;
    int copies = 0, refused = 0, wrong = 0, refusedBad = 0;
    std::map<QString, int> reasons;
};

// Copies the file and then its log at random moments until told to stop, and checks each copy.
void copying(const QString &file, const QString &dir, int longestPauseMs,
             const std::atomic<bool> &stop, const std::atomic<int> &saved, Tally &tally)
{
    QRandomGenerator random(20261216);
    const QString kept = qEnvironmentVariable("VORDA_BENCH_KEEP_REFUSED");
    const QString copy = dir + QStringLiteral("/copy.db");
    while (!stop) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(random.bounded(std::max(1, longestPauseMs))));
        for (const char *end : {"", "-wal", "-shm"})
            QFile::remove(copy + QLatin1String(end));
        const int savedBefore = saved;
        if (!copyFile(file, copy))
            continue;
        if (QFile::exists(file + QStringLiteral("-wal")) &&
            !copyFile(file + QStringLiteral("-wal"), copy + QStringLiteral("-wal")))
            continue;
        const std::optional<BackupError> refused =
            HandCopyLogRefusal(copy, copy + QStringLiteral("-wal"));
        const std::lock_guard lock(tally.m);
        ++tally.copies;
        if (refused) {
            ++tally.refused;
            ++tally.reasons[QString(refused->detail())
                                .replace(QRegularExpression(QStringLiteral("\\d+")),
                                         QStringLiteral("N"))];
            if (!kept.isEmpty() && tally.refused <= 20) {
                const QString to = kept + QStringLiteral("/refused%1.db").arg(tally.refused);
                QFile::copy(copy, to);
                QFile::copy(copy + QStringLiteral("-wal"), to + QStringLiteral("-wal"));
            }
        }
        // SQLite takes the log in as the copy is opened: the check above comes first.
        const bool bad = !whole(copy, savedBefore);
        tally.wrong += !refused && bad ? 1 : 0;
        tally.refusedBad += refused && bad ? 1 : 0;
    }
}

void BM_HandCopies(benchmark::State &state)
{
    const int pace = int(state.range(0));
    for (auto _ : state) {
        Shop shop;
        const BillDocument d = shop.note(20);
        QTemporaryDir copies;
        Tally tally;
        std::atomic<bool> stop{false};
        std::atomic<int> saved{0};
        std::thread copier(copying, shop.file, copies.path(), pace > 0 ? pace : 30, std::cref(stop),
                           std::cref(saved), std::ref(tally));
        const int notes = pace > 0 ? 1000 : 2000;
        for (int i = 0; i < notes; ++i) {
            shop.save(d);
            ++saved;
            if (pace > 0)
                QThread::msleep(pace);
        }
        stop = true;
        copier.join();
        state.counters["copies"] = tally.copies;
        state.counters["refused_pct"] = tally.copies ? 100.0 * tally.refused / tally.copies : 0;
        state.counters["wrong"] = tally.wrong;
        state.counters["refused_bad"] = tally.refusedBad;
        for (const auto &[reason, n] : tally.reasons)
            std::fprintf(stderr, "  %5d  %s\n", n, qPrintable(reason));
    }
}
BENCHMARK(BM_HandCopies)
    ->ArgName("pace_ms")
    ->Arg(100)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return vorda::bench::runWithCoreApplication(argc, argv);
}
