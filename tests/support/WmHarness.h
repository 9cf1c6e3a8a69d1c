#pragma once
// What the harness programs that run under a real window manager share: what a user would see is
// written to a state file (VORDA_WM_STATE) as "name=value" lines whenever it changes, for the
// driving script (tests/support/wm_session.sh) to wait on; requests come through a command file
// (VORDA_WM_COMMANDS): "shot NAME" writes the whole screen, window manager frames included, to
// VORDA_SCREENSHOT_DIR/NAME.png.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QSaveFile>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

namespace vorda::test {

// A rectangle as the scripts read it: "x y w h".
inline QString rectText(const QRect &r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A part of a widget (in its own coordinates) on the screen.
inline QString globalRect(const QWidget *w, const QRect &local)
{
    return rectText(QRect(w->mapToGlobal(local.topLeft()), local.size()));
}

inline QString globalRect(const QWidget *w)
{
    return globalRect(w, w->rect());
}

class StateFile {
public:
    explicit StateFile(QString path) : path_(std::move(path)) {}
    void set(const QString &key, const QString &value) { state_[key] = value; }
    // Rewrites the file whole, when anything changed since the last time.
    void write()
    {
        QString text;
        for (const auto &[k, v] : state_)
            text += k + QLatin1Char('=') + v + QLatin1Char('\n');
        if (text == written_)
            return;
        QSaveFile f(path_);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(text.toUtf8());
            if (f.commit())
                written_ = text;
        }
    }

private:
    QString path_;
    std::map<QString, QString> state_;
    QString written_;
};

// Carries out the script's request, if one is waiting in `commandPath`; a screenshot is reported
// in the state as "shot=NAME" (or "NAME failed").
inline void TakeCommand(const QString &commandPath, const QString &shots, StateFile &state)
{
    QFile f(commandPath);
    if (commandPath.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    const QStringList words = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char(' '));
    f.close();
    QFile::remove(commandPath);
    if (words.size() == 2 && words[0] == QLatin1String("shot")) {
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        const bool ok = !shots.isEmpty() && QDir().mkpath(shots) &&
                        screen.save(shots + QLatin1Char('/') + words[1] + QStringLiteral(".png"));
        state.set(QStringLiteral("shot"), words[1] + (ok ? QString() : QStringLiteral(" failed")));
    }
}

// While the harness waits on its window: every 25 ms the script's request is carried out and
// the state reported, from start() until stop().
inline void PollScript(QTimer &poll, const QString &commandPath, const QString &shots,
                       StateFile &state, const std::function<void()> &report)
{
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, [&commandPath, &shots, &state, report] {
        TakeCommand(commandPath, shots, state);
        report();
    });
}

// Writes the whole screen to VORDA_SCREENSHOT_DIR/NAME.png (nothing when that is unset), once
// what the program has drawn has reached it.
inline void ScreenShot(const char *name)
{
    const QString dir = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

} // namespace vorda::test
