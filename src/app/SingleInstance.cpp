#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorda {

namespace {

const QByteArray kActivate = QByteArrayLiteral("ACTIVATE\n");
const QByteArray kAnswer = QByteArrayLiteral("OK\n");

// A folder that only this user can enter: created with mode 0700, or found as a real folder
// (no link) owned by this user, whose mode is then narrowed to 0700.
bool ensurePrivateFolder(const QString &path, QString *problem)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *problem = path + QStringLiteral(" 无法创建（") + QString::fromLocal8Bit(strerror(errno)) +
                   QStringLiteral("）");
        return false;
    }
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        *problem = path + QStringLiteral(" 不是当前用户自己的文件夹");
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        *problem = path + QStringLiteral(" 的权限无法收紧");
        return false;
    }
    return true;
}

void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

// The base name of the guard's files for a program folder.
QString baseName(const QString &programFolder)
{
    QString folder = QDir(programFolder).canonicalPath();
    if (folder.isEmpty())
        folder = QDir(programFolder).absolutePath();
    const QByteArray digest =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QLatin1String(kInstanceGuid) + QLatin1Char('-') + QString::fromLatin1(digest);
}

} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QObject *parent)
    : QObject(parent), name_(serverName(programFolder))
{
}

SingleInstance::~SingleInstance()
{
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    if (lockFd_ >= 0) {
        // The socket file goes before the lock is let go: a program starting now finds either
        // the lock taken or no socket.
        QLocalServer::removeServer(name_);
        ::flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
    }
}

QString SingleInstance::privateFolder(QString *problem)
{
    // A folder inside one only this user can have made: the runtime folder, then the home
    // folder. The shared temporary folder comes last, since another local user can create the
    // name there first; the guard then cannot be set up and the program starts without it.
    auto ownFolder = [](const QString &path, bool privateOnly) {
        struct stat st {};
        return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
               S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
               (!privateOnly || (st.st_mode & 077) == 0) && (st.st_mode & 022) == 0;
    };
    // What the socket's name adds to the folder ("/", the name, ".sock"); sockaddr_un holds
    // 107 bytes.
    const qsizetype nameRoom = 1 + baseName(QString()).size() + 5;
    QString why;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (ownFolder(runtime, true)) {
        const QString folder = runtime + QStringLiteral("/vorda");
        if (ensurePrivateFolder(folder, &why))
            return folder;
    }
    const QString home = qEnvironmentVariable("HOME");
    if (ownFolder(home, false)) {
        const QString folder = home + QStringLiteral("/.vorda-run");
        if (QFile::encodeName(folder).size() + nameRoom <= 107 && ensurePrivateFolder(folder, &why))
            return folder;
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/vorda-%1").arg(::geteuid());
    if (ensurePrivateFolder(folder, &why))
        return folder;
    if (problem)
        *problem = why;
    return QString();
}

QString SingleInstance::serverName(const QString &programFolder)
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + baseName(programFolder) + QStringLiteral(".sock");
}

bool SingleInstance::peerIsCurrentUser(qintptr socketDescriptor)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 ||
        length != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

// The two-process test of the guard reads what the running program did from this file; the
// program itself never reads it.
void SingleInstance::trace(const QString &line) const
{
    const QString path = qEnvironmentVariable("VORDA_INSTANCE_TRACE");
    if (path.isEmpty())
        return;
    QFile f(path);
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write((line + QLatin1Char('\n')).toUtf8());
}

QString SingleInstance::messageFor(Role role) const
{
    switch (role) {
    case Role::NoAnswer:
        return QStringLiteral("衡舟销售管理系统已经在运行，但它没有响应。\n请稍后再试；如果它一直"
                              "没有响应，请先结束原来的程序。");
    case Role::Unavailable:
        return QStringLiteral("无法确认衡舟销售管理系统是否已在运行：") + problem_ +
               QStringLiteral("。\n程序仍然启动，但不能防止同一程序被重复打开。");
    case Role::Primary:
    case Role::Secondary:
        break;
    }
    return QString();
}

bool SingleInstance::tryLock()
{
    const QString lockPath = name_.chopped(5) + QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(lockPath).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    // A socket file left by a program that crashed: nobody listens on it any more.
    QLocalServer::removeServer(name_);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(limits_.maxConnections);
    if (server->listen(name_)) {
        server_ = server;
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    } else {
        // The program runs all the same; later starts find the lock taken and say that it does
        // not answer.
        delete server;
    }
    return true;
}

SingleInstance::Role SingleInstance::askRunning(const QString &programFolder, int timeoutMs)
{
    const QString name = serverName(programFolder);
    return name.isEmpty() ? Role::Primary : askByName(name, timeoutMs);
}

SingleInstance::Role SingleInstance::askByName(const QString &name, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 1))))
        return Role::Primary; // nobody listens (yet, or any more)
    // Only this user's program may be told to come to the front, or answer for it.
    if (!peerIsCurrentUser(socket.socketDescriptor()))
        return Role::NoAnswer;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1))))
        return Role::NoAnswer;
    QByteArray reply;
    while (!reply.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1))))
            break;
        reply += socket.read(kAnswer.size());
    }
    return reply.startsWith(kAnswer.trimmed()) ? Role::Secondary : Role::NoAnswer;
}

SingleInstance::Role SingleInstance::start(int timeoutMs)
{
    if (name_.isEmpty()) {
        privateFolder(&problem_);
        return Role::Unavailable;
    }
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (tryLock()) {
            trace(QStringLiteral("primary"));
            return Role::Primary;
        }
        const Role role = askByName(name_, int(qMax<qint64>(deadline.remainingTime(), 1)));
        if (role != Role::Primary)
            return role;
        // The lock is taken but nobody listens: the running program is starting or ending
        // right now. Look again within the same bounded time.
        if (deadline.hasExpired())
            return tryLock() ? Role::Primary : Role::NoAnswer;
        QThread::msleep(20);
    }
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        const int open = int(server_->findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly)
                                 .size()); // this one included
        if (open > limits_.maxConnections || !peerIsCurrentUser(socket->socketDescriptor())) {
            drop(socket);
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket *socket)
{
    // Whatever a peer sends beyond one request stays in the kernel, not in this process.
    socket->setReadBufferSize(limits_.maxRequestBytes);
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] { drop(socket); });
    idle->start(limits_.idleMs);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::errorOccurred, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() >= limits_.maxRequestBytes)
                drop(socket);
            return;
        }
        const QByteArray line = socket->readLine(limits_.maxRequestBytes + 1);
        if (line != kActivate) {
            drop(socket);
            return;
        }
        const QString shown = handler_ ? handler_() : QString();
        trace(QStringLiteral("activated ") + shown);
        socket->write(kAnswer);
        socket->flush();
        socket->disconnectFromServer();
    });
}

} // namespace vorda
