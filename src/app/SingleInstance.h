#pragma once
// Keeps one running program per user and program folder.
//
// The first process listens on a local socket named by the program's fixed instance GUID, the
// user and the program folder (two installations in different folders run side by side). A
// later start connects to it, asks it to come to the front and ends without a window. Every
// wait is bounded: a running program that does not answer in time (busy, or hung) is left
// alone and the second start still ends.
//
// On Linux the socket lives in the abstract namespace: it vanishes with the process, so a
// crashed program leaves nothing behind that would block the next start, and binding the name
// is atomic, so two programs started at the same moment cannot both become the first.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace vorda {

inline constexpr const char *kInstanceGuid = "{D52EF391-3C91-46F4-90CA-8D9685CE001C}";

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,   // this process is the running program
        Secondary, // another one runs and has answered the request to come to the front
        NoAnswer,  // another one runs but did not answer in time; this process ends all the same
    };

    // programFolder: ProgramFolder() of this process.
    explicit SingleInstance(const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running program, or asks the running one to come to the front. Returns
    // within timeoutMs (plus the time of one failed bind) in every case.
    Role start(int timeoutMs = 1500);

    // Run by the running program when a later start asks it to come to the front; returns a
    // short description of the window it brought forward (it goes to the trace).
    void setActivationHandler(std::function<QString()> handler) { handler_ = std::move(handler); }

    // The local socket name for a program folder.
    static QString serverName(const QString &programFolder);

    // Asks the program running in programFolder to come to the front, without becoming the
    // running program when there is none. Secondary: it answered (its event loop runs);
    // NoAnswer: it did not answer in time; Primary: no program runs there.
    static Role askRunning(const QString &programFolder, int timeoutMs);

private:
    void onNewConnection();
    bool tryListen();
    static Role askByName(const QString &name, int timeoutMs);
    void trace(const QString &line) const;

    QString name_;
    QLocalServer *server_ = nullptr;
    std::function<QString()> handler_;
};

} // namespace vorda
