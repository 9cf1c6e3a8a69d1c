// The upgrade of older databases: the steps against the documented columns, rows and order, and
// the engine on both engines: an oldest database becomes a current one, a start on a database
// this program brought up to date costs one read, administrators' changes survive, a failure keeps the earlier steps, a unique index over
// duplicates is left out, four workstations starting at once add nothing twice.
#include "UpgradeWorkstation.h"
#include "db/SeedTemplates.h"
#include "support/OldestDatabase.h"
#include "support/TestDb.h"

#include "app/Startup.h"
#include "base/CarriedTotals.h"
#include "base/DataModule.h"
#include "base/SysParas.h"
#include "db/Catalogue.h"
#include "db/ModulePermissions.h"
#include "db/Schema.h"
#include "db/ShippedGridLayouts.h"
#include "db/Upgrade.h"
#include "db/UpgradeSteps.h"
#include "db/frmupgradedatabase.h"
#include "ui/Msg.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <map>

using namespace vorda;
using vorda::test::DbTest;
using vorda::test::SchemaDbTest;
using vorda::test::TestDatabase;

namespace {

// ---------------------------------------------------------------------------------------------
// What the system's documentation lists, written out apart from the program's own tables.

// "table.column:type" with type v<width> varchar, v bare varchar (255), f float, i int, d date;
// "{a..b}" expands to the numbers a to b. One entry per step that adds columns.
struct DocumentedColumns {
    int step;
    const char *columns;
};

const DocumentedColumns kStartColumns[] = {
    {2, "cqproduct.FTCL:v10 cqproduct.FLinkProperty{1..5}:v50 cqsalebill.FTCL:v10 "
        "cqsalebill.FLinkProperty{1..5}:v50 cqorderbill.FLinkProperty{1..5}:v50 "
        "cqstockbill.FLinkProperty{1..5}:v50 cqorderbill.FDescription{2..5}:v50 "
        "cqstockbill.FDescription{2..5}:v50"},
    {4, "cqorderbill.FOutQty:f cqorderbill.FNoOutQty:f cqproduct.FUnit2:v20 "
        "cqorderbill.fcsphone:v50 cqorderbill.fcsfax:v50"},
    {6, "picxGridsetting.FFONTSIZE:v20 picxGridsetting.FFONTSTYLE:v30 "
        "picxGridsetting.FFONTNAME:v30 picxGridsetting.FFONTCOLOR:v20"},
    {8, "cqstockbill.FJIANQTY:f"},
    {11, "cqstockbill.fcs:v100 cqorderbill.FTDQty{1..4}:f"},
    {14, "cqproduct.FXINGHAOPYM:v255 picuslink.FCSPYM:v255 cqorderbill.FCSPYM:v255 "
         "cqorderbill.FXINGHAOPYM:v255 cqsalebill.FCSPYM:v255 cqsalebill.FXINGHAOPYM:v255 "
         "cqsaleshoukuan.FCSPYM:v255 cqstockbill.FCSPYM:v255 cqstockbill.FXINGHAOPYM:v255"},
    {15, "cqsalebill.FLastPayDate:v30 cqsalebill.FAleadyPayAmount:v30 cqstockbill.FTDQty{1..4}:f"},
    {18, "SMS_Linker.FParentID:i picuslink.FPRICESTYLE:v cqproduct.FLOWESTPRICE:f"},
    {20, "cqsalebill.FLABELQTY:v20 cqorderbill.FLABELQTY:v20"},
    {21, "cqsalebill.FTJAmount{1..3}:f"},
    {22, "picuslink.FQUANPIN:v255"},
};

const DocumentedColumns kExtendedColumns[] = {
    {1, "cqsalebill.FMemo{2..9}:v50"},
    {4, "cqproduct.FMemo{1..20}:v50"},
    {5, "cqsalebill.FOrderQty:f cqsalebill.FOrderOutQty:f cqsalebill.FSelfShoukuanStyle:v20 "
        "cqsalebill.FSelfShoukuanAmount:f cqsalebill.FSelfShoukuanDate:d cqsalebill.FJIANQTY:f "
        "cqorderbill.FJIANQTY:f cqproduct.FJIANQTY:f"},
};

// Created by no earlier release: read by the finance windows, and the save stamp of the bills.
const DocumentedColumns kFinanceColumns[] = {
    {1, "piperfinance.fzhuti:t piperfinance.fcontractno:t piperfinance.forderno:t "
        "piperfinance.foutstockno:t cqcgfukuan.ftype:i"},
    {3, "cqsalebill.FSaveStamp:v40 cqorderbill.FSaveStamp:v40 cqstockbill.FSaveStamp:v40 "
        "cqsaleshoukuan.FSaveStamp:v40 piperfinance.FSaveStamp:v40"},
};

struct DocumentedColumn {
    int step;
    QString table;
    QString name;
    ColType type;
    int width;
};

template <size_t N> std::vector<DocumentedColumn> expand(const DocumentedColumns (&list)[N])
{
    static const QRegularExpression item(
        QStringLiteral("^(\\w+)\\.(\\w*?)(?:\\{(\\d+)\\.\\.(\\d+)\\})?:([vfidt])(\\d*)$"));
    std::vector<DocumentedColumn> out;
    for (const DocumentedColumns &d : list) {
        for (const QString &text :
             QString::fromLatin1(d.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const auto m = item.match(text);
            if (!m.hasMatch()) {
                ADD_FAILURE() << text.toStdString();
                continue;
            }
            const QChar t = m.captured(5).at(0);
            const ColType type = t == QLatin1Char('f')   ? ColType::Float
                                 : t == QLatin1Char('i') ? ColType::Integer
                                 : t == QLatin1Char('d') ? ColType::Date
                                                         : ColType::Text;
            // A bare varchar is the engine's default text of 255 characters.
            const int width =
                t == QLatin1Char('v') ? (m.captured(6).isEmpty() ? 255 : m.captured(6).toInt()) : 0;
            const bool range = !m.captured(3).isEmpty();
            const int from = range ? m.captured(3).toInt() : 0;
            const int to = range ? m.captured(4).toInt() : 0;
            for (int i = from; i <= to; ++i)
                out.push_back({d.step, m.captured(1),
                               m.captured(2) + (range ? QString::number(i) : QString()), type,
                               width});
        }
    }
    return out;
}

std::vector<DocumentedColumn> addedColumns(const std::vector<UpgradeStep> &steps)
{
    std::vector<DocumentedColumn> out;
    for (const UpgradeStep &s : steps)
        for (const UpgradeAction &a : s.actions)
            if (a.kind == UpgradeActionKind::AddColumn)
                out.push_back({s.number, a.table, a.name, ColType::Text, 0});
    return out;
}

void expectColumns(const std::vector<UpgradeStep> &steps,
                   const std::vector<DocumentedColumn> &documented)
{
    const std::vector<DocumentedColumn> added = addedColumns(steps);
    ASSERT_EQ(added.size(), documented.size());
    for (size_t i = 0; i < added.size(); ++i) {
        const DocumentedColumn &d = documented[i];
        SCOPED_TRACE((d.table + QLatin1Char('.') + d.name).toStdString());
        EXPECT_EQ(added[i].step, d.step);
        EXPECT_EQ(added[i].table.toLower(), d.table.toLower());
        EXPECT_EQ(added[i].name.toLower(), d.name.toLower());
        const TableDef *t = FindTableDef(d.table);
        ASSERT_NE(t, nullptr);
        const ColumnDef *c = t->column(d.name);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->addedByUpgrade);
        EXPECT_EQ(c->type, d.type);
        EXPECT_EQ(c->width, d.width);
    }
}

TEST(UpgradeSteps, ColumnsAreTheDocumentedOnesInTheirOrderAndTypes)
{
    expectColumns(UpgradeDatabaseSteps(), expand(kStartColumns));
    expectColumns(UpgradeDatabase2Steps(), expand(kExtendedColumns));
    expectColumns(UpgradeDatabase3Steps(), expand(kFinanceColumns));
    EXPECT_EQ(expand(kStartColumns).size(), 69u);
    EXPECT_EQ(expand(kExtendedColumns).size(), 36u);
    EXPECT_EQ(UpgradeDatabaseSteps().size(), 22u);
    EXPECT_EQ(UpgradeDatabase2Steps().size(), 6u);

    std::vector<std::pair<int, QString>> created;
    for (const UpgradeStep &s : UpgradeDatabaseSteps())
        for (const UpgradeAction &a : s.actions)
            if (a.kind == UpgradeActionKind::CreateTable)
                created.emplace_back(s.number, a.table);
    const std::vector<std::pair<int, QString>> documented = {
        {17, "SMS_Linker"}, {17, "SMS_Muban"}, {17, "SMS_SendDuanxin"}, {19, "_TMPTABLE"}};
    EXPECT_EQ(created, documented);
}

// Whatever the catalogue marks as an older database's gap, some step fills, once.
TEST(UpgradeSteps, CoverEveryColumnAndTableTheCatalogueMarks)
{
    QMap<QString, int> added;
    QSet<QString> created;
    for (const auto *steps :
         {&UpgradeDatabaseSteps(), &UpgradeDatabase2Steps(), &UpgradeDatabase3Steps()}) {
        for (const UpgradeStep &s : *steps) {
            for (const UpgradeAction &a : s.actions) {
                if (a.kind == UpgradeActionKind::AddColumn)
                    ++added[(a.table + QLatin1Char('.') + a.name).toLower()];
                if (a.kind == UpgradeActionKind::CreateTable)
                    created.insert(a.table.toLower());
            }
        }
    }
    int marked = 0;
    for (const TableDef &t : SchemaCatalogue()) {
        EXPECT_EQ(t.createdByUpgrade, created.contains(t.name.toLower())) << t.name.toStdString();
        for (const ColumnDef &c : t.columns) {
            const QString key = (t.name + QLatin1Char('.') + c.name).toLower();
            if (c.addedByUpgrade) {
                ++marked;
                EXPECT_EQ(added.value(key), 1) << key.toStdString();
            } else {
                EXPECT_FALSE(added.contains(key)) << key.toStdString();
            }
        }
    }
    EXPECT_EQ(marked, int(added.size()));
}

TEST(UpgradeSteps, RowsAreTheDocumentedOnes)
{
    // Grid rows per key, parameter ids, modules and rights of the start-up upgrade.
    QMap<QString, int> gridRows;
    QList<int> parameters, modules, permissions;
    for (const UpgradeStep &s : UpgradeDatabaseSteps()) {
        for (const UpgradeAction &a : s.actions) {
            if (a.kind == UpgradeActionKind::GridRow)
                ++gridRows[a.grid.key];
            if (a.kind == UpgradeActionKind::ParameterRow)
                parameters << a.id;
            if (a.kind == UpgradeActionKind::ModuleRow)
                modules << a.module.id;
            if (a.kind == UpgradeActionKind::PermissionRow)
                permissions << a.permission.id;
        }
    }
    const QMap<QString, int> documentedGrid = {
        {"cqproduct", 5},      {"cqsalebill", 11},         {"cqorderbill", 16},
        {"cqstockbill", 15},   {"销售查单-送货单", 4},     {"销售查单-送货单2", 1},
        {"销售查单-订单", 17}, {"仓存查单-产品出仓单", 4}, {"仓存查单-产品进仓单", 4},
        {"销售对账单", 3}};
    EXPECT_EQ(gridRows, documentedGrid);
    EXPECT_EQ(parameters, (QList<int>{110, 111, 112, 113, 114, 115, 117, 118, 119, 120, 121, 122,
                                      123, 124, 125, 127, 128}));
    EXPECT_EQ(modules, (QList<int>{1163, 1800}));
    EXPECT_EQ(permissions, (QList<int>{110219, 116310, 116313, 180010, 180017, 180018}));

    // The parameter rows as both upgrades write them: id, name, default, field name.
    struct Parameter {
        int id;
        const char *name;
        const char *value;
        const char *field;
    };
    const Parameter documented[] = {
        {100, "单据上双击某个产品是否弹出存货信息", "0", "EJECTSTOCKINFO"},
        {101, "inf文件的互联网路径", "/soft/vordaupdate/vordaupdate.inf", "UPDATEINF"},
        {102, "自动记录产品资料到产品库中", "1", "AUTOSAVEMODEL"},
        {104, "送货单保存成功后自动提示收款", "0", "AUTOHINTSKOUKUAN"},
        {105, "推导性数量的算法", "0", "TUIDAOSUANFA"},
        {106, "订单号码引用时来源于", "0", "GENERALORDERNO"},
        {107, "起始单号", "0", "BEGINBILLNO"},
        {108, "默认打印机", "", "PRINTERNAME"},
        {109, "默认税率", "", "DEFAULTSHUILV"},
        {110, "条码自动输入数量", "", "TIAOMAINPUTQTY"},
        {111, "自动记忆单据备注1", "0", "AUTOSAVEMEMO1"},
        {112, "自动记忆单据备注2", "0", "AUTOSAVEMEMO2"},
        {113, "自动记忆单据备注3", "0", "AUTOSAVEMEMO3"},
        {114, "自动记忆单据备注4", "0", "AUTOSAVEMEMO4"},
        {115, "自动记忆物流信息", "0", "AUTOSAVEWULIU"},
        {117, "未打印的颜色", "clWhite", "COLOR_WDY"},
        {118, "已打印的颜色", "clWhite", "COLOR_YDY"},
        {119, "已签回的颜色", "clWhite", "COLOR_YQH"},
        {120, "已收款的颜色", "clWhite", "COLOR_YSK"},
        {121, "已作废的颜色", "clWhite", "COLOR_YZF"},
        {122, "短信平台账号", "", "SMS_ACCOUNT"},
        {123, "短信平台密码", "", "SMS_PASSWORD"},
        {124, "短信末尾签名", "", "SMS_QIANMING"},
        {125, "短信产品ID", "", "SMS_PRODUCTID"},
        {127, "按单位不同计算金额", "0", "GGAUTOUNITCALC"},
        {128, "控制低于最低价格", "0", "CON_LOWESTPRICE"},
    };
    QList<int> extended;
    for (const UpgradeStep &s : UpgradeDatabase2Steps())
        for (const UpgradeAction &a : s.actions)
            if (a.kind == UpgradeActionKind::ParameterRow)
                extended << a.id;
    EXPECT_EQ(extended, (QList<int>{100, 101, 102, 104, 105, 106, 107, 108, 109}));
    for (const Parameter &d : documented) {
        SCOPED_TRACE(d.id);
        const SysParameterDef *p = FindSysParameter(QString::fromUtf8(d.name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->fitemid, d.id);
        EXPECT_EQ(QString::fromLatin1(p->fieldName), QString::fromLatin1(d.field));
        // Only the path of the update address is fixed.
        if (d.id == 101)
            EXPECT_TRUE(QString::fromUtf8(p->defaultValue).endsWith(QString::fromUtf8(d.value)));
        else
            EXPECT_EQ(QString::fromUtf8(p->defaultValue), QString::fromUtf8(d.value));
    }
}

// ---------------------------------------------------------------------------------------------
// The list layouts.

struct ListLayout {
    const char *key;
    int rows;
    QList<int> hidden; // positions at width 0
};

QList<int> span(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

const std::vector<ListLayout> &documentedLists()
{
    static const std::vector<ListLayout> lists = {
        {"销售查单-送货单", 74, QList<int>{1} + span(33, 74)},
        {"销售查单-送货单2", 39, QList<int>{1} + span(25, 39)},
        {"销售查单-退货单", 22, QList<int>{1, 9, 10} + span(20, 22)},
        {"销售查单-退货单2", 11, {1}},
        {"销售查单-订单", 27, QList<int>{1, 9, 10} + span(20, 27)},
        {"销售查单-订单2", 14, QList<int>{1} + span(12, 14)},
        {"仓存查单-产品出仓单", 25, {1, 11, 12, 24, 25}},
        {"仓存查单-产品出仓单2", 13, {1}},
        {"仓存查单-产品进仓单", 25, {1, 11, 12, 24, 25}},
        {"仓存查单-产品进仓单2", 13, {1}},
        {"销售对账单", 74, QList<int>{1} + span(33, 74)},
        {"cqsaleshoukuan", 16, {1}},
        {"piperfinance", 11, {1}},
    };
    return lists;
}

std::vector<const ShippedGridRow *> listRows(const char *key)
{
    std::vector<const ShippedGridRow *> out;
    for (const ShippedGridRow &r : ShippedGridRowsLists())
        if (QByteArray(r.ftablename) == key)
            out.push_back(&r);
    return out;
}

TEST(ListLayouts, HoldTheDocumentedRowsPerKey)
{
    EXPECT_EQ(ShippedGridRowsLists().size(), 388u);
    for (const ListLayout &l : documentedLists()) {
        SCOPED_TRACE(l.key);
        const auto rows = listRows(l.key);
        ASSERT_EQ(int(rows.size()), l.rows);
        QList<int> hidden;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->FCOLID, int(i) + 1);
            ASSERT_NE(rows[i]->ffieldname, nullptr);
            // The finance lists show a whole date; every other shown column is 64 wide.
            const bool financeDate =
                QByteArray(rows[i]->ffieldname) == "fdate" &&
                (QByteArray(l.key) == "cqsaleshoukuan" || QByteArray(l.key) == "piperfinance");
            EXPECT_TRUE(rows[i]->fwidth == 0 ||
                        rows[i]->fwidth == (financeDate ? kFinanceListDateWidth : 64));
            if (rows[i]->fwidth == 0)
                hidden << rows[i]->FCOLID;
            // Only caption, width and position are set; the rest is the table's default.
            EXPECT_EQ(rows[i]->falign, -1);
            EXPECT_EQ(rows[i]->FReadOnly, -1);
            EXPECT_EQ(rows[i]->FNULL, 0);
            EXPECT_EQ(rows[i]->FEDITORTYPE, nullptr);
        }
        EXPECT_EQ(hidden, l.hidden);
    }

    // Goods in lay out as goods out; the statement is the delivery list but for the system
    // number's caption, the delivery-or-return mark and the bill kind in place of the warehouse.
    for (const auto &[in, out] : {std::pair{"仓存查单-产品进仓单", "仓存查单-产品出仓单"},
                                  std::pair{"仓存查单-产品进仓单2", "仓存查单-产品出仓单2"}}) {
        const auto a = listRows(in), b = listRows(out);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_STREQ(a[i]->ffieldname, b[i]->ffieldname);
            EXPECT_STREQ(a[i]->fshowname, b[i]->fshowname);
            EXPECT_EQ(a[i]->fwidth, b[i]->fwidth);
        }
    }
    const auto delivery = listRows("销售查单-送货单"), statement = listRows("销售对账单");
    auto same = [&](int s, int d) {
        EXPECT_STREQ(statement[s - 1]->ffieldname, delivery[d - 1]->ffieldname) << s;
        EXPECT_STREQ(statement[s - 1]->fshowname, delivery[d - 1]->fshowname) << s;
    };
    for (int p = 1; p <= 58; ++p)
        if (p != 2 && p != 14)
            same(p, p);
    for (int p = 60; p <= 66; ++p)
        same(p, p - 1); // one place later
    for (int p = 67; p <= 74; ++p)
        same(p, p);
    EXPECT_STREQ(statement[1]->fshowname, "系统单号");
    EXPECT_STREQ(statement[13]->ffieldname, "fsalesyle");
    EXPECT_STREQ(statement[13]->fshowname, "送/退");
    EXPECT_STREQ(statement[58]->ffieldname, "ftype");
    EXPECT_STREQ(statement[58]->fshowname, "BILLTYPE");
    EXPECT_STREQ(delivery[65]->ffieldname, "FSTOCK");
    for (const ShippedGridRow *r : statement)
        EXPECT_STRNE(r->ffieldname, "FSTOCK");

    const char *const labels[] = {
        "送货单号:", "客户名称:", "客户地址:", "联系电话:", "联系人:",   "自编单号:",
        "订单号码:", "合同号码:", "发票号码:", "送货日期:", "出货仓库:", "单据备注:",
        "打印人员:", "客户传真:", "制单人员:", "付款方式:", "业务人员:", "送货司机:",
        "送货地址:", "车牌:",     "备注1:",    "备注2:",    "备注3:",    "备注4:"};
    const auto header = listRows("送货单表头文字");
    ASSERT_EQ(header.size(), 24u);
    for (size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(header[i]->FCOLID, int(i) + 1);
        EXPECT_EQ(header[i]->ffieldname, nullptr);
        EXPECT_STREQ(header[i]->fshowname, labels[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// The engine on a database.

// Every statement a connection runs.
class Recorder {
public:
    explicit Recorder(Db &db) : db_(db)
    {
        db_.setStatementObserver([this](const QString &sql) { statements << sql.simplified(); });
    }
    ~Recorder() { db_.setStatementObserver({}); }
    QStringList writes() const
    {
        static const QRegularExpression write(
            QStringLiteral("^(alter|insert|create|update|delete|drop)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        return statements.filter(write);
    }
    QStringList statements;

private:
    Db &db_;
};

// How each column of a table is declared, as the engine reports it.
QMap<QString, QString> declaredColumns(Db &db, const QString &table)
{
    QMap<QString, QString> out;
    if (db.isPg()) {
        Query q = db.query("select column_name, data_type, character_maximum_length, "
                           "column_default, is_identity from information_schema.columns "
                           "where table_schema = current_schema() and table_name = ?",
                           {table.toLower()});
        while (q.next())
            out[q.text(0).toLower()] =
                q.text(1) + '(' + q.text(2) + ") " + q.text(3) + ' ' + q.text(4);
    } else {
        Query q = db.query("select name, type, dflt_value, pk from pragma_table_info(?)", {table});
        while (q.next())
            out[q.text(0).toLower()] = q.text(1).toUpper() + ' ' + q.text(2) + ' ' + q.text(3);
    }
    return out;
}

QSet<QString> indexNames(Db &db)
{
    QSet<QString> out;
    for (const QString &name : db.schemaObjects().indexes)
        if (!name.startsWith(QLatin1String("sqlite_autoindex")))
            out.insert(name);
    return out;
}

// PostgreSQL's statistics objects of the test's schema (none on SQLite).
QSet<QString> statisticsNames(Db &db)
{
    QSet<QString> out;
    if (!db.isPg())
        return out;
    for (Query q = db.query("select stxname from pg_statistic_ext where stxnamespace = "
                            "current_schema()::regnamespace");
         q.next();)
        out.insert(q.text(0));
    return out;
}

// The triggers of the test's schema, on PostgreSQL with whether each is enabled.
QSet<QString> triggerNames(Db &db)
{
    QSet<QString> out;
    for (Query q = db.query(
             db.isPg()
                 ? QStringLiteral("select t.tgname || ' ' || t.tgenabled::text from pg_trigger t "
                                  "join pg_class c on c.oid = t.tgrelid where not "
                                  "t.tgisinternal and c.relnamespace = "
                                  "current_schema()::regnamespace")
                 : QStringLiteral("select name from sqlite_master where type='trigger'"));
         q.next();)
        out.insert(q.text(0));
    return out;
}

// Rows as the guards see them, with duplicates counted.
QStringList rowKeys(Db &db)
{
    QStringList out;
    Query q =
        db.query("select 'g ' || ftablename || ' ' || upper(coalesce(ffieldname, '#' || FCOLID)) "
                 "from picxGridsetting union all select 'p ' || fname from pisysparameter "
                 "union all select 'm ' || FModuleID from cq_Module "
                 "union all select 'r ' || FPerssionID from cq_ModulePermission "
                 "union all select 'b ' || FTypeID || ' ' || FHide from cqStockBillType "
                 "union all select 's ' || FName from cq_ShippedRows");
    while (q.next())
        out << q.text(0);
    out.sort();
    return out;
}

QStringList duplicates(QStringList keys)
{
    keys.sort();
    QStringList out;
    for (qsizetype i = 1; i < keys.size(); ++i)
        if (keys[i] == keys[i - 1])
            out << keys[i];
    return out;
}

// `db` matches a database the program creates today: tables, column declarations, indexes and
// the keys of every shipped row.
void expectCurrent(Db &db)
{
    TestDatabase freshDatabase;
    auto fresh = freshDatabase.connect();
    CreateDatabase(*fresh);
    for (const TableDef &t : SchemaCatalogue()) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_EQ(declaredColumns(db, t.name), declaredColumns(*fresh, t.name));
    }
    EXPECT_EQ(indexNames(db), indexNames(*fresh));
    EXPECT_EQ(triggerNames(db), triggerNames(*fresh));
    EXPECT_FALSE(triggerNames(*fresh).isEmpty());
    EXPECT_EQ(statisticsNames(db), statisticsNames(*fresh));
    EXPECT_EQ(statisticsNames(*fresh).size(), db.isPg() ? SchemaStatistics().size() : 0u);
    // Tables and views: the views an older release could not have are there too.
    EXPECT_EQ(db.tableNames(), fresh->tableNames());
    const QStringList keys = rowKeys(db);
    EXPECT_EQ(keys, rowKeys(*fresh));
    EXPECT_TRUE(duplicates(keys).isEmpty()) << duplicates(keys).join(", ").toStdString();
}

// Each query's single value, as text.
void expectTexts(Db &db, std::initializer_list<std::pair<const char *, const char *>> cases)
{
    for (const auto &[sql, expected] : cases)
        EXPECT_EQ(db.scalarText(QString::fromUtf8(sql)), QString::fromUtf8(expected)) << sql;
}

class OldestDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::CreateOldestDatabase(*db);
    }
};

// The operation log on a second connection to the test database, as the program's data module
// would hold it.
class LoggedIn {
public:
    explicit LoggedIn(const TestDatabase &database) : previous_(frmData)
    {
        data_.setConnection(database.connect());
        frmData = &data_;
        SysParas.UserName = QStringLiteral("系统管理员");
    }
    ~LoggedIn()
    {
        frmData = previous_;
        SysParas.UserName.clear();
    }
    QStringList log(const QString &like)
    {
        QStringList out;
        Query q = data_.db().query("select FModule || '|' || FFunction || '|' || FMemo "
                                   "from piOperation where FMemo like ? order by FItemID",
                                   {like});
        while (q.next())
            out << q.text(0);
        return out;
    }

private:
    TfrmData data_;
    TfrmData *previous_;
};

// The mark of the program that last brought the database up to date: "upgraded by" and a
// digest of that program's upgrade.
QStringList upgradeMarks(Db &db)
{
    QStringList out;
    for (Query q = db.query("select FName from cq_ShippedRows where FName like 'upgraded by %'");
         q.next();)
        out << q.text(0);
    return out;
}

// The database as another program (an older or a newer one) left it: marked by that one.
void markedByAnotherProgram(Db &db)
{
    db.exec("update cq_ShippedRows set FName='upgraded by another program' "
            "where FName like 'upgraded by %'");
}

// Statements that read what the database holds in tables, columns and indexes.
QStringList catalogueReads(const QStringList &statements)
{
    static const QRegularExpression catalogue(
        QStringLiteral("pg_class|pg_index|pg_attribute|pg_views|pg_statistic_ext|"
                       "information_schema|sqlite_master|sqlite_schema|pragma_"),
        QRegularExpression::CaseInsensitiveOption);
    return statements.filter(catalogue);
}

TEST_F(SchemaDbTest, CurrentDatabaseCostsOneReadOfItsMarkAndWritesNothing)
{
    ASSERT_EQ(upgradeMarks(*db).size(), 1);
    const quint64 trips = db->roundTrips();
    Recorder r(*db);
    UpgradeDatabaseAtStart(*db);
    EXPECT_EQ(r.statements.size(), 1) << r.statements.join("\n").toStdString();
    EXPECT_TRUE(catalogueReads(r.statements).isEmpty());
    EXPECT_TRUE(r.writes().isEmpty());
    if (db->isPg()) { // one round trip to a distant server
        EXPECT_EQ(db->roundTrips() - trips, 1u);
    }
}

// The start looks at the whole database unless this very program brought it up to date: one
// without the mark (before marks were kept) or marked by another program, older or newer, is
// read whole, mended and marked as this program's; after that a start costs the one read again.
// A change by hand to a database this program marked waits for the settings window's button.
TEST_F(SchemaDbTest, StartReadsTheWholeDatabaseUnlessThisProgramMarkedIt)
{
    const QString thisProgram = upgradeMarks(*db).value(0);
    ASSERT_TRUE(thisProgram.startsWith("upgraded by ")) << thisProgram.toStdString();
    const TableDef &products = *FindTableDef("cqproduct");
    const QString index = products.indexes.back().name.toLower(); // the bar code's
    ASSERT_TRUE(IndexOnEngine(products.indexes.back(), db->isPg()));
    const struct {
        const char *name;
        std::function<void(Db &)> leave;
        bool wholeRead;
    } cases[] = {
        {"marked by this program", [](Db &) {}, false},
        {"marked by another program", markedByAnotherProgram, true},
        {"no mark", [](Db &d) { d.exec("delete from cq_ShippedRows where FName like 'upgraded by %'"); },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.leave(*db);
        db->exec(QStringLiteral("drop index ") + index);
        {
            Recorder r(*db);
            UpgradeDatabaseAtStart(*db);
            EXPECT_EQ(catalogueReads(r.statements).isEmpty(), !c.wholeRead)
                << r.statements.join("\n").toStdString();
        }
        EXPECT_EQ(indexNames(*db).contains(index), c.wholeRead);
        EXPECT_EQ(upgradeMarks(*db), QStringList{thisProgram});
        if (!c.wholeRead) {
            EXPECT_TRUE(RunDatabaseUpgradeFromSettings(*db, {})); // the settings window's button
        }
        EXPECT_TRUE(indexNames(*db).contains(index));
        Recorder again(*db);
        UpgradeDatabaseAtStart(*db);
        EXPECT_EQ(again.statements.size(), 1) << again.statements.join("\n").toStdString();
    }
}

// Every index costs each saved line pages of its own: where one wider index now serves the
// statements of two, the upgrade drops the narrower ones an earlier release made, and the
// indexes the catalogue keeps for the other engine only, once the wider one is there.
TEST_F(SchemaDbTest, IndexesAWiderOneServesGoAtTheUpgrade)
{
    const std::pair<const char *, const char *> earlier[] = {
        {"ix_cqsalebill_product_unit_date",
         "cqsalebill (fxinghao, fguige, funit, fdate, FBillStatus, fqty, famount)"},
        {"ix_cqstockbill_product_unit_type_date",
         "cqstockbill (fxinghao, fguige, funit, ftype, fdate, FBillStatus, fqty, famount)"},
        {"ix_cqsalebill_cs_date_profit",
         "cqsalebill (fcs, fdate, FBillStatus, fqty, famount, fprice, fgrcb)"},
    };
    QStringList gone;
    for (const auto &[name, on] : earlier) {
        db->exec(
            QStringLiteral("create index %1 on %2").arg(QLatin1String(name), QLatin1String(on)));
        gone << QString::fromLatin1(name);
    }
    for (const TableDef &t : SchemaCatalogue())
        for (const IndexDef &ix : t.indexes)
            // Not those in terms only PostgreSQL knows (an operator class, a collation).
            if (!IndexOnEngine(ix, db->isPg()) && !ix.columns.join(' ').contains("_ops") &&
                !ix.columns.join(' ').contains("collate")) {
                db->exec(CreateIndexSql(t, ix));
                gone << ix.name.toLower();
            }
    EXPECT_TRUE(gone.contains("ix_cqsalebill_product_date") ||
                gone.contains("ix_cqsalebill_product_sums"));
    // The wider one is made where it is missing (on PostgreSQL it is one of the others').
    db->exec("drop index ix_cqstockbill_product_sums");
    markedByAnotherProgram(*db); // the earlier release that made them

    UpgradeDatabaseAtStart(*db);
    QSet<QString> indexes;
    for (const QString &name : indexNames(*db))
        indexes.insert(name.toLower());
    for (const QString &name : std::as_const(gone))
        EXPECT_FALSE(indexes.contains(name)) << name.toStdString();
    for (const TableDef &t : SchemaCatalogue())
        for (const IndexDef &ix : t.indexes)
            EXPECT_EQ(indexes.contains(ix.name.toLower()), IndexOnEngine(ix, db->isPg()))
                << ix.name.toStdString();

    Recorder again(*db);
    UpgradeDatabaseAtStart(*db);
    EXPECT_TRUE(again.writes().isEmpty()) << again.writes().join("\n").toStdString();
}

// A database that lost views, indexes and the triggers of its carried totals (a file edited by
// hand or half restored) gets every one of them back from the settings window's button.
TEST_F(SchemaDbTest, TheSettingsButtonMakesEveryMissingViewIndexAndTriggerAgain)
{
    for (const ViewDef &v : SchemaViews())
        db->exec(QStringLiteral("drop view if exists ") + v.name +
                 (db->isPg() ? QStringLiteral(" cascade") : QString()));
    for (const TableDef &t : SchemaCatalogue())
        for (const IndexDef &ix : t.indexes)
            if (IndexOnEngine(ix, db->isPg()))
                db->exec(QStringLiteral("drop index if exists ") + ix.name);
    for (const QString &name : CarriedTotalsTriggerNames()) {
        const QString table = name.section(QLatin1Char('_'), 1, 1);
        db->exec(QStringLiteral("drop trigger ") + name +
                 (db->isPg() ? QStringLiteral(" on ") + table : QString()));
    }
    ASSERT_TRUE(triggerNames(*db).isEmpty());

    EXPECT_TRUE(RunDatabaseUpgradeFromSettings(*db, {}));
    expectCurrent(*db);
}

TEST_F(OldestDbTest, OldestDatabaseBecomesTheCurrentOne)
{
    {
        Recorder r(*db);
        UpgradeDatabaseAtStart(*db);
        // One statement per column, as the tables' engines want it; rows go many at a time. On
        // PostgreSQL the line tables' statistics settings come with the carried totals.
        EXPECT_EQ(r.writes()
                      .filter(QRegularExpression("^alter table",
                                                 QRegularExpression::CaseInsensitiveOption))
                      .size(),
                  69 + 36 + 5 + 5 + (db->isPg() ? 4 : 0));
    }
    expectCurrent(*db);

    // The rows as the upgrade writes them where no window ships its own.
    struct Row {
        const char *key;
        const char *field;
        const char *expected; // width|FCOLID|findex|FEDITORTYPE, NULL as "-"
    };
    const Row rows[] = {
        {"cqproduct", "FMemo7", "0|-|28|-"},
        {"cqsalebill", "FJIANQTY", "0|50|50|edFloat"},
        {"cqstockbill", "FXINGHAOPYM", "0|35|35|"},
        {"销售查单-送货单2", "fzhidantime", "64|33|33|-"},
        {"销售对账单", "FTJAmount3", "0|79|79|-"},
        {"销售查单-退货单", "FInterID", "0|1|1|-"},
        {"销售查单-退货单", "fbillno", "64|2|2|-"},
    };
    for (const Row &row : rows) {
        Query q = db->query("select coalesce(cast(fwidth as varchar(9)), '-') || '|' || "
                            "coalesce(cast(FCOLID as varchar(9)), '-') || '|' || "
                            "coalesce(cast(findex as varchar(9)), '-') || '|' || "
                            "coalesce(FEDITORTYPE, '-') from picxGridsetting "
                            "where ftablename=? and ffieldname=?",
                            {QString::fromUtf8(row.key), QString::fromUtf8(row.field)});
        ASSERT_TRUE(q.next()) << row.key << ' ' << row.field;
        EXPECT_EQ(q.text(0), QString::fromUtf8(row.expected)) << row.key << ' ' << row.field;
    }
    expectTexts(
        *db,
        {
            {"select fshowname || FStr1 || FColID || findex from picxGridsetting where "
             "ftablename='送货单表头文字' and FColID=20 and ffieldname is null and fwidth is null",
             "车牌:车牌:2020"},
            {"select fparameter || fbianliang || findex || fhide from pisysparameter "
             "where fitemid=117",
             "clWhiteCOLOR_WDY1170"},
            {"select FParentID || FName || FICON1 || FICON2 || FIndex from cq_Module "
             "where FModuleID=1163",
             "2车号送货汇总明细表292916"},
            {"select FModuleID || FName || FIndex from cq_ModulePermission "
             "where FPerssionID=110219 and FDescription is null",
             "1102销售送货-允许批量更改单据状态10"},
        });

    Recorder again(*db);
    UpgradeDatabaseAtStart(*db);
    EXPECT_TRUE(again.writes().isEmpty()) << again.writes().join("\n").toStdString();
    // Marked as this program's at its upgrade: the next start only reads the mark.
    EXPECT_EQ(again.statements.size(), 1) << again.statements.join("\n").toStdString();
}

TEST_F(OldestDbTest, StartAddsOnlyTheUpgradesOwnParameterRows)
{
    db->exec("delete from pisysparameter where fname in ('默认单据行数', '显示大写')");
    UpgradeDatabaseAtStart(*db);
    EXPECT_EQ(db->scalar("select count(*) from pisysparameter where fname in "
                         "('默认单据行数', '显示大写')")
                  .toInt(),
              0);
    EXPECT_EQ(db->scalar("select count(*) from pisysparameter where fitemid >= 100").toInt(),
              17 + 9);
}

TEST_F(OldestDbTest, ColumnInAnotherLetterCaseCountsAsPresent)
{
    // On PostgreSQL only a quoted name keeps its capitals.
    db->exec(db->isPg() ? "alter table cqorderbill add \"FCSPHONE\" varchar(50)"
                        : "alter table cqorderbill add FCSPHONE varchar(50)");
    Recorder r(*db);
    UpgradeDatabase(*db);
    EXPECT_TRUE(r.writes()
                    .filter(QRegularExpression("^alter table cqorderbill add fcsphone ",
                                               QRegularExpression::CaseInsensitiveOption))
                    .isEmpty());
    EXPECT_EQ(r.writes()
                  .filter(QRegularExpression("^alter table cqorderbill add fcsfax ",
                                             QRegularExpression::CaseInsensitiveOption))
                  .size(),
              1);
}

TEST_F(OldestDbTest, MissingSmsContactsGetTheirTableAndThenItsLaterColumn)
{
    Recorder r(*db);
    UpgradeDatabase(*db);
    const QStringList writes = r.writes();
    auto first = [&](const QString &head) {
        for (qsizetype i = 0; i < writes.size(); ++i)
            if (writes[i].startsWith(head))
                return i;
        return qsizetype(-1);
    };
    const qsizetype created = first("create table SMS_Linker (");
    const qsizetype added = first("alter table SMS_Linker add FParentID ");
    ASSERT_GE(created, 0);
    EXPECT_GT(added, created);
    EXPECT_TRUE(db->columnNames("SMS_Linker").contains("fparentid", Qt::CaseInsensitive));
}

// A database of a release before the shipped rows were marked (its marks are dropped here) gets
// the defaults it lacks; rows it changed keep their changes.
TEST_F(SchemaDbTest, ChangedRowsSurviveAndDeletedDefaultsComeBack)
{
    db->exec("delete from cq_ShippedRows");
    db->exec("update picxGridsetting set fshowname='编号', fwidth=120, findex=9 "
             "where ftablename='销售查单-送货单' and ffieldname='fbillno'");
    db->exec("delete from picxGridsetting where ftablename='销售查单-送货单' and "
             "ffieldname='fmemo'");
    db->exec("update picxGridsetting set fshowname='客户:' where ftablename='送货单表头文字' "
             "and FCOLID=2");
    db->exec("delete from picxGridsetting where ftablename='送货单表头文字' and FCOLID=5");
    db->exec(
        "delete from picxGridsetting where ftablename='cqproduct' and ffieldname like 'FMemo%'");
    db->exec("update picxGridsetting set ffieldname='FTDQTY1' where ftablename='cqstockbill' "
             "and ffieldname='FTDQty1'");
    // A parameter row kept under another id, and the id of another missing one taken.
    db->exec("update pisysparameter set fitemid=990, fparameter='5' where fitemid=110");
    db->exec("delete from pisysparameter where fitemid=111");
    db->exec("insert into pisysparameter(fitemid,fname,fparameter) values (111,'本地参数','x')");
    db->exec("delete from cqStockBillType where FTypeID=1001");

    Recorder r(*db);
    RunDatabaseUpgrade(*db);
    expectTexts(
        *db,
        {
            {"select fshowname || fwidth || findex from picxGridsetting where "
             "ftablename='销售查单-送货单' and ffieldname='fbillno'",
             "编号1209"},
            {"select fshowname || FStr1 || fwidth || FCOLID from picxGridsetting where "
             "ftablename='销售查单-送货单' and ffieldname='fmemo'",
             "单据备注单据备注6431"},
            {"select fshowname from picxGridsetting where ftablename='送货单表头文字' and FCOLID=2",
             "客户:"},
            {"select fshowname from picxGridsetting where ftablename='送货单表头文字' and FCOLID=5",
             "联系人:"},
            {"select count(*) from picxGridsetting where ftablename='cqproduct' and "
             "ffieldname like 'FMemo%'",
             "20"},
            {"select count(*) from picxGridsetting where ftablename='cqstockbill' and "
             "upper(ffieldname)='FTDQTY1'",
             "1"},
            {"select fitemid || fparameter from pisysparameter where fname='条码自动输入数量'",
             "9905"},
            {"select fitemid || '|' || findex from pisysparameter where fname='自动记忆单据备注1'",
             "991|111"},
        });
    // A list row, a header row, the product memos and one parameter: nothing else, and no
    // update of the missing bill kind. Besides them only the marks of what is now put in, and of
    // the highest keys the tables hold.
    const QStringList rows = r.writes().filter(QRegularExpression(
        "^insert into (cq_ShippedRows|cq_KeyMark)", QRegularExpression::CaseInsensitiveOption));
    QStringList others = r.writes();
    for (const QString &w : rows)
        others.removeOne(w);
    EXPECT_EQ(others.size(), 4) << others.join("\n").toStdString();
    EXPECT_FALSE(rows.isEmpty());
}

// A database whose finance lists still have the date width shipped before gets the whole date's
// width, once: a width the user set stays, and so does the old width set again afterwards.
TEST_F(SchemaDbTest, FinanceListDatesWidenOnceWhereStillAsShipped)
{
    // As before the widening: its step not yet marked done.
    db->exec("delete from cq_ShippedRows where FName='rows UpgradeDatabase3 5'");
    const struct {
        const char *key;
        int before, after;
    } cases[] = {
        {"cqsaleshoukuan", 64, kFinanceListDateWidth}, // as shipped: widened
        {"piperfinance", 90, 90},                      // the user's width stays
    };
    const QString width =
        QStringLiteral("select fwidth from picxGridsetting where ftablename=? and ffieldname=?");
    for (const auto &c : cases)
        db->exec("update picxGridsetting set fwidth=? where ftablename=? and ffieldname='fdate'",
                 {c.before, c.key});
    RunDatabaseUpgrade(*db);
    for (const auto &c : cases)
        EXPECT_EQ(db->scalar(width, {c.key, "fdate"}).toInt(), c.after) << c.key;
    // Only the date: the other columns keep the shipped 64.
    EXPECT_EQ(db->scalar(width, {"cqsaleshoukuan", "fbillno"}).toInt(), 64);

    db->exec("update picxGridsetting set fwidth=64 where ftablename='cqsaleshoukuan' and "
             "ffieldname='fdate'");
    Recorder r(*db);
    RunDatabaseUpgrade(*db);
    EXPECT_TRUE(r.writes().isEmpty()) << r.writes().join("\n").toStdString();
    EXPECT_EQ(db->scalar(width, {"cqsaleshoukuan", "fdate"}).toInt(), 64);
}

// What an administrator removes on purpose, or the rights window's generator deletes, stays
// removed at every later start: list and bill grid rows, a header text, a parameter row, a
// module, permission definitions, and the statement kind hidden again.
TEST_F(SchemaDbTest, DefaultsRemovedOnPurposeStayRemoved)
{
    const char *const removals[] = {
        "delete from picxGridsetting where ftablename='销售查单-送货单' and ffieldname='fmemo'",
        "delete from picxGridsetting where ftablename='cqsalebill' and ffieldname='FJIANQTY'",
        "delete from picxGridsetting where ftablename='送货单表头文字' and FCOLID=5",
        "delete from picxGridsetting where ftablename='cqproduct' and ffieldname like 'FMemo%'",
        "delete from pisysparameter where fitemid=111",
        "delete from cq_Module where FModuleID=1163",
        "delete from cq_ModulePermission where FModuleID=1163",
        "update cqStockBillType set FHide=1 where FTypeID=1001",
    };
    for (const char *sql : removals)
        db->exec(sql);
    // The generator of the rights window (an administrator's) writes a module's definitions
    // afresh: unticked, gone.
    const QString admin = QStringLiteral("系统管理员");
    test::SetCurrentUser(admin,
                         db->scalarText("select FUserID from cq_user where FUserName=?", {admin}),
                         QStringLiteral("1"));
    EXPECT_EQ(GenerateModulePermissions(*db, 1102, QStringLiteral("销售送货"), {}), 0);
    test::SetCurrentUser(QString(), QString(), QString());
    const QStringList before = rowKeys(*db);

    for (int start = 0; start < 2; ++start) {
        Recorder r(*db);
        RunDatabaseUpgrade(*db);
        EXPECT_TRUE(r.writes().isEmpty()) << r.writes().join("\n").toStdString();
    }
    EXPECT_EQ(rowKeys(*db), before);
    expectTexts(*db, {{"select count(*) from cq_ModulePermission where FModuleID=1102", "0"},
                      {"select FHide from cqStockBillType where FTypeID=1001", "1"}});
}

// The seed templates go in once, marked: a template deleted later stays deleted, one changed
// stays changed.
TEST_F(SchemaDbTest, SeedTemplatesOfANewDatabaseAreNotPutInAgain)
{
    const int seeds = int(SeedTemplates().size());
    EXPECT_EQ(db->scalar("select count(*) from cq_doc_template").toInt(), seeds);
    db->exec("delete from cq_doc_template where FName in ('收款单','出仓单')");
    db->exec("update cq_doc_template set FDescription='本店格式', FContent=? where FName='送货单'",
             {QByteArray("own")});

    RunDatabaseUpgrade(*db);
    RunDatabaseUpgrade(*db);
    EXPECT_EQ(db->scalar("select count(*) from cq_doc_template").toInt(), seeds - 2);
    expectTexts(*db, {{"select FDescription from cq_doc_template where FName='送货单'", "本店格式"},
                      {"select count(*) from cq_doc_template where FName='收款单'", "0"}});
    EXPECT_EQ(db->scalar("select FContent from cq_doc_template where FName='送货单'").toByteArray(),
              QByteArray("own"));
}

// A database of a release before the seeds gets them at its first upgrade, beside an
// administrator's own template of a seed's name, and only then.
TEST_F(OldestDbTest, SeedTemplatesComeWithTheFirstUpgradeOnly)
{
    db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
             "values ('送货单',103,'自己的',0,?)",
             {QByteArray("mine")});
    UpgradeDatabaseAtStart(*db);
    const int seeds = int(SeedTemplates().size());
    EXPECT_EQ(db->scalar("select count(*) from cq_doc_template").toInt(), seeds);
    EXPECT_EQ(db->scalar("select FContent from cq_doc_template where FName='送货单'").toByteArray(),
              QByteArray("mine"));

    db->exec("delete from cq_doc_template where FGongneng=103");
    UpgradeDatabaseAtStart(*db);
    EXPECT_EQ(db->scalar("select count(*) from cq_doc_template where FGongneng=103").toInt(), 0);
}

// The sending time of a text message is a moment; a database that kept it as a day (PostgreSQL)
// gets the column's type changed, its days kept at midnight.
TEST_F(SchemaDbTest, SendDateOfTextMessagesBecomesAMoment)
{
    if (test::testingPostgres())
        db->exec("alter table SMS_SendDuanxin alter column FSendDate type date");
    db->exec("insert into SMS_SendDuanxin(FItemID,FSendDate) values (1,'2024-03-05')");
    RunDatabaseUpgrade(*db);
    db->exec("insert into SMS_SendDuanxin(FItemID,FSendDate) values (2,'2024-03-06 14:30:15')");
    Query q = db->query("select FSendDate from SMS_SendDuanxin order by FItemID");
    QStringList dates;
    while (q.next())
        dates << q.text(0);
    EXPECT_EQ(dates, (QStringList{test::testingPostgres() ? "2024-03-05 00:00:00" : "2024-03-05",
                                  "2024-03-06 14:30:15"}));
    if (test::testingPostgres()) {
        EXPECT_EQ(db->scalarText("select data_type from information_schema.columns where "
                                 "table_name='sms_sendduanxin' and column_name='fsenddate'"),
                  QStringLiteral("timestamp without time zone"));
    }
}

TEST_F(OldestDbTest, FailureMidwayKeepsTheEarlierStepsAndTheNextRunFinishes)
{
    db->setStatementObserver([](const QString &sql) {
        if (sql.startsWith(QLatin1String("alter table SMS_Linker add FParentID")))
            throw DbError(sql, QStringLiteral("injected failure"));
    });
    EXPECT_THROW(UpgradeDatabaseAtStart(*db), DbError);
    db->setStatementObserver({});
    const QStringList tables = db->tableNames();
    EXPECT_TRUE(tables.contains("sms_sendduanxin"));
    EXPECT_TRUE(db->columnNames("picuslink").contains("FCSPYM", Qt::CaseInsensitive));
    EXPECT_EQ(db->scalar("select count(*) from cq_Module where FModuleID=1800").toInt(), 1);
    // The failing step left nothing half-done, and nothing after it ran.
    EXPECT_FALSE(db->columnNames("picuslink").contains("FPRICESTYLE", Qt::CaseInsensitive));
    EXPECT_EQ(db->scalar("select count(*) from pisysparameter where fitemid=128").toInt(), 0);
    EXPECT_FALSE(tables.contains("_tmptable"));

    UpgradeDatabaseAtStart(*db);
    expectCurrent(*db);
}

TEST_F(OldestDbTest, UniqueIndexOverDuplicatesIsLeftOutLoggedAndTheStartGoesOn)
{
    for (const char *no : {"XS-7", "XS-7b"})
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno) values (7,1,1,?)",
                 {QString::fromLatin1(no)});
    LoggedIn admin(*database);
    UpgradeDatabaseAtStart(*db);
    const QSet<QString> indexes = indexNames(*db);
    EXPECT_FALSE(indexes.contains("ux_cqsalebill_finterid_fentryid"));
    EXPECT_TRUE(indexes.contains("ux_cqorderbill_finterid_fentryid"));
    EXPECT_TRUE(indexes.contains("ix_cqsalebill_date_cover"));
    const QStringList log = admin.log("%ux_cqsalebill_finterid_fentryid%");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("系统设置|其它|")));
    // Not marked as up to date: the next start tries again.
    EXPECT_TRUE(upgradeMarks(*db).isEmpty());

    // Once the duplicate is mended, the next start creates it.
    db->exec("update cqsalebill set FEntryID=2 where fbillno='XS-7b'");
    UpgradeDatabaseAtStart(*db);
    EXPECT_TRUE(indexNames(*db).contains("ux_cqsalebill_finterid_fentryid"));
}

TEST_F(OldestDbTest, SettingsButtonReportsSuccessAndFailureAndLogsTheDatabasesMessage)
{
    LoggedIn admin(*database);
    Msg::Script msg;
    int tweaks = 0;
    EXPECT_FALSE(RunDatabaseUpgradeFromSettings(*db, [&](Db &) {
        ++tweaks;
        throw DbError(QStringLiteral("update picxGridsetting"), QStringLiteral("disk full"));
    }));
    EXPECT_EQ(tweaks, 1);
    const QStringList log = admin.log("数据库升级失败%");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("disk full"))) << log[0].toStdString();
    // The start-up part before the failure stays.
    EXPECT_TRUE(db->hasTable("_TMPTABLE"));

    db->exec("drop table cqcgfukuan");
    EXPECT_FALSE(UpgradeDatabaseWithMessages(*db));
    ASSERT_EQ(msg.records().size(), 1u);
    EXPECT_EQ(msg.records()[0].kind, Msg::Kind::Error);
    EXPECT_EQ(msg.lastText(), QString::fromUtf8(kUpgradeFailedText));
    // What the steps before the failing one wrote stays.
    EXPECT_EQ(
        db->scalar("select count(*) from picxGridsetting where ftablename='销售对账单'").toInt(),
        77);

    msg.clear();
    db->exec(CreateTableSql(*db, OlderShape(*FindTableDef("cqcgfukuan"))));
    EXPECT_TRUE(UpgradeDatabaseWithMessages(*db));
    ASSERT_EQ(msg.records().size(), 1u);
    EXPECT_EQ(msg.records()[0].kind, Msg::Kind::Info);
    EXPECT_EQ(msg.lastText(), QString::fromUtf8(kUpgradeSucceededText));
    expectCurrent(*db);
}

// ---------------------------------------------------------------------------------------------
// Four workstations starting at once: each is this program again, started in the mode below.
// They meet at a local socket and start the upgrade together when all four are connected.

const char *const kChildDatabase = "VORDA_UPGRADE_CHILD_DB";
const char *const kChildServer = "VORDA_UPGRADE_CHILD_SERVER";

TEST(UpgradeChild, StartsLikeAWorkstation)
{
    if (qEnvironmentVariableIsEmpty(kChildDatabase))
        GTEST_SKIP() << "runs only as one of the workstations of StartingAtOnce";
    test::StartAsWorkstation(kChildDatabase, kChildServer);
}

TEST_F(OldestDbTest, FourWorkstationsStartingAtOnceAllStartAndAddNothingTwice)
{
    test::TempProgramFolder home;
    QLocalServer server;
    const QString name = QStringLiteral("vorda-upgrade-%1").arg(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    ASSERT_TRUE(server.listen(name));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildDatabase, database->description());
    env.insert(kChildServer, name);
    std::vector<std::unique_ptr<QProcess>> workstations;
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=UpgradeChild.*")});
        workstations.push_back(std::move(p));
    }
    std::vector<QLocalSocket *> waiting;
    while (waiting.size() < workstations.size()) {
        ASSERT_TRUE(server.waitForNewConnection(120000)) << "a workstation never came";
        while (QLocalSocket *s = server.nextPendingConnection())
            waiting.push_back(s);
    }
    for (QLocalSocket *s : waiting) {
        s->write("go");
        s->waitForBytesWritten(10000);
    }
    for (auto &p : workstations) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    expectCurrent(*db);
}

} // namespace
