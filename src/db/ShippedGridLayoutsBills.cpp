#include "db/ShippedGridLayouts.h"

#include <array>

namespace vorda {

namespace {

constexpr int Left = -1;
constexpr int Centre = 0;
constexpr int Right = 1;
constexpr int ReadOnly = 0;
constexpr int Editable = -1;

constexpr ShippedGridRow sale(int position, const char *field, const char *caption, int width,
                              int align, const char *editor = nullptr, int readOnly = Editable,
                              int required = 0, int isSave = 0)
{
    ShippedGridRow r{"cqsalebill", position, field, caption};
    r.fwidth = width;
    r.falign = align;
    r.FEDITORTYPE = editor;
    r.FReadOnly = readOnly;
    r.FNULL = required;
    r.FIsSave = isSave;
    return r;
}

constexpr ShippedGridRow order(int position, const char *field, const char *caption, int width,
                               int align, const char *editor = nullptr, int readOnly = Editable,
                               int required = 0, int isSave = 0)
{
    ShippedGridRow r =
        sale(position, field, caption, width, align, editor, readOnly, required, isSave);
    r.ftablename = "cqorderbill";
    return r;
}

constexpr ShippedGridRow stock(int position, const char *field, const char *caption, int width,
                               int align, const char *editor = nullptr, int readOnly = Editable,
                               int isSave = 0)
{
    ShippedGridRow r = sale(position, field, caption, width, align, editor, readOnly, 0, isSave);
    r.ftablename = "cqstockbill";
    return r;
}

// The delivery-note (and sales-return) line grid, positions 1 to 44. The upgrade adds the linked
// properties, pieces, pinyin code, label quantity and adjustment amounts at 45 to 55. Columns
// of width 0 are there for the grid settings to widen; the line rules use them whether shown or
// not. The bill's own id and line number are shown, never saved as line fields: the save writes
// them itself.
constexpr std::array kRows = {
    sale(1, "FBIANMA", "产品编码", 80, Left, "edEditBtn"),
    sale(2, "FXINGHAO", "产品名称", 120, Left, "edComboEdit"),
    sale(3, "FGUIGE", "规格", 100, Left, "edComboEdit"),
    sale(4, "FNAME", "产品描述", 110, Left),
    sale(5, "FUNIT", "单位", 48, Centre, "edComboEdit"),
    sale(6, "FQTY", "送货数量", 72, Right, "edFloat", Editable, -1),
    sale(7, "FPRICE", "单价", 72, Right, "edFloat"),
    sale(8, "FAMOUNT", "金额", 86, Right, "edFloat"),
    sale(9, "FZHEKOU", "折扣", 0, Right, "edFloat"),
    sale(10, "FZHEKOUAMOUNT", "折扣额", 0, Right, "edFloat"),
    sale(11, "FAMOUNTBEFORE", "折前金额", 0, Right, "edFloat", ReadOnly),
    sale(12, "FWEIGHT", "重量", 64, Right, "edFloat"),
    sale(13, "FDESCRIPTION", "表格备注", 140, Left),
    sale(14, "FQTY2", "数量2", 0, Right, "edFloat"),
    sale(15, "FPRICE2", "单价2", 0, Right, "edFloat"),
    sale(16, "FUNIT2", "单位2", 0, Centre, "edComboEdit"),
    sale(17, "FSHUILV", "税率", 0, Right, "edFloat"),
    sale(18, "FGRCB", "成本价", 0, Right, "edFloat"),
    sale(19, "FCOLOR", "颜色", 0, Left, "edComboEdit"),
    sale(20, "FPACK", "包装", 0, Left, "edComboEdit"),
    sale(21, "FFENDUAN", "分段", 0, Left),
    sale(22, "FCOMPANY", "进货厂家", 0, Left, "edComboEdit"),
    sale(23, "FBATCHNO", "批号", 0, Left),
    sale(24, "FTDQTY1", "推导性数量1", 0, Right, "edFloat"),
    sale(25, "FTDQTY2", "推导性数量2", 0, Right, "edFloat"),
    sale(26, "FTDQTY3", "推导性数量3", 0, Right, "edFloat"),
    sale(27, "FTDQTY4", "推导性数量4", 0, Right, "edFloat"),
    sale(28, "FDESCRIPTION2", "表格备注2", 0, Left),
    sale(29, "FDESCRIPTION3", "表格备注3", 0, Left),
    sale(30, "FDESCRIPTION4", "表格备注4", 0, Left),
    sale(31, "FDESCRIPTION5", "表格备注5", 0, Left),
    sale(32, "FDESCRIPTION6", "表格备注6", 0, Left),
    sale(33, "FDESCRIPTION7", "表格备注7", 0, Left),
    sale(34, "FDESCRIPTION8", "表格备注8", 0, Left),
    sale(35, "FDESCRIPTION9", "表格备注9", 0, Left),
    sale(36, "FGUIGE1", "规格1", 0, Left),
    sale(37, "FGUIGE2", "规格2", 0, Left),
    sale(38, "FGUIGE3", "规格3", 0, Left),
    sale(39, "FGUIGE4", "规格4", 0, Left),
    sale(40, "FGUIGE5", "规格5", 0, Left),
    sale(41, "FINTERID", "单据内码", 0, Right, nullptr, ReadOnly, 0, 1),
    sale(42, "FENTRYID", "行号", 0, Right, nullptr, ReadOnly, 0, 1),
    sale(43, "FQuoteInterID", "订单内码", 0, Right, nullptr, ReadOnly),
    sale(44, "FQuoteEntryID", "订单行号", 0, Right, nullptr, ReadOnly),
    // The sales-order line grid, positions 1 to 26: the line fields an order loads. The upgrade
    // adds the linked properties, notes 2 to 5, pieces, derived quantities, pinyin code and label
    // quantity at 27 to 42.
    order(1, "FBIANMA", "产品编码", 80, Left, "edEditBtn"),
    order(2, "FXINGHAO", "产品名称", 120, Left, "edComboEdit"),
    order(3, "FGUIGE", "规格", 100, Left, "edComboEdit"),
    order(4, "FNAME", "产品描述", 110, Left),
    order(5, "FUNIT", "单位", 48, Centre, "edComboEdit"),
    order(6, "FQTY", "订货数量", 72, Right, "edFloat", Editable, -1),
    order(7, "FPRICE", "单价", 72, Right, "edFloat"),
    order(8, "FAMOUNT", "金额", 86, Right, "edFloat"),
    order(9, "FWEIGHT", "重量", 64, Right, "edFloat"),
    order(10, "FJHDATE", "交货日期", 86, Centre, "edDateEdit"),
    order(11, "FDESCRIPTION", "表格备注", 140, Left),
    order(12, "FGRCB", "成本价", 0, Right, "edFloat"),
    order(13, "FCOLOR", "颜色", 0, Left, "edComboEdit"),
    order(14, "FPACK", "包装", 0, Left, "edComboEdit"),
    order(15, "FFENDUAN", "分段", 0, Left),
    order(16, "FCOMPANY", "进货厂家", 0, Left, "edComboEdit"),
    order(17, "FBATCHNO", "批号", 0, Left),
    order(18, "FGUIGE1", "规格1", 0, Left),
    order(19, "FGUIGE2", "规格2", 0, Left),
    order(20, "FGUIGE3", "规格3", 0, Left),
    order(21, "FGUIGE4", "规格4", 0, Left),
    order(22, "FGUIGE5", "规格5", 0, Left),
    order(23, "FINTERID", "单据内码", 0, Right, nullptr, ReadOnly, 0, 1),
    order(24, "FENTRYID", "行号", 0, Right, nullptr, ReadOnly, 0, 1),
    order(25, "FQuoteInterID", "报价单内码", 0, Right, nullptr, ReadOnly),
    order(26, "FQuoteEntryID", "报价单行号", 0, Right, nullptr, ReadOnly),
    // The goods-in and goods-out line grid, positions 1 to 24; the upgrade adds the linked
    // properties, remarks 2 to 5, pieces, pinyin code and derived quantities at 25 to 39. The
    // bill's id, line and kind are written by the save itself; the delivery line a goods-out
    // line was shipped from is saved with it, hidden.
    stock(1, "FBIANMA", "产品编码", 80, Left, "edEditBtn"),
    stock(2, "FXINGHAO", "产品名称", 120, Left, "edComboEdit"),
    stock(3, "FGUIGE", "规格", 100, Left, "edComboEdit"),
    stock(4, "FNAME", "产品描述", 110, Left, "edComboEdit"),
    stock(5, "FUNIT", "单位", 48, Centre, "edComboEdit"),
    stock(6, "FQTY", "数量", 72, Right, "edFloat"),
    stock(7, "FPRICE", "单价", 72, Right, "edFloat"),
    stock(8, "FAMOUNT", "金额", 86, Right, "edFloat"),
    stock(9, "FWEIGHT", "重量", 64, Right, "edFloat"),
    stock(10, "FCOLOR", "颜色", 0, Left, "edComboEdit"),
    stock(11, "FPACK", "包装", 0, Left, "edComboEdit"),
    stock(12, "FBATCHNO", "批号", 72, Left),
    stock(13, "FSTOCKPLACE", "仓位", 72, Left, "edComboEdit"),
    stock(14, "FDESCRIPTION", "表格备注", 140, Left),
    stock(15, "FGUIGE1", "规格1", 0, Left),
    stock(16, "FGUIGE2", "规格2", 0, Left),
    stock(17, "FGUIGE3", "规格3", 0, Left),
    stock(18, "FGUIGE4", "规格4", 0, Left),
    stock(19, "FGUIGE5", "规格5", 0, Left),
    stock(20, "FINTERID", "单据内码", 0, Right, nullptr, ReadOnly, 1),
    stock(21, "FENTRYID", "行号", 0, Right, nullptr, ReadOnly, 1),
    stock(22, "FTYPE", "单据类型", 0, Right, nullptr, ReadOnly, 1),
    stock(23, "FSaleInterID", "送货单内码", 0, Right, nullptr, ReadOnly),
    stock(24, "FSaleEntryID", "送货单行号", 0, Right, nullptr, ReadOnly),
};

} // namespace

std::span<const ShippedGridRow> ShippedGridRowsBills()
{
    return kRows;
}

} // namespace vorda
