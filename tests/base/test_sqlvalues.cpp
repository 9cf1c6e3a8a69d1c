// Single values, next keys, counts and the splitters, on both engines.
#include "TestDb.h"
#include "base/SqlValues.h"

#include <QSet>
#include <QThread>

#include <atomic>
#include <stdexcept>

using namespace vorda;
using vorda::test::DbTest;
using vorda::test::TestDatabase;

namespace {

// Each test gets a fresh database from DbTest and adds two tables: the product table used by the
// key, value and count helpers, and the grid-setting table read by GetGridSettingList.
class SqlValues : public DbTest {
protected:
    void SetUp() override
    {
        // Runs first so that db exists before the tables are created on it.
        DbTest::SetUp();
        db->exec("create table t_product (FModelID integer, FType integer, FName varchar(50), "
                 "FCode varchar(20), FIndex integer)");
        // Column order here is what the positional inserts below rely on: table name, field name,
        // shown name, index, hide flag.
        db->exec("create table picxgridsetting (ftablename varchar(50), ffieldname varchar(50), "
                 "fshowname varchar(50), findex integer, fhide integer)");
    }
    // The id is also written as FIndex, so the next-index results below follow the ids directly.
    // FCode is left unset.
    void addProduct(int id, int type, const QVariant &name)
    {
        db->exec("insert into t_product (FModelID, FType, FName, FIndex) values (?, ?, ?, ?)",
                 {id, type, name, id});
    }
};

// With ids 1, 2 and 7 the maximum is 7, so the next index is 8 and 3..6 stay unused. Limited to
// FType=1, the indexes are 1 and 2, so the result is 3.
TEST_F(SqlValues, NextIndexIsMaxPlusOneWithoutReusingGaps)
{
    EXPECT_EQ(GetNextIndex(*db, "t_product"), 1);
    addProduct(1, 1, "a");
    addProduct(2, 1, "b");
    addProduct(7, 2, "c");
    EXPECT_EQ(GetNextIndex(*db, "t_product"), 8);
    // This clause starts with a space and the next one does not; both forms must work.
    EXPECT_EQ(GetNextIndex(*db, "t_product", " where FType=?", {1}), 3);
    // A clause that matches nothing gives 1 even when the table has rows.
    EXPECT_EQ(GetNextIndex(*db, "t_product", "where FType=?", {99}), 1);
}

TEST_F(SqlValues, NextIndexOfANonIntegerOrderFails)
{
    // A text column holding "A12" has no integer maximum, so GetNextIndex must throw DbError
    // instead of returning a number.
    db->exec("create table t_text (FIndex varchar(10))");
    db->exec("insert into t_text values (?)", {"A12"});
    EXPECT_THROW(GetNextIndex(*db, "t_text"), DbError);
}

// Only the keys a table keeps are drawn: any other table, column or a condition would be a
// max + 1, which gives a deleted newest row's key again.
TEST_F(SqlValues, NextIdDrawsNoKeyButAKeptOne)
{
    // One row exists, so a refusal cannot come from the table being empty.
    addProduct(1, 1, "a");
    const struct {
        const char *table;
        const char *field;
        const char *where;
    } refused[] = {
        {"t_product", "FModelID", ""},  {"picuslink", "FItemID", ""},
        {"cqproduct", "FIndex", ""},    {"cqproduct", "FModelID", " where FClassID=1"},
        {"cqsalebill", "FEntryID", ""},
    };
    // Every listed table, field and condition must be rejected with std::logic_error, whatever
    // rows exist.
    for (const auto &r : refused)
        EXPECT_THROW(GetNextID(*db, r.table, r.field, r.where), std::logic_error)
            << r.table << " " << r.field << r.where;
}

// A NULL column and a missing row (id 3) both give an empty string. The field may also be an
// aggregate or an expression, such as "扳手" || '-' || 1 giving "扳手-1".
TEST_F(SqlValues, FieldValueNullAndNoRowBothGiveEmptyText)
{
    addProduct(1, 1, QVariant());
    addProduct(2, 1, "扳手");
    struct Case {
        const char *field;
        const char *where;
        Params params;
        QString expected;
    } cases[] = {
        {"FName", " where FModelID=?", {1}, ""},
        {"FName", " where FModelID=?", {2}, "扳手"},
        {"FName", " where FModelID=?", {3}, ""},
        {"min(FModelID)", "", {}, "1"},
        {"FName || '-' || FType", " where FModelID=?", {2}, "扳手-1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetFieldValue(*db, "t_product", c.field, c.where, c.params), c.expected)
            << c.field << c.where;
}

TEST_F(SqlValues, RecordCountAndSqlValue)
{
    // An empty table counts 0. After the inserts, FType=2 matches ids 2 and 3, so the count is 2.
    // GetSQLValue for the missing id 4 gives an empty string.
    EXPECT_EQ(GetRecordCount(*db, "t_product", "FModelID", ""), 0);
    addProduct(1, 1, "a");
    addProduct(2, 2, "b");
    addProduct(3, 2, "c");
    EXPECT_EQ(GetRecordCount(*db, "t_product", "FModelID", " where FType=?", {2}), 2);
    EXPECT_EQ(GetSQLValue(*db, "select FName from t_product where FModelID=?", {3}), "c");
    EXPECT_EQ(GetSQLValue(*db, "select FName from t_product where FModelID=?", {4}), "");
}

TEST_F(SqlValues, AwkwardValuesTravelBesideTheStatement)
{
    const QStringList awkward = {"'", "\"", "--", ";", "\\", "x' or '1'='1"};
    QStringList statements;
    // Records the text of every statement the helpers send, so the values can be checked against
    // the SQL text after the loop.
    db->setStatementObserver([&](const QString &sql) { statements << sql; });
    int id = 0;
    for (const QString &v : awkward) {
        addProduct(++id, 1, v);
        EXPECT_EQ(GetFieldValue(*db, "t_product", "FModelID", " where FName=?", {v}),
                  QString::number(id));
        EXPECT_EQ(GetRecordCount(*db, "t_product", "FModelID", " where FName=?", {v}), 1);
        // Only the row just added has this name, and its FIndex equals id, so the next index is id
        // + 1.
        EXPECT_EQ(GetNextIndex(*db, "t_product", " where FName=?", {v}), id + 1);
        EXPECT_EQ(GetSQLValue(*db, "select FName from t_product where FModelID=?", {id}), v);
        // The awkward value serves here as both the grid table name and the shown name, so the
        // list for that table is the value itself.
        db->exec("insert into picxgridsetting values (?, ?, ?, ?, 0)", {v, "FName", v, id});
        EXPECT_EQ(GetGridSettingList(*db, v, "picxGridsetting", "fshowname"), v);
    }
    // Cleared before the loop ends so the lambda no longer refers to the local list.
    db->setStatementObserver(nullptr);
    // None of these fragments may appear in the SQL text, so the awkward values must have been
    // sent as parameters.
    for (const QString &sql : statements) {
        EXPECT_FALSE(sql.contains("'1'='1") || sql.contains("\\") || sql.contains(";"))
            << sql.toStdString();
    }
}

// The names include LIKE wildcards, a backslash and a quote. Typed text must match only literally:
// "%" finds "a%b" but not "axb".
TEST_F(SqlValues, ContainsSearchTakesTypedTextLiterallyAndIgnoresCase)
{
    const QStringList names = {"Zhang Wei", "zhangsan", "张三", "a%b",
                               "axb",       "a_b",      "c\\d", "O'Brien"};
    int id = 0;
    for (const QString &n : names)
        addProduct(++id, 1, n);
    struct Case {
        const char *typed;
        QStringList found;
    };
    const Case cases[] = {
        {"ZHANG", {"Zhang Wei", "zhangsan"}},
        {"张", {"张三"}},
        {"%", {"a%b"}},
        {"_", {"a_b"}},
        {"a_b", {"a_b"}},
        {"\\", {"c\\d"}},
        {"'", {"O'Brien"}},
        {"", names},
    };
    for (const Case &c : cases) {
        // LikeContains turns the typed text into the bound pattern used by SqlLikeNoCase. An empty
        // text matches every row, returned in FModelID order.
        Query q = db->query("select FName from t_product where " + SqlLikeNoCase("FName") +
                                " order by FModelID",
                            {LikeContains(QString::fromUtf8(c.typed))});
        QStringList found;
        while (q.next())
            found << q.text(0);
        EXPECT_EQ(found, c.found) << c.typed;
    }
    // Each %, _ and backslash gets a backslash before it, so "50%_a\b" becomes "50\%\_a\\b".
    EXPECT_EQ(LikeEscaped("50%_a\\b"), "50\\%\\_a\\\\b");
}

TEST_F(SqlValues, GridSettingListKeepsOrderAndSkipsHiddenRows)
{
    // A table with no settings gives an empty list.
    EXPECT_EQ(GetGridSettingList(*db, "送货单", "picxGridsetting", "ffieldname"), "");
    const struct {
        const char *field;
        int index;
        int hide;
    } rows[] = {{"FQty", 3, 0}, {"FXinghao", 1, 0}, {"FMemo", 2, 1}, {"FPrice", 4, 0}};
    for (const auto &r : rows)
        db->exec("insert into picxgridsetting values (?, ?, ?, ?, ?)",
                 {"送货单", r.field, r.field, r.index, r.hide});
    db->exec("insert into picxgridsetting values (?, ?, ?, ?, ?)", {"其他", "FOther", "x", 1, 0});
    // FMemo is hidden and FOther belongs to another table. The rest are sorted by findex (1, 3,
    // 4).
    EXPECT_EQ(GetGridSettingList(*db, "送货单", "picxGridsetting", "ffieldname"),
              "FXinghao,FQty,FPrice");
}

TEST_F(SqlValues, DatasetFieldNamesInOrder)
{
    Query q = db->query("select FModelID, FName, FType from t_product");
    // Lowercased before comparing, so only the names and their order count, not their case.
    EXPECT_EQ(GetDatasetFieldNames(q).toLower(), "fmodelid,fname,ftype");
}

// Two workstations adding to one table at the same moment never take the same place.
TEST(SqlValuesConcurrency, TwoConnectionsNeverTakeTheSamePlace)
{
    TestDatabase database;
    {
        // Scoped, so this connection is released before the workers connect.
        auto setup = database.connect();
        setup->exec("create table t_bill (FIndex integer, FWho integer)");
    }
    constexpr int perWorker = 40;
    std::atomic<int> failures{0};
    // Each worker opens its own connection and runs 40 transactions. Each one reads the next
    // index, waits, inserts and commits. Any exception is counted as a failure.
    auto work = [&](int who) {
        try {
            auto db = database.connect();
            for (int i = 0; i < perWorker; ++i) {
                Db::Transaction t(*db);
                const int place = GetNextIndex(*db, "t_bill");
                QThread::usleep(200); // widen the window between reading max and inserting
                db->exec("insert into t_bill (FIndex, FWho) values (?, ?)", {place, who});
                t.commit();
            }
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
            ++failures;
        }
    };
    std::unique_ptr<QThread> a(QThread::create(work, 1));
    std::unique_ptr<QThread> b(QThread::create(work, 2));
    a->start();
    b->start();
    a->wait();
    b->wait();
    ASSERT_EQ(failures.load(), 0);
    auto db = database.connect();
    // With 80 rows, 80 distinct indexes and a maximum of 80, the two workers took places 1..80
    // with no duplicates.
    EXPECT_EQ(db->scalar("select count(*) from t_bill").toInt(), 2 * perWorker);
    EXPECT_EQ(db->scalar("select count(distinct FIndex) from t_bill").toInt(), 2 * perWorker);
    EXPECT_EQ(db->scalar("select max(FIndex) from t_bill").toInt(), 2 * perWorker);
}

// Empty text gives no pieces. A trailing empty piece is dropped ("a," and ","), but a leading one
// is kept. Spaces stay inside the pieces.
TEST(Splitters, CommaAndDelimiter)
{
    const struct {
        QString text;
        QStringList pieces;
    } cases[] = {
        {"", {}},      {"abc", {"abc"}},  {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}}, {",a", {"", "a"}}, {" a , b ", {" a ", " b "}},
        {",", {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitByComma(c.text), c.pieces) << c.text.toStdString();
    EXPECT_EQ(SplitString("10*20*30", '*'), QStringList({"10", "20", "30"}));
    // Without the delimiter, the whole text is one piece.
    EXPECT_EQ(SplitString("10x20", '*'), QStringList({"10x20"}));
}

TEST(Splitters, Space)
{
    // Runs of spaces between words give no empty words. A single trailing or leading space yields
    // an empty word, and empty text gives one empty word.
    const struct {
        QString text;
        QStringList words;
    } cases[] = {
        {"ab cd", {"ab", "cd"}}, {"ab  cd ", {"ab", "cd"}},
        {"ab ", {"ab", ""}},     {"", {""}},
        {" ab", {"", "ab"}},     {"螺丝 M8  镀锌", {"螺丝", "M8", "镀锌"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitBySpace(c.text), c.words) << c.text.toStdString();
}

} // namespace
