/*
 * Defines the fixed BillTraits records of the sales and finance kinds, and the line-field lists
 * they point to. Each traits function builds its record once, as a function-local static, and
 * returns a reference to it, so the record and the list it points to live for the whole program.
 * The return reuses a copy of the delivery note's list, with six number fields marked Negated. The
 * finance kinds point at an empty list. quotedBills and modeCaption derive their answers from a
 * record's flags and caption.
 */
#include "bills/BillTraits.h"

#include "db/GridSettings.h"

namespace vorda {

namespace {

using F = LineFieldFormat;

// The line fields a stored delivery note shows. Fields of the layout that are not listed here stay
// empty when a bill is opened.
const std::vector<LineFieldDef> kDeliveryLineFields = {
    {"finterid", F::Text},
    {"fentryid", F::Text},
    {"fbianma", F::Text},
    {"fname", F::Text},
    {"fxinghao", F::Text},
    {"fguige", F::Text},
    {"fcolor", F::Text},
    {"fpack", F::Text},
    {"ffenduan", F::Text},
    {"funit", F::Text},
    {"fcompany", F::Text},
    {"fdescription", F::Text},
    {"FQuoteInterID", F::Text},
    {"FQuoteEntryID", F::Text},
    {"FBatchNo", F::Text},
    {"fguige1", F::Text},
    {"fguige2", F::Text},
    {"fguige3", F::Text},
    {"fguige4", F::Text},
    {"fguige5", F::Text},
    {"fdescription2", F::Text},
    {"fdescription3", F::Text},
    {"fdescription4", F::Text},
    {"fdescription5", F::Text},
    {"fdescription6", F::Text},
    {"fdescription7", F::Text},
    {"fdescription8", F::Text},
    {"fdescription9", F::Text},
    {"FLinkProperty1", F::Text},
    {"FLinkProperty2", F::Text},
    {"FLinkProperty3", F::Text},
    {"FLinkProperty4", F::Text},
    {"FLinkProperty5", F::Text},
    {"FJIANQTY", F::Text},
    {"funit2", F::Text},
    {"FXINGHAOPYM", F::Text},
    {"FLABELQTY", F::Text},
    {"fqty", F::Qty},
    {"FQty2", F::Qty},
    {"FTDQty1", F::Qty},
    {"FTDQty2", F::Qty},
    {"FTDQty3", F::Qty},
    {"FTDQty4", F::Qty},
    {"fprice", F::Price},
    {"FGRCB", F::Price},
    {"FPrice2", F::Price},
    {"famount", F::Amount},
    {"FZhekou", F::Amount},
    {"FZhekouAmount", F::Amount},
    {"FAmountBefore", F::Amount},
    {"FTJAmount1", F::Amount},
    {"FTJAmount2", F::Amount},
    {"FTJAmount3", F::Amount},
    {"FWeight", F::Weight},
    {"FShuilv", F::Number},
};

// The line fields a stored order shows: quantity, prices, amount and weight through their masks
// also when 0, the derived quantities only when not 0.
const std::vector<LineFieldDef> kOrderLineFields = {
    {"finterid", F::Text},       {"fentryid", F::Text},        {"fbianma", F::Text},
    {"fname", F::Text},          {"fxinghao", F::Text},        {"fguige", F::Text},
    {"fcolor", F::Text},         {"fpack", F::Text},           {"ffenduan", F::Text},
    {"funit", F::Text},          {"fcompany", F::Text},        {"fdescription", F::Text},
    {"FQuoteInterID", F::Text},  {"FQuoteEntryID", F::Text},   {"fjhdate", F::Text},
    {"FBatchNo", F::Text},       {"fguige1", F::Text},         {"fguige2", F::Text},
    {"fguige3", F::Text},        {"fguige4", F::Text},         {"fguige5", F::Text},
    {"fdescription2", F::Text},  {"fdescription3", F::Text},   {"fdescription4", F::Text},
    {"fdescription5", F::Text},  {"FLinkProperty1", F::Text},  {"FLinkProperty2", F::Text},
    {"FLinkProperty3", F::Text}, {"FLinkProperty4", F::Text},  {"FLinkProperty5", F::Text},
    {"FJIANQTY", F::Text},       {"FXINGHAOPYM", F::Text},     {"FLABELQTY", F::Text},
    {"fqty", F::Qty, true},      {"fprice", F::Price, true},   {"famount", F::Amount, true},
    {"FGRCB", F::Price, true},   {"FWeight", F::Weight, true}, {"FTDQty1", F::Qty},
    {"FTDQty2", F::Qty},         {"FTDQty3", F::Qty},          {"FTDQty4", F::Qty},
};

} // namespace

// Edit leaves the switch and reaches the final return. That return also answers any value outside
// the three enumerators, so a word is always returned.
QString BillModeWord(BillMode mode)
{
    switch (mode) {
    case BillMode::New:
        return QStringLiteral("新增");
    case BillMode::View:
        return QStringLiteral("查看");
    case BillMode::Edit:
        break;
    }
    return QStringLiteral("编辑");
}

const BillTraits::QuotedBills *BillTraits::quotedBills() const
{
    // The two pairs are statics, so the returned pointer stays valid after the call.
    static const QuotedBills orders{"FQuoteInterID", "cqorderbill"};
    static const QuotedBills notes{"FSaleInterID", "cqsalebill"};
    // quotesOrders is tested first: a kind with both flags set gets the orders pair. A kind with
    // neither flag gets nullptr.
    return quotesOrders ? &orders : shipsSaleLines ? &notes : nullptr;
}

QString BillTraits::modeCaption(BillMode mode) const
{
    // For a caption "销售单" in View this gives " 销售单 - 查看". The caption is read from BillParas on
    // every call, so it follows the current settings.
    return QStringLiteral(" ") + captionText() + QStringLiteral(" - ") + BillModeWord(mode);
}

const BillTraits &DeliveryNoteTraits()
{
    // Designated initialisers must follow the declaration order of BillTraits, which is why
    // kindGuard comes before table. With kindGuard set and fType 1, guardsKind() is true, so
    // statements about one bill also name FType 1. This is the only record here with a title key,
    // the lowest-price check, product saving and the paid status.
    static const BillTraits traits{
        .kindGuard = true,
        .table = "cqsalebill",
        .fType = 1,
        .billKind = BillKindDeliveryNote,
        .caption = &TBillParas::BillName_ss,
        .windowTitle = "销售(送货)单",
        .rightsModule = 1102,
        .gridKey = "cqsalebill",
        .titleKey = kSaleBillTitleKey,
        .lineFields = &kDeliveryLineFields,
        .checksLowestPrice = true,
        .autoSavesProducts = true,
        .autoStockBillType = 2,
        .stampsPrinter = true,
        .knowsPaidStatus = true,
        .quotesOrders = true,
    };
    return traits;
}

const BillTraits &OrderTraits()
{
    // fType 0 marks a table without FType, so guardsKind() is false here whatever kindGuard holds.
    // billNoTakenFocus replaces the default "edBillNo" with the order window's own control.
    static const BillTraits traits{
        .table = "cqorderbill",
        .fType = 0,
        .billKind = BillKindSaleOrder,
        .caption = &TBillParas::BillName_sd,
        .windowTitle = "销售订单",
        .rightsModule = 1101,
        .gridKey = "cqorderbill",
        .titleKey = "",
        .lineFields = &kOrderLineFields,
        .billNoTakenFocus = "edzbbillno",
    };
    return traits;
}

namespace {
// The finance documents have no lines.
const std::vector<LineFieldDef> kNoLineFields;

// A return shows the delivery note's fields; its quantities, amounts and weight are stored
// negated, so that the sales table's sums net the goods that came back.
const std::vector<LineFieldDef> &returnLineFields()
{
    // The lambda runs once, on the first call. It copies the delivery list, so the delivery note's
    // own fields keep AsShown. Names are compared with qstricmp, ignoring case. Fields not in the
    // six names, such as FTDQty1 or FZhekou, keep their sign.
    static const std::vector<LineFieldDef> fields = [] {
        std::vector<LineFieldDef> list = kDeliveryLineFields;
        for (LineFieldDef &f : list)
            for (const char *negated :
                 {"fqty", "FQty2", "famount", "FWeight", "FZhekouAmount", "FAmountBefore"})
                if (qstricmp(f.field, negated) == 0)
                    f.sign = StoredSign::Negated;
        return list;
    }();
    return fields;
}
} // namespace

const BillTraits &ReceiptTraits()
{
    // keyColumn is given explicitly but equals the default "FInterID". kindGuard stays false, so
    // guardsKind() is false for this kind.
    static const BillTraits traits{
        .table = "cqsaleshoukuan",
        .fType = 1,
        .billKind = BillKindReceipt,
        .caption = &TBillParas::BillName_sk,
        .windowTitle = "销售回款单",
        .rightsModule = 1104,
        .gridKey = "cqsaleshoukuan",
        .titleKey = "",
        .lineFields = &kNoLineFields,
        .keyColumn = "FInterID",
    };
    return traits;
}

const BillTraits &IncomeVoucherTraits()
{
    // The income and expense vouchers share piperfinance and FItemID keys. Their records differ
    // only in fType, billKind, caption, window title and rights module.
    static const BillTraits traits{
        .table = "piperfinance",
        .fType = 1,
        .billKind = BillKindIncome,
        .caption = &TBillParas::BillName_fs,
        .windowTitle = "收入单",
        .rightsModule = 1600,
        .gridKey = "piperfinance",
        .titleKey = "",
        .lineFields = &kNoLineFields,
        .keyColumn = "FItemID",
    };
    return traits;
}

const BillTraits &ExpenseVoucherTraits()
{
    // fType 2 is what tells an expense voucher from an income voucher (fType 1) in the shared
    // table.
    static const BillTraits traits{
        .table = "piperfinance",
        .fType = 2,
        .billKind = BillKindExpense,
        .caption = &TBillParas::BillName_fz,
        .windowTitle = "支出单",
        .rightsModule = 1601,
        .gridKey = "piperfinance",
        .titleKey = "",
        .lineFields = &kNoLineFields,
        .keyColumn = "FItemID",
    };
    return traits;
}

const BillTraits &ReturnTraits()
{
    // Returns share cqsalebill and the ids with the delivery notes. kindGuard with fType 2 tells
    // the two kinds apart. The grid key is the delivery note's, and editsGridLayout false leaves
    // layout editing to the delivery note window. autoStockBillType 1 makes a stock bill of type
    // 1, where the delivery note makes type 2. There is no lowest-price check and no paid status.
    static const BillTraits traits{
        .kindGuard = true,
        .table = "cqsalebill",
        .fType = 2,
        .billKind = BillKindSaleReturn,
        .caption = &TBillParas::BillName_st,
        .windowTitle = "销售退货单",
        .rightsModule = 1103,
        .gridKey = "cqsalebill",
        .titleKey = "",
        .lineFields = &returnLineFields(),
        .autoStockBillType = 1,
        .stampsPrinter = true,
        .editsGridLayout = false,
        .quotesOrders = true,
    };
    return traits;
}

} // namespace vorda
