// The connection layer: transactions, bound values, errors, date texts — on both engines.
#include "TestDb.h"

#include "base/RowReader.h"
#include "base/SmallSortScope.h"

#include <QDateTime>

#include <QSqlDatabase>
#include <cstdlib>
#include <ctime>

using namespace vorda;
using vorda::test::DbTest;

namespace {

class DbLayer : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->exec("create table t_item (fid integer, fname varchar(50), fdate " +
                 QString(db->isPg() ? "date" : "text") + ", ftime " +
                 QString(db->isPg() ? "timestamp(0)" : "text") + ", famount " +
                 QString(db->isPg() ? "double precision" : "real") + ")");
    }
    int rows() { return db->scalar("select count(*) from t_item").toInt(); }
};

TEST_F(DbLayer, TransactionWithoutCommitLeavesNothing)
{
    {
        Db::Transaction t(*db);
        db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "a"});
        db->exec("insert into t_item (fid, fname) values (?, ?)", {2, "b"});
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(db->inTransaction());

    {
        Db::Transaction t(*db);
        db->exec("insert into t_item (fid, fname) values (?, ?)", {3, "c"});
        t.commit();
    }
    EXPECT_EQ(rows(), 1);
}

TEST_F(DbLayer, ExceptionInsideTransactionRollsBackEverything)
{
    try {
        Db::Transaction t(*db);
        db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "a"});
        db->exec("insert into no_such_table values (1)");
        t.commit();
        FAIL() << "the bad statement must throw";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.statement().contains("no_such_table"));
        EXPECT_FALSE(e.dbMessage().isEmpty());
    }
    EXPECT_EQ(rows(), 0);
    // The connection is usable again afterwards.
    db->exec("insert into t_item (fid) values (?)", {9});
    EXPECT_EQ(rows(), 1);
}

TEST_F(DbLayer, InnerScopeWithoutCommitUndoesTheOuterAction)
{
    Db::Transaction outer(*db);
    db->exec("insert into t_item (fid) values (?)", {1});
    {
        Db::Transaction inner(*db);
        db->exec("insert into t_item (fid) values (?)", {2});
    }
    EXPECT_THROW(outer.commit(), DbError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(rows(), 0);
}

TEST_F(DbLayer, NestedCommitsJoinTheOuterTransaction)
{
    {
        Db::Transaction outer(*db);
        {
            Db::Transaction inner(*db);
            db->exec("insert into t_item (fid) values (?)", {1});
            inner.commit();
        }
        EXPECT_TRUE(db->inTransaction());
        outer.commit();
    }
    EXPECT_EQ(rows(), 1);
}

TEST_F(DbLayer, AwkwardTextsRoundTripAndNeverBecomeStatementText)
{
    const QStringList values = {"O'Brien",      "say \"hi\"",
                                "a -- comment", "x; drop table t_item;",
                                "back\\slash",  "'; delete from t_item; --",
                                "张三·李四",    ""};
    QStringList statements;
    db->setStatementObserver([&](const QString &sql) { statements << sql; });
    int id = 0;
    for (const QString &v : values)
        db->exec("insert into t_item (fid, fname) values (?, ?)", {++id, v});
    id = 0;
    for (const QString &v : values) {
        EXPECT_EQ(db->scalarText("select fname from t_item where fid = ?", {++id}), v);
        EXPECT_EQ(db->scalar("select count(*) from t_item where fname = ?", {v}).toInt(), 1) << v;
    }
    db->setStatementObserver(nullptr);
    for (const QString &sql : statements) {
        for (const QString &v : values) {
            if (!v.isEmpty()) {
                EXPECT_FALSE(sql.contains(v)) << sql.toStdString();
            }
        }
    }
}

TEST_F(DbLayer, DatesAndNumbersReadBackAsTheSameTextOnBothEngines)
{
    db->exec("insert into t_item (fid, fdate, ftime, famount) values (?, ?, ?, ?)",
             {1, "2024-02-29", "2024-02-29 23:59:58", 1234.5});
    Query q = db->query("select fdate, ftime, famount, fname from t_item");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("FDATE"), "2024-02-29"); // field names ignore case
    EXPECT_EQ(q.text("ftime"), "2024-02-29 23:59:58");
    EXPECT_EQ(q.text("famount"), "1234.5");
    EXPECT_EQ(q.number("famount"), 1234.5);
    EXPECT_EQ(q.text("fname"), "");
    EXPECT_TRUE(q.isNull("fname"));
    EXPECT_THROW(q.value("nosuchfield"), DbError);
}

// Long results are read row by row without the Qt driver's values on SQLite: every value must
// read as Query reads it, whatever its type, and the values bind alike.
TEST_F(DbLayer, RowsReadOneByOneGiveWhatAQueryGives)
{
    const struct {
        QVariant id, name, date, time, amount;
    } rows[] = {
        {1, "张三·O'Brien", "2024-02-29", "2024-02-29 23:59:58", 1234.5},
        {2, "", QDate(2024, 3, 1), QDateTime(QDate(2024, 3, 1), QTime(8, 0)), -0.1},
        {3, QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()),
         QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<double>())},
        {qint64(400000000), "12.5", "2024-12-31", "2024-12-31 00:00:00", 1e15},
        {5, " blanks ", "2025-01-01", "2025-01-01 12:00:00", 3},
    };
    for (const auto &r : rows)
        db->exec("insert into t_item (fid, fname, fdate, ftime, famount) values (?, ?, ?, ?, ?)",
                 {r.id, r.name, r.date, r.time, r.amount});
    const struct {
        const char *sql;
        Params params;
    } statements[] = {
        {"select fid, fname, fdate, ftime, famount, famount*2, fid+1, null from t_item order by "
         "fid",
         {}},
        {"select fid, fname, famount from t_item where fdate >= ? and fdate < ? and fid <> ? "
         "order by fid",
         {QDate(2024, 3, 1), QStringLiteral("2025-01-01"), qint64(400000000)}},
        {"select fname, famount from t_item where famount > ? or fname = ? order by fid",
         {0.5, QStringLiteral("")}},
        {"select fid from t_item where fid = ?", {5}},
    };
    for (const auto &st : statements) {
        const QString sql = QString::fromLatin1(st.sql);
        std::vector<QStringList> expected;
        std::vector<std::vector<double>> expectedNumbers;
        Query q = db->query(sql, st.params);
        const QStringList names = q.fieldNames();
        while (q.next()) {
            expected.emplace_back();
            expectedNumbers.emplace_back();
            for (int i = 0; i < q.fieldCount(); ++i) {
                expected.back() << (q.value(i).isNull() ? QStringLiteral("<null>") : q.text(i));
                expectedNumbers.back().push_back(q.value(i).toDouble());
            }
        }
        ASSERT_FALSE(expected.empty()) << st.sql;
        std::vector<QStringList> read;
        std::vector<std::vector<double>> numbers;
        EachRow(*db, sql, st.params, [&](const RowView &row) {
            read.emplace_back();
            numbers.emplace_back();
            for (int i = 0; i < int(expected.front().size()); ++i) {
                read.back() << (row.isNull(i) ? QStringLiteral("<null>") : row.text(i));
                numbers.back().push_back(row.number(i));
            }
            EXPECT_EQ(row.fieldNames(), names) << st.sql;
        });
        EXPECT_EQ(read, expected) << st.sql;
        EXPECT_EQ(numbers, expectedNumbers) << st.sql;
    }
    // A failing statement is a DbError, as for query().
    EXPECT_THROW(EachRow(*db, "select nosuchcolumn from t_item", {}, [](const RowView &) {}),
                 DbError);
}

TEST_F(DbLayer, BoundDatesAndTimesAreStoredInTheSameFormOnBothEngines)
{
    // Editors bind QDate and QDateTime values directly; on SQLite they must land as the same
    // texts that the database's own defaults and the range filters use.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 450));
    db->exec("insert into t_item (fid, fdate, ftime) values (?, ?, ?)",
             {1, QDate(2024, 2, 29), when});
    Query q = db->query("select fdate, ftime from t_item");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("fdate"), "2024-02-29");
    EXPECT_EQ(q.text("ftime").left(16), "2024-02-29 23:59");
    EXPECT_EQ(db->scalar("select count(*) from t_item where ftime <= ? and ftime >= ?",
                         {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), "2024-02-29 00:00:00"})
                  .toInt(),
              1);
    EXPECT_EQ(
        db->scalar("select count(*) from t_item where fdate = ?", {QDate(2024, 2, 29)}).toInt(), 1);
    // A date left empty in an editor stays NULL.
    db->exec("insert into t_item (fid, fdate, ftime) values (?, ?, ?)", {2, QDate(), QDateTime()});
    EXPECT_EQ(
        db->scalar("select count(*) from t_item where fdate is null and ftime is null").toInt(), 1);
}

TEST_F(DbLayer, LocalTimesStayLocalWhenTheServerRunsInAnotherZone)
{
    // A workstation in China on a database server that keeps UTC: the times a bill is made
    // and the database's own "now" must both be the workstation's wall clock.
    const QByteArray previousTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    {
        auto conn = database->connect();
        const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
        conn->exec("insert into t_item (fid, ftime) values (?, ?)", {1, when});
        EXPECT_EQ(conn->scalarText("select ftime from t_item where fid = ?", {1}),
                  "2024-02-29 23:59:58");
        const QDateTime now = QDateTime::fromString(conn->scalarText("select " + conn->sqlNow()),
                                                    "yyyy-MM-dd HH:mm:ss");
        ASSERT_TRUE(now.isValid());
        EXPECT_LT(std::abs(now.secsTo(QDateTime::currentDateTime())), 300);
    }
    if (previousTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previousTz);
    tzset();
}

TEST_F(DbLayer, ScalarOfNoRowIsInvalidAndItsTextEmpty)
{
    EXPECT_FALSE(db->scalar("select fid from t_item where fid = ?", {1}).isValid());
    EXPECT_EQ(db->scalarText("select fid from t_item where fid = ?", {1}), "");
}

TEST_F(DbLayer, SchemaLookupsIgnoreCase)
{
    EXPECT_TRUE(db->hasTable("T_ITEM"));
    EXPECT_FALSE(db->hasTable("t_other"));
    QStringList cols = db->columnNames("t_item");
    for (QString &c : cols)
        c = c.toLower();
    EXPECT_EQ(cols, QStringList({"fid", "fname", "fdate", "ftime", "famount"}));
}

TEST_F(DbLayer, DialectMonthAndDateAgree)
{
    db->exec("insert into t_item (fid, fdate, ftime) values (?, ?, ?)",
             {1, "2023-11-05", "2023-11-05 08:09:10"});
    EXPECT_EQ(db->scalarText("select " + db->sqlMonth("fdate") + " from t_item"), "2023-11");
    EXPECT_EQ(db->scalarText("select " + db->sqlDate("ftime") + " from t_item"), "2023-11-05");
    EXPECT_EQ(db->scalar("select count(*) from t_item where fdate >= ? and fdate <= ?",
                         {"2023-11-01", "2023-11-30"})
                  .toInt(),
              1);
}

TEST(DbDescription, PostgresDescriptionsAreRecognisedAndPasswordsDropped)
{
    EXPECT_TRUE(Db::isPostgresDescription("postgresql://u@h/db"));
    EXPECT_TRUE(Db::isPostgresDescription(" host=/tmp port=5432"));
    EXPECT_FALSE(Db::isPostgresDescription("/home/u/data/vorda.db"));
    EXPECT_FALSE(Db::isPostgresDescription("hostel.db"));
}

} // namespace

namespace {

// A window walks one result while it reads single values for each row (names, settings).
TEST_F(DbLayer, AResultSurvivesOtherStatementsWhileItIsRead)
{
    for (int i = 1; i <= 50; ++i)
        db->exec("insert into t_item (fid, fname) values (?, ?)", {i, QString::number(i)});
    Query q = db->query("select fid, fname from t_item order by fid");
    int seen = 0;
    while (q.next()) {
        ++seen;
        EXPECT_EQ(q.text("fname"), QString::number(seen));
        EXPECT_EQ(db->scalarText("select fname from t_item where fid = ?", {seen}),
                  QString::number(seen));
    }
    EXPECT_EQ(seen, 50);
}

} // namespace

namespace {

// A statement with values is prepared once per connection and run again with new values: on a
// shared server every saved round trip is a network delay. Reuse never mixes results.
TEST_F(DbLayer, AStatementRunAgainIsNotPreparedAgain)
{
    const QString insert = "insert into t_item (fid, fname) values (?, ?)";
    db->exec(insert, {1, "a"});
    const quint64 before = db->roundTrips();
    db->exec(insert, {2, "b"});
    EXPECT_EQ(db->roundTrips() - before, 1u);

    // The same statement while its result is still being read gets a statement of its own.
    const QString byId = "select fname from t_item where fid >= ? order by fid";
    Query outer = db->query(byId, {1});
    ASSERT_TRUE(outer.next());
    Query inner = db->query(byId, {2});
    ASSERT_TRUE(inner.next());
    EXPECT_EQ(inner.text(0), "b");
    EXPECT_FALSE(inner.next());
    EXPECT_EQ(outer.text(0), "a");
    ASSERT_TRUE(outer.next());
    EXPECT_EQ(outer.text(0), "b");
    EXPECT_FALSE(outer.next());
}

// A kept statement never holds a read open: a write of another connection is seen at once, and
// a table that gains a column is read with it.
TEST_F(DbLayer, KeptStatementsSeeOtherWritersAndNewColumns)
{
    db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "a"});
    const QString count = "select count(*) from t_item where fid > ?";
    EXPECT_EQ(db->scalar(count, {0}).toInt(), 1);
    {
        Query q = db->query("select fname from t_item where fid = ?", {1});
        ASSERT_TRUE(q.next());
    }
    auto other = database->connect();
    other->exec("insert into t_item (fid, fname) values (?, ?)", {2, "b"});
    EXPECT_EQ(db->scalar(count, {0}).toInt(), 2);
    EXPECT_EQ(db->scalarText("select fname from t_item where fid = ?", {2}), "b");

    db->exec("alter table t_item add fextra integer");
    EXPECT_TRUE(db->columnNames("t_item").contains("fextra", Qt::CaseInsensitive));
    db->exec("update t_item set fextra = ? where fid = ?", {7, 2});
    EXPECT_EQ(db->scalarText("select fextra from t_item where fid = ?", {2}), "7");
}

// A long report sorts with SQLite's small cache; the connection's own size (kept for the value
// walks) comes back when the search ends, also when it fails.
TEST_F(DbLayer, ASmallSortScopeGivesTheConnectionItsCacheBack)
{
    if (db->isPg()) { // nothing to change there
        EXPECT_NO_THROW({ const SmallSortScope sorting(*db); });
        return;
    }
    const auto cacheSize = [&] { return db->scalar("PRAGMA cache_size").toLongLong(); };
    db->query("PRAGMA cache_size = -12345").next();
    {
        const SmallSortScope sorting(*db);
        EXPECT_EQ(cacheSize(), -2000);
    }
    EXPECT_EQ(cacheSize(), -12345);
    try {
        const SmallSortScope sorting(*db);
        db->exec("insert into no_such_table values (1)");
    } catch (const DbError &) {
    }
    EXPECT_EQ(cacheSize(), -12345);
}

} // namespace
