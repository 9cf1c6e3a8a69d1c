/*
 * Describes the sales order's header controls, sets up its save steps and writes the SQL test for
 * an open order line. OrderHeader builds the control list on its first call and then hands out
 * that same vector. SaveOrder passes OrderSaveOptions to the shared SaveBill. Those options add a
 * check that refuses dropping a delivered-against line and follow-ups that move delivery links and
 * recount delivered quantities. OpenOrderLineCondition and OpenOrderLineParams go together: the
 * condition's text ends in one placeholder, and the params fill it with the void status.
 */
#include "bills/OrderBill.h"

#include "base/BillStatus.h"
#include "base/OutQty.h"
#include "bills/BillTraits.h"
#include "bills/LineLinks.h"

namespace vorda {

namespace {

using K = HeaderControlKind;
using V = HeaderViewMode;

std::vector<HeaderFieldDef> orderHeader()
{
    std::vector<HeaderFieldDef> v;
    v.push_back(
        HeaderField("edcs", K::ButtonEdit, "fcs", "lcs", "客户名称:", 0, 0, V::DisabledReadOnly));
    v.push_back(
        HeaderField("edcsphone", K::Edit, "fcsphone", "lcsphone", "客户电话:", 0, 1, V::ReadOnly));
    HeaderFieldDef billNo =
        HeaderField("edBillNo", K::Edit, "fbillno", "lBillNo", "系统单号:", 0, 2, V::Unchanged);
    v.push_back(billNo);
    v.push_back(HeaderField("edcontractno", K::Combo, "fcontractno", "lcontractno", "合同号:", 0, 3,
                            V::Disabled));
    v.push_back(
        HeaderField("edaddress", K::Edit, "faddress", "laddress", "客户地址:", 1, 0, V::Disabled));
    v.push_back(
        HeaderField("edcsfax", K::Edit, "fcsfax", "lcsfax", "客户传真:", 1, 1, V::ReadOnly));
    v.push_back(HeaderField("edzbbillno", K::Edit, "fzbbillno", "lzbbillno", "自编单号:", 1, 2,
                            V::ReadOnly));
    v.push_back(HeaderField("eddate", K::Date, "fdate", "ldate", "日期:", 1, 3, V::Disabled));
    v.push_back(HeaderField("edmemo", K::Edit, "fmemo", "lmemo", "备注:", 2, 0, V::ReadOnly, 2));
    // The bottom bar and the tool strip: the window moves them out of the header panel.
    HeaderFieldDef maker =
        HeaderField("edzhidan", K::Combo, "fzhidan", "lzhidan", "制单人:", 3, 0, V::Unchanged);
    // The maker is the only entry whose fixed setting is set here; every other entry keeps
    // HeaderFieldDef's default.
    maker.fixed = HeaderFixed::DisabledReadOnly;
    v.push_back(maker);
    v.push_back(HeaderField("edyewuyuan", K::Combo, "fyewuyuan", "lyewuyuan", "业务员:", 3, 1,
                            V::Disabled));
    // The barcode box passes nullptr where every other entry names a column such as fcs, so it is
    // tied to no stored column.
    v.push_back(HeaderField("edsearch", K::Edit, nullptr, "lsearch", "条形码:", 3, 2, V::ReadOnly));
    return v;
}

} // namespace

const std::vector<HeaderFieldDef> &OrderHeader()
{
    // A function-local static, built once on the first call; later calls return the same vector by
    // reference.
    static const std::vector<HeaderFieldDef> header = orderHeader();
    return header;
}

BillSaveOptions OrderSaveOptions()
{
    BillSaveOptions options;
    // Delivery-note saves lock their own table and then write order lines: the order save takes
    // the two in the same order.
    options.lockFirst = {QStringLiteral("cqsalebill")};
    // A stored line that delivery notes delivered against stays on the order.
    options.check = [](Db &db, const BillSaveContext &c) {
        // DroppedLinkedLine gives an optional refusal; value_or turns "none" into a
        // default-constructed BillSaveRefusal.
        return DroppedLinkedLine(db, OrderQuoteLinks(), c, false).value_or(BillSaveRefusal{});
    };
    options.followUps = [](Db &db, const BillSaveContext &c) {
        MoveLineLinks(db, OrderQuoteLinks(), c);
        // Only the order just saved (c.interId) is recounted, after its delivery links have moved
        // to the renumbered lines.
        UpdateOrderOutQty(db, QList<qint64>{c.interId});
    };
    return options;
}

BillSaveResult SaveOrder(Db &db, const BillDocument &document)
{
    return SaveBill(db, OrderTraits(), document, OrderSaveOptions());
}

QString OrderLineLeftToDeliver(const QString &alias)
{
    // With alias "o" the prefix is "o.", giving (o.fqty-o.foutqty)>0; with no alias the text is
    // (fqty-foutqty)>0.
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("(%1fqty-%1foutqty)>0").arg(a);
}

QString OpenOrderLineCondition(const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // coalesce turns a NULL status into the empty string, so a line with no status stays open.
    // Without it, NULL<>? would be NULL and drop the line.
    return OrderLineLeftToDeliver(alias) +
           QStringLiteral(" and coalesce(%1FBillStatus,'')<>?").arg(a);
}

Params OpenOrderLineParams()
{
    // Exactly one value, for the single placeholder of OpenOrderLineCondition.
    return {QString::fromUtf8(kStatusVoid)};
}

} // namespace vorda
