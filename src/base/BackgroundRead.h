#pragma once
// Long reads that run beside the window: on a connection of their own, in a thread of their own.
//
// A year of a busy shop's lines takes seconds to read, and the whole of it used to be read
// before the first line was shown. A window that reads through a BackgroundReader shows the
// first lines as soon as they come and the rest as they follow, and stays responsive meanwhile:
// the user scrolls, searches again or closes the window, which stops the read.
//
// The read runs on a second connection to the same database (a SQLite file in write-ahead mode,
// or the same PostgreSQL server), opened at the first read and kept for the reads after it. It
// reads only: every write stays on the program's connection, in its transactions. Where no
// second connection can be opened (a database in memory, a server that refuses), the read runs
// on the program's connection in the window's thread, from start to end, as before. The reading
// connection is read-only on both engines: a write that slipped into a read fails at once
// instead of committing outside the program's transactions.
//
// A reading connection keeps the SQLite file open between reads. Whatever replaces or rewrites
// the file (a restore, a compaction) first closes every reading connection of the process
// (closeReadingConnections), so that only other programs can stand in its way.

#include "base/Db.h"

#include <QElapsedTimer>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vorda {

// Thrown inside a read that was stopped: the read ends there, and nothing more of it is shown.
struct ReadStopped {};

class BackgroundReader : public QObject {
    Q_OBJECT
public:
    // One read as its work sees it.
    class Read {
    public:
        // True once the window has stopped the read.
        bool stopped() const;
        // Throws ReadStopped once the read is stopped: a read calls it between rows.
        void checkStopped() const;
        // `apply` runs on the window's thread, after what was handed over before it, unless
        // the read has been stopped by then.
        void handOver(std::function<void()> apply);
        // True when the read runs on the reading connection (false: the window's own, whole).
        bool inBackground() const { return background_; }

    private:
        friend class BackgroundReader;
        struct Shared;
        std::shared_ptr<Shared> shared_;
        std::shared_ptr<std::atomic_bool> stopped_;
        std::shared_ptr<std::atomic_int> handedOver_; // hand-overs so far
        int generation_ = 0;
        bool background_ = true;
    };
    // The work of a read, on the connection it is given; it runs in the reading thread.
    using Work = std::function<void(Db &db, Read &read)>;
    // What follows the last hand-over of a read that was not stopped: "" when it ran to its end,
    // else the text of its failure (as ErrorText gives it).
    using Ended = std::function<void(const QString &failure)>;

    explicit BackgroundReader(QObject *parent = nullptr);
    // Stops the read and closes the reading connection (in its thread).
    ~BackgroundReader() override;

    // Starts `work` on the reading connection to the database of `db`; a read still running is
    // stopped first. The hand-overs and `ended` run on this thread.
    void start(Db &db, Work work, Ended ended);
    // Stops the read: none of its hand-overs, nor its end, runs after this returns. A statement
    // it is running is interrupted; the reading thread finishes with it on its own.
    void stop();
    // Waits for the read to end and runs what it handed over and its end, here and now: what
    // needs every row (an export, a sort) calls it first. Nothing when no read is running.
    void finish();
    // True from start() until the read's end has run (or it was stopped).
    bool reading() const { return reading_; }

    // Whether reads run beside the windows in this process: the program turns it on at its
    // start. Off (the default, and what most tests keep), every read runs at once on the
    // program's connection, so the window is filled when start() returns.
    static void setReadsBeside(bool on);
    static bool readsBeside();

    // The window takes each hand-over in one go, and the reading thread reads far faster than
    // the window can show: a read hands its rows over in slices of at most sliceRows() rows, and
    // the window takes hand-overs for about sliceMs() at a time, then lets the user's events and
    // the paint through before it takes the next. So the window never stops for long, however
    // much the read has ready.
    static int sliceRows();
    static int sliceMs();
    // Tests read a short list in many slices, one hand-over per turn of the events (0 ms).
    static void setSlices(int rows, int ms);

    // Stops every read of the process that runs on a reading connection, as closing its window
    // does, and closes every reading connection; the next read opens its connection again.
    // Runs on the thread the readers belong to (the windows' thread).
    static void closeReadingConnections();

signals:
    // A read of this reader was stopped by closeReadingConnections: no more of it is shown,
    // and its end does not run.
    void stoppedFromOutside();

private:
    struct Thread;
    // Runs what was handed over: for about `budgetMs` (then the rest in a later turn of the
    // events), or everything when negative.
    void drain(qint64 budgetMs);
    // Stops the read and closes the reading connection (closeReadingConnections).
    void closeConnection();
    // The work on `db` here and now, its hand-overs run as they come.
    static void runHere(Db &db, const Work &work, Read read, const Ended &ended);

    std::shared_ptr<Read::Shared> shared_;
    std::unique_ptr<Thread> thread_;
    std::shared_ptr<std::atomic_bool> currentStop_;
    bool reading_ = false;
};

// When a read in parts hands its rows on: the first screen at once (`firstPart` rows), then every
// fifth of a second of reading, and never more than BackgroundReader::sliceRows() at a time.
class PartPace {
public:
    explicit PartPace(int firstPart) : firstPart_(firstPart) { since_.start(); }
    // Whether the `rows` held since the last hand-over are due now.
    bool due(int rows) const
    {
        if (first_)
            return rows >= firstPart_;
        return rows >= BackgroundReader::sliceRows() || (rows % 64 == 0 && since_.elapsed() >= 200);
    }
    void handedOn()
    {
        first_ = false;
        since_.restart();
    }

private:
    int firstPart_;
    bool first_ = true;
    QElapsedTimer since_;
};

// Hands `rows` over in slices of at most BackgroundReader::sliceRows(), in order: `ready` makes
// each slice into what the window takes, here in the reading thread (the work the window would
// otherwise do with the rows in its turn), and `take` runs on the window's thread with it.
template <typename Row, typename Ready, typename Take>
void HandOverInSlices(BackgroundReader::Read &read, std::vector<Row> &&rows, Ready ready, Take take)
{
    const size_t slice = static_cast<size_t>(std::max(1, BackgroundReader::sliceRows()));
    for (size_t from = 0; from < rows.size() || from == 0; from += slice) {
        const size_t to = std::min(rows.size(), from + slice);
        std::vector<Row> part;
        if (from == 0 && to == rows.size())
            part = std::move(rows);
        else
            part.assign(std::make_move_iterator(rows.begin() + from),
                        std::make_move_iterator(rows.begin() + to));
        auto made = std::make_shared<decltype(ready(std::move(part)))>(ready(std::move(part)));
        read.handOver([made, take] { take(std::move(*made)); });
        if (to >= rows.size())
            break;
    }
}

} // namespace vorda
