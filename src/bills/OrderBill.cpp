#include "bills/OrderBill.h"

#include "base/BillStatus.h"
#include "base/OutQty.h"
#include "bills/BillTraits.h"

#include <QSet>

namespace vorda {

namespace {

using K = HeaderControlKind;
using V = HeaderViewMode;

HeaderFieldDef field(const char *control, K kind, const char *column, const char *label,
                     const char *caption, int row, int pair, V view, int span = 1)
{
    HeaderFieldDef d{control, kind, column, label, caption, 1, row, pair};
    d.view = view;
    d.span = span;
    return d;
}

std::vector<HeaderFieldDef> orderHeader()
{
    std::vector<HeaderFieldDef> v;
    v.push_back(field("edcs", K::ButtonEdit, "fcs", "lcs", "客户名称:", 0, 0, V::DisabledReadOnly));
    v.push_back(
        field("edcsphone", K::Edit, "fcsphone", "lcsphone", "客户电话:", 0, 1, V::ReadOnly));
    HeaderFieldDef billNo =
        field("edBillNo", K::Edit, "fbillno", "lBillNo", "系统单号:", 0, 2, V::Unchanged);
    v.push_back(billNo);
    v.push_back(field("edcontractno", K::Combo, "fcontractno", "lcontractno", "合同号:", 0, 3,
                      V::Disabled));
    v.push_back(
        field("edaddress", K::Edit, "faddress", "laddress", "客户地址:", 1, 0, V::Disabled));
    v.push_back(field("edcsfax", K::Edit, "fcsfax", "lcsfax", "客户传真:", 1, 1, V::ReadOnly));
    v.push_back(
        field("edzbbillno", K::Edit, "fzbbillno", "lzbbillno", "自编单号:", 1, 2, V::ReadOnly));
    v.push_back(field("eddate", K::Date, "fdate", "ldate", "日期:", 1, 3, V::Disabled));
    v.push_back(field("edmemo", K::Edit, "fmemo", "lmemo", "备注:", 2, 0, V::ReadOnly, 2));
    // The bottom bar and the tool strip: the window moves them out of the header panel.
    HeaderFieldDef maker =
        field("edzhidan", K::Combo, "fzhidan", "lzhidan", "制单人:", 3, 0, V::Unchanged);
    maker.fixed = HeaderFixed::DisabledReadOnly;
    v.push_back(maker);
    v.push_back(
        field("edyewuyuan", K::Combo, "fyewuyuan", "lyewuyuan", "业务员:", 3, 1, V::Disabled));
    v.push_back(field("edsearch", K::Edit, nullptr, "lsearch", "条形码:", 3, 2, V::ReadOnly));
    return v;
}

// The stored lines of the order that delivery lines quote, with the product of the order line
// and one of the delivery notes quoting it.
struct QuotedLine {
    int entry;
    QString product;
    QString noteNo;
};

std::vector<QuotedLine> quotedLines(Db &db, qint64 orderId)
{
    std::vector<QuotedLine> out;
    Query q = db.query(
        QStringLiteral("select o.FEntryID, o.fxinghao, o.fguige, min(s.fbillno) from cqorderbill o "
                       "join cqsalebill s on s.FQuoteInterID=o.FInterID and "
                       "s.FQuoteEntryID=o.FEntryID where o.FInterID=? "
                       "group by o.FEntryID, o.fxinghao, o.fguige order by o.FEntryID"),
        {orderId});
    while (q.next()) {
        const QString name = q.text(1).trimmed(), guige = q.text(2).trimmed();
        out.push_back({q.value(0).toInt(), guige.isEmpty() ? name : name + QLatin1Char(' ') + guige,
                       q.text(3).trimmed()});
    }
    return out;
}

// A stored line that delivery notes delivered against stays on the order: dropping it would
// leave their lines quoting nothing, or another product once the lines are renumbered.
BillSaveRefusal keepDeliveredLines(Db &db, const BillSaveContext &c)
{
    if (c.created || c.interId <= 0)
        return {};
    QSet<int> kept;
    for (int line : *c.savedLines)
        if (const int entry = c.document.lines[size_t(line)].storedEntry; entry > 0)
            kept.insert(entry);
    for (const QuotedLine &q : quotedLines(db, c.interId))
        if (!kept.contains(q.entry))
            return {QStringLiteral("产品【") + q.product + QStringLiteral("】已有送货单【") +
                        q.noteNo + QStringLiteral("】按本订单送货，不能从订单中删除！"),
                    true, QString()};
    return {};
}

// The delivery lines quoting a stored line follow it to its new number.
void moveQuotes(Db &db, const BillSaveContext &c)
{
    std::vector<std::pair<int, int>> moves; // stored entry, new entry
    int entry = 0;
    for (int line : *c.savedLines) {
        ++entry;
        const int stored = c.document.lines[size_t(line)].storedEntry;
        if (stored > 0 && stored != entry)
            moves.emplace_back(stored, entry);
    }
    if (moves.empty())
        return;
    // By way of negative numbers, which no order line has: lines that swap places never meet.
    for (const auto &[stored, now] : moves)
        db.exec(QStringLiteral("update cqsalebill set FQuoteEntryID=? where FQuoteInterID=? and "
                               "FQuoteEntryID=?"),
                {-now, c.interId, stored});
    db.exec(QStringLiteral("update cqsalebill set FQuoteEntryID=-FQuoteEntryID where "
                           "FQuoteInterID=? and FQuoteEntryID<0"),
            {c.interId});
}

} // namespace

const std::vector<HeaderFieldDef> &OrderHeader()
{
    static const std::vector<HeaderFieldDef> header = orderHeader();
    return header;
}

BillSaveOptions OrderSaveOptions()
{
    BillSaveOptions options;
    // Delivery-note saves lock their own table and then write order lines: the order save takes
    // the two in the same order.
    options.lockFirst = {QStringLiteral("cqsalebill")};
    options.check = keepDeliveredLines;
    options.followUps = [](Db &db, const BillSaveContext &c) {
        if (!c.created)
            moveQuotes(db, c);
        UpdateOrderOutQty(db, QList<qint64>{c.interId});
    };
    return options;
}

BillSaveResult SaveOrder(Db &db, const BillDocument &document)
{
    return SaveBill(db, OrderTraits(), document, OrderSaveOptions());
}

QString OpenOrderLineCondition(const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("(%1fqty-%1foutqty)>0 and coalesce(%1FBillStatus,'')<>?").arg(a);
}

Params OpenOrderLineParams()
{
    return {QString::fromUtf8(kStatusVoid)};
}

} // namespace vorda
