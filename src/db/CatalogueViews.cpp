// The saved queries of the database: print data of every bill kind (column names are the field
// names of the print templates) and the template list.

#include "db/Catalogue.h"

namespace vorda {

namespace {

// Plain columns show in every variant; Price columns are blanked in both reduced variants; Amount
// columns are blanked only in the variant without prices and amounts.
enum class Kind { Plain, Price, Amount };

// One output column of a view. The alias is the field name a print template reads, the expr is the
// SQL placed in the select, the type is used only to build a typed NULL, and the kind decides
// whether a variant blanks the column.
struct ViewColumn {
    QString alias;
    QString expr;
    ColType type;
    Kind kind;
};

// Typed NULL, so a column left empty keeps the type of the full variant on PostgreSQL.
QString typedNull(const Db &db, ColType type)
{
    // A fresh ColumnDef has an empty defaultSql and defaultNow false, so ColumnTypeSql returns a
    // bare type with no default clause, which is what a cast needs.
    ColumnDef c;
    // AutoKey maps to the key declaration (identity / INTEGER PRIMARY KEY AUTOINCREMENT), which a
    // cast cannot take, so a key column is cast as a plain Integer.
    c.type = type == ColType::AutoKey ? ColType::Integer : type;
    // Width stays 0, so a Text column becomes a cast to text rather than to varchar(n) on
    // PostgreSQL.
    return QStringLiteral("cast(null as ") + ColumnTypeSql(db, c) + QLatin1Char(')');
}

// Collects the columns of one table's view through chained calls. Types come from the catalogue
// entry looked up once in the constructor, so each alias carries the real column type into
// typedNull.
class Columns {
public:
    // FindTableDef gives nullptr for an unknown table; typeOf then treats every column as Text.
    explicit Columns(const QString &table) : table_(FindTableDef(table)) {}

    // Plain column under a Chinese name.
    Columns &c(const QString &alias, const QString &column, Kind kind = Kind::Plain)
    {
        cols_.push_back({alias, column, typeOf(column), kind});
        return *this;
    }
    // Returns and goods-out store their quantities negative; a printed bill shows them as
    // quantities.
    Columns &abs(const QString &alias, const QString &column, Kind kind = Kind::Plain)
    {
        // The type stays that of the wrapped column, so a blanked abs(famount) still casts to
        // famount's type.
        cols_.push_back(
            {alias, QStringLiteral("abs(") + column + QLatin1Char(')'), typeOf(column), kind});
        return *this;
    }
    // For computed expressions, which cannot be looked up in the catalogue: the caller states the
    // type, and the column is always Plain.
    Columns &x(const QString &alias, const QString &expr, ColType type)
    {
        cols_.push_back({alias, expr, type, Kind::Plain});
        return *this;
    }
    // The alias and column both contain %1, and the range is inclusive. For example, ("规格%1",
    // "fguige%1", 1, 5) adds five columns, 规格1…规格5 over fguige1…fguige5. When from > to, nothing
    // is added. Every column added is Plain.
    Columns &numbered(const QString &alias, const QString &column, int from, int to)
    {
        for (int i = from; i <= to; ++i)
            c(alias.arg(i), column.arg(i));
        return *this;
    }
    const std::vector<ViewColumn> &list() const { return cols_; }

private:
    // The lookup is case-insensitive, so mixed spellings such as "FDate" and "fdate" both find the
    // column. A name that is not in the table falls back to Text.
    ColType typeOf(const QString &column) const
    {
        const ColumnDef *def = table_ ? table_->column(column) : nullptr;
        return def ? def->type : ColType::Text;
    }
    const TableDef *table_;
    std::vector<ViewColumn> cols_;
};

// The variants of a bill view: all data, without prices, without prices and amounts. Left-out
// columns stay in the view as NULL so one template serves every variant.
enum class Variant { All, NoPrice, NoPriceNoAmount };

// Builds one select per variant from the same column list. Every variant yields the same aliases
// in the same order, and only the blanked expressions differ.
QString selectOf(const Db &db, const std::vector<ViewColumn> &cols, const QString &from,
                 Variant variant)
{
    QStringList items;
    for (const ViewColumn &c : cols) {
        // Example: a Price column under NoPrice is blank, and an Amount column under NoPrice is
        // kept. Under NoPriceNoAmount both are blank. Under All nothing is.
        const bool blank = (variant != Variant::All && c.kind == Kind::Price) ||
                           (variant == Variant::NoPriceNoAmount && c.kind == Kind::Amount);
        items << (blank ? typedNull(db, c.type) : c.expr) + QStringLiteral(" as ") + c.alias;
    }
    // There is no where clause, so the view has one row per line of the table.
    return QStringLiteral("select ") + items.join(QStringLiteral(",\n  ")) +
           QStringLiteral("\nfrom ") + from;
}

// Sale bills and returns share cqsalebill. ftype 2 is labelled as a return, and the quantity,
// weight and amount columns go through abs so a return prints positive.
Columns saleColumns()
{
    Columns v(QStringLiteral("cqsalebill"));
    v.c("单据内码", "FInterID")
        .c("序号", "FEntryID")
        .x("单据类型", "case when ftype=2 then '退货' else '送货' end", ColType::Text)
        .c("单号", "fbillno")
        .c("自编单号", "fzbbillno")
        .c("日期", "FDate")
        .c("客户名称", "fcs")
        .c("客户编码", "fcsbianma")
        .c("客户地址", "fcsaddress")
        .c("客户电话", "fcsphone")
        .c("客户传真", "fcsfax")
        .c("客户联系人", "fcslinker")
        .c("送货地址", "faddress")
        .c("制单人", "fzhidan")
        .c("制单时间", "fzhidantime")
        .c("业务员", "fyewuyuan")
        .c("经手人", "fjingshou")
        .c("出货仓库", "fstock")
        .c("订单号码", "forderno")
        .c("合同号码", "fcontractno")
        .c("发票号码", "finvoiceno")
        .c("付款方式", "fpaystyle")
        .c("收款方式", "fstyle")
        .c("送货司机", "fsiji")
        .c("车牌号码", "fchepai")
        .c("单据备注", "fmemo")
        .numbered("单据备注%1", "FMemo%1", 2, 9)
        .c("状态", "FBillStatus")
        .c("打印人", "fdayin")
        .c("打印时间", "fdayintime")
        .c("产品编码", "fbianma")
        .c("产品描述", "fname")
        .c("产品名称", "fxinghao")
        .c("规格", "fguige")
        .numbered("规格%1", "fguige%1", 1, 5)
        .c("颜色", "fcolor")
        .c("包装", "fpack")
        .c("分段", "ffenduan")
        .c("单位", "funit")
        .c("单位2", "funit2")
        .c("进货厂家", "fcompany")
        .c("批号", "FBatchNo")
        .c("表格备注", "fdescription")
        .numbered("表格备注%1", "fdescription%1", 2, 9)
        .numbered("关联属性%1", "FLinkProperty%1", 1, 5)
        .abs("数量", "fqty")
        .abs("数量2", "fqty2")
        .c("单价", "fprice", Kind::Price)
        .c("单价2", "fprice2", Kind::Price)
        .c("折扣", "FZhekou", Kind::Price)
        .abs("金额", "famount", Kind::Amount)
        .abs("折扣额", "FZhekouAmount", Kind::Amount)
        .abs("折前金额", "FAmountBefore", Kind::Amount)
        .numbered("调节金额%1", "FTJAmount%1", 1, 3)
        .c("税率", "FShuilv")
        .abs("重量", "FWeight")
        .c("件数", "FJIANQTY")
        .numbered("推导性数量%1", "FTDQty%1", 1, 4)
        .c("标签数量", "FLABELQTY")
        .c("订单数量", "FOrderQty")
        .c("累计送货量", "FOrderOutQty");
    return v;
}

// Order lines are printed as stored: no abs and no bill type column.
Columns orderColumns()
{
    Columns v(QStringLiteral("cqorderbill"));
    v.c("单据内码", "FInterID")
        .c("序号", "FEntryID")
        .c("单号", "fbillno")
        .c("自编单号", "fzbbillno")
        .c("日期", "FDate")
        .c("交货日期", "fjhdate")
        .c("客户名称", "fcs")
        .c("客户电话", "fcsphone")
        .c("客户传真", "fcsfax")
        .c("送货地址", "faddress")
        .c("合同号码", "fcontractno")
        .c("制单人", "fzhidan")
        .c("业务员", "fyewuyuan")
        .c("经手人", "fjingshou")
        .c("单据备注", "fmemo")
        .c("状态", "FBillStatus")
        .c("产品编码", "fbianma")
        .c("产品描述", "fname")
        .c("产品名称", "fxinghao")
        .c("规格", "fguige")
        .numbered("规格%1", "fguige%1", 1, 5)
        .c("颜色", "fcolor")
        .c("包装", "fpack")
        .c("分段", "ffenduan")
        .c("单位", "funit")
        .c("进货厂家", "fcompany")
        .c("批号", "FBatchNo")
        .c("表格备注", "fdescription")
        .numbered("表格备注%1", "FDescription%1", 2, 5)
        .numbered("关联属性%1", "FLinkProperty%1", 1, 5)
        .c("数量", "fqty")
        .c("单价", "fprice", Kind::Price)
        .c("金额", "famount", Kind::Amount)
        .c("重量", "FWeight")
        .c("件数", "FJIANQTY")
        .numbered("推导性数量%1", "FTDQty%1", 1, 4)
        .c("标签数量", "FLABELQTY")
        .c("已送货数量", "FOutQty")
        .c("未送货数量", "FNoOutQty");
    return v;
}

// Stock bills in and out share cqstockbill. ftype 2 is labelled as goods out, and its negative
// quantities, weights and amounts print as positive values.
Columns stockColumns()
{
    Columns v(QStringLiteral("cqstockbill"));
    v.c("单据内码", "FInterID")
        .c("序号", "FEntryID")
        .x("单据类型", "case when ftype=2 then '出仓' else '进仓' end", ColType::Text)
        .c("单号", "fbillno")
        .c("自编单号", "fzbbillno")
        .c("日期", "FDate")
        .c("往来单位", "fcs")
        .c("部门", "fdepartment")
        .c("仓库", "fstock")
        .c("仓位", "fstockplace")
        .c("用途", "fuse")
        .c("制单人", "fzhidan")
        .c("经手人", "fjingshou")
        .c("单据备注", "fmemo")
        .c("状态", "FBillStatus")
        .c("产品编码", "fbianma")
        .c("产品描述", "fname")
        .c("产品名称", "fxinghao")
        .c("规格", "fguige")
        .numbered("规格%1", "fguige%1", 1, 5)
        .c("颜色", "fcolor")
        .c("包装", "fpack")
        .c("单位", "funit")
        .c("批号", "fbatchno")
        .c("表格备注", "fdescription")
        .numbered("表格备注%1", "fdescription%1", 2, 5)
        .numbered("关联属性%1", "FLinkProperty%1", 1, 5)
        .abs("数量", "fqty")
        .c("单价", "fprice", Kind::Price)
        .abs("金额", "famount", Kind::Amount)
        .abs("重量", "FWeight")
        .c("件数", "FJIANQTY")
        .numbered("推导性数量%1", "FTDQty%1", 1, 4);
    return v;
}

// The column list is built anew on every call, with a fresh catalogue lookup.
QString viewSql(const Db &db, const Columns &cols, const QString &table, Variant variant)
{
    return selectOf(db, cols.list(), table, variant);
}

// The three sale views differ only in the variant passed, so they keep identical aliases.
QString pntSaleBill(const Db &db)
{
    return viewSql(db, saleColumns(), QStringLiteral("cqsalebill"), Variant::All);
}
QString pntSaleBillNoPrice(const Db &db)
{
    return viewSql(db, saleColumns(), QStringLiteral("cqsalebill"), Variant::NoPrice);
}
QString pntSaleBillNoPriceNoAmount(const Db &db)
{
    return viewSql(db, saleColumns(), QStringLiteral("cqsalebill"), Variant::NoPriceNoAmount);
}
QString pntOrderBill(const Db &db)
{
    return viewSql(db, orderColumns(), QStringLiteral("cqorderbill"), Variant::All);
}
QString pntOrderBillNoPrice(const Db &db)
{
    return viewSql(db, orderColumns(), QStringLiteral("cqorderbill"), Variant::NoPrice);
}
QString pntOrderBillNoPriceNoAmount(const Db &db)
{
    return viewSql(db, orderColumns(), QStringLiteral("cqorderbill"), Variant::NoPriceNoAmount);
}
QString pntStockBill(const Db &db)
{
    return viewSql(db, stockColumns(), QStringLiteral("cqstockbill"), Variant::All);
}
QString pntStockBillNoPrice(const Db &db)
{
    return viewSql(db, stockColumns(), QStringLiteral("cqstockbill"), Variant::NoPrice);
}
QString pntStockBillNoPriceNoAmount(const Db &db)
{
    return viewSql(db, stockColumns(), QStringLiteral("cqstockbill"), Variant::NoPriceNoAmount);
}

// Every column here is Plain, so Variant::All is the only variant that differs from a blanked one,
// and just one view is made.
QString pntSaleShouKuan(const Db &db)
{
    Columns v(QStringLiteral("cqsaleshoukuan"));
    v.c("单据内码", "FInterID")
        .c("单号", "fbillno")
        .c("自编单号", "fzbbillno")
        .c("日期", "fdate")
        .c("客户名称", "fcs")
        .c("收款帐户", "faccount")
        .c("收款方式", "fstyle")
        .c("送货单号", "foutstockno")
        .c("合同号码", "fcontractno")
        .c("发票号码", "FInvoiceNo")
        .c("金额", "famount")
        .c("制单人", "fzhidan")
        .c("经手人", "fjingshou")
        .c("业务员", "fyewuyuan")
        .c("备注", "fmemo")
        .c("状态", "FBillStatus");
    return selectOf(db, v.list(), QStringLiteral("cqsaleshoukuan"), Variant::All);
}

// The key of piperfinance is FItemID, shown under the same alias as the bills' FInterID. ftype 2
// is labelled as spending, and its amount goes through abs.
QString pntPiperFinance(const Db &db)
{
    Columns v(QStringLiteral("piperfinance"));
    v.c("单据内码", "FItemID")
        .x("单据类型", "case when ftype=2 then '支出' else '收入' end", ColType::Text)
        .c("单号", "fbillno")
        .c("自编单号", "fzbbillno")
        .c("日期", "fdate")
        .c("帐户", "faccount")
        .c("项目", "fstyle")
        .abs("金额", "famount")
        .c("制单人", "fzhidan")
        .c("经手人", "fjingshou")
        .c("备注", "fmemo")
        .c("状态", "FBillStatus");
    return selectOf(db, v.list(), QStringLiteral("piperfinance"), Variant::All);
}

// The blank delivery note: one row whose fields are all empty, so the print parameters (which
// arrive as constant columns of every data row) and the template's empty lines still print.
QString piNullPntTable(const Db &db)
{
    // Reuses the sale bill columns so the aliases match the sale templates. Every field is a typed
    // NULL, and a select with no from clause returns exactly one row.
    QStringList items;
    const Columns sale = saleColumns();
    for (const ViewColumn &c : sale.list())
        items << typedNull(db, c.type) + QStringLiteral(" as ") + c.alias;
    return QStringLiteral("select ") + items.join(QStringLiteral(",\n  "));
}

// The template list per bill kind, read straight from the stored templates so that an upload
// shows at once.
QString pntTemplate(const Db &)
{
    // FIndex is a constant 0 column so the list has the shape its readers expect. There is no
    // filter, so every stored template appears.
    return QStringLiteral("select FItemID, FGongneng as FGongnengID, FName as FFileName, "
                          "FDescription, 0 as FIndex\nfrom cq_doc_template");
}

} // namespace

// The table is built once and holds function pointers, not SQL. The select text is produced on
// each call for the engine of the Db passed in.
const std::vector<ViewDef> &SchemaViews()
{
    static const std::vector<ViewDef> views = {
        {QStringLiteral("pntSaleBill"), &pntSaleBill},
        {QStringLiteral("pntSaleBillNoPrice"), &pntSaleBillNoPrice},
        {QStringLiteral("pntSaleBillNoPriceNoAmount"), &pntSaleBillNoPriceNoAmount},
        {QStringLiteral("pntOrderBill"), &pntOrderBill},
        {QStringLiteral("pntOrderBillNoPrice"), &pntOrderBillNoPrice},
        {QStringLiteral("pntOrderBillNoPriceNoAmount"), &pntOrderBillNoPriceNoAmount},
        {QStringLiteral("pntStockBill"), &pntStockBill},
        {QStringLiteral("pntStockBillNoPrice"), &pntStockBillNoPrice},
        {QStringLiteral("pntStockBillNoPriceNoAmount"), &pntStockBillNoPriceNoAmount},
        {QStringLiteral("pntSaleShouKuan"), &pntSaleShouKuan},
        {QStringLiteral("pntPiperFinance"), &pntPiperFinance},
        {QStringLiteral("piNullPntTable"), &piNullPntTable},
        {QStringLiteral("pntTemplate"), &pntTemplate},
    };
    return views;
}

} // namespace vorda
