// System and bill parameters: the shipped rows, loading (blanks, hidden rows, duplicates,
// defaults, unknown names and kinds), writing back and the start-up side effects.
#include "base/SysParas.h"

#include "support/TestDb.h"

#include <QDir>

#include <gtest/gtest.h>

#include <set>
#include <span>

using namespace vorda;
using vorda::test::SchemaDbTest;
using vorda::test::TempProgramFolder;

namespace {

// Converts to std::string so that EXPECT_EQ compares plain strings and prints readable UTF-8 text
// when a check fails.
std::string s(const QString &t)
{
    return t.toStdString();
}

// A parameter row as a test stores it.
struct ParameterRow {
    int id;
    const char *name;
    const char *value;
    // Non-zero stores the row as hidden; the loader then ignores its value, as the hidden rows in
    // LoadingRules show.
    int hide;
    // Stored as findex, which ranks rows of the same name: the row with the higher findex wins
    // (findex 9 beats 4 in LoadingRules, and 502 beats -5 in the start-up test).
    int index;
};

// Both parameter structs are globals that the loader writes, so each test starts and ends with
// default-constructed copies; values left by another test could otherwise pass or fail its checks.
class SysParasTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        SysParas = TSysParas{};
        BillParas = TBillParas{};
    }
    void TearDown() override
    {
        SysParas = TSysParas{};
        BillParas = TBillParas{};
        // The globals are reset again before the base teardown, so tests outside this fixture,
        // such as ProgramTexts, see empty structs.
        SchemaDbTest::TearDown();
    }
    void addRows(std::span<const ParameterRow> rows)
    {
        // Every row gets an empty fbianliang, and all values go in as bound parameters.
        for (const ParameterRow &r : rows)
            db->exec("insert into pisysparameter(fitemid,fname,fparameter,fbianliang,fhide,"
                     "findex) values(?,?,?,'',?,?)",
                     {r.id, QString::fromUtf8(r.name), QString::fromUtf8(r.value), r.hide,
                      r.index});
    }
    // Reads back the table's value of a name, for checking what a load or write left in the
    // database.
    QString stored(const char *fname)
    {
        return db->scalarText("select fparameter from pisysparameter where fname=?",
                              {QString::fromUtf8(fname)});
    }
    TempProgramFolder home;
};

} // namespace

// Each fname, fieldName and fitemid must be unique, and both lookups must return the table's own
// entry.
TEST(SysParameterTable, OneEntryPerStoredFieldAndName)
{
    std::set<QString> names;
    std::set<QString> fieldNames;
    std::set<int> ids;
    for (const SysParameterDef &p : SysParameterTable()) {
        // insert().second is false for a repeat, so a duplicate fails here with the offending
        // value streamed into the message.
        EXPECT_TRUE(names.insert(QString::fromUtf8(p.fname)).second) << p.fname;
        EXPECT_TRUE(fieldNames.insert(QString::fromLatin1(p.fieldName)).second) << p.fieldName;
        EXPECT_TRUE(ids.insert(p.fitemid).second) << p.fitemid;
        // Compares addresses: a lookup by name or by member pointer yields a pointer into the
        // table itself.
        EXPECT_EQ(FindSysParameter(QString::fromUtf8(p.fname)), &p);
        EXPECT_EQ(FindSysParameter(p.field), &p) << p.fieldName;
    }
    // 90 fields, of which the user, the fixed texts, the folders and the master-data defaults
    // are not stored as parameters.
    EXPECT_EQ(SysParameterTable().size(), 75u);
    EXPECT_EQ(FindSysParameter(&TSysParas::UserName), nullptr);
    // The name has a trailing blank and gets no match, so name lookup compares exactly, without
    // trimming.
    EXPECT_EQ(FindSysParameter(QStringLiteral("起始单号 ")), nullptr);

    // The rows the upgrade adds keep the upgrade's ids.
    const struct {
        QString TSysParas::*field;
        int id;
        const char *def;
    } upgradeRows[] = {
        {&TSysParas::EJECTSTOCKINFO, 100, "0"},  {&TSysParas::AUTOSAVEMODEL, 102, "1"},
        {&TSysParas::BEGINBILLNO, 107, "0"},     {&TSysParas::TIAOMAINPUTQTY, 110, ""},
        {&TSysParas::COLOR_YZF, 121, "clWhite"}, {&TSysParas::CON_LOWESTPRICE, 128, "0"},
    };
    for (const auto &r : upgradeRows) {
        const SysParameterDef *p = FindSysParameter(r.field);
        // ASSERT stops the test before the null pointer would be dereferenced below.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->fitemid, r.id);
        EXPECT_STREQ(p->defaultValue, r.def);
    }
    // Only the ending of the built-in update address is pinned down.
    EXPECT_TRUE(QString::fromUtf8(FindSysParameter(&TSysParas::UPDATEINF)->defaultValue)
                    .endsWith("/soft/vordaupdate/vordaupdate.inf"));
}

// On a shipped database the load leaves each parameter's default both in its table row and in its
// struct field.
TEST_F(SysParasTest, ANewDatabaseLoadsEveryParameterWithItsDefault)
{
    LoadSysParas(*db);
    for (const SysParameterDef &p : SysParameterTable()) {
        QString expected = QString::fromUtf8(p.defaultValue);
        EXPECT_EQ(s(stored(p.fname)), s(expected)) << p.fname;
        EXPECT_EQ(s(SysParas.*(p.field)), s(expected)) << p.fieldName;
    }
    EXPECT_EQ(s(SysParas.IN_VERSION), "3.2");
    // Login fields are not the loader's business.
    EXPECT_TRUE(SysParas.UserName.isEmpty());
    // The captions of the eight kinds come from the shipped bill types.
    EXPECT_FALSE(BillParas.BillName_ss.isEmpty());
    EXPECT_FALSE(BillParas.BillPrefix_ss.isEmpty());
    // The working folders exist afterwards.
    for (const char *sub : {"template", "gif", "tmp", "plugins"})
        EXPECT_TRUE(QDir(home.path() + sub).exists()) << sub;
}

TEST_F(SysParasTest, LoadingRules)
{
    // With the table emptied, only the rows below exist; a parameter with no row, such as
    // jineround, gets nothing to load.
    db->exec("delete from pisysparameter");
    // New databases keep one row per name; older ones may hold several.
    db->exec("drop index ux_pisysparameter_fname");
    const ParameterRow rows[] = {
        {1, "数量精度", " #0.00 ", 0, 1}, // blanks around the value go
        {2, "单价精度 ", "#0.0", 0, 2},   // a trailing blank in the name matches nothing
        {3, "重量精度", "#0.000", 1, 3},  // hidden
        {4, "默认客户", "先到", 0, 4},    // duplicate: the later one (by findex) wins
        {5, "默认客户", "后到", 0, 9},
        {6, "没有这个参数", "x", 0, 6},         // unknown name: ignored
        {7, "显示大写", "\t1\r\n", 0, 7},       // control characters count as blanks
        {8, "默认单据行数", "　8　", 0, 8},     // a full-width space is not a blank
        {10, "起始单号", "  ", 0, 10},          // empty: becomes "0"
        {11, "inf文件的互联网路径", "", 0, 11}, // empty: the built-in address
        {12, "未打印的颜色", "", 0, 12},        // empty colour
        {13, "已打印的颜色", "clRed", 0, 13},
        {14, "已签回的颜色", "clRed", 1, 14}, // hidden colour: the default too
    };
    addRows(rows);

    LoadSysParas(*db);
    // Only BEGINBILLNO, UPDATEINF and the colour fields receive a value when their row is empty,
    // hidden or missing; priceround, weighrround, jineround and BILLNOSTYLE stay empty. COLOR_YSK
    // and COLOR_YZF have no rows at all and still get "$FFFFFFFF".
    const struct {
        QString TSysParas::*field;
        const char *value;
    } expected[] = {
        {&TSysParas::qtyround, "#0.00"},
        {&TSysParas::priceround, ""},
        {&TSysParas::weighrround, ""},
        {&TSysParas::jineround, ""}, // no row at all
        {&TSysParas::DefaultCS, "后到"},
        {&TSysParas::showdaxie, "1"},
        {&TSysParas::DefRowCount, "　8　"},
        {&TSysParas::BEGINBILLNO, "0"},
        {&TSysParas::UPDATEINF, kDefaultUpdateInf},
        {&TSysParas::COLOR_WDY, "$FFFFFFFF"},
        {&TSysParas::COLOR_YDY, "clRed"},
        {&TSysParas::COLOR_YQH, "$FFFFFFFF"},
        {&TSysParas::COLOR_YSK, "$FFFFFFFF"},
        {&TSysParas::COLOR_YZF, "$FFFFFFFF"},
        {&TSysParas::BILLNOSTYLE, ""},
    };
    for (const auto &e : expected)
        EXPECT_EQ(s(SysParas.*(e.field)), e.value) << FindSysParameter(e.field)->fieldName;
}

TEST_F(SysParasTest, DefaultStandardAndUnit)
{
    // The shipped database yields no default standard.
    LoadSysParas(*db);
    EXPECT_EQ(s(SysParas.StandardID), "");
    EXPECT_EQ(s(SysParas.StandardName), "");

    db->exec("delete from cqstandard");
    db->exec("delete from cqunit");
    db->exec("insert into cqstandard(FItemID,FName,FHide,FDefault) values(1,'国标',0,0)");
    db->exec("insert into cqstandard(FItemID,FName,FHide,FDefault) values(2,'隐藏',1,1)");
    db->exec("insert into cqstandard(FItemID,FName,FHide,FDefault) values(3,'企标',0,1)");
    db->exec("insert into cqunit(FItemID,FName,FDefault) values(1,'个',0)");
    db->exec("insert into cqunit(FItemID,FName,FDefault) values(2,'箱',1)");
    // Only row 3 is neither hidden nor non-default, so it gives StandardID "3"; unit 2 is the one
    // default unit.
    LoadSysParas(*db);
    EXPECT_EQ(s(SysParas.StandardID), "3");
    EXPECT_EQ(s(SysParas.StandardName), "企标");
    EXPECT_EQ(s(SysParas.DefaultUnit), "箱");
}

// Type ids 102, 103, 105, 104, 1, 2, 150 and 151 fill the sd, ss, st, sk, pi, po, fs and fz
// fields; ids 1001 and 7 reach none of the fields checked, and c_RPT_SONGHUO stays empty.
TEST_F(SysParasTest, BillParasByKind)
{
    db->exec("delete from cqStockBillType");
    const struct {
        int kind;
        const char *prefix;
        const char *caption;
    } kinds[] = {
        {102, "DD-", "订单"},   {103, "XS-", "送货单"}, {105, "TH-", "退货单"},
        {104, "SK-", "收款单"}, {1, "JC-", "进仓单"},   {2, "CC-", "出仓单"},
        {150, "SR-", "收入单"}, {151, "ZC-", "支出单"}, {1001, "DZ-", "对账单"},
        {7, "QQ-", "未知"},
    };
    LoadBillParas(*db);
    EXPECT_TRUE(BillParas.BillName_ss.isEmpty()); // an empty table leaves every caption empty

    for (const auto &k : kinds)
        db->exec("insert into cqStockBillType(FTypeID,FPrefix,FCaptionName) values(?,?,?)",
                 {k.kind, QString::fromUtf8(k.prefix), QString::fromUtf8(k.caption)});
    LoadBillParas(*db);
    const TBillParas &b = BillParas;
    // Pointers into the global, read after the load has filled it.
    const std::pair<const QString *, const char *> fields[] = {
        {&b.BillPrefix_sd, "DD-"},  {&b.BillName_sd, "订单"},   {&b.BillPrefix_ss, "XS-"},
        {&b.BillName_ss, "送货单"}, {&b.BillPrefix_st, "TH-"},  {&b.BillName_st, "退货单"},
        {&b.BillPrefix_sk, "SK-"},  {&b.BillName_sk, "收款单"}, {&b.BillPrefix_pi, "JC-"},
        {&b.BillName_pi, "进仓单"}, {&b.BillPrefix_po, "CC-"},  {&b.BillName_po, "出仓单"},
        {&b.BillPrefix_fs, "SR-"},  {&b.BillName_fs, "收入单"}, {&b.BillPrefix_fz, "ZC-"},
        {&b.BillName_fz, "支出单"}, {&b.c_RPT_SONGHUO, ""},
    };
    for (const auto &[field, value] : fields)
        EXPECT_EQ(s(*field), value);
}

// Rows are inserted only for missing names: a changed value stays as it is, and a re-added row
// takes its shipped id if that id is free.
TEST_F(SysParasTest, ShippingRowsOnlyAddsWhatIsMissing)
{
    // A changed value, a deleted row, a row renumbered by hand and a foreign row sitting on the
    // id of a missing one.
    db->exec("update pisysparameter set fparameter='3' where fname='单据编号方式'");
    db->exec("delete from pisysparameter where fname='起始单号'");
    db->exec("delete from pisysparameter where fname='默认税率'");
    db->exec("insert into pisysparameter(fitemid,fname,fparameter,fbianliang,fhide,findex) "
             "values(109,'别人的参数','x','',0,109)");
    db->exec("update pisysparameter set fitemid=500 where fname='默认打印机'");

    // 起始单号 comes back with default "0" and id 107. Id 109 is taken by the foreign row, so 默认税率
    // gets an id above the current maximum, which the renumbered 默认打印机 raised to 500.
    InsertDefaultSysParameters(*db);
    EXPECT_EQ(s(stored("单据编号方式")), "3");
    EXPECT_EQ(s(stored("起始单号")), "0");
    EXPECT_EQ(s(stored("默认税率")), "");
    EXPECT_EQ(db->scalar("select fitemid from pisysparameter where fname='起始单号'").toInt(), 107);
    EXPECT_EQ(s(db->scalarText("select fname from pisysparameter where fitemid=109")),
              "别人的参数");
    EXPECT_GT(db->scalar("select fitemid from pisysparameter where fname='默认税率'").toInt(), 500);
    EXPECT_EQ(db->scalar("select fitemid from pisysparameter where fname='默认打印机'").toInt(),
              500);
    // Afterwards each shipped name exists exactly once.
    for (const SysParameterDef &p : SysParameterTable())
        EXPECT_EQ(db->scalar("select count(*) from pisysparameter where fname=?",
                             {QString::fromUtf8(p.fname)})
                      .toInt(),
                  1)
            << p.fname;

    // Nothing left to add: a second run changes nothing.
    const int rows = db->scalar("select count(*) from pisysparameter").toInt();
    InsertDefaultSysParameters(*db);
    EXPECT_EQ(db->scalar("select count(*) from pisysparameter").toInt(), rows);
}

// A write updates the row and the matching field of the global SysParas together.
TEST_F(SysParasTest, WritingBackUpdatesRowAndField)
{
    WriteSysParameter(*db, &TSysParas::BILLNOSTYLE, "9");
    EXPECT_EQ(s(stored("单据编号方式")), "9");
    EXPECT_EQ(s(SysParas.BILLNOSTYLE), "9");

    // A value with a quote is data, not statement text.
    WriteSysParameter(*db, &TSysParas::DefaultCS, "O'Brien 商行");
    EXPECT_EQ(s(stored("默认客户")), "O'Brien 商行");

    // A missing row is added.
    db->exec("delete from pisysparameter where fname='短信末尾签名'");
    // With no row present, the write inserts one, and a fresh load reads it back.
    WriteSysParameter(*db, &TSysParas::SMS_QIANMING, "【衡舟】");
    EXPECT_EQ(s(stored("短信末尾签名")), "【衡舟】");
    SysParas = TSysParas{};
    LoadSysParas(*db);
    EXPECT_EQ(s(SysParas.SMS_QIANMING), "【衡舟】");

    // UserName has no table entry, so the write throws instead of touching the database.
    EXPECT_THROW(WriteSysParameter(*db, &TSysParas::UserName, "x"), std::logic_error);
}

namespace {
// The counter is file-scope and outlives each test, so the test resets it before use.
int logoCalls = 0;
void countingLogo(Db &)
{
    ++logoCalls;
}
void failingLogo(Db &)
{
    throw std::runtime_error("locked");
}
} // namespace

// The hook runs once per LoadSysParas, and an exception it throws does not leave the load.
TEST_F(SysParasTest, CompanyLogoHookRunsLastAndCannotStopTheStart)
{
    logoCalls = 0;
    SetCompanyLogoLoader(countingLogo);
    LoadSysParas(*db);
    EXPECT_EQ(logoCalls, 1);
    SetCompanyLogoLoader(failingLogo);
    EXPECT_NO_THROW(LoadSysParas(*db));
    // The hook setting is global; clearing it keeps later loads in other tests from calling it.
    SetCompanyLogoLoader(nullptr);
}

// The loader does not fall back to defaults when the table is gone: the database error propagates.
TEST_F(SysParasTest, AMissingTableReachesTheCaller)
{
    db->exec("drop table pisysparameter");
    EXPECT_THROW(LoadSysParas(*db), DbError);
}

// Runs without the database fixture, so it resets SysParas itself before and after the call.
TEST(SysParas, ProgramTexts)
{
    TempProgramFolder home;
    SysParas = TSysParas{};
    InitProgramTexts();
    EXPECT_EQ(s(SysParas.SoftName), "衡舟科技 - 销售管理系统");
    EXPECT_EQ(s(SysParas.SimpName), "衡舟销售管理系统");
    EXPECT_EQ(s(SysParas.EngName), "HENZO BILL MANAGEMENT");
    EXPECT_EQ(s(SysParas.Version), "VORDA 2014 标准版");
    // ExePath comes out as the temporary program folder's path.
    EXPECT_EQ(s(SysParas.ExePath), s(home.path()));
    SysParas = TSysParas{};
}

// The start-up reads the bill kinds, the parameters, the default standard and the default unit
// in one statement: what it loads must be what each read on its own gives.
TEST_F(SysParasTest, TheStartUpsOneReadEqualsTheSeparateReads)
{
    db->exec("drop index ux_pisysparameter_fname");
    // Trace: qtyround comes from row 901 (findex 500), trimmed to "#0.000"; the hidden row 902
    // leaves the shipped 单价精度 in place; row 903 at findex 502 beats 904 at -5 and keeps its quote;
    // the control characters of 905 are trimmed, leaving "17".
    const ParameterRow rows[] = {
        {901, "数量精度", " #0.000 ", 0, 500}, // a second row of a name, later: it wins
        {902, "单价精度", "#0", 1, 501},        // hidden: the first row stays
        {903, "默认客户", "客户'甲", 0, 502},
        {904, "默认客户", "客户乙", 0, -5}, // earlier than the shipped row
        {905, "起始单号", "\t17\r\n", 0, 503},
        {906, "没有这个参数", "x", 0, 504},
    };
    addRows(rows);
    db->exec("delete from cqStockBillType where FTypeID=103");
    // The doubled quote is SQL escaping, so the stored prefix is X'S-. The caption's trailing
    // blank survives loading (see the last check), unlike parameter values.
    db->exec("insert into cqStockBillType(FTypeID,FPrefix,FCaptionName) values(103,'X''S-',"
             "'送货单 ')");
    db->exec("insert into cqStockBillType(FTypeID,FPrefix,FCaptionName) values(77,'Q-','未知')");
    db->exec("delete from cqstandard");
    db->exec("delete from cqunit");
    // Standards that are visible and default are ids 9 and 6; ordering by FItemID picks 6, 企标.
    // Default units 8 and 3 give 3, 个.
    db->exec("insert into cqstandard(FItemID,FName,FHide,FDefault) values(9,'后标',0,1)");
    db->exec("insert into cqstandard(FItemID,FName,FHide,FDefault) values(4,'隐藏',1,1)");
    db->exec("insert into cqstandard(FItemID,FName,FHide,FDefault) values(6,'企标',0,1)");
    db->exec("insert into cqunit(FItemID,FName,FDefault) values(8,'箱',1)");
    db->exec("insert into cqunit(FItemID,FName,FDefault) values(3,'个',1)");
    db->exec("insert into cqunit(FItemID,FName,FDefault) values(1,'件',0)");

    // Each read on its own.
    TSysParas separate;
    // Fills the local struct, so the separate reading does not touch the global SysParas.
    ReadSysParameters(*db, separate);
    LoadBillParas(*db);
    // Copied before BillParas is reset, so the check below shows that LoadSysParas filled the
    // kinds itself.
    const TBillParas separateKinds = BillParas;
    QString standardId, standardName, unitName;
    {
        Query q = db->query(
            "select FItemID, FName from cqstandard where fhide=0 and FDefault=1 order by FItemID");
        ASSERT_TRUE(q.next());
        standardId = q.text(0);
        standardName = q.text(1);
        Query u = db->query("select FName from cqunit where FDefault=1 order by FItemID");
        ASSERT_TRUE(u.next());
        unitName = u.text(0);
    }

    BillParas = TBillParas{};
    LoadSysParas(*db);
    // Empty fields are skipped because the full load may replace them with defaults afterwards.
    for (const SysParameterDef &p : SysParameterTable()) {
        // Empty values take their defaults afterwards (LoadingRules).
        if (!(separate.*(p.field)).isEmpty()) {
            EXPECT_EQ(s(SysParas.*(p.field)), s(separate.*(p.field))) << p.fieldName;
        }
    }
    EXPECT_EQ(s(SysParas.qtyround), "#0.000");
    EXPECT_EQ(s(SysParas.DefaultCS), "客户'甲");
    EXPECT_EQ(s(SysParas.BEGINBILLNO), "17");
    EXPECT_EQ(s(SysParas.StandardID), s(standardId));
    EXPECT_EQ(s(SysParas.StandardName), s(standardName));
    EXPECT_EQ(s(SysParas.StandardName), "企标");
    EXPECT_EQ(s(SysParas.DefaultUnit), s(unitName));
    EXPECT_EQ(s(SysParas.DefaultUnit), "个");
    const QString TBillParas::*kinds[] = {
        &TBillParas::BillPrefix_sd, &TBillParas::BillName_sd, &TBillParas::BillPrefix_ss,
        &TBillParas::BillName_ss,   &TBillParas::BillPrefix_st, &TBillParas::BillName_st,
        &TBillParas::BillPrefix_sk, &TBillParas::BillName_sk, &TBillParas::BillPrefix_pi,
        &TBillParas::BillName_pi,   &TBillParas::BillPrefix_po, &TBillParas::BillName_po,
        &TBillParas::BillPrefix_fs, &TBillParas::BillName_fs, &TBillParas::BillPrefix_fz,
        &TBillParas::BillName_fz};
    for (const auto field : kinds)
        EXPECT_EQ(s(BillParas.*field), s(separateKinds.*field));
    EXPECT_EQ(s(BillParas.BillPrefix_ss), "X'S-");
    EXPECT_EQ(s(BillParas.BillName_ss), "送货单 ");
}
