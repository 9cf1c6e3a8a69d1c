// The connection layer: transactions, bound values, errors, date texts — on both engines.
#include "TestDb.h"

#include "LogRounds.h"
#include "base/RowReader.h"
#include "base/SmallSortScope.h"
#include "base/SqliteCheckpointer.h"
#include "base/WholeResults.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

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

    // Reads the statement through a query and row by row (as it comes, and whole as a report
    // takes it): either all fail with the same error or none does. Whether it failed.
    bool failsAlikeBothWays(const QString &sql, const Params &params = {})
    {
        std::optional<DbError> viaQuery;
        try {
            Query q = db->query(sql, params);
            while (q.next()) {
            }
        } catch (const DbError &e) {
            viaQuery = e;
        }
        bool failed = false;
        for (const bool whole : {false, true}) {
            std::optional<DbError> viaRows;
            std::optional<WholeResultScope> scope;
            if (whole)
                scope.emplace();
            try {
                EachRow(*db, sql, params, [](const RowView &) {});
            } catch (const DbError &e) {
                viaRows = e;
            }
            EXPECT_EQ(viaRows.has_value(), viaQuery.has_value()) << sql << " whole " << whole;
            if (viaQuery && viaRows) {
                EXPECT_EQ(viaRows->kind(), viaQuery->kind()) << sql;
                EXPECT_EQ(viaRows->nativeCode(), viaQuery->nativeCode()) << sql;
                // The server's lines after its message quote the statement as it was sent: a
                // statement with values in the driver's PREPARE of its own name, or as written
                // when it is read whole.
                EXPECT_EQ(viaRows->dbMessage().section(QLatin1Char('\n'), 0, 0),
                          viaQuery->dbMessage().section(QLatin1Char('\n'), 0, 0))
                    << sql;
                if (params.isEmpty()) {
                    EXPECT_EQ(viaRows->dbMessage(), viaQuery->dbMessage()) << sql;
                }
                EXPECT_EQ(viaRows->statement(), viaQuery->statement()) << sql;
            }
            failed = viaRows.has_value();
        }
        return failed;
    }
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
        // A mark within quotes is no placeholder; a null text binds NULL, an empty one ''.
        {"select fid, '?' || fname, \"fid\" from t_item where fid <> ? and fname <> '?' order "
         "by fid",
         {2}},
        {"select fid, coalesce(cast(? as text), 'none'), coalesce(cast(? as text), 'none'), "
         "coalesce(cast(? as text), 'none'), cast(? as text) from t_item where fid < ? order by "
         "fid",
         {QVariant(QMetaType::fromType<QString>()), QString(), QStringLiteral(""),
          QStringLiteral("张三"), qint64(3)}},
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
        // As the rows come, and whole as a report takes them.
        for (const bool whole : {false, true}) {
            std::optional<WholeResultScope> scope;
            if (whole)
                scope.emplace();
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
            EXPECT_EQ(read, expected) << st.sql << " whole " << whole;
            EXPECT_EQ(numbers, expectedNumbers) << st.sql << " whole " << whole;
        }
    }
    // A failing statement is a DbError, as for query().
    EXPECT_THROW(EachRow(*db, "select nosuchcolumn from t_item", {}, [](const RowView &) {}),
                 DbError);
}

// Every column type a list or report may read, with the values at the edges of its text form:
// read row by row, each value must be what the query gives (text, figure, whole number, NULL).
TEST_F(DbLayer, EveryColumnTypeReadsOneByOneAsAQueryReadsIt)
{
    const bool pg = db->isPg();
    const struct {
        const char *name, *pgType, *sqliteType;
        std::vector<QVariant> values; // one per row; the last row is all NULL
    } columns[] = {
        {"fnum",
         "numeric(40,6)",
         "NUMERIC",
         {"12345678901234.5678", "-0.0001", "123456789012345678901234567890.123456", "0.1", "2.675",
          "-1e-6"}},
        {"fbig",
         "bigint",
         "INTEGER",
         {qint64(9007199254740993), qint64(-1), qint64(0), qint64(-9223372036854775807LL - 1),
          qint64(9223372036854775807LL), qint64(42)}},
        {"fsmall", "smallint", "INTEGER", {-32768, 0, 32767, 7, -1, 100}},
        {"freal", "real", "REAL", {0.1, -3.4e38, 1.17549e-38, 16777217.0, 0.5, 3.14159}},
        {"fdbl",
         "double precision",
         "REAL",
         {0.1 + 0.2, -0.0, 1e15, 123456.789, "Infinity", "NaN"}},
        {"fflag", "boolean", "INTEGER", {true, false, true, false, true, false}},
        {"ftext", "text", "TEXT", {"张三·O'Brien", "", " blanks ", "12.5", "line\nbreak", "%_\\"}},
        {"fchar", "char(4)", "TEXT", {"ab", "", "abcd", "张三", " x", "1"}},
        {"fday",
         "date",
         "TEXT",
         {"2024-02-29", "0999-01-01", "2024-12-31", "infinity", "1900-01-01", "2100-03-01"}},
        {"fstamp",
         "timestamp",
         "TEXT",
         {"2024-02-29 23:59:58", "2024-02-29 23:59:58.999", "2024-03-01 00:00:00.5", "infinity",
          "0999-01-01 01:02:03", "2024-12-31 23:59:59.999999"}},
        {"fstamp0",
         "timestamp(0)",
         "TEXT",
         {"2024-02-29 23:59:58", "2024-01-01 00:00:00", "2024-06-30 12:00:01",
          "2024-12-31 23:59:59", "2000-01-01 00:00:00", "1999-12-31 23:59:59"}},
        {"fzoned",
         "timestamptz",
         "TEXT",
         {"2024-02-29 23:59:58+08", "2024-07-01 12:00:00-05", "2024-01-01 00:00:00.25+00",
          "2024-03-31 02:30:00+01", "2024-10-27 02:30:00+02", "2024-12-31 23:59:59Z"}},
        {"ftime",
         "time",
         "TEXT",
         {"23:59:59", "00:00:00.5", "12:34:56.789", "08:00", "23:59:59.999999", "01:02:03"}},
        {"fbytes",
         "bytea",
         "BLOB",
         {QByteArray("abc"), QByteArray(""), QByteArray("\xe5\xbc\xa0", 3), QByteArray("x\0y", 3),
          QByteArray("12"), QByteArray("\\")}},
    };
    const int valueRows = 6;
    QStringList defs, names, marks;
    for (const auto &c : columns) {
        defs << QString::fromLatin1(c.name) + QLatin1Char(' ') +
                    QString::fromLatin1(pg ? c.pgType : c.sqliteType);
        names << QString::fromLatin1(c.name);
        marks << QStringLiteral("?");
    }
    db->exec("create table t_types (fid integer, " + defs.join(", ") + ")");
    for (int r = 0; r <= valueRows; ++r) {
        Params values{r};
        for (const auto &c : columns)
            values << (r < valueRows ? c.values[size_t(r)] : QVariant());
        db->exec("insert into t_types (fid, " + names.join(", ") + ") values (?, " +
                     marks.join(", ") + ")",
                 values);
    }
    const QString cols = names.join(", ");
    const QStringList statements = {
        "select fid, " + cols + " from t_types order by fid",
        "select fid, " + cols + " from t_types where fid >= ? order by fid",
        // Computed columns: their types come from the engine, not from the table.
        "select fid+1, fbig/2, fnum*3, fdbl/3, fsmall+fbig, freal/2, null, count(*) over (), "
        "sum(fnum) over (), avg(fsmall) over (), max(fday) over (), upper(ftext)" +
            QString(pg ? ", fflag and fid > 2, fzoned - interval '1 hour'" : "") +
            " from t_types where fid >= ? order by fid",
    };
    auto figure = [](double d) { return QString::number(d, 'g', 17); };
    for (const QString &sql : statements) {
        const Params params = sql.contains('?') ? Params{0} : Params{};
        std::vector<QStringList> expected, read;
        Query q = db->query(sql, params);
        while (q.next()) {
            expected.emplace_back();
            for (int i = 0; i < q.fieldCount(); ++i)
                expected.back() << (q.value(i).isNull() ? QStringLiteral("<null>") : q.text(i))
                                << figure(q.value(i).toDouble())
                                << QString::number(q.value(i).toLongLong());
        }
        ASSERT_FALSE(expected.empty()) << qPrintable(sql);
        const int fields = int(expected.front().size()) / 3;
        // As the rows come, and whole as a report takes them.
        for (const bool whole : {false, true}) {
            std::optional<WholeResultScope> scope;
            if (whole)
                scope.emplace();
            read.clear();
            EachRow(*db, sql, params, [&](const RowView &row) {
                read.emplace_back();
                for (int i = 0; i < fields; ++i) {
                    read.back() << (row.isNull(i) ? QStringLiteral("<null>") : row.text(i))
                                << figure(row.number(i)) << QString::number(row.integer(i));
                    // Appended to a pool, after what it holds, the text is the same.
                    std::vector<char16_t> pool{u'>'};
                    row.appendText(i, pool);
                    EXPECT_EQ(QString(reinterpret_cast<const QChar *>(pool.data()),
                                      qsizetype(pool.size())),
                              QStringLiteral(">") + row.text(i))
                        << qPrintable(sql) << " column " << i;
                    // Its UTF-8 bytes decode to the same text.
                    EXPECT_EQ(QString::fromUtf8(row.textUtf8(i)), row.text(i))
                        << qPrintable(sql) << " column " << i;
                }
            });
            ASSERT_EQ(read.size(), expected.size()) << qPrintable(sql);
            for (size_t r = 0; r < read.size(); ++r)
                EXPECT_EQ(read[r], expected[r])
                    << qPrintable(sql) << " row " << r << " whole " << whole;
        }
    }
}

// Texts appended straight to a pool (UTF-16 or UTF-8) decode as the texts read one by one: Chinese
// after a Latin start, a byte order mark at the start and within, and on SQLite bytes that are no
// UTF-8 (cut short, overlong, a surrogate, beyond the last code point, a lone continuation) and
// noncharacters.
TEST_F(DbLayer, TextsAppendedToAPoolAreTheTextsReadOneByOne)
{
    const QChar bom(0xFEFF);
    const QStringList values = {"abc张三",
                                "张三abc",
                                bom + QStringLiteral("start"),
                                QStringLiteral("a") + bom + QStringLiteral("b"),
                                "",
                                "𠀋 wide",
                                "x"};
    QString sql = "select cast(? as text), cast(? as text), cast(? as text), cast(? as text), "
                  "cast(? as text), cast(? as text), cast(? as text)";
    Params params;
    for (const QString &v : values)
        params << v;
    params << QStringLiteral("ab") + bom; // a mark only after a Latin start
    sql += ", cast(? as text)";
    if (!db->isPg())
        for (const char *bytes : {"41c3", "e5bc", "ff41e5bca0", "c3a9", "c080", "e08080", "eda080",
                                  "efbfbe", "efb790", "f4908080", "f09fbfbf", "80", "41f0a08b"})
            sql += QStringLiteral(", cast(x'%1' as text)").arg(QLatin1String(bytes));
    for (int pass = 0; pass < 2; ++pass) // the first row is read through the query
        EachRow(*db, pass ? sql + " union all " + sql : sql, params + (pass ? params : Params{}),
                [&](const RowView &row) {
                    const int n = int(row.fieldNames().size());
                    for (int i = 0; i < n; ++i) {
                        std::vector<char16_t> pool{u'>'};
                        row.appendText(i, pool);
                        EXPECT_EQ(QString(reinterpret_cast<const QChar *>(pool.data()),
                                          qsizetype(pool.size())),
                                  QStringLiteral(">") + row.text(i))
                            << i;
                        EXPECT_EQ(QString::fromUtf8(row.textUtf8(i)), row.text(i)) << i;
                    }
                });
}

// Reading row by row is a read like any other: inside a transaction it sees the transaction's
// own rows and leaves the transaction open, a failed statement fails as a query fails (and
// dooms the transaction around it), and outside one it leaves none open.
TEST_F(DbLayer, RowsReadOneByOneKeepTheTransactionAndFailAsAQueryFails)
{
    db->exec("insert into t_item (fid, fname) values (?, ?)", {1, "a"});
    const struct {
        const char *sql;
        Params params;
    } failing[] = {
        {"select nosuchcolumn from t_item", {}},
        {"select fid from no_such_table", {}},
        {"select fid from t_item where", {}},
        {"select 1/(fid-fid) from t_item", {}}, // a division by zero fails on PostgreSQL only
        {"select nosuchcolumn from t_item where fid > ?", {0}},
        {"select 1/(fid-?) from t_item", {1}},
        {"select fid from t_item where fid > ?", {"not a number"}},
    };
    for (const auto &f : failing)
        failsAlikeBothWays(f.sql, f.params);
    auto names = [&] {
        QStringList seen;
        EachRow(*db, "select fname from t_item where fid > ? order by fid", {0},
                [&](const RowView &row) { seen << row.text(0); });
        return seen;
    };
    for (const bool whole : {false, true}) {
        std::optional<WholeResultScope> scope;
        if (whole)
            scope.emplace();
        Db::Transaction t(*db);
        db->exec("insert into t_item (fid, fname) values (?, ?)", {2, "b"});
        EXPECT_EQ(names(), QStringList({"a", "b"}));
        EXPECT_TRUE(db->inTransaction());
        db->exec("insert into t_item (fid, fname) values (?, ?)", {3, "c"});
        EXPECT_THROW(EachRow(*db, "select nosuchcolumn from t_item where fid > ?", {0},
                             [](const RowView &) {}),
                     DbError);
        EXPECT_THROW(t.commit(), DbError);
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(names(), QStringList({"a"}));
    // Outside a transaction nothing is left open: a write after the read is kept at once, and
    // a transaction after it starts afresh.
    db->exec("insert into t_item (fid, fname) values (?, ?)", {4, "d"});
    {
        Db::Transaction t(*db);
        db->exec("insert into t_item (fid, fname) values (?, ?)", {5, "e"});
        t.commit();
    }
    EXPECT_EQ(names(), QStringList({"a", "d", "e"}));
}

// A long read hands over every row or fails: a row that fails after many were sent fails it as
// the same statement read through a query fails, and a statement run while it reads (PostgreSQL
// then hands rows over one at a time, and the other statement takes the connection) makes it
// fail rather than end early as if the rows were all there.
TEST_F(DbLayer, ALongReadGivesEveryRowOrFailsNeverFewerRows)
{
    constexpr int kRows = 3000;
    db->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
             "insert into t_item (fid, fname) select i, 'line ' || i from n");
    ASSERT_EQ(rows(), kRows);

    // Division by zero at the 2,500th row: on PostgreSQL thousands of rows arrive before it.
    // SQLite's division by zero gives NULL.
    EXPECT_EQ(failsAlikeBothWays("select fid, 1/(fid-2500) from t_item order by fid"), db->isPg());

    // Another statement while the rows are read.
    int seen = 0;
    bool failed = false;
    try {
        EachRow(*db, "select fid, fname from t_item where fid > ? order by fid", {0},
                [&](const RowView &row) {
                    ++seen;
                    EXPECT_EQ(row.integer(0), seen);
                    if (seen == 10) {
                        EXPECT_EQ(db->scalarText("select fname from t_item where fid = ?", {7}),
                                  "line 7");
                    }
                });
    } catch (const DbError &) {
        failed = true;
    }
    EXPECT_TRUE(failed || seen == kRows) << seen << " rows";
    EXPECT_EQ(failed, db->isPg());
    // Inside a transaction the rows are fetched whole first: the other statement is harmless.
    {
        Db::Transaction t(*db);
        seen = 0;
        EachRow(*db, "select fid from t_item order by fid", {}, [&](const RowView &) {
            ++seen;
            if (seen == 10)
                db->exec("update t_item set fname = ? where fid = ?", {"changed", 7});
        });
        t.commit();
    }
    EXPECT_EQ(seen, kRows);
    // The connection serves the next read whole.
    seen = 0;
    EachRow(*db, "select fid from t_item where fid > ? order by fid", {0},
            [&](const RowView &) { ++seen; });
    EXPECT_EQ(seen, kRows);

    // A reader that keeps every row asks for the result whole: another statement while it reads
    // is harmless, and the rows read after the scope come one at a time again.
    const auto readWhileWriting = [&] {
        seen = 0;
        try {
            EachRow(*db, "select fid from t_item where fid > ? order by fid", {0},
                    [&](const RowView &row) {
                        ++seen;
                        EXPECT_EQ(row.integer(0), seen);
                        if (seen == 10)
                            db->exec("update t_item set fname = ? where fid = ?", {"again", 7});
                    });
        } catch (const DbError &) {
            return false;
        }
        return seen == kRows;
    };
    {
        const WholeResultScope whole;
        {
            const WholeResultScope nested;
        }
        EXPECT_TRUE(readWhileWriting());
    }
    EXPECT_EQ(readWhileWriting(), !db->isPg());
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

// A report's grouping runs with the server's own work memory on PostgreSQL; the session's own
// setting comes back when it ends, also when it fails, and a scope inside another leaves the
// server's setting to the outer one.
TEST_F(DbLayer, AServerWorkMemScopeGivesTheSessionItsOwnSettingBack)
{
    if (!db->isPg()) { // nothing to change there
        EXPECT_NO_THROW({ const ServerWorkMemScope memory(*db); });
        return;
    }
    const auto workMem = [&] { return db->scalarText("select current_setting('work_mem')"); };
    const auto atServersOwn = [&] {
        return db->scalar("select setting=reset_val from pg_settings where name='work_mem'")
            .toBool();
    };
    db->scalar("select set_config('work_mem', '24MB', false)");
    ASSERT_FALSE(atServersOwn()) << "the test server runs with 24MB";
    {
        const ServerWorkMemScope memory(*db);
        EXPECT_TRUE(atServersOwn());
        {
            const ServerWorkMemScope inner(*db);
            EXPECT_TRUE(atServersOwn());
        }
        EXPECT_TRUE(atServersOwn());
    }
    EXPECT_EQ(workMem(), "24MB");
    try {
        const ServerWorkMemScope memory(*db);
        db->exec("insert into no_such_table values (1)");
    } catch (const DbError &) {
    }
    EXPECT_EQ(workMem(), "24MB");
}

// A SQLite file of its own for each case on the write-ahead log beside it.
class SqliteLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::testingPostgres())
            GTEST_SKIP() << "SQLite's log";
        ASSERT_TRUE(dir.isValid());
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.db"));
};

// SQLite's log index (the "-shm" file beside a database in write-ahead mode): the frames in the
// log and how many of them have been copied into the database file.
std::pair<quint32, quint32> LogFrames(const QString &file)
{
    QFile index(file + QStringLiteral("-shm"));
    if (!index.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray head = index.read(100);
    if (head.size() < 100)
        return {0, 0};
    quint32 frames = 0, copied = 0;
    std::memcpy(&frames, head.constData() + 16, 4);  // the header's last frame
    std::memcpy(&copied, head.constData() + 96, 4); // the checkpoint's frames copied
    return {frames, copied};
}

// A commit that leaves the log long does not copy it into the file itself: that is done beside
// the writer, and then the whole log is in the file. Folding the log at once (as compaction
// does) waits for such a copy instead of giving up beside it, and closing the connection while
// one runs loses nothing.
TEST_F(SqliteLog, ALongLogIsCopiedIntoTheFileBesideTheWriter)
{
    std::unique_ptr<Db> db = Db::openSqliteFile(file);
    db->exec(QStringLiteral("create table t_bulk(v text)"));
    // Some 1,500 pages of 4 KB: over the 1,000 pages at which the log is copied.
    const auto bulk = [&] {
        Db::Transaction t(*db);
        for (int i = 0; i < 3000; ++i)
            db->exec(QStringLiteral("insert into t_bulk(v) values(?)"),
                     {QString(2000, QLatin1Char('a' + i % 26))});
        t.commit();
    };

    bulk();
    const QDeadlineTimer deadline(120000);
    for (;;) {
        const auto [frames, copied] = LogFrames(file);
        ASSERT_GE(frames, 1000u);
        if (copied == frames)
            break;
        ASSERT_FALSE(deadline.hasExpired()) << copied << " of " << frames << " frames copied";
        QThread::msleep(5);
    }

    bulk();
    db->foldLog();
    EXPECT_EQ(QFile(file + QStringLiteral("-wal")).size(), 0);

    bulk();
    db.reset();
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    db = Db::openSqliteFile(file);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from t_bulk")).toInt(), 9000);
    EXPECT_EQ(db->scalarText(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// The user versions of page 1 in the frames of the log beside `file`, in the log's order.
QList<quint32> LoggedPage1Versions(const QString &file)
{
    QFile log(file + QStringLiteral("-wal"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray w = log.readAll();
    const auto word = [&w](qsizetype at) {
        return quint32(quint8(w[at])) << 24 | quint32(quint8(w[at + 1])) << 16 |
               quint32(quint8(w[at + 2])) << 8 | quint32(quint8(w[at + 3]));
    };
    QList<quint32> versions;
    if (w.size() < 32)
        return versions;
    const qsizetype frame = 24 + qsizetype(word(8));
    for (qsizetype at = 32; at + frame <= w.size(); at += frame)
        if (word(at) == 1)
            versions << word(at + 24 + 60);
    return versions;
}

// A hand copy of the file and its log tells a log copied before the file was folded again by
// page 1 (app/Backup.cpp): every round of the log holds a page 1, also one whose changes leave
// page 1 alone, and the close folds a page 1 past every one the log held.
TEST_F(SqliteLog, EveryRoundOfTheLogHoldsAPage1AndTheCloseFoldsALaterOne)
{
    Db::openSqliteFile(file)->exec(QStringLiteral("create table t_price(v real)"));
    Db::openSqliteFile(file)->exec(QStringLiteral("insert into t_price(v) values(10)"));
    const auto userVersion = [this] {
        return Db::openSqliteFile(file, false)
            ->scalar(QStringLiteral("PRAGMA user_version"))
            .toUInt();
    };
    const quint32 before = userVersion();

    std::unique_ptr<Db> db = Db::openSqliteFile(file);
    // A change in place, of a page other than page 1, as the first of a session and after the
    // log was folded and began again.
    const auto priceChange = [&db](double price) {
        Db::Transaction t(*db);
        db->exec(QStringLiteral("update t_price set v=?"), {price});
        t.commit();
    };
    priceChange(11);
    const QList<quint32> first = LoggedPage1Versions(file);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_GT(first.front(), before);
    db->foldLog();
    ASSERT_TRUE(LoggedPage1Versions(file).isEmpty());
    db->exec(QStringLiteral("update t_price set v=12"));
    const QList<quint32> second = LoggedPage1Versions(file);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_GT(second.front(), first.back());
    priceChange(12.5);
    db.reset();
    EXPECT_GT(userVersion(), second.back());
}

// Saves that come back to back, each while the thread copies the log back beside the writer,
// keep the log file within its bound: a round of the log ends once it is that long, and the next
// round begins at its start. Each round is marked on page 1 once, and the writer commits no more
// than a mark a round of its own. A reader holding a snapshot keeps the log from beginning
// again, so the log grows past the bound while it reads; once it is done, the log is cut back.
TEST_F(SqliteLog, BackToBackCommitsKeepTheLogBoundedAndMarkEachRoundOnce)
{
    std::unique_ptr<Db> db = Db::openSqliteFile(file);
    db->exec(QStringLiteral("create table t_bulk(batch integer, v text)"));
    // Not a test of the disk: the commits need not wait for it.
    db->exec(QStringLiteral("PRAGMA synchronous = OFF"));
    const auto userVersion = [&db] {
        return db->scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
    };
    // Some 60 pages of 4 KB each, in the pages the batch before freed.
    int batch = 0;
    const auto save = [&] {
        Db::Transaction t(*db);
        ++batch;
        for (int i = 0; i < 100; ++i)
            db->exec(QStringLiteral("insert into t_bulk(batch, v) values(?, ?)"),
                     {batch, QString(2000, QLatin1Char('a' + (batch + i) % 26))});
        db->exec(QStringLiteral("delete from t_bulk where batch<?"), {batch - 1});
        t.commit();
    };
    const qint64 bound = SqliteCheckpointer::kBoundBytes;

    {
        // Each round counted from here on begins with a save.
        db->foldLog();
        const long long before = userVersion();
        test::LogRounds log(*db);
        for (int i = 0; i < 350; ++i)
            save();
        log.look();
        EXPECT_GE(log.rounds(), 3);
        EXPECT_GT(log.largestBytes(), bound);
        EXPECT_LE(log.largestBytes(), SqliteCheckpointer::kFileBytes);
        const long long marks = userVersion() - before;
        EXPECT_GE(marks, log.rounds());
        EXPECT_LE(marks, log.rounds() + 2);
        // A mark rides in the save that begins its round where the writer can tell it will.
        EXPECT_LE(log.commits(), 350 + log.rounds());
    }

    {
        auto reader = Db::openSqliteFile(file);
        reader->exec(QStringLiteral("begin"));
        reader->scalar(QStringLiteral("select count(*) from t_bulk"));
        for (int i = 0; i < 200; ++i)
            save();
        EXPECT_GT(QFile(file + QStringLiteral("-wal")).size(), SqliteCheckpointer::kFileBytes);
        reader->exec(QStringLiteral("rollback"));
    }
    for (int i = 0; i < 10; ++i)
        save();
    EXPECT_LE(QFile(file + QStringLiteral("-wal")).size(), SqliteCheckpointer::kFileBytes);
    EXPECT_EQ(db->scalarText(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from t_bulk")).toInt(), 200);
}

} // namespace
