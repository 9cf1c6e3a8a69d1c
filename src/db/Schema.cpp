/*
 * Builds a new database and judges whether an existing one can run. CreateDatabase refuses any
 * database that already holds a catalogue table. Otherwise it creates every table with the indexes
 * its engine takes, the views, the carried-totals trigger, the line-table settings and, on
 * PostgreSQL, the statistics, then fills the shipped rows from the constant tables below, all in
 * one transaction. UnrunnableDatabaseReason compares the catalogue with what a database holds,
 * both before and after the upgrade. ResyncIdentity moves a PostgreSQL key sequence past keys that
 * were written explicitly.
 */
#include "db/Schema.h"

#include "base/CarriedTotals.h"
#include "base/Password.h"
#include "base/SysParas.h"
#include "db/Upgrade.h"

namespace vorda {

namespace {

// One shipped bill kind for cqStockBillType: its type id, name, bill-number prefix, description,
// the table and key column its bills are stored in, the numbering statement, and its position in
// the list.
struct BillType {
    int id;
    const char *name;
    const char *prefix;
    const char *description;
    const char *table;
    const char *keyColumn;
    const char *billNoSql;
    int index;
};

// The numbering statements select the key of the latest bill of the kind and end in a WHERE
// clause, so the numbering can append " and FBillNo like ?".
const BillType kBillTypes[] = {
    {102, "销售订单", "DD-", "客户的销售订单", "cqorderbill", "FInterID",
     "select max(FInterID) from cqorderbill where 1=1", 1},
    {103, "销售送货单", "XS-", "送货给客户的单据", "cqsalebill", "FInterID",
     "select max(FInterID) from cqsalebill where ftype=1", 2},
    {105, "销售退货单", "TH-", "客户退回货物的单据", "cqsalebill", "FInterID",
     "select max(FInterID) from cqsalebill where ftype=2", 3},
    {104, "销售收款单", "SK-", "向客户收款的单据", "cqsaleshoukuan", "FInterID",
     "select max(FInterID) from cqsaleshoukuan where 1=1", 4},
    {1, "产品进仓单", "JC-", "产品进入仓库的单据", "cqstockbill", "FInterID",
     "select max(FInterID) from cqstockbill where ftype=1", 5},
    {2, "产品出仓单", "CC-", "产品离开仓库的单据", "cqstockbill", "FInterID",
     "select max(FInterID) from cqstockbill where ftype=2", 6},
    {150, "收入单", "SR-", "收入凭证", "piperfinance", "FItemID",
     "select max(FItemID) from piperfinance where ftype=1", 7},
    {151, "支出单", "ZC-", "支出凭证", "piperfinance", "FItemID",
     "select max(FItemID) from piperfinance where ftype=2", 8},
    {1001, "销售对账单", "DZ-", "客户对账单（仅打印）", "cqsalebill", "FInterID",
     "select max(FInterID) from cqsalebill where ftype=1", 9},
};

// One node of the module tree in cq_Module. A parent of 0 marks a top node. Each code in the
// space-separated actions list becomes one permission row of the module; an empty list, as the top
// nodes have, gives none.
struct Module {
    int id;
    int parent;
    const char *name;    // shown in the module tree
    const char *short_;  // first part of the permission names
    const char *actions; // two-digit action codes offered
    // Written to both FICON1 and FICON2.
    int icon;
    int index;
};

// Two levels: the five top nodes, then the functions with the action codes the program checks.
const Module kModules[] = {
    {1, 0, "基础资料", nullptr, "", 0, 1},
    {2, 0, "销售管理", nullptr, "", 1, 2},
    {3, 0, "仓库管理", nullptr, "", 2, 3},
    {4, 0, "财务管理", nullptr, "", 3, 4},
    {9, 0, "增值服务", nullptr, "", 27, 5},

    {1000, 1, "产品资料", "产品资料", "10 11 12 13", 10, 1},
    {1003, 1, "客户资料", "客户资料", "10 11 12 13", 11, 2},
    {1005, 1, "职员资料", "职员资料", "10 11 12 13", 12, 3},
    {1008, 1, "财务设置", "财务设置", "10 11 12 13", 13, 4},
    {1009, 1, "辅助设置", "辅助设置", "10 11 12 13", 14, 5},
    {1010, 1, "公告管理", "公告管理", "10 11 12", 15, 6},
    {1013, 1, "文档管理", "文档管理", "10 11 12 13", 16, 7},

    {1101, 2, "销售订单", "销售订单", "10 11 12 13 14 15", 20, 1},
    {1102, 2, "销售送货", "销售送货", "10 11 12 13 14 15 16 17 18 19", 21, 2},
    {1103, 2, "销售退货", "销售退货", "10 11 12 13 14 15", 22, 3},
    {1104, 2, "销售收款", "销售收款", "10 11 12 13 14 15", 23, 4},
    {1150, 2, "客户销售汇总明细表", "客户销售汇总明细表", "10 13", 29, 5},
    {1151, 2, "产品销售汇总明细表", "产品销售汇总明细表", "10 13", 29, 6},
    {1152, 2, "客户-产品销售汇总表", "客户-产品销售汇总表", "10 13", 29, 7},
    {1153, 2, "产品-客户销售汇总表", "产品-客户销售汇总表", "10 13", 29, 8},
    {1154, 2, "客户销售ABC分析表", "客户销售ABC分析表", "10 13", 29, 9},
    {1155, 2, "产品销售ABC分析表", "产品销售ABC分析表", "10 13", 29, 10},
    {1156, 2, "销售订单统计分析表", "销售订单统计分析表", "10 13", 29, 11},
    {1157, 2, "客户应收账款统计表", "客户应收账款统计表", "10 13", 29, 12},
    {1158, 2, "销售利润统计分析表", "销售利润统计分析表", "10 13", 29, 13},
    {1161, 2, "业务员销售统计报表", "业务员销售统计报表", "10 13", 29, 14},
    {1162, 2, "司机送货汇总明细表", "司机送货汇总明细表", "10 13", 29, 15},
    {1163, 2, "车号送货汇总明细表", "车号送货汇总明细表", "10 13", 29, 16},

    {1300, 3, "产品进仓", "产品进仓", "10 11 12 13 14 15", 24, 1},
    {1301, 3, "产品出仓", "产品出仓", "10 11 12 13 14 15", 25, 2},
    {1307, 3, "存货查询", "存货查询", "10", 26, 3},
    {1350, 3, "产品收发存汇总表", "产品收发存汇总表", "10 13", 29, 4},
    {1351, 3, "产品进仓统计报表", "产品进仓统计报表", "10 13", 29, 5},
    {1352, 3, "产品出仓统计报表", "产品出仓统计报表", "10 13", 29, 6},
    {1353, 3, "库存存货警戒报表", "库存存货警戒报表", "10 13", 29, 7},

    {1600, 4, "收入单", "收入单", "10 11 12 13 14 15", 17, 1},
    {1601, 4, "支出单", "支出单", "10 11 12 13 14 15", 18, 2},
    {1702, 4, "应收账款余额(初始化)", "应收账款余额(初始化)", "10 11 12 13", 19, 3},
    {1105, 4, "对账单", "对账单", "10 13", 29, 4},
    {1650, 4, "帐户余额统计报表", "帐户余额统计报表", "10 13", 29, 5},
    {1651, 4, "收入统计分析报表", "收入统计分析报表", "10 13", 29, 6},
    {1652, 4, "支出统计分析报表", "支出统计分析报表", "10 13", 29, 7},

    {1800, 9, "增值服务-短信群发", "短信群发", "10 17 18", 27, 1},
};

// Gives the text that follows the module's short name and a dash in a permission name, for codes
// 10 to 19. Codes 14, 17 and 18 read differently for module 1102 or module 1800. Any other code
// gives an empty text, so the permission name would end in the dash.
QString actionName(int module, int code)
{
    switch (code) {
    case 10:
        return QStringLiteral("查看");
    case 11:
        return QStringLiteral("编辑");
    case 12:
        return QStringLiteral("删除");
    case 13:
        return QStringLiteral("打印(导出)");
    case 14:
        return module == 1102 ? QStringLiteral("反审(标记为已收款)") : QStringLiteral("反审");
    case 15:
        return QStringLiteral("作废");
    case 16:
        return QStringLiteral("签回");
    case 17:
        return module == 1800 ? QStringLiteral("发短信") : QStringLiteral("收款");
    case 18:
        return module == 1800 ? QStringLiteral("管理") : QStringLiteral("查看所有人的单据");
    case 19:
        return QStringLiteral("允许批量更改单据状态");
    default:
        return QString();
    }
}

const char *const kHints[] = {
    "按F2可以快速新增单据。",
    "在单据表格中输入产品名称的拼音首字母，可以快速查找产品。",
    "定期备份数据库，可以防止数据意外丢失。",
    "在参数设置中可以修改单据编号的方式和流水号位数。",
    "单据打印后状态变为【已打印】，客户签回后可以标记为【已签回】。",
    "作废的单据不计入报表和应收账款。",
    "在表格标题上点击右键，可以设置表格列的显示名称、宽度和顺序。",
    "客户对账单可以按日期查询客户的送货、退货和收款明细。",
    "库存存货警戒报表列出低于最小库存或高于最大库存的产品。",
    "在权限管理中可以为每个用户分配功能权限。",
};

} // namespace

// Only inserts rows. CreateDatabase calls it inside its transaction once the structure exists and
// before CompleteNewDatabase.
void InsertShippedRows(Db &db)
{
    // Each kind's name fills both FName and FCaptionName, and every kind starts visible (FHide 0).
    for (const BillType &b : kBillTypes) {
        db.exec(QStringLiteral("insert into cqStockBillType(FTypeID,FName,FCaptionName,FPrefix,"
                               "FDescription,FTableName,FInterIDFieldByName,FBillNoSQL,FHide,"
                               "FIndex) values (?,?,?,?,?,?,?,?,0,?)"),
                {b.id, QString::fromUtf8(b.name), QString::fromUtf8(b.name),
                 QString::fromUtf8(b.prefix), QString::fromUtf8(b.description),
                 QString::fromUtf8(b.table), QString::fromUtf8(b.keyColumn),
                 QString::fromUtf8(b.billNoSql), b.index});
    }

    for (const Module &m : kModules) {
        db.exec(QStringLiteral("insert into cq_Module(FModuleID,FParentID,FName,FICON1,FICON2,"
                               "FIndex) values (?,?,?,?,?,?)"),
                {m.id, m.parent, QString::fromUtf8(m.name), m.icon, m.icon, m.index});
        // SkipEmptyParts turns the top nodes' empty action list into no codes, so their null short
        // name is never read.
        const QStringList codes =
            QString::fromLatin1(m.actions).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // FIndex numbers a module's codes from 1 in list order, independent of the code values.
        int position = 0;
        for (const QString &code : codes) {
            const int c = code.toInt();
            ++position;
            const QString name =
                QString::fromUtf8(m.short_) + QLatin1Char('-') + actionName(m.id, c);
            // The permission id joins module and code: module 1102 with code 19 gives 110219,
            // named with its short name, a dash and the action text, at FIndex 10 because 19 is
            // its tenth code.
            db.exec(QStringLiteral("insert into cq_ModulePermission(FPerssionID,FModuleID,FName,"
                                   "FIndex) values (?,?,?,?)"),
                    {m.id * 100 + c, m.id, name, position});
        }
    }
    // Earlier releases offered these identifiers for the exports of the two statistics reports
    // (which now check 165113 and 165213); they stay so that rights granted under them remain.
    db.exec(QStringLiteral("insert into cq_ModulePermission(FPerssionID,FModuleID,FName,FIndex) "
                           "values (?,?,?,?)"),
            {125113, 1651, QStringLiteral("收入统计分析报表-打印(导出)"), 2});
    db.exec(QStringLiteral("insert into cq_ModulePermission(FPerssionID,FModuleID,FName,FIndex) "
                           "values (?,?,?,?)"),
            {125213, 1652, QStringLiteral("支出统计分析报表-打印(导出)"), 2});

    InsertDefaultSysParameters(db);

    // Company record 1 with every text empty. After an upgrade, UnrunnableDatabaseReason counts
    // the rows of cqcompanyinfo, so a new database passes that check.
    db.exec(QStringLiteral("insert into cqcompanyinfo(FItemID,FCName,FCSimpleName,FCSEnglishName,"
                           "FCAddress,FCEnglishAddress,FCPostCode,FCPhone,FCFax,FCLinker,FCMail,"
                           "FCHttp,FBank,FAccount,FShuihao) "
                           "values (1,'','','','','','','','','','','','','','')"));

    // finterid numbers the hints from 1 in the order of kHints.
    int n = 0;
    for (const char *hint : kHints)
        db.exec(QStringLiteral("insert into cqfriendhint(finterid,fhint) values (?,?)"),
                {++n, QString::fromUtf8(hint)});

    // The one user of a new database is enabled (FValid 1) and an administrator (FIfAdmin 1),
    // which is the pair UnrunnableDatabaseReason looks for after an upgrade.
    db.exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                           "FDescription) values (?,?,?,1,1,?)"),
            {QStringLiteral("001"), QStringLiteral("系统管理员"), PasswordDigest(QString()),
             QStringLiteral("系统管理员")});
}

// Makes one table only. It creates no views, triggers or shipped rows, and it leaves out any index
// that IndexOnEngine rejects for this engine.
void CreateTableWithIndexes(Db &db, const TableDef &t)
{
    db.exec(CreateTableSql(db, t));
    for (const IndexDef &ix : t.indexes)
        if (IndexOnEngine(ix, db.isPg()))
            db.exec(CreateIndexSql(t, ix));
}

void CreateDatabase(Db &db)
{
    // Checked before any transaction, so a database holding even one catalogue table is refused
    // with nothing written. Catalogue names are compared in lower case.
    const QStringList present = db.tableNames();
    for (const TableDef &t : SchemaCatalogue()) {
        if (present.contains(t.name.toLower()))
            throw DbError(QStringLiteral("CreateDatabase"),
                          QStringLiteral("the database already holds the table ") + t.name);
    }

    // The whole structure is gathered as text first: each table with its indexes, then the views,
    // which select from those tables, then the trigger and the line-table settings, and the
    // statistics only on PostgreSQL.
    QStringList ddl;
    for (const TableDef &t : SchemaCatalogue()) {
        ddl << CreateTableSql(db, t);
        for (const IndexDef &ix : t.indexes)
            if (IndexOnEngine(ix, db.isPg()))
                ddl << CreateIndexSql(t, ix);
    }
    for (const ViewDef &v : SchemaViews())
        ddl << CreateViewSql(db, v);
    ddl << CarriedTotalsTriggerSql(db) << LineTableSettingsSql(db);
    if (db.isPg())
        for (const StatisticsDef &st : SchemaStatistics())
            ddl << CreateStatisticsSql(st);

    Db::Transaction tx(db);
    if (db.isPg()) {
        // One round trip for the whole structure: the database is created in many tests.
        db.exec(ddl.join(QStringLiteral(";\n")));
    } else {
        // SQLite runs the statements one at a time, in the same order.
        for (const QString &statement : ddl)
            db.exec(statement);
    }
    // The shipped rows and the completion step go into the structure's transaction. The commit is
    // reached only when nothing before it threw.
    InsertShippedRows(db);
    CompleteNewDatabase(db);
    tx.commit();
}

// Collects missing tables and missing views as at most two reason lines. The data checks come last
// and run only after the upgrade with no structure missing, because their queries read
// cqcompanyinfo and cq_user.
QString UnrunnableDatabaseReason(Db &db, bool upgraded)
{
    const QStringList present = db.tableNames(); // views included
    QStringList tables, views;
    // The carried totals are made by the start's own step from the documents, whatever release
    // the database comes from: a backup made before one of them existed is not unrunnable.
    const auto carried = [](const QString &name) {
        for (const char *totals : {kCustomerTotals, kProductTotals, kStockFlowTotals, kStockTotals})
            if (name.compare(QLatin1String(totals), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Before the upgrade, a missing table counts only if the upgrade does not create it and it is
    // not a carried-totals table. After the upgrade, every missing catalogue table counts.
    for (const TableDef &t : SchemaCatalogue())
        if (!present.contains(t.name.toLower()) &&
            (upgraded || !(t.createdByUpgrade || carried(t.name))))
            tables << t.name;
    for (const ViewDef &v : SchemaViews()) {
        if (present.contains(v.name.toLower()))
            continue;
        // Before the upgrade, a missing view counts only when its select runs against the present
        // tables; limit 0 makes the test read no rows. After the upgrade, every missing view
        // counts.
        if (!upgraded) {
            try {
                db.query(QStringLiteral("select * from (") + v.selectSql(db) +
                         QStringLiteral(") v limit 0"));
            } catch (const DbError &) {
                continue; // what it reads came later than this database
            }
        }
        views << v.name;
    }
    QStringList reasons;
    if (!tables.isEmpty())
        reasons << QStringLiteral("缺少数据表：") + tables.join(QStringLiteral("、"));
    if (!views.isEmpty())
        reasons << QStringLiteral("缺少查询：") + views.join(QStringLiteral("、"));
    // Returns before the data checks whenever the structure is incomplete or the upgrade has not
    // run. A complete database that has not yet been upgraded therefore gives "".
    if (!reasons.isEmpty() || !upgraded)
        return reasons.join(QLatin1Char('\n'));
    if (db.scalar(QStringLiteral("select count(*) from cqcompanyinfo")).toInt() == 0)
        reasons << QStringLiteral("缺少公司资料");
    if (db.scalar(QStringLiteral("select count(*) from cq_user where FIfAdmin=1 and FValid=1"))
            .toInt() == 0)
        reasons << QStringLiteral("没有生效的系统管理员");
    return reasons.join(QLatin1Char('\n'));
}

// Storage parameters for the four line tables, for PostgreSQL only; SQLite gets an empty list. On
// that server, analysis starts once changed rows exceed the threshold plus the factor times the
// row count: a table of 200000 lines is analysed after 1000 + 2000 = 3000 changes.
QStringList LineTableSettingsSql(const Db &db)
{
    if (!db.isPg())
        return {};
    // A day of saves (tens of thousands of lines) must not leave the reports on the statistics
    // of the day before: the line tables are analysed after 1% of their rows changed (the
    // server's default waits for 10%), and vacuumed after 2%.
    QStringList out;
    for (const char *table : {"cqsalebill", "cqorderbill", "cqstockbill", "cqsaleshoukuan"})
        out << QStringLiteral("alter table ") + QLatin1String(table) +
                   QStringLiteral(" set (autovacuum_analyze_scale_factor = 0.01, "
                                  "autovacuum_analyze_threshold = 1000, "
                                  "autovacuum_vacuum_scale_factor = 0.02, "
                                  "autovacuum_vacuum_insert_scale_factor = 0.02)");
    return out;
}

// On either engine, refuses a table outside the catalogue or a column that is not its automatic
// key (compared without regard to case). This check comes before the SQLite return, so a bad name
// fails on both engines.
void ResyncIdentity(Db &db, const QString &table, const QString &keyColumn)
{
    const TableDef *t = FindTableDef(table);
    if (!t || t->autoKey().compare(keyColumn, Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("ResyncIdentity"), QStringLiteral("no automatic key ") +
                                                            keyColumn + QStringLiteral(" in ") +
                                                            table);
    // On PostgreSQL, setval with false makes the next nextval return the value given. With a
    // largest key of 40 and a sequence about to give 45, nextval uses up 45, and greatest(41, 45)
    // sets it back to 45; with a largest key of 50 it becomes 51. pg_get_serial_sequence gets the
    // names in lower case.
    if (!db.isPg())
        return;
    // Names come from the catalogue, never from the caller's text. The sequence only moves on:
    // set back to max + 1 it would give the key of the newest row deleted again.
    db.scalar(QStringLiteral("select setval(s, greatest(coalesce((select max(") + t->autoKey() +
                  QStringLiteral(") from ") + t->name +
                  QStringLiteral("), 0) + 1, nextval(s)), false) from (select "
                                 "pg_get_serial_sequence(?, ?) as s) q"),
              {t->name.toLower(), t->autoKey().toLower()});
}

} // namespace vorda
