#pragma once
// An empty database a benchmark makes for its own run and drops again at its end: a file in a
// temporary folder on SQLite, a database on the server of pgServer() on PostgreSQL, named after
// the benchmark and the process so that two runs never meet. Connections to it must be closed
// before it goes (declare it before the members that hold them).

#include "BenchSupport.h"

#include "base/Db.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace vorda::bench {

class ScratchDatabase {
public:
    // stem: the PostgreSQL database's name before "_<pid>"; file: the SQLite file's name.
    ScratchDatabase(EngineArg engine, const QString &stem, const QString &file)
    {
        if (engine != PostgreSQL) {
            description_ = dir_.filePath(file);
            return;
        }
        name_ = stem + QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
        auto admin = Db::openPostgres(pgServer());
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name_);
        admin->exec(QStringLiteral("CREATE DATABASE ") + name_ +
                    QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'"));
        description_ = pgServer() + QStringLiteral(" dbname=") + name_;
    }
    ~ScratchDatabase()
    {
        if (name_.isEmpty())
            return;
        try {
            Db::openPostgres(pgServer())
                ->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name_ +
                       QStringLiteral(" WITH (FORCE)"));
        } catch (const std::exception &) {
        }
    }
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    // The SQLite file's path or the PostgreSQL description, as Db::open takes it.
    const QString &description() const { return description_; }

private:
    QTemporaryDir dir_;
    QString name_; // the PostgreSQL database; empty on SQLite
    QString description_;
};

} // namespace vorda::bench
