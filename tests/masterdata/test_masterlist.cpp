// The statements of the master-data lists: columns only from the table's own names, in the
// layout's order, and typed words only as bound values. Runs on both engines (SchemaDbTest).

#include "MasterDataTest.h"

#include "masterdata/MasterList.h"

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

// Uses the MasterDataTest fixture unchanged.
class MasterListTest : public MasterDataTest {};

TEST_F(MasterListTest, LayoutRowsNamingNoColumnSelectAnEmptyValueInTheirPlace)
{
    // Leaves only the layout rows added below for cqproduct.
    db->exec(QStringLiteral("delete from picxGridsetting where ftablename='cqproduct'"));
    gridRow(QStringLiteral("cqproduct"), QStringLiteral("fmodelid"), QStringLiteral("ID"), 0, 1,
            -1);
    // A field name that is not a column of the table comes back as NULL in its place, never as
    // text in the statement.
    gridRow(QStringLiteral("cqproduct"), QStringLiteral("FPrice; drop table cqunit"),
            QStringLiteral("坏"), 64, 2, -1);
    // The surrounding blanks do not stop a match. The column comes out spelled as the table names
    // it, just as fmodelid comes out as FModelID.
    gridRow(QStringLiteral("cqproduct"), QStringLiteral(" FXinghao "), QStringLiteral("名称"), 64,
            3, -1);
    gridRow(QStringLiteral("cqproduct"), QStringLiteral("FGuige"), QStringLiteral("隐藏"), 64, 4,
            -1);
    // The hidden row is left out of the list entirely, not replaced by NULL.
    db->exec(QStringLiteral("update picxGridsetting set fhide=1 where ffieldname='FGuige'"));
    EXPECT_EQ(MasterListColumns(*db, ProductListSource()),
              (QStringList{"FModelID", "NULL", "FXinghao"}));

    product({1, 5, QStringLiteral("扳手"), QStringLiteral("10寸"), QString()});
    // Lists category 5, which holds product 1 alone.
    const ListStatement s = MasterNodeListSql(*db, ProductListSource(), 5);
    Query q = db->query(s.sql, s.params);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("1"));
    // The second column is the NULL chosen for the unknown field name.
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_EQ(q.text(2), QStringLiteral("扳手"));
}

TEST_F(MasterListTest, TypedWordsNeverBecomeStatementText)
{
    // A quote trick and a Chinese word, separated by two blanks.
    const QString typed = QStringLiteral("x' or '1'='1  螺丝");
    QStringList seen;
    // Records the text of every statement the database is sent, so the typed words can be looked
    // for in it.
    db->setStatementObserver([&](const QString &sql) { seen << sql; });
    const std::optional<ListStatement> s = MasterSearchSql(*db, ProductListSource(), typed);
    ASSERT_TRUE(s);
    db->query(s->sql, s->params);
    db->setStatementObserver(nullptr);
    // Neither the word nor the quote trick appears in any statement text, only among the bound
    // values.
    for (const QString &sql : seen) {
        EXPECT_FALSE(sql.contains(QStringLiteral("螺丝")));
        EXPECT_FALSE(sql.contains(QStringLiteral("'1'='1")));
    }
    // Four words, five columns each.
    EXPECT_EQ(s->params.size(), 20);
    // Blank text yields no statement at all.
    EXPECT_FALSE(MasterSearchSql(*db, ProductListSource(), QStringLiteral("   ")));
}

} // namespace
