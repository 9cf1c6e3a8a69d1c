// Print parameters, the random status-bar hint, emptying folders and the platform routines.

#include "TestDb.h"

#include "base/MiscRoutines.h"
#include "printing/ReportData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace vorda;
using vorda::test::SchemaDbTest;

namespace {

// Fixture that empties the print-parameter and hint tables after the base setup, so each test sees
// only the rows it inserts itself.
class PrintParaTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        // Must run first: it provides db, which the deletes below use.
        SchemaDbTest::SetUp();
        db->exec("delete from cqprintpara");
        db->exec("delete from cqfriendhint");
    }
};

// A fatal assertion inside a void helper ends only the helper, so a failed open still lets the
// calling test go on.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST_F(PrintParaTest, AnEmptyTableGivesTheBlankColumnAndAComma)
{
    const PrintParaSql p = GetPrintParaSQL(*db);
    // The trailing comma lets a caller append its own columns directly, as the select below does
    // with " 1 as x".
    EXPECT_EQ(p.sql, "'' as 空白内容,");
    EXPECT_TRUE(p.params.isEmpty());
    // It starts a working select.
    Query q = db->query("select " + p.sql + " 1 as x");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("空白内容"), "");
}

TEST_F(PrintParaTest, NamesAndValuesCannotChangeTheStatement)
{
    struct Para {
        QString name;
        QString value;
    };
    // Five rows, but the blank name gets no column: 4 params, and 1 blank column + 4 + FItemID = 6
    // fields.
    const Para paras[] = {
        {"公司电话", "0571-8888'8888"},
        {"order", "a reserved word as a name"},
        {"x\" from cqprintpara; delete from cqprintpara; --", "evil"},
        {"  ", "a blank name has no column"},
        {"Bank", ""},
    };
    int id = 1;
    for (const Para &p : paras)
        db->exec("insert into cqprintpara (FItemID, FName, FValue) values (?,?,?)",
                 {id++, p.name, p.value});

    const PrintParaSql p = GetPrintParaSQL(*db);
    EXPECT_TRUE(p.sql.startsWith("'' as 空白内容,"));
    EXPECT_TRUE(p.sql.endsWith(","));
    EXPECT_EQ(p.params.size(), 4);
    // The column placeholders come first in the statement, so the value for the where placeholder
    // is appended after them.
    Query q = db->query("select " + p.sql + " FItemID from cqprintpara where FItemID=?",
                        Params(p.params) << 1);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("公司电话"), "0571-8888'8888");
    EXPECT_EQ(q.text("order"), "a reserved word as a name");
    // Index 3 follows the blank column, 公司电话 and order, so the hostile name is read by position.
    EXPECT_EQ(q.text(3), "evil"); // one column, whatever its name holds
    EXPECT_TRUE(q.fieldName(3).startsWith("x"));
    EXPECT_EQ(q.text("Bank"), "");
    EXPECT_EQ(q.fieldCount(), 6);
    // Still five rows, so the delete inside the name never ran.
    EXPECT_EQ(db->scalar("select count(*) from cqprintpara").toInt(), 5);
}

// Names longer than an alias may be reach the print data whole on both engines, each with its
// own value, however far they share their beginning.
TEST_F(PrintParaTest, LongNamesReachThePrintDataWhole)
{
    // The two names share these 75 bytes and differ only after them, so an alias cut anywhere
    // within the shared part would collide.
    const QString common = QString(25, QChar(0x94f6)); // 25 × 银, 75 bytes
    const QString first = common + QStringLiteral("行账号");
    const QString second = common + QStringLiteral("行户名");
    const QString exact21 = QString(21, QChar(0x540d)); // 63 bytes: still its own alias
    int id = 1;
    for (const auto &[name, value] :
         {std::pair{first, QStringLiteral("6222 0000")},
          std::pair{second, QStringLiteral("衡舟五金")}, std::pair{exact21, QStringLiteral("x")}})
        db->exec("insert into cqprintpara (FItemID, FName, FValue) values (?,?,?)",
                 {id++, name, value});

    const PrintParaSql p = GetPrintParaSQL(*db);
    Query q = db->query("select " + p.sql + " 1 as 序号", p.params);
    // p.renamed lets ReportRows map shortened aliases back, so columnIndex finds each full name.
    const ReportRows rows = ReportRows::fromQuery(q, {}, p.renamed);
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.text(0, rows.columnIndex(first)), "6222 0000");
    EXPECT_EQ(rows.text(0, rows.columnIndex(second)), "衡舟五金");
    EXPECT_EQ(rows.text(0, rows.columnIndex(exact21)), "x");
    // A 63-byte name keeps its own name as its column.
    EXPECT_EQ(p.columnName(exact21), exact21);
    EXPECT_EQ(rows.text(0, rows.columnIndex("序号")), "1");
}

TEST_F(PrintParaTest, TheHintIsEachRowOrNothingWithEqualChances)
{
    for (int i = 1; i <= 3; ++i)
        db->exec("insert into cqfriendhint (finterid, fhint) values (?,?)",
                 {i, QStringLiteral("  提示%1 ").arg(i)});
    std::map<QString, int> seen;
    const int draws = 2000;
    for (int i = 0; i < draws; ++i)
        ++seen[GetRandomFriendHint(*db)];
    // Three rows plus the empty hint give four outcomes, each near 0.25, about 500 of 2000 draws;
    // the bounds allow 360 to 640.
    ASSERT_EQ(seen.size(), 4u);
    for (const QString hint : {"", "提示1", "提示2", "提示3"}) {
        const double share = double(seen[hint]) / draws;
        EXPECT_GT(share, 0.18) << hint.toStdString();
        EXPECT_LT(share, 0.32) << hint.toStdString();
    }

    db->exec("delete from cqfriendhint");
    EXPECT_EQ(GetRandomFriendHint(*db), "");
}

TEST(ClearFolder, RemovesEveryFileAndKeepsSubfolders)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString d = dir.path() + "/";
    touch(d + "a.grf");
    touch(d + ".hidden");
    QDir().mkpath(d + "sub");
    touch(d + "sub/inner.txt");
    touch(elsewhere.path() + "/target.txt");
    // Both links point into the other folder, whose target must survive the clearing.
    QFile::link(elsewhere.path(), d + "link-to-folder");
    QFile::link(elsewhere.path() + "/target.txt", d + "link-to-file");

    ClearFolder(dir.path());
    // Only the subfolder remains: the hidden file and both links are gone.
    EXPECT_EQ(
        QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{"sub"});
    EXPECT_TRUE(QFile::exists(d + "sub/inner.txt"));
    EXPECT_TRUE(QFile::exists(elsewhere.path() + "/target.txt")); // links go, not their targets

    ClearFolder(d + "does-not-exist"); // nothing to do, nothing thrown
}

TEST(PlatformRoutines, TheBuiltInReportEngineNeedsNoRegistration)
{
    EXPECT_TRUE(IsReportEngineRegistered());
    QTemporaryDir dir;
    const QString missing = dir.path() + "/gregn50.dll";
    // Reports success for a path that does not exist and creates no file there.
    EXPECT_TRUE(RegisterActiveXDll(missing, true));
    EXPECT_FALSE(QFile::exists(missing)); // nothing looked for, loaded or made
    EXPECT_EQ(GetSystemDir(), "");
    // Only checked to return without failing; nothing is read back.
    SetShortDateFormat("yyyy-MM-dd");
}
