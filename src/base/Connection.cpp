#include "base/Connection.h"

#include "base/Ini.h"
#include "base/ProgramFolder.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace vorda {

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
    where.problem = SettingIniProblem();
    if (!where.problem.isEmpty())
        return where;
    if (ReadIniString(IniKeys::NetType) == QLatin1String("1")) {
        where.description = BuiltInDatabasePath();
        where.builtIn = true;
        return where;
    }
    const QString path = ReadIniString(IniKeys::DataPath);
    if (Db::isPostgresDescription(path)) {
        // A password in setting.ini would sit there in the clear for anyone who can read the
        // program folder; it is dropped so that libpq falls back to PGPASSWORD or the password
        // file.
        where.description = DescriptionWithoutPassword(path);
        where.postgres = true;
    } else {
        where.description = path;
    }
    return where;
}

bool ConnectDatabase(TfrmData &data, const DatabaseLocation &where, QString *detail)
{
    data.close();
    data.DBFilePath.clear();
    data.DBFolder.clear();
    data.ConnString.clear();

    try {
        if (!where.problem.isEmpty())
            throw DbError(QStringLiteral("setting.ini"), where.problem);
        std::unique_ptr<Db> db;
        if (where.postgres) {
            db = Db::openPostgres(where.description);
        } else {
            // Opening a missing SQLite file would quietly create an empty database.
            if (where.description.isEmpty() || !QFileInfo(where.description).isFile())
                throw DbError(QStringLiteral("open ") + where.description,
                              QStringLiteral("no database file"));
            // Recognised before anything in it changes: a file of another program (or one
            // without tables) is left exactly as it is, never switched to the write-ahead log.
            db = Db::openSqliteFileAsFound(where.description);
            if (db->tableNames()
                    .filter(QRegularExpression(QStringLiteral("^(cqsalebill|cqproduct)$"),
                                               QRegularExpression::CaseInsensitiveOption))
                    .isEmpty())
                throw DbError(
                    QStringLiteral("open ") + where.description,
                    QStringLiteral("该文件不是本系统的数据库（其中没有本系统的表），程序"
                                   "没有改动它。请在 setting.ini 中指定本系统的数据库。"));
            db->useWriteAheadLog();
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

bool ConnectDatabase(TfrmData &data, QString *detail)
{
    return ConnectDatabase(data, LocateDatabase(), detail);
}

} // namespace vorda
