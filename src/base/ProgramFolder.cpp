/*
 * Finds the program folder (VORDA_HOME, or else the executable's folder) as an absolute path
 * ending in "/", and builds and creates the working subfolders beneath it.
 */
#include "base/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace vorda {

QString ProgramFolder()
{
    QString dir = qEnvironmentVariable("VORDA_HOME");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    dir = QDir(dir).absolutePath();
    // Callers append subfolder names straight after this path, so the slash is added here once and
    // never doubled.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString ProgramSubfolder(const QString &sub)
{
    const QString path = ProgramFolder() + sub + QLatin1Char('/');
    QDir().mkpath(path);
    return path;
}

void EnsureWorkingFolders()
{
    for (const char *sub : {"data", "template", "gif", "tmp", "plugins", "skin", "resource"})
        ProgramSubfolder(QString::fromLatin1(sub));
}

} // namespace vorda
