#include "db/ShippedGridLayouts.h"

namespace vorda {

namespace {

// The product list of the product browser and the product picker ("cqproduct"). The windows
// read the product's key from the first column and name a product in questions and log entries
// by columns 4 to 6 (description, name, guige), so these stay where they are. Positions 22 to 41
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

    // The customer list ("picuslink") and the staff list ("piperlink"): the browsers read the
    // key from the first column and the name from the third.
    {"picuslink", 1, "FItemID", "ID", 0, L},
    {"picuslink", 2, "fbianma", "客户编号", 70, L},
    {"picuslink", 3, "fname", "客户名称", 160, L},
    {"picuslink", 4, "fphone", "电话", 100, L},
    {"picuslink", 5, "ffax", "传真", 90, L},
    {"picuslink", 6, "flinker", "联系人", 70, L},
    {"picuslink", 7, "flinkerphone", "联系电话", 100, L},
    {"picuslink", 8, "faddress", "地址", 180, L},
    {"picuslink", 9, "fcity", "城市", 60, L},
    {"picuslink", 10, "fprovince", "省份", 60, L},
    {"picuslink", 11, "fcountry", "国家", 60, L},
    {"picuslink", 12, "fgroup", "分组", 60, L},
    {"picuslink", 13, "FZHEKOU", "折扣率", 60, R},
    {"picuslink", 14, "FPRICESTYLE", "关联价格", 70, L},
    {"picuslink", 15, "FCSPYM", "拼音码", 80, L},
    {"picuslink", 16, "fmemo", "注释", 120, L},

    {"piperlink", 1, "FItemID", "ID", 0, L},
    {"piperlink", 2, "fgroup", "分组", 60, L},
    {"piperlink", 3, "fname", "姓名", 80, L},
    {"piperlink", 4, "fsex", "性别", 40, L},
    {"piperlink", 5, "fmobile", "手机", 100, L},
    {"piperlink", 6, "fxiaolingtong", "小灵通", 90, L},
    {"piperlink", 7, "ffamilyphone", "住宅电话", 90, L},
    {"piperlink", 8, "fcompany", "公司", 140, L},
    {"piperlink", 9, "fdepartment", "部门", 70, L},
    {"piperlink", 10, "fduty", "职位", 70, L},
    {"piperlink", 11, "fofficephone", "办公电话", 90, L},
    {"piperlink", 12, "femail", "邮件", 120, L},
    {"piperlink", 13, "fqq", "QQ", 80, L},
    {"piperlink", 14, "faddress", "住址", 160, L},
};

} // namespace

std::span<const ShippedGridRow> ShippedGridRowsMasterData()
{
    return kRows;
}

} // namespace vorda
