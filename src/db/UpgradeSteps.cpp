/*
 * Builds the upgrade's step tables as data: small helpers turn table names, field patterns and
 * number ranges into UpgradeAction values, and operator<< appends them to one action list per
 * step. Each builder fills a vector of such lists, whose position becomes the step number through
 * numbered(), tagged with the routine's name. Each public accessor builds its table once, into a
 * function-local static, on its first call and then returns that same vector by reference. The
 * grid-default, shipped-layout and index tables hold one action per step: ShippedGridRows or
 * CreateIndexes.
 */
#include "db/UpgradeSteps.h"

#include "db/ShippedGridLayouts.h"

#include <initializer_list>

namespace vorda {

namespace {

using Actions = std::vector<UpgradeAction>;
using Names = std::initializer_list<const char *>;

// FEDITORTYPE values of the upgrade's grid rows: "not set" leaves the column NULL, "empty" writes
// an empty text, as the rows of the pinyin-code columns always had. Tables of steps may be built
// during another file's static initialisation, so these are made when asked for.
enum Editor { kNotSet, kFloat, kEmpty };

// A null QString for kNotSet and an empty, non-null one for kEmpty: the row's editor is written
// only when it is not null, so these two give a NULL FEDITORTYPE and an empty one respectively.
QString editorText(Editor e)
{
    switch (e) {
    case kFloat:
        return QStringLiteral("edFloat");
    case kEmpty:
        return QStringLiteral("");
    case kNotSet:
        break;
    }
    return QString();
}

// Appends every action of more after those already there, in order, and returns to so that appends
// chain and a step keeps the order it was written in.
Actions &operator<<(Actions &to, const Actions &more)
{
    to.insert(to.end(), more.begin(), more.end());
    return to;
}

// The single-action append, so that helpers returning one action and helpers returning several
// chain alike.
Actions &operator<<(Actions &to, const UpgradeAction &a)
{
    to.push_back(a);
    return to;
}

// An AddColumn carries only the table and the column name; its type is not set here.
UpgradeAction column(const char *table, const QString &name)
{
    UpgradeAction a(UpgradeActionKind::AddColumn);
    a.table = QString::fromLatin1(table);
    a.name = name;
    return a;
}

// One AddColumn per name, in the order the names are listed.
Actions columns(const char *table, Names names)
{
    Actions out;
    for (const char *n : names)
        out << column(table, QString::fromLatin1(n));
    return out;
}

// Columns numbered from..to: the pattern holds %1.
Actions columnRange(const char *table, const char *pattern, int from, int to)
{
    Actions out;
    // Both bounds are inclusive: ("FDescription%1", 2, 5) gives FDescription2 to FDescription5,
    // four columns; a from above to gives none.
    for (int i = from; i <= to; ++i)
        out << column(table, QString::fromLatin1(pattern).arg(i));
    return out;
}

// Only the table name is set; the shape of the table is not given here.
UpgradeAction createTable(const char *table)
{
    UpgradeAction a(UpgradeActionKind::CreateTable);
    a.table = QString::fromLatin1(table);
    return a;
}

// The braces fill UpgradeGridRow in its declared order (key, field, caption, width, index,
// setColId, editor). The key is read as UTF-8 because several keys are Chinese texts.
UpgradeAction gridRow(const char *key, const QString &field, const QString &caption, int width,
                      int index, bool setColId, Editor editor)
{
    UpgradeAction a(UpgradeActionKind::GridRow);
    a.grid = {QString::fromUtf8(key), field, caption, width, index, setColId, editorText(editor)};
    return a;
}

// One grid row at its position, FCOLID equal to findex.
UpgradeAction grid(const char *key, const char *field, const char *caption, int width, int index,
                   Editor editor = kNotSet)
{
    // The field is read as Latin-1 and the caption as UTF-8; setColId is always true here, unlike
    // gridRange, which can turn it off.
    return gridRow(key, QString::fromLatin1(field), QString::fromUtf8(caption), width, index, true,
                   editor);
}

// The width of a field's grid rows where it is still the one shipped before.
UpgradeAction gridWidth(const char *key, const char *field, int shippedBefore, int width)
{
    // id is reused to carry the width shipped before, which the engine compares against; the row's
    // other fields keep their defaults.
    UpgradeAction a(UpgradeActionKind::GridWidth);
    a.grid.key = QString::fromUtf8(key);
    a.grid.field = QString::fromLatin1(field);
    a.grid.width = width;
    a.id = shippedBefore;
    return a;
}

// Grid rows numbered from..to: field and caption patterns hold %1; the positions run from
// firstIndex on.
Actions gridRange(const char *key, const char *field, const char *caption, int from, int to,
                  int firstIndex, Editor editor = kNotSet, bool setColId = true)
{
    Actions out;
    // Row i goes to position firstIndex + i - from, with width 0: gridRange(kOrders, "FTDQty%1",
    // …, 1, 4, 28) gives FTDQty1 to FTDQty4 at positions 28 to 31.
    for (int i = from; i <= to; ++i)
        out << gridRow(key, QString::fromLatin1(field).arg(i), QString::fromUtf8(caption).arg(i), 0,
                       firstIndex + i - from, setColId, editor);
    return out;
}

// One ParameterRow per id, in list order; only the id is set.
Actions parameters(std::initializer_list<int> ids)
{
    Actions out;
    for (int id : ids) {
        UpgradeAction a(UpgradeActionKind::ParameterRow);
        a.id = id;
        out << a;
    }
    return out;
}

// The one icon number fills both icon fields of the module row.
UpgradeAction moduleRow(int id, int parent, const char *name, int icon, int index)
{
    UpgradeAction a(UpgradeActionKind::ModuleRow);
    a.module = {id, parent, QString::fromUtf8(name), icon, icon, index};
    return a;
}

UpgradeAction permissionRow(int id, int module, const char *name, int index)
{
    UpgradeAction a(UpgradeActionKind::PermissionRow);
    a.permission = {id, module, QString::fromUtf8(name), index};
    return a;
}

// The group bits go into id and the grid key into name; the default empty key leaves the row
// choice to the groups alone.
UpgradeAction shipped(int groups, const char *key = "")
{
    UpgradeAction a(UpgradeActionKind::ShippedGridRows);
    a.id = groups;
    a.name = QString::fromUtf8(key);
    return a;
}

// Steps are numbered from 1 in vector order, and each action list is moved into its step; a list
// left empty would still become a step with no actions.
std::vector<UpgradeStep> numbered(const char *routine, std::vector<Actions> steps)
{
    std::vector<UpgradeStep> out;
    int n = 0;
    for (Actions &actions : steps)
        out.push_back({QString::fromLatin1(routine), ++n, std::move(actions)});
    return out;
}

// Grid keys that more than one table uses, each spelled once so that its rows and its default
// layout share the same key.
const char *const kDelivery = "销售查单-送货单";
const char *const kDelivery2 = "销售查单-送货单2";
const char *const kOrders = "销售查单-订单";
const char *const kStockOut = "仓存查单-产品出仓单";
const char *const kStockIn = "仓存查单-产品进仓单";
const char *const kStatement = "销售对账单";

std::vector<UpgradeStep> buildUpgradeDatabase()
{
    // The vector's size fixes the count of 22 steps; slot k is step k + 1.
    std::vector<Actions> s(22);
    // The cqproduct rows pass setColId false, so their FCOLID is left unwritten; they take
    // positions 42 to 46, and the cqsalebill ones 45 to 49.
    s[0] << gridRange("cqproduct", "FLinkProperty%1", "关联属性%1", 1, 5, 42, kNotSet, false)
         << gridRange("cqsalebill", "FLinkProperty%1", "关联属性%1", 1, 5, 45)
         << grid("cqsalebill", "FJIANQTY", "件数", 0, 50, kFloat)
         << grid("cqorderbill", "FJIANQTY", "件数", 0, 36, kFloat)
         << grid(kDelivery, "fzhidantime", "制单时间", 64, 32)
         << grid(kDelivery2, "fzhidantime", "制单时间", 64, 33);
    // Columns of this step: the cqorderbill and cqstockbill columns come before the grid rows of
    // step 3 that show them.
    s[1] << columns("cqproduct", {"FTCL"}) << columnRange("cqproduct", "FLinkProperty%1", 1, 5)
         << columns("cqsalebill", {"FTCL"}) << columnRange("cqsalebill", "FLinkProperty%1", 1, 5)
         << columnRange("cqorderbill", "FLinkProperty%1", 1, 5)
         << columnRange("cqstockbill", "FLinkProperty%1", 1, 5)
         << columnRange("cqorderbill", "FDescription%1", 2, 5)
         << columnRange("cqstockbill", "FDescription%1", 2, 5);
    // Ranges end to end: cqorderbill's FLinkProperty1..5 at 27 to 31, then FDescription2..5 at 32
    // to 35; cqstockbill likewise from 25 and 30.
    s[2] << gridRange("cqorderbill", "FLinkProperty%1", "关联属性%1", 1, 5, 27)
         << gridRange("cqorderbill", "FDescription%1", "表格备注%1", 2, 5, 32)
         << gridRange("cqstockbill", "FLinkProperty%1", "关联属性%1", 1, 5, 25)
         << gridRange("cqstockbill", "FDescription%1", "表格备注%1", 2, 5, 30);
    s[3] << columns("cqorderbill", {"FOutQty", "FNoOutQty"}) << columns("cqproduct", {"FUnit2"})
         << columns("cqorderbill", {"fcsphone", "fcsfax"});
    s[4] << parameters({110, 111, 112, 113, 114});
    s[5] << columns("picxGridsetting", {"FFONTSIZE", "FFONTSTYLE", "FFONTNAME", "FFONTCOLOR"});
    s[6] << parameters({115});
    s[7] << columns("cqstockbill", {"FJIANQTY"}) << grid("cqstockbill", "FJIANQTY", "件数", 0, 34);
    s[8] << permissionRow(110219, 1102, "销售送货-允许批量更改单据状态", 10);
    s[9] << parameters({117, 118, 119, 120, 121});
    // The FTDQty columns of cqorderbill come one step before their grid rows in the next slot.
    s[10] << columns("cqstockbill", {"fcs"}) << columnRange("cqorderbill", "FTDQty%1", 1, 4);
    s[11] << gridRange("cqorderbill", "FTDQty%1", "推导性数量%1", 1, 4, 37, kFloat)
          << gridRange(kOrders, "FTDQty%1", "推导性数量%1", 1, 4, 28)
          << gridRange(kOrders, "FGUIGE%1", "规格%1", 1, 5, 32)
          << grid(kOrders, "FENTRYID", "FENTRYID", 0, 37) << grid(kOrders, "FCHECK", "选择", 0, 38)
          << gridRange(kOrders, "FLinkProperty%1", "关联属性%1", 1, 5, 39)
          << grid(kOrders, "FLABELQTY", "标签数量", 0, 44);
    // The module row 1163, under parent 2, comes first in the step, ahead of the two permission
    // rows that name it as their module.
    s[12] << moduleRow(1163, 2, "车号送货汇总明细表", 29, 16)
          << permissionRow(116310, 1163, "车号送货汇总明细表-查看", 1)
          << permissionRow(116313, 1163, "车号送货汇总明细表-打印(导出)", 2);
    // The pinyin-code columns; their grid rows follow in the next step with an empty editor text.
    s[13] << columns("cqproduct", {"FXINGHAOPYM"}) << columns("picuslink", {"FCSPYM"})
          << columns("cqorderbill", {"FCSPYM", "FXINGHAOPYM"})
          << columns("cqsalebill", {"FCSPYM", "FXINGHAOPYM"})
          << columns("cqsaleshoukuan", {"FCSPYM"})
          << columns("cqstockbill", {"FCSPYM", "FXINGHAOPYM"});
    s[14] << grid("cqorderbill", "FXINGHAOPYM", "拼音码", 0, 41, kEmpty)
          << grid("cqsalebill", "FXINGHAOPYM", "拼音码", 0, 51, kEmpty)
          << grid("cqstockbill", "FXINGHAOPYM", "拼音码", 0, 35, kEmpty)
          << columns("cqsalebill", {"FLastPayDate", "FAleadyPayAmount"})
          << columnRange("cqstockbill", "FTDQty%1", 1, 4);
    s[15] << gridRange("cqstockbill", "FTDQty%1", "推导性数量%1", 1, 4, 36, kFloat)
          << gridRange(kStockOut, "FTDQty%1", "推导性数量%1", 1, 4, 26)
          << gridRange(kStockIn, "FTDQty%1", "推导性数量%1", 1, 4, 26)
          << parameters({122, 123, 124, 125, 127}) << moduleRow(1800, 9, "增值服务-短信群发", 27, 1)
          << permissionRow(180010, 1800, "短信群发-查看", 1)
          << permissionRow(180017, 1800, "短信群发-发短信", 2)
          << permissionRow(180018, 1800, "短信群发-管理", 3);
    // The tables are created in their older shape, which is why SMS_Linker's FParentID is added as
    // a column in the following step.
    s[16] << createTable("SMS_Linker") << createTable("SMS_Muban")
          << createTable("SMS_SendDuanxin");
    s[17] << columns("SMS_Linker", {"FParentID"}) << columns("picuslink", {"FPRICESTYLE"})
          << columns("cqproduct", {"FLOWESTPRICE"}) << parameters({128});
    s[18] << createTable("_TMPTABLE");
    s[19] << columns("cqsalebill", {"FLABELQTY"}) << columns("cqorderbill", {"FLABELQTY"})
          << grid("cqorderbill", "FLABELQTY", "标签数量", 0, 42, kFloat)
          << grid("cqsalebill", "FLABELQTY", "标签数量", 0, 52, kFloat);
    // FTJAmount1..3 as columns and three grid rows in each of three layouts: positions 53 to 55 on
    // cqsalebill, 76 to 78 on the delivery list, 77 to 79 on the statement.
    s[20] << columnRange("cqsalebill", "FTJAmount%1", 1, 3)
          << gridRange("cqsalebill", "FTJAmount%1", "调节金额%1", 1, 3, 53, kFloat)
          << gridRange(kDelivery, "FTJAmount%1", "调节金额%1", 1, 3, 76)
          << gridRange(kStatement, "FTJAmount%1", "调节金额%1", 1, 3, 77);
    s[21] << columns("picuslink", {"FQUANPIN"});
    return numbered("UpgradeDatabase", std::move(s));
}

// Each routine name is paired with the grid key whose default rows it puts in; the array order is
// the order of the steps.
std::vector<UpgradeStep> buildGridDefaults()
{
    const std::pair<const char *, const char *> routines[] = {
        {"AddGridDefaults_DeliveryHeaderTexts", "送货单表头文字"},
        {"AddGridDefaults_SaleQueryDelivery", kDelivery},
        {"AddGridDefaults_SaleQueryDelivery2", kDelivery2},
        {"AddGridDefaults_SaleQueryReturn", "销售查单-退货单"},
        {"AddGridDefaults_SaleQueryReturn2", "销售查单-退货单2"},
        {"AddGridDefaults_SaleQueryOrder", kOrders},
        {"AddGridDefaults_SaleQueryOrder2", "销售查单-订单2"},
        {"AddGridDefaults_StockQueryOut", kStockOut},
        {"AddGridDefaults_StockQueryOut2", "仓存查单-产品出仓单2"},
        {"AddGridDefaults_StockQueryIn", kStockIn},
        {"AddGridDefaults_StockQueryIn2", "仓存查单-产品进仓单2"},
        {"AddGridDefaults_SaleStatement", kStatement},
    };
    std::vector<UpgradeStep> out;
    // Every routine is a single step numbered 1, holding one ShippedGridRows of the list group
    // limited to its key.
    for (const auto &[routine, key] : routines)
        out.push_back({QString::fromLatin1(routine), 1, {shipped(ShippedLists, key)}});
    return out;
}

std::vector<UpgradeStep> buildUpgradeDatabase2()
{
    // Bill kind 1001 is the only kind this upgrade makes visible.
    UpgradeAction showStatement(UpgradeActionKind::ShowBillKind);
    showStatement.id = 1001;
    std::vector<Actions> s(6);
    // FMemo2 to FMemo9 on cqsalebill, eight columns; the product's FMemo1..20 come two steps later
    // and their grid rows last, at positions 22 to 41 without FCOLID.
    s[0] << columnRange("cqsalebill", "FMemo%1", 2, 9);
    s[1] << showStatement;
    s[2] << parameters({100, 101, 102, 104, 105, 106, 107, 108, 109});
    s[3] << columnRange("cqproduct", "FMemo%1", 1, 20);
    s[4] << columns("cqsalebill", {"FOrderQty", "FOrderOutQty", "FSelfShoukuanStyle",
                                   "FSelfShoukuanAmount", "FSelfShoukuanDate", "FJIANQTY"})
         << columns("cqorderbill", {"FJIANQTY"}) << columns("cqproduct", {"FJIANQTY"});
    s[5] << gridRange("cqproduct", "FMemo%1", "备注%1", 1, 20, 22, kNotSet, false);
    return numbered("UpgradeDatabase2", std::move(s));
}

std::vector<UpgradeStep> buildUpgradeDatabase3()
{
    std::vector<Actions> s(6);
    // Slot 2 is appended to twice, so the FSaveStamp columns and cq_ShippedRows make up one step,
    // step 3.
    s[0] << columns("piperfinance", {"fzhuti", "fcontractno", "forderno", "foutstockno"})
         << columns("cqcgfukuan", {"ftype"});
    // The statistics reports check the 1651/1652 identifiers; the 1251/1252 ones are what
    // earlier releases offered for the same exports.
    s[1] << permissionRow(125113, 1651, "收入统计分析报表-打印(导出)", 2)
         << permissionRow(125213, 1652, "支出统计分析报表-打印(导出)", 2)
         << permissionRow(165113, 1651, "收入统计分析报表-打印(导出)", 2)
         << permissionRow(165213, 1652, "支出统计分析报表-打印(导出)", 2);
    // The stamp each save gives a bill, so a window never saves over another bill.
    s[2] << columns("cqsalebill", {"FSaveStamp"}) << columns("cqorderbill", {"FSaveStamp"})
         << columns("cqstockbill", {"FSaveStamp"}) << columns("cqsaleshoukuan", {"FSaveStamp"})
         << columns("piperfinance", {"FSaveStamp"});
    // Where the once-only shipped rows are marked (the seed print templates).
    s[2] << createTable("cq_ShippedRows");
    // Failed logins, for the wait after repeated failures.
    s[3] << createTable("cq_LoginFailure");
    // The finance lists' dates were shipped 64 wide, which cuts "2026-03-20" short.
    s[4] << gridWidth("cqsaleshoukuan", "fdate", 64, kFinanceListDateWidth)
         << gridWidth("piperfinance", "fdate", 64, kFinanceListDateWidth);
    // The highest key each bill table gave, so that a deleted bill's id is never given again.
    s[5] << createTable("cq_KeyMark");
    return numbered("UpgradeDatabase3", std::move(s));
}

} // namespace

const std::vector<UpgradeStep> &UpgradeDatabaseSteps()
{
    // Built on the first call only; each later call returns the same vector.
    static const std::vector<UpgradeStep> steps = buildUpgradeDatabase();
    return steps;
}

const std::vector<UpgradeStep> &GridDefaultsSteps()
{
    static const std::vector<UpgradeStep> steps = buildGridDefaults();
    return steps;
}

const std::vector<UpgradeStep> &ShippedLayoutsSteps()
{
    // ShippedAll sets all three group bits and gives no key, so this step covers every shipped
    // grid row.
    static const std::vector<UpgradeStep> steps = {
        {QStringLiteral("AddShippedGridLayouts"), 1, {shipped(ShippedAll)}}};
    return steps;
}

const std::vector<UpgradeStep> &NewDatabaseLayoutsSteps()
{
    // Same routine name and step number as ShippedLayoutsSteps, but with only the bill and
    // master-data groups (2 | 4); the list group is left out.
    static const std::vector<UpgradeStep> steps = {
        {QStringLiteral("AddShippedGridLayouts"), 1, {shipped(ShippedBills | ShippedMasterData)}}};
    return steps;
}

const std::vector<UpgradeStep> &UpgradeDatabase2Steps()
{
    static const std::vector<UpgradeStep> steps = buildUpgradeDatabase2();
    return steps;
}

const std::vector<UpgradeStep> &UpgradeDatabase3Steps()
{
    static const std::vector<UpgradeStep> steps = buildUpgradeDatabase3();
    return steps;
}

const std::vector<UpgradeStep> &IndexSteps()
{
    // A single step whose one action creates every missing catalogue index.
    static const std::vector<UpgradeStep> steps = {
        {QStringLiteral("CreateMissingIndexes"),
         1,
         {UpgradeAction(UpgradeActionKind::CreateIndexes)}}};
    return steps;
}

} // namespace vorda
