/*
 * Copies pictures between the cq_doc_photo table and working files in the gif subfolder, matching
 * names without regard to case. Loading writes a row's content to its working file through a
 * QSaveFile. Storing locks the table, creates the row if no name matches, then fills its content
 * from the working file, all in one transaction. Both refuse names that are not plain file names.
 * A static initializer registers LoadCompanyLogo as the company-logo loader.
 */
#include "base/Pictures.h"

#include "base/ProgramFolder.h"
#include "base/SysParas.h"

#include <QFile>
#include <QSaveFile>

namespace vorda {

namespace {

// Both load and store find rows with this query, so "comlogo.GIF" finds "COMLOGO.gif".
const char *const kSelectPhoto =
    "select FName, FContent from cq_doc_photo where upper(FName)=upper(?)";

// LoadSysParas ends by writing the company logo: the picture routines provide it.
const bool logoLoaderInstalled = [] {
    SetCompanyLogoLoader(&LoadCompanyLogo);
    return true;
}();

} // namespace

bool IsPlainPhotoName(const QString &name)
{
    // Trimming first means " .. " is refused like "..". Refusing slashes, backslashes and NUL
    // keeps PhotoWorkingPath inside the gif folder.
    const QString n = name.trimmed();
    return !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..") &&
           !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) && !n.contains(QChar(0));
}

QString PhotoWorkingPath(const QString &name)
{
    return ProgramSubfolder(QStringLiteral("gif")) + name;
}

PhotoLoad LoadPhotoToFile(Db &db, const QString &name)
{
    // Naming the variable here ties this file's static initializer to any caller of
    // LoadPhotoToFile.
    Q_UNUSED(logoLoaderInstalled);
    if (!IsPlainPhotoName(name))
        return PhotoLoad::Failed;
    try {
        Query q = db.query(QLatin1String(kSelectPhoto), {name});
        // No row and a NULL content both give Missing, and nothing is written.
        if (!q.next() || q.isNull(QStringLiteral("FContent")))
            return PhotoLoad::Missing;
        const QByteArray content = q.value(QStringLiteral("FContent")).toByteArray();
        const QString path = PhotoWorkingPath(name);
        QFile::remove(path);
        // QSaveFile replaces the path only on commit, so a short write leaves no partial file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
            !file.commit())
            return PhotoLoad::Failed;
        return PhotoLoad::Written;
    } catch (const std::exception &) {
        return PhotoLoad::Failed;
    }
}

void LoadCompanyLogo(Db &db)
{
    LoadPhotoToFile(db, QStringLiteral("COMLOGO.gif"));
}

bool StorePhotoFromFile(Db &db, const QString &name)
{
    if (!IsPlainPhotoName(name))
        return false;
    try {
        Db::Transaction t(db);
        // Locking before the lookup means two stores of one name cannot both insert it.
        db.lockTable(QStringLiteral("cq_doc_photo"));
        Query q = db.query(QLatin1String(kSelectPhoto), {name});
        if (!q.next())
            db.exec(QStringLiteral("insert into cq_doc_photo (FName) values (?)"), {name});
        QFile file(PhotoWorkingPath(name));
        // Without a working file the row is still created empty and true is returned.
        if (file.exists()) {
            // Returning here skips commit, so the transaction is not committed.
            if (!file.open(QIODevice::ReadOnly))
                return false;
            db.exec(
                QStringLiteral("update cq_doc_photo set FContent=? where upper(FName)=upper(?)"),
                {file.readAll(), name});
        }
        t.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace vorda
