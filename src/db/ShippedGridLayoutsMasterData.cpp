#include "db/ShippedGridLayouts.h"

namespace vorda {

namespace {

// The product list of the product browser and the product picker ("cqproduct"). The windows
// read the product's key from the first column and name a product in questions and log entries
// by columns 4 to 6 (description, name, spec), so these stay where they are. Positions 22 to 41
// belong to the memo columns FMemo1-20 and 42 to 46 to the linked properties FLinkProperty1-5,
// which the upgrade adds with width 0.
constexpr int L = -1; // left
constexpr int R = 1;  // right

const ShippedGridRow kRows[] = {
    {"cqproduct", 1, "FModelID", "ID", 0, L},
    {"cqproduct", 2, "FBianma", "产品编码", 80, L},
    {"cqproduct", 3, "ftiaoma", "条码", 100, L},
    {"cqproduct", 4, "FName", "产品描述", 120, L},
    {"cqproduct", 5, "FXinghao", "产品名称", 120, L},
    {"cqproduct", 6, "FGuige", "规格", 100, L},
    {"cqproduct", 7, "FUnit", "单位", 50, L},
    {"cqproduct", 8, "FUnit2", "单位2", 50, L},
    {"cqproduct", 9, "FFactoryPrice", "出厂价", 70, R},
    {"cqproduct", 10, "FSalePrice1", "销售价1", 70, R},
    {"cqproduct", 11, "FSalePrice2", "销售价2", 70, R},
    {"cqproduct", 12, "FSalePrice3", "销售价3", 70, R},
    {"cqproduct", 13, "FSalePrice4", "销售价4", 70, R},
    {"cqproduct", 14, "FSalePrice5", "销售价5", 70, R},
    {"cqproduct", 15, "FCBPrice", "成本价", 70, R},
    {"cqproduct", 16, "FLOWESTPRICE", "最低价", 70, R},
    {"cqproduct", 17, "FWeight", "单重", 60, R},
    {"cqproduct", 18, "FJIANQTY", "件数", 60, R},
    {"cqproduct", 19, "FMinStock", "最小库存", 70, R},
    {"cqproduct", 20, "FMaxStock", "最大库存", 70, R},
    {"cqproduct", 21, "FXINGHAOPYM", "拼音码", 80, L},
};

} // namespace

std::span<const ShippedGridRow> ShippedGridRowsMasterData()
{
    return kRows;
}

} // namespace vorda
