#include "app/Backup.h"

#include "base/BackgroundRead.h"
#include "base/CarriedTotals.h"
#include "base/DurableFiles.h"
#include "base/Password.h"
#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "db/Schema.h"
#include "db/Upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace vorda {

namespace {

// Tables every release of the system has had: a database without them is not ours.
const char *const kSystemTables[] = {"cq_user",    "pisysparameter", "picxGridsetting",
                                     "cqsalebill", "cqproduct",      "picuslink"};

// SQLite does not flush the file VACUUM INTO writes, nor does a copy: a file is put in place only
// once it is on disk, and the rename once the folder is.
void syncFile(const QString &path)
{
    if (!SyncPath(path, false))
        throw BackupError(BackupError::Kind::Failed, QStringLiteral("文件无法写入磁盘：") + path);
}

void syncFolderOf(const QString &path)
{
    // The rename is done; a folder that cannot be flushed only costs durability on power loss.
    SyncPath(QFileInfo(path).absolutePath(), true);
}

// Renames from over to, replacing what is there in one step.
void replaceFile(const QString &from, const QString &to)
{
    if (!RenameReplacing(from, to))
        throw BackupError(BackupError::Kind::Failed,
                          to + QStringLiteral("：") + SystemErrorText(errno));
}

// The database is to be replaced: the write-ahead log is folded into the file and switched
// off, which SQLite allows only to the one connection left. Any other connection (another
// program, another workstation) refuses it, and the database must then not be replaced under
// it. The connection then takes the write lock and, under it, finds the current user still an
// administrator: a right withdrawn elsewhere while the user was choosing the file and answering
// the question refuses the restore (PermissionRefused). It keeps the lock until it is let go
// once the database is replaced, so no change comes between the check and the replacement.
class SoleOwner {
public:
    explicit SoleOwner(const QString &path)
    {
        bool switched = false;
        QString reason;
        try {
            db_ = Db::openSqliteFileAsFound(path);
            db_->setBusyTimeout(2000);
            switched = db_->scalarText(QStringLiteral("PRAGMA journal_mode=DELETE"))
                           .compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
        } catch (const DbError &e) {
            reason = e.dbMessage();
        }
        if (!switched || QFileInfo::exists(path + QStringLiteral("-wal")))
            throw BackupError(BackupError::Kind::InUse, reason);
        try {
            hold_.emplace(*db_);
        } catch (const DbError &e) {
            throw BackupError(BackupError::Kind::InUse, e.dbMessage());
        }
        RequireAdministrator(*db_);
    }

private:
    std::unique_ptr<Db> db_;
    // Rolled back when let go: it has written nothing, so no journal is left to the new file.
    std::optional<Db::Transaction> hold_;
};

// A view or trigger as SQLite keeps it: its kind and the statement that made it.
struct StoredCode {
    QString type;
    QString name; // as stored
    QString sql;
};

// The views and triggers of a database, by name in lower case.
std::map<QString, StoredCode> storedCode(Db &db)
{
    std::map<QString, StoredCode> code;
    Query q = db.query(QStringLiteral("select type, name, sql from sqlite_master where type in "
                                      "('view','trigger') and name not like 'sqlite^_%' "
                                      "escape '^'"));
    while (q.next())
        code[q.text(1).toLower()] = {q.text(0), q.text(1), q.text(2)};
    return code;
}

// The views and triggers this release makes: those of a new database.
const std::map<QString, StoredCode> &ownCode()
{
    static const std::map<QString, StoredCode> code = [] {
        auto fresh = Db::openSqliteMemory();
        CreateDatabase(*fresh);
        return storedCode(*fresh);
    }();
    return code;
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// A backup brings back data, not code: every trigger and view that is not one of this release,
// word for word, goes before anything is written to the copy (a trigger planted there would
// fire at the first save). Returns whether a trigger went.
bool dropForeignCode(Db &copy)
{
    const std::map<QString, StoredCode> &own = ownCode();
    bool triggerDropped = false;
    Db::Transaction t(copy);
    // Triggers first: one may belong to a view that goes too.
    for (const char *type : {"trigger", "view"})
        for (const auto &[name, stored] : storedCode(copy)) {
            if (stored.type != QLatin1String(type))
                continue;
            const auto mine = own.find(name);
            if (mine != own.end() && mine->second.type == stored.type &&
                mine->second.sql == stored.sql)
                continue;
            copy.exec(QStringLiteral("drop ") + stored.type + QLatin1Char(' ') +
                      quotedName(stored.name));
            triggerDropped = triggerDropped || stored.type == QLatin1String("trigger");
        }
    t.commit();
    return triggerDropped;
}

// After the upgrade: this release's views and triggers that the copy lacks are made, and when
// the triggers that keep the carried totals were not all there, the totals are counted anew
// from the documents.
void restoreOwnCode(Db &copy, bool triggerDropped)
{
    const std::map<QString, StoredCode> present = storedCode(copy);
    bool triggerMade = false;
    Db::Transaction t(copy);
    for (const char *type : {"view", "trigger"})
        for (const auto &[name, mine] : ownCode()) {
            if (mine.type != QLatin1String(type) || present.count(name))
                continue;
            copy.exec(mine.sql);
            triggerMade = triggerMade || mine.type == QLatin1String("trigger");
        }
    if (triggerDropped || triggerMade)
        RecountCarriedTotals(copy);
    t.commit();
}

// What is wrong with the header of the SQLite file at path (its first 100 bytes), or "". The
// integrity check reads the pages, not all of the header: a write version above 2 leaves the
// file read-only, a free-page list that does not add up breaks the first write that needs a
// page.
QString headerProblem(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件头");
    const QByteArray h = f.read(100);
    const qint64 size = f.size();
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("文件头不是数据库文件头");
    const auto byte = [&h](int at) { return quint8(h.at(at)); };
    const auto word = [&h](int at) { return qFromBigEndian<quint32>(h.constData() + at); };
    const quint32 pageSize =
        byte(16) == 0 && byte(17) == 1 ? 65536u : (quint32(byte(16)) << 8) | byte(17);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("页大小无效");
    if (byte(18) < 1 || byte(18) > 2 || byte(19) < 1 || byte(19) > 2)
        return QStringLiteral("文件格式版本无效");
    if (byte(21) != 64 || byte(22) != 32 || byte(23) != 32)
        return QStringLiteral("页内容比例无效");
    const quint64 pages = quint64(size) / pageSize;
    const quint32 trunk = word(32), freePages = word(36);
    if (trunk > pages || freePages >= pages || (trunk == 0) != (freePages == 0))
        return QStringLiteral("空闲页列表无效");
    return QString();
}

// SQLite's running checksum of a write-ahead log, carried on over data (whole 8-byte steps) in
// the word order the log's magic number names.
void addLogChecksum(const char *data, qsizetype size, bool bigEndian, quint32 sum[2])
{
    const auto word = [bigEndian](const char *at) {
        return bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
    };
    for (qsizetype at = 0; at + 8 <= size; at += 8) {
        sum[0] += word(data + at) + sum[1];
        sum[1] += word(data + at + 4) + sum[0];
    }
}

} // namespace

// Why the write-ahead log at `log` must not be taken in onto the SQLite file at `file`, or
// nothing (also when there is no log, or when the file is no database: CheckSystemDatabase says
// so).
//
// SQLite takes a log's frames in order and stops without a word at the first it does not trust
// (a salt that is not the header's, a running checksum that fails, a frame cut short), keeps
// only what the last commit before it covers, and ignores the whole log when its header is not
// sound. What it leaves out is the copy's data lost, except for two kinds of frames it rightly
// leaves: those past the log's end under another salt-1, left from earlier rounds of the reused
// file (each restart of the log adds one to salt-1), and those after the last commit, a
// transaction that never committed. So the log is damaged when its header is not sound, when a
// frame is one of page 0 (zeros where frames were: no round of SQLite writes such a frame), when
// it ends inside a frame, and when a frame past its end carries its salt-1 and a commit: a
// commit SQLite would drop. The two last are most likely a copy taken while the program wrote
// the log's last transaction (BackupError::LogCut, which says what to do) when the log's round
// ends there. A header alone is what SQLite writes just before a round's first frames, once the
// whole log before is in the file: the file is taken as it is.
//
// A log belongs to a file when the file is the one the log was written onto, as it stood when
// the log began or with part of the log copied back: SQLite changes the file of a database in
// this mode only by checkpoints. A checkpoint takes the log as far as its last commit then and
// copies back each page's last version in it, from the first page to the last, except pages
// with a version after the commit it reaches (the oldest state a reader still needs) and pages
// past the database's size; the last connection to close copies back the whole log. So each page
// the log writes stands in its file as before the log or as the log left it at some commit. In
// another file, above all the same database copied later (the log copied back, then changed
// again), a page changed since stands in neither way. What a page held before the log is in
// neither file; the evidence is:
// - Page 1 holds the change counter and schema cookie, which never go down, and the database's
//   size, which every commit before the log's first page 1 records (a transaction that changes
//   the size writes page 1). It also holds the user version, which this program raises in a
//   transaction of its own once in each round of the log, after the round's first commit, and
//   before anything folds the log, whoever wrote it (base/SqliteCheckpointer.h): every log it
//   writes holds a page 1, and a file folded after the log was copied by a program of this
//   release has a page 1 past all of that log's. A file page 1 that is none of the log's
//   versions of it is the one the log began from: none of the three is past those of the log's
//   first page 1, and the size is that one.
// - The log begins a round only once the round before is all in the file, and the frames of
//   the round before still lie past this round's end in the reused file: each page they hold
//   that this round has not written stands in the file as the round before last left it.
// - Each page the log writes gives the commits a checkpoint can have reached for the file to
//   show it so; the copy of the file reads its pages in order while checkpoints write them in
//   order too, so the commits so given rise from page to page, save that they fall once where the
//   copy ran past a checkpoint (HandCopyLogRefusal's loop says how each page counts).
// That is as far as the evidence goes. A page the log last wrote after the commit the file shows
// copied back may stand as before the log (nothing copied it back yet, or a checkpoint left it
// for a reader), and what it held before the log is known nowhere. So what slips through is a
// file changed after its log was copied and not folded since by a program of this release,
// whose pages so changed that the log writes fit a checkpoint's order, with one fall (a change
// to a page the log does not write stays, and harms nothing): the file copied while a program
// still ran, or after it was killed and before the next start, once a checkpoint of its own had
// copied later changes back; or a log of an earlier release, which holds no page 1 of its own.
// Refused though genuine: a copy of the file that ran past two checkpoints, and one in which two
// pages had come back, each by chance, to their bytes from before the log.
std::optional<BackupError> HandCopyLogRefusal(const QString &file, const QString &log)
{
    const auto damaged = [](const QString &detail) {
        return BackupError(BackupError::Kind::BadLog, detail);
    };
    // The log's end caught while a program wrote it: what SQLite would leave out is the
    // transaction being written, or committed ones lost with the rest of the log.
    const auto cutShort = [](const QString &detail) {
        return BackupError(BackupError::Kind::LogCut, detail);
    };
    QFile wal(log);
    if (!wal.exists() || wal.size() == 0)
        return std::nullopt;
    QFile db(file);
    if (!db.open(QIODevice::ReadOnly) || !wal.open(QIODevice::ReadOnly))
        return damaged(QStringLiteral("无法读取日志文件"));
    const QByteArray dbHeader = db.read(100);
    if (dbHeader.size() < 100 || !dbHeader.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return std::nullopt;
    const auto word = [](const QByteArray &bytes, int at) {
        return qFromBigEndian<quint32>(bytes.constData() + at);
    };
    const quint32 filePageSize =
        quint8(dbHeader.at(16)) == 0 && quint8(dbHeader.at(17)) == 1
            ? 65536u
            : (quint32(quint8(dbHeader.at(16))) << 8) | quint8(dbHeader.at(17));

    const QByteArray header = wal.read(32);
    const quint32 magic = header.size() == 32 ? word(header, 0) : 0;
    const quint32 pageSize = magic ? word(header, 8) : 0;
    if ((magic | 1) != 0x377f0683 || word(header, 4) != 3007000 || pageSize < 512 ||
        pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return damaged(QStringLiteral("日志文件头无效"));
    const bool bigEndian = magic & 1;
    quint32 sum[2] = {0, 0};
    addLogChecksum(header.constData(), 24, bigEndian, sum);
    if (sum[0] != word(header, 24) || sum[1] != word(header, 28))
        return damaged(QStringLiteral("日志文件头校验和不符"));
    // SQLite writes the header of a round just before its first frames: a copy taken in between
    // has the file whole, as the log's round began from it.
    if (wal.size() == 32)
        return std::nullopt;
    if (pageSize != filePageSize)
        return damaged(QStringLiteral("日志的页大小与数据库文件不同"));
    const qint64 frameSize = 24 + qint64(pageSize);
    if ((wal.size() - 32) % frameSize != 0)
        return cutShort(QStringLiteral("日志在一帧的中间被截断"));

    // Each page the log's commits write, by the commits' order (the last frame of a page in a
    // transaction is what the transaction leaves).
    // Commits by their index in the log; kNone before the first, kNever after the last.
    constexpr qsizetype kNone = -1, kNever = std::numeric_limits<qsizetype>::max();
    struct Page {
        qsizetype firstCommit = 0;
        qsizetype heldSince = kNone;  // the first commit whose version of it the file holds
        qsizetype heldUntil = kNever; // the first commit after that writes another version
        bool firstHeld = false;       // the file holds it as the first commit left it
    };
    std::map<quint32, Page> pages;
    std::map<quint32, bool> written; // the open transaction's pages: held by the file
    std::vector<quint32> sizes;      // the database's size in pages after each commit
    // Page 1's words that never go down: SQLite's change counter and schema cookie, and the
    // user version this program raises as each round of the log begins and before its close
    // folds the log (base/SqliteCheckpointer.h), so that a file folded later is past them all.
    constexpr qsizetype kRising[] = {24, 40, 60};
    quint32 page1Rising[3] = {0, 0, 0}, firstPage1[3] = {0, 0, 0};
    bool ended = false;
    qint64 brokenCommit = 0, lastOfRound = 0; // frame numbers, from 1
    // The frames of the round before, past this round's in the reused file: salt-1 one less
    // (SQLite adds one at each new round) and a salt-2 of their own. Where the last version of
    // each page they hold up to their last commit lies; what follows it is no commit's.
    const quint32 salt1 = word(header, 16);
    QByteArray earlierSalts;
    quint32 earlierSum[2] = {0, 0};
    bool earlierTrusted = true;
    std::map<quint32, qint64> earlierOpen, earlierDone;
    quint32 earlierSize = 0;
    for (qint64 at = 32, frameNumber = 1; at < wal.size(); at += frameSize, ++frameNumber) {
        const QByteArray frame = wal.read(frameSize);
        if (frame.size() != frameSize)
            return damaged(QStringLiteral("无法读取日志文件"));
        const quint32 page = word(frame, 0), commit = word(frame, 4);
        // No round of SQLite writes a frame of page 0: zeros where frames were (a crash, a copy
        // that filled holes), of which SQLite would take what comes before.
        if (page == 0)
            return damaged(QStringLiteral("日志第%1帧是空的（全为零）").arg(frameNumber));
        if (word(frame, 8) == salt1)
            lastOfRound = frameNumber;
        if (!ended && frame.mid(8, 8) == header.mid(16, 8)) {
            addLogChecksum(frame.constData(), 8, bigEndian, sum);
            addLogChecksum(frame.constData() + 24, pageSize, bigEndian, sum);
            if (sum[0] == word(frame, 16) && sum[1] == word(frame, 20)) {
                const QByteArray content = frame.mid(24);
                written[page] =
                    db.seek(qint64(page - 1) * pageSize) && db.read(pageSize) == content;
                if (page == 1) {
                    for (int w = 0; w < 3; ++w)
                        page1Rising[w] = word(content, kRising[w]);
                }
                if (commit != 0) {
                    const qsizetype index = qsizetype(sizes.size());
                    for (const auto &[number, held] : written) {
                        const auto [it, first] = pages.try_emplace(number);
                        Page &p = it->second;
                        if (first) {
                            p.firstCommit = index;
                            p.firstHeld = held;
                            if (number == 1) {
                                std::copy(std::begin(page1Rising), std::end(page1Rising),
                                          std::begin(firstPage1));
                            }
                        }
                        if (held) {
                            if (p.heldSince == kNone)
                                p.heldSince = index;
                            p.heldUntil = kNever;
                        } else if (p.heldSince != kNone && p.heldUntil == kNever) {
                            p.heldUntil = index;
                        }
                    }
                    written.clear();
                    sizes.push_back(commit);
                }
                continue;
            }
        }
        ended = true;
        if (commit != 0 && word(frame, 8) == salt1 && brokenCommit == 0)
            brokenCommit = frameNumber;
        if (earlierTrusted && word(frame, 8) == salt1 - 1 &&
            (earlierSalts.isEmpty() || frame.mid(8, 8) == earlierSalts)) {
            // The round's own checksums chain on from its first frame left here.
            if (!earlierSalts.isEmpty()) {
                addLogChecksum(frame.constData(), 8, bigEndian, earlierSum);
                addLogChecksum(frame.constData() + 24, pageSize, bigEndian, earlierSum);
                earlierTrusted =
                    earlierSum[0] == word(frame, 16) && earlierSum[1] == word(frame, 20);
                if (!earlierTrusted)
                    continue;
            }
            earlierSalts = frame.mid(8, 8);
            earlierSum[0] = word(frame, 16);
            earlierSum[1] = word(frame, 20);
            earlierOpen[page] = at;
            if (commit != 0) {
                for (const auto &[number, position] : earlierOpen)
                    earlierDone[number] = position;
                earlierOpen.clear();
                earlierSize = commit;
            }
        }
    }
    // A commit of this round SQLite does not trust. Where it ends the round's frames, it is the
    // last frame of a transaction being written as the log was copied, or the log's last one
    // damaged; further on, commits after it are lost.
    if (brokenCommit != 0) {
        const QString detail = QStringLiteral("日志第%1帧已损坏").arg(brokenCommit);
        return brokenCommit == lastOfRound ? cutShort(detail) : damaged(detail);
    }
    const auto another = [&damaged](quint32 page) {
        return damaged(QStringLiteral("日志不属于这个数据库文件（第%1页）").arg(page));
    };
    // SQLite begins the log again only once the round before is all copied back: the file this
    // round began from holds every page as the round before last left it, and a page this round
    // has not written since stands so still. Otherwise the file was copied before the round
    // before was all in it, and SQLite would leave out what it lacked, or it changed since.
    const quint32 stillKept =
        sizes.empty() ? earlierSize
                      : std::min(earlierSize, *std::min_element(sizes.cbegin(), sizes.cend()));
    for (const auto &[page, position] : earlierDone) {
        if (page > stillKept || pages.count(page))
            continue;
        if (!wal.seek(position + 24) || !db.seek(qint64(page - 1) * pageSize) ||
            db.read(pageSize) != wal.read(pageSize))
            return another(page);
    }
    if (sizes.empty())
        return std::nullopt; // nothing committed: SQLite rightly takes nothing
    // Whether the file's page 1 has a change counter or schema cookie past those of the log's
    // first page 1, and whether the database size in it holds.
    const auto page1 = pages.find(1);
    bool pastFirstPage1 = false;
    for (int w = 0; w < 3 && page1 != pages.end(); ++w)
        pastFirstPage1 = pastFirstPage1 || word(dbHeader, kRising[w]) > firstPage1[w];
    const bool sizeInHeader = word(dbHeader, 28) != 0 && word(dbHeader, 24) == word(dbHeader, 92);
    const quint32 filePages = quint32(db.size() / pageSize);
    // A file page 1 that is none of the log's versions is the one the log began from.
    if (page1 == pages.end() || page1->second.heldSince < 0) {
        if (pastFirstPage1)
            return another(1);
        const qsizetype before =
            page1 == pages.end() ? qsizetype(sizes.size()) : page1->second.firstCommit;
        for (qsizetype i = 0; i < before; ++i)
            if (sizes[i] != filePages && !(sizeInHeader && sizes[i] == word(dbHeader, 28)))
                return another(1);
    }

    // The checkpoints the file shows. A checkpoint that reached commit C leaves each page the
    // log writes as the last commit up to C left it (as before the log when none wrote it), so
    // each page gives the commits C of which the file can show it: [lo, hi), lo kNone when it
    // may stand as before the log. A copy of the file reads it from its first page to its last
    // while checkpoints copy pages back in the same order: a page read later shows as late a
    // checkpoint as one read earlier, or a later one, except where the copy went past a running
    // checkpoint and read the pages after as the checkpoint before left them. So the file is one
    // the log was written onto when a commit reached can be given to every page that rises from
    // one page to the next, save that it may fall once. A page as the log left it at a commit,
    // but not as the log first wrote it, shows a checkpoint (SQLite writes pages to the log
    // unchanged at times, so the first version proves nothing), save that one such page is taken
    // for chance: a value changed and changed back in place brings its page back to its bytes
    // from before the log. Page 1 past the log's first page 1, or with another size, is never
    // chance. A checkpoint leaves pages past the database's end as they are, and a page the copy
    // of the file does not reach is the log's alone.
    const bool page1Shown = page1 != pages.end() && page1->second.heldSince >= 0 &&
                            (pastFirstPage1 || (page1->second.firstCommit > 0 && sizeInHeader &&
                                                word(dbHeader, 28) != sizes[0]));
    const quint32 bound = std::min(*std::min_element(sizes.cbegin(), sizes.cend()), filePages);
    const auto after = [](qsizetype from, qsizetype lo, qsizetype hi) {
        return from != kNever && std::max(from, lo) < hi ? std::max(from, lo) : kNever;
    };
    // The least commit reached at the last page so far, for each way of reading the pages up to
    // it: [fallen once][a page taken for chance]; kNever where there is none.
    qsizetype reached[2][2] = {{kNone, kNever}, {kNever, kNever}};
    for (const auto &[number, p] : pages) {
        if (number > bound)
            continue;
        const bool shows = p.heldSince >= 0 && !p.firstHeld;
        const qsizetype lo = shows ? p.heldSince : kNone;
        const qsizetype hi = p.heldSince >= 0 ? p.heldUntil : p.firstCommit;
        const bool chance = shows && !(number == 1 && page1Shown);
        qsizetype next[2][2];
        bool any = false;
        for (int fallen = 0; fallen < 2; ++fallen)
            for (int taken = 0; taken < 2; ++taken) {
                qsizetype least = after(reached[fallen][taken], lo, hi);
                if (taken && chance)
                    least = std::min(least, after(reached[fallen][0], kNone, hi));
                if (fallen && reached[0][taken] != kNever)
                    least = std::min(least, after(kNone, lo, hi));
                if (fallen && taken && chance && reached[0][0] != kNever)
                    least = std::min(least, after(kNone, kNone, hi));
                next[fallen][taken] = least;
                any = any || least != kNever;
            }
        if (!any)
            return another(number);
        std::copy(&next[0][0], &next[0][0] + 4, &reached[0][0]);
    }
    return std::nullopt;
}

namespace {

// The backup's tables written anew by SQLite into a fresh file: nothing of the backup's own
// header or free pages goes along, and the file is one SQLite can write to.
void rebuildInto(const QString &checked, const QString &fresh)
{
    try {
        auto source = Db::openSqliteFile(checked, false);
        source->exec(QStringLiteral("VACUUM INTO ?"), {fresh});
    } catch (const DbError &e) {
        throw BackupError(BackupError::Kind::Failed, e.dbMessage());
    }
}

// Whether an enabled administrator can log in: one whose stored password some password matches.
// A backup whose passwords are all damaged would lock everyone out, the administrator who could
// mend it included.
bool administratorCanLogIn(Db &db)
{
    Query q =
        db.query(QStringLiteral("select FPassword from cq_user where FIfAdmin=1 and FValid=1"));
    while (q.next())
        if (PasswordUsable(q.text(0)))
            return true;
    return false;
}

// Whether this system's tables can be recognised in the file at path from its bytes alone, when
// SQLite cannot read it whole (a damaged header, a cut or overwritten part). SQLite keeps a
// table in its schema as one record whose values follow each other: its kind "table", its
// name and its table's name, so the record of one of this system's tables shows as
// "tablecq_usercq_user"; the names are compared without case, as SQLite compares them. A text
// that merely names the tables (such as their CREATE statements) does not have this form. A
// file cut before the first of these records cannot be told from another program's.
bool holdsSystemTables(const QString &path)
{
    static const auto names = [] {
        QSet<QByteArray> set;
        for (const TableDef &t : SchemaCatalogue())
            set.insert(t.name.toLower().toUtf8());
        return set;
    }();
    static const auto lengths = [] {
        QList<qsizetype> found;
        for (const QByteArray &n : names)
            if (!found.contains(n.size()))
                found << n.size();
        return found;
    }();
    static const qsizetype longest = *std::max_element(lengths.cbegin(), lengths.cend());
    const QByteArray kind = QByteArrayLiteral("table");
    const auto holdsRecord = [&](const QByteArray &piece) {
        for (qsizetype at = piece.indexOf(kind); at >= 0; at = piece.indexOf(kind, at + 1)) {
            const qsizetype from = at + kind.size();
            for (qsizetype length : lengths) {
                const QByteArray name = piece.mid(from, length);
                if (name.size() == length && names.contains(name) &&
                    piece.mid(from + length, length) == name)
                    return true;
            }
        }
        return false;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    // Each piece starts with the end of the one before, so a record across the border is seen.
    const qsizetype overlap = kind.size() + 2 * longest - 1;
    QByteArray carried;
    while (true) {
        const QByteArray read = f.read(kChunk);
        if (read.isEmpty())
            return false;
        QByteArray piece = carried + read;
        for (char &ch : piece)
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch - 'A' + 'a');
        if (holdsRecord(piece))
            return true;
        carried = piece.right(overlap);
    }
}

// Proves that the file takes a write, page allocation included, and leaves it as it was.
void proveWritable(Db &db)
{
    Db::Transaction t(db);
    db.exec(QStringLiteral("create table vorda_restore_probe(v blob)"));
    db.exec(QStringLiteral("insert into vorda_restore_probe(v) values(zeroblob(65536))"));
    // Rolled back here.
}

} // namespace

BackupError::BackupError(Kind kind, const QString &detail)
    : std::runtime_error(detail.toStdString()), kind_(kind), detail_(detail)
{
}

QString ManualBackupName(const QDate &today)
{
    return QStringLiteral("衡舟送货单") + today.toString(QLatin1String(kShortDateFormat)) +
           QStringLiteral(".") + QLatin1String(kBackupSuffix);
}

QString AutoBackupFileName(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".") +
           QLatin1String(kBackupSuffix);
}

QString AutoBackupPath(const QString &folder, const QDateTime &now)
{
    return QDir::cleanPath(folder.trimmed() + QLatin1Char('/') + AutoBackupFileName(now));
}

void CopyDatabaseTo(Db &db, const QString &target, bool replace)
{
    if (!db.isSqlite())
        throw BackupError(BackupError::Kind::Failed, QString::fromUtf8(kServerBackupText));
    const QString path = QFileInfo(target).absoluteFilePath();
    if (!replace && QFileInfo::exists(path))
        throw BackupError(BackupError::Kind::Exists, path);

    RemoveStaleBackupParts(QFileInfo(path).absolutePath(), QDateTime::currentDateTime());
    // The copy is made under a name of its own and takes the target's name only when whole.
    const QString part = path + QStringLiteral(".part");
    RemoveWithJournals(part);
    auto cleanup = qScopeGuard([&part] { RemoveWithJournals(part); });
    try {
        db.exec(QStringLiteral("VACUUM INTO ?"), {part});
    } catch (const DbError &e) {
        throw BackupError(BackupError::Kind::Failed, e.dbMessage());
    }
    syncFile(part);
    if (replace) {
        replaceFile(part, path);
    } else if (!RenameWithoutReplacing(part, path)) {
        // Someone made the file meanwhile: it is still never overwritten.
        if (QFileInfo::exists(path))
            throw BackupError(BackupError::Kind::Exists, path);
        throw BackupError(BackupError::Kind::Failed, path);
    }
    cleanup.dismiss();
    syncFolderOf(path);
}

void RemoveStaleBackupParts(const QString &folder, const QDateTime &now)
{
    const QString pattern =
        QStringLiteral("*.") + QLatin1String(kBackupSuffix) + QStringLiteral(".part");
    const QFileInfoList parts = QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &f : parts)
        if (f.lastModified().secsTo(now) > kStalePartAge)
            RemoveWithJournals(f.absoluteFilePath());
}

QString DefaultBackupFolder()
{
    const QString automatic = SysParas.AUTOBACKUP.trimmed();
    if (!automatic.isEmpty() && QFileInfo(automatic).isDir())
        return QDir(automatic).absolutePath();
    const QString own = QDir(ProgramFolder()).filePath(QStringLiteral("backup"));
    if (!QDir().mkpath(own))
        return QString();
    return own;
}

void RemoveStaleBackupPartsAtStart(const QDateTime &now)
{
    QStringList folders;
    const QString automatic = SysParas.AUTOBACKUP.trimmed();
    if (!automatic.isEmpty() && QFileInfo(automatic).isDir())
        folders << QDir(automatic).absolutePath();
    const QString own = QDir(ProgramFolder()).filePath(QStringLiteral("backup"));
    if (QFileInfo(own).isDir())
        folders << QDir(own).absolutePath();
    folders.removeDuplicates();
    for (const QString &folder : folders)
        RemoveStaleBackupParts(folder, now);
}

void RecordBackupDate(Db &db, const QDate &today)
{
    Db::Transaction t(db);
    WriteSysParameter(db, &TSysParas::BackUpDate, today.toString(QLatin1String(kShortDateFormat)));
    t.commit();
}

void AutoBackupDatabase(Db &db, const QString &folder)
{
    if (!db.isSqlite())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    CopyDatabaseTo(db, AutoBackupPath(folder, now), true);
    RecordBackupDate(db, now.date());
}

void CheckSystemDatabase(const QString &path)
{
    // What SQLite cannot read whole is a damaged backup of this system when its tables are
    // still to be recognised in the file, else no backup of this system.
    const auto unreadable = [&path](const QString &detail) {
        return BackupError(holdsSystemTables(path) ? BackupError::Kind::Damaged
                                                   : BackupError::Kind::NotOurs,
                           detail);
    };
    std::unique_ptr<Db> db;
    QStringList problems;
    try {
        db = Db::openSqliteFile(path, false);
        Query q = db->query(QStringLiteral("PRAGMA integrity_check"));
        while (q.next())
            problems << q.text(0);
    } catch (const DbError &e) {
        throw unreadable(e.dbMessage());
    }
    if (problems != QStringList{QStringLiteral("ok")})
        throw unreadable(problems.join(QLatin1Char('\n')));
    try {
        QStringList missing;
        for (const char *table : kSystemTables) {
            if (!db->hasTable(QString::fromLatin1(table)))
                missing << QString::fromLatin1(table);
        }
        if (!missing.isEmpty())
            throw BackupError(BackupError::Kind::NotOurs,
                              QStringLiteral("缺少数据表：") + missing.join(QStringLiteral("、")));
        // A view in a table's place (users that log anyone in, bills read from elsewhere), or a
        // table in a view's place, is not this system's database.
        QStringList misplaced;
        Query kinds = db->query(QStringLiteral("select lower(name), type from sqlite_master "
                                               "where type in ('table','view')"));
        while (kinds.next()) {
            const QString name = kinds.text(0);
            const bool table = kinds.text(1) == QLatin1String("table");
            if (const TableDef *t = FindTableDef(name); t && !table)
                misplaced << QStringLiteral("%1不是数据表").arg(t->name);
            for (const ViewDef &v : SchemaViews())
                if (table && v.name.toLower() == name)
                    misplaced << QStringLiteral("%1不是查询").arg(v.name);
        }
        if (!misplaced.isEmpty())
            throw BackupError(BackupError::Kind::NotOurs, misplaced.join(QStringLiteral("；")));
    } catch (const DbError &e) {
        throw BackupError(BackupError::Kind::NotOurs, e.dbMessage());
    }
}

void RestoreDatabase(TfrmData &data, const QString &backupFile,
                     const std::function<void(RestoreStep)> &observer)
{
    const auto passed = [&observer](RestoreStep step) {
        if (observer)
            observer(step);
    };
    if (!data.connected() || !data.db().isSqlite() || data.DBFilePath.isEmpty())
        throw BackupError(BackupError::Kind::Failed, QString::fromUtf8(kServerBackupText));
    const QString database = QFileInfo(data.DBFilePath).absoluteFilePath();
    const QFileInfo source(backupFile);
    if (!source.isFile())
        throw BackupError(BackupError::Kind::Failed, backupFile);
    if (source.canonicalFilePath() == QFileInfo(database).canonicalFilePath())
        throw BackupError(BackupError::Kind::SameFile, backupFile);

    // Everything that can fail on the backup happens to files beside the database, on the same
    // file system, so that the restored file can take the database's place by a rename.
    const QString beside = database + QStringLiteral(".restoring");
    const QString fresh = database + QStringLiteral(".restored");
    const auto removeBoth = [&beside, &fresh] {
        RemoveWithJournals(beside);
        RemoveWithJournals(fresh);
    };
    removeBoth();
    auto cleanup = qScopeGuard(removeBoth);
    // A copy taken by hand while a program used the database has its latest changes in the
    // write-ahead log beside it: the log goes along and, found whole and written onto this very
    // file, is taken in by SQLite when the copy is opened. The chosen files are only read.
    const QString log = source.absoluteFilePath() + QStringLiteral("-wal");
    for (const auto &[from, to] : {std::pair{source.absoluteFilePath(), beside},
                                   std::pair{log, beside + QStringLiteral("-wal")}}) {
        if (from == log && !QFileInfo(log).isFile())
            continue;
        if (!QFile::copy(from, to))
            throw BackupError(BackupError::Kind::Failed,
                              QStringLiteral("无法复制备份文件到 ") + to);
    }
    passed(RestoreStep::Copied);

    // SQLite would take in a damaged log as far as it trusts it, and another copy's log over
    // the file, both without a word.
    if (const std::optional<BackupError> refused =
            HandCopyLogRefusal(beside, beside + QStringLiteral("-wal")))
        throw *refused;
    CheckSystemDatabase(beside);
    rebuildInto(beside, fresh);
    RemoveWithJournals(beside);
    QString unrunnable;
    bool canLogIn = false;
    try {
        // A backup of an earlier release gets the structure this program works with; then it
        // must hold what the program cannot start without.
        auto copy = Db::openSqliteFile(fresh, false);
        unrunnable = UnrunnableDatabaseReason(*copy, false);
        if (unrunnable.isEmpty()) {
            const bool triggerDropped = dropForeignCode(*copy);
            RunDatabaseUpgrade(*copy);
            restoreOwnCode(*copy, triggerDropped);
            unrunnable = UnrunnableDatabaseReason(*copy, true);
        }
        if (unrunnable.isEmpty()) {
            canLogIn = administratorCanLogIn(*copy);
            proveWritable(*copy);
        }
    } catch (const std::exception &e) {
        throw BackupError(BackupError::Kind::Failed, QString::fromUtf8(e.what()));
    }
    if (!unrunnable.isEmpty())
        throw BackupError(BackupError::Kind::NotOurs, unrunnable);
    if (!canLogIn)
        throw BackupError(BackupError::Kind::NoLogin,
                          QStringLiteral("生效的系统管理员的密码都无法验证"));
    // What goes in place is checked as it lies on the disk, after every write to it.
    try {
        CheckSystemDatabase(fresh);
    } catch (const BackupError &e) {
        throw BackupError(BackupError::Kind::Failed, e.detail());
    }
    if (const QString problem = headerProblem(fresh); !problem.isEmpty())
        throw BackupError(BackupError::Kind::Failed, problem);
    // The copy was worked on with a rollback journal: the file alone is the database.
    if (QFileInfo::exists(fresh + QStringLiteral("-wal")) ||
        QFileInfo::exists(fresh + QStringLiteral("-journal")))
        throw BackupError(BackupError::Kind::Failed, fresh + QStringLiteral(" 的日志文件未能合并"));
    syncFile(fresh);
    passed(RestoreStep::Checked);

    const auto reconnect = [&data] { data.setConnection(Db::open(data.ConnString)); };
    // The program's own reads beside the windows hold the file too: only other programs may
    // stand in the way.
    BackgroundReader::closeReadingConnections();
    data.close();
    try {
        const SoleOwner owner(database);
        passed(RestoreStep::Closed);
        replaceFile(fresh, database);
    } catch (...) {
        try {
            reconnect();
        } catch (const std::exception &) {
            // The old database is intact; the caller's message says the restore failed, and
            // the next start connects again.
        }
        throw;
    }
    cleanup.dismiss();
    syncFolderOf(database);
    passed(RestoreStep::Replaced);

    try {
        reconnect();
    } catch (const std::exception &e) {
        throw BackupError(BackupError::Kind::Reconnect, QString::fromUtf8(e.what()));
    }
    passed(RestoreStep::Reconnected);
}

bool CompactDatabase(Db &db, QString *error)
{
    try {
        if (!db.isSqlite())
            throw BackupError(BackupError::Kind::Failed, QString::fromUtf8(kServerBackupText));
        // VACUUM runs outside any transaction: the right is checked just before it. Compaction
        // changes no data, so a demotion in between costs nothing.
        RunWriteAction(db, [&db] { RequireAdministrator(db); });
        // A reading connection left open would keep the rewritten pages from the file.
        BackgroundReader::closeReadingConnections();
        db.exec(QStringLiteral("VACUUM"));
        // The rewritten pages sit in the write-ahead log until they are folded into the file.
        db.foldLog();
        return true;
    } catch (const PermissionRefused &) {
        throw;
    } catch (const DbError &e) {
        if (error)
            *error = e.dbMessage();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace vorda
