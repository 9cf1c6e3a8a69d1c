/*
 * Builds the delivery note's header description as a table of HeaderFieldDef entries, using three
 * small helpers: one for labelled controls, one for controls sharing another's cell, and one for
 * receipt-panel controls. The table is built once and shared by reference. The header's fold state
 * is kept in setting.ini through SALEBILLPANEL and SALEBILLPANEL2; the opening height and the two
 * fold buttons read and write these keys, and HeaderBandsShown turns a height back into a band
 * count. A fixed list of receipt methods completes the file.
 */
#include "bills/BillHeader.h"

#include <QStringList>

namespace vorda {

namespace {

using K = HeaderControlKind;
using V = HeaderViewMode;
using X = HeaderFixed;

// The aggregate fills only the members up to pair; view, span and labelNumber are set afterwards,
// so beside, fixed, panel and keptByNew keep their defaults.
HeaderFieldDef field(const char *control, K kind, const char *column, const char *label,
                     const char *caption, int labelNumber, int band, int row, int pair, V view,
                     int span = 1)
{
    HeaderFieldDef d{control, kind, column, label, caption, band, row, pair};
    d.view = view;
    d.span = span;
    d.labelNumber = labelNumber;
    return d;
}

// The control has no label or caption of its own and sits in the cell of `next`. For example,
// edcsbianma shares row 0, pair 1 with edcs.
HeaderFieldDef beside(const char *control, K kind, const char *column, const char *next, int band,
                      int row, int pair, V view, X fixed = X::None)
{
    HeaderFieldDef d{control, kind, column, nullptr, nullptr, band, row, pair};
    d.view = view;
    d.fixed = fixed;
    d.beside = next;
    return d;
}

// Band and row are 0 because band counts only on the Title panel. Pair orders the three receipt
// controls 0 to 2, and view stays Unchanged.
HeaderFieldDef receipt(const char *control, K kind, const char *column, const char *label,
                       const char *caption, int pair)
{
    HeaderFieldDef d{control, kind, column, label, caption, 0, 0, pair};
    d.panel = HeaderPanel::Receipt;
    return d;
}

std::vector<HeaderFieldDef> deliveryNoteHeader()
{
    std::vector<HeaderFieldDef> v;
    // Band 1: always shown.
    HeaderFieldDef billNo =
        field("edBillNo", K::Edit, "fbillno", "L1", "送货单号:", 1, 1, 0, 0, V::Unchanged);
    // Fixed ReadOnly keeps the number unwritable in edit mode too, since view Unchanged alone
    // would leave it writable.
    billNo.fixed = X::ReadOnly;
    v.push_back(billNo);
    v.push_back(
        field("edcs", K::ButtonEdit, "fcs", "L2", "客户名称:", 2, 1, 0, 1, V::DisabledReadOnly));
    v.push_back(beside("edcsbianma", K::Combo, "fcsbianma", "edcs", 1, 0, 1, V::Disabled));
    v.push_back(field("eddate", K::Date, "fdate", "L10", "送货日期:", 10, 1, 0, 2, V::Disabled));
    v.push_back(
        field("edstock", K::DropList, "fstock", "L11", "出货仓库:", 11, 1, 0, 3, V::Disabled));
    v.push_back(
        field("edcsaddress", K::Edit, "fcsaddress", "L3", "客户地址:", 3, 1, 1, 0, V::ReadOnly));
    v.push_back(
        field("edcsphone", K::Edit, "fcsphone", "L4", "联系电话:", 4, 1, 1, 1, V::ReadOnly));
    v.push_back(
        field("edcslinker", K::Edit, "fcslinker", "L5", "联系人:", 5, 1, 1, 2, V::ReadOnly));
    v.push_back(
        field("edzbbillno", K::Edit, "fzbbillno", "L6", "自编单号:", 6, 1, 1, 3, V::ReadOnly));
    v.push_back(
        field("edorderno", K::Edit, "forderno", "L7", "订单号码:", 7, 1, 2, 0, V::ReadOnly));
    v.push_back(
        field("edcontractno", K::Edit, "fcontractno", "L8", "合同号码:", 8, 1, 2, 1, V::ReadOnly));
    v.push_back(
        field("edinvoiceno", K::Edit, "finvoiceno", "L9", "发票号码:", 9, 1, 2, 2, V::ReadOnly));
    // The barcode entry holds no bill column and has label number 0.
    v.push_back(
        field("edtiaoma", K::Edit, nullptr, "ltiaoma", "条码(F9):", 0, 1, 2, 3, V::ReadOnly));
    // Span 2 covers pairs 0 and 1 of row 3, so the printer entry starts at pair 2.
    v.push_back(field("edmemo", K::Edit, "fmemo", "L12", "单据备注:", 12, 1, 3, 0, V::ReadOnly, 2));
    HeaderFieldDef printer =
        field("eddayin", K::Edit, "fdayin", "L13", "打印人员:", 13, 1, 3, 2, V::Unchanged);
    printer.fixed = X::DisabledReadOnly;
    v.push_back(printer);
    v.push_back(beside("ldayintime", K::Label, "fdayintime", "eddayin", 1, 3, 2, V::Unchanged));
    v.push_back(
        field("lBillStatus", K::Label, "FBillStatus", nullptr, nullptr, 0, 1, 3, 3, V::Unchanged));
    // Band 2: at 156 and 188 pixels.
    v.push_back(field("edcsfax", K::Edit, "fcsfax", "L14", "客户传真:", 14, 2, 4, 0, V::ReadOnly));
    HeaderFieldDef maker =
        field("edzhidan", K::Edit, "fzhidan", "L15", "制单人员:", 15, 2, 4, 1, V::Unchanged);
    maker.fixed = X::DisabledReadOnly;
    v.push_back(maker);
    v.push_back(beside("lzhidantime", K::Label, "fzhidantime", "edzhidan", 2, 4, 1, V::Unchanged));
    v.push_back(
        field("edpaystyle", K::Combo, "fpaystyle", "L16", "付款方式:", 16, 2, 4, 2, V::Disabled));
    v.push_back(
        field("edyewuyuan", K::Combo, "fyewuyuan", "L17", "业务人员:", 17, 2, 4, 3, V::Disabled));
    v.push_back(field("edsiji", K::Combo, "fsiji", "L18", "送货司机:", 18, 2, 5, 0, V::Disabled));
    v.push_back(field("edchepai", K::Combo, "fchepai", "L20", "车牌:", 20, 2, 5, 1, V::Disabled));
    v.push_back(
        field("edaddress", K::Combo, "faddress", "L19", "送货地址:", 19, 2, 5, 2, V::Disabled, 2));
    // Band 3: at 188 pixels.
    v.push_back(field("edmemo2", K::Edit, "FMemo2", "L21", "备注1:", 21, 3, 6, 0, V::ReadOnly));
    v.push_back(field("edmemo3", K::Edit, "FMemo3", "L22", "备注2:", 22, 3, 6, 1, V::ReadOnly));
    v.push_back(field("edmemo4", K::Edit, "FMemo4", "L23", "备注3:", 23, 3, 6, 2, V::ReadOnly));
    v.push_back(field("edmemo5", K::Edit, "FMemo5", "L24", "备注4:", 24, 3, 6, 3, V::ReadOnly));
    // The receipt panel; view mode disables the panel as a whole.
    v.push_back(receipt("edstyle", K::Combo, "FSelfShoukuanStyle", "lstyle", "收款方式:", 0));
    v.push_back(receipt("edwei", K::Edit, "FSelfShoukuanAmount", "lwei", "本次收款:", 1));
    v.push_back(receipt("edskdate", K::Date, "FSelfShoukuanDate", "lskdate", "日期:", 2));
    return v;
}

} // namespace

HeaderFieldDef HeaderField(const char *control, HeaderControlKind kind, const char *column,
                           const char *label, const char *caption, int row, int pair,
                           HeaderViewMode view, int span, HeaderFixed fixed)
{
    // Unlike field(), span goes into the aggregate here and band is always 1, since these are
    // first-band controls.
    HeaderFieldDef d{control, kind, column, label, caption, 1, row, pair, span};
    d.view = view;
    d.fixed = fixed;
    return d;
}

const std::vector<HeaderFieldDef> &DeliveryNoteHeader()
{
    // The function-local static is built on the first call, with initialisation serialised by the
    // language. The returned reference stays valid for the rest of the program.
    static const std::vector<HeaderFieldDef> table = deliveryNoteHeader();
    return table;
}

int HeaderBandsShown(int height)
{
    // Heights count by threshold: 200 gives 3, 170 gives 2, and anything below 156, such as 100,
    // gives 1.
    if (height >= kHeaderHeightBand3)
        return 3;
    return height >= kHeaderHeightBand2 ? 2 : 1;
}

int SaleBillHeaderHeightFromIni()
{
    // SALEBILLPANEL "1" wins over SALEBILLPANEL2. With it set to "2" and SALEBILLPANEL2 "2", the
    // window opens at 188.
    if (ReadIniString(IniKeys::FormSaleBillPanel).trimmed() == QLatin1String("1"))
        return kHeaderHeightBand1;
    if (ReadIniString(IniKeys::FormSaleBillPanel2).trimmed() == QLatin1String("2"))
        return kHeaderHeightBand3;
    return kHeaderHeightBand2;
}

int SaleBillMoreClick(int currentHeight)
{
    // Any height other than 100, including 188, folds to the first band and records "1".
    if (currentHeight != kHeaderHeightBand1) {
        WriteIniString(IniKeys::FormSaleBillPanel, QStringLiteral("1"));
        return kHeaderHeightBand1;
    }
    WriteIniString(IniKeys::FormSaleBillPanel, QStringLiteral("2"));
    // Unfolding returns to 188 only when SALEBILLPANEL2 holds "2", as the memo button last left
    // it; otherwise it returns to 156.
    if (ReadIniString(IniKeys::FormSaleBillPanel2).trimmed() == QLatin1String("2"))
        return kHeaderHeightBand3;
    return kHeaderHeightBand2;
}

int SaleBillMore2Click(int currentHeight)
{
    // From 188, and also from 100, the result is 156 with SALEBILLPANEL2 "1". Only from 156 does
    // it open the memo band to 188 and record "2".
    if (currentHeight != kHeaderHeightBand2) {
        WriteIniString(IniKeys::FormSaleBillPanel2, QStringLiteral("1"));
        return kHeaderHeightBand2;
    }
    WriteIniString(IniKeys::FormSaleBillPanel2, QStringLiteral("2"));
    return kHeaderHeightBand3;
}

const QStringList &ReceiptStyles()
{
    // The methods are offered in the order listed, with cash first.
    static const QStringList styles = {QStringLiteral("现金"), QStringLiteral("转账"),
                                       QStringLiteral("电汇"), QStringLiteral("POS"),
                                       QStringLiteral("支票")};
    return styles;
}

} // namespace vorda
