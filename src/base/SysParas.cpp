/*
 * Keeps the program's system parameters and bill kind names in two globals, read from the database
 * and written back to it. A table ties each stored parameter name to a QString member of
 * TSysParas, with its delivered id and its default. Lookups by name or by member pointer go
 * through that table. Every read trims a row's value into the member its name selects, and skips
 * names the table lacks. LoadSysParas reads everything into a copy, fills blanks with defaults and
 * only then replaces SysParas; writes and inserts run under a lock on pisysparameter.
 */
#include "base/SysParas.h"
#include "base/SysParasReload.h"

#include "base/ProgramFolder.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"

#include <QStringList>

#include <stdexcept>

namespace vorda {

// LoadSysParas and ReloadSysParameters change fields here only after a full read into a copy.
// WriteSysParameter sets a field only after RunWriteAction returns.
TSysParas SysParas;
// Filled by applyBillKind, one prefix and caption pair per kind in kBillKinds; a kind read from
// the database with no entry there is dropped.
TBillParas BillParas;

namespace {

// #field turns the member's name into the text that insertParameterRow stores in fbianliang, so
// the table need not spell each name twice.
#define VORDA_PARAM(id, name, field, def)                                                          \
    {                                                                                              \
        id, name, &TSysParas::field, #field, def                                                   \
    }

// Ids 1..47 are the rows a new database is delivered with; 100..128 are the rows later versions
// added through the upgrade, with the ids and defaults the upgrade uses.
const std::vector<SysParameterDef> kParameters = {
    VORDA_PARAM(1, "COMPANYNAME", COMPANYNAME, ""),
    VORDA_PARAM(2, "数量精度", qtyround, "#0.00"),
    VORDA_PARAM(3, "单价精度", priceround, "#0.00"),
    VORDA_PARAM(4, "金额精度", jineround, "#0.00"),
    VORDA_PARAM(5, "重量精度", weighrround, "#0.00"),
    VORDA_PARAM(6, "默认客户", DefaultCS, ""),
    VORDA_PARAM(7, "默认单据行数", DefRowCount, "11"),
    VORDA_PARAM(8, "显示大写", showdaxie, "1"),
    VORDA_PARAM(9, "销售单列取数来自", xsdqslzy, "1"),
    VORDA_PARAM(10, "产品重复处理方式", cprepeathint, "1"),
    VORDA_PARAM(11, "名称型号规格", savepanduan, "1"),
    VORDA_PARAM(12, "打印时自动保存", printsave, "0"),
    VORDA_PARAM(13, "保存成功是否提示", savehint, "1"),
    VORDA_PARAM(14, "送货单自动填写个人成本", GRCBZERO, "1"),
    VORDA_PARAM(15, "条形码最短长度", tiaomaweishu, "3"),
    VORDA_PARAM(16, "启用条码功能", tiaomastart, "0"),
    VORDA_PARAM(17, "保存成功,自动开新单", AutoNewBill, "1"),
    VORDA_PARAM(18, "自动保存送货单成本价", AutoSaveCB, "1"),
    VORDA_PARAM(19, "自动填充单据单价", AutoFillPrice, "1"),
    VORDA_PARAM(20, "填充单据单价来源于", PriceSource, "销售价1"),
    VORDA_PARAM(21, "上次保存数据库的日期", BackUpDate, ""),
    VORDA_PARAM(22, "销售送货单是否自动生成出仓单", SSHAUTO, "1"),
    VORDA_PARAM(23, "销售退货单是否自动生成入仓单", STHAUTO, "1"),
    VORDA_PARAM(24, "A级分类", ABC_A, "70"),
    VORDA_PARAM(25, "B级分类", ABC_B, "90"),
    VORDA_PARAM(26, "C级分类", ABC_C, "100"),
    VORDA_PARAM(27, "销售送货生成出仓单含单价", SSHAUTOPRICE, "1"),
    VORDA_PARAM(28, "销售退货生成入仓单含单价", STHAUTOPRICE, "1"),
    VORDA_PARAM(29, "销售送货单价使用客户折扣率", PRICEZHEKOU, "0"),
    VORDA_PARAM(30, "销售和采购单据中的最近5次价格是否关联客户", SHOW5CUSPRICE, "1"),
    VORDA_PARAM(31, "SHOWFUNCTION", SHOWFUNCTION, "1"),
    VORDA_PARAM(32, "自动填充的客户资料来源", CSINFOSOURCE, "客户资料"),
    VORDA_PARAM(33, "自动记录客户信息到客户资料库中", AUTOSAVECSINFO, "1"),
    VORDA_PARAM(34, "自动查单天数", AutoSearchDay, "7"),
    VORDA_PARAM(35, "显示主界面日程公告栏", SHOWMAINGG, "1"),
    VORDA_PARAM(36, "显示主界面图片", SHOWPHOTO, "1"),
    VORDA_PARAM(37, "退出时自动备份数据库", AUTOBACKUP, ""),
    VORDA_PARAM(38, "是否使用皮肤功能", USESKIN, "0"),
    VORDA_PARAM(39, "是否显示重量合计", SHOWWEIGHT, "1"),
    VORDA_PARAM(40, "单据编号方式", BILLNOSTYLE, "5"),
    VORDA_PARAM(41, "单据编号流水号位数", BILLNODECIMAL, "7"),
    VORDA_PARAM(42, "是否显示近5次售价", IFSHOW5PRICE, "1"),
    VORDA_PARAM(43, "使用指定打印模板打印送货单", ONLYMODULE, ""),
    VORDA_PARAM(44, "根据规格推导计算数量", GuigeToQty, "0"),
    VORDA_PARAM(45, "规格推导计算数量分隔符", GuigeToQtyFG, "*"),
    VORDA_PARAM(46, "规格推导计算数量后分母参数", GuigeToQtyFM, "1"),
    VORDA_PARAM(47, "显示主界面LOGO", SHOWMAINLOGO, "1"),
    VORDA_PARAM(48, "记忆送货单中的备注", REMSALEMEMO, "1"),
    VORDA_PARAM(49, "查单界面数据展示方式", BILLSHOWSTYLE, "1"),
    VORDA_PARAM(100, "单据上双击某个产品是否弹出存货信息", EJECTSTOCKINFO, "0"),
    VORDA_PARAM(101, "inf文件的互联网路径", UPDATEINF, kDefaultUpdateInf),
    VORDA_PARAM(102, "自动记录产品资料到产品库中", AUTOSAVEMODEL, "1"),
    VORDA_PARAM(104, "送货单保存成功后自动提示收款", AUTOHINTSKOUKUAN, "0"),
    VORDA_PARAM(105, "推导性数量的算法", TUIDAOSUANFA, "0"),
    VORDA_PARAM(106, "订单号码引用时来源于", GENERALORDERNO, "0"),
    VORDA_PARAM(107, "起始单号", BEGINBILLNO, "0"),
    VORDA_PARAM(108, "默认打印机", PRINTERNAME, ""),
    VORDA_PARAM(109, "默认税率", DEFAULTSHUILV, ""),
    VORDA_PARAM(110, "条码自动输入数量", TIAOMAINPUTQTY, ""),
    VORDA_PARAM(111, "自动记忆单据备注1", AUTOSAVEMEMO1, "0"),
    VORDA_PARAM(112, "自动记忆单据备注2", AUTOSAVEMEMO2, "0"),
    VORDA_PARAM(113, "自动记忆单据备注3", AUTOSAVEMEMO3, "0"),
    VORDA_PARAM(114, "自动记忆单据备注4", AUTOSAVEMEMO4, "0"),
    VORDA_PARAM(115, "自动记忆物流信息", AUTOSAVEWULIU, "0"),
    VORDA_PARAM(117, "未打印的颜色", COLOR_WDY, "clWhite"),
    VORDA_PARAM(118, "已打印的颜色", COLOR_YDY, "clWhite"),
    VORDA_PARAM(119, "已签回的颜色", COLOR_YQH, "clWhite"),
    VORDA_PARAM(120, "已收款的颜色", COLOR_YSK, "clWhite"),
    VORDA_PARAM(121, "已作废的颜色", COLOR_YZF, "clWhite"),
    VORDA_PARAM(122, "短信平台账号", SMS_ACCOUNT, ""),
    VORDA_PARAM(123, "短信平台密码", SMS_PASSWORD, ""),
    VORDA_PARAM(124, "短信末尾签名", SMS_QIANMING, ""),
    VORDA_PARAM(125, "短信产品ID", SMS_PRODUCTID, ""),
    VORDA_PARAM(127, "按单位不同计算金额", GGAUTOUNITCALC, "0"),
    VORDA_PARAM(128, "控制低于最低价格", CON_LOWESTPRICE, "0"),
};

#undef VORDA_PARAM

// Ties a bill type id to the two BillParas members that take its prefix and caption; the member
// pointers let one loop serve every kind.
struct BillKindFields {
    int typeId;
    QString TBillParas::*prefix;
    QString TBillParas::*caption;
};

// applyBillKind scans every entry, so a typeId listed twice would set both entries' members.
const BillKindFields kBillKinds[] = {
    {BillKindSaleOrder, &TBillParas::BillPrefix_sd, &TBillParas::BillName_sd},
    {BillKindDeliveryNote, &TBillParas::BillPrefix_ss, &TBillParas::BillName_ss},
    {BillKindSaleReturn, &TBillParas::BillPrefix_st, &TBillParas::BillName_st},
    {BillKindReceipt, &TBillParas::BillPrefix_sk, &TBillParas::BillName_sk},
    {BillKindStockIn, &TBillParas::BillPrefix_pi, &TBillParas::BillName_pi},
    {BillKindStockOut, &TBillParas::BillPrefix_po, &TBillParas::BillName_po},
    {BillKindIncome, &TBillParas::BillPrefix_fs, &TBillParas::BillName_fs},
    {BillKindExpense, &TBillParas::BillPrefix_fz, &TBillParas::BillName_fz},
};

// Set by SetCompanyLogoLoader; while null, LoadSysParas calls no loader.
CompanyLogoLoader companyLogoLoader = nullptr;

} // namespace

// The table in the order it is written, which is also the order in which
// InsertDefaultSysParameters adds missing rows.
const std::vector<SysParameterDef> &SysParameterTable()
{
    return kParameters;
}

// Linear search that converts each fname from UTF-8 as it compares; returns the first match, or
// nullptr for a name the table lacks.
const SysParameterDef *FindSysParameter(const QString &fname)
{
    for (const SysParameterDef &p : kParameters)
        if (fname == QString::fromUtf8(p.fname))
            return &p;
    return nullptr;
}

// Matches by member pointer, so a TSysParas field outside the table, such as SoftName or ExePath,
// gives nullptr.
const SysParameterDef *FindSysParameter(QString TSysParas::*field)
{
    for (const SysParameterDef &p : kParameters)
        if (p.field == field)
            return &p;
    return nullptr;
}

namespace {

// Sets the prefix and caption of every kBillKinds entry with this type id; an unknown id changes
// nothing.
void applyBillKind(int kind, const QString &prefix, const QString &caption)
{
    for (const BillKindFields &k : kBillKinds) {
        if (k.typeId != kind)
            continue;
        BillParas.*(k.prefix) = prefix;
        BillParas.*(k.caption) = caption;
    }
}

// A known name overwrites its field, so when several rows carry one name the last in query order
// wins; this is why each query sorts by findex.
void applyParameter(TSysParas &into, const QString &fname, const QString &value)
{
    if (const SysParameterDef *p = FindSysParameter(fname))
        into.*(p->field) = TrimBlanks(value);
}

// The visible parameter rows in the order later rows win in.
const char *const kParameterRows =
    "select fname, fparameter from pisysparameter where fhide=0 order by findex asc";

} // namespace

// Reads the bill kinds on their own; LoadSysParas reads the same rows inside its combined query.
void LoadBillParas(Db &db)
{
    Query q = db.query(QStringLiteral("select FTypeID, FPrefix, FCaptionName from cqStockBillType"));
    while (q.next())
        applyBillKind(q.value(0).toInt(), q.text(1), q.text(2));
}

// Applies the visible rows to `into` with no defaults; a field with no row keeps whatever `into`
// already held.
void ReadSysParameters(Db &db, TSysParas &into)
{
    Query q = db.query(QString::fromLatin1(kParameterRows));
    while (q.next())
        applyParameter(into, q.text(0), q.text(1));
}

// Each field must be in the table, or logic_error is thrown before any query. For
// {&TSysParas::qtyround, &TSysParas::priceround} the query reads "in (?,?)" bound to their two
// stored names. Rows go into a copy of SysParas, and only the listed fields are copied back; a
// field with no visible row keeps its current value.
void ReloadSysParameters(Db &db, std::initializer_list<QString TSysParas::*> fields)
{
    QStringList marks;
    Params names;
    for (QString TSysParas::*field : fields) {
        const SysParameterDef *p = FindSysParameter(field);
        if (!p)
            throw std::logic_error(
                "ReloadSysParameters: the field is not a stored system parameter");
        marks << QStringLiteral("?");
        names << QString::fromUtf8(p->fname);
    }
    // An empty list would build "in ()", so no query is made.
    if (names.isEmpty())
        return;
    TSysParas read = SysParas;
    Query q = db.query(QStringLiteral("select fname, fparameter from pisysparameter where fhide=0 "
                                      "and fname in (%1) order by findex asc")
                           .arg(marks.join(QLatin1Char(','))),
                       names);
    while (q.next())
        applyParameter(read, q.text(0), q.text(1));
    for (QString TSysParas::*field : fields)
        SysParas.*field = read.*field;
}

void LoadSysParas(Db &db)
{
    // The short date format is the application constant kShortDateFormat: nothing to set here,
    // and the operating system's settings stay as the user has them.

    // The bill kinds, the parameters, the default standard and unit in one statement: a
    // workstation far from its server waits for each statement of the start-up. Each part
    // keeps the order its own statement had (LoadBillParas, ReadSysParameters).
    Query q = db.query(QStringLiteral(
        "select 1, 0, FTypeID, FPrefix, FCaptionName from cqStockBillType "
        "union all select 2, findex, 0, fname, fparameter from pisysparameter where fhide=0 "
        "union all select 3, FItemID, FItemID, FName, null from cqstandard "
        "where fhide=0 and FDefault=1 "
        "union all select 4, FItemID, FItemID, FName, null from cqunit where FDefault=1 "
        "order by 1, 2"));
    // These flags record whether a default row was found. Since each part is sorted by FItemID,
    // the row with the lowest FItemID wins and later ones are ignored.
    bool standard = false, unit = false;
    TSysParas read = SysParas;
    while (q.next()) {
        // Tag 4, the default unit part, falls through to default.
        switch (q.value(0).toInt()) {
        case 1:
            applyBillKind(q.value(2).toInt(), q.text(3), q.text(4));
            break;
        case 2:
            applyParameter(read, q.text(3), q.text(4));
            break;
        case 3:
            if (!standard) {
                read.StandardID = q.text(2);
                read.StandardName = q.text(3);
                standard = true;
            }
            break;
        default:
            if (!unit) {
                read.DefaultUnit = q.text(3);
                unit = true;
            }
            break;
        }
    }

    for (const char *sub : {"template", "gif", "tmp", "plugins"})
        ProgramSubfolder(QString::fromLatin1(sub));

    // A blank value falls back to its default: UPDATEINF to kDefaultUpdateInf, BEGINBILLNO to "0",
    // each state colour to kDefaultStateColor. TrimBlanks runs first, so a value of only blanks
    // counts as blank.
    if (TrimBlanks(read.UPDATEINF).isEmpty())
        read.UPDATEINF = QString::fromUtf8(kDefaultUpdateInf);
    if (TrimBlanks(read.BEGINBILLNO).isEmpty())
        read.BEGINBILLNO = QStringLiteral("0");
    for (QString TSysParas::*color :
         {&TSysParas::COLOR_WDY, &TSysParas::COLOR_YDY, &TSysParas::COLOR_YQH,
          &TSysParas::COLOR_YSK, &TSysParas::COLOR_YZF})
        if (TrimBlanks(read.*color).isEmpty())
            read.*color = QString::fromLatin1(kDefaultStateColor);
    // read began as a copy of SysParas; without this, a missing default standard would leave the
    // previous ids in place.
    if (!standard) {
        read.StandardID.clear();
        read.StandardName.clear();
    }
    // Always the program's own constant, whatever the database holds.
    read.IN_VERSION = QString::fromLatin1(kInVersion);
    SysParas = read;

    if (companyLogoLoader) {
        // Writing the logo file is a convenience for the print templates; a locked file or a
        // broken picture must not stop the start.
        try {
            companyLogoLoader(db);
        } catch (const std::exception &) {
        }
    }
}

// These fields have no rows in pisysparameter, so later loads copy them through unchanged from
// what is set here.
void InitProgramTexts()
{
    SysParas.SoftName = QString::fromUtf8(kSoftName);
    SysParas.SimpName = QString::fromUtf8(kSimpName);
    SysParas.EngName = QString::fromUtf8(kEngName);
    SysParas.Version = QString::fromUtf8(kVersion);
    SysParas.ExePath = ProgramFolder();
    SysParas.Sys32Path.clear();
}

namespace {

// findex always takes the delivered id, so sorting by findex follows the table even when fitemid
// had to move. fbianliang receives the member's name.
void insertParameterRow(Db &db, const SysParameterDef &p, const QString &value)
{
    // A row of another name may already hold the delivered id (a database from elsewhere):
    // then the row takes the next free id instead.
    QVariant id = p.fitemid;
    // Example: if id 5 already holds another name, the row takes GetNextID's id while its findex
    // stays 5.
    if (!db.scalarText(QStringLiteral("select fitemid from pisysparameter where fitemid=?"),
                       {p.fitemid})
             .isEmpty())
        id = GetNextID(db, QStringLiteral("pisysparameter"), QStringLiteral("fitemid"), QString())
                 .toLongLong();
    db.exec(QStringLiteral("insert into pisysparameter(fitemid,fname,fparameter,fbianliang,fhide,"
                           "findex) values(?,?,?,?,0,?)"),
            {id, QString::fromUtf8(p.fname), value, QString::fromLatin1(p.fieldName), p.fitemid});
}

// Checks by stored name only, whatever fhide is; a hidden row counts as present and is not
// inserted again.
bool parameterRowExists(Db &db, const SysParameterDef &p)
{
    return !db.scalarText(QStringLiteral("select fitemid from pisysparameter where fname=?"),
                          {QString::fromUtf8(p.fname)})
                .isEmpty();
}

} // namespace

// Throws logic_error for a field outside the table before touching the database. Otherwise it
// updates the row by name and inserts one when none matched.
void WriteSysParameter(Db &db, QString TSysParas::*field, const QString &value)
{
    const SysParameterDef *p = FindSysParameter(field);
    if (!p)
        throw std::logic_error("WriteSysParameter: the field is not a stored system parameter");
    // Locked before the row is looked for: two workstations writing a parameter whose row is
    // missing must not both find it missing and both insert it.
    RunWriteAction(db, [&] {
        db.lockTable(QStringLiteral("pisysparameter"));
        const int changed =
            db.exec(QStringLiteral("update pisysparameter set fparameter=? where fname=?"),
                    {value, QString::fromUtf8(p->fname)});
        // A count of zero means no row has this name, so one is added with the delivered id when
        // that id is free.
        if (changed == 0)
            insertParameterRow(db, *p, value);
    });
    SysParas.*field = value;
}

// Adds a row with its default for each table entry whose name is missing, in one transaction under
// the table lock. Existing rows keep their values, so a second run adds nothing.
void InsertDefaultSysParameters(Db &db)
{
    Db::Transaction t(db);
    db.lockTable(QStringLiteral("pisysparameter"));
    for (const SysParameterDef &p : kParameters)
        if (!parameterRowExists(db, p))
            insertParameterRow(db, p, QString::fromUtf8(p.defaultValue));
    t.commit();
}

// Replaces any earlier loader; nullptr turns the call in LoadSysParas off.
void SetCompanyLogoLoader(CompanyLogoLoader loader)
{
    companyLogoLoader = loader;
}

} // namespace vorda
