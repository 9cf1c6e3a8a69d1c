#pragma once
// The rules of the system settings window without its widgets: which parameters it edits and in
// which order a save writes them, the checks a save makes first, the company record, and the
// save itself as one transaction.
//
// The window gathers its controls into a SysSettingForm (the parameter values as TSysParas
// fields, the company record as TCompanyInfo), runs CheckSysSettings, and on success hands the
// form to SaveSysSettings.

#include "base/Db.h"
#include "base/SysParas.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorda {

// The pages of the settings window, in their order.
enum class SysSettingPage {
    Basic = 0,   // tssyspara "基本参数"
    Billing = 1, // tskaidan1 "开单参数"
    Other = 2,   // tskaidan2 "其他参数"
    BillNo = 3,  // tsbill "单据编号"
    Company = 4, // fscompany "公司信息"
};

// The parameters the window saves, in the order a save writes them.
const std::vector<QString TSysParas::*> &SysSettingFields();

// The company record: the one cqcompanyinfo row with FItemID 1.
struct TCompanyInfo {
    QString FCName;
    QString FCSimpleName;
    QString FCSEnglishName;
    QString FCAddress;
    QString FCEnglishAddress;
    QString FCPhone;
    QString FCFax;
    QString FCLinker;
    QString FCPostCode;
    QString FCMail;
    QString FCHttp;
    QString FBank;
    QString FAccount;
    QString FShuihao;
};

struct CompanyColumn {
    const char *column; // cqcompanyinfo column, also the field's name
    QString TCompanyInfo::*field;
};
// The fourteen columns in the order a save writes them.
const std::vector<CompanyColumn> &CompanyColumns();

// The stored company record; empty texts when the row is missing.
TCompanyInfo LoadCompanyInfo(Db &db);

// What the window shows when it opens: SysParas with every stored parameter read afresh, so
// that a save never writes back what another workstation has changed since this one started.
TSysParas LoadSysSettingValues(Db &db);

// The template file names of the delivery note, in list order, for "使用指定打印模板打印送货单".
QStringList LoadDeliveryTemplateNames(Db &db);

// The state of the window's controls.
struct SysSettingForm {
    // The edited parameters as the controls hold them; BILLNOSTYLE is empty when no numbering
    // style is chosen. AUTOBACKUP holds the folder edit's text whatever autoBackup says.
    TSysParas values;
    // "是" of "系统关闭时备份数据" is checked.
    bool autoBackup = false;
    TCompanyInfo company;
};

struct SysSettingFailure {
    QString message;
    SysSettingPage page;
    QString control; // objectName of the control that gets the focus
};

// The checks of a save, in their order; the first that fails is returned, with the texts of
// the checks before it already replaced. On success every value is ready to be written:
// trimmed, empty texts replaced by their defaults ("11" rows, "7" days, "3" serial digits, "0"
// start number, "3" barcode digits, "#0.00" masks, "*" separator, "1" denominator, the first
// numbering style), the backup folder emptied when the backup is off. The four whole-number
// parameters (row count, search days, serial digits, barcode digits) must be whole numbers: the
// window reads them into its up-down controls and numbering counts digits with them.
std::optional<SysSettingFailure> CheckSysSettings(SysSettingForm &form);

// Writes every parameter of SysSettingFields() and the company record in one transaction (the
// company row is created when it is missing), then puts the values into SysParas and "是否使用
// 皮肤功能" into setting.ini. A failure leaves the database and SysParas as they were and
// propagates.
void SaveSysSettings(Db &db, const SysSettingForm &form);

} // namespace vorda
