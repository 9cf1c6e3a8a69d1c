/*
 * Loads and saves the data of the system settings window: the parameter fields in write order, the
 * company record in row 1 of cqcompanyinfo, and the delivery note template names. CheckSysSettings
 * trims and defaults the form's values in place and returns the first failed check, with its page
 * and control. SaveSysSettings then writes every parameter and the company row inside one write
 * action. It copies the values into SysParas only after that action returns. A failed save
 * restores the SysParas snapshot taken before it and rethrows.
 */
#include "db/SysSettings.h"

#include "base/Ini.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace vorda {

// The list is a function-local static, built on the first call. Its order is the order in which
// SaveSysSettings writes the parameters and CheckSysSettings trims them.
const std::vector<QString TSysParas::*> &SysSettingFields()
{
    using P = TSysParas;
    static const std::vector<QString TSysParas::*> fields = {
        &P::qtyround,      &P::priceround,       &P::jineround,      &P::weighrround,
        &P::DefaultCS,     &P::showdaxie,        &P::tiaomastart,    &P::xsdqslzy,
        &P::cprepeathint,  &P::savepanduan,      &P::savehint,       &P::GRCBZERO,
        &P::tiaomaweishu,  &P::AutoNewBill,      &P::AutoSaveCB,     &P::AutoFillPrice,
        &P::PriceSource,   &P::SSHAUTO,          &P::STHAUTO,        &P::SSHAUTOPRICE,
        &P::STHAUTOPRICE,  &P::PRICEZHEKOU,      &P::SHOW5CUSPRICE,  &P::DefRowCount,
        &P::CSINFOSOURCE,  &P::AUTOSAVECSINFO,   &P::AutoSearchDay,  &P::SHOWMAINGG,
        &P::SHOWPHOTO,     &P::AUTOBACKUP,       &P::USESKIN,        &P::SHOWWEIGHT,
        &P::BILLNODECIMAL, &P::BEGINBILLNO,      &P::BILLNOSTYLE,    &P::IFSHOW5PRICE,
        &P::ONLYMODULE,    &P::GuigeToQty,       &P::GuigeToQtyFG,   &P::GuigeToQtyFM,
        &P::SHOWMAINLOGO,  &P::REMSALEMEMO,      &P::BILLSHOWSTYLE,  &P::EJECTSTOCKINFO,
        &P::AUTOSAVEMODEL, &P::AUTOHINTSKOUKUAN, &P::TUIDAOSUANFA,   &P::GENERALORDERNO,
        &P::PRINTERNAME,   &P::DEFAULTSHUILV,    &P::TIAOMAINPUTQTY, &P::AUTOSAVEMEMO1,
        &P::AUTOSAVEMEMO2, &P::AUTOSAVEMEMO3,    &P::AUTOSAVEMEMO4,  &P::AUTOSAVEWULIU,
        &P::COLOR_WDY,     &P::COLOR_YDY,        &P::COLOR_YQH,      &P::COLOR_YSK,
        &P::COLOR_YZF,     &P::CON_LOWESTPRICE,  &P::GGAUTOUNITCALC,
    };
    return fields;
}

// Pairs each cqcompanyinfo column name with its TCompanyInfo member, so loading, trimming,
// inserting and updating all walk this one list. A pair added here reaches all four.
const std::vector<CompanyColumn> &CompanyColumns()
{
    using C = TCompanyInfo;
    static const std::vector<CompanyColumn> columns = {
        {"FCName", &C::FCName},
        {"FCAddress", &C::FCAddress},
        {"FCPhone", &C::FCPhone},
        {"FCFax", &C::FCFax},
        {"FCLinker", &C::FCLinker},
        {"FCPostCode", &C::FCPostCode},
        {"FCMail", &C::FCMail},
        {"FCHttp", &C::FCHttp},
        {"FCSimpleName", &C::FCSimpleName},
        {"FCSEnglishName", &C::FCSEnglishName},
        {"FCEnglishAddress", &C::FCEnglishAddress},
        {"FBank", &C::FBank},
        {"FAccount", &C::FAccount},
        {"FShuihao", &C::FShuihao},
    };
    return columns;
}

TCompanyInfo LoadCompanyInfo(Db &db)
{
    TCompanyInfo info;
    // Only the first returned row is read. With no row, every field keeps its default empty text.
    Query q = db.query(QStringLiteral("select * from cqcompanyinfo where FItemID=1"));
    if (q.next()) {
        for (const CompanyColumn &c : CompanyColumns())
            info.*(c.field) = q.text(QString::fromLatin1(c.column));
    }
    return info;
}

TSysParas LoadSysSettingValues(Db &db)
{
    // ReadSysParameters fills a copy of SysParas rather than the global itself, so the window
    // edits values that are not yet live.
    TSysParas values = SysParas;
    ReadSysParameters(db, values);
    return values;
}

QStringList LoadDeliveryTemplateNames(Db &db)
{
    QStringList names;
    // The one bound value is the delivery note's bill kind. Because every row shares that
    // FGongnengID, the list order comes from FItemID alone.
    Query q = db.query(QStringLiteral("select FFileName from pntTemplate where FGongnengID=? "
                                      "order by FGongnengID, FItemID asc"),
                       {int(BillKindDeliveryNote)});
    while (q.next())
        names << q.text(0);
    return names;
}

namespace {

// A number as the checks read it: the trimmed text as a floating-point number.
std::optional<double> numberOf(const QString &text)
{
    // An empty optional means StrToFloatStrict rejected the trimmed text, and the callers treat
    // that as a wrong entry.
    return StrToFloatStrict(TrimBlanks(text));
}

// A whole number written as digits (with an optional sign) that fits an int.
std::optional<int> wholeNumberOf(const QString &text)
{
    // The pattern alone would pass digit runs too long for an int. toInt's ok flag rejects those,
    // so "99999999999" gives nullopt.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = TrimBlanks(text);
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// One whole-number parameter's check: its text when empty, the smallest accepted value, the page
// and control to report, and the texts for a non-number and for a value that is too small.
struct WholeNumberCheck {
    QString TSysParas::*field;
    const char *emptyText;
    int minimum;
    SysSettingPage page;
    const char *control;
    const char *wrongText;
    const char *tooSmallText;
};

// An empty entry becomes 11 rows. Values below 3 fail, so "2" returns the too-small text on the
// Basic page.
const WholeNumberCheck kDefRowCount{&TSysParas::DefRowCount,
                                    "11",
                                    3,
                                    SysSettingPage::Basic,
                                    "edDefRowCount",
                                    "默认单据行数输入错误，请更正!",
                                    "默认单据行数必须大于3，请更正!"};
const WholeNumberCheck kAutoSearchDay{&TSysParas::AutoSearchDay,
                                      "7",
                                      2,
                                      SysSettingPage::Basic,
                                      "edAutoSearchDay",
                                      "自动查单天数输入错误，请更正!",
                                      "自动查单天数必须大于2，请更正!"};
const WholeNumberCheck kBillNoDecimal{&TSysParas::BILLNODECIMAL,
                                      "3",
                                      2,
                                      SysSettingPage::BillNo,
                                      "edBILLNODECIMAL",
                                      "流水编号位数输入错误，请更正!",
                                      "流水编号位数必须大于2，请更正!"};
// An empty entry becomes 3 digits, which equals the minimum, so the default always passes.
const WholeNumberCheck kBarcodeLength{
    &TSysParas::tiaomaweishu,        "3",           3,
    SysSettingPage::Basic,           "edtiaomaqty", "条码最少位数输入错误，请更正!",
    "条码最少位数必须大于3，请更正!"};

// Messages are converted from UTF-8 literals, and control object names from Latin-1.
SysSettingFailure failure(const char *message, SysSettingPage page, const char *control)
{
    return {QString::fromUtf8(message), page, QString::fromLatin1(control)};
}

// Replaces an empty text by its default, then checks it.
std::optional<SysSettingFailure> checkWholeNumber(TSysParas &values, const WholeNumberCheck &c)
{
    // A reference: the trimmed or defaulted text is written back into the form even when the check
    // then fails.
    QString &text = values.*(c.field);
    text = TrimBlanks(text);
    if (text.isEmpty())
        text = QString::fromLatin1(c.emptyText);
    const std::optional<int> n = wholeNumberOf(text);
    if (!n)
        return failure(c.wrongText, c.page, c.control);
    if (*n < c.minimum)
        return failure(c.tooSmallText, c.page, c.control);
    return std::nullopt;
}

// The largest start number that fits the serial: as many nines as it has digits.
double largestSerial(int digits)
{
    // Past max_exponent10 digits the string of nines no longer fits a double, so infinity lets any
    // start number fit. With 3 digits the limit is 999.
    if (digits > std::numeric_limits<double>::max_exponent10)
        return std::numeric_limits<double>::infinity();
    return QString(digits, QLatin1Char('9')).toDouble();
}

void defaultWhenEmpty(QString &text, const char *value)
{
    if (text.isEmpty())
        text = QString::fromLatin1(value);
}

} // namespace

// Every parameter is trimmed first. The defaults and checks then run in order and the first
// failure returns at once, so later fields keep their empty texts and the company record stays
// untrimmed.
std::optional<SysSettingFailure> CheckSysSettings(SysSettingForm &form)
{
    TSysParas &v = form.values;
    for (QString TSysParas::*f : SysSettingFields())
        v.*f = TrimBlanks(v.*f);

    // 1. No numbering style chosen: the first one.
    defaultWhenEmpty(v.BILLNOSTYLE, "1");

    // 2. to 4.
    for (const WholeNumberCheck *c : {&kDefRowCount, &kAutoSearchDay, &kBillNoDecimal})
        if (auto f = checkWholeNumber(v, *c))
            return f;

    // 5. The start number is a whole number ("100.0" and "1e2" are not: the numbering reads
    // exactly the digits saved) that fits the serial digits; "0" means none and is never
    // compared.
    defaultWhenEmpty(v.BEGINBILLNO, "0");
    // Unlike wholeNumberOf, this pattern allows no sign, so "-5" and "+5" fail as non-numbers.
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    const std::optional<double> start =
        digitsOnly.match(v.BEGINBILLNO).hasMatch() ? numberOf(v.BEGINBILLNO) : std::nullopt;
    if (!start)
        return failure("起始单号设置错误，必须输入数字!", SysSettingPage::BillNo, "edBEGINBILLNO");
    // BILLNODECIMAL already passed its whole-number check and was written back, so wholeNumberOf
    // cannot return nullopt here. With 3 serial digits, a start of 1000 exceeds 999 and fails,
    // while 999 passes.
    if (v.BEGINBILLNO != QLatin1String("0") &&
        *start > largestSerial(*wholeNumberOf(v.BILLNODECIMAL)))
        return failure("起始单号设置过大，请重新设置!", SysSettingPage::BillNo, "edBEGINBILLNO");

    // 6.
    if (auto f = checkWholeNumber(v, kBarcodeLength))
        return f;

    // 7. and 8.: optional numbers.
    if (!v.DEFAULTSHUILV.isEmpty() && !numberOf(v.DEFAULTSHUILV))
        return failure("默认税率输入错误，请更正!", SysSettingPage::Basic, "edDEFAULTSHUILV");
    // An empty text passes unchanged. Anything else must parse, so "abc" fails and "13" passes.
    if (!v.TIAOMAINPUTQTY.isEmpty() && !numberOf(v.TIAOMAINPUTQTY))
        return failure("“条码开单自动输入数量”输入错误，请更正!", SysSettingPage::Basic,
                       "edTIAOMAINPUTQTY");

    // 9.
    if (form.autoBackup && !QFileInfo(v.AUTOBACKUP).isDir())
        return failure("数据备份存放目录不正确，请选择正确的存放目录!", SysSettingPage::Basic,
                       "AUTOBACKUPDirectory");

    // 10.
    if (v.GuigeToQty == QLatin1String("1")) {
        // The separator is required only while deriving quantities from the specification is on.
        // Otherwise it receives "*" below.
        if (v.GuigeToQtyFG.isEmpty())
            return failure("根据规格推导计算数量时，必须输入数字间的分隔符号!",
                           SysSettingPage::Billing, "edGuigeToQtyFG");
        // The denominator is defaulted before it is parsed, so an empty entry passes as 1.
        defaultWhenEmpty(v.GuigeToQtyFM, "1");
        if (!numberOf(v.GuigeToQtyFM))
            return failure("分母参数设置错误，必须输入数字!", SysSettingPage::Billing,
                           "edGuigeToQtyFM");
    }

    // What the rows write when their control is empty.
    for (QString TSysParas::*mask : {&TSysParas::qtyround, &TSysParas::priceround,
                                     &TSysParas::jineround, &TSysParas::weighrround})
        defaultWhenEmpty(v.*mask, "#0.00");
    // These defaults run only after every check has passed. They cover the cases the checks above
    // skipped, such as GuigeToQty being off.
    defaultWhenEmpty(v.GuigeToQtyFG, "*");
    defaultWhenEmpty(v.GuigeToQtyFM, "1");
    // AUTOBACKUP holds the folder edit's text whether or not backup is on, so clearing it here
    // keeps a folder from being saved while backup is off.
    if (!form.autoBackup)
        v.AUTOBACKUP.clear();

    // Company fields are only trimmed, never checked, and only once every parameter check has
    // passed.
    TCompanyInfo &c = form.company;
    for (const CompanyColumn &col : CompanyColumns())
        c.*(col.field) = TrimBlanks(c.*(col.field));
    return std::nullopt;
}

void SaveSysSettings(Db &db, const SysSettingForm &form)
{
    // The snapshot is taken before any write, so the catch below can undo the in-memory changes
    // that the writes make.
    const TSysParas before = SysParas;
    try {
        RunWriteAction(db, [&] {
            // The administrator check comes first inside the write action, so its failure means
            // nothing has been written and SysParas is restored.
            RequireAdministrator(db);
            for (QString TSysParas::*f : SysSettingFields())
                WriteSysParameter(db, f, form.values.*f);

            // The table is locked before the existence check and before the insert that depends on
            // it.
            db.lockTable(QStringLiteral("cqcompanyinfo"));
            // A database whose company row was lost gets it back instead of an update that
            // silently changes nothing.
            if (db.scalarText(QStringLiteral("select FItemID from cqcompanyinfo where FItemID=1"))
                    .isEmpty()) {
                // The inserted row has FItemID 1 and empty text in every company column. The
                // update right after it writes the real values.
                QStringList columns{QStringLiteral("FItemID")};
                QStringList marks{QStringLiteral("1")};
                for (const CompanyColumn &c : CompanyColumns()) {
                    columns << QString::fromLatin1(c.column);
                    marks << QStringLiteral("''");
                }
                db.exec(QStringLiteral("insert into cqcompanyinfo(") +
                        columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                        marks.join(QLatin1Char(',')) + QLatin1Char(')'));
            }
            // Column names come from the fixed CompanyColumns list, and the values are bound as
            // parameters in the same order.
            QStringList sets;
            Params values;
            for (const CompanyColumn &c : CompanyColumns()) {
                sets << QString::fromLatin1(c.column) + QStringLiteral("=?");
                values << form.company.*(c.field);
            }
            db.exec(QStringLiteral("update cqcompanyinfo set ") + sets.join(QLatin1Char(',')) +
                        QStringLiteral(" where FItemID=1"),
                    values);
        });
    } catch (...) {
        // Each write put its value into SysParas at once; none of them was kept.
        SysParas = before;
        throw;
    }
    // SysParas takes the form's values only after the write action has returned without throwing.
    for (QString TSysParas::*f : SysSettingFields())
        SysParas.*f = form.values.*f;
    // The skin itself changes at the next login, which reads it from setting.ini.
    WriteIniString(IniKeys::DataUseSkin, form.values.USESKIN);
}

} // namespace vorda
