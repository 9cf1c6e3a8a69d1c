#include "stock/StockBills.h"

#include "base/OutQty.h"
#include "bills/BillStore.h"

namespace vorda {

namespace {

using F = LineFieldFormat;

// The line fields a stored stock bill shows: the texts as stored, the four figures in their
// masks (a 0 included), the derived-quantity inputs only when not 0.
const std::vector<LineFieldDef> kStockLineFields = {
    {"finterid", F::Text},        {"fentryid", F::Text},        {"ftype", F::Text},
    {"fbianma", F::Text},         {"fname", F::Text},           {"fxinghao", F::Text},
    {"fguige", F::Text},          {"fcolor", F::Text},          {"fpack", F::Text},
    {"funit", F::Text},           {"fbatchno", F::Text},        {"fstockplace", F::Text},
    {"fdescription", F::Text},    {"FSaleInterID", F::Text},    {"FSaleEntryID", F::Text},
    {"fguige1", F::Text},         {"fguige2", F::Text},         {"fguige3", F::Text},
    {"fguige4", F::Text},         {"fguige5", F::Text},         {"fdescription2", F::Text},
    {"fdescription3", F::Text},   {"fdescription4", F::Text},   {"fdescription5", F::Text},
    {"FLinkProperty1", F::Text},  {"FLinkProperty2", F::Text},  {"FLinkProperty3", F::Text},
    {"FLinkProperty4", F::Text},  {"FLinkProperty5", F::Text},  {"FJIANQTY", F::Text},
    {"FXINGHAOPYM", F::Text},     {"fqty", F::Qty, true},       {"fprice", F::Price, true},
    {"famount", F::Amount, true}, {"FWeight", F::Weight, true}, {"FTDQty1", F::Qty},
    {"FTDQty2", F::Qty},          {"FTDQty3", F::Qty},          {"FTDQty4", F::Qty},
};

// A goods-out line keeps quantity and amount negated, so that stock on hand is the plain sum of
// FQty; its weight is stored negated too and always shown as a size.
std::vector<LineFieldDef> outStockLineFields()
{
    std::vector<LineFieldDef> fields = kStockLineFields;
    for (LineFieldDef &f : fields) {
        if (qstricmp(f.field, "fqty") == 0 || qstricmp(f.field, "famount") == 0)
            f.sign = StoredSign::Negated;
        else if (qstricmp(f.field, "FWeight") == 0)
            f.sign = StoredSign::NegatedShownAbs;
    }
    return fields;
}
const std::vector<LineFieldDef> kOutStockLineFields = outStockLineFields();

// The source a delivery note or a return leaves on the stock bill it writes.
const char *const kAutomaticSource[] = {"fautoid", nullptr};

using K = HeaderControlKind;
using V = HeaderViewMode;
using X = HeaderFixed;

HeaderFieldDef field(const char *control, K kind, const char *column, const char *label,
                     const char *caption, int row, int pair, V view, X fixed = X::None,
                     int span = 1)
{
    return HeaderField(control, kind, column, label, caption, row, pair, view, span, fixed);
}

std::vector<HeaderFieldDef> inStockHeader()
{
    // The bill number stays writable in both modes: a stored bill's number may be changed.
    return {
        field("edBillNo", K::Edit, "fbillno", "lbillno", "系统单号:", 0, 0, V::Unchanged),
        field("edzbbillno", K::Edit, "fzbbillno", "lzbbillno", "自编单号:", 0, 1, V::ReadOnly),
        field("eddate", K::Date, "FDate", "ldate", "日期:", 0, 2, V::Disabled),
        field("edstock", K::DropList, "fstock", "lstock", "仓库:", 0, 3, V::Disabled),
        field("edcs", K::ButtonEdit, "fcs", "lcs", "客户:", 1, 0, V::DisabledReadOnly),
        field("eddepartment", K::Combo, "fdepartment", "ldepartment", "部门:", 1, 1, V::Disabled),
        field("eduse", K::Combo, "fuse", "luse", "用途:", 1, 2, V::Disabled),
        field("edjingshou", K::Combo, "fjingshou", "ljingshou", "经手人:", 1, 3, V::Disabled),
        field("edmemo", K::Edit, "fmemo", "lmemo", "备注:", 2, 0, V::ReadOnly, X::None, 2),
        field("edzhidan", K::Combo, "fzhidan", "lzhidan", "制单人:", 2, 2, V::Unchanged,
              X::DisabledReadOnly),
        field("edtiaoma", K::Edit, nullptr, "ltiaoma", "条码:", 2, 3, V::ReadOnly),
    };
}

// The traits both stock kinds share: the table, the numbering without customer code, the kind
// guard, the automatic source kept and not re-opened, one grid layout.
BillTraits stockTraits(int fType, int billKind, QString TBillParas::*caption, const char *title,
                       int rightsModule, const std::vector<LineFieldDef> *lineFields)
{
    return BillTraits{
        .customerCodeInNumber = false,
        .kindGuard = true,
        .keptBillColumns = kAutomaticSource,
        .automaticNoReopen = true,
        .table = "cqstockbill",
        .fType = fType,
        .billKind = billKind,
        .caption = caption,
        .windowTitle = title,
        .rightsModule = rightsModule,
        .gridKey = "cqstockbill",
        .titleKey = "",
        .lineFields = lineFields,
        .billNoTakenFocus = "edzbbillno",
    };
}

} // namespace

const BillTraits &InStockTraits()
{
    static const BillTraits traits = stockTraits(1, BillKindStockIn, &TBillParas::BillName_pi,
                                                 "产品进仓单", 1300, &kStockLineFields);
    return traits;
}

const std::vector<HeaderFieldDef> &InStockHeader()
{
    static const std::vector<HeaderFieldDef> header = inStockHeader();
    return header;
}

namespace {

// The warehouses the stock bills offer are those of this type.
const char *const kStockType = "产品类型";

// What both stock kinds check: a warehouse, not a partner.
BillSaveOptions stockSaveOptions()
{
    BillSaveOptions options;
    options.headerCheck = [](Db &db, const BillDocument &doc) {
        BillSaveRefusal refusal;
        if (doc.header.value(QStringLiteral("fstock")).trimmed().isEmpty()) {
            QString text = QStringLiteral("必须选择【仓库】！");
            // Without any warehouse there is nothing to choose: the user learns where to make one.
            if (!db.query(QStringLiteral("select 1 from cqstock where FType=? limit 1"),
                          {QString::fromUtf8(kStockType)})
                     .next())
                text += QLatin1Char('\n') + NoWarehouseHint();
            refusal = {text, false, QStringLiteral("eddepartment")};
        }
        return refusal;
    };
    return options;
}

} // namespace

BillSaveResult SaveInStockBill(Db &db, const BillDocument &document)
{
    return SaveBill(db, InStockTraits(), document, stockSaveOptions());
}

const BillTraits &OutStockTraits()
{
    static const BillTraits traits = [] {
        BillTraits t = stockTraits(2, BillKindStockOut, &TBillParas::BillName_po, "产品出仓单",
                                   1301, &kOutStockLineFields);
        t.shipsSaleLines = true;
        return t;
    }();
    return traits;
}

BillSaveResult SaveOutStockBill(Db &db, const BillDocument &document)
{
    // The stock table's lock, which a delivery note's save takes before its own, orders it with
    // the saves of the notes whose shipped quantities it counts.
    BillSaveOptions options = stockSaveOptions();
    QList<qint64> shippedBefore;
    options.beforeLines = [&shippedBefore](Db &d, qint64 id) {
        // The notes the bill shipped before its lines are replaced: a line taken off the bill
        // no longer counts as shipped.
        shippedBefore = LinkedSaleBillIds(d, id);
    };
    options.followUps = [&shippedBefore](Db &d, const BillSaveContext &c) {
        UpdateSaleBillOutQty(d, shippedBefore + LinkedSaleBillIds(d, c.interId));
    };
    return SaveBill(db, OutStockTraits(), document, options);
}

QString NoWarehouseHint()
{
    return QStringLiteral(
        "尚无仓库：请先在左侧功能栏点 系统管理 → 辅助设置 → 仓库设置，新增仓库类型为"
        "“产品类型”的仓库，再重新打开本窗口。");
}

StockHeaderLists LoadStockHeaderLists(Db &db)
{
    auto column = [&db](const QString &sql, const Params &params = {}) {
        return FirstColumnValues(db, sql, params);
    };
    StockHeaderLists lists;
    lists.departments = column(QStringLiteral("select FName from cqdepartment order by FItemID"));
    lists.stock = column(QStringLiteral("select fname from cqstock where FType=? order by FItemID"),
                         {QString::fromUtf8(kStockType)});
    const QString bills = QStringLiteral("cqstockbill");
    lists.handlers = DistinctColumnValues(db, bills, QStringLiteral("fjingshou"));
    lists.purposes = DistinctColumnValues(db, bills, QStringLiteral("fuse"));
    return lists;
}

} // namespace vorda
