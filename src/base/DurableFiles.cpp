#include "base/DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vorda {

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

} // namespace

bool SyncPath(const QString &path, bool folder)
{
    const int fd =
        ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool RenameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray a = nativePath(from);
    const QByteArray b = nativePath(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without renameat2: a hard link is made only when the name is free.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    ::unlink(a.constData());
    return true;
}

bool RenameReplacing(const QString &from, const QString &to)
{
    return ::rename(nativePath(from).constData(), nativePath(to).constData()) == 0;
}

void RemoveWithJournals(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

QString WriteFileDurably(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    // The name of its own carries the process id: two programs writing the same file never
    // write into one temporary file.
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                         QStringLiteral(".%1.tmp").arg(::getpid());
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return path + QStringLiteral("：") + file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.close();
        QFile::remove(temp);
        return path + QStringLiteral("：") + why;
    }
    file.close();
    if (!SyncPath(temp, false) || !RenameReplacing(temp, path)) {
        const int error = errno;
        QFile::remove(temp);
        return path + QStringLiteral("：") + SystemErrorText(error);
    }
    // The rename is done; a folder that cannot be flushed only costs durability on power loss.
    SyncPath(info.absolutePath(), true);
    return QString();
}

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

} // namespace vorda
