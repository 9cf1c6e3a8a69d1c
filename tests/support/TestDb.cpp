#include "TestDb.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>

namespace vorda::test {

namespace {

QAtomicInt databaseCounter;

QString serverDescription()
{
    const QString d = qEnvironmentVariable("VORDA_TEST_PG");
    if (d.isEmpty())
        throw std::runtime_error("VORDA_TEST_ENGINE=pg needs VORDA_TEST_PG (scripts/test sets it)");
    return d;
}

QString withDbName(const QString &server, const QString &name)
{
    // A later dbname= overrides an earlier one in a libpq keyword string.
    return server + QStringLiteral(" dbname=") + name;
}

} // namespace

bool testingPostgres()
{
    return qEnvironmentVariable("VORDA_TEST_ENGINE") == QLatin1String("pg");
}

TestDatabase::TestDatabase()
{
    if (testingPostgres()) {
        pgName_ = QStringLiteral("vt_%1_%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(databaseCounter.fetchAndAddRelaxed(1));
        auto admin = Db::openPostgres(serverDescription());
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName_);
        admin->exec(QStringLiteral("CREATE DATABASE ") + pgName_ +
                    QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'"));
        description_ = withDbName(serverDescription(), pgName_);
    } else {
        description_ = QDir(dir_.path()).filePath(QStringLiteral("test.db"));
    }
}

TestDatabase::~TestDatabase()
{
    if (pgName_.isEmpty())
        return;
    try {
        auto admin = Db::openPostgres(serverDescription());
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName_ +
                    QStringLiteral(" WITH (FORCE)"));
    } catch (const std::exception &) {
        // A left-over database dies with the throw-away cluster.
    }
}

std::unique_ptr<Db> TestDatabase::connect() const
{
    return Db::open(description_);
}

TempProgramFolder::TempProgramFolder()
    : previous_(qgetenv("VORDA_HOME")), hadPrevious_(qEnvironmentVariableIsSet("VORDA_HOME"))
{
    qputenv("VORDA_HOME", dir_.path().toUtf8());
}

TempProgramFolder::~TempProgramFolder()
{
    if (hadPrevious_)
        qputenv("VORDA_HOME", previous_);
    else
        qunsetenv("VORDA_HOME");
}

QString TempProgramFolder::path() const
{
    return dir_.path() + QLatin1Char('/');
}

void DbTest::SetUp()
{
    database = std::make_unique<TestDatabase>();
    db = database->connect();
}

void DbTest::TearDown()
{
    db.reset();
    database.reset();
}

} // namespace vorda::test

#include "db/Schema.h"

namespace vorda::test {

void SchemaDbTest::SetUp()
{
    DbTest::SetUp();
    CreateDatabase(*db);
}

} // namespace vorda::test
