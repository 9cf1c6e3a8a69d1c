#include "base/BackgroundRead.h"

#include <QMetaObject>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vorda {

namespace {
std::atomic_bool readsBesideOn{false};

// Every reader of the process, for closeReadingConnections.
std::mutex readersMutex;
std::vector<BackgroundReader *> &readers()
{
    static std::vector<BackgroundReader *> all;
    return all;
}

// A slice of a list's lines takes the window a few milliseconds to show; it takes slices for
// a few tens of milliseconds before the user's next events and the paint.
std::atomic_int sliceRowsNow{2048};
std::atomic_int sliceMsNow{30};
} // namespace

int BackgroundReader::sliceRows()
{
    return sliceRowsNow;
}

int BackgroundReader::sliceMs()
{
    return sliceMsNow;
}

void BackgroundReader::setSlices(int rows, int ms)
{
    sliceRowsNow = std::max(1, rows);
    sliceMsNow = std::max(0, ms);
}

void BackgroundReader::setReadsBeside(bool on)
{
    readsBesideOn = on;
}

bool BackgroundReader::readsBeside()
{
    return readsBesideOn;
}

// What the window's thread and the reading thread share about the hand-overs.
struct BackgroundReader::Read::Shared {
    std::mutex m;
    int generation = 0; // the read whose hand-overs may still run
    std::vector<std::pair<int, std::function<void()>>> handed;
    bool drainAsked = false;
    BackgroundReader *owner = nullptr; // null once the reader is gone
};

bool BackgroundReader::Read::stopped() const
{
    return stopped_->load(std::memory_order_relaxed);
}

void BackgroundReader::Read::checkStopped() const
{
    if (stopped())
        throw ReadStopped{};
}

void BackgroundReader::Read::handOver(std::function<void()> apply)
{
    if (stopped())
        return;
    handedOver_->fetch_add(1, std::memory_order_relaxed);
    if (!background_) {
        apply();
        return;
    }
    const std::lock_guard lock(shared_->m);
    if (shared_->generation != generation_ || !shared_->owner)
        return;
    shared_->handed.emplace_back(generation_, std::move(apply));
    if (!shared_->drainAsked) {
        shared_->drainAsked = true;
        BackgroundReader *owner = shared_->owner;
        QMetaObject::invokeMethod(
            owner, [owner] { owner->drain(sliceMs()); }, Qt::QueuedConnection);
    }
}

// The reading thread, its connection and the read it runs.
struct BackgroundReader::Thread {
    struct Job {
        QString description;
        Work work;
        Ended ended;
        Read read;
        Db *programDb = nullptr; // where the read runs when no connection of its own opens
    };

    std::mutex m;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<Job> pending;
    bool busy = false;
    bool quit = false;
    // The running read's stop flag, and how to interrupt its statement (all under m).
    std::shared_ptr<std::atomic_bool> runningStop;
    sqlite3 *lite = nullptr;
    PGcancel *cancel = nullptr;
    std::unique_ptr<Db> db; // the reading connection, used in the thread only
    std::thread thread;

    Thread() : thread([this] { loop(); }) {}
    ~Thread()
    {
        {
            const std::lock_guard lock(m);
            quit = true;
            pending.reset();
        }
        wake.notify_all();
        thread.join();
    }

    // Drops the stopped read when it has not begun, interrupts its statement when it runs.
    void interrupt(const std::shared_ptr<std::atomic_bool> &stopped)
    {
        const std::lock_guard lock(m);
        if (pending && pending->read.stopped_ == stopped)
            pending.reset();
        if (!stopped || runningStop != stopped)
            return;
        if (lite)
            sqlite3_interrupt(lite);
        if (cancel) {
            char message[256];
            PQcancel(cancel, message, sizeof message);
        }
    }

    void waitIdle()
    {
        std::unique_lock lock(m);
        idle.wait(lock, [this] { return !busy && !pending; });
    }

    void loop()
    {
        for (;;) {
            std::optional<Job> job;
            {
                std::unique_lock lock(m);
                wake.wait(lock, [this] { return quit || pending.has_value(); });
                if (quit)
                    break;
                job.swap(pending);
                busy = true;
                runningStop = job->read.stopped_;
            }
            run(*job);
            job.reset(); // what the read holds goes here, not under the lock
            {
                const std::lock_guard lock(m);
                busy = false;
                runningStop.reset();
            }
            idle.notify_all();
        }
        closeConnection();
    }

    void closeConnection()
    {
        {
            const std::lock_guard lock(m);
            lite = nullptr;
            if (cancel)
                PQfreeCancel(cancel);
            cancel = nullptr;
        }
        db.reset();
    }

    void openConnection(const QString &description)
    {
        closeConnection();
        std::unique_ptr<Db> opened = Db::open(description);
        opened->makeReadOnly();
        const std::lock_guard lock(m);
        db = std::move(opened);
        lite = db->sqliteConnection();
        if (PGconn *pg = db->pgConnection())
            cancel = PQgetCancel(pg);
    }

    void run(Job &job)
    {
        if (job.read.stopped())
            return;
        if (!db || db->description() != job.description) {
            try {
                openConnection(job.description);
            } catch (const std::exception &) {
                // No second connection: the read runs on the program's, in the window's thread.
                closeConnection();
                job.read.handOver(
                    [work = job.work, ended = job.ended, read = job.read,
                     programDb = job.programDb] { runHere(*programDb, work, read, ended); });
                return;
            }
        }
        QString failure;
        for (int attempt = 0;; ++attempt) {
            try {
                job.work(*db, job.read);
                failure.clear();
            } catch (const ReadStopped &) {
                return;
            } catch (const std::exception &e) {
                if (job.read.stopped())
                    return;
                const auto *dbError = dynamic_cast<const DbError *>(&e);
                // A cancel meant for the read before this one may reach the server late: a
                // read cancelled that nobody stopped, and that showed nothing yet, runs again.
                if (dbError && dbError->nativeCode() == QLatin1String("57014") && attempt == 0 &&
                    job.read.handedOver_->load() == 0)
                    continue;
                failure = ErrorText(e);
                if (dbError && (dbError->kind() == DbErrorKind::ConnectionLost ||
                                dbError->kind() == DbErrorKind::ConnectionRestored))
                    closeConnection(); // opened again by the next read
            }
            break;
        }
        job.read.handOver([ended = job.ended, failure] { ended(failure); });
    }
};

BackgroundReader::BackgroundReader(QObject *parent)
    : QObject(parent), shared_(std::make_shared<Read::Shared>())
{
    shared_->owner = this;
    const std::lock_guard lock(readersMutex);
    readers().push_back(this);
}

BackgroundReader::~BackgroundReader()
{
    {
        const std::lock_guard lock(readersMutex);
        std::erase(readers(), this);
    }
    stop();
    {
        const std::lock_guard lock(shared_->m);
        shared_->owner = nullptr;
        shared_->handed.clear();
    }
    thread_.reset(); // the connection is closed in its thread
}

void BackgroundReader::runHere(Db &db, const Work &work, Read read, const Ended &ended)
{
    read.background_ = false;
    QString failure;
    try {
        work(db, read);
    } catch (const ReadStopped &) {
        return;
    } catch (const std::exception &e) {
        failure = ErrorText(e);
    }
    if (!read.stopped())
        ended(failure);
}

void BackgroundReader::start(Db &db, Work work, Ended ended)
{
    stop();
    Read read;
    read.shared_ = shared_;
    read.stopped_ = std::make_shared<std::atomic_bool>(false);
    read.handedOver_ = std::make_shared<std::atomic_int>(0);
    {
        const std::lock_guard lock(shared_->m);
        read.generation_ = ++shared_->generation;
    }
    currentStop_ = read.stopped_;
    reading_ = true;
    Ended end = [this, ended = std::move(ended)](const QString &failure) {
        reading_ = false;
        ended(failure);
    };
    // A database in memory has no second connection.
    if (!readsBeside() || (db.isSqlite() && (db.description().isEmpty() ||
                                             db.description() == QLatin1String(":memory:")))) {
        runHere(db, work, read, end);
        return;
    }
    if (!thread_)
        thread_ = std::make_unique<Thread>();
    Thread::Job job{db.description(), std::move(work), std::move(end), read, &db};
    {
        const std::lock_guard lock(thread_->m);
        thread_->pending = std::move(job);
    }
    thread_->wake.notify_all();
}

void BackgroundReader::stop()
{
    if (!reading_)
        return;
    reading_ = false;
    currentStop_->store(true);
    {
        const std::lock_guard lock(shared_->m);
        ++shared_->generation;
        shared_->handed.clear();
    }
    if (thread_)
        thread_->interrupt(currentStop_);
}

void BackgroundReader::closeReadingConnections()
{
    std::vector<BackgroundReader *> all;
    {
        const std::lock_guard lock(readersMutex);
        all = readers();
    }
    for (BackgroundReader *reader : all) {
        {
            // One that went meanwhile (a window closed by what a stop set off) is passed over.
            const std::lock_guard lock(readersMutex);
            if (std::find(readers().begin(), readers().end(), reader) == readers().end())
                continue;
        }
        reader->closeConnection();
    }
}

void BackgroundReader::closeConnection()
{
    if (!thread_)
        return; // every read ran on the program's connection
    const bool wasReading = reading_;
    stop();
    // The thread closes its connection as it ends; a statement that was interrupted ends first.
    thread_.reset();
    if (wasReading)
        emit stoppedFromOutside();
}

void BackgroundReader::finish()
{
    if (!reading_)
        return;
    if (thread_)
        thread_->waitIdle();
    drain(-1);
}

void BackgroundReader::drain(qint64 budgetMs)
{
    QElapsedTimer took;
    took.start();
    std::vector<std::pair<int, std::function<void()>>> handed;
    int generation = 0;
    {
        const std::lock_guard lock(shared_->m);
        handed.swap(shared_->handed);
        shared_->drainAsked = false;
        generation = shared_->generation;
    }
    for (auto it = handed.begin(); it != handed.end(); ++it) {
        if (it->first != generation)
            continue;
        it->second();
        // A hand-over may have stopped this read or started another.
        const std::lock_guard lock(shared_->m);
        if (shared_->generation != generation)
            break;
        if (budgetMs >= 0 && took.elapsed() >= budgetMs && std::next(it) != handed.end()) {
            // The rest in a later turn, before what the read hands over meanwhile.
            shared_->handed.insert(shared_->handed.begin(), std::make_move_iterator(std::next(it)),
                                   std::make_move_iterator(handed.end()));
            if (!shared_->drainAsked) {
                shared_->drainAsked = true;
                QMetaObject::invokeMethod(
                    this, [this] { drain(sliceMs()); }, Qt::QueuedConnection);
            }
            break;
        }
    }
}

} // namespace vorda
