// Grid layouts from picxGridsetting: laying out, writing the layout back, finding columns,
// the save field list, column totals and the company tweak.

#include "TestDb.h"

#include "base/Ini.h"
#include "base/SysParas.h"
#include "ui/GridLayout.h"

#include <QHeaderView>

using namespace vorda;
using vorda::test::SchemaDbTest;
using vorda::test::TempProgramFolder;

namespace {

const QString kKey = QStringLiteral("测试网格");

struct Row {
    QString field;
    QString caption;
    int width;
    int index;
    int hide = 0;
    int isSave = 0;
    int colId = 0;
};

class GridLayoutTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        saved_ = SysParas;
        // The layouts are written by an administrator.
        vorda::test::SetCurrentUser(
            QStringLiteral("系统管理员"),
            db->scalarText(QStringLiteral("select FUserID from cq_user where FIfAdmin=1")),
            QStringLiteral("1"));
    }
    void TearDown() override
    {
        SysParas = saved_;
        SchemaDbTest::TearDown();
    }

    void addRow(const Row &r, const QString &key = kKey)
    {
        db->exec(QStringLiteral("insert into picxGridsetting (ftablename, ffieldname, fshowname, "
                                "fwidth, findex, fhide, FIsSave, FCOLID, FReadOnly, falign, "
                                "FEDITORTYPE, FNULL, FSTR3) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {key, r.field, r.caption, r.width, r.index, r.hide, r.isSave, r.colId, 0, 1,
                  QStringLiteral("edFloat"), -1, QStringLiteral("s3")});
    }

    int storedIndex(const QString &field)
    {
        return db
            ->scalar(QStringLiteral("select findex from picxGridsetting where ftablename=? "
                                    "and ffieldname=?"),
                     {kKey, field})
            .toInt();
    }

    int storedWidth(const QString &field)
    {
        return db
            ->scalar(QStringLiteral("select fwidth from picxGridsetting where ftablename=? "
                                    "and ffieldname=?"),
                     {kKey, field})
            .toInt();
    }

    static QStringList fields(const DataGrid &g)
    {
        QStringList out;
        for (int c = 1; c < g.colCount(); ++c)
            out << (g.colSettings(c) ? g.colSettings(c)->ffieldname : QStringLiteral("?"));
        return out;
    }

    // Four settings rows, the third one hidden.
    void addStandardRows()
    {
        addRow({"FXINGHAO", "产品名称", 120, 1});
        addRow({"FQTY", "数量", 60, 2});
        addRow({"FMEMO", "备注", 80, 3, 1});
        addRow({"FAMOUNT", "金额", 90, 4, 0, 1});
    }

    TSysParas saved_;
};

} // namespace

TEST_F(GridLayoutTest, LoadGridColumnsLaysOutTheVisibleRowsInOrder)
{
    addStandardRows();
    DataGrid g;
    g.setColWidth(0, 0);
    g.setCells(0, 0, "#");
    g.setRowCount(10);
    g.setCells(1, 5, "old");
    LoadGridColumns(*db, g, kKey, 3);

    EXPECT_EQ(g.colCount(), 4);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(fields(g), (QStringList{"FXINGHAO", "FQTY", "FAMOUNT"}));
    EXPECT_EQ(g.cells(1, 0), "产品名称");
    EXPECT_EQ(g.cells(3, 0), "金额");
    EXPECT_EQ(g.colWidth(2), 60);
    EXPECT_EQ(g.cells(1, 1), "");
    EXPECT_EQ(g.colWidth(0), 0); // the fixed column keeps its width and caption
    EXPECT_EQ(g.cells(0, 0), "#");

    const TCols *t = g.colSettings(2);
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->FItemID, 0);
    EXPECT_EQ(t->ftablename, kKey);
    EXPECT_EQ(t->fshowname, "数量");
    EXPECT_EQ(t->findex, 2);
    EXPECT_EQ(t->fwidth, 60);
    EXPECT_EQ(t->falign, 1);
    EXPECT_EQ(t->FReadOnly, 0);
    EXPECT_EQ(t->FNULL, -1);
    EXPECT_EQ(t->FEDITORTYPE, "edFloat");
    EXPECT_EQ(t->FSTR3, "s3");
    EXPECT_EQ(t->FCalc, ""); // NULL texts read as empty

    // A key without rows leaves only the fixed column.
    LoadGridColumns(*db, g, QStringLiteral("没有这个网格"), 2);
    EXPECT_EQ(g.colCount(), 1);
    EXPECT_EQ(g.rowCount(), 2);
}

TEST_F(GridLayoutTest, ADraggedColumnIsSavedAndTheNextLoadShowsTheNewOrder)
{
    addStandardRows();
    DataGrid g;
    LoadGridColumns(*db, g, kKey, 2);
    // The user drags the third column (金额) to the first place and widens 数量.
    g.horizontalHeader()->moveSection(2, 0);
    g.horizontalHeader()->resizeSection(2, 99); // 数量 is now the third column
    SaveGridColumnLayout(*db, g);

    EXPECT_EQ(storedIndex("FAMOUNT"), 1);
    EXPECT_EQ(storedIndex("FXINGHAO"), 2);
    EXPECT_EQ(storedIndex("FQTY"), 3);
    EXPECT_EQ(storedWidth("FQTY"), 99);
    EXPECT_EQ(storedWidth("FAMOUNT"), 90);
    EXPECT_EQ(storedIndex("FMEMO"), 3); // the hidden row keeps its findex

    DataGrid next;
    LoadGridColumns(*db, next, kKey, 2);
    EXPECT_EQ(fields(next), (QStringList{"FAMOUNT", "FXINGHAO", "FQTY"}));
    EXPECT_EQ(next.colWidth(3), 99);
}

TEST_F(GridLayoutTest, SavingTheLayoutIsOneTransaction)
{
    addStandardRows();
    DataGrid g;
    LoadGridColumns(*db, g, kKey, 2);
    g.moveColumn(3, 1);
    int updates = 0;
    db->setStatementObserver([&](const QString &sql) {
        if (sql.startsWith(QLatin1String("update")) && ++updates == 2)
            throw DbError(sql, QStringLiteral("connection lost"));
    });
    EXPECT_THROW(SaveGridColumnLayout(*db, g), DbError);
    db->setStatementObserver(nullptr);
    EXPECT_EQ(storedIndex("FAMOUNT"), 4); // the first update was rolled back with the rest
    EXPECT_EQ(storedIndex("FXINGHAO"), 1);
}

TEST_F(GridLayoutTest, FindGridColIgnoresCaseAndTheSaveListFollowsTheColumns)
{
    addStandardRows();
    DataGrid g;
    LoadGridColumns(*db, g, kKey, 2);
    EXPECT_EQ(FindGridCol(g, "fqty"), 2);
    EXPECT_EQ(FindGridCol(g, "FQty"), 2);
    EXPECT_EQ(FindGridCol(g, "fmemo"), 0); // hidden in the layout
    EXPECT_EQ(FindGridCol(g, ""), 0);
    EXPECT_EQ(GetGridFieldList(g), (QStringList{"FXINGHAO", "FQTY"})); // FAMOUNT: FIsSave 1
    g.moveColumn(2, 1);
    EXPECT_EQ(FindGridCol(g, "fqty"), 1);
    EXPECT_EQ(GetGridFieldList(g), (QStringList{"FQTY", "FXINGHAO"}));
}

TEST_F(GridLayoutTest, ColumnTotalsUseTheMaskOfTheirKindAndLeaveTheFooterOut)
{
    DataGrid g;
    g.setColCount(3);
    g.setRowCount(5);
    const QStringList cells{"1,234.50", "", " 10 "};
    for (int r = 1; r <= 3; ++r)
        g.setCells(1, r, cells[r - 1]);
    g.setCells(1, 4, "5000");
    SysParas.qtyround = "#0.000";
    SysParas.priceround = "#0.0000";
    SysParas.jineround = "#,##0.00";
    SysParas.weighrround = "";

    struct Case {
        int kind;
        bool footer;
        QString expected;
    };
    const Case cases[] = {
        {3, true, "1,244.50"},  // the footer row's 5000 is not added
        {3, false, "6,244.50"}, // without a footer the last row is data
        {1, true, "1244.500"},  // quantity mask
        {2, true, "1244.5000"}, // price mask
        {4, true, "1244.5"},    // an empty mask writes the number plainly
    };
    for (const Case &c : cases) {
        g.setFooterVisible(c.footer);
        EXPECT_EQ(GetGridColumnTotal(g, 1, c.kind), c.expected) << c.kind << " " << c.footer;
    }

    // A cell that is not a number makes the total 0.00 whatever the mask, rather than a sum of
    // the other cells that looks right.
    g.setFooterVisible(true);
    g.setCells(1, 2, "a");
    EXPECT_EQ(GetGridColumnTotal(g, 1, 3), "0.00");
    EXPECT_EQ(GetGridColumnTotal(g, 1, 4), "0.00");
    // A field missing from the layout (column 0) totals nothing, not the row numbers.
    g.setCells(0, 1, "1");
    EXPECT_EQ(GetGridColumnTotal(g, 0, 3), "0.00");
}

TEST_F(GridLayoutTest, FillGridFromDatasetKeepsColumnsInPlace)
{
    addRow({"a", "单价,元", 70, 1});
    addRow({"b", "名称", 100, 2});
    db->exec("update picxGridsetting set falign=0 where ffieldname='b'");
    db->exec("create table fillsrc (a varchar(20), b varchar(20), c varchar(20))");
    db->exec("insert into fillsrc values ('1.5','甲','x'), ('2','乙','y')");

    DataGrid g;
    {
        Query q = db->query("select a, b, c from fillsrc order by a"); // one field too many
        FillGridFromDataset(*db, g, q, kKey);
    }
    EXPECT_EQ(g.colCount(), 3);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cells(1, 0), "单价,元"); // a caption with a comma stays one caption
    EXPECT_EQ(g.cells(2, 0), "名称");
    EXPECT_EQ(g.cells(1, 1), "1.5");
    EXPECT_EQ(g.cells(2, 2), "乙");
    EXPECT_EQ(g.cells(0, 2), "2");
    EXPECT_EQ(g.colWidth(1), 70);
    EXPECT_EQ(g.cellAlignment(2, 1) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(g.cellAlignment(1, 1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    ASSERT_NE(g.colSettings(2), nullptr);
    EXPECT_EQ(g.colSettings(2)->FCOLID, 2);
    EXPECT_EQ(FindGridCol(g, "b"), 0); // these records carry no field name

    // An empty dataset leaves one empty data row under the captions.
    Query empty = db->query("select a, b from fillsrc where a='none'");
    FillGridFromDataset(*db, g, empty, kKey);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.cells(2, 0), "名称");
    EXPECT_EQ(g.cells(1, 1), "");
    EXPECT_EQ(g.cells(0, 1), "");

    // Fewer fields than settings rows: the rest stay empty.
    Query one = db->query("select a from fillsrc order by a");
    FillGridFromDataset(*db, g, one, kKey);
    EXPECT_EQ(g.cells(1, 2), "2");
    EXPECT_EQ(g.cells(2, 2), "");
}

TEST_F(GridLayoutTest, TheCompanyTweakRunsOnlyForTheConfiguredCompany)
{
    TempProgramFolder folder;
    addRow({"FDESCRIPTION", "备注", 80, 30, 0, 0, 30}, "cqsalebill");
    auto editor = [&] {
        return db->scalarText(
            "select FEDITORTYPE from picxGridsetting where ftablename='cqsalebill' "
            "and FCOLID=30");
    };
    db->exec(
        "update picxGridsetting set FEDITORTYPE='' where ftablename='cqsalebill' and FCOLID=30");

    // Nothing configured: nothing happens, whatever the company.
    SysParas.COMPANYNAME = "";
    ApplyCompanyGridTweak(*db);
    EXPECT_EQ(editor(), "");

    WriteIniString("SYSTEM", "GRIDTWEAKCOMPANY", "某某实业有限公司");
    SysParas.COMPANYNAME = "别的公司";
    ApplyCompanyGridTweak(*db);
    EXPECT_EQ(editor(), "");

    SysParas.COMPANYNAME = "某某实业有限公司";
    ApplyCompanyGridTweak(*db);
    EXPECT_EQ(editor(), "edDateEdit");
}
