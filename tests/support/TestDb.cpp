#include "TestDb.h"

#include "base/Permission.h"
#include "base/SysParas.h"
#include "db/Catalogue.h"
#include "db/Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>

#include <memory>
#include <mutex>
#include <vector>

namespace vorda::test {

namespace {

QAtomicInt databaseCounter;

// Serialises the making of schema templates among all test programs on one server.
constexpr qint64 kTemplateLockKey = 0x564F5244415450; // "VORDATP"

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

// Databases of finished tests. The test's own connection has only just been closed when a test
// ends, and its server process takes a moment to go; dropping the database then would wait for
// it. They are dropped when the next test database is made, once nobody is connected, and the
// rest at the end of the program.
std::mutex pendingMutex;
std::vector<QString> &pendingDrops()
{
    static std::vector<QString> names;
    return names;
}

// The connection that creates and drops this program's databases. Connecting costs more than
// copying a database on a busy machine, so it is opened once; a connection serves only the thread
// that opened it, and a test database made on another thread gets one of its own. It is never
// closed: it ends with the program.
class AdminConnection {
public:
    AdminConnection()
    {
        static std::mutex mutex;
        static Db *shared = nullptr;
        static QThread *owner = nullptr;
        std::lock_guard<std::mutex> lock(mutex);
        if (!shared) {
            shared = Db::openPostgres(serverDescription()).release();
            owner = QThread::currentThread();
        }
        if (owner == QThread::currentThread()) {
            db_ = shared;
        } else {
            own_ = Db::openPostgres(serverDescription());
            db_ = own_.get();
        }
    }
    Db *operator->() const { return db_; }
    Db &operator*() const { return *db_; }

private:
    Db *db_ = nullptr;
    std::unique_ptr<Db> own_;
};

// What CreateDatabase builds on PostgreSQL: its statements for that engine and the rows it
// ships (read back from a copy made in memory). A template made from another build of the
// schema never matches.
QString schemaFingerprint(Db &pg)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto add = [&hash](const QString &text) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    };
    for (const TableDef &t : SchemaCatalogue()) {
        add(CreateTableSql(pg, t));
        for (const IndexDef &ix : t.indexes) {
            // An index moved to the other engine only changes what is made here.
            if (IndexOnEngine(ix, true))
                add(CreateIndexSql(t, ix));
        }
    }
    for (const ViewDef &v : SchemaViews())
        add(CreateViewSql(pg, v));

    auto shipped = Db::openSqliteMemory();
    CreateDatabase(*shipped);
    for (const TableDef &t : SchemaCatalogue()) {
        QStringList columns;
        for (const ColumnDef &c : t.columns) {
            if (!c.defaultNow) // the clock at creation is no part of the schema
                columns << c.name;
        }
        add(t.name);
        Query q = shipped->query(QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                                 QStringLiteral(" from ") + t.name);
        while (q.next()) {
            for (int i = 0; i < columns.size(); ++i)
                add(q.text(i));
        }
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// The template database with the schema on this server, made when missing.
QString postgresSchemaTemplate()
{
    static std::once_flag once;
    static QString name;
    std::call_once(once, [] {
        AdminConnection admin;
        const QString candidate = QStringLiteral("vt_schema_") + schemaFingerprint(*admin);
        admin->exec(QStringLiteral("select pg_advisory_lock(?)"), {kTemplateLockKey});
        try {
            // Marked as a template only once complete: anything else is a left-over of a test
            // program that died while making it.
            const bool ready = admin
                                   ->scalar(QStringLiteral("select count(*) from pg_database "
                                                           "where datname = ? and datistemplate"),
                                            {candidate})
                                   .toInt() > 0;
            if (!ready) {
                admin->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + candidate +
                            QStringLiteral(" WITH (FORCE)"));
                admin->exec(QStringLiteral("CREATE DATABASE ") + candidate +
                            QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'"));
                {
                    auto db = Db::openPostgres(withDbName(serverDescription(), candidate));
                    CreateDatabase(*db);
                }
                // Nobody connects to it again, so copies never wait for a session to leave.
                admin->exec(QStringLiteral("ALTER DATABASE ") + candidate +
                            QStringLiteral(" WITH ALLOW_CONNECTIONS false IS_TEMPLATE true"));
            }
        } catch (...) {
            admin->exec(QStringLiteral("select pg_advisory_unlock(?)"), {kTemplateLockKey});
            throw;
        }
        admin->exec(QStringLiteral("select pg_advisory_unlock(?)"), {kTemplateLockKey});
        name = candidate;
    });
    if (name.isEmpty())
        throw std::runtime_error("the schema template database could not be made");
    return name;
}

// Copying a small database file by file is several times faster than logging every block of it
// (the server's default since version 15), and the throw-away test clusters do not sync to disk.
QString copyStrategy(Db &admin)
{
    static const bool fileCopy =
        admin.scalar(QStringLiteral("select current_setting('server_version_num')::int")).toInt() >=
        150000;
    return fileCopy ? QStringLiteral(" STRATEGY FILE_COPY") : QString();
}

// This program's SQLite file with the schema, made on first use.
QString sqliteSchemaTemplate()
{
    static std::once_flag once;
    // Lives as long as the program and goes with it: a test run leaves nothing in the temp folder.
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    std::call_once(once, [] {
        dir = std::make_unique<QTemporaryDir>();
        const QString file = QDir(dir->path()).filePath(QStringLiteral("schema.db"));
        {
            auto db = Db::openSqliteFile(file);
            CreateDatabase(*db);
        }
        path = file;
    });
    if (path.isEmpty())
        throw std::runtime_error("the schema template file could not be made");
    return path;
}

} // namespace

bool testingPostgres()
{
    return qEnvironmentVariable("VORDA_TEST_ENGINE") == QLatin1String("pg");
}

TestDatabase::TestDatabase(Content content)
{
    if (testingPostgres()) {
        const QString source =
            content == Content::Schema ? postgresSchemaTemplate() : QStringLiteral("template0");
        pgName_ = QStringLiteral("vt_%1_%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(databaseCounter.fetchAndAddRelaxed(1));
        DropTestDatabases(false);
        AdminConnection admin;
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName_);
        admin->exec(QStringLiteral("CREATE DATABASE ") + pgName_ + QStringLiteral(" TEMPLATE ") +
                    source + QStringLiteral(" ENCODING 'UTF8'") + copyStrategy(*admin));
        description_ = withDbName(serverDescription(), pgName_);
    } else {
        description_ = QDir(dir_.path()).filePath(QStringLiteral("test.db"));
        if (content == Content::Schema && !QFile::copy(sqliteSchemaTemplate(), description_))
            throw std::runtime_error("the schema template file could not be copied");
    }
}

TestDatabase::~TestDatabase()
{
    if (pgName_.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingDrops().push_back(pgName_);
}

void DropTestDatabases(bool all)
{
    std::vector<QString> pending;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        pending.swap(pendingDrops());
    }
    if (pending.empty())
        return;
    std::vector<QString> kept;
    try {
        AdminConnection admin;
        for (const QString &name : pending) {
            if (!all && admin->scalar(QStringLiteral("select count(*) from pg_stat_activity "
                                                     "where datname = ?"),
                                      {name})
                                .toInt() > 0) {
                kept.push_back(name);
                continue;
            }
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name +
                        QStringLiteral(" WITH (FORCE)"));
        }
    } catch (const std::exception &) {
        // A left-over database dies with the throw-away cluster.
        return;
    }
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingDrops().insert(pendingDrops().end(), kept.begin(), kept.end());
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

void SchemaDbTest::SetUp()
{
    database = std::make_unique<TestDatabase>(TestDatabase::Content::Schema);
    db = database->connect();
}

void DataModuleDbTest::SetUp()
{
    SchemaDbTest::SetUp();
    data.setConnection(database->connect());
    previous_ = frmData;
    frmData = &data;
}

void DataModuleDbTest::TearDown()
{
    frmData = previous_;
    data.close();
    SchemaDbTest::TearDown();
}

void LoggedInDbTest::SetUp()
{
    DataModuleDbTest::SetUp();
    folder = std::make_unique<TempProgramFolder>();
    data.ConnString = database->description();
    data.LoginOK = true;
    SysParas = TSysParas{};
    BillParas = TBillParas{};
    InitProgramTexts();
    loginAs(QStringLiteral("系统管理员"));
}

void LoggedInDbTest::TearDown()
{
    SysParas = TSysParas{};
    BillParas = TBillParas{};
    folder.reset();
    DataModuleDbTest::TearDown();
}

void SetCurrentUser(const QString &name, const QString &id, const QString &ifAdmin)
{
    SysParas.UserName = name;
    SysParas.UserID = id;
    SysParas.IfAdmin = ifAdmin;
}

void LoggedInDbTest::loginAs(const QString &name)
{
    Query q =
        db->query(QStringLiteral("select FUserID,FIfAdmin from cq_user where FUserName=?"), {name});
    ASSERT_TRUE(q.next()) << name.toStdString();
    SetCurrentUser(name, q.text(QStringLiteral("FUserID")), q.text(QStringLiteral("FIfAdmin")));
}

} // namespace vorda::test
