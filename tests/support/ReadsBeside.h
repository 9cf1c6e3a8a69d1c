#pragma once
// Windows whose long reads run beside them, as a test drives them: reads switched on for a scope,
// whether a window is still reading (its progress label shows), and letting the events run
// until a condition holds.

#include "base/BackgroundRead.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace vorda::test {

struct ReadsBeside {
    ReadsBeside() { BackgroundReader::setReadsBeside(true); }
    ~ReadsBeside() { BackgroundReader::setReadsBeside(false); }
    ReadsBeside(const ReadsBeside &) = delete;
    ReadsBeside &operator=(const ReadsBeside &) = delete;
};

// Reads hand their rows over `rows` at a time while it lives, and the window takes one hand-over
// per turn of its events: a short list arrives in many slices, as a year's lines do.
struct ReadInSlices {
    explicit ReadInSlices(int rows)
        : rows_(BackgroundReader::sliceRows()), ms_(BackgroundReader::sliceMs())
    {
        BackgroundReader::setSlices(rows, 0);
    }
    ~ReadInSlices() { BackgroundReader::setSlices(rows_, ms_); }
    ReadInSlices(const ReadInSlices &) = delete;
    ReadInSlices &operator=(const ReadInSlices &) = delete;

private:
    int rows_;
    int ms_;
};

// The read's progress is shown while the read runs.
inline bool Reading(const QWidget &w)
{
    const auto labels = w.findChildren<QLabel *>(QStringLiteral("readprogress"));
    return std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return !l->isHidden(); });
}

// Lets the window's events run until `done` (a generous guard only).
inline void RunUntil(const std::function<bool()> &done, qint64 guardMs = 120000)
{
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer guard;
    guard.start();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || guard.elapsed() > guardMs)
            loop.quit();
    });
    tick.start(2);
    if (!done())
        loop.exec();
}

} // namespace vorda::test
