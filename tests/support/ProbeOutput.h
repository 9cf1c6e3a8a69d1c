#pragma once
// What a probe program tells the test that started it: one line at a time, flushed at once, so
// that a line written before a kill is never lost in a buffer.
#include <QByteArray>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <utility>

namespace vorda::test {

inline void say(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The test's side: what a probe said, handed on by whole lines. A read from the pipe may end
// inside a line, and the read that brought "ready" may have brought the first reports with it.
class ProbeLines {
public:
    // Waits for `word` (what was kept from before included); what came after it is kept for the
    // next lines. False (and `said` holds what came) when the probe ended or fell silent first.
    bool waitFor(QProcess &probe, const QByteArray &word, QByteArray *said)
    {
        QByteArray out = std::exchange(pending_, {});
        while (!out.contains(word) && probe.waitForReadyRead(60000))
            out += probe.readAll();
        *said = out;
        if (!out.contains(word))
            return false;
        pending_ = out.mid(out.indexOf(word) + word.size());
        return true;
    }
    bool waitForReady(QProcess &probe, QByteArray *said) { return waitFor(probe, "ready", said); }
    // The whole lines completed by what was read now (and kept from before).
    QByteArray add(const QByteArray &read)
    {
        pending_ += read;
        const qsizetype end = pending_.lastIndexOf('\n') + 1;
        QByteArray lines = pending_.left(end);
        pending_.remove(0, end);
        return lines;
    }
    // Everything not yet handed on, once the probe has ended.
    QByteArray rest(QProcess &probe) { return add(probe.readAll()) + std::exchange(pending_, {}); }

private:
    QByteArray pending_;
};

} // namespace vorda::test
