// Connecting to the SQLite file setting.ini names: a file of another program, or one without
// tables, is refused and left exactly as it was (never switched to the write-ahead log); the
// program's own database is used with the write-ahead log.

#include "base/Connection.h"
#include "base/DataModule.h"
#include "base/Db.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vorda;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Connection, OnlyTheProgramsOwnSqliteFileIsSwitchedToTheWriteAheadLog)
{
    QTemporaryDir dir;
    struct Case {
        const char *file;
        const char *statement; // what makes the file; none: an empty file
        bool ours;
    };
    const Case cases[] = {
        {"other.db", "create table notes(id integer, text varchar(20))", false},
        {"empty.db", nullptr, false},
        {"tableless.db", "pragma user_version = 7", false},
        {"ours.db", "create table cqsalebill(FInterID integer)", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QLatin1String(c.file));
        if (c.statement) {
            auto maker = Db::openSqliteFile(path, false);
            maker->exec(QString::fromLatin1(c.statement));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QByteArray before = bytesOf(path);

        TfrmData data;
        DatabaseLocation where;
        where.description = path;
        QString detail;
        EXPECT_EQ(ConnectDatabase(data, where, &detail), c.ours) << detail.toStdString();
        if (c.ours) {
            EXPECT_EQ(data.db().scalarText(QStringLiteral("pragma journal_mode")),
                      QStringLiteral("wal"));
            continue;
        }
        EXPECT_TRUE(detail.contains(QStringLiteral("不是本系统的数据库"))) << detail.toStdString();
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    }
}

} // namespace
