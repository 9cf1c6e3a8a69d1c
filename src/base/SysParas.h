#pragma once
// The two global settings records every window reads: SysParas (the current user, the fixed
// product texts, the folders and one field per system parameter) and BillParas (captions and
// number prefixes of the eight bill kinds).
//
// System parameters live in pisysparameter, one row per parameter, looked up by the exact
// Chinese name in fname. One constant table (SysParameterTable) maps every such name to its
// TSysParas field and to the value a new database is delivered with; loading, writing back and
// shipping the default rows all go through it.
//
// Every value is text: flags "1"/"0", numbers as decimal text, the four precision fields as
// number format masks ("#0.00").

#include "base/Db.h"

#include <QString>

#include <vector>

namespace vorda {

// The program's short date format. It is an application constant handed to every date
// widget and formatter; the operating system's own settings are never touched.
inline constexpr const char *kShortDateFormat = "yyyy-MM-dd";

// Fixed product texts, set into SysParas by the login window (InitProgramTexts).
inline constexpr const char *kSoftName = "衡舟科技 - 销售管理系统";
inline constexpr const char *kSimpName = "衡舟销售管理系统";
inline constexpr const char *kEngName = "HENZO BILL MANAGEMENT";
inline constexpr const char *kVersion = "VORDA 2014 标准版";
inline constexpr const char *kInVersion = "3.2";
// Update information file used when the parameter "inf文件的互联网路径" is empty.
inline constexpr const char *kDefaultUpdateInf =
    "https://update.vorda.example/soft/vordaupdate/vordaupdate.inf";
// Colour of a bill-list row state whose colour parameter is empty.
inline constexpr const char *kDefaultStateColor = "$FFFFFFFF";

struct TSysParas {
    // --- current user (login) ---
    QString UserName; // as typed; setting.ini [DATA] USERNAME before login
    QString UserID;   // cq_user.FUserID
    QString IfAdmin;  // "1" for an administrator
    QString Password; // the stored password hash of the user; only the password change reads it
    // --- fixed product texts (login window) ---
    QString SoftName;
    QString SimpName;
    QString EngName;
    QString COMPANYNAME; // "COMPANYNAME"
    QString Version;
    QString UPDATEDATE; // month/day/year of the last online update
    QString UPDATEINF;  // "inf文件的互联网路径"
    QString IN_VERSION; // always "3.2"
    // --- folders (login window) ---
    QString ExePath;   // program folder with a trailing "/"
    QString Sys32Path; // no counterpart on this platform; stays empty
    // --- precision masks ---
    QString qtyround;    // "数量精度"
    QString priceround;  // "单价精度"
    QString jineround;   // "金额精度"
    QString weighrround; // "重量精度"
    // --- master-data defaults ---
    QString StandardID;   // cqstandard default row FItemID
    QString StandardName; // cqstandard default row FName
    QString DefaultUnit;  // cqunit default row FName
    // --- system parameters ---
    QString DefaultCS;        // "默认客户"
    QString DefRowCount;      // "默认单据行数"
    QString showdaxie;        // "显示大写"
    QString xsdqslzy;         // "销售单列取数来自"
    QString cprepeathint;     // "产品重复处理方式"
    QString savepanduan;      // "名称型号规格"
    QString printsave;        // "打印时自动保存"
    QString savehint;         // "保存成功是否提示"
    QString GRCBZERO;         // "送货单自动填写个人成本"
    QString tiaomaweishu;     // "条形码最短长度"
    QString tiaomastart;      // "启用条码功能"
    QString AutoNewBill;      // "保存成功,自动开新单"
    QString AutoSaveCB;       // "自动保存送货单成本价"
    QString AutoFillPrice;    // "自动填充单据单价"
    QString PriceSource;      // "填充单据单价来源于"
    QString BackUpDate;       // "上次保存数据库的日期"
    QString SSHAUTO;          // "销售送货单是否自动生成出仓单"
    QString STHAUTO;          // "销售退货单是否自动生成入仓单"
    QString ABC_A;            // "A级分类"
    QString ABC_B;            // "B级分类"
    QString ABC_C;            // "C级分类"
    QString SSHAUTOPRICE;     // "销售送货生成出仓单含单价"
    QString STHAUTOPRICE;     // "销售退货生成入仓单含单价"
    QString PRICEZHEKOU;      // "销售送货单价使用客户折扣率"
    QString SHOW5CUSPRICE;    // "销售和采购单据中的最近5次价格是否关联客户"
    QString SHOWFUNCTION;     // "SHOWFUNCTION"
    QString CSINFOSOURCE;     // "自动填充的客户资料来源"
    QString AUTOSAVECSINFO;   // "自动记录客户信息到客户资料库中"
    QString AutoSearchDay;    // "自动查单天数"
    QString SHOWMAINGG;       // "显示主界面日程公告栏"
    QString SHOWPHOTO;        // "显示主界面图片"
    QString AUTOBACKUP;       // "退出时自动备份数据库"
    QString USESKIN;          // "是否使用皮肤功能"
    QString SHOWWEIGHT;       // "是否显示重量合计"
    QString BILLNOSTYLE;      // "单据编号方式"
    QString BILLNODECIMAL;    // "单据编号流水号位数"
    QString IFSHOW5PRICE;     // "是否显示近5次售价"
    QString ONLYMODULE;       // "使用指定打印模板打印送货单"
    QString GuigeToQty;       // "根据规格推导计算数量"
    QString GuigeToQtyFG;     // "规格推导计算数量分隔符"
    QString GuigeToQtyFM;     // "规格推导计算数量后分母参数"
    QString SHOWMAINLOGO;     // "显示主界面LOGO"
    QString REMSALEMEMO;      // "记忆送货单中的备注"
    QString BILLSHOWSTYLE;    // "查单界面数据展示方式"
    QString EJECTSTOCKINFO;   // "单据上双击某个产品是否弹出存货信息"
    QString AUTOSAVEMODEL;    // "自动记录产品资料到产品库中"
    QString AUTOHINTSKOUKUAN; // "送货单保存成功后自动提示收款"
    QString TUIDAOSUANFA;     // "推导性数量的算法"
    QString GENERALORDERNO;   // "订单号码引用时来源于"
    QString BEGINBILLNO;      // "起始单号"
    QString PRINTERNAME;      // "默认打印机"
    QString DEFAULTSHUILV;    // "默认税率"
    QString TIAOMAINPUTQTY;   // "条码自动输入数量"
    QString AUTOSAVEMEMO1;    // "自动记忆单据备注1"
    QString AUTOSAVEMEMO2;    // "自动记忆单据备注2"
    QString AUTOSAVEMEMO3;    // "自动记忆单据备注3"
    QString AUTOSAVEMEMO4;    // "自动记忆单据备注4"
    QString AUTOSAVEWULIU;    // "自动记忆物流信息"
    QString COLOR_WDY;        // "未打印的颜色"
    QString COLOR_YDY;        // "已打印的颜色"
    QString COLOR_YQH;        // "已签回的颜色"
    QString COLOR_YSK;        // "已收款的颜色"
    QString COLOR_YZF;        // "已作废的颜色"
    QString SMS_ACCOUNT;      // "短信平台账号"
    QString SMS_PASSWORD;     // "短信平台密码"
    QString SMS_QIANMING;     // "短信末尾签名"
    QString SMS_PRODUCTID;    // "短信产品ID"
    QString GGAUTOUNITCALC;   // "按单位不同计算金额"
    QString CON_LOWESTPRICE;  // "控制低于最低价格"
};

// Bill kinds (cqStockBillType.FTypeID).
enum BillKind : int {
    BillKindStockIn = 1,        // _pi goods-in stock bill
    BillKindStockOut = 2,       // _po goods-out stock bill
    BillKindSaleOrder = 102,    // _sd sales order
    BillKindDeliveryNote = 103, // _ss delivery note
    BillKindReceipt = 104,      // _sk receipt
    BillKindSaleReturn = 105,   // _st sales return
    BillKindIncome = 150,       // _fs income voucher
    BillKindExpense = 151,      // _fz expense voucher
};

struct TBillParas {
    // Number prefixes (FPrefix), for reference: numbering reads the prefix from the table itself.
    QString BillPrefix_sd, BillPrefix_ss, BillPrefix_st, BillPrefix_sk;
    QString BillPrefix_pi, BillPrefix_po, BillPrefix_fs, BillPrefix_fz;
    // Template-name slots of the eight kinds; nothing fills them.
    QString c_RPT_ORDER, c_RPT_SONGHUO, c_RPT_TUIHUO, c_RPT_SHOUKUAN;
    QString c_RPT_JINCANG, c_RPT_CHUCANG, c_RPT_SHOURU, c_RPT_ZHICHU;
    // Captions (FCaptionName): window titles and module names of the log entries.
    QString BillName_sd, BillName_ss, BillName_st, BillName_sk;
    QString BillName_pi, BillName_po, BillName_fs, BillName_fz;
};

extern TSysParas SysParas;
extern TBillParas BillParas;

// One system parameter: its row id and load order (pisysparameter.fitemid = findex), its name,
// the field that holds it, the field's name (pisysparameter.fbianliang) and the value its row is
// delivered with.
struct SysParameterDef {
    int fitemid;
    const char *fname;
    QString TSysParas::*field;
    const char *fieldName;
    const char *defaultValue;
};

// Every parameter stored in pisysparameter, in findex order.
const std::vector<SysParameterDef> &SysParameterTable();
// The entry of an exact fname (no trimming, case-sensitive), or nullptr.
const SysParameterDef *FindSysParameter(const QString &fname);
// The entry of a field, or nullptr for the login, folder and master-data fields.
const SysParameterDef *FindSysParameter(QString TSysParas::*field);

// Fills SysParas (all but the login fields and the fixed texts) and BillParas, in start-up
// order: BillParas, working folders, the visible parameter rows (trimmed; later rows of the
// same name win; unknown names ignored), the defaults of empty values, the default standard
// and unit, IN_VERSION, then the company logo. Database errors propagate.
void LoadSysParas(Db &db);
// Only the stored parameter values, into `into`: the visible rows, trimmed, later rows of the
// same name winning, unknown names ignored; fields without a row keep what they hold.
void ReadSysParameters(Db &db, TSysParas &into);
// Fills the prefix and caption fields of BillParas from cqStockBillType; other kinds ignored.
void LoadBillParas(Db &db);

// The fixed product texts and folders the login window sets before the login:
// SoftName, SimpName, EngName, Version, ExePath (ProgramFolder()), Sys32Path (empty).
void InitProgramTexts();

// Writes one parameter back: updates (or, when missing, inserts) its pisysparameter row and
// the SysParas field together. Call inside the caller's transaction when several belong
// together.
void WriteSysParameter(Db &db, QString TSysParas::*field, const QString &value);

// Inserts the parameter rows of pisysparameter that are missing, with their defaults. Rows
// present are never changed.
void InsertDefaultSysParameters(Db &db);

// Hook run at the end of LoadSysParas to write the stored company logo into gif/. Empty until
// the picture routines install it (SetCompanyLogoLoader); a failing loader is not fatal.
using CompanyLogoLoader = void (*)(Db &db);
void SetCompanyLogoLoader(CompanyLogoLoader loader);

} // namespace vorda
