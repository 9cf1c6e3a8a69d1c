#include "bills/ReturnBill.h"

#include "base/OutQty.h"
#include "base/SysParas.h"
#include "bills/BillFollowUps.h"
#include "bills/BillTraits.h"

#include <memory>

namespace vorda {

namespace {

using K = HeaderControlKind;
using V = HeaderViewMode;

std::vector<HeaderFieldDef> returnHeader()
{
    std::vector<HeaderFieldDef> v;
    v.push_back(
        HeaderField("edcs", K::ButtonEdit, "fcs", "lcs", "客户名称:", 0, 0, V::DisabledReadOnly));
    HeaderFieldDef phone =
        HeaderField("edcsphone", K::Edit, "fcsphone", "lcsphone", "客户电话:", 0, 1, V::ReadOnly);
    phone.keptByNew = true;
    v.push_back(phone);
    v.push_back(
        HeaderField("edBillNo", K::Edit, "fbillno", "lBillNo", "系统单号:", 0, 2, V::Unchanged));
    v.push_back(
        HeaderField("edstock", K::DropList, "fstock", "lstock", "仓库:", 0, 3, V::Disabled));
    v.push_back(
        HeaderField("edaddress", K::Edit, "faddress", "laddress", "客户地址:", 1, 0, V::Disabled));
    HeaderFieldDef fax =
        HeaderField("edcsfax", K::Edit, "fcsfax", "lcsfax", "客户传真:", 1, 1, V::ReadOnly);
    fax.keptByNew = true;
    v.push_back(fax);
    v.push_back(HeaderField("edzbbillno", K::Edit, "fzbbillno", "lzbbillno", "自编单号:", 1, 2,
                            V::ReadOnly));
    v.push_back(HeaderField("eddate", K::Date, "fdate", "ldate", "日期:", 1, 3, V::Disabled));
    v.push_back(HeaderField("edmemo", K::Edit, "fmemo", "lmemo", "备注:", 2, 0, V::ReadOnly, 2));
    HeaderFieldDef driver =
        HeaderField("edsiji", K::Combo, "fsiji", "lsiji", "司机:", 2, 2, V::Disabled);
    driver.keptByNew = true;
    v.push_back(driver);
    // The bottom bar and the tool strip: the window moves them out of the header panel.
    HeaderFieldDef maker =
        HeaderField("edzhidan", K::Combo, "fzhidan", "lzhidan", "制单人:", 3, 0, V::Unchanged);
    maker.fixed = HeaderFixed::DisabledReadOnly;
    v.push_back(maker);
    v.push_back(HeaderField("edyewuyuan", K::Combo, "fyewuyuan", "lyewuyuan", "业务员:", 3, 1,
                            V::Disabled));
    v.push_back(HeaderField("edsearch", K::Edit, nullptr, "lsearch", "条形码:", 3, 2, V::ReadOnly));
    return v;
}

bool booksGoodsIn()
{
    return SysParas.STHAUTO == QLatin1String("1");
}

} // namespace

const std::vector<HeaderFieldDef> &ReturnHeader()
{
    static const std::vector<HeaderFieldDef> header = returnHeader();
    return header;
}

void MakeInStockBill(Db &db, qint64 returnId, const QString &billNo, bool outQtyWritten)
{
    MakeAutoStockBill(db, returnId, billNo,
                      {2, 1, BillKindStockIn, "由销售退货单:",
                       SysParas.STHAUTOPRICE != QLatin1String("0"), outQtyWritten});
}

BillSaveOptions ReturnSaveOptions()
{
    BillSaveOptions options;
    // The goods-in bill's key and number are drawn with the stock table locked; every writer
    // takes the stock table before the sales table, so two saves never wait for each other.
    if (booksGoodsIn()) {
        options.lockFirst = {QStringLiteral("cqstockbill")};
        // FOutQty = FQty written with the lines: updating the fresh lines afterwards would
        // write each of them twice. Without a goods-in bill the lines keep what they held.
        options.derivedColumns = {QStringLiteral("FOutQty")};
        options.derivedValues = [](Db &, const BillSaveContext &, const WrittenLines &lines) {
            return std::vector<DerivedLineValues>{WholeQtyMoved(lines)};
        };
    }
    // A return line quoting an order line gives back what it took (FQuoteInterID/
    // FQuoteEntryID are carried through): the orders quoted before and after the save are
    // counted afresh, as a delivery note's save counts them.
    auto quotedBefore = std::make_shared<QList<qint64>>();
    options.beforeLines = [quotedBefore](Db &db, qint64 id) {
        *quotedBefore = QuotedOrderIds(db, id);
    };
    // What the goods-in bill moved is counted afresh at every save that writes one; a save
    // that writes none keeps what the line held.
    options.followUps = [quotedBefore](Db &db, const BillSaveContext &c) {
        if (booksGoodsIn())
            MakeInStockBill(db, c.interId, c.billNo, /*outQtyWritten=*/true);
        UpdateOrderOutQty(db, *quotedBefore + QuotedOrderIds(db, c.interId));
        quotedBefore->clear(); // a run of the save again starts afresh
    };
    return options;
}

BillSaveResult SaveReturn(Db &db, const BillDocument &document)
{
    return SaveBill(db, ReturnTraits(), document, ReturnSaveOptions());
}

} // namespace vorda
