#pragma once
// Keeps one running program per user and program folder.
//
// The first process holds a lock file and listens on a local socket, both in a folder that only
// this user can enter ($XDG_RUNTIME_DIR/vorda, else <temp>/vorda-<uid>, created with mode 0700
// and checked to be this user's own), named by the program's fixed instance GUID and the
// program folder (two installations in different folders run side by side). A later start
// finds the lock taken, connects, asks the running program to come to the front and ends
// without a window.
//
// Other users can neither reach the socket nor take its name first. The running program also
// checks the peer credentials of every connection and serves only its own user; it caps the
// length of a request, the time a connection may stay silent and the number of connections
// open at once, so no local process can flood it or exhaust its descriptors. The lock is the
// kernel's (flock): a crashed program leaves nothing that blocks the next start. Every wait is
// bounded: a running program that does not answer in time (busy, or hung) is left alone, and
// the second start tells the user so before it ends.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace vorda {

inline constexpr const char *kInstanceGuid = "{D52EF391-3C91-46F4-90CA-8D9685CE001C}";

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,     // this process is the running program
        Secondary,   // another one runs and has answered the request to come to the front
        NoAnswer,    // another one runs but did not answer in time
        Unavailable, // no private folder for the guard could be had (problem() says why)
    };

    // What the running program accepts from a connection.
    struct Limits {
        int maxRequestBytes = 64; // a request is one short line
        int idleMs = 3000;        // a connection silent this long is closed
        int maxConnections = 8;   // connections open at once; more are closed at once
    };

    // programFolder: ProgramFolder() of this process.
    explicit SingleInstance(const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running program, or asks the running one to come to the front. Returns
    // within timeoutMs in every case.
    Role start(int timeoutMs = 1500);
    // Why start() returned Unavailable, in Chinese.
    QString problem() const { return problem_; }

    // Run by the running program when a later start asks it to come to the front; returns a
    // short description of the window it brought forward (it goes to the trace).
    void setActivationHandler(std::function<QString()> handler) { handler_ = std::move(handler); }
    void setLimits(const Limits &limits) { limits_ = limits; }

    // The message a second start shows before it ends without an answer, or when the guard is
    // unavailable; empty for the other roles.
    QString messageFor(Role role) const;

    // The local socket of a program folder: a path in the user's private folder (empty when
    // there is none).
    static QString serverName(const QString &programFolder);
    // The user's private folder for the guard's files, created when missing; empty, with the
    // reason in *problem, when it cannot be had safely (not a folder, another user's, …).
    static QString privateFolder(QString *problem = nullptr);
    // Whether the process at the other end of a connected local socket runs as this user.
    static bool peerIsCurrentUser(qintptr socketDescriptor);

    // Asks the program running in programFolder to come to the front, without becoming the
    // running program when there is none. Secondary: it answered (its event loop runs);
    // NoAnswer: it did not answer in time; Primary: no program listens there.
    static Role askRunning(const QString &programFolder, int timeoutMs);

    // Appends a line to the file named by VORDA_INSTANCE_TRACE, when set: the two-process tests
    // read from it what the programs did. The program itself never reads it.
    void trace(const QString &line) const;

private:
    void onNewConnection();
    void serve(QLocalSocket *socket);
    bool tryLock();
    static Role askByName(const QString &name, int timeoutMs);

    QString name_;
    QString problem_;
    int lockFd_ = -1;
    QLocalServer *server_ = nullptr;
    Limits limits_;
    std::function<QString()> handler_;
};

} // namespace vorda
