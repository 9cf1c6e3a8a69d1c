#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vorda {

namespace {

const QByteArray kActivate = QByteArrayLiteral("ACTIVATE\n");
const QByteArray kAnswer = QByteArrayLiteral("OK\n");

QString currentUserKey()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QObject *parent)
    : QObject(parent), name_(serverName(programFolder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &programFolder)
{
    QString folder = QDir(programFolder).canonicalPath();
    if (folder.isEmpty())
        folder = QDir(programFolder).absolutePath();
    const QByteArray digest =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("vorda-%1-%2-%3")
        .arg(QLatin1String(kInstanceGuid), currentUserKey(), QString::fromLatin1(digest));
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

bool SingleInstance::tryListen()
{
    auto *server = new QLocalServer(this);
#ifdef Q_OS_LINUX
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
#else
    server->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    if (!server->listen(name_)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

SingleInstance::Role SingleInstance::askRunning(const QString &programFolder, int timeoutMs)
{
    return askByName(serverName(programFolder), timeoutMs);
}

SingleInstance::Role SingleInstance::askByName(const QString &name, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
#ifdef Q_OS_LINUX
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Role::Primary; // nobody listens after all
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Role::NoAnswer;
    QByteArray reply;
    while (!reply.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        reply += socket.readAll();
    }
    return reply.startsWith(kAnswer.trimmed()) ? Role::Secondary : Role::NoAnswer;
}

SingleInstance::Role SingleInstance::start(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (tryListen()) {
            trace(QStringLiteral("primary"));
            return Role::Primary;
        }
        const Role role = askByName(name_, int(qMax<qint64>(deadline.remainingTime(), 1)));
        if (role != Role::Primary)
            return role;
            // The name was taken but nobody answered the connection: the running program is
            // ending right now. Try again to take its place, within the same bounded time.
#ifndef Q_OS_LINUX
        QLocalServer::removeServer(name_);
#endif
        if (deadline.hasExpired())
            return tryListen() ? Role::Primary : Role::NoAnswer;
        QThread::msleep(20);
    }
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line != kActivate) {
                socket->disconnectFromServer();
                return;
            }
            const QString shown = handler_ ? handler_() : QString();
            trace(QStringLiteral("activated ") + shown);
            socket->write(kAnswer);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

} // namespace vorda
