#include "base/Connection.h"

#include "base/Ini.h"
#include "base/ProgramFolder.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace vorda {

namespace {

// A password in setting.ini would sit there in the clear for anyone who can read the program
// folder; it is dropped so that libpq falls back to PGPASSWORD or the password file.
QString withoutPassword(const QString &description)
{
    const QString d = description.trimmed();
    if (d.startsWith(QLatin1String("postgresql://")) ||
        d.startsWith(QLatin1String("postgres://"))) {
        QUrl url(d);
        url.setPassword(QString());
        QUrlQuery query(url);
        query.removeAllQueryItems(QStringLiteral("password"));
        url.setQuery(query);
        return url.toString();
    }
    QString out = d;
    static const QRegularExpression keyword(
        QStringLiteral("(^|\\s)password\\s*=\\s*('([^'\\\\]|\\\\.)*'|\\S*)"));
    out.replace(keyword, QStringLiteral("\\1"));
    return out.simplified();
}

void removeSqliteFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Creates the built-in database under a temporary name and moves it into place only when it is
// complete, so a failed or interrupted creation never leaves a half-made file behind that the
// next start would take for the real one.
void createBuiltInDatabase(const QString &path)
{
    const QString building =
        path + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    removeSqliteFiles(building);
    try {
        auto db = Db::openSqliteFile(building);
        CreateDatabase(*db);
    } catch (...) {
        removeSqliteFiles(building);
        throw;
    }
    // Closing checkpoints the write-ahead log into the file itself.
    if (!QFile::rename(building, path)) {
        removeSqliteFiles(building);
        // Another instance may have finished first; its file is as good as ours.
        if (!QFileInfo(path).isFile())
            throw DbError(QStringLiteral("create ") + path,
                          QStringLiteral("the database file could not be put in place"));
    }
}

} // namespace

QString BuiltInDatabasePath()
{
    return ProgramFolder() + QStringLiteral("data/vorda.db");
}

QString DatabaseFolderOf(const QString &filePath)
{
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : filePath.left(slash + 1);
}

DatabaseLocation LocateDatabase()
{
    DatabaseLocation where;
    if (ReadIniString(IniKeys::NetType) == QLatin1String("1")) {
        where.description = BuiltInDatabasePath();
        where.builtIn = true;
        return where;
    }
    const QString path = ReadIniString(IniKeys::DataPath);
    if (Db::isPostgresDescription(path)) {
        where.description = withoutPassword(path);
        where.postgres = true;
    } else {
        where.description = path;
    }
    return where;
}

bool ConnectDatabase(TfrmData &data, QString *detail)
{
    data.close();
    data.DBFilePath.clear();
    data.DBFolder.clear();
    data.ConnString.clear();

    const DatabaseLocation where = LocateDatabase();
    try {
        std::unique_ptr<Db> db;
        if (where.postgres) {
            db = Db::openPostgres(where.description);
        } else {
            if (where.builtIn && !QFileInfo::exists(where.description)) {
                QDir().mkpath(DatabaseFolderOf(where.description));
                createBuiltInDatabase(where.description);
            }
            // Opening a missing SQLite file would quietly create an empty database.
            if (where.description.isEmpty() || !QFileInfo(where.description).isFile())
                throw DbError(QStringLiteral("open ") + where.description,
                              QStringLiteral("no database file"));
            db = Db::openSqliteFile(where.description);
            data.DBFilePath = where.description;
            data.DBFolder = DatabaseFolderOf(where.description);
        }
        data.ConnString = db->description();
        data.setConnection(std::move(db));
        return true;
    } catch (const std::exception &e) {
        if (detail) {
            const auto *dbError = dynamic_cast<const DbError *>(&e);
            *detail = dbError ? dbError->dbMessage() : QString::fromUtf8(e.what());
        }
        data.close();
        data.DBFilePath.clear();
        data.DBFolder.clear();
        data.ConnString.clear();
        return false;
    }
}

} // namespace vorda
